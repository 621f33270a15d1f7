// The themed controls on screen: driven with real mouse events and drawn over
// an opaque background, so that tints composed onto what is under them show.
#include "tabwright/BRTAppKit/BRTTButton/BRTTButton.h"
#include "tabwright/BRTAppKit/BRTTImageView/BRTTImageView.h"
#include "tabwright/BRTAppKit/BRTTPopUpButton/BRTTPopUpButton.h"
#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedControl.h"
#include "tabwright/platform/SystemColors.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// The colour has red 60 and blue 160. Any pixel the controls leave alone reads exactly this
// colour, and the large gap between red and blue lets the tests tell grey lines apart from it.
const QColor BackdropColor(60, 110, 160);

// An opaque backdrop the controls are laid on.
class BackdropWindow final : public QWidget
{
public:
    // 420×190 holds the widest gallery row, which ends at x = 310+90 = 400, and the glow button,
    // which ends at y = 120+64 = 184.
    BackdropWindow() { resize(420, 190); }

protected:
    // Every paint starts by filling the whole window opaquely, so a control's translucent drawing
    // blends onto a known colour.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), BackdropColor); }
};

QImage circleImage()
{
    // The corners stay transparent, and only the 24-point disc inset 4 from each edge is opaque
    // orange.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(240, 140, 20));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 4, 24, 24));
    return image;
}

QImage whiteImage()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Fully opaque white, so wherever the image is faded by alpha a, the red channel on the
    // backdrop is 60 + (255-60)·a.
    image.fill(Qt::white);
    return image;
}

QColor pixelOf(QWidget &window, QWidget &child, QPoint point)
{
    // The whole window is grabbed again on each call, so the pixel shows the current state. The
    // point is given in the child's coordinates.
    return window.grab().toImage().pixelColor(child.mapTo(&window, point));
}

int brightness(const QColor &color)
{
    // Integer mean of the three channels, used only to compare pixels as lighter or darker.
    return (color.red() + color.green() + color.blue()) / 3;
}

BRTTButton *themedButton(QWidget &parent, const QString &theme, const QRect &frame)
{
    // The parent owns the button, so it is deleted along with the window at the end of each test.
    auto *button = new BRTTButton(frame, &parent);
    button->setThemeKey(theme);
    button->setTitle(QStringLiteral("Button"));
    return button;
}

} // namespace

TEST(BRTTButton, showsThePressedBackgroundOnlyWhileTheMouseIsDown)
{
    BackdropWindow window;
    BRTTButton *button = themedButton(window, QStringLiteral("BRTGrayTheme"), QRect(10, 10, 100, 30));
    window.show();
    // (4, 4) is inside the button but clear of the title in the middle.
    const QPoint probe(4, 4);
    EXPECT_EQ(pixelOf(window, *button, probe), BackdropColor);
    ScreenPress::pressAt(button, QPoint(50, 15));
    EXPECT_TRUE(button->cell().isHighlighted() || button->isDown());
    const QColor pressed = pixelOf(window, *button, probe);
    EXPECT_NE(pressed, BackdropColor);
    // Tinted by the control shadow at 0.7, composed onto the backdrop.
    const QColor shadow = systemColor(SystemColor::ControlShadow);
    // The shadow colour is blended at 0.7 over the backdrop at 0.3; for red that is 0.7·shadow +
    // 0.3·60 = 0.7·shadow + 18. A tolerance of 3 allows for rounding.
    EXPECT_NEAR(pressed.red(), shadow.red() * 0.7 + BackdropColor.red() * 0.3, 3);
    EXPECT_NEAR(pressed.blue(), shadow.blue() * 0.7 + BackdropColor.blue() * 0.3, 3);
    ScreenPress::releaseAt(button, QPoint(50, 15));
    // After release the probe shows the backdrop exactly again, so no pressed tint is left behind.
    EXPECT_EQ(pixelOf(window, *button, probe), BackdropColor);
}

TEST(BRTTButton, aRecessedButtonLightsUpWhileTheMouseIsOverIt)
{
    BackdropWindow window;
    BRTTButton *button = themedButton(window, QStringLiteral("BRTFlatDarkTheme"), QRect(10, 10, 100, 30));
    button->cell().setBezelStyle(BezelStyle::Recessed);
    window.show();
    // The enter event is sent straight to the button, with its position in local, window and
    // screen coordinates, so hovering needs no real cursor.
    QEnterEvent enter(QPointF(20, 10), QPointF(30, 20), QPointF(30, 20));
    QCoreApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->cell().isHighlighted());
    EXPECT_NE(pixelOf(window, *button, QPoint(4, 4)), BackdropColor);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->cell().isHighlighted());
    EXPECT_EQ(pixelOf(window, *button, QPoint(4, 4)), BackdropColor);
}

