#include "ScreenPress.h"

#include "WindowMouse.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <iostream>

namespace {

bool isWithin(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The point in the top-level window's coordinates, where its QWindow takes
// mouse events.
QPoint inWindow(const QWidget *control, QPoint point)
{
    return control->mapTo(control->window(), point);
}

QWindow *windowHandleOf(QWidget *control)
{
    QWidget *top = control->window();
    return top->windowHandle();
}

bool checkedPress(QWidget *control, QPoint point)
{
    QString why;
    if (!ScreenPress::reachableAt(control, point, &why)) {
        ADD_FAILURE() << "a press at " << ScreenPress::describe(control).toStdString() << " does not reach it: "
                      << why.toStdString();
        return false;
    }
    return true;
}

// Records the first widget a mouse press goes to.
class PressRecorder : public QObject
{
public:
    PressRecorder() { qApp->installEventFilter(this); }
    ~PressRecorder() override { qApp->removeEventFilter(this); }
    QPointer<QWidget> receiver;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && !receiver && watched->isWidgetType())
            receiver = static_cast<QWidget *>(watched);
        return false;
    }
};

bool isControl(const QWidget *widget)
{
    if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || qobject_cast<const QAbstractSlider *>(widget) || qobject_cast<const QAbstractItemView *>(widget)
        || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget))
        return true;
    const QByteArray className = widget->metaObject()->className();
    // The library's own controls draw and track the mouse themselves.
    if (className.startsWith("BRT") || className.startsWith("KQ") || className == "ColorWell"
        || className == "Stepper")
        return true;
    return (widget->focusPolicy() & Qt::ClickFocus) != 0;
}

// A control inside another control (the line edit of a spin box, an
// editor in a table's cells) is walked with its owner; the views laid beside
// a list's scroll bars are controls of their own.
bool insideControl(const QWidget *widget, const QWidget *window)
{
    for (const QWidget *w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w))
            return true;
        if (auto *view = qobject_cast<const QAbstractItemView *>(w); view && view->viewport()->isAncestorOf(widget))
            return true;
    }
    return false;
}

// The centre of the part of `control` its ancestors leave on screen; an
// invalid point when none is.
QPoint visibleCentre(const QWidget *control)
{
    QRect area = control->rect();
    for (const QWidget *w = control; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QRect parentArea(control->mapFrom(parent, QPoint(0, 0)), parent->size());
        area &= parentArea;
    }
    if (area.isEmpty())
        return QPoint(-1, -1);
    return area.center();
}

void closePopups()
{
    for (int i = 0; i < 5; ++i) {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup)
            break;
        popup->close();
        QApplication::processEvents();
    }
}

} // namespace

QString ScreenPress::describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(widget->objectName());
    if (auto *button = qobject_cast<const QAbstractButton *>(widget); button && !button->text().isEmpty())
        text += QStringLiteral(" [%1]").arg(button->text());
    if (widget->parentWidget())
        text += QStringLiteral(" in %1").arg(QString::fromLatin1(widget->parentWidget()->metaObject()->className()));
    return text;
}

QWidget *ScreenPress::widgetAt(const QWidget *control, QPoint point)
{
    QWidget *top = control->window();
    const QPoint local = inWindow(control, point);
    // The offscreen platform knows no stacking of windows: the application's
    // answer counts when it lies in the control's own window, and the
    // window's own hit test, which is what routes its mouse events, otherwise.
    if (QWidget *found = QApplication::widgetAt(top->mapToGlobal(local)); found && found->window() == top)
        return found;
    if (!top->rect().contains(local))
        return nullptr;
    QWidget *child = top->childAt(local);
    return child ? child : top;
}

bool ScreenPress::reachable(const QWidget *control, QString *why)
{
    return reachableAt(control, control->rect().center(), why);
}

bool ScreenPress::reachableAt(const QWidget *control, QPoint point, QString *why)
{
    if (!control->isVisible()) {
        if (why)
            *why = QStringLiteral("it is not shown");
        return false;
    }
    QWidget *found = widgetAt(control, point);
    if (isWithin(found, control))
        return true;
    if (why)
        *why = QStringLiteral("%1 lies there").arg(describe(found));
    return false;
}

QPoint ScreenPress::pressPoint(const QWidget *control)
{
    const auto clickRect = [control](QStyle::SubElement element) {
        QStyleOptionButton option;
        option.initFrom(control);
        option.text = static_cast<const QAbstractButton *>(control)->text();
        option.icon = static_cast<const QAbstractButton *>(control)->icon();
        option.iconSize = static_cast<const QAbstractButton *>(control)->iconSize();
        const QRect area = control->style()->subElementRect(element, &option, control);
        return area.isValid() ? area.center() : control->rect().center();
    };
    if (qobject_cast<const QCheckBox *>(control))
        return clickRect(QStyle::SE_CheckBoxClickRect);
    if (qobject_cast<const QRadioButton *>(control))
        return clickRect(QStyle::SE_RadioButtonClickRect);
    return control->rect().center();
}

bool ScreenPress::click(QWidget *control, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return clickAt(control, pressPoint(control), button, modifiers);
}

bool ScreenPress::choose(QComboBox *popUp, int index)
{
    if (!click(popUp))
        return false;
    QAbstractItemView *list = popUp->view();
    if (!list || !QTest::qWaitFor([list] { return list->isVisible(); }, 2000)) {
        ADD_FAILURE() << "the list of " << describe(popUp).toStdString() << " did not open";
        return false;
    }
    const QModelIndex item = popUp->model()->index(index, popUp->modelColumn(), popUp->rootModelIndex());
    list->scrollTo(item);
    const QRect area = list->visualRect(item);
    if (!clickAt(list->viewport(), area.center()))
        return false;
    EXPECT_TRUE(QTest::qWaitFor([list] { return !list->isVisible(); }, 2000)) << "the list closes on the choice";
    return true;
}

