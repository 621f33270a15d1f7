/*
 * Tests ruler markers, ruler views and the centring clip view through real, shown widgets. Marker
 * images are checked pixel by pixel. Ruler views are placed by BRTScrollView around a QScrollArea,
 * then checked for where their markers land, how drags move them and when a client's change
 * repaints them. The clip view is checked for how it centres a small document and clamps proposed
 * scroll points. Markers are shared pointers, so a test can keep one it gave to a ruler and change
 * it afterwards. Several tests save screenshots through TestSupport to be looked at by eye.
 */
#include "tabwright/BRTAppKit/BRTCenteringClipView/BRTCenteringClipView.h"
#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerMarker.h"
#include "tabwright/BRTAppKit/BRTRulerMarker/BRTRulerView.h"
#include "tabwright/BRTAppKit/BRTScrollView/BRTScrollView.h"

#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(BRTRulerMarker, FourTrianglesWithTheirOrigins)
{
    QWidget ruler;
    // Reference for dark corners. A corner counts as dark when the difference in red plus its
    // missing opacity sums below 0.3. A light corner must have alpha exactly 0.
    const QColor dark = QColor::fromRgbF(0.141f, 0.141f, 0.141f);
    // Corner pixels in widget coordinates (y down): which are dark.
    const struct {
        std::shared_ptr<BRTRulerMarker> marker;
        QPointF origin;
        bool topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {BRTRulerMarker::leftEdgeRulerMarkerForRulerView(&ruler), {0, 0}, true, true, true, false},
        {BRTRulerMarker::rightEdgeRulerMarkerForRulerView(&ruler), {7, 0}, true, true, false, true},
        {BRTRulerMarker::topEdgeRulerMarkerForRulerView(&ruler), {8, 8}, true, true, true, false},
        {BRTRulerMarker::bottomEdgeRulerMarkerForRulerView(&ruler), {8, 0}, true, false, true, true},
    };
    // Contact sheet with one 48-pixel column per case. Each 8 x 8 image is scaled to 40 x 40 with
    // a 4-pixel margin, so the shapes can be judged by eye.
    QImage sheet(4 * 48, 48, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int column = 0;
    for (const auto &c : cases) {
        const QImage image = c.marker->image();
        EXPECT_EQ(image.size(), QSize(8, 8));
        EXPECT_EQ(c.marker->imageOrigin(), c.origin);
        // A marker made by a factory sits at location 0 until a caller moves it.
        EXPECT_EQ(c.marker->markerLocation(), 0);
        EXPECT_EQ(c.marker->rulerView(), &ruler);
        const bool corners[] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
        const QPoint points[] = {{0, 0}, {7, 0}, {0, 7}, {7, 7}};
        for (int i = 0; i < 4; ++i) {
            const QColor pixel = image.pixelColor(points[i]);
            if (corners[i])
                EXPECT_LT(qAbs(pixel.redF() - dark.redF()) + (1 - pixel.alphaF()), 0.3) << column << " " << i;
            else
                EXPECT_EQ(pixel.alpha(), 0) << column << " " << i;
        }
        painter.drawImage(QRect(column * 48 + 4, 4, 40, 40), image);
        ++column;
    }
    painter.end();
    TestSupport::saveScreenshot(QPixmap::fromImage(sheet), QStringLiteral("ruler-markers.png"));
}

// A scroll area of 300 x 200 without frame over a 1000 x 1000 document, with
// a horizontal and a vertical ruler of the default thickness (16).
struct RulerScene
{
    // Shows the area and processes events before returning, so the rulers have their sizes and
    // tests can read geometry and grab pixels at once.
    RulerScene()
    {
        area.setFrameShape(QFrame::NoFrame);
        auto *document = new QWidget;
        document->resize(1000, 1000);
        area.setWidget(document);
        area.resize(300, 200);
        horizontal = new BRTRulerView(&area, Qt::Horizontal);
        vertical = new BRTRulerView(&area, Qt::Vertical);
        scrollView.setHorizontalRulerView(horizontal);
        scrollView.setVerticalRulerView(vertical);
        area.show();
        QApplication::processEvents();
    }
    // Dark means red, green and blue are all below 90; alpha is not looked at.
    static bool isDark(const QImage &picture, QPoint point)
    {
        const QColor pixel = picture.pixelColor(point);
        return pixel.red() < 90 && pixel.green() < 90 && pixel.blue() < 90;
    }

    QScrollArea area;
    // Declared after area, so it is constructed once the area exists and destroyed before it.
    BRTScrollView scrollView{&area};
    BRTRulerView *horizontal = nullptr;
    BRTRulerView *vertical = nullptr;
};

// Sets location and movability on the given marker and returns that same shared marker, so a
// factory call and its setup fit in one expression.
BRTRulerView::Marker markerAt(BRTRulerView::Marker marker, double location, bool movable = true)
{
    marker->setMarkerLocation(location);
    marker->setMovable(movable);
    return marker;
}

// Each marker's image lies with its image origin on the ruler's inner edge at
// the marker's location, and follows the content's scrolling. The horizontal
// ruler starts 16 left of the content (above the vertical ruler), so content
// x lies at ruler x + 16.
TEST(BRTRulerView, DrawsMarkersAtTheirLocationWithTheirImageOrigin)
{
    RulerScene scene;
    BRTRulerView *h = scene.horizontal;
    BRTRulerView *v = scene.vertical;
    // The offsets below rely on this thickness of 16.
    ASSERT_EQ(h->height(), 16);
    ASSERT_EQ(v->width(), 16);
    h->setMarkers({markerAt(BRTRulerMarker::leftEdgeRulerMarkerForRulerView(h), 40),
                   markerAt(BRTRulerMarker::rightEdgeRulerMarkerForRulerView(h), 120)});
    v->setMarkers({markerAt(BRTRulerMarker::topEdgeRulerMarkerForRulerView(v), 50),
                   markerAt(BRTRulerMarker::bottomEdgeRulerMarkerForRulerView(v), 100)});
    // Horizontal x is location + 16 − origin x: 40 + 16 − 0 = 56 for the left-edge marker, and 120
    // + 16 − 7 = 129 for the right-edge one. Both rects take the lower half of the 16-high ruler,
    // next to the content.
    EXPECT_EQ(h->imageRectOfMarker(*h->markers().at(0)), QRectF(56, 8, 8, 8));
    EXPECT_EQ(h->imageRectOfMarker(*h->markers().at(1)), QRectF(129, 8, 8, 8));
    // Vertical rects take x 8 to 16, the half next to the content, with no 16 offset along y. The
    // top-edge marker at 50 starts at y 50, and the bottom-edge one at 100 ends there (92 + 8).
    EXPECT_EQ(v->imageRectOfMarker(*v->markers().at(0)), QRectF(8, 50, 8, 8));
    EXPECT_EQ(v->imageRectOfMarker(*v->markers().at(1)), QRectF(8, 92, 8, 8));

    const struct {
        BRTRulerView *ruler;
        int scrolled;     // content scrolled along the ruler
        QPoint dark;      // inside the triangle, by its right angle
        QPoint light;     // the opposite corner of the image
    } cases[] = {
        {h, 0, {57, 9}, {62, 14}},   // left edge: right angle top left
        {h, 0, {135, 9}, {130, 14}}, // right edge: top right
        {v, 0, {9, 51}, {14, 56}},   // top edge: top left
        {v, 0, {9, 98}, {14, 93}},   // bottom edge: bottom left
        {h, 30, {27, 9}, {32, 14}},
        {v, 25, {9, 26}, {14, 31}},
    };
    // Scrolling shifts an image back by the amount scrolled. The left-edge image at 56, scrolled
    // by 30, starts at 26, so the dark pixel is at 27. The top-edge image at 50, scrolled by 25,
    // starts at 25, so the dark pixel is at 26.
    for (const auto &c : cases) {
        QScrollBar *bar = c.ruler == h ? scene.area.horizontalScrollBar() : scene.area.verticalScrollBar();
        bar->setValue(c.scrolled);
        const QImage picture = c.ruler->grab().toImage();
        EXPECT_TRUE(RulerScene::isDark(picture, c.dark)) << c.dark.x() << "," << c.dark.y();
        EXPECT_FALSE(RulerScene::isDark(picture, c.light)) << c.light.x() << "," << c.light.y();
        // Resetting the bar lets every case start from an unscrolled ruler.
        bar->setValue(0);
    }
    // A third marker at 200, there only for the saved screenshot.
    scene.horizontal->addMarker(markerAt(BRTRulerMarker::leftEdgeRulerMarkerForRulerView(h), 200));
    TestSupport::saveWindowScreenshot(&scene.area, QStringLiteral("ruler-view-markers.png"));
}

TEST(BRTRulerView, DraggingMovesAMovableMarkerAndReportsIt)
{
    RulerScene scene;
    BRTRulerView *h = scene.horizontal;
    h->setMarkers({markerAt(BRTRulerMarker::leftEdgeRulerMarkerForRulerView(h), 40),
                   markerAt(BRTRulerMarker::rightEdgeRulerMarkerForRulerView(h), 120, false)});
    // markerMoved carries the new location as its second argument. didMoveMarker fires once per
    // drag, with the marker's index as its first argument.
    QSignalSpy moved(h, &BRTRulerView::markerMoved);
    QSignalSpy ended(h, &BRTRulerView::didMoveMarker);

    // Gripped 2 points inside its image, dragged 25 to the right in two steps.
    ScreenPress::pressAt(h, QPoint(58, 10));
    // The press at 58 is 2 right of the image's left edge at 56, and that grip offset is kept. x
    // 70 gives 70 − 16 − 2 = 52, and x 83 gives 65; the changing y plays no part.
    WindowMouse::move(h, QPoint(70, 11));
    WindowMouse::move(h, QPoint(83, 12));
    ScreenPress::releaseAt(h, QPoint(83, 12));
    EXPECT_EQ(h->markers().at(0)->markerLocation(), 65);
    ASSERT_EQ(moved.count(), 2);
    EXPECT_EQ(moved.at(0).at(1).toDouble(), 52);
    EXPECT_EQ(moved.at(1).at(1).toDouble(), 65);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).value<qsizetype>(), 0);
    // At location 65 the image starts at 65 + 16 = 81, so 82,9 lies just inside, by the right
    // angle.
    EXPECT_TRUE(RulerScene::isDark(h->grab().toImage(), QPoint(82, 9)));

    // The same drag on the marker that may not move changes nothing.
    ScreenPress::pressAt(h, QPoint(134, 10));
    // The fixed marker's image spans 129 to 137, so the press at 134 lands on it. Yet no signal
    // fires and its location stays 120.
    WindowMouse::move(h, QPoint(160, 10));
    ScreenPress::releaseAt(h, QPoint(160, 10));
    EXPECT_EQ(h->markers().at(1)->markerLocation(), 120);
    EXPECT_EQ(moved.count(), 2);
    EXPECT_EQ(ended.count(), 1);
}

