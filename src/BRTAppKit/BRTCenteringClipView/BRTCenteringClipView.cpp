/*
 * Places its single document widget inside the viewport itself, at the negative of the bounds
 * origin, instead of letting the scroll area scroll it. constrainScrollPoint turns any requested
 * origin into one that centres a smaller axis or clamps a larger one. scrollToPoint stores that
 * origin, mirrors it into the scroll bars and moves the document. Scroll-bar drags come back
 * through scrollContentsBy, and m_placing keeps the bars' own updates from starting that loop
 * again.
 */
#include "tabwright/BRTAppKit/BRTCenteringClipView/BRTCenteringClipView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace {

// Differences go through single precision, then to the nearest whole number
// with halves away from zero (−99.5 gives −100).
double constrainAxis(double proposed, double documentSize, double viewSize)
{
    const float diff = float(documentSize - viewSize);
    // Example: a document of 500 in a viewport of 300 clamps a proposed 250 to 200; a document of
    // 100 in a viewport of 300 gives −100 whatever is proposed.
    const double coordinate = viewSize > documentSize ? double(diff * 0.5f) : qBound(0.0, proposed, double(diff));
    return std::round(coordinate);
}

} // namespace

BRTCenteringClipView::BRTCenteringClipView(QWidget *parent) : QAbstractScrollArea(parent) {}

void BRTCenteringClipView::setDocumentView(QWidget *document)
{
    if (m_documentView == document)
        return;
    // The old document is owned and deleted here; the QPointer becomes null if the document is
    // deleted elsewhere.
    delete m_documentView;
    m_documentView = document;
    if (document) {
        document->setParent(viewport());
        // Watching the document lets a change of its size re-centre it.
        document->installEventFilter(this);
        document->show();
    }
    centerDocument();
}

QPointF BRTCenteringClipView::constrainScrollPoint(QPointF proposed) const
{
    if (!m_documentView)
        return proposed;
    const QSize document = m_documentView->size();
    const QSize view = viewport()->size();
    return {constrainAxis(proposed.x(), document.width(), view.width()),
            constrainAxis(proposed.y(), document.height(), view.height())};
}

void BRTCenteringClipView::scrollToPoint(QPointF point)
{
    m_origin = constrainScrollPoint(point);
    if (!m_documentView)
        return;
    // Setting the bar values calls scrollContentsBy, which would otherwise scroll again to the
    // bars' values.
    m_placing = true;
    updateScrollBars();
    m_placing = false;
    m_documentView->move(-m_origin.toPoint());
}

void BRTCenteringClipView::centerDocument()
{
    if (!m_documentView)
        return;
    // Only axes smaller than the viewport are re-centred; the others keep the current origin,
    // which scrollToPoint then clamps.
    QPointF point = m_origin;
    const QSize document = m_documentView->size();
    const QSize view = viewport()->size();
    if (view.width() > document.width())
        point.setX(std::round(double(float(document.width() - view.width()) * 0.5f)));
    if (view.height() > document.height())
        point.setY(std::round(double(float(document.height() - view.height()) * 0.5f)));
    scrollToPoint(point);
}

void BRTCenteringClipView::updateScrollBars()
{
    const QSize document = m_documentView->size();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, document.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    // Centred axes have a negative origin, which the bar shows as 0.
    horizontalScrollBar()->setValue(int(qMax(0.0, m_origin.x())));
    verticalScrollBar()->setRange(0, qMax(0, document.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setValue(int(qMax(0.0, m_origin.y())));
}

bool BRTCenteringClipView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_documentView && event->type() == QEvent::Resize)
        centerDocument();
    return QAbstractScrollArea::eventFilter(watched, event);
}

void BRTCenteringClipView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    centerDocument();
}

void BRTCenteringClipView::scrollContentsBy(int, int)
{
    if (!m_placing)
        scrollToPoint(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

// The document's own menu serves the whole visible area.
void BRTCenteringClipView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_documentView)
        return;
    // The position is mapped into the document, so a click in the centring margin gives
    // coordinates outside it.
    QContextMenuEvent forwarded(event->reason(), m_documentView->mapFromGlobal(event->globalPos()),
                                event->globalPos(), event->modifiers());
    QApplication::sendEvent(m_documentView, &forwarded);
}
