#include "BRTTableGridCell.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace {

QFont cellFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

} // namespace

BRTTableGridCell::BRTTableGridCell() : m_font(cellFont()), m_metrics(m_font) {}

void BRTTableGridCell::drawWithFrameWithBackgroundColor(QPainter &painter, const QRectF &frame,
                                                        const QColor &background, const QString &text) const
{
    painter.fillRect(frame, background);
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
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    // Drawing at a baseline skips the layout that rectangle drawing does;
    // measuring does not allocate, and only a text too long for its cell is cut.
    const QPointF baseline(textRect.x(),
                           textRect.y() + (textRect.height() - m_metrics.height()) / 2 + m_metrics.ascent());
    if (m_metrics.horizontalAdvance(text) <= textRect.width())
        painter.drawText(baseline, text);
    else
        painter.drawText(baseline, m_metrics.elidedText(text, Qt::ElideRight, textRect.width()));
}
