/*
 * Lets the user open links in a read-only rich-text view by clicking them. A left press on a link
 * starts tracking it. Moves recolour the link as the pointer leaves or re-enters it, and a release
 * over it opens its address. Link ranges come from the document's Link attribute through
 * TextStorage. rectsForRange turns those ranges into viewport rectangles for hit testing, for the
 * hand cursor and for tracking. While m_tracked is set, the base browser gets no move or release
 * events.
 */
#include "tabwright/BRTAppKit/BRTLicenseWindowController/URLTextView.h"

#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "tabwright/platform/TextStorage.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

using namespace tabwright;

QColor URLTextView::pressedLinkColor()
{
    return QColor(255, 128, 0); // orange
}

QColor URLTextView::visitedLinkColor()
{
    return QColor::fromRgbF(0.1f, 0.3f, 0.8f, 1.0f);
}

URLTextView::URLTextView(QWidget *parent)
    : QTextBrowser(parent)
    , m_opener([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    // The browser's own link following is off, so only the release handler opens addresses, after
    // its check.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    // Moves arrive with no button held, which the hand cursor update needs.
    viewport()->setMouseTracking(true);
    // Scrolling moves links under a resting pointer.
    for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // Skipped while tracking. A scroll brings no mouse event, so the pointer position is
            // read from QCursor.
            if (!m_tracked && viewport()->underMouse())
                updateCursor(viewport()->mapFromGlobal(QCursor::pos()));
        });
}

std::optional<URLTextView::Link> URLTextView::linkAt(const QPoint &viewportPoint) const
{
    // Hit testing works in document coordinates. A point at y 10 in a view scrolled down 200 is
    // tested at y 210.
    const QPointF documentPoint = viewportPoint + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(documentPoint, Qt::FuzzyHit);
    if (position < 0)
        return std::nullopt;
    const TextStorage storage(document());
    // The point lies on the character after or before the nearest cursor position.
    for (const int index : {position, position - 1}) {
        if (index < 0 || index >= storage.length())
            continue;
        TextRange range;
        const QVariant link = storage.attributeAtIndexLongestEffectiveRange(TextAttribute::Link, index, &range,
                                                                            {0, storage.length()});
        if (!link.isValid())
            continue;
        // A fuzzy hit also snaps points past a line's end to the nearest position, so a link
        // counts only if one of its drawn rectangles holds the point. A click in blank space right
        // of a line ending in a link gives none.
        const QList<QRectF> rects = rectsForRange(range);
        if (std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &r) { return r.contains(viewportPoint); }))
            return Link{link.toUrl(), range};
    }
    return std::nullopt;
}

QList<QRectF> URLTextView::rectsForRange(TextRange range) const
{
    QList<QRectF> rects;
    const QPointF offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    // Walks every block the range touches, so a link spanning paragraphs gets rectangles from
    // each.
    for (QTextBlock block = document()->findBlock(int(range.location)); block.isValid() && block.position() < range.end();
         block = block.next()) {
        const QPointF blockOrigin = layout->blockBoundingRect(block).topLeft() + offset;
        const QTextLayout *lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qint64 lineStart = block.position() + line.textStart();
            const qint64 start = std::max(range.location, lineStart);
            const qint64 end = std::min(range.end(), lineStart + line.textLength());
            if (start >= end)
                continue;
            const qreal x1 = line.cursorToX(int(start - block.position()));
            const qreal x2 = line.cursorToX(int(end - block.position()));
            // min and abs keep the width positive when the end lies left of the start, as in
            // right-to-left text.
            rects.append(QRectF(blockOrigin.x() + std::min(x1, x2), blockOrigin.y() + line.y(), std::abs(x2 - x1), line.height()));
        }
    }
    return rects;
}

QList<QRectF> URLTextView::linkCursorRects() const
{
    QList<QRectF> rects;
    const QRectF visible = viewport()->rect();
    const TextStorage storage(document());
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    // The characters at the viewport's corners bound the scan, and the clamps keep it valid when a
    // hit test fails.
    const int first = std::max(0, layout->hitTest(scroll, Qt::FuzzyHit));
    const int last = std::max(first, layout->hitTest(scroll + visible.bottomRight(), Qt::FuzzyHit));
    qint64 index = first;
    const qint64 end = std::min<qint64>(last + 1, storage.length());
    while (index < end) {
        TextRange range;
        const QVariant link = storage.attributeAtIndex(TextAttribute::Link, index, &range);
        if (link.isValid()) {
            for (const QRectF &rect : rectsForRange(range)) {
                const QRectF clipped = rect.intersected(visible);
                if (!clipped.isEmpty())
                    rects.append(clipped);
            }
        }
        // Steps by whole attribute runs, so each link is measured once. Progress needs each run to
        // end after index.
        index = range.end();
    }
    return rects;
}

void URLTextView::colorLink(const QColor &color)
{
    TextStorage storage(document());
    // Only called while a link is tracked.
    storage.addAttribute(TextAttribute::ForegroundColor, color, m_tracked->range);
}

bool URLTextView::isInsideTrackedLink(const QPoint &point) const
{
    const QList<QRectF> rects = rectsForRange(m_tracked->range);
    return std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &r) { return r.contains(point); });
}

void URLTextView::updateCursor(const QPoint &point)
{
    const QList<QRectF> rects = linkCursorRects();
    const bool overLink = std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &r) { return r.contains(point); });
    // Only links have a cursor of their own; elsewhere the window's arrow shows.
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void URLTextView::mousePressEvent(QMouseEvent *event)
{
    const std::optional<Link> link = event->button() == Qt::LeftButton ? linkAt(event->position().toPoint()) : std::nullopt;
    if (!link) {
        QTextBrowser::mousePressEvent(event);
        return;
    }
    m_tracked = link;
    // Starts inside, matching the orange just applied.
    m_trackedInside = true;
    colorLink(pressedLinkColor());
    event->accept();
}

void URLTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (!m_tracked) {
        QTextBrowser::mouseMoveEvent(event);
        updateCursor(point);
        return;
    }
    const bool inside = isInsideTrackedLink(point);
    // Recolours only when the pointer crosses the link's edge. The base handler is skipped, so a
    // drag from a link selects nothing.
    if (inside != m_trackedInside) {
        m_trackedInside = inside;
        colorLink(inside ? pressedLinkColor() : visitedLinkColor());
    }
    event->accept();
}

void URLTextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracked) {
        QTextBrowser::mouseReleaseEvent(event);
        return;
    }
    // Tracking ends on a left or right release only.
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        event->accept();
        return;
    }
    // Copied, and the hit test made, before the reset, since both read m_tracked.
    const Link link = *m_tracked;
    const bool open = isInsideTrackedLink(event->position().toPoint());
    colorLink(visitedLinkColor());
    m_tracked.reset();
    event->accept();
    if (!open)
        return;
    if (const std::optional<QUrl> url = BRTTextViewInspectorOpening::urlForLink(link.url)) {
        if (m_opener)
            m_opener(*url);
    } else {
        BRTTextViewInspectorOpening::beep();
    }
}
