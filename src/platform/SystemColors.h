// The named colours that drawing code asks for by role ("the control's
// shadow", "disabled control text"), mapped once to this desktop: palette
// roles of the application palette, or fixed greys where the desktop has no
// such role. Read at each call, so a palette change shows at the next paint.
#pragma once

#include <QColor>

namespace tabwright {

enum class SystemColor {
    ControlShadow,
    ControlDarkShadow,
    Grid,
    ControlHighlight,
    ControlBackground,
    ControlText,
    DisabledControlText,
    SelectedText,
    SelectedTextBackground,
    AlternateSelectedControl,
    // The background of selected controls in a window that is not in front;
    // also that of the row-number rulers beside tables.
    SecondarySelectedControl,
    White,
    LightGray,
    Gray,
    DarkGray,
};

QColor systemColor(SystemColor name);

} // namespace tabwright
