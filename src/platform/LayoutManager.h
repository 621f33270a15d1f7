// Lays out the text of a TextStorage into text containers on QTextLayout and
// answers where every glyph stands; drawing a range of glyphs ends in one
// virtual glyph primitive, so a subclass can take the glyphs instead of
// drawing them.
//
// Glyph indexes follow the characters: the glyph table lists each
// character's glyphs in character order (a ligature counts for its first
// character). Paragraphs ("\n") are laid out one below the other and flow
// into the next container when a container is full; lines that fit in no
// container have no place. Coordinates are the container's, y down; a glyph
// position is its origin on the baseline. Layout uses design metrics of
// unhinted fonts (not screen fonts), so positions are fractional.
//
// A layout manager is attached to at most one text storage (which owns it,
// TextStorage::addLayoutManager) and lays it out again after it changes.
// Main thread only.
#pragma once

#include "tabwright/platform/TextAttributes.h"
#include "tabwright/platform/TextContainer.h"

#include <QFont>
#include <QMetaObject>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <span>
#include <vector>

class QPainter;

namespace tabwright {

class TextStorage;

class LayoutManager
{
public:
    LayoutManager();
    virtual ~LayoutManager();
    LayoutManager(const LayoutManager &) = delete;
    LayoutManager &operator=(const LayoutManager &) = delete;

    // The font of text without a font attribute.
    static QFont defaultFont();

    TextStorage *textStorage() const { return m_textStorage; }
    const std::vector<std::shared_ptr<TextContainer>> &textContainers() const { return m_containers; }
    void addTextContainer(const std::shared_ptr<TextContainer> &container);
    // Screen fonts are hinted to whole pixels; off by default here.
    bool usesScreenFonts() const { return m_usesScreenFonts; }
    void setUsesScreenFonts(bool uses);
    // The font as this layout manager measures it (unhinted without screen
    // fonts), and the height of one of its lines: ascent, descent, leading.
    QFont layoutFont(const QFont &font) const;
    double defaultLineHeightForFont(const QFont &font) const;

    // Glyphs.
    qsizetype numberOfGlyphs() const;
    bool isValidGlyphIndex(qsizetype glyphIndex) const;
    quint32 glyphAtIndex(qsizetype glyphIndex) const;
    QRawFont fontForGlyphAtIndex(qsizetype glyphIndex) const;
    qsizetype characterIndexForGlyphAtIndex(qsizetype glyphIndex) const;
    // The first glyph of the character, or of the next character that has
    // one; the glyph count past the end.
    qsizetype glyphIndexForCharacterAtIndex(qsizetype characterIndex) const;
    TextRange characterRangeForGlyphRange(TextRange glyphRange, TextRange *actualGlyphRange = nullptr) const;
    TextRange glyphRangeForCharacterRange(TextRange characterRange) const;

    // Containers and lines.
    TextRange glyphRangeForTextContainer(const TextContainer *container) const;
    // The glyphs of `container` whose boxes meet `rect`, first to last.
    TextRange glyphRangeForBoundingRectInTextContainer(const QRectF &rect, const TextContainer *container) const;
    // What the glyphs of `container` use, line padding included.
    QRectF usedRectForTextContainer(const TextContainer *container) const;
    const TextContainer *textContainerForGlyphAtIndex(qsizetype glyphIndex) const;
    // The whole width of the line holding the glyph; `effectiveRange` gets
    // the line's glyphs. Empty for a glyph without a place.
    QRectF lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex, TextRange *effectiveRange = nullptr) const;
    // The part of that line its glyphs use, padding included.
    QRectF lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex, TextRange *effectiveRange = nullptr) const;
    // The glyph's baseline origin relative to its line fragment's origin.
    QPointF locationForGlyphAtIndex(qsizetype glyphIndex) const;
    // The union of the glyphs' boxes: each its advance wide and its line high.
    QRectF boundingRectForGlyphRangeInTextContainer(TextRange glyphRange, const TextContainer *container) const;
    // The distance of the baseline from the bottom of the glyph's line.
    double baselineOffsetForGlyphAtIndex(qsizetype glyphIndex) const;
    // The glyph's origin in its container.
    QPointF positionForGlyphAtIndex(qsizetype glyphIndex) const;
    double advanceForGlyphAtIndex(qsizetype glyphIndex) const;

    // Drawing, with the container's origin at `origin` in the painter.
    void drawBackgroundForGlyphRangeAtPoint(QPainter &painter, TextRange glyphRange, const QPointF &origin);
    void drawGlyphsForGlyphRangeAtPoint(QPainter &painter, TextRange glyphRange, const QPointF &origin);

    // Called by TextStorage when it takes or gives up this layout manager.
    void setTextStorage(TextStorage *textStorage);
    // Lays the text out again at the next query.
    void invalidateLayout();

protected:
    // Every glyph drawn comes here: glyphs of one font and one run of
    // attributes, at their baseline origins in the painter's coordinates.
    // `matrix` is the font's text matrix (identity here).
    virtual void showCGGlyphsPositionsCountFontMatrixAttributesInContext(const quint32 *glyphs,
                                                                         const QPointF *positions, qsizetype count,
                                                                         const QRawFont &font,
                                                                         const QTransform &matrix,
                                                                         const TextAttributes &attributes,
                                                                         QPainter &context);
    // The lines of a run of glyphs of one line fragment (`underlineType` is
    // the style attribute's value).
    virtual void drawUnderlineForGlyphRangeUnderlineTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
        QPainter &painter, TextRange glyphRange, int underlineType, double baselineOffset,
        const QRectF &lineFragmentRect, TextRange lineFragmentGlyphRange, const QPointF &containerOrigin);
    virtual void drawStrikethroughForGlyphRangeStrikethroughTypeBaselineOffsetLineFragmentRectLineFragmentGlyphRangeContainerOrigin(
        QPainter &painter, TextRange glyphRange, int strikethroughType, double baselineOffset,
        const QRectF &lineFragmentRect, TextRange lineFragmentGlyphRange, const QPointF &containerOrigin);

private:
    struct Glyph
    {
        qsizetype character = 0;
        quint32 index = 0;
        QRawFont font;
        QPointF position; // baseline origin in its container
        double advance = 0;
        qsizetype line = -1;
    };
    struct Line
    {
        int container = -1; // -1: no container had room
        QRectF fragment;
        QRectF used;
        double ascent = 0;
        TextRange glyphs;
    };
    struct Layout;

    const Layout &layout() const;
    bool fitsContainers(const Layout &layout) const;
    void buildLayout(Layout &layout) const;
    int containerIndex(const TextContainer *container) const;
    const Glyph *glyph(qsizetype glyphIndex) const;
    const Line *lineOfGlyph(qsizetype glyphIndex) const;
    QRectF glyphBox(const Glyph &glyph) const;
    void drawLines(QPainter &painter, const Line &line, TextRange glyphRange, const QPointF &origin);
    // A line the glyphs' width across, `belowBaseline` under their baseline.
    void drawLineAcross(QPainter &painter, TextRange glyphRange, const QString &colourAttribute, double belowBaseline,
                        const QPointF &origin) const;

    TextStorage *m_textStorage = nullptr;
    std::vector<std::shared_ptr<TextContainer>> m_containers;
    bool m_usesScreenFonts = false;
    QMetaObject::Connection m_storageChange;
    mutable std::unique_ptr<Layout> m_layout;
    // The layout before the last change, taken back when the text comes
    // back unchanged.
    mutable std::unique_ptr<Layout> m_previousLayout;
};

} // namespace tabwright
