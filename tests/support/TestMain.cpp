// Runs the suite inside a QApplication on the offscreen platform. Settings and
// the data folder point into a temporary directory, so no test ever touches
// the user's own configuration.
#include "TestSupport.h"
#include "ScreenPress.h"
#include "TestWatchdog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QSemaphore>
#include <QTimer>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace {
QTemporaryDir *scratch = nullptr;

// Deletes what a test handed to deleteLater(): without an event loop after
// the test, such objects would outlive it and count as leaks.
class DeferredDeleteFlush : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};
} // namespace

QString TestSupport::scratchDirectory()
{
    return scratch->path();
}

QString TestSupport::writeScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(scratchDirectory()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes);
    return path;
}

QPixmap TestSupport::grabSheetOverWindow(QWidget *sheet)
{
    QWidget *window = sheet->parentWidget()->window();
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    const QRect area(sheet->geometry().topLeft() - window->geometry().topLeft(), sheet->size());
    painter.drawPixmap(area.topLeft(), sheet->grab());
    // Stands for the frame the window manager draws around the sheet.
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    return picture;
}

QString TestSupport::screenshotDirectory()
{
    return qEnvironmentVariable("TABWRIGHT_SCREENSHOT_DIR");
}

bool TestSupport::saveScreenshot(const QPixmap &picture, const QString &name)
{
    const QString folder = screenshotDirectory();
    if (folder.isEmpty())
        return true;
    QDir().mkpath(folder);
    return picture.save(QDir(folder).filePath(name));
}

void TestSupport::saveWindowScreenshot(QWidget *window, const QString &name)
{
    if (screenshotDirectory().isEmpty())
        return;
    window->show();
    QApplication::processEvents();
    saveScreenshot(window->grab(), name);
}

void TestSupport::saveSheetScreenshot(QWidget *sheet, const QString &name)
{
    saveScreenshot(grabSheetOverWindow(sheet), name);
}

void TestSupport::pressKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

QByteArray TestSupport::fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestSupport::waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

bool TestSupport::passGate(QSemaphore &gate, int count)
{
    if (gate.tryAcquire(count, kLongWaitMilliseconds))
        return true;
    ADD_FAILURE() << "nothing let the gate open within " << kLongWaitMilliseconds << " ms";
    return false;
}

namespace {

// Runs `run` (an event loop) with a timer that calls `leave` after
// `milliseconds`; false, with a failure naming `what`, when it had to.
bool runBounded(const std::function<void()> &run, const std::function<void()> &leave, int milliseconds,
                const char *what)
{
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, leave);
    bound.start(milliseconds);
    run();
    if (bound.isActive())
        return true;
    ADD_FAILURE() << what << " still ran after " << milliseconds << " ms";
    return false;
}

} // namespace

bool TestSupport::runLoop(QEventLoop &loop, int milliseconds)
{
    return runBounded([&loop] { loop.exec(); }, [&loop] { loop.quit(); }, milliseconds, "the event loop");
}

bool TestSupport::runDialog(QDialog &dialog, int milliseconds)
{
    return runBounded([&dialog] { dialog.exec(); }, [&dialog] { dialog.reject(); }, milliseconds, "the dialog");
}

QMessageBox *TestSupport::visibleAlert()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

QMessageBox *TestSupport::waitForAlert(int milliseconds)
{
    QApplication::processEvents();
    waitFor([] { return visibleAlert() != nullptr; }, milliseconds);
    return visibleAlert();
}

bool TestSupport::clickAlertButton(QMessageBox *alert, int button)
{
    if (!alert) {
        ADD_FAILURE() << "no alert came";
        return false;
    }
    QAbstractButton *found = alert->button(QMessageBox::StandardButton(button));
    if (!found) {
        QStringList buttons;
        for (QAbstractButton *each : alert->buttons())
            buttons.append(QLatin1Char('[') + each->text() + QLatin1Char(']'));
        ADD_FAILURE() << "the alert has no button " << button << ": \"" << alert->text().toStdString() << "\" ("
                      << alert->informativeText().toStdString() << "), buttons " << buttons.join(u' ').toStdString();
        // Left open, it would keep its caller waiting for ever.
        alert->reject();
        return false;
    }
    ScreenPress::click(found);
    return true;
}

int TestSupport::closeAlerts()
{
    QApplication::processEvents();
    int count = 0;
    while (QMessageBox *box = visibleAlert()) {
        box->reject();
        ++count;
    }
    QApplication::processEvents();
    return count;
}

namespace {

// Listing the tests (ctest asks each program for its suites) needs no
// window system and must not fail for want of one.
bool onlyListsTests(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

// A filter that selects no test runs nothing: that is no pass.
bool nothingSelected()
{
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    return unit.total_test_count() > 0 && unit.test_to_run_count() == 0 && unit.disabled_test_count() == 0;
}

// A dialog that asks (one that shows no progress) and runs its own event
// loop blocks the test until something answers it: a test answers it within
// milliseconds, so one left unanswered for TestSupport::kWaitMilliseconds
// (an alert nobody expected, say, which a fault brought) fails the test
// and is rejected, and the test goes on to say what else went wrong,
// instead of hanging until the watchdog ends the program.
class UnansweredDialogGuard
{
public:
    UnansweredDialogGuard()
    {
        QObject::connect(&m_looking, &QTimer::timeout, [this] { look(); });
        m_looking.start(100);
    }

private:
    void look()
    {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        const bool asks = dialog && QThread::currentThread()->loopLevel() > 0
                          && !dialog->findChild<QProgressBar *>(QString(), Qt::FindChildrenRecursively);
        if (!asks) {
            m_dialog = nullptr;
            return;
        }
        if (dialog != m_dialog) {
            m_dialog = dialog;
            m_since.start();
            return;
        }
        if (m_since.elapsed() < TestSupport::kWaitMilliseconds)
            return;
        const auto *alert = qobject_cast<QMessageBox *>(dialog);
        ADD_FAILURE() << "a " << dialog->metaObject()->className() << " waited " << m_since.elapsed()
                      << " ms for an answer nothing gave" << (alert ? ": " + alert->text().toStdString() : "");
        m_dialog = nullptr;
        dialog->reject();
    }

    QTimer m_looking;
    QPointer<QDialog> m_dialog;
    QElapsedTimer m_since;
};

} // namespace

int main(int argc, char **argv)
{
    if (onlyListsTests(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }

    // Suites of one program run side by side, each in a process of its own:
    // each has its own settings, temporary files and runtime folder (the
    // running copy's socket), which the programs it starts inherit.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    for (const char *variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QString folder = home.path() + u'/' + QString::fromLatin1(variable).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(variable, QFile::encodeName(folder));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");
    QTemporaryDir scratchDir;
    scratch = &scratchDir;

    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Before the flush, which it then watches too: listeners hear a test's
    // end in the reverse order.
    if (const auto limit = TestWatchdog::limitFromEnvironment())
        listeners.Append(new TestWatchdog(*limit));
    listeners.Append(new DeferredDeleteFlush);
    const UnansweredDialogGuard guard;
    const int status = RUN_ALL_TESTS();
    if (status == 0 && nothingSelected()) {
        std::fprintf(stderr, "No test matches the filter: nothing ran.\n");
        return 1;
    }
    return status;
}
