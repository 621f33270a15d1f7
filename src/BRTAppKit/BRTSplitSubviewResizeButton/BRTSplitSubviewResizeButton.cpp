/*
 * Draws the grip and turns left-button drags into horizontal steps for its cell, which does the
 * resizing. A press starts the cell's tracking, and each move passes on the change in global x
 * since the last event. A release ends the tracking. The side the cell works for is chosen once,
 * on first show, from the parent pane's position.
 */
#include "tabwright/BRTAppKit/BRTSplitSubviewResizeButton/BRTSplitSubviewResizeButton.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

BRTSplitSubviewResizeButton::BRTSplitSubviewResizeButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::SplitHCursor);
}

void BRTSplitSubviewResizeButton::awakeFromNib()
{
    m_awake = true;
    // Only the direct parent is checked; if it is not a pane, the cell keeps the side it had,
    // right by default.
    if (const auto *pane = dynamic_cast<const BRTResizablePane *>(parentWidget())) {
        m_cell.setImagePosition(pane->panePosition() == 0 ? BRTSplitSubviewResizeButtonCell::ImageRight
                                                          : BRTSplitSubviewResizeButtonCell::ImageLeft);
    }
}

void BRTSplitSubviewResizeButton::showEvent(QShowEvent *event)
{
    if (!m_awake)
        awakeFromNib();
    QAbstractButton::showEvent(event);
}

// A small square bezel, the picture in its middle and, with the keyboard,
// the focus frame. Pressing it changes nothing of its look.
void BRTSplitSubviewResizeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect bounds = BRTNSViewExtension::applyScale(painter, *this).toRect();
    QStyleOptionButton bezel;
    bezel.initFrom(this);
    bezel.rect = bounds;
    bezel.state = (bezel.state & ~QStyle::State_Sunken) | QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &bezel, &painter, this);
    const QImage &image = BRTSplitSubviewResizeButtonCell::image();
    // Offsets by the image's own centre: 15×15 bounds (centre 7,7) and a 9×9 image (centre 4,4)
    // put its top left at (3,3).
    painter.drawImage(bounds.center() - image.rect().center(), image);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = bounds;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void BRTSplitSubviewResizeButton::mousePressEvent(QMouseEvent *event)
{
    // The base handler is not called, so a mouse press neither pushes the button down nor leads to
    // a click.
    if (event->button() != Qt::LeftButton)
        return;
    // Global x is used because the pane's resize moves the grip under the cursor, and local
    // positions would shift with it.
    m_lastX = event->globalPosition().x();
    m_cell.beginTracking(this);
}

void BRTSplitSubviewResizeButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_cell.isTracking())
        return;
    const double x = event->globalPosition().x();
    // Going from 100 to 103 gives a step of 3, and the next step starts from 103.
    const double delta = x - m_lastX;
    m_lastX = x;
    m_cell.trackDrag(delta);
}

void BRTSplitSubviewResizeButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_cell.endTracking();
}
