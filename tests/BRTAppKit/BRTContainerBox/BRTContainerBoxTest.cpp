/*
 * Tests for the container box: a rectangle filled plainly or with a two-colour vertical gradient,
 * with top, bottom, left and right lines that each switch and size on their own. Most tests place
 * a box in a parent painted blue, grab the picture and read pixels in the box's own coordinates.
 * near allows a small per-channel difference, and mix predicts a pixel half covered by a line.
 * Other tests check that setters schedule no repaint, that a subclass can replace the line shape,
 * what the CBOR archive keeps, and which string tables the text fields read.
 */
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"

#include "tabwright/BRTAppKit/BRTMeasurementTextField/BRTMeasurementTextField.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/FoundationExtensions/Measurement/BRTMeasurementUnits.h"
#include "tabwright/FoundationExtensions/Measurement/BRTNumberValueFormatter.h"
#include "tabwright/BRTAppKit/BRTNumberTextField/BRTNumberTextField.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/SystemColors.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>

using namespace tabwright;

namespace {

// These are the gradient ends: blue 0 at the top and about 128 at the bottom. So the blue channel
// shows how far down a pixel lies, for example 2 at row 0, 64 at row 15 and 122 at row 28.
const QColor Yellow = QColor::fromRgbF(1, 1, 0, 1);
const QColor LightYellow = QColor::fromRgbF(1, 1, 128 / 255.0f, 1);
// Pure blue differs from Fill and from both gradient ends, so a pixel the box leaves unpainted
// stands out.
const QColor Parent(0, 0, 255);
const QColor Border(0, 0, 0);
const QColor Fill(200, 220, 240);

// A box of 200 x 30 at (10, 10) of a parent painted in its own colour; the
// picture is the box's area, so the box's leftmost column shows what the
// box leaves unpainted.
struct BoxScene
{
    BoxScene()
    {
        parent.resize(220, 50);
        parent.setAutoFillBackground(true);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, Parent);
        parent.setPalette(palette);
        box = new BRTContainerBox(QRect(10, 10, 200, 30), &parent);
        box->setBorderColor(Border);
        box->setBackgroundColor(Fill);
    }
    // Cropping to the box's rect makes (0, 0) the box's top-left pixel and (199, 29) its
    // bottom-right.
    QImage picture() { return parent.grab().toImage().copy(10, 10, 200, 30); }

    QWidget parent;
    BRTContainerBox *box;
};

::testing::AssertionResult near(QColor actual, QColor expected, int tolerance = 3)
{
    // Alpha is not compared, and a tolerance of 0 demands an exact match on red, green and blue.
    const bool close = std::abs(actual.red() - expected.red()) <= tolerance
        && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance;
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << qPrintable(actual.name()) << ", expected "
                                         << qPrintable(expected.name());
}