// The client keeps the markers it placed: setting a marker's location, image
// or image origin moves what the ruler shows, without handing the marker
// over again; a marker taken off the ruler no longer redraws it.
TEST(BRTRulerView, AMarkerChangedByTheClientIsRedrawnWhereItNowIs)
{
    RulerScene scene;
    BRTRulerView *h = scene.horizontal;
    const BRTRulerView::Marker marker = markerAt(BRTRulerMarker::leftEdgeRulerMarkerForRulerView(h), 40);
    h->addMarker(marker);
    // Counts the ruler's paint events, so each change can be shown to schedule a repaint by itself
    // before grab() paints anew.
    TestSupport::PaintCounter counter;
    h->installEventFilter(&counter);
    // Replacement image that is dark only in its bottom-left 4 x 4 quadrant (rows 4 to 7, columns
    // 0 to 3).
    QImage bottomLeft(8, 8, QImage::Format_ARGB32_Premultiplied);
    bottomLeft.fill(Qt::transparent);
    for (int row = 4; row < 8; ++row)
        for (int column = 0; column < 4; ++column)
            bottomLeft.setPixelColor(column, row, Qt::black);
    // Content x lies at ruler x + 16; the dark spot is where the image now is.
    const struct {
        const char *name;
        std::function<void()> change;
        QPoint dark, light;
    } cases[] = {
        {"location", [&] { marker->setMarkerLocation(100); }, {117, 9}, {57, 9}},
        {"origin", [&] { marker->setImageOrigin(QPointF(4, 0)); }, {113, 9}, {119, 11}},
        {"image", [&] { marker->setImage(bottomLeft); }, {113, 14}, {113, 9}},
    };
    // The cases run in order and build on each other. Location 100 puts the image at 116, so 117
    // is dark and the old spot at 57 is light. Origin x 4 then moves it to 112, with 119,11 past
    // the hypotenuse. The new image then clears 113,9 and darkens 113,14.
    for (const auto &c : cases) {
        counter.paints = 0;
        c.change();
        // qWaitFor returns false if no paint arrives within its default timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; })) << c.name;
        const QImage picture = h->grab().toImage();
        EXPECT_TRUE(RulerScene::isDark(picture, c.dark)) << c.name;
        EXPECT_FALSE(RulerScene::isDark(picture, c.light)) << c.name;
    }
    // The ruler still holds the very shared pointer the test created.
    EXPECT_EQ(h->markers().at(0), marker);
    TestSupport::saveWindowScreenshot(&scene.area, QStringLiteral("ruler-marker-moved.png"));

    // Processing events before resetting the count keeps any paint caused by the removal out of
    // it.
    h->removeMarkerAt(0);
    QApplication::processEvents();
    counter.paints = 0;
    marker->setMarkerLocation(10);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
}

