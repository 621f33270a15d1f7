// Paints one grid cell: its background, the grid lines on its right and
// bottom edges, and its text in one line cut at the tail. One cell serves
// every cell of a grid; it keeps no state between cells beyond a bounded
// cache of laid-out texts.
#pragma once

#include "tabwright/BRTAppKit/BRTTableGrid/BRTTableGridTextCache.h"

class QColor;
class QPainter;
class QRectF;
class QString;

class BRTTableGridCell
{
public:
    BRTTableGridCell();

    const QFont &font() const { return m_texts.font(); }
    void drawWithFrameWithBackgroundColor(QPainter &painter, const QRectF &frame, const QColor &background,
                                          const QString &text) const;
    void drawWithFrame(QPainter &painter, const QRectF &frame, const QString &text) const;

    // A plain fill, which replaces the pixels below it (a path fill blends);
    // cell backgrounds and the headers' edge lines are filled so.
    static void fillReplacing(QPainter &painter, const QRectF &rect, const QColor &color);

    // Horizontal space between the cell's edge and its text.
    static constexpr double TextInset = 3;

private:
    mutable BRTTableGridTextCache m_texts;
};
