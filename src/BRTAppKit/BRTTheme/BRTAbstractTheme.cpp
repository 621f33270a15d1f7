/*
 * Supplies the base answer to every theme query: fixed shadows, no gradients, and system colours
 * chosen by at most one state bit, while the other queries ignore the mask. Derived themes replace
 * single answers. Because a query calls alphaValueForStateMask through the receiver, an override
 * of it also reaches the alpha for a non-dark background style.
 */
#include "tabwright/BRTAppKit/BRTTheme/BRTAbstractTheme.h"

#include "tabwright/platform/SystemColors.h"

using namespace tabwright;

BackgroundStyle BRTAbstractTheme::backgroundStyle() const
{
    return BackgroundStyle::Light;
}

Shadow BRTAbstractTheme::focusRing() const
{
    return Shadow(Qt::white, QPointF(0, 0), 3);
}

QColor BRTAbstractTheme::strokeColorForStateMask(ThemeStateMask) const
{
    return systemColor(SystemColor::ControlShadow);
}

QColor BRTAbstractTheme::darkStrokeColorForStateMask(ThemeStateMask) const
{
    return systemColor(SystemColor::ControlDarkShadow);
}

QColor BRTAbstractTheme::gridColorForStateMask(ThemeStateMask) const
{
    return systemColor(SystemColor::Grid);
}

QColor BRTAbstractTheme::fillColorForStateMask(ThemeStateMask mask) const
{
    // Only the Pressed bit is tested: mask 6 (inactive and pressed) gives the highlight colour,
    // and mask 3 gives the background colour.
    return systemColor(mask & ThemeState::Pressed ? SystemColor::ControlHighlight : SystemColor::ControlBackground);
}

double BRTAbstractTheme::gradientAngleForStateMask(ThemeStateMask) const
{
    return 90;
}

GradientRef BRTAbstractTheme::gradientForStateMask(ThemeStateMask) const
{
    // Null for every state, as in the two gradient queries below, so the base theme draws no
    // gradient at all.
    return nullptr;
}

GradientRef BRTAbstractTheme::complexGradientForStateMask(ThemeStateMask) const
{
    return nullptr;
}

GradientRef BRTAbstractTheme::borderSideGradientForStateMask(ThemeStateMask) const
{
    return nullptr;
}

QColor BRTAbstractTheme::textColorForBackgroundStyleStateMask(BackgroundStyle, ThemeStateMask mask) const
{
    // The style is ignored, and of the state bits only Disabled changes the text colour.
    return systemColor(mask & ThemeState::Disabled ? SystemColor::DisabledControlText : SystemColor::ControlText);
}

QColor BRTAbstractTheme::selectedTextColorForBackgroundStyleStateMask(BackgroundStyle, ThemeStateMask) const
{
    return systemColor(SystemColor::SelectedText);
}

QColor BRTAbstractTheme::selectedTextBackgroundColorForBackgroundStyleStateMask(BackgroundStyle, ThemeStateMask) const
{
    return systemColor(SystemColor::SelectedTextBackground);
}

double BRTAbstractTheme::alphaValueForStateMask(ThemeStateMask mask) const
{
    return mask & ThemeState::Disabled ? DisabledAlpha : NormalAlpha;
}

double BRTAbstractTheme::alphaValueForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const
{
    // A dark background stays fully opaque unless the control is disabled, and
    // alphaValueForStateMask is skipped, so an override of it does not apply: Dark with mask 0
    // gives 1.0, while Light with mask 0 gives NormalAlpha.
    if (style == BackgroundStyle::Dark)
        return mask & ThemeState::Disabled ? DisabledAlpha : 1.0;
    return alphaValueForStateMask(mask);
}

bool BRTAbstractTheme::applyShadows() const
{
    return false;
}

Shadow BRTAbstractTheme::dropShadow() const
{
    return Shadow(Qt::black, QPointF(0, -1), 2);
}

std::optional<Shadow> BRTAbstractTheme::dropShadowForBackgroundStyle(BackgroundStyle style) const
{
    switch (style) {
    case BackgroundStyle::Light:
        return Shadow(Qt::black, QPointF(0, -1), 2);
    case BackgroundStyle::Dark:
        return Shadow(Qt::white, QPointF(0, -1), 2);
    default:
        // Raised and Lowered backgrounds get no drop shadow.
        return std::nullopt;
    }
}
