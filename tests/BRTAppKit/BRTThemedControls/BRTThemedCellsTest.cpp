// The themed cells' settings, layout and archives, without drawing.
#include "tabwright/BRTAppKit/BRTTButton/BRTTButtonCell.h"
#include "tabwright/BRTAppKit/BRTTImageView/BRTTImageCell.h"
#include "tabwright/BRTAppKit/BRTTPopUpButton/BRTTPopUpButtonCell.h"
#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedCell.h"
#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"
#include "CapturedMessages.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace tabwright;

// An unbordered MomentaryPushIn cell gets ChangeBackground on top of PushIn and ChangeGray; the
// bordered cell below, built the same way apart from setBordered(true), gets only PushIn and
// ChangeGray.
TEST(BRTTButtonCell, anUnborderedCellAlwaysChangesItsBackgroundWhenHighlighted)
{
    BRTTButtonCell unbordered;
    unbordered.setButtonType(ButtonType::MomentaryPushIn);
    EXPECT_EQ(unbordered.highlightsBy(), CellMaskBit::PushIn | CellMaskBit::ChangeGray | CellMaskBit::ChangeBackground);

    BRTTButtonCell bordered;
    bordered.setBordered(true);
    bordered.setButtonType(ButtonType::MomentaryPushIn);
    EXPECT_EQ(bordered.highlightsBy(), CellMaskBit::PushIn | CellMaskBit::ChangeGray);
}

// Titles and images get different insets depending on the cell's type and highlight mode; each
// case is checked against the same frame or bounds.
TEST(BRTTButtonCell, titleAndImageRectangles)
{
    const QRectF frame(10, 20, 100, 30);
    struct TitleCase { ButtonType type; QRectF expected; };
    // Switch and Radio cells use the whole frame for the title. MomentaryLight and Toggle cells
    // are inset 5 on each side and lose 2 from the height, so 10+5=15 and 100-10=90 across, and
    // 30-2=28 down.
    const TitleCase titles[] = {
        {ButtonType::Switch, frame},
        {ButtonType::Radio, frame},
        {ButtonType::MomentaryLight, QRectF(15, 20, 90, 28)},
        {ButtonType::Toggle, QRectF(15, 20, 90, 28)},
    };
    for (const TitleCase &c : titles) {
        BRTTButtonCell cell;
        cell.setButtonType(c.type);
        EXPECT_EQ(cell.titleRectForFrame(frame), c.expected) << int(c.type);
    }

    struct ImageCase { ThemeHighlightBackgroundMode mode; bool bordered; QRectF expected; };
    const QRectF bounds(0, 0, 70, 70);
    // The bounds are 70 wide, and an unbordered Glow cell is inset 20 per side, giving 70-40=30.
    // Fill and Gradient are inset 10, giving 50. A bordered Glow cell centres the 16-point image,
    // so (70-16)/2 = 27.
    const ImageCase images[] = {
        {ThemeHighlightBackground::Glow, false, QRectF(20, 20, 30, 30)},
        {ThemeHighlightBackground::Fill, false, QRectF(10, 10, 50, 50)},
        {ThemeHighlightBackground::Gradient, false, QRectF(10, 10, 50, 50)},
        {ThemeHighlightBackground::Glow, true, QRectF(27, 27, 16, 16)}, // the image's own size
    };
    for (const ImageCase &c : images) {
        BRTTButtonCell cell;
        // The image is left uninitialised; only its 16×16 size matters here.
        cell.setImage(QImage(16, 16, QImage::Format_ARGB32));
        cell.setImagePosition(ImagePosition::ImageOnly);
        cell.setBordered(c.bordered);
        cell.setHighlightBackgroundMode(c.mode);
        // The mode and bordered flag are streamed into the failure message, so a failing row can
        // be identified.
        EXPECT_EQ(cell.imageRectForBounds(bounds), c.expected) << c.mode << " " << c.bordered;
    }
}

TEST(BRTTButtonCell, aToggleButtonShowsItsAlternateTitleWhileOn)
{
    BRTTButtonCell cell;
    // Without the border the cell would add ChangeBackground, as the first test shows; with it,
    // the cell keeps the mask the Toggle type sets.
    cell.setBordered(true); // keeps the toggle's own highlight mask
    cell.setButtonType(ButtonType::Toggle);
    cell.setTitle(QStringLiteral("Off"));
    cell.setAlternateTitle(QStringLiteral("On"));
    EXPECT_EQ(cell.displayedTitle(), QStringLiteral("Off"));
    cell.setState(CellState::On);
    EXPECT_EQ(cell.displayedTitle(), QStringLiteral("On"));
    cell.setAlternateImage(QImage(4, 4, QImage::Format_ARGB32));
    // The state is On and the mask is 0, and the test expects the 4×4 alternate image rather than
    // the default null image.
    EXPECT_EQ(cell.imageForStateMask(0).size(), QSize(4, 4));
}

