/*
 * Tests free helpers from the colour, image and view extension namespaces by building small images
 * or widget trees and checking pixels, sizes, order and scale. The colour and image tests cover
 * alpha halving, framed swatches, darkening, tinting, copies, compositing and hairlines, including
 * 64-bit positions far outside the rect. The view tests cover descendant order, raising, snapshots
 * in and out of scroll views, scale that composes down the tree, and overlays. The overlay tests
 * check stacking order, hook order and half-second fades.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSImageExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <limits>

using namespace BRTExtension;
using namespace BRTNSImage_Extension;
using namespace BRTNSViewExtension;

namespace {

TEST(ColorExtensionTest, DisabledColorHalvesAlphaAndTransparencyIsExact)
{
    // Alpha halves: opaque 1.0 gives 0.5, and 0.6 gives about 0.3 after 8-bit rounding.
    EXPECT_NEAR(disabledColor(QColor(10, 20, 30)).alphaF(), 0.5f, 0.0001f);
    EXPECT_NEAR(disabledColor(QColor::fromRgbF(1, 0, 0, 0.6f)).alphaF(), 0.3f, 0.002f);
    // Only zero alpha counts as transparent; 0.001 does not.
    EXPECT_FALSE(isTransparent(QColor::fromRgbF(0, 0, 0, 0.001f)));
    EXPECT_TRUE(isTransparent(QColor(0, 0, 0, 0)));
    // An HSV colour comes out in RGB spec, and an invalid colour stays invalid.
    EXPECT_EQ(CGColor(QColor::fromHsvF(0, 1, 1)).spec(), QColor::Rgb);
    EXPECT_FALSE(CGColor(QColor()).isValid());
}

TEST(ColorExtensionTest, SwatchShowsColourFrameAndCrossOnlyWhenTransparent)
{
    const QImage red = colorImageWithSize(QColor(Qt::red), QSizeF(20, 16));
    const QImage clear = colorImageWithSize(QColor(0, 0, 0, 0), QSizeF(20, 16));
    // Saved at four times the size for viewing; nothing checks these images.
    TestSupport::saveScreenshot(QPixmap::fromImage(clear.scaled(80, 64)), "swatch-transparent.png");
    TestSupport::saveScreenshot(QPixmap::fromImage(red.scaled(80, 64)), "swatch-red.png");
    ASSERT_EQ(red.size(), QSize(20, 16));
    for (const QImage &swatch : {red, clear}) {
        // The frame: every edge pixel is opaque black.
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(swatch.pixel(x, 0), qRgb(0, 0, 0));
            EXPECT_EQ(swatch.pixel(x, 15), qRgb(0, 0, 0));
        }
        for (int y = 0; y < 16; ++y) {
            EXPECT_EQ(swatch.pixel(0, y), qRgb(0, 0, 0));
            EXPECT_EQ(swatch.pixel(19, y), qRgb(0, 0, 0));
        }
    }
    // Inside the frame the swatch shows its colour.
    EXPECT_EQ(red.pixel(10, 8), qRgb(255, 0, 0));
    EXPECT_EQ(red.pixel(5, 4), qRgb(255, 0, 0));
    // The cross runs through the centre and stays off the middle of the sides.
    EXPECT_EQ(qAlpha(clear.pixel(10, 3)), 0);
    int crossPixels = 0;
    for (int x = 1; x < 19; ++x)
        for (int y = 1; y < 15; ++y)
            crossPixels += clear.pixel(x, y) == qRgb(0, 0, 0);
    // At least 28 of the 18 x 14 interior pixels are black, enough for two crossing lines.
    EXPECT_GE(crossPixels, 28);
    // The width is 20, so the centre falls between columns 9 and 10, and either may be on the
    // line.
    EXPECT_EQ(clear.pixel(10, 7) == qRgb(0, 0, 0) || clear.pixel(9, 7) == qRgb(0, 0, 0), true);
}

TEST(ImageExtensionTest, DarkenedCopyLowersEachChannelAndKeepsAlpha)
{
    QImage source(2, 1, QImage::Format_RGBA8888);
    source.setPixelColor(0, 0, QColor(255, 255, 255, 255));
    source.setPixelColor(1, 0, QColor(77, 78, 200, 128));
    // Each channel drops by about 77 (255 x 0.3), floored at 0: white gives 178, and 77, 78, 200
    // give 0, 1, 123; alpha stays.
    const QImage dark = darkenedImageWithColor(source, QColor::fromRgbF(0.7f, 0.7f, 0.7f));
    ASSERT_EQ(dark.size(), QSize(2, 1));
    const uchar *white = dark.constScanLine(0);
    EXPECT_EQ(QList<int>({white[0], white[1], white[2], white[3]}), QList<int>({178, 178, 178, 255}));
    EXPECT_EQ(QList<int>({white[4], white[5], white[6], white[7]}), QList<int>({0, 1, 123, 128}));
    // A null image gives a null result.
    EXPECT_TRUE(darkenedImageWithColor(QImage(), Qt::gray).isNull());
}

TEST(ImageExtensionTest, DarkenedCopyOfASmallerBitmapReadsNothingOutsideIt)
{
    // 10 x 10 pixels that claim 20 x 20 points.
    QImage source(10, 10, QImage::Format_RGB888);
    source.fill(Qt::white);
    // A ratio of 0.5 makes 10 pixels stand for 20 points.
    source.setDevicePixelRatio(0.5);
    const QImage dark = darkenedImageWithColor(source, Qt::white);
    // The result is sized in points, 20 x 20.
    ASSERT_EQ(dark.size(), QSize(20, 20));
    EXPECT_EQ(dark.pixelColor(5, 5), QColor(254, 254, 254, 255));
    // Past the source's 10 pixels nothing is read, so (15, 15) is left transparent.
    EXPECT_EQ(qAlpha(dark.pixel(15, 15)), 0);
}

TEST(ImageExtensionTest, TintKeepsTransparencyAndCopyIsPremultipliedArgb)
{
    QImage source(4, 1, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    source.setPixelColor(0, 0, Qt::red);
    // An opaque red pixel takes the tint's blue, and transparent pixels stay transparent.
    const QImage tinted = bwTintedImageWithColor(source, Qt::blue);
    EXPECT_EQ(tinted.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(tinted.pixel(1, 0)), 0);

    QImage hiDpi(8, 8, QImage::Format_RGB32);
    hiDpi.fill(Qt::green);
    hiDpi.setDevicePixelRatio(2.0);
    const QImage copy = imageRefCopy(hiDpi);
    EXPECT_EQ(copy.format(), QImage::Format_ARGB32_Premultiplied);
    // An 8 x 8 image at ratio 2 copies to 4 x 4.
    EXPECT_EQ(copy.size(), QSize(4, 4));
    EXPECT_EQ(copy.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(normalizeSize(hiDpi).devicePixelRatio(), 1.0);
}

TEST(ImageExtensionTest, OperationsKeepThePlatformNumbers)
{
    // The enum keeps the platform's numbering: SourceAtop is 5.
    EXPECT_EQ(int(BRTCompositingOperation::SourceAtop), 5);
    EXPECT_EQ(compositionMode(BRTCompositingOperation::SourceAtop), QPainter::CompositionMode_SourceAtop);
    EXPECT_EQ(compositionMode(BRTCompositingOperation::PlusDarker), QPainter::CompositionMode_Multiply);
    QImage canvas(4, 4, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QImage dot(2, 2, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::red);
    QPainter painter(&canvas);
    drawAtPointOperationFraction(dot, painter, QPointF(1, 1), BRTCompositingOperation::SourceOver, 0.5);
    painter.end();
    // The dot is drawn at (1, 1), so (0, 0) stays empty, and fraction 0.5 gives about half of 255.
    EXPECT_EQ(qAlpha(canvas.pixel(0, 0)), 0);
    EXPECT_NEAR(qAlpha(canvas.pixel(1, 1)), 128, 1);
}

// A black hairline across a white 30 x 20 view along its whole rect.
QImage hairline(qint64 position, qint64 inset, bool horizontal, bool flip)
{
    // The view is only passed along; it is never shown.
    QWidget view;
    view.resize(30, 20);
    QImage picture(30, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(Qt::black, painter, position, inset,
                                                                      QRectF(0, 0, 30, 20), &view, horizontal, flip);
    return picture;
}

int blackPixels(const QImage &picture)
{
    int black = 0;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            black += picture.pixel(x, y) == qRgb(0, 0, 0);
    return black;
}

// Flipped, position 0 lands on the last row or column (19 or 29). The inset of 2 trims both ends:
// 26 pixels across, 16 down.
TEST(ColorExtensionTest, HairlineWithFlipLiesOnePixelInsideTheFarSide)
{
    struct Case
    {
        bool horizontal, flip;
        int position;
        QPoint drawn;
    };
    const Case cases[] = {
        {true, true, 0, {10, 19}}, {true, false, 0, {10, 0}}, {true, false, 5, {10, 5}},
        {false, false, 3, {3, 10}}, {false, true, 0, {29, 10}},
    };
    for (const Case &c : cases) {
        const QImage picture = hairline(c.position, 2, c.horizontal, c.flip);
        EXPECT_EQ(picture.pixel(c.drawn), qRgb(0, 0, 0)) << c.horizontal << c.flip << c.position;
        // From the inset to the far side less the inset, ends excluded.
        EXPECT_EQ(blackPixels(picture), c.horizontal ? 30 - 2 * 2 : 20 - 2 * 2);
    }
}

// Positions and insets are 64-bit: one past the 32-bit range lies far
// outside the rect, never wrapped round onto one of its rows.
TEST(ColorExtensionTest, HairlineFarOutsideTheRectIsNotSeen)
{
    // Cut to 32 bits this would be 3, a row inside the 20-pixel rect.
    constexpr qint64 wrapsToThree = (qint64(1) << 32) + 3;
    struct Case
    {
        qint64 position;
        bool horizontal, flip;
    };
    const Case cases[] = {
        {wrapsToThree, true, false},  {wrapsToThree, false, false}, {wrapsToThree, true, true},
        {-wrapsToThree, true, false}, {std::numeric_limits<qint64>::min(), true, true},
        {std::numeric_limits<qint64>::max(), false, false},
    };
    // Each case must leave the picture all white.
    for (const Case &c : cases)
        EXPECT_EQ(blackPixels(hairline(c.position, 0, c.horizontal, c.flip)), 0)
            << c.position << " " << c.horizontal << c.flip;
}

// Without a view the rectangle is the empty one at the origin, moved onto
// pixel centres as a view's is: the line lands where it lands with a view
// at the window's origin and that rectangle.
TEST(ColorExtensionTest, HairlineWithoutAViewLandsOnThePixelsOfOneWithAView)
{
    QWidget view;
    view.resize(30, 20);
    for (const bool horizontal : {true, false}) {
        for (const bool flip : {false, true}) {
            for (const int position : {0, 3}) {
                const auto draw = [&](const QWidget *in) {
                    QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
                    picture.fill(Qt::white);
                    QPainter painter(&picture);
                    // Moves the origin to the picture's centre so a line before the origin is
                    // still visible.
                    painter.translate(20, 20);
                    // A negative inset reaches past the empty rectangle's ends.
                    bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(
                        Qt::black, painter, position, -6, QRectF(), in, horizontal, flip);
                    return picture;
                };
                const QImage with = draw(&view);
                const QImage without = draw(nullptr);
                EXPECT_EQ(without, with) << horizontal << flip << position;
                // Counted from the far side of an empty rectangle, a flipped
                // line lies before the origin.
                const int across = 20 + (flip ? -position - 1 : position);
                const QPoint onLine = horizontal ? QPoint(22, across) : QPoint(across, 22);
                // For a flipped line at position 3, across is 20 - 3 - 1 = 16; unflipped, it is
                // 23.
                EXPECT_EQ(without.pixel(onLine), qRgb(0, 0, 0)) << horizontal << flip << position;
            }
        }
    }
}

TEST(ViewExtensionTest, DescendantsAndBringToFront)
{
    QWidget root;
    auto *a = new QWidget(&root);
    auto *a1 = new QPushButton(a);
    auto *b = new QLabel(&root);
    // Descendants come depth-first in child order, grandchild a1 right after a; a meta object
    // filters them, here to labels.
    EXPECT_EQ(descendantsKindOfClass(root, nullptr), QList<QWidget *>({a, a1, b}));
    EXPECT_EQ(descendantsKindOfClass(root, &QLabel::staticMetaObject), QList<QWidget *>({b}));

    bwBringToFront(*a);
    // Raising a moves it and its subtree after b.
    EXPECT_EQ(descendantsKindOfClass(root, nullptr), QList<QWidget *>({b, a, a1}));
    bwBringToFront(root); // no parent: nothing happens
}

// Marks its own top left red and its bottom right blue, over white, and
// holds a green subview at (40, 30).
class MarkedView : public QWidget
{
public:
    MarkedView()
    {
        // The fixed size is larger than the scroll cases' window, so the scroll view can scroll
        // it.
        setFixedSize(300, 200);
        auto *subview = new QWidget(this);
        subview->setGeometry(40, 30, 20, 20);
        subview->setAutoFillBackground(true);
        subview->setPalette(QPalette(Qt::green));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRect(0, 0, 10, 10), Qt::red);
        painter.fillRect(QRect(width() - 10, height() - 10, 10, 10), Qt::blue);
    }
};

// The snapshot is the view's whole bounds with its subviews, at the view's
// size, wherever the view stands in its window and however far a scroll
// view has scrolled it (even out of sight).
TEST(ViewExtensionTest, SnapshotHoldsTheWholeViewWithItsSubviews)
{
    struct Case { const char *name; QPoint scrolledTo; QMargins aroundScrollView; bool inScrollView; };
    const Case cases[] = {
        {"alone in its window", {}, {}, false},
        {"far into its window", {}, {150, 120, 10, 10}, false},
        {"in a scroll view, not scrolled", {0, 0}, {60, 40, 10, 10}, true},
        {"in a scroll view, scrolled", {120, 90}, {60, 40, 10, 10}, true},
        {"in a scroll view, scrolled to its end", {1000, 1000}, {60, 40, 10, 10}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        // In the scroll cases the 260 x 200 window is smaller than the 300 x 200 view, so there is
        // room to scroll.
        window.resize(c.inScrollView ? 260 : 500, c.inScrollView ? 200 : 400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(c.aroundScrollView);
        auto *view = new MarkedView;
        QScrollArea *scrollView = nullptr;
        if (c.inScrollView) {
            scrollView = new QScrollArea;
            scrollView->setWidget(view);
            layout->addWidget(scrollView);
        } else {
            // Aligned top left so the layout keeps the view at its fixed size.
            layout->addWidget(view, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        window.show();
        if (scrollView) {
            scrollView->horizontalScrollBar()->setValue(c.scrolledTo.x());
            scrollView->verticalScrollBar()->setValue(c.scrolledTo.y());
        }

        const QImage snapshot = imageWithSubviews(*view);
        ASSERT_EQ(pointSize(snapshot), QSizeF(300, 200));
        const auto at = [&](int x, int y) {
            // Scales point coordinates by the snapshot's pixel ratio before reading a pixel.
            return snapshot.pixelColor(QPointF(QPointF(x, y) * snapshot.devicePixelRatio()).toPoint());
        };
        EXPECT_EQ(at(2, 2), QColor(Qt::red));
        EXPECT_EQ(at(297, 197), QColor(Qt::blue));
        // The subview covers (40, 30) to (60, 50), so (50, 40) is inside it.
        EXPECT_EQ(at(50, 40), QColor(Qt::green)) << "the subview where it stands";
        EXPECT_EQ(at(150, 100), QColor(Qt::white));
    }
}

TEST(ViewExtensionTest, ScaleIsRelativeToTheWindow)
{
    QWidget root;
    auto *child = new QWidget(&root);
    // Unscaled, a child reports 1 x 1; scaling the root then scales the child with it.
    EXPECT_EQ(scale(*child), QSizeF(1, 1));
    setScale(root, QSizeF(2, 2));
    EXPECT_EQ(scale(*child), QSizeF(2, 2));
    setScale(*child, QSizeF(3, 1));
    EXPECT_EQ(scale(*child), QSizeF(3, 1));
    resetScaling(*child);
    EXPECT_EQ(scale(*child), QSizeF(1, 1));
}

struct RecordingOverlay : QWidget, BRTOverlayView
{
    // Each hook records whether the overlay had a parent at that moment, 1 or 0.
    QStringList calls;
    void viewWillBecomeOverlay() override { calls << "willBecome:" + QString::number(parentWidget() != nullptr); }
    void viewDidBecomeOverlay() override { calls << "didBecome:" + QString::number(parentWidget() != nullptr); }
    void viewWillResignOverlay() override { calls << "willResign"; }
    void viewDidResignOverlay() override { calls << "didResign:" + QString::number(parentWidget() != nullptr); }
};

TEST(ViewExtensionTest, OverlaysStackAgainstTheReceiverAndRunTheirHooks)
{
    QWidget root;
    auto *first = new QWidget(&root);
    auto *target = new QWidget(&root);
    auto *last = new QWidget(&root);
    auto *above = new RecordingOverlay;
    // Above puts the overlay right after the receiver among its siblings; Out puts it right
    // before.
    addOverlayViewOrdered(*target, above, WindowOrderingMode::Above);
    EXPECT_EQ(descendantsKindOfClass(root, nullptr), QList<QWidget *>({first, target, above, last}));
    auto *out = new QWidget;
    addOverlayViewOrdered(*target, out, WindowOrderingMode::Out);
    EXPECT_EQ(descendantsKindOfClass(root, nullptr), QList<QWidget *>({first, out, target, above, last}));
    EXPECT_EQ(adjustedFrameForOverlay(*target, out), out->geometry());
    // No overlay gives an empty frame.
    EXPECT_EQ(adjustedFrameForOverlay(*target, nullptr), QRect());

    removeOverlayView(*target, above);
    // Parentless before becoming an overlay, parented after; after resigning it is parentless
    // again.
    EXPECT_EQ(above->calls, QStringList({"willBecome:0", "didBecome:1", "willResign", "didResign:0"}));
    // The removed overlay has no parent, so the test deletes it.
    delete above;
}

// A receiver without a parent has nowhere to put the overlay, but the overlay
// still hears both hooks.
TEST(ViewExtensionTest, OverlayHooksRunForAReceiverWithoutAParent)
{
    QWidget lone;
    RecordingOverlay overlay;
    addOverlayViewOrdered(lone, &overlay, WindowOrderingMode::Above);
    // The hooks run, but with no parent the overlay is never placed anywhere.
    EXPECT_EQ(overlay.calls, QStringList({"willBecome:0", "didBecome:0"}));
    EXPECT_EQ(overlay.parentWidget(), nullptr);
}

// An overlay fades in when added and out when removed, each over half a
// second. Removed, it leaves its parent at once (it is the caller's again)
// and its picture fades where it stood, then goes.
TEST(ViewExtensionTest, OverlaysFadeInAndOutOverHalfASecond)
{
    QWidget root;
    root.resize(60, 40);
    root.setAutoFillBackground(true);
    root.setPalette(QPalette(Qt::white));
    auto *target = new QWidget(&root);
    target->setGeometry(0, 0, 60, 40);
    auto *overlay = new RecordingOverlay;
    overlay->setAutoFillBackground(true);
    overlay->setPalette(QPalette(Qt::blue));
    overlay->setGeometry(10, 10, 20, 20);
    root.show();

    // The overlay's blue over white: at the start, half way and at the end.
    const auto expectSteps = [&](QPropertyAnimation *fade, const QList<int> &blueness) {
        ASSERT_NE(fade, nullptr);
        // Each fade lasts 500 ms and is sampled at 0, 250 and 500.
        EXPECT_EQ(fade->duration(), 500);
        const QList<int> times{0, 250, 500};
        for (qsizetype step = 0; step < times.size(); ++step) {
            fade->setCurrentTime(times.at(step));
            const QColor shown = root.grab().toImage().pixelColor(20, 20);
            // Blue over white loses red as it shows, so 255 minus red measures the blue: 0, then
            // about 128, then 255.
            EXPECT_NEAR(255 - shown.red(), blueness.at(step), 3) << "at " << times.at(step) << " ms";
            EXPECT_EQ(shown.blue(), 255);
            // (5, 5) lies outside the overlay and stays white throughout.
            EXPECT_EQ(root.grab().toImage().pixelColor(5, 5), QColor(Qt::white));
        }
    };

    addOverlayViewOrdered(*target, overlay, WindowOrderingMode::Above);
    expectSteps(root.findChild<QPropertyAnimation *>(), {0, 128, 255});
    QApplication::processEvents();
    // Once the fade has ended and events have run, the overlay has no graphics effect left.
    EXPECT_EQ(overlay->graphicsEffect(), nullptr);

    removeOverlayView(*target, overlay);
    EXPECT_EQ(overlay->parentWidget(), nullptr);
    EXPECT_EQ(overlay->calls.mid(2), QStringList({"willResign", "didResign:0"}));
    expectSteps(root.findChild<QPropertyAnimation *>(), {255, 128, 0});
    // Runs the deferred deletion of the fading picture, after which only target remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(descendantsKindOfClass(root, nullptr), QList<QWidget *>({target}));
    // The removed overlay belongs to the caller, so the test deletes it.
    delete overlay;
}

// A view's own scale is a scale of its unit square within its superview: a
// superview scaled later scales it too, and resetting returns it to the
// window's scale whatever its superviews do.
TEST(ViewExtensionTest, AScaledSuperviewScalesItsViewsWithIt)
{
    QWidget root;
    auto *child = new QWidget(&root);
    auto *grandchild = new QWidget(child);
    setScale(*child, QSizeF(3, 1));
    EXPECT_EQ(scale(*grandchild), QSizeF(3, 1));
    setScale(root, QSizeF(2, 2));
    // The root's 2 x 2 times the child's own 3 x 1 gives 6 x 2.
    EXPECT_EQ(scale(*child), QSizeF(6, 2));
    EXPECT_EQ(scale(*grandchild), QSizeF(6, 2));
    resetScaling(*child);
    EXPECT_EQ(scale(*child), QSizeF(1, 1));
    EXPECT_EQ(scale(*grandchild), QSizeF(1, 1));
    setScale(root, QSizeF(0.5, 4));
    // After the reset the child's own scale is 0.5 x 0.5 within the 2 x 2 root, so a 0.5 x 4 root
    // gives 0.25 x 2.
    EXPECT_EQ(scale(*child), QSizeF(0.25, 2));
}

} // namespace
