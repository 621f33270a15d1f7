// The six themes the registry holds. Four light themes that mostly supply bar
// gradients, and two dark ones with their own colours: the flat dark theme
// and its translucent HUD variant, whose alpha reaches every colour it
// inherits because those colours ask the receiver for their alpha.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTAbstractTheme.h"

class BRTGrayTheme : public BRTAbstractTheme
{
public:
    QColor fillColorForStateMask(ThemeStateMask mask) const override;
    GradientRef gradientForStateMask(ThemeStateMask mask) const override;
    GradientRef borderSideGradientForStateMask(ThemeStateMask mask) const override;
};

class BRTLightGrayTheme : public BRTAbstractTheme
{
public:
    QColor fillColorForStateMask(ThemeStateMask mask) const override;
    GradientRef gradientForStateMask(ThemeStateMask mask) const override;
};

// Fills and side lines as the gray theme, the glass bar for every state.
class BRTGlassTheme : public BRTAbstractTheme
{
public:
    QColor fillColorForStateMask(ThemeStateMask mask) const override;
    GradientRef gradientForStateMask(ThemeStateMask mask) const override;
    GradientRef borderSideGradientForStateMask(ThemeStateMask mask) const override;
};

class BRTWhiteTheme : public BRTAbstractTheme
{
public:
    QColor fillColorForStateMask(ThemeStateMask mask) const override;
};

class BRTFlatDarkTheme : public BRTAbstractTheme
{
public:
    BackgroundStyle backgroundStyle() const override;
    QColor strokeColorForStateMask(ThemeStateMask mask) const override;
    QColor darkStrokeColorForStateMask(ThemeStateMask mask) const override;
    QColor fillColorForStateMask(ThemeStateMask mask) const override;
    GradientRef gradientForStateMask(ThemeStateMask mask) const override;
    GradientRef complexGradientForStateMask(ThemeStateMask mask) const override;
    GradientRef borderSideGradientForStateMask(ThemeStateMask mask) const override;
    QColor textColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const override;
    QColor selectedTextColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const override;
    QColor selectedTextBackgroundColorForBackgroundStyleStateMask(BackgroundStyle style,
                                                                  ThemeStateMask mask) const override;

protected:
    // The gradients both dark themes hand out, in the receiver's alpha.
    GradientRef flatGradient(bool pressed, ThemeStateMask mask) const;
    GradientRef glossyGradient(bool pressed, ThemeStateMask mask) const;
};

class BRTHUDTheme : public BRTFlatDarkTheme
{
public:
    double alphaValueForStateMask(ThemeStateMask mask) const override;
    QColor strokeColorForStateMask(ThemeStateMask mask) const override;
    GradientRef gradientForStateMask(ThemeStateMask mask) const override;
    bool applyShadows() const override;
};

// The three-stop grey of the lines along a control's sides; new on each call.
GradientRef borderSideGradient();