class BlueDocument : public QWidget
{
protected:
    // One flat colour, so a pixel belongs to the document exactly when it equals 70, 110, 190.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(70, 110, 190)); }
};

struct ClipFixture
{
    // With no frame and no scroll bars, the visible area equals viewSize, which the centring sums
    // below use directly.
    ClipFixture(QSize viewSize, QSize documentSize)
    {
        clip.setFrameShape(QFrame::NoFrame);
        clip.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        clip.resize(viewSize);
        document = new BlueDocument;
        document->resize(documentSize);
        clip.setDocumentView(document);
        clip.show();
    }
    BRTCenteringClipView clip;
    QWidget *document = nullptr;
};

TEST(BRTCenteringClipView, CentresSmallDocumentsAndConstrainsScrolling)
{
    const struct {
        QSize view, document;
        QPointF proposed, origin, constrained;
    } cases[] = {
        {{500, 400}, {300, 200}, {0, 0}, {-100, -100}, {-100, -100}},
        {{500, 400}, {301, 200}, {40, 40}, {-100, -100}, {-100, -100}}, // −99.5 → −100
        {{500, 400}, {1000, 1000}, {600, -20}, {0, 0}, {500, 0}},
        {{500, 400}, {1000, 1000}, {120.4, 300.5}, {0, 0}, {120, 301}},
        {{500, 400}, {300, 1000}, {50, 700}, {-100, 0}, {-100, 600}}, // one axis centres
    };
    // A small side centres at −(view − document) / 2: 500 − 300 gives −100, and 301 gives −99.5,
    // rounded to −100. On a small side the constrained point is that centre, whatever was
    // proposed. A large side clamps to 0 .. document − view, so 600 becomes 1000 − 500 = 500 and
    // −20 becomes 0. Fractions round: 120.4 to 120 and 300.5 to 301.
    for (const auto &c : cases) {
        ClipFixture fixture(c.view, c.document);
        EXPECT_EQ(fixture.clip.boundsOrigin(), c.origin) << c.document.width();
        EXPECT_EQ(fixture.clip.constrainScrollPoint(c.proposed), c.constrained) << c.document.width();
        // The document widget sits at the negated bounds origin, for example (100, 100) for an
        // origin of (−100, −100).
        EXPECT_EQ(fixture.document->pos(), -c.origin.toPoint());
    }
}

