// Draws single-line texts of one font, cut at the tail to a width, and keeps
// them laid out across repaints: shaping is most of what a repaint costs, so
// repainting texts already seen should shape none.
// A text seen once is only noted by its hash and drawn directly (keeping it
// costs more than one plain draw, which matters when every text is new, as
// after a page down); from its second drawing on it is a QStaticText. The cache is keyed
// by the text itself, so a changed value simply misses. It holds two
// generations of at most `Capacity` texts each: a text not drawn during the
// last full generation is dropped.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QStaticText>
#include <QString>

#include <optional>
#include <unordered_map>
#include <vector>

#include <QPointF>

class QPainter;

class BRTTableGridTextCache
{
public:
    explicit BRTTableGridTextCache(const QFont &font);
    // The application's font at a pixel size, as the grid's cells draw it.
    static QFont applicationFont(int pixelSize);

    const QFont &font() const { return m_font; }
    const QFontMetricsF &metrics() const { return m_metrics; }

    // Whether the text has no line break. Callers that draw a line break
    // otherwise than as a mark within the line draw such texts themselves.
    static bool isSingleLine(const QString &text);

    // The width of the whole text.
    double advance(const QString &text);
    // A copy of the text drawn first, shifted and in its own colour.
    struct Shadow
    {
        QPointF offset;
        QColor color;
    };
    // Draws `text` from `baseline` in the painter's pen, cut at the tail with
    // an ellipsis when it is wider than `width`, over its shadow when given.
    void draw(QPainter &painter, const QPointF &baseline, const QString &text, double width,
              const Shadow *shadow = nullptr);

    // Enough for every cell of a large screen, with room for the headers.
    static constexpr qsizetype Capacity = 8192;

private:
    struct Line
    {
        double advance = 0;
        // Made on the second drawing: an empty QStaticText allocates too.
        std::optional<QStaticText> whole;
        double cutWidth = -1;
        std::optional<QStaticText> cut;
    };

    Line &line(const QString &text);
    const QStaticText &laidOut(Line &line, const QString &text, double width) const;
    // The kept line of a text drawn before, or null the first time.
    Line *kept(const QString &text);
    void drawDirectly(QPainter &painter, const QPointF &baseline, const QString &text, double advance,
                      double width) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    std::unordered_map<QString, Line> m_current;
    std::unordered_map<QString, Line> m_previous;
    std::vector<size_t> m_seen = std::vector<size_t>(size_t(Capacity) * 2);
};