TEST(BRTTButton, sideLinesStopTwoPointsShortOfEachEnd)
{
    BackdropWindow window;
    BRTTButton *button = themedButton(window, QStringLiteral("BRTGrayTheme"), QRect(10, 10, 100, 40));
    // An empty title keeps the middle probe at (50, 20) on the backdrop.
    button->setTitle(QString());
    button->setBorderSideMask(15);
    window.show();
    const QImage picture = window.grab().toImage();
    auto at = [&](int x, int y) { return picture.pixelColor(button->mapTo(&window, QPoint(x, y))); };
    struct Case { int x, y; bool line; };
    // On a 100×40 button, the left and right lines cover y = 2…37 and leave out rows 0–1 and
    // 38–39. The top and bottom lines cover x = 2…97. A pixel counts as line when its red and blue
    // differ by less than 8, which the backdrop, with a gap of 100, never does.
    const Case cases[] = {
        {0, 1, false}, {0, 2, true}, {0, 20, true}, {0, 37, true}, {0, 38, false},   // left
        {99, 1, false}, {99, 2, true}, {99, 37, true}, {99, 38, false},              // right
        {1, 0, false}, {2, 0, true}, {50, 0, true}, {97, 0, true}, {98, 0, false},   // top
        {1, 39, false}, {2, 39, true}, {97, 39, true}, {98, 39, false},              // bottom
        {50, 20, false},
    };
    for (const Case &c : cases) {
        const QColor color = at(c.x, c.y);
        const bool grey = std::abs(color.red() - color.blue()) < 8;
        EXPECT_EQ(grey, c.line) << c.x << "," << c.y << " " << color.name().toStdString();
    }
    // The vertical lines run light, dark, light.
    EXPECT_GT(at(0, 2).red(), at(0, 20).red() + 60);
    EXPECT_GT(at(0, 37).red(), at(0, 20).red() + 60);
}

TEST(BRTTPopUpButton, aClickOpensTheMenuAndTheCellShowsTheSelectedItem)
{
    BackdropWindow window;
    auto *popUp = new BRTTPopUpButton(QRect(10, 10, 140, 26), &window);
    popUp->setThemeKey(QStringLiteral("BRTGlassTheme"));
    popUp->addItem(QIcon(QPixmap::fromImage(circleImage())), QStringLiteral("First"));
    popUp->addItem(QStringLiteral("Second"));
    window.show();
    (void)window.grab();
    EXPECT_EQ(popUp->cell().title(), QStringLiteral("First"));
    EXPECT_FALSE(popUp->cell().image().isNull());
    // The image is the selected item's, also after that item's icon changes.
    popUp->setItemIcon(0, QIcon());
    (void)window.grab();
    // Clearing the selected item's icon must clear the cell's image after the next paint.
    EXPECT_TRUE(popUp->cell().image().isNull());
    popUp->setItemIcon(0, QIcon(QPixmap::fromImage(circleImage())));
    (void)window.grab();
    EXPECT_FALSE(popUp->cell().image().isNull());
    ScreenPress::clickAt(popUp, QPoint(70, 13));
    // The pop-up list may open asynchronously, so the test polls for up to 10000 ms before
    // checking it.
    EXPECT_TRUE(TestSupport::waitFor([&] { return popUp->view()->isVisible(); }, 10000));
    (void)window.grab();
    EXPECT_TRUE(popUp->cell().isHighlighted());
    popUp->hidePopup();
    EXPECT_FALSE(popUp->view()->isVisible());
}