TEST(BRTTButtonCell, archiveAndCopyKeepThemeTypeAndModesButNotTheSides)
{
    BRTTButtonCell cell;
    cell.setThemeKey(QStringLiteral("BRTGlassTheme"));
    cell.setButtonType(ButtonType::OnOff);
    cell.setHighlightBackgroundMode(ThemeHighlightBackground::Gradient);
    cell.setStateBackgroundMode(1);
    // The mask 15 sets four bits, but the decoded cell and the copy both expect 0, so neither the
    // archive nor copy() keeps the sides.
    cell.setBorderSideMask(15);
    cell.setTitle(QStringLiteral("Title"));

    QCborMap coder;
    cell.encodeWithCoder(coder);
    EXPECT_EQ(coder.value(QStringLiteral("themeKey")).toString(), QStringLiteral("BRTGlassTheme"));
    // The button type is archived as an integer under this key. The test expects OnOff to be
    // written as 6.
    EXPECT_EQ(coder.value(QStringLiteral("ZQButtonType")).toInteger(), 6);
    const BRTTButtonCell decoded(coder);
    const BRTTButtonCell copied = cell.copy();
    for (const BRTTButtonCell *other : {&decoded, &copied}) {
        EXPECT_EQ(other->themeKey(), QStringLiteral("BRTGlassTheme"));
        EXPECT_EQ(other->buttonType(), ButtonType::OnOff);
        EXPECT_EQ(other->highlightBackgroundMode(), ThemeHighlightBackground::Gradient);
        EXPECT_EQ(other->stateBackgroundMode(), 1u);
        EXPECT_EQ(other->borderSideMask(), 0u);
        EXPECT_EQ(other->title(), QStringLiteral("Title"));
        // Whatever highlight mask setButtonType derived is expected to survive both routes
        // unchanged, without being recomputed differently.
        EXPECT_EQ(other->highlightsBy(), cell.highlightsBy());
    }

    // A recessed cell under the mouse is copied lit, as it is.
    BRTTButtonCell recessed;
    recessed.setBezelStyle(BezelStyle::Recessed);
    recessed.mouseEntered();
    // The copy takes the mouse-in flag and the lit state from the source at the moment of copying.
    const BRTTButtonCell lit = recessed.copy();
    EXPECT_TRUE(lit.isMouseIn());
    EXPECT_TRUE(lit.isHighlighted());

    // Each key holds a value of the wrong CBOR type: an integer where a string is expected and
    // strings where integers are expected. Decoding must then fall back to an empty key,
    // MomentaryLight and Fill rather than fail.
    QCborMap malformed;
    malformed.insert(QStringLiteral("themeKey"), 12);
    malformed.insert(QStringLiteral("ZQButtonType"), QStringLiteral("seven"));
    malformed.insert(QStringLiteral("highlightBgMode"), QStringLiteral("glow"));
    const BRTTButtonCell fallback(malformed);
    EXPECT_TRUE(fallback.themeKey().isEmpty());
    EXPECT_EQ(fallback.buttonType(), ButtonType::MomentaryLight);
    EXPECT_EQ(fallback.highlightBackgroundMode(), ThemeHighlightBackground::Fill);
}

TEST(BRTTPopUpButtonCell, archiveAndCopyKeepThemeAndModeButNotTheSides)
{
    BRTTPopUpButtonCell cell;
    // A fresh pop-up cell highlights by ChangeGray and ChangeBackground without any setter being
    // called.
    EXPECT_EQ(cell.highlightsBy(), CellMaskBit::ChangeGray | CellMaskBit::ChangeBackground);
    cell.setThemeKey(QStringLiteral("BRTFlatDarkTheme"));
    cell.setHighlightBackgroundMode(ThemeHighlightBackground::Glow);
    // The mask 3 is set only so that its loss can be checked below; both the decoded cell and the
    // copy expect 0.
    cell.setBorderSideMask(3);
    QCborMap coder;
    cell.encodeWithCoder(coder);
    const BRTTPopUpButtonCell decoded(coder);
    const BRTTPopUpButtonCell copied = cell.copy();
    for (const BRTTPopUpButtonCell *other : {&decoded, &copied}) {
        EXPECT_EQ(other->themeKey(), QStringLiteral("BRTFlatDarkTheme"));
        EXPECT_EQ(other->highlightBackgroundMode(), ThemeHighlightBackground::Glow);
        EXPECT_EQ(other->borderSideMask(), 0u);
    }
}

