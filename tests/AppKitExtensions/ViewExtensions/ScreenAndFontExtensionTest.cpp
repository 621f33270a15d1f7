/*
 * Checks screen resolution worked out from a display's physical size and pixel count, the screen's
 * place used as its display id, a view's scale factor taken from its screen, font display names,
 * and which level indicator styles draw highlighted. FakeDisplay swaps in chosen millimetres and
 * pixels for each case and removes them again when it goes out of scope.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTLevelIndicatorCellExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSFontExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSScreenExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace BRTExtension;

namespace {

// Stands the given metrics in for every screen while it lives.
struct FakeDisplay
{
    // Every screen asked about gets these same metrics. The destructor installs an empty source,
    // so each loop pass sees only its own case.
    explicit FakeDisplay(DisplayMetrics metrics)
    {
        setDisplayMetricsSource([metrics](const QScreen &) { return metrics; });
    }
    ~FakeDisplay() { setDisplayMetricsSource({}); }
};

TEST(ScreenExtensionTest, ResolutionFromPhysicalSize)
{
    struct Case
    {
        QSizeF millimetres;
        QSize pixels;
        QSizeF dpi;
    };
    // Dots per inch is pixels over inches, at 25.4 millimetres to the inch: 254 by 127 mm is 10 by
    // 5 inches, so 1440 by 720 pixels gives 144 dpi each way. A zero length on either axis gives
    // 72 on both, and the scale factor is dpi over 72.
    const Case cases[] = {
        {{331.0, 207.0}, {1440, 900}, {1440 / (331.0 / 25.4), 900 / (207.0 / 25.4)}},
        {{0.0, 207.0}, {1440, 900}, {72.0, 72.0}},
        {{331.0, 0.0}, {1440, 900}, {72.0, 72.0}},
        {{254.0, 127.0}, {1440, 720}, {144.0, 144.0}},
    };
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    for (const Case &c : cases) {
        FakeDisplay display({c.millimetres, c.pixels});
        const QSizeF dpi = effectiveScreenResolution(*screen);
        EXPECT_DOUBLE_EQ(dpi.width(), c.dpi.width());
        EXPECT_DOUBLE_EQ(dpi.height(), c.dpi.height());
        EXPECT_EQ(effectiveScreenResolutionScaleFactor(*screen), c.dpi / 72.0);
    }
    // 331 mm is about 13.03 inches, so 1440 / 13.03 ≈ 110.5; 207 mm is about 8.15 inches, so 900 /
    // 8.15 ≈ 110.4.
    EXPECT_NEAR(resolutionOfDisplay({{331.0, 207.0}, {1440, 900}}).width(), 110.5, 0.05);
    EXPECT_NEAR(resolutionOfDisplay({{331.0, 207.0}, {1440, 900}}).height(), 110.4, 0.05);
}

TEST(ScreenExtensionTest, DisplayIdIsThePlaceAmongTheScreensAndViewsAskTheirScreen)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 1) << "the test platform has one screen";
    EXPECT_EQ(displayID(*QGuiApplication::primaryScreen()), 0u);
    FakeDisplay display({{254.0, 127.0}, {1440, 720}});
    QWidget view;
    // The view, never shown, still gets its scale factor from a screen: 144 / 72 = 2 on both axes.
    EXPECT_EQ(BRTNSViewExtension::effectiveScreenResolutionScaleFactor(view), QSizeF(2.0, 2.0));
}

TEST(FontExtensionTest, FullDisplayNameIsFamilyAndListedFace)
{
    const struct {
        const char *family, *face;
        QStringList listed;
        const char *name;
    } cases[] = {
        {"DejaVu Sans", "Bold", {"Book", "Bold"}, "DejaVu Sans Bold"},
        {"DejaVu Sans", "Heavy", {"Book", "Bold"}, "DejaVu Sans"}, // a face not listed: the family alone
        {"Lonely", "Regular", {}, "Lonely"},                       // a family without members
        {"Lonely", "", {""}, "Lonely"},
    };
    // The face is added only when it is among the listed faces. An empty face, even when listed,
    // leaves the family with no trailing space.
    for (const auto &c : cases)
        EXPECT_EQ(BRTNSFont_Extension::fullDisplayName(c.family, c.face, c.listed), c.name) << c.family << " " << c.face;

    QFont bold(QStringLiteral("DejaVu Sans"));
    bold.setBold(true);
    EXPECT_EQ(BRTNSFont_Extension::fullDisplayName(bold), QStringLiteral("DejaVu Sans Bold"));
    // The QFont overload finds the face itself: a bold font gives Bold and a plain one gives Book.
    EXPECT_EQ(BRTNSFont_Extension::fullDisplayName(QFont(QStringLiteral("DejaVu Sans"))), QStringLiteral("DejaVu Sans Book"));
    EXPECT_EQ(BRTNSFont_Extension::localizedNameOfMostCompatibleStringEncoding(bold), QStringLiteral("Unicode (UTF-16)"));
}

TEST(LevelIndicatorCellTest, RatingCellsAlwaysDrawHighlighted)
{
    // Rating draws highlighted even when passed false; the other styles shown follow the flag they
    // are given.
    EXPECT_TRUE(isHighlighted(LevelIndicatorStyle::Rating, false));
    EXPECT_FALSE(isHighlighted(LevelIndicatorStyle::Relevancy, false));
    EXPECT_FALSE(isHighlighted(LevelIndicatorStyle::DiscreteCapacity, false));
    EXPECT_TRUE(isHighlighted(LevelIndicatorStyle::ContinuousCapacity, true));
}

} // namespace
