/*
 * These tests exercise theme registration and the colours, alphas and gradients each built-in
 * theme answers for a state mask. A registry maps keys to single shared theme instances and falls
 * back to a default key while one is set. The abstract theme answers from system colours. Light
 * themes differ in their bar gradients, fill and side lines, while dark themes answer from their
 * own colour set and build new gradients whose first stop carries the state's alpha. A last test
 * paints gradients into pixels, to show that their hard steps are not blended away.
 */
#include "tabwright/BRTAppKit/BRTTheme/BRTBuiltInThemes.h"
#include "tabwright/BRTAppKit/BRTTheme/BRTThemeManager.h"
#include "tabwright/AppKitExtensions/GradientExtensions/BRTNSGradientExtensions.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/SystemColors.h"

#include <QImage>
#include <cstdlib>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// The float 0.2f converted to double. The themes' alphas are compared with EXPECT_EQ, so only this
// exact widened value matches.
constexpr double Widened02 = 0.20000000298023224;
// The float 0.6f converted to double, for the same exact comparisons.
constexpr double Widened06 = 0.6000000238418579;
// One step of an 8-bit channel, the precision a QColor keeps per component.
constexpr double Tolerance = 1.0 / 256;

// What a theme answers for a gradient, by name.
enum class Kind { None, GrayBar, LightGrayBar, GlassBar, BorderSide, FlatNormal, FlatPressed, GlossyNormal, GlossyPressed };

// Three kinds come back as preset gradients looked up by type. Every other kind returns null,
// which marks a gradient the theme builds anew.
const Gradient *presetOf(Kind kind)
{
    switch (kind) {
    case Kind::GrayBar:
        return BRTNSGradientExtensions::gradientByType(0);
    case Kind::GlassBar:
        return BRTNSGradientExtensions::gradientByType(2);
    case Kind::LightGrayBar:
        return BRTNSGradientExtensions::gradientByType(100);
    default:
        return nullptr;
    }
}

// The first colour stop of each gradient that is made anew, without alpha.
QColor firstStopOf(Kind kind)
{
    // Only the kinds built anew have an expected first stop. Preset kinds and None return an
    // invalid colour.
    switch (kind) {
    case Kind::BorderSide:
        return QColor::fromRgbF(0.99f, 0.99f, 0.99f);
    case Kind::FlatNormal:
        return QColor::fromRgbF(0.251f, 0.251f, 0.255f);
    case Kind::FlatPressed:
        return QColor::fromRgbF(0.451f, 0.451f, 0.455f);
    case Kind::GlossyNormal:
        return QColor::fromRgbF(0.324f, 0.331f, 0.347f);
    case Kind::GlossyPressed:
        return QColor::fromRgbF(0.524f, 0.531f, 0.547f);
    default:
        return {};
    }
}

int stopCountOf(Kind kind)
{
    // Glossy gradients have 4 stops, the border side has 3, and the flat gradients have 2.
    return kind == Kind::GlossyNormal || kind == Kind::GlossyPressed ? 4 : kind == Kind::BorderSide ? 3 : 2;
}

void expectColor(const QColor &actual, const QColor &expected, const std::string &what)
{
    SCOPED_TRACE(what);
    // Validity must agree first. When both colours are invalid the check passes without comparing
    // channels.
    ASSERT_EQ(actual.isValid(), expected.isValid());
    if (!expected.isValid())
        return;
    EXPECT_NEAR(actual.redF(), expected.redF(), Tolerance);
    EXPECT_NEAR(actual.greenF(), expected.greenF(), Tolerance);
    EXPECT_NEAR(actual.blueF(), expected.blueF(), Tolerance);
    EXPECT_NEAR(actual.alphaF(), expected.alphaF(), Tolerance);
}