TEST(BRTTSegmentedControl, aClickSelectsTheSegmentUnderTheMouse)
{
    BackdropWindow window;
    auto *control = new BRTTSegmentedControl(&window);
    control->setGeometry(10, 10, 180, 24);
    control->setThemeKey(QStringLiteral("BRTFlatDarkTheme"));
    control->cell().setSegmentCount(3);
    control->cell().setSelectedSegment(0);
    window.show();
    qsizetype reported = -1;
    // The lambda records the index the control emits, so the signal can be checked along with the
    // cell's own selection.
    QObject::connect(control, &BRTTSegmentedControl::selectedSegmentChanged, [&](qsizetype index) { reported = index; });
    ScreenPress::clickAt(control, control->rectForSegment(2).center().toPoint());
    EXPECT_EQ(control->cell().selectedSegment(), 2);
    EXPECT_EQ(reported, 2);
    // With three equal segments across 180 points, each segment is 60 wide. x = 30 is in segment 0
    // and x = 90 is in segment 1.
    ScreenPress::pressAt(control, QPoint(30, 12));
    EXPECT_TRUE(control->cell().isHighlighted());
    ScreenPress::releaseAt(control, QPoint(90, 12)); // released on another segment
    EXPECT_FALSE(control->cell().isHighlighted());
    // Releasing over a different segment clears the highlight and leaves the earlier selection,
    // segment 2, in place.
    EXPECT_EQ(control->cell().selectedSegment(), 2);
}

TEST(BRTTSegmentedControl, theSelectedSegmentGetsThePressedGradientAndInnerSegmentsASeparator)
{
    BackdropWindow window;
    auto *control = new BRTTSegmentedControl(&window);
    control->setGeometry(10, 10, 180, 24);
    control->setThemeKey(QStringLiteral("BRTFlatDarkTheme"));
    control->cell().setSegmentCount(3);
    for (int i = 0; i < 3; ++i)
        control->cell().setWidthForSegment(60, i);
    control->cell().setSelectedSegment(1);
    window.show();
    const QImage picture = window.grab().toImage();
    auto at = [&](int x, int y) { return picture.pixelColor(control->mapTo(&window, QPoint(x, y))); };
    // x = 90 is the middle of the selected segment 1, while 30 and 150 are the middles of the
    // unselected segments 0 and 2. Those two must match each other, and the selected one must be
    // brighter by more than 20.
    EXPECT_GT(brightness(at(90, 12)), brightness(at(30, 12)) + 20);
    EXPECT_EQ(at(30, 12), at(150, 12));
    // A separator on the edge after segments 0 and 1; the next segment's
    // background covers its outer half.
    EXPECT_GT(brightness(at(59, 12)), brightness(at(55, 12)) + 10);
    EXPECT_GT(brightness(at(119, 12)), brightness(at(115, 12)) + 10);
    // The last segment gets no separator, so its interior near the right edge matches its middle.
    EXPECT_EQ(at(150, 12), at(155, 12));
}

TEST(BRTTImageView, fadesItsImageByTheThemesAlpha)
{
    BackdropWindow window;
    // Auto-fill is turned off so the backdrop comes only from paintEvent.
    window.setAutoFillBackground(false);
    auto *view = new BRTTImageView(&window);
    view->setGeometry(10, 10, 32, 32);
    view->setThemeKey(QStringLiteral("BRTGrayTheme"));
    view->setImage(whiteImage());
    window.show();
    auto expected = [](qreal alpha) { return int(BackdropColor.red() + (255 - BackdropColor.red()) * alpha); };
    // Enabled on a light background the image is faded to 0.6, which gives red 60 + 195·0.6 = 177.
    // Disabled gives 0.2, so 60 + 39 = 99. Dark and enabled gives full white, 255.
    EXPECT_NEAR(pixelOf(window, *view, QPoint(16, 16)).red(), expected(0.6), 3);
    view->setEnabled(false);
    EXPECT_NEAR(pixelOf(window, *view, QPoint(16, 16)).red(), expected(0.2), 3);
    view->cell().setBackgroundStyle(BackgroundStyle::Dark);
    view->setEnabled(true);
    EXPECT_NEAR(pixelOf(window, *view, QPoint(16, 16)).red(), 255, 1);
}

// One picture per theme, and one for a key that names no theme.
class BRTThemedGallery : public testing::TestWithParam<const char *>
{
};

