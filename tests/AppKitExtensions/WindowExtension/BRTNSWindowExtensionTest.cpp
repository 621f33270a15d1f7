/*
 * Drives flips from a source window to a target window and checks the end state, the duration
 * chosen from held modifier keys, midpoint placement, and the frames FlipFrameRenderer draws.
 * FlipFixture shows a 600 by 400 source and a 300 by 200 target. The modifier source reads the
 * fixture's held field, so a test sets held before it starts a flip. While a flip runs, the source
 * is hidden and a FlipWindow shows the pictures turning. At the end the target is shown, opaque
 * and active, and no FlipWindow remains, whether the flip finished, was stopped or its window was
 * closed.
 */
#include "tabwright/AppKitExtensions/WindowExtension/BRTNSWindowExtension.h"
#include "tabwright/AppKitExtensions/WindowExtension/FlipWindow.h"

#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMatrix4x4>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

using namespace BRTNSWindowExtension;

namespace {

// A plain window of one colour with a label, so its picture can be told
// apart.
std::unique_ptr<QWidget> colouredWindow(const QColor &color, const QRect &geometry, const QString &text)
{
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, color);
    window->setPalette(palette);
    auto *layout = new QVBoxLayout(window.get());
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPointSize(28);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    window->setGeometry(geometry);
    return window;
}

int flipWindowCount()
{
    // Windows marked for deferred deletion stay top-level until these events are sent, so they are
    // flushed before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<FlipWindow *>(widget) != nullptr;
    return count;
}

struct FlipFixture : ::testing::Test
{
    std::unique_ptr<QWidget> source = colouredWindow(QColor(70, 120, 200), QRect(300, 200, 600, 400), "Front");
    std::unique_ptr<QWidget> target = colouredWindow(QColor(220, 140, 60), QRect(0, 0, 300, 200), "Back");
    Qt::KeyboardModifiers held = Qt::NoModifier;

    void SetUp() override
    {
        // The lambda reads held each time it is called, so changing held between flips changes the
        // keys a later flip sees.
        setModifierSource([this] { return held; });
        source->show();
    }
    void TearDown() override
    {
        setModifierSource({});
        // Clearing the modifier source and flushing deferred deletes keeps one test's flip window
        // out of the next test's count.
        flipWindowCount();
    }
    void expectEndState(const char *how)
    {
        EXPECT_TRUE(target->isVisible()) << how;
        EXPECT_EQ(target->windowOpacity(), 1.0) << how;
        // Activation can come after the target is shown, so this waits up to 2000 ms for it.
        EXPECT_TRUE(TestSupport::waitFor([&] { return QApplication::activeWindow() == target.get(); }, 2000)) << how;
        EXPECT_FALSE(source->isVisible()) << how;
        EXPECT_EQ(flipWindowCount(), 0) << how;
    }
};

} // namespace

TEST_F(FlipFixture, HeldKeysStretchTheDuration)
{
    // A flip of 1.0 second runs 1000 ms with no keys or with Control alone, 2000 ms with Shift,
    // and 8000 ms with Shift and Control.
    const struct { Qt::KeyboardModifiers keys; int milliseconds; } cases[] = {
        {Qt::NoModifier, 1000},
        {Qt::ControlModifier, 1000},
        {Qt::ShiftModifier, 2000},
        {Qt::ShiftModifier | Qt::ControlModifier, 8000},
    };
    for (const auto &c : cases) {
        held = c.keys;
        // Each pass resets visibility first, because the previous pass's stopped flip left the
        // source hidden and the target shown.
        source->show();
        target->hide();
        QPointer<NSWindowFlipperDelegate> flip = flipWithArguments(source.get(), FlipArguments(target.get(), 1.0, false));
        EXPECT_EQ(flip->animation()->duration(), c.milliseconds) << int(c.keys);
        EXPECT_EQ(flip->fromWindow(), source.get());
        EXPECT_EQ(flip->toWindow(), target.get());
        flip->animation()->stop();
    }
}