// Integer average per channel; Border with (255, 255, 126) gives (127, 127, 63).
QColor mix(QColor a, QColor b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

void setLines(BRTContainerBox *box, bool top, bool bottom, bool left, bool right)
{
    box->setHasTopLine(top);
    box->setHasBottomLine(bottom);
    box->setHasLeftLine(left);
    box->setHasRightLine(right);
}

TEST(ContainerBoxTest, DefaultsOfABoxMadeByFrame)
{
    // A box made from a frame, without a parent, still takes the frame as its geometry.
    BRTContainerBox box(QRect(3, 4, 50, 20));
    EXPECT_EQ(box.geometry(), QRect(3, 4, 50, 20));
    // The same named colours every control of the library asks for.
    EXPECT_EQ(box.backgroundColor(), systemColor(SystemColor::ControlHighlight));
    EXPECT_EQ(box.borderColor(), systemColor(SystemColor::ControlShadow));
    EXPECT_EQ(box.secondBackgroundColor(), systemColor(SystemColor::SecondarySelectedControl));
    EXPECT_FALSE(box.hasGradient());
    EXPECT_TRUE(box.hasTopLine() && box.hasBottomLine() && box.hasLeftLine() && box.hasRightLine());
    // Every side line is on and one unit wide by default.
    for (double width : {box.topLineWidth(), box.bottomLineWidth(), box.leftLineWidth(), box.rightLineWidth()})
        EXPECT_EQ(width, 1.0);
}

TEST(ContainerBoxTest, DuplicateRowsBarShadesFromLightYellowAtTheBottomToYellowAtTheTop)
{
    BoxScene scene;
    scene.box->setBackgroundColor(Yellow);
    scene.box->setSecondBackgroundColor(LightYellow);
    scene.box->setHasGradient(true);
    scene.box->setHasTopLine(false);
    scene.box->setHasLeftLine(false);
    scene.box->setHasRightLine(false);
    const QImage image = scene.picture();

    EXPECT_TRUE(near(image.pixelColor(100, 0), QColor(255, 255, 2)));     // top edge: yellow
    EXPECT_TRUE(near(image.pixelColor(100, 28), QColor(255, 255, 122)));  // just above the line: light yellow
    EXPECT_TRUE(near(image.pixelColor(199, 15), QColor(255, 255, 64)));   // no right line
    EXPECT_TRUE(near(image.pixelColor(1, 15), QColor(255, 255, 64)));     // no left line
    EXPECT_TRUE(near(image.pixelColor(0, 15), Parent)) << "the gradient leaves the leftmost column";
    // The bottom line runs along the edge: only its inner half shows.
    EXPECT_TRUE(near(image.pixelColor(100, 29), mix(Border, QColor(255, 255, 126))));
}

TEST(ContainerBoxTest, PlainFillCoversTheWholeBounds)
{
    BoxScene scene;
    // With no lines and no gradient, the fill reaches column 0 too, unlike the gradient case
    // above.
    setLines(scene.box, false, false, false, false);
    const QImage image = scene.picture();
    for (QPoint p : {QPoint(0, 0), QPoint(0, 29), QPoint(199, 0), QPoint(199, 29), QPoint(100, 15)})
        EXPECT_TRUE(near(image.pixelColor(p), Fill)) << p.x() << "," << p.y();
}

TEST(ContainerBoxTest, AllFourSidesMakeOneInnerOnePointFrameWhateverTheWidths)
{
    BoxScene scene;
    // Widths of 5 on every side still give a one-pixel frame. Rows 0 and 29 and columns 0 and 199
    // are border, and one pixel further in is fill.
    for (auto setter : {&BRTContainerBox::setTopLineWidth, &BRTContainerBox::setBottomLineWidth,
                        &BRTContainerBox::setLeftLineWidth, &BRTContainerBox::setRightLineWidth})
        (scene.box->*setter)(5);
    const QImage image = scene.picture();
    for (QPoint p : {QPoint(100, 0), QPoint(100, 29), QPoint(0, 15), QPoint(199, 15), QPoint(0, 0), QPoint(199, 29)})
        EXPECT_TRUE(near(image.pixelColor(p), Border, 0)) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(100, 1), QPoint(100, 28), QPoint(1, 15), QPoint(198, 15)})
        EXPECT_TRUE(near(image.pixelColor(p), Fill, 0)) << p.x() << "," << p.y();
}

// What the box draws in its own units takes its scale: the one-point frame
// is as many pixels wide as the scale, and still runs along the edges of the
// box's frame, which the scale leaves as it is.
TEST(ContainerBoxTest, ItsOnePointFrameTakesTheScale)
{
    const struct {
        double scale;
        int border; // pixels
    } cases[] = {{1, 1}, {2, 2}, {4, 4}};
    for (const auto &c : cases) {
        BoxScene scene;
        BRTNSViewExtension::setScale(*scene.box, QSizeF(c.scale, c.scale));
        const QImage image = scene.picture();
        // The box's frame in the parent stays 200 x 30 at (10, 10) whatever the scale.
        EXPECT_EQ(scene.box->geometry(), QRect(10, 10, 200, 30));
        for (const QPoint p : {QPoint(100, c.border - 1), QPoint(100, 30 - c.border), QPoint(c.border - 1, 15),
                               QPoint(200 - c.border, 15)})
            EXPECT_TRUE(near(image.pixelColor(p), Border, 0)) << c.scale << " at " << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(100, c.border), QPoint(100, 29 - c.border), QPoint(c.border, 15),
                               QPoint(199 - c.border, 15)})
            EXPECT_TRUE(near(image.pixelColor(p), Fill, 0)) << c.scale << " at " << p.x() << "," << p.y();
        // Only the scale-2 picture is saved, doubled in size.
        if (c.scale == 2)
            TestSupport::saveScreenshot(QPixmap::fromImage(image.scaled(image.size() * 2)),
                                        QStringLiteral("container-box-scaled-2.png"));
    }
}

