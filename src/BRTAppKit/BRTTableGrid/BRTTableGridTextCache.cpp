/*
 * draw sets the font and asks kept for a Line. It then draws a QStaticText from laidOut, or falls
 * back to drawDirectly, drawing a shadow copy first in the shadow's colour and restoring the pen
 * after. Lines live in two maps used as generations: line moves a text from the previous map into
 * the current one on use. When the current map is full it becomes the previous one and the older
 * one is dropped. m_seen holds the hashes of first sightings, so a text must be drawn twice before
 * anything is stored.
 */
#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTextCache.h"

#include <QApplication>
#include <QPainter>

namespace {

// Plain text, so titles that look like markup are drawn literally.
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
        // Line and paragraph separators count as breaks as well.
        if (u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

double BRTTableGridTextCache::advance(const QString &text)
{
    return line(text).advance;
}

void BRTTableGridTextCache::draw(QPainter &painter, const QPointF &baseline, const QString &text, double width,
                                 const Shadow *shadow)
{
    // A static text is laid out in the painter's font: another would lay it out again.
    painter.setFont(m_font);
    // Multi-line texts never enter the cache.
    Line *found = isSingleLine(text) ? kept(text) : nullptr;
    const QStaticText *laid = found ? &laidOut(*found, text, width) : nullptr;
    const auto drawAt = [&](const QPointF &at) {
        // A QStaticText is drawn from its top-left corner, so the baseline is raised by the
        // ascent.
        if (laid)
            painter.drawStaticText(QPointF(at.x(), at.y() - m_metrics.ascent()), *laid);
        else
            drawDirectly(painter, at, text, m_metrics.horizontalAdvance(text), width);
    };
    if (shadow) {
        const QPen pen = painter.pen();
        painter.setPen(shadow->color);
        drawAt(baseline + shadow->offset);
        painter.setPen(pen);
    }
    drawAt(baseline);
}

const QStaticText &BRTTableGridTextCache::laidOut(Line &line, const QString &text, double width) const
{
    // A text that fits uses one layout for any width. Otherwise only the last cut width is kept,
    // so resizing a column re-elides once for each new width.
    if (line.advance <= width) {
        if (!line.whole)
            line.whole = staticText(text);
        return *line.whole;
    }
    if (line.cutWidth != width) {
        line.cut = staticText(m_metrics.elidedText(text, Qt::ElideRight, width));
        line.cutWidth = width;
    }
    return *line.cut;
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
    // The maps rotate only when a new text would enter a full current map; a text already present
    // never causes a rotation.
    if (m_current.size() >= size_t(Capacity) && !m_current.contains(text)) {
        m_previous = std::move(m_current);
        m_current = {};
    }
    auto [found, isNew] = m_current.try_emplace(text);
    if (!isNew)
        return found->second;
    // A text from the previous generation moves over with its layouts, so it survives another
    // generation.
    auto older = m_previous.find(text);
    if (older != m_previous.end()) {
        found->second = std::move(older->second);
        m_previous.erase(older);
    } else {
        // The advance is measured once for each new entry.
        found->second.advance = m_metrics.horizontalAdvance(text);
    }
    return found->second;
}

BRTTableGridTextCache::Line *BRTTableGridTextCache::kept(const QString &text)
{
    if (m_current.contains(text) || m_previous.contains(text))
        return &line(text);
    // Seen for the first time: only noted, in a slot its hash picks (a
    // collision merely keeps a text one drawing early or late).
    const size_t hash = qHash(text);
    size_t &slot = m_seen[hash % m_seen.size()];
    // A first sighting stores its hash in a slot and returns null. A later sighting that finds the
    // same hash there gets a Line. There are twice Capacity slots.
    if (slot != hash) {
        slot = hash;
        return nullptr;
    }
    return &line(text);
}
