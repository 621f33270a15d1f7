// Text laid along a path: every glyph of the text's first line is set where
// its centre falls on the path and turned to the path's direction there. A
// helper receives each glyph's place and draws it, collects its outline or
// measures a range. Underlined and struck-through runs get one line each
// that follows the path. Free functions taking the path first, like the
// rest of Text_BRTAppKitExtensions.
//
// Text coordinates are the layout manager's: y grows downward from the top
// of the text container. With t the path's tangent and n = (-sin, cos) its
// normal at a glyph's centre point p, the glyph's baseline origin lands at
// p - halfWidth * t - yOffset * n.
//
// The cache is a QVariantHash the caller owns, bound to one path; it keeps
// the glyph places, the fitted flag and the finished line paths under the
// keys below. Drawing empties it when the path changes; a changed text,
// attribute or y offset is not noticed, so pass an emptied cache then.
// Main thread only.
#pragma once

#include "tabwright/platform/BezierPath.h"
#include "tabwright/platform/LayoutManager.h"
#include "tabwright/platform/TextStorage.h"

#include <QFont>
#include <QList>
#include <QPointF>
#include <QVariantHash>

#include <memory>
#include <optional>

class QPainter;

// Where one glyph was placed: its glyph index, the location handed to the
// helper and the path's direction at the glyph's centre.
class PVNPathGlyphInfo
{
public:
    PVNPathGlyphInfo() = default;
    PVNPathGlyphInfo(quint64 glyphIndex, QPointF position, double slope)
        : mGlyphIndex(glyphIndex)
        , mPoint(position)
        , mSlope(slope)
    {
    }

    quint64 glyphIndex() const { return mGlyphIndex; }
    QPointF point() const { return mPoint; }
    double slope() const { return mSlope; }
    bool operator==(const PVNPathGlyphInfo &) const = default;

private:
    quint64 mGlyphIndex = 0;
    QPointF mPoint;
    double mSlope = 0;
};