TEST(ContainerBoxTest, EachSideSwitchStrokesItsOwnEdgeWithItsOwnWidth)
{
    // Widths 2, 4 and 6 show 1, 2 and 3 pixels inside the edge.
    struct Case { bool top, bottom, left, right; };
    const Case cases[] = {
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, false},
        {false, false, false, true},
        {true, false, true, true},
    };
    for (const Case &c : cases) {
        BoxScene scene;
        setLines(scene.box, c.top, c.bottom, c.left, c.right);
        // The widths differ per side, so a line drawn on the wrong edge shows at the wrong depth.
        scene.box->setTopLineWidth(2);
        scene.box->setBottomLineWidth(4);
        scene.box->setLeftLineWidth(6);
        scene.box->setRightLineWidth(2);
        const QImage image = scene.picture();
        // inside is the deepest pixel the line covers when on, and it must be fill when off.
        // beyond is the next pixel in and must always be fill.
        const auto expect = [&](bool on, QPoint inside, QPoint beyond) {
            EXPECT_TRUE(near(image.pixelColor(inside), on ? Border : Fill, 0))
                << c.top << c.bottom << c.left << c.right << " at " << inside.x() << "," << inside.y();
            EXPECT_TRUE(near(image.pixelColor(beyond), Fill, 0))
                << c.top << c.bottom << c.left << c.right << " at " << beyond.x() << "," << beyond.y();
        };
        // The points sit at each line's depth: row 0 for top width 2, row 28 for bottom width 4,
        // column 2 for left width 6 and column 199 for right width 2.
        expect(c.top, QPoint(100, 0), QPoint(100, 1));
        expect(c.bottom, QPoint(100, 28), QPoint(100, 27));
        expect(c.left, QPoint(2, 15), QPoint(3, 15));
        expect(c.right, QPoint(199, 15), QPoint(198, 15));
    }
}

TEST(ContainerBoxTest, ZeroWidthIsAHairlineAndNoBorderColourDrawsNoLine)
{
    BoxScene scene;
    setLines(scene.box, false, true, false, false);
    // Width 0 still strokes a thin line on row 29, more than 10 off Fill, and leaves row 28
    // untouched. An invalid border colour then removes the line.
    scene.box->setBottomLineWidth(0);
    QColor bottom = scene.picture().pixelColor(100, 29);
    EXPECT_FALSE(near(bottom, Fill, 10)) << "a thin line still shows";
    EXPECT_TRUE(near(scene.picture().pixelColor(100, 28), Fill, 0));

    scene.box->setBorderColor(QColor());
    EXPECT_TRUE(near(scene.picture().pixelColor(100, 29), Fill, 0));
}

// Counts its paints; draws no side lines at all.
class PlainLineBox : public BRTContainerBox
{
public:
    using BRTContainerBox::BRTContainerBox;
    int paints = 0;

protected:
    // Returns an empty path for every side, so no side line is stroked whatever the switches and
    // widths.
    QPainterPath sideLineFromTo(const QPointF &, const QPointF &) const override { return {}; }
    void paintEvent(QPaintEvent *event) override
    {
        // Counts every paint so a test can tell whether a setter caused one.
        ++paints;
        BRTContainerBox::paintEvent(event);
    }
};