void expectGradient(const GradientRef &actual, Kind kind, double alpha, const std::string &what)
{
    SCOPED_TRACE(what);
    // Kind::None means the theme must answer with no gradient at all.
    if (kind == Kind::None) {
        EXPECT_EQ(actual, nullptr);
        return;
    }
    ASSERT_NE(actual, nullptr);
    if (const Gradient *preset = presetOf(kind)) {
        // A preset must be the very shared object, so identity is compared and not the stops.
        EXPECT_EQ(actual.get(), preset); // the shared preset itself
        return;
    }
    ASSERT_EQ(actual->numberOfColorStops(), stopCountOf(kind));
    QColor expected = firstStopOf(kind);
    // The first stop carries the state's alpha. Light themes pass 1, dark themes pass the state's
    // alpha value.
    expected.setAlphaF(float(alpha));
    expectColor(actual->colorStopAtIndex(0).color, expected, "first stop");
}

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor sys(SystemColor name)
{
    return systemColor(name);
}

BRTTheme *theme(const char *key)
{
    // Every key is converted from Latin-1 before being looked up in the registry.
    return themeForKey(QString::fromLatin1(key));
}

} // namespace

// Repeated lookups under one key hand back the same instance. dynamic_cast checks that each class
// name maps to its own class and not to another.
TEST(BRTThemeManager, registersTheSixThemesUnderTheirClassNamesAndHandsOutOneInstance)
{
    BRTTheme *hud = theme("BRTHUDTheme");
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(theme("BRTHUDTheme"), hud);
    EXPECT_NE(dynamic_cast<BRTHUDTheme *>(hud), nullptr);
    EXPECT_NE(dynamic_cast<BRTGlassTheme *>(theme("BRTGlassTheme")), nullptr);
    EXPECT_NE(dynamic_cast<BRTFlatDarkTheme *>(theme("BRTFlatDarkTheme")), nullptr);
    EXPECT_NE(dynamic_cast<BRTGrayTheme *>(theme("BRTGrayTheme")), nullptr);
    EXPECT_NE(dynamic_cast<BRTLightGrayTheme *>(theme("BRTLightGrayTheme")), nullptr);
    EXPECT_NE(dynamic_cast<BRTWhiteTheme *>(theme("BRTWhiteTheme")), nullptr);
    EXPECT_EQ(dynamic_cast<BRTGrayTheme *>(theme("BRTGlassTheme")), nullptr);
}