TEST_F(FlipFixture, TheTargetEndsShownCentredOnTheSourceWhetherFinishedOrStopped)
{
    const QPointF middle = midpoint(source.get());
    // At 0.05 seconds the flip is still running when these checks run. The source is already
    // hidden, and only the flip window shows.
    flipToWindowWithDurationShadowed(source.get(), target.get(), 0.05, true);
    EXPECT_FALSE(source->isVisible()) << "the picture stands in for it";
    EXPECT_EQ(flipWindowCount(), 1);
    EXPECT_FALSE(target->isVisible()) << "hidden until the end";
    ASSERT_TRUE(TestSupport::waitFor([&] { return target->isVisible(); }));
    expectEndState("finished");
    EXPECT_EQ(target->size(), QSize(300, 200)) << "keeps its size";
    // The target keeps its own size but is moved so its midpoint is where the source's was.
    EXPECT_EQ(midpoint(target.get()), middle);

    // Back again, with the frame adjusted, stopped halfway.
    held = Qt::ShiftModifier;
    std::swap(source, target);
    QPointer<NSWindowFlipperDelegate> flip = flipWithArguments(source.get(), FlipArguments(target.get(), 10, false));
    // The flip jumps to half its duration, whatever that is with Shift held, and is stopped there;
    // the full end state must still follow.
    flip->animation()->setCurrentTime(flip->animation()->duration() / 2);
    flip->animation()->stop();
    expectEndState("stopped halfway");
    // The delegate is either gone already or goes once deferred deletes are sent, so it does not
    // outlive its flip.
    EXPECT_TRUE(flip.isNull() || (QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete), flip.isNull()));

    // A closed flip window ends the flip too.
    std::swap(source, target);
    // Adjusting the frame gives the target the source's geometry at once, before the flip ends.
    flipToWindowAdjustWindowFrameWithDurationShadowed(source.get(), target.get(), true, 10, false);
    EXPECT_EQ(target->geometry(), source->geometry()) << "adjusted to the source";
    // Closing the flip window, without touching the animation, must end the flip in the same way.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FlipWindow *>(widget))
            widget->close();
    }
    expectEndState("flip window closed");
}

TEST_F(FlipFixture, AFlipOfNoDurationEndsAtOnce)
{
    // A zero duration still ends through the event loop, so the test waits for the target to show.
    flipToWindowWithDurationShadowed(source.get(), target.get(), 0.0, false);
    ASSERT_TRUE(TestSupport::waitFor([&] { return target->isVisible(); }));
    expectEndState("no duration");
}

TEST(BRTNSWindowExtension, TheMidpointIsTheFrameCentreAndSettingItKeepsTheSize)
{
    QWidget window;
    window.setGeometry(100, 50, 301, 200);
    const QRect before = window.frameGeometry();
    setMidpoint(&window, midpoint(&window));
    EXPECT_EQ(window.frameGeometry(), before);
    setMidpoint(&window, QPointF(500, 500));
    // The odd 301-pixel width puts the centre on a half pixel. A left edge at 500 - 150.5 = 349.5
    // cannot be placed, so the frame lands with its centre at 500.5, and its size is unchanged.
    EXPECT_EQ(midpoint(&window), QPointF(500.5, 500));
    EXPECT_EQ(window.size(), QSize(301, 200));
}