TEST_P(BRTThemedGallery, drawsEveryControlInTheTheme)
{
    // The parameter is a theme key; "NoSuchTheme" names none, and that run exercises the fallback
    // drawing.
    const QString theme = QString::fromLatin1(GetParam());
    BackdropWindow window;
    BRTTButton *normal = themedButton(window, theme, QRect(10, 10, 90, 28));
    BRTTButton *pressed = themedButton(window, theme, QRect(110, 10, 90, 28));
    pressed->setDown(true);
    BRTTButton *disabled = themedButton(window, theme, QRect(210, 10, 90, 28));
    disabled->setEnabled(false);
    BRTTButton *sides = themedButton(window, theme, QRect(310, 10, 90, 28));
    sides->setBorderSideMask(15);

    auto *popUp = new BRTTPopUpButton(QRect(10, 50, 190, 28), &window);
    popUp->setThemeKey(theme);
    popUp->addItem(QIcon(QPixmap::fromImage(circleImage())), QStringLiteral("Pop-up item"));

    auto *segments = new BRTTSegmentedControl(&window);
    segments->setGeometry(10, 90, 240, 26);
    segments->setThemeKey(theme);
    segments->cell().setSegmentCount(3);
    segments->cell().setLabelForSegment(QStringLiteral("One"), 0);
    segments->cell().setLabelForSegment(QStringLiteral("Two"), 1);
    segments->cell().setImageForSegment(circleImage(), 1);
    segments->cell().setLabelForSegment(QStringLiteral("Three"), 2);
    segments->cell().setSelectedSegment(1);

    auto *image = new BRTTImageView(&window);
    image->setGeometry(10, 130, 48, 48);
    image->setThemeKey(theme);
    image->setImage(circleImage());
    auto *dimmed = new BRTTImageView(&window);
    dimmed->setGeometry(70, 130, 48, 48);
    dimmed->setThemeKey(theme);
    dimmed->setImage(circleImage());
    dimmed->setEnabled(false);

    // An image-only button glowing in the theme's fill colour while pressed.
    auto *glow = new BRTTButton(QRect(140, 120, 64, 64), &window);
    glow->setThemeKey(theme);
    glow->setImage(circleImage());
    glow->cell().setImagePosition(ImagePosition::ImageOnly);
    glow->setHighlightBackgroundMode(ThemeHighlightBackground::Glow);
    glow->setDown(true);

    window.show();
    const QImage picture = window.grab().toImage();
    // The picture is saved under the theme's name, one file per run.
    TestSupport::saveScreenshot(QPixmap::fromImage(picture), QStringLiteral("themed-%1.png").arg(theme));
    auto at = [&](QWidget *w, QPoint p) { return picture.pixelColor(w->mapTo(&window, p)); };

    EXPECT_NE(at(pressed, QPoint(4, 14)), at(normal, QPoint(4, 14))) << "pressed background";
    // Only the dark themes and the style's own look mark the selected
    // segment; the light themes' bar gradients do not change with it.
    const bool marksSelection = theme.contains(QStringLiteral("Dark")) || theme.contains(QStringLiteral("HUD"))
                                || theme == QStringLiteral("NoSuchTheme");
    // The segments are 80 wide, so x = 120 falls in the selected segment 1 and x = 40 in segment
    // 0, both 3 points below the top.
    EXPECT_EQ(at(segments, QPoint(120, 3)) != at(segments, QPoint(40, 3)), marksSelection) << "selected segment";
    EXPECT_NE(at(image, QPoint(24, 24)), at(dimmed, QPoint(24, 24))) << "disabled image";
    EXPECT_NE(at(image, QPoint(24, 24)), BackdropColor) << "image drawn";
    // The glow (or the style's pressed bezel) spreads past the image's
    // rectangle, which lies 18 points in from each side.
    EXPECT_NE(at(glow, QPoint(15, 32)), BackdropColor) << "glow";
}

// The name generator uses each key as the test's name, which works because every key is a plain
// identifier.
INSTANTIATE_TEST_SUITE_P(Themes, BRTThemedGallery,
                         testing::Values("BRTGrayTheme", "BRTLightGrayTheme", "BRTGlassTheme", "BRTWhiteTheme",
                                         "BRTFlatDarkTheme", "BRTHUDTheme", "NoSuchTheme"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(BRTThemedControls, theirWindowTakesTheMouse)
{
    BackdropWindow window;
    themedButton(window, QStringLiteral("BRTGrayTheme"), QRect(10, 10, 100, 30));
    auto *popUp = new BRTTPopUpButton(QRect(10, 50, 140, 26), &window);
    popUp->addItems({QStringLiteral("First"), QStringLiteral("Second")});
    auto *segments = new BRTTSegmentedControl(&window);
    segments->setGeometry(10, 90, 180, 24);
    segments->cell().setSegmentCount(3);
    window.show();
    // Mouse delivery is tested only after the window has actually been exposed on screen; the test
    // stops here if that never happens.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The result of the mouse check must be at least 3 for the test to pass.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&window, "themed controls"), 3);
}
