/*
 * A QToolButton that shows its menu through BRTActionContextMenu at the moment of a left press,
 * rather than through QToolButton's own menu handling. This happens only when the button is
 * enabled and has a menu; any other press goes to QToolButton as usual. The menu is placed from
 * the button's rectangle mapped into window coordinates, and the button is drawn down across the
 * pop-up call.
 */
#include "tabwright/BRTAppKit/BRTDelayedPopUpButton/BRTDelayedPopUpButton.h"

#include "tabwright/BRTAppKit/BRTActionContextMenu/BRTActionContextMenu.h"

#include <QMenu>
#include <QMouseEvent>

BRTDelayedPopUpButton::BRTDelayedPopUpButton(const QString &title, QWidget *parent)
    : QToolButton(parent)
{
    setText(title);
}

QPointF BRTDelayedPopUpButton::menuPositionForFrameInView(const QRect &cellFrame, const QWidget *controlView)
{
    const QPointF origin = controlView->mapTo(controlView->window(), QPointF(cellFrame.topLeft()));
    // For a view at the window's origin, a frame at (10, 20) and 24 high gives (11, 49.5).
    return origin + QPointF(1.0, cellFrame.height() + 5.5);
}

void BRTDelayedPopUpButton::showMenuForEventControlViewCellFrame(QMouseEvent *, QWidget *controlView,
                                                                 const QRect &cellFrame)
{
    BRTActionContextMenu::popUpContextMenuForView(menu(), controlView,
                                                  menuPositionForFrameInView(cellFrame, controlView));
}

void BRTDelayedPopUpButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !menu() || !isEnabled()) {
        QToolButton::mousePressEvent(event);
        return;
    }
    // Accepted here, so QToolButton never sees this press and never starts its own click or menu.
    event->accept();
    setDown(true);
    showMenuForEventControlViewCellFrame(event, this, rect());
    setDown(false);
}