TEST(ContainerBoxTest, SubclassSuppliesTheLineShape)
{
    QWidget parent;
    parent.resize(100, 40);
    auto *box = new PlainLineBox(QRect(0, 0, 100, 40), &parent);
    box->setBackgroundColor(Fill);
    box->setBorderColor(Border);
    setLines(box, true, true, true, false);
    box->setTopLineWidth(4);
    // The top line is on with width 4, yet row 0 keeps the fill because the subclass's path is
    // empty.
    EXPECT_TRUE(near(parent.grab().toImage().pixelColor(50, 0), Fill, 0));
}

TEST(ContainerBoxTest, SettersDoNotRepaint)
{
    QWidget window;
    window.resize(100, 40);
    auto *box = new PlainLineBox(QRect(0, 0, 100, 40), &window);
    window.show();
    QCoreApplication::processEvents();
    // Reset after the first show, so only paints caused afterwards are counted.
    box->paints = 0;
    box->setBackgroundColor(Yellow);
    box->setSecondBackgroundColor(LightYellow);
    box->setBorderColor(Qt::red);
    box->setHasGradient(true);
    setLines(box, false, true, false, true);
    box->setBottomLineWidth(3);
    QCoreApplication::processEvents();
    // None of the setters scheduled a paint; only the explicit update below does. A caller
    // changing properties on a shown box has to call update itself.
    EXPECT_EQ(box->paints, 0);
    box->update();
    QCoreApplication::processEvents();
    EXPECT_GT(box->paints, 0);
}

TEST(ContainerBoxTest, ArchiveKeepsColoursAndSwitchesButNotTheWidths)
{
    BRTContainerBox original;
    original.setBackgroundColor(Yellow);
    original.setSecondBackgroundColor(LightYellow);
    original.setBorderColor(Border);
    original.setHasGradient(true);
    setLines(&original, false, true, true, false);
    original.setBottomLineWidth(3);
    QCborMap coder;
    original.encodeWithCoder(coder);
    // Exactly these eight keys, in this order, and no widths. Decoding therefore leaves every
    // width at 0.0, not the 1.0 a frame-made box starts with.
    EXPECT_EQ(coder.keys(), QVector<QCborValue>({"backgroundColor", "borderColor", "secondBackgroundColor",
                                                 "hasGradient", "hasLeftLine", "hasRightLine", "hasTopLine",
                                                 "hasBottomLine"}));

    BRTContainerBox decoded(coder);
    EXPECT_EQ(decoded.backgroundColor().rgba(), Yellow.rgba());
    EXPECT_EQ(decoded.secondBackgroundColor().rgba(), LightYellow.rgba());
    EXPECT_EQ(decoded.borderColor().rgba(), Border.rgba());
    EXPECT_TRUE(decoded.hasGradient());
    EXPECT_FALSE(decoded.hasTopLine());
    EXPECT_TRUE(decoded.hasBottomLine());
    EXPECT_TRUE(decoded.hasLeftLine());
    EXPECT_FALSE(decoded.hasRightLine());
    for (double width : {decoded.topLineWidth(), decoded.bottomLineWidth(), decoded.leftLineWidth(),
                         decoded.rightLineWidth()})
        EXPECT_EQ(width, 0.0);

    // Braces stop the line being read as a function declaration. With an empty map, the colours
    // come back invalid and the gradient and the top and bottom lines are off.
    BRTContainerBox empty{QCborMap()};
    EXPECT_FALSE(empty.backgroundColor().isValid());
    EXPECT_FALSE(empty.borderColor().isValid());
    EXPECT_FALSE(empty.hasGradient() || empty.hasTopLine() || empty.hasBottomLine());
}