namespace Text_BRTAppKitExtensions {

// Cache keys. The element order key is ours: the checksum ignores the order
// of the elements, so a reversed path would replay the old places.
inline const QString TextOnPathChecksumKey = QStringLiteral("PVNTextOnPathChecksum");
inline const QString TextOnPathGlyphPositionsKey = QStringLiteral("PVNTextOnPathGlyphPositions");
inline const QString TextOnPathTextFittedKey = QStringLiteral("PVNTextOnPathTextFitted");
inline const QString TextOnPathElementOrderKey = QStringLiteral("PVNTextOnPathElementOrder");

// Attributes the lines read beyond the text model's own.
inline const QString ShadowAttributeName = QStringLiteral("NSShadow");           // Shadow
inline const QString SuperscriptAttributeName = QStringLiteral("NSSuperscript"); // int

// Receives each placed glyph (informal protocol TextOnPathPlacement).
class TextOnPathPlacement
{
public:
    virtual ~TextOnPathPlacement() = default;
    virtual void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(tabwright::LayoutManager &layoutManager,
                                                                              qsizetype glyphIndex,
                                                                              QPointF location, double angle,
                                                                              double yOffset) = 0;
};

// The process-wide layout manager for text on paths: one container of
// 1,000,000 square with no line padding, no screen fonts.
std::shared_ptr<tabwright::LayoutManager> textOnPathLayoutManager();
// Helvetica 12 until replaced.
tabwright::TextAttributes textOnPathDefaultAttributes();
void setTextOnPathDefaultAttributes(const tabwright::TextAttributes &attributes);

// Drawing into `painter`; answers whether the whole first line was placed.
// Without a layout manager the shared one is used, and only then are
// strikethroughs drawn.
bool drawTextOnPathYOffset(const tabwright::BezierPath &self, QPainter &painter, const tabwright::AttributedString &text,
                           double yOffset);
bool drawTextOnPathYOffsetLayoutManagerCache(const tabwright::BezierPath &self, QPainter &painter,
                                             const tabwright::AttributedString &text, double yOffset,
                                             std::shared_ptr<tabwright::LayoutManager> layoutManager,
                                             QVariantHash *cache);
bool drawStringOnPath(const tabwright::BezierPath &self, QPainter &painter, const QString &string);
// No attributes: the default attributes.
bool drawStringOnPathAttributes(const tabwright::BezierPath &self, QPainter &painter, const QString &string,
                                const std::optional<tabwright::TextAttributes> &attributes);

// Glyph outlines placed along the path, y down, one per placed glyph.
QList<tabwright::BezierPath> bezierPathsWithGlyphsOnPathYOffset(const tabwright::BezierPath &self, const tabwright::AttributedString &text,
                                                     double yOffset);
tabwright::BezierPath bezierPathWithTextOnPathYOffset(const tabwright::BezierPath &self, const tabwright::AttributedString &text,
                                           double yOffset);
tabwright::BezierPath bezierPathWithStringOnPath(const tabwright::BezierPath &self, const QString &string);
tabwright::BezierPath bezierPathWithStringOnPathAttributes(const tabwright::BezierPath &self, const QString &string,
                                                const std::optional<tabwright::TextAttributes> &attributes);

// Places the first line of `text` (laid out by `layoutManager`, which must
// be attached to it) and hands every glyph to `helper`. With a cache that
// holds places, replays them without laying anything out. A null helper or
// layout manager is a programmer error.
bool layoutStringOnPathYOffsetUsingLayoutHelperLayoutManagerCache(const tabwright::BezierPath &self, tabwright::TextStorage &text,
                                                                  double yOffset, TextOnPathPlacement *helper,
                                                                  tabwright::LayoutManager *layoutManager,
                                                                  QVariantHash *cache);
// Spreads (or squeezes, by at most 15 % of the text's height per gap) the
// first line's glyphs to fill `length`. A null text is a programmer error.
void kernTextToFitLength(const tabwright::BezierPath &self, tabwright::TextStorage *text, double length);
// A new text storage holding `text`, laid out by `layoutManager` in a
// container as long as the path; justified text is kerned to fit.
std::shared_ptr<tabwright::TextStorage> preadjustedTextStorageWithStringLayoutManager(
    const tabwright::BezierPath &self, const tabwright::AttributedString *text, const std::shared_ptr<tabwright::LayoutManager> &layoutManager);
// Where the characters of `range` start along the path and how long they
// are, measured on the layout manager `text` is attached to; 0 and 0 for
// characters that were not placed. Does nothing unless both are given.
void pathPositionAndLengthForCharactersOfStringInRange(const tabwright::BezierPath &self, double *position,
                                                       double *length, tabwright::TextStorage &text, tabwright::TextRange range);

// Underlines and strikethroughs of every run, or of one run, of the layout
// manager's text.
void drawUnderlinePathForLayoutManagerYOffsetCache(const tabwright::BezierPath &self, QPainter &painter,
                                                   tabwright::LayoutManager &layoutManager, double yOffset,
                                                   QVariantHash *cache);
void drawStrikethroughPathForLayoutManagerYOffsetCache(const tabwright::BezierPath &self, QPainter &painter,
                                                       tabwright::LayoutManager &layoutManager, double yOffset,
                                                       QVariantHash *cache);
void drawUnderlinePathForLayoutManagerRangeYOffsetCache(const tabwright::BezierPath &self, QPainter &painter,
                                                        tabwright::LayoutManager &layoutManager, tabwright::TextRange range,
                                                        double yOffset, QVariantHash *cache);
void drawStrikethroughPathForLayoutManagerRangeYOffsetCache(const tabwright::BezierPath &self, QPainter &painter,
                                                            tabwright::LayoutManager &layoutManager, tabwright::TextRange range,
                                                            double yOffset, QVariantHash *cache);
// Where the glyph outlines of the range cross its underline, as x pairs
// sorted by x (5 right of the run's start: the breaks' line padding);
// empty when they do not.
QList<QPointF> descenderBreaksForStringRangeUnderlineOffset(const tabwright::BezierPath &self, const tabwright::TextStorage &text,
                                                            tabwright::TextRange range, double underlineOffset);
// One line along the piece [start, start + length] of the path, `offset`
// against its normal, broken at the descenders; nothing when the style draws
// no line.
std::optional<tabwright::BezierPath> textLinePathWithMaskStartPositionLengthOffsetLineThicknessDescenderBreaksGrotThreshold(
    const tabwright::BezierPath &self, int mask, double start, double length, double offset, double thickness,
    const QList<QPointF> &descenderBreaks, double grotThreshold);

// Cache keys of the lines of a range.
QString underlinePathKey(tabwright::TextRange range, double yOffset);
QString underlineBreaksKey(tabwright::TextRange range, double underlineOffset);
QString strikethroughPathKey(tabwright::TextRange range, double yOffset);

} // namespace Text_BRTAppKitExtensions

// The three helpers.
class PVNTextOnPathGlyphDrawer : public Text_BRTAppKitExtensions::TextOnPathPlacement
{
public:
    explicit PVNTextOnPathGlyphDrawer(QPainter &painter)
        : m_painter(painter)
    {
    }
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(tabwright::LayoutManager &layoutManager,
                                                                      qsizetype glyphIndex, QPointF location,
                                                                      double angle, double yOffset) override;

private:
    QPainter &m_painter;
};

class PVNTextOnPathGlyphAccumulator : public Text_BRTAppKitExtensions::TextOnPathPlacement
{
public:
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(tabwright::LayoutManager &layoutManager,
                                                                      qsizetype glyphIndex, QPointF location,
                                                                      double angle, double yOffset) override;
    const QList<tabwright::BezierPath> &glyphs() const { return mGlyphs; }

private:
    QList<tabwright::BezierPath> mGlyphs;
};

class PVNTextOnPathMetricsHelper : public Text_BRTAppKitExtensions::TextOnPathPlacement
{
public:
    void layoutManagerWillPlaceGlyphAtIndexAtLocationPathAngleYOffset(tabwright::LayoutManager &layoutManager,
                                                                      qsizetype glyphIndex, QPointF location,
                                                                      double angle, double yOffset) override;
    void setCharacterRange(tabwright::TextRange range) { mCharacterRange = range; }
    double position() const { return mStartPosition; }
    double length() const { return mLength; }

private:
    double mStartPosition = 0;
    double mLength = 0;
    tabwright::TextRange mCharacterRange;
};

// Underline metrics for fonts that report none (category PVNUnderlineCategory
// on fonts): the mean of Helvetica's and Times' at the font's size.
namespace PVNUnderlineCategory {
double valueForInvalidUnderlineThickness(const QFont &self);
double valueForInvalidUnderlinePosition(const QFont &self);
} // namespace PVNUnderlineCategory