// A missing key finds nothing until a default key is set, and then the default theme answers for
// it. A null key behaves the same way. Clearing the default with a null string switches the
// fallback off again.
TEST(BRTThemeManager, anUnknownKeyFallsBackToTheDefaultKeyOnlyWhileOneIsSet)
{
    EXPECT_EQ(theme("NoSuchTheme"), nullptr);
    EXPECT_EQ(themeForKey(QString()), nullptr);
    BRTThemeManager::setKeyOfDefaultThemeKey(QStringLiteral("BRTWhiteTheme"));
    EXPECT_EQ(BRTThemeManager::keyOfDefaultTheme(), QStringLiteral("BRTWhiteTheme"));
    EXPECT_EQ(theme("NoSuchTheme"), theme("BRTWhiteTheme"));
    EXPECT_EQ(themeForKey(QString()), theme("BRTWhiteTheme"));
    // The default key lives in global state, so it is cleared here to keep later tests unaffected.
    BRTThemeManager::setKeyOfDefaultThemeKey(QString());
    EXPECT_EQ(theme("NoSuchTheme"), nullptr);

    // The empty key is a key like any other; a null key names no theme. A
    // registration cannot be undone, so this one happens in a child process
    // (started afresh, as the application's threads make forking unsafe).
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the empty key finds its theme and the null key still finds
    // nothing. std::_Exit skips the exit handlers and destructors of the child.
    EXPECT_EXIT(
        {
            auto underEmptyKey = std::make_shared<BRTWhiteTheme>();
            BRTThemeManager::sharedThemeManager().setThemeForKey(underEmptyKey, QStringLiteral(""));
            const bool found = themeForKey(QStringLiteral("")) == underEmptyKey.get();
            std::_Exit(found && themeForKey(QString()) == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Registering under a used key replaces the theme there. A null theme or a null key throws
// ProgrammerError and leaves the registration unchanged.
TEST(BRTThemeManager, registeringUnderAUsedKeyReplacesTheThemeAndNullIsAProgrammerError)
{
    BRTThemeManager &manager = BRTThemeManager::sharedThemeManager();
    auto replacement = std::make_shared<BRTWhiteTheme>();
    manager.setThemeForKey(replacement, QStringLiteral("BRTGrayTheme"));
    EXPECT_EQ(theme("BRTGrayTheme"), replacement.get());
    // Puts a gray theme back under its key, so later tests still find a BRTGrayTheme there.
    manager.setThemeForKey(std::make_shared<BRTGrayTheme>(), QStringLiteral("BRTGrayTheme"));
    EXPECT_NE(dynamic_cast<BRTGrayTheme *>(theme("BRTGrayTheme")), nullptr);

    EXPECT_THROW(manager.setThemeForKey(nullptr, QStringLiteral("BRTGrayTheme")), ProgrammerError);
    EXPECT_THROW(manager.setThemeForKey(std::make_shared<BRTGrayTheme>(), QString()), ProgrammerError);
    // Both failed registrations left the gray theme restored before them.
    EXPECT_NE(dynamic_cast<BRTGrayTheme *>(theme("BRTGrayTheme")), nullptr);
}

TEST(BRTAbstractTheme, answersWithSystemColoursAndWidenedAlphas)
{
    const BRTAbstractTheme abstract;
    // Each row gives a mask with the fill, text colour and alpha expected for it.
    struct Case { ThemeStateMask mask; QColor fill; QColor text; double alpha; };
    // Bit 1 gives disabled text and alpha 0.2, and bit 4 gives the highlight fill. For example,
    // mask 5 is 1 | 4, so it gets the highlight fill together with disabled text and 0.2. Mask 12
    // has bit 4 set and answers like mask 4.
    const Case cases[] = {
        {0, sys(SystemColor::ControlBackground), sys(SystemColor::ControlText), Widened06},
        {1, sys(SystemColor::ControlBackground), sys(SystemColor::DisabledControlText), Widened02},
        {4, sys(SystemColor::ControlHighlight), sys(SystemColor::ControlText), Widened06},
        {5, sys(SystemColor::ControlHighlight), sys(SystemColor::DisabledControlText), Widened02},
        {12, sys(SystemColor::ControlHighlight), sys(SystemColor::ControlText), Widened06},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mask);
        expectColor(abstract.fillColorForStateMask(c.mask), c.fill, "fill");
        expectColor(abstract.textColorForBackgroundStyleStateMask(BackgroundStyle::Light, c.mask), c.text, "text");
        EXPECT_EQ(abstract.alphaValueForStateMask(c.mask), c.alpha);
        expectColor(abstract.strokeColorForStateMask(c.mask), sys(SystemColor::ControlShadow), "stroke");
        EXPECT_EQ(abstract.gradientForStateMask(c.mask), nullptr);
        EXPECT_EQ(abstract.gradientAngleForStateMask(c.mask), 90);
    }
    // With the dark background style an enabled state gets full alpha 1.0, while the light style
    // gives 0.6.
    EXPECT_EQ(abstract.alphaValueForBackgroundStyleStateMask(BackgroundStyle::Dark, 0), 1.0);
    EXPECT_EQ(abstract.alphaValueForBackgroundStyleStateMask(BackgroundStyle::Dark, 1), Widened02);
    EXPECT_EQ(abstract.alphaValueForBackgroundStyleStateMask(BackgroundStyle::Light, 0), Widened06);
    EXPECT_EQ(abstract.backgroundStyle(), BackgroundStyle::Light);
    EXPECT_FALSE(abstract.applyShadows());
}

TEST(BRTAbstractTheme, shadowsByBackgroundStyle)
{
    const BRTAbstractTheme abstract;
    // Shadows are compared as colour, offset and blur radius.
    EXPECT_EQ(abstract.focusRing(), Shadow(Qt::white, QPointF(0, 0), 3));
    EXPECT_EQ(abstract.dropShadow(), Shadow(Qt::black, QPointF(0, -1), 2));
    EXPECT_EQ(abstract.dropShadowForBackgroundStyle(BackgroundStyle::Light), Shadow(Qt::black, QPointF(0, -1), 2));
    EXPECT_EQ(abstract.dropShadowForBackgroundStyle(BackgroundStyle::Dark), Shadow(Qt::white, QPointF(0, -1), 2));
    // The raised background style has no drop shadow at all.
    EXPECT_EQ(abstract.dropShadowForBackgroundStyle(BackgroundStyle::Raised), std::nullopt);
}

TEST(BRTBuiltInThemes, lightThemesDifferInGradientFillAndSideLines)
{
    const QColor shadow70 = withAlpha(sys(SystemColor::ControlShadow), 0.7);
    const QColor none;
    struct Case { const char *theme; ThemeStateMask mask; Kind gradient; QColor fill; Kind sides; };
    // The gray theme picks the light gray bar when bit 2 is set, as in masks 2 and 6, and the gray
    // bar otherwise. Bit 4 adds the 70 % shadow fill. The glass theme keeps its glass bar for
    // every mask. Light gray and white answer the same for every mask shown.
    const Case cases[] = {
        {"BRTGrayTheme", 0, Kind::GrayBar, none, Kind::BorderSide},
        {"BRTGrayTheme", 1, Kind::GrayBar, none, Kind::BorderSide},
        {"BRTGrayTheme", 2, Kind::LightGrayBar, none, Kind::BorderSide},
        {"BRTGrayTheme", 4, Kind::GrayBar, shadow70, Kind::BorderSide},
        {"BRTGrayTheme", 5, Kind::GrayBar, shadow70, Kind::BorderSide},
        {"BRTGrayTheme", 6, Kind::LightGrayBar, shadow70, Kind::BorderSide},
        {"BRTGrayTheme", 8, Kind::GrayBar, none, Kind::BorderSide},
        {"BRTGrayTheme", 12, Kind::GrayBar, shadow70, Kind::BorderSide},
        {"BRTGlassTheme", 0, Kind::GlassBar, none, Kind::BorderSide},
        {"BRTGlassTheme", 2, Kind::GlassBar, none, Kind::BorderSide},
        {"BRTGlassTheme", 4, Kind::GlassBar, shadow70, Kind::BorderSide},
        {"BRTGlassTheme", 8, Kind::GlassBar, none, Kind::BorderSide},
        {"BRTLightGrayTheme", 0, Kind::LightGrayBar, sys(SystemColor::LightGray), Kind::None},
        {"BRTLightGrayTheme", 5, Kind::LightGrayBar, sys(SystemColor::LightGray), Kind::None},
        {"BRTLightGrayTheme", 12, Kind::LightGrayBar, sys(SystemColor::LightGray), Kind::None},
        {"BRTWhiteTheme", 0, Kind::None, Qt::white, Kind::None},
        {"BRTWhiteTheme", 6, Kind::None, Qt::white, Kind::None},
        {"BRTWhiteTheme", 12, Kind::None, Qt::white, Kind::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " mask " + std::to_string(c.mask));
        const BRTTheme *t = theme(c.theme);
        ASSERT_NE(t, nullptr);
        expectGradient(t->gradientForStateMask(c.mask), c.gradient, 1, "gradient");
        expectColor(t->fillColorForStateMask(c.mask), c.fill, "fill");
        expectGradient(t->borderSideGradientForStateMask(c.mask), c.sides, 1, "sides");
        expectColor(t->textColorForBackgroundStyleStateMask(BackgroundStyle::Light, c.mask),
                    sys(c.mask & 1 ? SystemColor::DisabledControlText : SystemColor::ControlText), "text");
        EXPECT_EQ(t->backgroundStyle(), BackgroundStyle::Light);
    }
}

TEST(BRTBuiltInThemes, darkThemesAnswerFromTheirOwnColourSet)
{
    const QColor white = sys(SystemColor::White);
    const QColor darkGray = sys(SystemColor::DarkGray);
    const QColor stroke = QColor::fromRgbF(0.749f, 0.761f, 0.788f);
    const QColor dark = QColor::fromRgbF(0.141f, 0.141f, 0.141f);
    const QColor light = QColor::fromRgbF(0.941f, 0.941f, 0.941f);
    struct Case {
        const char *theme; ThemeStateMask mask; double alpha; double strokeAlpha; QColor fill;
        Kind gradient; Kind complex; QColor text;
    };
    const double a2 = Widened02, a6 = Widened06;
    // Masks 4, 8 and 12 use the light fill and pressed gradients, while bit 1 drops alpha to 0.2
    // throughout. The HUD's mask 0 differs from the flat dark theme in alpha 0.7 and a glossy main
    // gradient.
    const Case cases[] = {
        {"BRTFlatDarkTheme", 0, a6, 1.0, withAlpha(dark, a6), Kind::FlatNormal, Kind::GlossyNormal, white},
        {"BRTFlatDarkTheme", 1, a2, a2, withAlpha(dark, a2), Kind::FlatNormal, Kind::GlossyNormal, withAlpha(Qt::white, a2)},
        {"BRTFlatDarkTheme", 2, a6, a6, withAlpha(dark, a6), Kind::FlatNormal, Kind::GlossyNormal, darkGray},
        {"BRTFlatDarkTheme", 4, a6, 1.0, withAlpha(light, a6), Kind::FlatPressed, Kind::GlossyPressed, darkGray},
        {"BRTFlatDarkTheme", 5, a2, a2, withAlpha(dark, a2), Kind::FlatNormal, Kind::GlossyNormal, withAlpha(Qt::white, a2)},
        {"BRTFlatDarkTheme", 6, a6, a6, withAlpha(dark, a6), Kind::FlatNormal, Kind::GlossyPressed, darkGray},
        {"BRTFlatDarkTheme", 8, a6, 1.0, withAlpha(light, a6), Kind::FlatPressed, Kind::GlossyPressed, white},
        {"BRTFlatDarkTheme", 12, a6, 1.0, withAlpha(light, a6), Kind::FlatPressed, Kind::GlossyPressed, darkGray},
        {"BRTHUDTheme", 0, 0.7, double(0.7f), withAlpha(dark, 0.7), Kind::GlossyNormal, Kind::GlossyNormal, white},
        {"BRTHUDTheme", 1, a2, a2, withAlpha(dark, a2), Kind::FlatNormal, Kind::GlossyNormal, withAlpha(Qt::white, a2)},
        {"BRTHUDTheme", 2, a6, a6, withAlpha(dark, a6), Kind::FlatNormal, Kind::GlossyNormal, darkGray},
        {"BRTHUDTheme", 4, a6, 1.0, withAlpha(light, a6), Kind::GlossyPressed, Kind::GlossyPressed, darkGray},
        {"BRTHUDTheme", 5, a2, a2, withAlpha(dark, a2), Kind::FlatNormal, Kind::GlossyNormal, withAlpha(Qt::white, a2)},
        {"BRTHUDTheme", 6, a6, a6, withAlpha(dark, a6), Kind::FlatNormal, Kind::GlossyPressed, darkGray},
        {"BRTHUDTheme", 8, a6, 1.0, withAlpha(light, a6), Kind::GlossyPressed, Kind::GlossyPressed, white},
        {"BRTHUDTheme", 12, a6, 1.0, withAlpha(light, a6), Kind::GlossyPressed, Kind::GlossyPressed, darkGray},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " mask " + std::to_string(c.mask));
        const BRTTheme *t = theme(c.theme);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->alphaValueForStateMask(c.mask), c.alpha);
        expectColor(t->strokeColorForStateMask(c.mask), withAlpha(stroke, c.strokeAlpha), "stroke");
        expectColor(t->fillColorForStateMask(c.mask), c.fill, "fill");
        // The new gradients carry the state's alpha on their first stop, so the row's alpha is
        // passed on.
        expectGradient(t->gradientForStateMask(c.mask), c.gradient, c.alpha, "gradient");
        expectGradient(t->complexGradientForStateMask(c.mask), c.complex, c.alpha, "complex");
        expectGradient(t->borderSideGradientForStateMask(c.mask), Kind::BorderSide, 1, "sides");
        expectColor(t->textColorForBackgroundStyleStateMask(BackgroundStyle::Dark, c.mask), c.text, "text");
        expectColor(t->darkStrokeColorForStateMask(c.mask), withAlpha(dark, 0.5), "dark stroke");
        expectColor(t->selectedTextColorForBackgroundStyleStateMask(BackgroundStyle::Dark, c.mask), white, "sel");
        EXPECT_EQ(t->backgroundStyle(), BackgroundStyle::Dark);
    }
    // The dark-style alpha rule of the abstract theme holds over the HUD's.
    EXPECT_EQ(theme("BRTHUDTheme")->alphaValueForBackgroundStyleStateMask(BackgroundStyle::Dark, 0), 1.0);
    // In the light style, mask 0 gets the HUD's own 0.7.
    EXPECT_EQ(theme("BRTHUDTheme")->alphaValueForBackgroundStyleStateMask(BackgroundStyle::Light, 0), 0.7);
    EXPECT_FALSE(theme("BRTHUDTheme")->applyShadows());
}

TEST(BRTBuiltInThemes, newGradientsAreNewOnEachCallPresetsAreShared)
{
    const BRTTheme *dark = theme("BRTFlatDarkTheme");
    // A gradient built anew is a fresh object on every call, so two calls never compare equal.
    EXPECT_NE(dark->gradientForStateMask(0), dark->gradientForStateMask(0));
    const BRTTheme *gray = theme("BRTGrayTheme");
    // Masks 2 and 6 both answer the light gray bar preset, which is one shared object.
    EXPECT_EQ(gray->gradientForStateMask(2), gray->gradientForStateMask(6));
}

// Qt's own gradient drops one of two stops at one location; the hard steps
// of the glass bar and the glossy gradients must survive into the pixels.
TEST(BRTBuiltInThemes, hardStepsShowInThePixels)
{
    // Paints the gradient down a 1 by 100 image, over black, and returns the pixels.
    auto rowsOf = [](const GradientRef &gradient) {
        QImage image(1, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        gradient->drawInRect(painter, QRectF(0, 0, 1, 100), -90); // start at the top
        painter.end();
        return image;
    };
    struct Case { const char *theme; ThemeStateMask mask; bool complex; int jumpAtLeast; };
    // The minimum jumps are the least red difference each gradient must show at its step.
    const Case cases[] = {{"BRTGlassTheme", 0, false, 14}, {"BRTFlatDarkTheme", 0, true, 5}, {"BRTHUDTheme", 4, false, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.theme);
        const BRTTheme *t = theme(c.theme);
        const QImage image = rowsOf(c.complex ? t->complexGradientForStateMask(c.mask) : t->gradientForStateMask(c.mask));
        // Only the red channel is read. Rows 49 and 50 straddle the middle of the image, with row
        // 48 just above.
        const int above = qRed(image.pixel(0, 48)), atStep = qRed(image.pixel(0, 49)), below = qRed(image.pixel(0, 50));
        // The jump across the middle must be large, while rows 48 to 49 differ by at most 2. A
        // blended ramp in place of a hard step would fail one of these checks.
        const int step = std::abs(below - atStep);
        EXPECT_GE(step, c.jumpAtLeast) << above << " " << atStep << " " << below;
        EXPECT_LE(std::abs(atStep - above), 2);
    }
}
