// A theme answers, for a state of a control, the colours, gradients, alphas,
// shadows and background style the control draws with. Themes hold no state:
// one instance serves every control. Every query is virtual so that a theme
// derived from another changes the answers it inherits through its own
// overrides (the HUD theme's alpha reaches every colour of the flat dark one).
//
// "No answer" is an invalid QColor, a null gradient or an empty shadow: the
// caller then draws nothing for that part. Preset gradients come back as
// handles to the one shared object (so identity holds); any other gradient is
// new on each call.
#pragma once

#include "tabwright/platform/Gradient.h"
#include "tabwright/platform/Shadow.h"
#include "tabwright/BRTAppKit/BRTTheme/ThemeTypes.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

using GradientRef = std::shared_ptr<const tabwright::Gradient>;

class BRTTheme
{
public:
    virtual ~BRTTheme() = default;

    virtual BackgroundStyle backgroundStyle() const = 0;
    virtual tabwright::Shadow focusRing() const = 0;
    virtual QColor strokeColorForStateMask(ThemeStateMask mask) const = 0;
    virtual QColor darkStrokeColorForStateMask(ThemeStateMask mask) const = 0;
    virtual QColor gridColorForStateMask(ThemeStateMask mask) const = 0;
    virtual QColor fillColorForStateMask(ThemeStateMask mask) const = 0;
    virtual double gradientAngleForStateMask(ThemeStateMask mask) const = 0;
    virtual GradientRef gradientForStateMask(ThemeStateMask mask) const = 0;
    virtual GradientRef complexGradientForStateMask(ThemeStateMask mask) const = 0;
    virtual GradientRef borderSideGradientForStateMask(ThemeStateMask mask) const = 0;
    virtual QColor textColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const = 0;
    virtual QColor selectedTextColorForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const = 0;
    virtual QColor selectedTextBackgroundColorForBackgroundStyleStateMask(BackgroundStyle style,
                                                                          ThemeStateMask mask) const = 0;
    virtual double alphaValueForStateMask(ThemeStateMask mask) const = 0;
    virtual double alphaValueForBackgroundStyleStateMask(BackgroundStyle style, ThemeStateMask mask) const = 0;
    virtual bool applyShadows() const = 0;
    virtual tabwright::Shadow dropShadow() const = 0;
    virtual std::optional<tabwright::Shadow> dropShadowForBackgroundStyle(BackgroundStyle style) const = 0;
};

// Something that carries the registry key of the theme it draws with; an
// empty key names no theme.
class BRTThemedObject
{
public:
    virtual ~BRTThemedObject() = default;
    virtual QString themeKey() const = 0;
    virtual void setThemeKey(const QString &key) = 0;
};