TEST(BRTCenteringClipView, RecentresAsTheWindowResizes)
{
    QWidget window;
    auto *clip = new BRTCenteringClipView(&window);
    clip->setFrameShape(QFrame::NoFrame);
    clip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clip);
    auto *document = new BlueDocument;
    document->resize(100, 60);
    clip->setDocumentView(document);
    window.resize(300, 200);
    window.show();
    QApplication::processEvents();
    // Centred: (300 − 100) / 2 = 100 and (200 − 60) / 2 = 70.
    EXPECT_EQ(document->geometry(), QRect(100, 70, 100, 60));
    window.resize(400, 300);
    QApplication::processEvents();
    // At 400 x 300 the document sits at 150, 120. Pixel 200,150 falls inside it (x 150 to 249),
    // and 140,150 lies to its left.
    EXPECT_EQ(document->geometry(), QRect(150, 120, 100, 60));
    const QImage picture = window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture), QStringLiteral("clipview-centred.png"));
    EXPECT_EQ(picture.pixelColor(200, 150), QColor(70, 110, 190));
    EXPECT_NE(picture.pixelColor(140, 150), QColor(70, 110, 190));
    document->resize(40, 40); // the document changes: centred again at once
    // Read without processing events, so the clip view re-centres during the resize itself: (400 −
    // 40) / 2 = 180 and (300 − 40) / 2 = 130.
    EXPECT_EQ(document->pos(), QPoint(180, 130));
}

} // namespace

// Uses a scene with one marker on the horizontal ruler, checked by ScreenPress under the label
// "rulers"; the value returned must be at least 4.
TEST(BRTRulerView, ItsWindowTakesTheMouse)
{
    RulerScene scene;
    scene.horizontal->addMarker(markerAt(BRTRulerMarker::leftEdgeRulerMarkerForRulerView(scene.horizontal), 40));
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&scene.area, "rulers"), 4);
}
