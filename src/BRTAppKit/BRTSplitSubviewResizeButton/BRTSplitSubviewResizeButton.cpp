#include "tabwright/BRTAppKit/BRTSplitSubviewResizeButton/BRTSplitSubviewResizeButton.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewDelegate.h"

#include <QMouseEvent>
#include <QPainter>

BRTSplitSubviewResizeButton::BRTSplitSubviewResizeButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::SplitHCursor);
    updateSideFromPane();
}

void BRTSplitSubviewResizeButton::updateSideFromPane()
{
    if (const auto *pane = dynamic_cast<const BRTResizablePane *>(parentWidget())) {
        m_cell.setImagePosition(pane->panePosition() == 0 ? BRTSplitSubviewResizeButtonCell::ImageRight
                                                          : BRTSplitSubviewResizeButtonCell::ImageLeft);
    }
}

bool BRTSplitSubviewResizeButton::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        updateSideFromPane();
    return QAbstractButton::event(event);
}

void BRTSplitSubviewResizeButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    const QImage &image = BRTSplitSubviewResizeButtonCell::image();
    painter.drawImage(QRect(QPoint(), image.size()).translated(bounds.toRect().center() - image.rect().center()).topLeft(),
                      image);
}

void BRTSplitSubviewResizeButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_lastX = event->globalPosition().x();
    m_cell.beginTracking(this);
}

void BRTSplitSubviewResizeButton::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_cell.isTracking())
        return;
    const double x = event->globalPosition().x();
    const double delta = x - m_lastX;
    m_lastX = x;
    m_cell.trackDrag(delta);
}

void BRTSplitSubviewResizeButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_cell.endTracking();
}