// The turn about the vertical axis acts first, the perspective after it:
// Qt's own QMatrix4x4 (rotate, then toTransform(850)) gives the same points.
TEST(FlipFrameRenderer, PerspectiveShrinksTheEdgeThatTurnsAway)
{
    // A 600 x 400 picture centred on the origin, turned by 60 degrees.
    const QTransform turn = FlipFrameRenderer::perspectiveTransform(M_PI / 3, QPointF(0, 0));
    QMatrix4x4 rotation;
    rotation.rotate(60, 0, 1, 0);
    const QTransform reference = rotation.toTransform(FlipFrameRenderer::EyeDistance);
    for (const QPointF corner : {QPointF(300, -200), QPointF(300, 200), QPointF(-300, -200), QPointF(-300, 200)}) {
        // QMatrix4x4 computes in single precision.
        EXPECT_NEAR(turn.map(corner).x(), reference.map(corner).x(), 1e-3) << corner.x() << "," << corner.y();
        EXPECT_NEAR(turn.map(corner).y(), reference.map(corner).y(), 1e-3) << corner.x() << "," << corner.y();
    }
    const QPointF farTop = turn.map(QPointF(300, -200));
    const QPointF farBottom = turn.map(QPointF(300, 200));
    const QPointF nearTop = turn.map(QPointF(-300, -200));
    const QPointF nearBottom = turn.map(QPointF(-300, 200));
    // The far edge, at x 300, comes in to 114.88 and shrinks to 306.4 high. The near edge, at x
    // -300, reaches out to -216.03 and grows to 576.1, against 400 for the flat picture.
    EXPECT_NEAR(farTop.x(), 114.88, 0.01);
    EXPECT_NEAR(farBottom.y(), 153.18, 0.01);
    EXPECT_NEAR(nearTop.x(), -216.03, 0.01);
    EXPECT_NEAR(nearBottom.y(), 288.04, 0.01);
    EXPECT_NEAR(farBottom.y() - farTop.y(), 306.4, 0.1);
    EXPECT_NEAR(nearBottom.y() - nearTop.y(), 576.1, 0.1);

    // The same drawn: the picture's opaque pixels span those edges.
    QImage picture(600, 400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::blue);
    FlipFrameRenderer renderer;
    // Progress 1/3 turns the picture 60 degrees, so progress 1 is a half turn. The picture's
    // centre at (400, 400) is the column the extents below are measured from.
    renderer.setSource(picture, QRectF(100, 200, 600, 400)); // centre (400, 400)
    QImage frame(800, 800, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    QPainter painter(&frame);
    renderer.drawFrame(painter, 1.0 / 3); // 60 degrees
    painter.end();
    // Counts pixels more than half opaque in one column, so antialiased fringes are left out.
    auto columnHeight = [&](int x) {
        int height = 0;
        for (int y = 0; y < 800; ++y)
            height += qAlpha(frame.pixel(x, y)) > 127;
        return height;
    };
    int left = 800, right = 0;
    for (int x = 0; x < 800; ++x) {
        if (columnHeight(x) > 0) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // The drawn extents match the mapped corners to within a pixel, and the edge heights to within
    // 3 pixels.
    EXPECT_NEAR(right + 1 - 400, 114.9, 1);
    EXPECT_NEAR(400 - left, 216.0, 1);
    EXPECT_NEAR(columnHeight(right), 306.4, 3) << "the right edge, turned away: shorter";
    EXPECT_NEAR(columnHeight(left), 576.1, 3) << "the left edge, toward the eye: taller";
}

TEST(FlipFrameRenderer, EachFaceShowsOnlyWhileItFacesTheViewer)
{
    QImage front(300, 200, QImage::Format_ARGB32_Premultiplied);
    front.fill(QColor(70, 120, 200));
    QImage back(300, 200, QImage::Format_ARGB32_Premultiplied);
    back.fill(QColor(220, 140, 60));
    FlipFrameRenderer renderer;
    const QRectF place(100, 100, 300, 200);
    renderer.setSource(front, place);
    renderer.setTarget(back, place);
    renderer.setShadow(Shadow(QColor::fromRgbF(0, 0, 0, 0.4), QPointF(0, -22.5), 14));

    // At 0.25 the front is part-way turned and narrower than 300 pixels. At 0.5 it is edge-on and
    // nothing is drawn, so the centre keeps the white fill. Past 0.5 the back face shows instead.
    const struct { qreal progress; QColor centre; int widthAtLeast; int widthAtMost; } cases[] = {
        {0.0, QColor(70, 120, 200), 300, 300},
        {0.25, QColor(70, 120, 200), 200, 240},
        {0.5, QColor(Qt::white), 0, 0},
        {0.75, QColor(220, 140, 60), 200, 240},
        {1.0, QColor(220, 140, 60), 300, 300},
    };
    for (const auto &c : cases) {
        QImage frame(500, 400, QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::white);
        QPainter painter(&frame);
        renderer.drawFrame(painter, c.progress);
        painter.end();
        EXPECT_EQ(frame.pixelColor(250, 200), c.centre) << c.progress;
        int width = 0;
        for (int x = 0; x < 500; ++x)
            width += frame.pixelColor(x, 200) == QColor(70, 120, 200) || frame.pixelColor(x, 200) == QColor(220, 140, 60);
        EXPECT_GE(width, c.widthAtLeast) << c.progress;
        EXPECT_LE(width, c.widthAtMost) << c.progress;
        // Pixel (250, 315) is 15 pixels below the faces' bottom edge at y 300. A red channel under
        // 200 means the shadow has darkened the white fill there.
        if (c.widthAtMost > 0)
            EXPECT_LT(qRed(frame.pixel(250, 315)), 200) << "the shadow below, " << c.progress;
        TestSupport::saveScreenshot(QPixmap::fromImage(frame), QStringLiteral("flip-frame-%1.png").arg(int(c.progress * 100)));
    }
}

TEST_F(FlipFixture, MidFlipTheFlipWindowShowsThePicturesTurning)
{
    QPointer<NSWindowFlipperDelegate> flip = flipWithArguments(source.get(), FlipArguments(target.get(), 10, true));
    FlipWindow *window = flip->flipWindow();
    ASSERT_TRUE(window);
    const QMargins margin(100, 100, 100, 100);
    // The flip window covers both frames, each grown by 100 pixels on every side, and the turning
    // pictures are drawn inside it.
    EXPECT_EQ(window->geometry(), (source->frameGeometry() + margin).united(target->frameGeometry() + margin))
        << "the frames grown by 100";
    // The source picture's centre, where the target picture is centred too.
    const QPoint centre = source->geometry().center() - window->geometry().topLeft();
    const struct { int percent; QColor centreColour; } cases[] = {
        {25, QColor(70, 120, 200)},
        {50, QColor(Qt::transparent)},
        {75, QColor(220, 140, 60)},
    };
    for (const auto &c : cases) {
        // Setting the animation's current time moves the flip to that moment without waiting for
        // it to play.
        flip->animation()->setCurrentTime(flip->animation()->duration() * c.percent / 100);
        const QImage frame = window->grab().toImage();
        // The check is made 60 pixels below the centre, away from the centred label text. At 50
        // percent the picture is edge-on and the window is transparent there.
        EXPECT_EQ(frame.pixelColor(centre + QPoint(0, 60)), c.centreColour) << c.percent;
        // The turning picture is narrower than the window it shows.
        int width = 0;
        for (int x = 0; x < frame.width(); ++x)
            width += qAlpha(frame.pixel(x, centre.y() + 60)) == 255;
        // Fully opaque pixels on that row must be fewer than the shown face's width: 600 for the
        // source at 25 percent, 300 for the target at 75, and none at 50.
        EXPECT_LT(width, c.percent == 50 ? 1 : (c.percent == 25 ? 600 : 300)) << c.percent;
        // The grab keeps its transparency, so it is laid over dark grey before being saved.
        QImage shown(frame.size(), QImage::Format_RGB32);
        shown.fill(Qt::darkGray);
        QPainter(&shown).drawImage(0, 0, frame);
        TestSupport::saveScreenshot(QPixmap::fromImage(shown), QStringLiteral("flip-window-%1.png").arg(c.percent));
    }
    flip->animation()->stop();
    expectEndState("stopped");
}
