// A layout manager that turns laid-out text into glyph outlines instead of
// drawing it. Asked to draw a range of glyphs it paints nothing (no glyphs,
// no underlines, no strikethroughs) and collects the outlines of the glyphs,
// each at its laid-out position, into textPath(), which only grows. It also
// hands out one outline per glyph of a container.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/platform/LayoutManager.h"

#include <QList>

#include <memory>

class BRTBezierLayoutManager : public tabwright::LayoutManager
{
public:
    BRTBezierLayoutManager();

    // Every outline collected since construction, y down as the glyphs are
    // drawn; the path itself, not a copy.
    std::shared_ptr<tabwright::BezierPath> textPath() const { return m_path; }

    // Whether glyphPathsForContainerUsedSize() turns each outline upside down
    // about its origin, which stands it upright on a y-down screen; on by
    // default.
    bool shouldFlip() const { return m_shouldFlip; }
    void setShouldFlip(bool flip) { m_shouldFlip = flip; }

    // One outline per glyph of `container`, in glyph order, each starting at
    // the glyph's position in the container, y up (as the font designs it)
    // unless shouldFlip() turns it. `usedSize`, when given, receives the size
    // of the container's used rectangle.
    QList<tabwright::BezierPath> glyphPathsForContainerUsedSize(const tabwright::TextContainer *container, QSizeF *usedSize) const;

protected:
    void showCGGlyphsPositionsCountFontMatrixAttributesInContext(const quint32 *glyphs, const QPointF *positions,
                                                                 qsizetype count, const QRawFont &font,
                                                                 const QTransform &matrix,
                                                                 const tabwright::TextAttributes &attributes,
                                                                 QPainter &context) override;
    void drawUnderlineForGlyphRangeUnderlineTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
        QPainter &, tabwright::TextRange, int, double, const QRectF &, tabwright::TextRange, const QPointF &) override
    {
    }
    void drawStrikethroughForGlyphRangeStrikethroughTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
        QPainter &, tabwright::TextRange, int, double, const QRectF &, tabwright::TextRange, const QPointF &) override
    {
    }

private:
    std::shared_ptr<tabwright::BezierPath> m_path = std::make_shared<tabwright::BezierPath>();
    bool m_shouldFlip = true;
};