TEST(BRTTSegmentedCell, imageAndLabelAreCentredAsOnePair)
{
    BRTTSegmentedCell cell;
    cell.setThemeKey(QStringLiteral("BRTGrayTheme"));
    cell.setSegmentCount(1);
    cell.setLabelForSegment(QStringLiteral("Label"), 0);
    cell.setImageForSegment(QImage(16, 16, QImage::Format_ARGB32), 0);
    // ImageScaling::None keeps the image at 16×16, so the centring sums above use its real size.
    cell.setImageScalingForSegment(ImageScaling::None, 0);
    const qreal labelWidth = QFontMetricsF(cell.font()).horizontalAdvance(QStringLiteral("Label"));
    const auto layout = cell.interiorLayoutForSegment(0, QRectF(100, 0, 100, 24));
    // The 16-point image, a 5-point gap and the label form one run of width w = 16+5+labelWidth,
    // centred on x = 100+50 = 150. The image therefore starts at 150 - w/2, and the label starts
    // 21 points further on.
    EXPECT_DOUBLE_EQ(layout.imageRect.x(), 100 + 50 - (16 + labelWidth + 5) / 2);
    EXPECT_DOUBLE_EQ(layout.labelRect.x(), layout.imageRect.x() + 16 + 5);
    // The image is centred vertically as well: (24-16)/2 = 4.
    EXPECT_DOUBLE_EQ(layout.imageRect.y(), 4);
}

TEST(BRTTSegmentedCell, scalingDrawsAScaledCopyAndEmptyImagesDrawNothing)
{
    BRTTSegmentedCell cell;
    cell.setSegmentCount(2);
    const QImage wide(32, 16, QImage::Format_ARGB32);
    cell.setImageForSegment(wide, 0);
    cell.setImageForSegment(QImage(0, 10, QImage::Format_ARGB32), 1);
    const auto scaled = cell.interiorLayoutForSegment(0, QRectF(0, 0, 60, 24));
    // No scaling is set for segment 0, and the 32×16 image comes out as 40×20. That keeps its 2:1
    // shape at a height of 24-4 = 20 and is centred at ((60-40)/2, (24-20)/2) = (10, 2).
    EXPECT_EQ(scaled.imageRect, QRectF(10, 2, 40, 20));
    EXPECT_EQ(scaled.image.size(), QSize(40, 20));
    EXPECT_EQ(cell.segment(0).image.size(), QSize(32, 16)); // the caller's image is left alone
    // An image 0 points wide gives an empty image rectangle, so nothing is drawn for segment 1.
    EXPECT_TRUE(cell.interiorLayoutForSegment(1, QRectF(60, 0, 60, 24)).imageRect.isEmpty());
}

TEST(BRTTSegmentedCell, aLabelWiderThanItsSegmentStartsAtThree)
{
    BRTTSegmentedCell cell;
    cell.setSegmentCount(1);
    cell.setLabelForSegment(QStringLiteral("A label much wider than its segment"), 0);
    // A label wider than its segment is not centred to a negative offset; it is pinned 3 points
    // from the segment's left edge.
    EXPECT_EQ(cell.interiorLayoutForSegment(0, QRectF(0, 0, 20, 24)).labelRect.x(), 3);
}

TEST(BRTTSegmentedCell, segmentsShareTheWidthLeftByFixedOnes)
{
    BRTTSegmentedCell cell;
    cell.setSegmentCount(3);
    cell.setWidthForSegment(40, 1);
    const QRectF frame(0, 0, 160, 24);
    // The fixed middle segment takes 40 of the 160 points. The other two segments split the
    // remaining 120 evenly, so each gets 60, and the segments sit at 0, 60 and 100.
    EXPECT_EQ(cell.rectForSegmentInFrame(0, frame), QRectF(0, 0, 60, 24));
    EXPECT_EQ(cell.rectForSegmentInFrame(1, frame), QRectF(60, 0, 40, 24));
    EXPECT_EQ(cell.rectForSegmentInFrame(2, frame), QRectF(100, 0, 60, 24));
    // x = 100 is segment 2's left edge and counts as inside it. x = 170 lies past the 160-point
    // frame, so the result is -1.
    EXPECT_EQ(cell.segmentAtPointInFrame(QPointF(100, 5), frame), 2);
    EXPECT_EQ(cell.segmentAtPointInFrame(QPointF(170, 5), frame), -1);
    // Three segments with no labels set count as having no text; one label on any segment makes
    // hasText() true.
    EXPECT_FALSE(cell.hasText());
    cell.setLabelForSegment(QStringLiteral("x"), 2);
    EXPECT_TRUE(cell.hasText());
}

