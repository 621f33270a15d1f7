// The default answers every built-in theme starts from: system colours,
// no gradients, a white focus ring and a black drop shadow.
#pragma once

#include "tabwright/BRTAppKit/BRTTheme/BRTTheme.h"

// Implements every BRTTheme query, so a concrete theme overrides only the answers that differ;
// instances hold no data.
class BRTAbstractTheme : public BRTTheme
{
public:
    BackgroundStyle backgroundStyle() const override;
    tabwright::Shadow focusRing() const override;
    QColor strokeColorForStateMask(ThemeStateMask mask) const override;
    QColor darkStrokeColorForStateMask(ThemeStateMask mask) const override;
    QColor gridColorForStateMask(ThemeStateMask mask) const override;
    QColor fillColorForStateMask(ThemeStateMask mask) const override;
    double gradientAngleForStateMask(ThemeStateMask mask) const override;
    GradientRef gradientForStateMask(ThemeStateMask mask) const override;
    GradientRef complexGradientForStateMask(ThemeStateMask mask) const override;
    GradientRef borderSideGradientForStateMask(ThemeStateMask mask) const override;
    QColor textColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const override;
    QColor selectedTextColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const override;
    QColor selectedTextBackgroundColorForBackgroundStyleStateMask(BackgroundStyle style,
                                                                  ThemeStateMask mask) const override;
    // Disabled gives DisabledAlpha and every other mask gives NormalAlpha; the dark themes take
    // their colour alphas from this.
    double alphaValueForStateMask(ThemeStateMask mask) const override;
    double alphaValueForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const override;
    bool applyShadows() const override;
    tabwright::Shadow dropShadow() const override;
    std::optional<tabwright::Shadow> dropShadowForBackgroundStyle(BackgroundStyle style) const override;

    // Single-precision constants, widened as drawing code has always used them.
    static constexpr double DisabledAlpha = double(0.2f);
    // double(0.6f) is about 0.6000000238 and double(0.2f) is about 0.2000000030, so exact
    // comparisons with the literals 0.6 or 0.2 fail.
    static constexpr double NormalAlpha = double(0.6f);
};