TEST(LibraryStringsTest, TablesAreFoundThroughTheirTextFieldClasses)
{
    struct Case { QString table, key, text; };
    // Each key is looked up in the table its text field names; the degree sign is U+00B0.
    const Case cases[] = {
        {BRTNumberTextField::tableName(), BRTNumberTextField::PercentCharKey, "%"},
        {BRTNumberTextField::tableName(), BRTNumberTextField::DegreeCharKey, QString(QChar(0x00B0))},
        {BRTNumberTextField::tableName(), BRTNumberTextField::PDICharKey, " dpi"},
        {BRTMeasurementTextField::stringExtensionsTableName(), BRTMeasurementTextField::CopyStringKey, "copy"},
        {BRTMeasurementTextField::tableName(), BRTMeasurementTextField::SeparatorCharKey, " "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StringsTable::localizedString(c.table, c.key), c.text) << qPrintable(c.key);
    EXPECT_EQ(BRTNumberTextField::PDICharKey, "BRTNumberTextFieldPDIChar");
    EXPECT_EQ(BRTMeasurementTextField::stringExtensionsTableName(), "BRTNSStringExtensions");
    // The formatters below the text fields read the same tables.
    EXPECT_EQ(BRTNumberValueFormatter::SignTableName, BRTNumberTextField::tableName());
    EXPECT_EQ(BRTMeasurementLib::SeparatorTableName, BRTMeasurementTextField::tableName());
    EXPECT_EQ(BRTMeasurementLib::SeparatorKey, BRTMeasurementTextField::SeparatorCharKey);
}

TEST(ContainerBoxTest, ScreenshotOfTheDuplicateRowsBar)
{
    QWidget window;
    window.resize(480, 220);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new BRTContainerBox;
    // A 30-pixel bar sits over a table with no margins or spacing, so the table must start at y =
    // 30.
    bar->setFixedHeight(30);
    bar->setBackgroundColor(Yellow);
    bar->setSecondBackgroundColor(LightYellow);
    bar->setHasGradient(true);
    setLines(bar, false, true, false, false);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(10, 0, 10, 0);
    barLayout->addWidget(new QLabel("Showing 4 duplicate rows"));
    layout->addWidget(bar);
    auto *table = new QTableWidget(6, 3);
    layout->addWidget(table);
    window.show();
    QCoreApplication::processEvents();
    const QPixmap picture = window.grab();
    TestSupport::saveScreenshot(picture, "container-box-bar.png");
    // The zoom crops the top-left 120 x 40 and scales it by four.
    TestSupport::saveScreenshot(picture.copy(0, 0, 120, 40).scaled(480, 160), "container-box-bar-zoom.png");
    // Yellow at the top shading to light yellow, the bottom line, then the
    // table below.
    const QImage image = picture.toImage();
    EXPECT_TRUE(near(image.pixelColor(240, 0), QColor(255, 255, 2)));
    EXPECT_TRUE(near(image.pixelColor(240, 28), QColor(255, 255, 122)));
    // Row 29 is the bottom line's inner half over the gradient's end.
    EXPECT_TRUE(near(image.pixelColor(240, 29), mix(bar->borderColor(), QColor(255, 255, 126))));
    EXPECT_EQ(table->geometry().top(), 30);
    const QLabel *label = bar->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // The label that barLayout places lies wholly within the bar.
    EXPECT_TRUE(bar->rect().contains(label->geometry()));

    BoxScene scene;
    setLines(scene.box, true, false, true, true);
    scene.box->setTopLineWidth(2);
    scene.box->setLeftLineWidth(4);
    scene.box->setRightLineWidth(6);
    const QImage lines = scene.picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(lines.scaled(800, 120)), "container-box-three-lines.png");
    // Each line shows its inner half: 1, 2 and 3 pixels; no bottom line.
    EXPECT_TRUE(near(lines.pixelColor(100, 0), Border));
    EXPECT_TRUE(near(lines.pixelColor(100, 1), Fill));
    EXPECT_TRUE(near(lines.pixelColor(1, 15), Border));
    EXPECT_TRUE(near(lines.pixelColor(2, 15), Fill));
    EXPECT_TRUE(near(lines.pixelColor(197, 15), Border));
    EXPECT_TRUE(near(lines.pixelColor(196, 15), Fill));
    EXPECT_TRUE(near(lines.pixelColor(100, 29), Fill));
}

} // namespace
