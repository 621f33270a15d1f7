#include "BRTLevelIndicatorCellExtension.h"
#include "BRTNSFontExtension.h"
#include "BRTNSScreenExtension.h"
#include "BRTNSViewExtension.h"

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
    EXPECT_NEAR(resolutionOfDisplay({{331.0, 207.0}, {1440, 900}}).width(), 110.5, 0.05);
    EXPECT_NEAR(resolutionOfDisplay({{331.0, 207.0}, {1440, 900}}).height(), 110.4, 0.05);
}

TEST(ScreenExtensionTest, DisplayIdIsThePlaceAmongTheScreensAndViewsAskTheirScreen)
{
    EXPECT_EQ(displayID(*QGuiApplication::primaryScreen()),
              quint32(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen())));
    FakeDisplay display({{254.0, 127.0}, {1440, 720}});
    QWidget view;
    EXPECT_EQ(BRTNSViewExtension::effectiveScreenResolutionScaleFactor(view), QSizeF(2.0, 2.0));
}

TEST(FontExtensionTest, FullDisplayNameIsFamilyAndListedFace)
{
    const QString family = QFontDatabase::families().value(0);
    ASSERT_FALSE(family.isEmpty());
    QFont font(family);
    font.setBold(true);
    const QFontInfo info(font);
    const bool listed = QFontDatabase::styles(info.family()).contains(info.styleName());
    const QString expected = listed ? info.family() + " " + info.styleName() : info.family();
    EXPECT_EQ(BRTNSFont_Extension::fullDisplayName(font), expected.trimmed());
    EXPECT_FALSE(BRTNSFont_Extension::fullDisplayName(font).endsWith(' '));
    EXPECT_FALSE(BRTNSFont_Extension::localizedNameOfMostCompatibleStringEncoding(font).isEmpty());
}

TEST(LevelIndicatorCellTest, RatingCellsAlwaysDrawHighlighted)
{
    EXPECT_TRUE(isHighlighted(LevelIndicatorStyle::Rating, false));
    EXPECT_FALSE(isHighlighted(LevelIndicatorStyle::Relevancy, false));
    EXPECT_FALSE(isHighlighted(LevelIndicatorStyle::DiscreteCapacity, false));
    EXPECT_TRUE(isHighlighted(LevelIndicatorStyle::ContinuousCapacity, true));
}

} // namespace
