/*
 * Paints a single header. drawWithFrame lays the edge lines and, when the state is on, a selection
 * tint, then calls drawInteriorWithFrame for the title. A title with no line break is measured and
 * drawn through the cell's text cache, so repaints reuse its layout. A multi-line title is
 * measured and drawn directly with QPainter and cut with an ellipsis when it is too wide. Both
 * paths draw a light copy one point lower before the black text.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridHeaderCell.h"

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridCell.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace tabwright;

namespace {

// Opaque by default; grey(1, 0.4f) is white at 40 % opacity, blended over what lies beneath.
QColor grey(float level, float alpha = 1)
{
    return QColor::fromRgbF(level, level, level, alpha);
}

} // namespace

BRTTableGridHeaderCell::BRTTableGridHeaderCell() : m_texts(BRTTableGridTextCache::applicationFont(11)) {}

void BRTTableGridHeaderCell::drawWithFrame(QPainter &painter, const QRectF &frame, const QColor &selectionColor) const
{
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    // Column headers get two faint white vertical highlights blended over the background, at the
    // left edge and two points inside the right edge. Row headers instead get a near-white top
    // line that replaces the pixels below it.
    if (m_orientation == BRTTableGridColumnHeaderOrientation) {
        painter.fillRect(QRectF(x, y, 1, h), grey(1, 0.4f));
        painter.fillRect(QRectF(x + w - 2, y, 1, h), grey(1, 0.4f));
    } else {
        BRTTableGridCell::fillReplacing(painter, QRectF(x, y, w, 1), grey(0.95f));
    }
    // Both orientations end with a one-point mid-grey right and bottom line, drawn after the
    // highlights so that the last pixel column and row are these lines.
    BRTTableGridCell::fillReplacing(painter, QRectF(x + w - 1, y, 1, h), grey(0.65f));
    BRTTableGridCell::fillReplacing(painter, QRectF(x, y + h - 1, w, 1), grey(0.65f));
    // The tint is drawn at 50 % opacity whatever the given colour's alpha is, so the lines stay
    // visible beneath it.
    if (m_state) {
        QColor tint = selectionColor;
        tint.setAlphaF(0.5f);
        painter.fillRect(frame, tint);
    }
    drawInteriorWithFrame(painter, frame);
}

void BRTTableGridHeaderCell::drawInteriorWithFrame(QPainter &painter, const QRectF &frame) const
{
    if (m_stringValue.isEmpty())
        return;
    const QFontMetricsF &metrics = m_texts.metrics();
    const bool singleLine = BRTTableGridTextCache::isSingleLine(m_stringValue);
    // For a single-line title the width comes from the cache, which stores it per text; a
    // multi-line title is measured again on each draw.
    const double advance = singleLine ? m_texts.advance(m_stringValue) : metrics.horizontalAdvance(m_stringValue);
    const QSizeF size(advance, metrics.height());
    QRectF textRect;
    // Column titles start 6 points in and may use the rest of the width. Row titles are centred in
    // a box exactly as wide as the text, so a 20-point title in a 40-point header starts at x +
    // 10. Both are centred vertically.
    if (m_orientation == BRTTableGridColumnHeaderOrientation)
        textRect = QRectF(frame.x() + 6, frame.y() + (frame.height() - size.height()) / 2, frame.width() - 6,
                          size.height());
    else
        textRect = QRectF(frame.x() + (frame.width() - size.width()) / 2,
                          frame.y() + (frame.height() - size.height()) / 2, size.width(), size.height());
    // save/restore keeps the font and pen set here from reaching the next header drawn with the
    // same painter.
    painter.save();
    painter.setFont(m_texts.font());
    // A white shadow one point below gives the engraved look.
    const QColor shadow = grey(1, 0.8f);
    // The cache draws the shadow and then the text, eliding to textRect.width() when the title is
    // too wide.
    if (singleLine) {
        const QPointF baseline(textRect.x(), textRect.y() + metrics.ascent());
        const BRTTableGridTextCache::Shadow below{QPointF(0, 1), shadow};
        painter.setPen(Qt::black);
        m_texts.draw(painter, baseline, m_stringValue, textRect.width(), &below);
    } else {
        // Elided only when the measured width exceeds the rectangle; otherwise the title is drawn
        // whole.
        const QString shown = size.width() <= textRect.width()
                                  ? m_stringValue
                                  : metrics.elidedText(m_stringValue, Qt::ElideRight, textRect.width());
        painter.setPen(shadow);
        painter.drawText(textRect.translated(0, 1), Qt::AlignLeft | Qt::TextSingleLine, shown);
        painter.setPen(Qt::black);
        painter.drawText(textRect, Qt::AlignLeft | Qt::TextSingleLine, shown);
    }
    painter.restore();
}
