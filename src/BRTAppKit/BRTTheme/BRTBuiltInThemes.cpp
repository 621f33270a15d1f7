/*
 * Defines four light themes, which mostly swap in preset bar gradients and a pressed tint, and the
 * flat dark and HUD themes, which build their own colours and gradients. The dark colours and
 * gradients take their alpha from the receiver's alphaValueForStateMask, so the HUD override of it
 * changes every colour that the HUD inherits from the flat dark theme.
 */
#include "tabwright/BRTAppKit/BRTTheme/BRTBuiltInThemes.h"

#include "tabwright/AppKitExtensions/GradientExtensions/BRTNSGradientExtensions.h"
#include "tabwright/platform/SystemColors.h"

using namespace tabwright;

namespace {

// Either bit suppresses the flat dark pressed look, which PressedOrOn turns on.
constexpr ThemeStateMask DisabledOrInactive = ThemeState::Disabled | ThemeState::WindowInactive;
constexpr ThemeStateMask PressedOrOn = ThemeState::Pressed | ThemeState::On;

// Drawing constants are single-precision values; they are used widened.
QColor rgb(float red, float green, float blue, double alpha)
{
    return QColor::fromRgbF(red, green, blue, float(alpha));
}

QColor white(float value)
{
    return QColor::fromRgbF(value, value, value);
}

// A handle to a shared preset: the registry of presets owns it.
GradientRef preset(GradientType type)
{
    // An aliasing constructor with an empty owner gives a handle that owns nothing and never
    // deletes the preset, so the handles from two calls for one type compare equal.
    return GradientRef(GradientRef(), BRTNSGradientExtensions::gradientByType(type));
}

constexpr GradientType GrayBar = 0;
constexpr GradientType GlassBar = 2;
constexpr GradientType LightGrayBar = 100;

} // namespace

GradientRef borderSideGradient()
{
    return std::make_shared<const Gradient>(
        Gradient{{white(0.99f), 0.0}, {white(0.46f), 0.5}, {white(0.88f), 1.0}});
}

// Light themes ----------------------------------------------------------

// The gray and glass themes tint a pressed control with the control shadow.
static QColor translucentShadowWhenPressed(ThemeStateMask mask)
{
    // An unpressed state gets an invalid colour, which means no fill is drawn.
    if (!(mask & ThemeState::Pressed))
        return {};
    QColor color = systemColor(SystemColor::ControlShadow);
    color.setAlphaF(0.7f);
    return color;
}

QColor BRTGrayTheme::fillColorForStateMask(ThemeStateMask mask) const
{
    return translucentShadowWhenPressed(mask);
}

GradientRef BRTGrayTheme::gradientForStateMask(ThemeStateMask mask) const
{
    // In an inactive window the bar uses the light gray preset, whatever the other bits are.
    return preset(mask & ThemeState::WindowInactive ? LightGrayBar : GrayBar);
}

GradientRef BRTGrayTheme::borderSideGradientForStateMask(ThemeStateMask) const
{
    return borderSideGradient();
}

QColor BRTLightGrayTheme::fillColorForStateMask(ThemeStateMask) const
{
    return systemColor(SystemColor::LightGray);
}

GradientRef BRTLightGrayTheme::gradientForStateMask(ThemeStateMask) const
{
    return preset(LightGrayBar);
}

QColor BRTGlassTheme::fillColorForStateMask(ThemeStateMask mask) const
{
    return translucentShadowWhenPressed(mask);
}

GradientRef BRTGlassTheme::gradientForStateMask(ThemeStateMask) const
{
    return preset(GlassBar);
}

GradientRef BRTGlassTheme::borderSideGradientForStateMask(ThemeStateMask) const
{
    return borderSideGradient();
}

QColor BRTWhiteTheme::fillColorForStateMask(ThemeStateMask) const
{
    return systemColor(SystemColor::White);
}

// Flat dark -------------------------------------------------------------

BackgroundStyle BRTFlatDarkTheme::backgroundStyle() const
{
    return BackgroundStyle::Dark;
}

QColor BRTFlatDarkTheme::strokeColorForStateMask(ThemeStateMask mask) const
{
    // The stroke is opaque for an active, enabled control. Mask 2 (inactive) gets the receiver's
    // alpha, which is 0.6 here, and mask 1 gets 0.2.
    return rgb(0.749f, 0.761f, 0.788f, mask & DisabledOrInactive ? alphaValueForStateMask(mask) : 1.0);
}

QColor BRTFlatDarkTheme::darkStrokeColorForStateMask(ThemeStateMask) const
{
    return rgb(0.141f, 0.141f, 0.141f, 0.5);
}

