/*
 * Puts a BRTTSegmentedCell inside a widget. Each paint copies the widget's enabled state and font
 * into the cell, and the cell draws into the scaled bounds. A left press records the segment under
 * the pointer and highlights the cell. A left release clears the highlight, and it selects and
 * signals only when it lands on the pressed segment and that segment is not already selected. Hit
 * tests and segment rectangles all use BRTNSViewExtension::drawingRect as the frame, so they share
 * the cell's units.
 */
#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedControl.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

using namespace tabwright;

BRTTSegmentedControl::BRTTSegmentedControl(QWidget *parent)
    : QWidget(parent)
{
    m_cell.setFont(font());
}

BRTTSegmentedControl::BRTTSegmentedControl(const QCborMap &cellCoder, QWidget *parent)
    : QWidget(parent)
    , m_cell(cellCoder)
{
    m_cell.setFont(font());
}

QSize BRTTSegmentedControl::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (qsizetype i = 0; i < m_cell.segmentCount(); ++i) {
        const auto &segment = m_cell.segment(i);
        // A segment with a set width uses it; otherwise it takes its label's advance plus 20. For
        // example, a 30-wide label gives 50.
        width += segment.width > 0 ? int(segment.width) : metrics.horizontalAdvance(segment.label) + 20;
    }
    // The height is the font's line height plus 8.
    return QSize(width, metrics.height() + 8);
}

QRectF BRTTSegmentedControl::rectForSegment(qsizetype index) const
{
    return m_cell.rectForSegmentInFrame(index, BRTNSViewExtension::drawingRect(*this));
}

void BRTTSegmentedControl::paintEvent(QPaintEvent *)
{
    // Copied on each paint because setting the widget's font or enabled state does not reach the
    // cell.
    m_cell.setEnabled(isEnabled());
    m_cell.setFont(font());
    QPainter painter(this);
    const QRectF bounds = BRTNSViewExtension::applyScale(painter, *this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_cell.drawWithFrame(painter, bounds, this);
}

void BRTTSegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The widget-space point is converted to drawing units before the hit test, which gives -1 off
    // every segment.
    m_trackedSegment = m_cell.segmentAtPointInFrame(BRTNSViewExtension::pointFromFrame(*this, event->position()),
                                                    BRTNSViewExtension::drawingRect(*this));
    m_cell.setHighlighted(true);
    update();
}

void BRTTSegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_cell.setHighlighted(false);
    const qsizetype released = m_cell.segmentAtPointInFrame(
        BRTNSViewExtension::pointFromFrame(*this, event->position()), BRTNSViewExtension::drawingRect(*this));
    // A release elsewhere cancels the click, and re-clicking the selected segment emits nothing.
    if (released >= 0 && released == m_trackedSegment && released != m_cell.selectedSegment()) {
        m_cell.setSelectedSegment(released);
        emit selectedSegmentChanged(released);
    }
    // Reset so that a later release without a press cannot match.
    m_trackedSegment = -1;
    update();
}

void BRTTSegmentedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        m_cell.setEnabled(isEnabled());
        update();
    }
}
