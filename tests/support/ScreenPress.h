// Pressing controls where they are drawn, as a user's mouse does: the press
// goes to the control's top-level window at the control's place and the
// window hands it to whatever lies there, so a control covered by another
// widget, or in a window a modal one blocks, does not get it. A test that
// calls a control's click() instead would pass where a user's click is lost.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qt>

class QAction;
class QComboBox;
class QMenu;
class QWidget;

namespace ScreenPress {

// The widget a press at `point` (in `control`'s coordinates) reaches: what
// hit testing finds there in the control's top-level window.
QWidget *widgetAt(const QWidget *control, QPoint point);

// Whether `control` (or one of its children) is what a press at its centre
// reaches; when not, `why` says what lies there instead.
bool reachable(const QWidget *control, QString *why = nullptr);
bool reachableAt(const QWidget *control, QPoint point, QString *why = nullptr);

// Where a press on `control` lands: its centre, or for a check box or radio
// button the centre of the part that takes clicks (its box and title).
QPoint pressPoint(const QWidget *control);

// Chooses item `index` of a pop-up as the mouse does: a click on the pop-up
// opens its list, a click on the item chooses it. Fails the test when either
// press would not reach its target.
bool choose(QComboBox *popUp, int index);

// Chooses `item` from `menu` as the mouse does: the menu pops up at
// `where` (global), a click on each submenu's item on the way opens it,
// and a click on the item chooses it. Fails the test when the item is not
// in the menu or a press would not reach it.
bool chooseMenuItem(QMenu *menu, QAction *item, QPoint where = QPoint(80, 80));

// A press and release of `button` at `control`'s centre, sent to its
// top-level window. Fails the test (and sends nothing) when the control is
// hidden or something else lies there; answers whether it was sent.
bool click(QWidget *control, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The same at `point`, in the control's coordinates.
bool clickAt(QWidget *control, QPoint point, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Only a press, or only a release; the release may be anywhere.
bool pressAt(QWidget *control, QPoint point, Qt::MouseButton button = Qt::LeftButton);
void releaseAt(QWidget *control, QPoint point, Qt::MouseButton button = Qt::LeftButton);
bool doubleClickAt(QWidget *control, QPoint point, Qt::MouseButton button = Qt::LeftButton);

// A short name for a widget in failure messages: class, object name, text.
QString describe(const QWidget *widget);

// What a walk over windows found.
struct WalkResult
{
    int windows = 0;
    int controls = 0;
    // One line per control that a press at its centre does not reach, or
    // that a press there does not arm.
    QStringList faults;
};

// Walks every visible, enabled control of `window` (buttons, fields, pop-ups,
// sliders and scroll bars, lists and tables, tab bars, the library's own
// controls and any widget that takes focus by a click): each must be what a
// press at its centre reaches, and a button pressed there must go down, so
// that releasing there clicks it. The press on a button is let go outside
// it, so no button's action runs during the walk; a pop-up a press opens is
// closed again. `name` labels the faults.
void walkWindow(QWidget *window, const QString &name, WalkResult &result);

// Walks one window as walkWindow does, fails the test with each fault and
// prints how many controls it walked; answers that number.
int expectWindowTakesTheMouse(QWidget *window, const QString &name);
// The same for a control shown in a window of its own.
int expectControlTakesTheMouse(QWidget *control, const QString &name);

} // namespace ScreenPress