QColor BRTFlatDarkTheme::fillColorForStateMask(ThemeStateMask mask) const
{
    const double alpha = alphaValueForStateMask(mask);
    // The light fill needs Pressed or On with neither Disabled nor WindowInactive set: mask 4
    // gives the light colour at 0.6, while mask 6 falls to the dark colour.
    if (!(mask & DisabledOrInactive) && (mask & PressedOrOn))
        return rgb(0.941f, 0.941f, 0.941f, alpha);
    return rgb(0.141f, 0.141f, 0.141f, alpha);
}

GradientRef BRTFlatDarkTheme::flatGradient(bool pressed, ThemeStateMask mask) const
{
    const double a = alphaValueForStateMask(mask);
    if (pressed)
        return std::make_shared<const Gradient>(rgb(0.451f, 0.451f, 0.455f, a), rgb(0.318f, 0.318f, 0.318f, a));
    return std::make_shared<const Gradient>(rgb(0.251f, 0.251f, 0.255f, a), rgb(0.118f, 0.118f, 0.118f, a));
}

GradientRef BRTFlatDarkTheme::glossyGradient(bool pressed, ThemeStateMask mask) const
{
    const double a = alphaValueForStateMask(mask);
    if (pressed)
        return std::make_shared<const Gradient>(Gradient{{rgb(0.524f, 0.531f, 0.547f, a), 0.0},
                                                         {rgb(0.445f, 0.453f, 0.469f, a), 0.5},
                                                         {rgb(0.406f, 0.414f, 0.433f, a), 0.5},
                                                         {rgb(0.339f, 0.347f, 0.367f, a), 1.0}});
    return std::make_shared<const Gradient>(Gradient{{rgb(0.324f, 0.331f, 0.347f, a), 0.0},
                                                     {rgb(0.245f, 0.253f, 0.269f, a), 0.5},
                                                     {rgb(0.206f, 0.214f, 0.233f, a), 0.5},
                                                     {rgb(0.139f, 0.147f, 0.167f, a), 1.0}});
}

GradientRef BRTFlatDarkTheme::gradientForStateMask(ThemeStateMask mask) const
{
    return flatGradient(!(mask & DisabledOrInactive) && (mask & PressedOrOn), mask);
}

GradientRef BRTFlatDarkTheme::complexGradientForStateMask(ThemeStateMask mask) const
{
    // Unlike the flat gradient, only Disabled blocks the pressed look here. Mask 10 (On and
    // inactive) gets the unpressed flat gradient but the pressed glossy one.
    return glossyGradient(!(mask & ThemeState::Disabled) && (mask & PressedOrOn), mask);
}

GradientRef BRTFlatDarkTheme::borderSideGradientForStateMask(ThemeStateMask) const
{
    return borderSideGradient();
}

QColor BRTFlatDarkTheme::textColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const
{
    // The checks run in order, so Disabled wins: mask 5 gives white at the disabled alpha, not the
    // pressed colour.
    if (mask & ThemeState::Disabled)
        return rgb(1, 1, 1, alphaValueForStateMask(mask));
    if (mask & ThemeState::Pressed)
        return selectedTextBackgroundColorForBackgroundStyleStateMask(style, mask);
    if (mask & ThemeState::WindowInactive)
        return systemColor(SystemColor::DarkGray);
    return systemColor(SystemColor::White);
}

QColor BRTFlatDarkTheme::selectedTextColorForBackgroundStyleStateMask(BackgroundStyle, ThemeStateMask) const
{
    return systemColor(SystemColor::White);
}

QColor BRTFlatDarkTheme::selectedTextBackgroundColorForBackgroundStyleStateMask(BackgroundStyle, ThemeStateMask) const
{
    return systemColor(SystemColor::DarkGray);
}

// HUD -------------------------------------------------------------------

double BRTHUDTheme::alphaValueForStateMask(ThemeStateMask mask) const
{
    // Only the exact normal state gets 0.7, and any set bit falls back: Pressed gives 0.6 and
    // Disabled gives 0.2. The flat dark colours call this through the receiver, so a HUD control
    // at rest draws at 0.7.
    return mask == 0 ? 0.7 : BRTFlatDarkTheme::alphaValueForStateMask(mask);
}

QColor BRTHUDTheme::strokeColorForStateMask(ThemeStateMask mask) const
{
    // Other masks use the flat dark rule, so an active pressed stroke is opaque.
    if (mask == 0)
        return rgb(0.749f, 0.761f, 0.788f, double(0.7f));
    return BRTFlatDarkTheme::strokeColorForStateMask(mask);
}

GradientRef BRTHUDTheme::gradientForStateMask(ThemeStateMask mask) const
{
    // A disabled or inactive control gets the unpressed flat gradient in this theme's alpha; every
    // other state gets the glossy gradient, pressed when Pressed or On is set.
    if (mask & DisabledOrInactive)
        return BRTFlatDarkTheme::gradientForStateMask(mask);
    return glossyGradient(mask & PressedOrOn, mask);
}

bool BRTHUDTheme::applyShadows() const
{
    return false;
}