TEST(BRTTSegmentedCell, onlyRoundedAndSmallSquareStylesAreTaken)
{
    BRTTSegmentedCell cell;
    {
        // CapturedMessages collects the messages emitted while it is in scope, so the warning can
        // be checked and does not reach the log.
        CapturedMessages messages;
        cell.setSegmentStyle(SegmentStyle::TexturedRounded);
        EXPECT_TRUE(messages.contains(QStringLiteral("Warning: unsupported segment style for:BRTTSegmentedCell")));
    }
    // The rejected style leaves the cell at Rounded.
    EXPECT_EQ(cell.segmentStyle(), SegmentStyle::Rounded);
    cell.setSegmentStyle(SegmentStyle::SmallSquare);
    EXPECT_EQ(cell.segmentStyle(), SegmentStyle::SmallSquare);
}

TEST(BRTTSegmentedCell, archiveAndCopyKeepThemeKeyAndSegments)
{
    BRTTSegmentedCell cell;
    cell.setThemeKey(QStringLiteral("BRTHUDTheme"));
    cell.setSegmentCount(2);
    cell.setLabelForSegment(QStringLiteral("One"), 0);
    cell.setWidthForSegment(50, 1);
    cell.setSelectedSegment(1);
    cell.setSegmentStyle(SegmentStyle::SmallSquare);
    QCborMap coder;
    cell.encodeWithCoder(coder);
    const BRTTSegmentedCell decoded(coder);
    const BRTTSegmentedCell copied = cell.copy();
    for (const BRTTSegmentedCell *other : {&decoded, &copied}) {
        EXPECT_EQ(other->themeKey(), QStringLiteral("BRTHUDTheme"));
        // Both the segment list and the per-segment label and width come through the archive and
        // copy().
        EXPECT_EQ(other->segmentCount(), 2);
        EXPECT_EQ(other->segment(0).label, QStringLiteral("One"));
        EXPECT_EQ(other->segment(1).width, 50);
        EXPECT_EQ(other->selectedSegment(), 1);
        EXPECT_EQ(other->segmentStyle(), SegmentStyle::SmallSquare);
    }
    QCborMap malformed;
    // segments is a string instead of a list, and selectedSegment names an index beyond the
    // segments that were decoded. The test expects 0 segments, Rounded style and selection -1.
    malformed.insert(QStringLiteral("segments"), QStringLiteral("none"));
    malformed.insert(QStringLiteral("segmentStyle"), 2);
    malformed.insert(QStringLiteral("selectedSegment"), 9);
    const BRTTSegmentedCell fallback(malformed);
    EXPECT_EQ(fallback.segmentCount(), 0);
    EXPECT_EQ(fallback.segmentStyle(), SegmentStyle::Rounded);
    EXPECT_EQ(fallback.selectedSegment(), -1);
}

TEST(BRTTImageCell, alphaByEnabledStateAndBackgroundStyle)
{
    // The cells below carry no theme key, so the gray theme is passed in directly to
    // alphaUnderTheme.
    const BRTTheme &gray = *themeForKey(QStringLiteral("BRTGrayTheme"));
    struct Case { bool enabled; BackgroundStyle style; double alpha; };
    // 0.20000000298023224 and 0.6000000238418579 are the float values of 0.2 and 0.6 widened to
    // double. EXPECT_EQ compares exactly, so the alpha must match those float values, not the
    // decimal ones.
    const Case cases[] = {
        {false, BackgroundStyle::Light, 0.20000000298023224},
        {true, BackgroundStyle::Light, 0.6000000238418579},
        {true, BackgroundStyle::Dark, 1.0},
        {false, BackgroundStyle::Dark, 0.20000000298023224},
    };
    for (const Case &c : cases) {
        BRTTImageCell cell;
        cell.setEnabled(c.enabled);
        cell.setBackgroundStyle(c.style);
        EXPECT_EQ(cell.alphaUnderTheme(gray), c.alpha);
    }
    BRTTImageCell cell;
    cell.setThemeKey(QStringLiteral("BRTWhiteTheme"));
    QCborMap coder;
    cell.encodeWithCoder(coder);
    EXPECT_EQ(BRTTImageCell(coder).themeKey(), QStringLiteral("BRTWhiteTheme"));
    // The theme key is kept both when decoding the archive and when copying.
    EXPECT_EQ(cell.copy().themeKey(), QStringLiteral("BRTWhiteTheme"));
}
