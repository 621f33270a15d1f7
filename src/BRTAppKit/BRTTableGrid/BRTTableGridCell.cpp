/*
 * Draws one grid cell in three steps: a background fill that replaces the pixels beneath it,
 * one-pixel grey grid lines along the right and bottom edges, then the text. The text sits inside
 * a rect inset from the cell's sides, is centred vertically on the font's height and is drawn
 * through the text cache, which cuts it to that width.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridCell.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

void BRTTableGridCell::fillReplacing(QPainter &painter, const QRectF &rect, const QColor &color)
{
    painter.save();
    // Source mode writes the colour over the pixels below instead of blending with them, so a
    // translucent background replaces what was painted there; save and restore keep the mode from
    // reaching later drawing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, color);
    painter.restore();
}

BRTTableGridCell::BRTTableGridCell() : m_texts(BRTTableGridTextCache::applicationFont(12)) {}

void BRTTableGridCell::drawWithFrameWithBackgroundColor(QPainter &painter, const QRectF &frame,
                                                        const QColor &background, const QString &text) const
{
    fillReplacing(painter, frame, background);
    drawWithFrame(painter, frame, text);
}

void BRTTableGridCell::drawWithFrame(QPainter &painter, const QRectF &frame, const QString &text) const
{
    static const QColor gridLine = QColor::fromRgbF(0.83f, 0.83f, 0.83f);
    painter.fillRect(QRectF(frame.right() - 1, frame.y(), 1, frame.height()), gridLine);
    painter.fillRect(QRectF(frame.x(), frame.bottom() - 1, frame.width(), 1), gridLine);
    if (text.isEmpty())
        return;
    const QRectF textRect = frame.adjusted(TextInset, 0, -TextInset - 1, -1);
    const QFontMetricsF &metrics = m_texts.metrics();
    painter.setPen(Qt::black);
    // With a 19-high frame the text rect is 18 high, so a font 15 high with ascent 12 gets its
    // baseline at y + 1.5 + 12.
    const QPointF baseline(textRect.x(),
                           textRect.y() + (textRect.height() - metrics.height()) / 2 + metrics.ascent());
    m_texts.draw(painter, baseline, text, textRect.width());
}
