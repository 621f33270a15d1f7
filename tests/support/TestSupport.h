// Helpers shared by every test suite.
#pragma once

#include "QtPrinters.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <functional>

class QDialog;
class QEventLoop;
class QMessageBox;
class QSemaphore;
class QWidget;

// Under clang 14's thread sanitizer a process started by QProcess aborts the
// test program (the sanitizer's runtime fails its own check in the child of
// the clone Qt starts it with): tests that start a process skip that build.
#if defined(__SANITIZE_THREAD__)
#define TW_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TW_THREAD_SANITIZER 1
#endif
#endif
#ifdef TW_THREAD_SANITIZER
#define SKIP_WHERE_PROCESSES_CANNOT_START() \
    GTEST_SKIP() << "the thread sanitizer's runtime cannot follow QProcess into its child"
#else
#define SKIP_WHERE_PROCESSES_CANNOT_START() static_cast<void>(0)
#endif

namespace TestSupport {

// The bounds of the waits of tests. What a test waits for comes in
// milliseconds when all is well; a fault that keeps it from coming fails the
// test at the bound instead of hanging until the suite's time limit (and
// TestWatchdog.h ends a wait these leave out, later). Each is far above the
// real wait, so that a busy machine or a sanitizer build, many times
// slower, still passes.
// Short work: a thread or a pool ending small jobs, a loop left, a window
// shown.
constexpr int kWaitMilliseconds = 10000;
// A worker held at a gate while the test takes its steps, each bounded by
// the wait above; long work, such as a child process's whole run.
constexpr int kLongWaitMilliseconds = 60000;

// Takes `count` from `gate`, where a worker waits until the test lets it go
// or the test until its workers came; false, with a failure, after
// kLongWaitMilliseconds. Safe on any thread.
bool passGate(QSemaphore &gate, int count = 1);
// Runs `loop` until it is left; false, with a failure, when it is still
// running after `milliseconds` (it is left then).
bool runLoop(QEventLoop &loop, int milliseconds = kWaitMilliseconds);
// Runs `dialog` modally, as exec() does; false, with a failure, when it is
// still open after `milliseconds` (it is rejected then).
bool runDialog(QDialog &dialog, int milliseconds = kWaitMilliseconds);

// The whole contents of a file; empty when it cannot be read.
QByteArray fileContents(const QString &path);

// Runs the event loop until `condition` holds; false after `milliseconds`.
bool waitFor(const std::function<bool()> &condition, int milliseconds = kWaitMilliseconds);

// The first alert on screen, or null.
QMessageBox *visibleAlert();

// The top-level window of type T that is on screen, or null.
template <class T>
T *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<T *>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}
// Runs the event loop until an alert is up; null after `milliseconds`.
QMessageBox *waitForAlert(int milliseconds = kWaitMilliseconds);
// Closes every alert on screen (a test may leave one open) and answers how
// many there were.
int closeAlerts();
// Clicks `button` of `alert`. Another alert than the test expects, or none,
// fails the test with what the alert says and the buttons it has, and
// answers false; the alert is then closed, as Escape would.
bool clickAlertButton(QMessageBox *alert, int button);

// A folder of the temporary directory that lives for the whole test run.
QString scratchDirectory();

// Writes bytes to a new file in the scratch folder and returns its path.
QString writeScratchFile(const QString &name, const QByteArray &bytes);

// A picture of a sheet over its window. The offscreen platform keeps every
// window apart, so the two grabs are laid together here.
QPixmap grabSheetOverWindow(QWidget *sheet);

// The folder TABWRIGHT_SCREENSHOT_DIR names for pictures to be looked at;
// empty when the variable is not set.
QString screenshotDirectory();

// Keeps `picture` as `name` in the screenshot folder; does nothing when there
// is none. False only when a picture was to be kept and could not be.
bool saveScreenshot(const QPixmap &picture, const QString &name);

// Shows `window` and keeps a picture of it as `name` in the screenshot
// folder; does nothing (not even show it) when there is none.
void saveWindowScreenshot(QWidget *window, const QString &name);

// A picture of a sheet laid over its parent window, saved as `name` in the
// folder TABWRIGHT_SCREENSHOT_DIR names (nothing when it is not set). The
// offscreen platform keeps every window apart, so the two are composed by
// hand. `sheet` must have a parent widget.
void saveSheetScreenshot(QWidget *sheet, const QString &name);

// Sends a key press without text to `widget` as if typed while it has the
// focus.
void pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Counts the paint events of the widget it is installed on as event filter.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A table that asks its delegates what a cell needs, with its own cell
// option, the way the table itself would when sizing a column.
class MeasuredTableView : public QTableView
{
public:
    int delegateWidth(int row, int column) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex index = model()->index(row, column);
        return itemDelegateForIndex(index)->sizeHint(option, index).width();
    }
    // What the delegate says the widest cell of `column` needs.
    int widestDelegateWidth(int column) const
    {
        int widest = 0;
        for (int row = 0; row < model()->rowCount(); ++row)
            widest = std::max(widest, delegateWidth(row, column));
        return widest;
    }
};

} // namespace TestSupport
