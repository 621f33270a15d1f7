#include "BRTTableGridTextCache.h"

#include <QApplication>
#include <QPainter>

namespace {

QStaticText staticText(const QString &text)
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    return laid;
}

} // namespace

BRTTableGridTextCache::BRTTableGridTextCache(const QFont &font) : m_font(font), m_metrics(font) {}

QFont BRTTableGridTextCache::applicationFont(int pixelSize)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    return font;
}

bool BRTTableGridTextCache::isSingleLine(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

double BRTTableGridTextCache::advance(const QString &text)
{
    return line(text).advance;
}

void BRTTableGridTextCache::draw(QPainter &painter, const QPointF &baseline, const QString &text, double width)
{
    // A static text is laid out in the painter's font: another would lay it out again.
    painter.setFont(m_font);
    if (!isSingleLine(text)) {
        drawDirectly(painter, baseline, text, m_metrics.horizontalAdvance(text), width);
        return;
    }
    Line &found = line(text);
    if (!found.drawn) {
        found.drawn = true;
        drawDirectly(painter, baseline, text, found.advance, width);
        return;
    }
    const QPointF topLeft(baseline.x(), baseline.y() - m_metrics.ascent());
    if (found.advance <= width) {
        if (found.whole.text().isEmpty())
            found.whole = staticText(text);
        painter.drawStaticText(topLeft, found.whole);
        return;
    }
    if (found.cutWidth != width) {
        found.cut = staticText(m_metrics.elidedText(text, Qt::ElideRight, width));
        found.cutWidth = width;
    }
    painter.drawStaticText(topLeft, found.cut);
}

void BRTTableGridTextCache::drawDirectly(QPainter &painter, const QPointF &baseline, const QString &text,
                                         double advance, double width) const
{
    if (advance <= width)
        painter.drawText(baseline, text);
    else
        painter.drawText(baseline, m_metrics.elidedText(text, Qt::ElideRight, width));
}

BRTTableGridTextCache::Line &BRTTableGridTextCache::line(const QString &text)
{
    auto found = m_current.find(text);
    if (found != m_current.end())
        return *found;
    if (m_current.size() >= Capacity) {
        m_previous = std::move(m_current);
        m_current = {};
    }
    auto older = m_previous.find(text);
    if (older != m_previous.end()) {
        Line moved = std::move(*older);
        m_previous.erase(older);
        return *m_current.insert(text, std::move(moved));
    }
    Line fresh;
    fresh.advance = m_metrics.horizontalAdvance(text);
    return *m_current.insert(text, std::move(fresh));
}