namespace {

// The menus from `menu` down to the one that holds `item`; empty when none
// does.
QList<QMenu *> menusLeadingTo(QMenu *menu, const QAction *item)
{
    if (menu->actions().contains(item))
        return {menu};
    for (QAction *entry : menu->actions()) {
        if (QMenu *submenu = entry->menu()) {
            QList<QMenu *> below = menusLeadingTo(submenu, item);
            if (!below.isEmpty()) {
                below.prepend(menu);
                return below;
            }
        }
    }
    return {};
}

bool waitShown(QMenu *menu)
{
    if (QTest::qWaitFor([menu] { return menu->isVisible() && menu->windowHandle() && menu->windowHandle()->isExposed(); },
                        2000))
        return true;
    ADD_FAILURE() << "the menu " << menu->title().toStdString() << " did not open";
    return false;
}

} // namespace

bool ScreenPress::chooseMenuItem(QMenu *menu, QAction *item, QPoint where)
{
    const QList<QMenu *> path = item ? menusLeadingTo(menu, item) : QList<QMenu *>();
    if (path.isEmpty()) {
        ADD_FAILURE() << "the item is not in the menu " << menu->title().toStdString();
        return false;
    }
    menu->popup(where);
    if (!waitShown(menu))
        return false;
    for (qsizetype level = 0; level + 1 < path.size(); ++level) {
        QMenu *open = path.at(level);
        if (!clickAt(open, open->actionGeometry(path.at(level + 1)->menuAction()).center()) || !waitShown(path.at(level + 1)))
            return false;
    }
    QMenu *holder = path.last();
    return clickAt(holder, holder->actionGeometry(item).center());
}

bool ScreenPress::clickAt(QWidget *control, QPoint point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (!checkedPress(control, point))
        return false;
    WindowMouse::click(control, button, point, modifiers);
    return true;
}

bool ScreenPress::pressAt(QWidget *control, QPoint point, Qt::MouseButton button)
{
    if (!checkedPress(control, point))
        return false;
    WindowMouse::press(control, button, point);
    return true;
}

void ScreenPress::releaseAt(QWidget *control, QPoint point, Qt::MouseButton button)
{
    WindowMouse::release(control, button, point);
}

bool ScreenPress::doubleClickAt(QWidget *control, QPoint point, Qt::MouseButton button)
{
    if (!checkedPress(control, point))
        return false;
    // Through WindowMouse's point, which sets QTest's record of held buttons
    // straight first.
    QTest::mouseDClick(windowHandleOf(control), button, Qt::NoModifier, WindowMouse::inWindow(control, point));
    return true;
}

void ScreenPress::walkWindow(QWidget *window, const QString &name, WalkResult &result)
{
    if (!window || !window->isVisible()) {
        result.faults.append(QStringLiteral("%1: the window is not shown").arg(name));
        return;
    }
    ++result.windows;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : std::as_const(widgets)) {
        // Another window (a sheet over this one) is walked on its own.
        // A widget that lets presses through (a dimming over the content)
        // takes none to be checked.
        if (widget->window() != window || !widget->isVisible() || !widget->isEnabled()
            || widget->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        if (!isControl(widget) || insideControl(widget, window))
            continue;
        const QPoint centre = qobject_cast<QAbstractButton *>(widget) ? pressPoint(widget) : visibleCentre(widget);
        if (centre.x() < 0)
            continue; // scrolled out of sight
        ++result.controls;
        QString why;
        if (!reachableAt(widget, centre, &why)) {
            result.faults.append(QStringLiteral("%1: %2 is covered: %3").arg(name, describe(widget), why));
            continue;
        }
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button)
            continue;
        // The press goes through the window system as a user's does: a
        // window that a modal one blocks never passes it on.
        QPointer<QAbstractButton> guard(button);
        PressRecorder recorder;
        // A button that opens its menu on the press runs the menu in a loop
        // of its own: the menu is closed from inside that loop.
        QTimer::singleShot(0, qApp, [] { closePopups(); });
        WindowMouse::press(button, Qt::LeftButton, centre);
        const bool armed = guard && guard->isDown();
        const bool reached = isWithin(recorder.receiver, widget);
        // Let go outside the button: it goes up without acting.
        if (guard)
            WindowMouse::release(button, Qt::LeftButton, QPoint(-10000, -10000));
        closePopups();
        // The library's own buttons may act on the press or drag instead
        // of going down (a grip, a pop-up): reaching them is what counts.
        const bool drawnByLibrary = QByteArray(button->metaObject()->className()).startsWith("BRT");
        if (!reached || (!armed && !drawnByLibrary))
            result.faults.append(QStringLiteral("%1: a press at %2 %3")
                                     .arg(name, describe(widget),
                                          reached ? QStringLiteral("does not press it")
                                                  : QStringLiteral("goes to %1").arg(describe(recorder.receiver))));
    }
}

int ScreenPress::expectWindowTakesTheMouse(QWidget *window, const QString &name)
{
    WalkResult walk;
    walkWindow(window, name, walk);
    std::cout << "walked " << walk.controls << " controls in " << walk.windows << " window (" << name.toStdString()
              << ")\n";
    EXPECT_EQ(walk.windows, 1) << name.toStdString();
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join(QLatin1Char('\n')).toStdString();
    return walk.controls;
}

int ScreenPress::expectControlTakesTheMouse(QWidget *control, const QString &name)
{
    QWidget window;
    control->setParent(&window);
    control->move(10, 10);
    window.resize(control->width() + 20, control->height() + 20);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << name.toStdString();
    const int controls = expectWindowTakesTheMouse(&window, name);
    control->setParent(nullptr);
    return controls;
}
