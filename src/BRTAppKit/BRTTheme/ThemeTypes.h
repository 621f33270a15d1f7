// Numbers shared by the theme registry, the themes and the themed controls:
// the state a theme is asked about, the sides that get a line, how a pressed
// control shows, and the control settings (cell masks, button types, image
// positions, segment styles) the themed cells keep as the numbers stored in
// archives.
#pragma once

#include <QtGlobal>

// Bits of the state of the thing being drawn; 0 is the normal state.
using ThemeStateMask = quint64;
namespace ThemeState {
inline constexpr ThemeStateMask Disabled = 1;
inline constexpr ThemeStateMask WindowInactive = 2;
inline constexpr ThemeStateMask Pressed = 4; // also highlighted or selected
inline constexpr ThemeStateMask On = 8;
} // namespace ThemeState

// Sides of a control that get a line. Controls are drawn y-down, so the
// side at the drawing rectangle's minimum y is the visual top.
using ThemeBorderSideMask = quint64;
namespace ThemeBorderSide {
inline constexpr ThemeBorderSideMask Left = 1;
inline constexpr ThemeBorderSideMask Right = 2;
inline constexpr ThemeBorderSideMask Top = 4;
inline constexpr ThemeBorderSideMask Bottom = 8;
} // namespace ThemeBorderSide

// How a pressed control paints its background; other values paint none.
using ThemeHighlightBackgroundMode = quint64;
namespace ThemeHighlightBackground {
inline constexpr ThemeHighlightBackgroundMode Fill = 0;
inline constexpr ThemeHighlightBackgroundMode Glow = 1;
inline constexpr ThemeHighlightBackgroundMode Gradient = 2;
} // namespace ThemeHighlightBackground

// The background a cell or theme draws on; theme queries that take one get
// the cell's own.
enum class BackgroundStyle : qint64 { Light = 0, Dark = 1, Raised = 2, Lowered = 3 };

// What a button shows while highlighted (highlightsBy) or in its on state
// (showsStateBy).
using CellMask = quint64;
namespace CellMaskBit {
inline constexpr CellMask Contents = 1;
inline constexpr CellMask PushIn = 2;
inline constexpr CellMask ChangeGray = 4;
inline constexpr CellMask ChangeBackground = 8;
} // namespace CellMaskBit

enum class ButtonType : quint64 {
    MomentaryLight = 0,
    PushOnPushOff = 1,
    Toggle = 2,
    Switch = 3,
    Radio = 4,
    MomentaryChange = 5,
    OnOff = 6,
    MomentaryPushIn = 7,
};

enum class ImagePosition : quint64 { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4, ImageAbove = 5, ImageOverlaps = 6 };

enum class BezelStyle : quint64 { Rounded = 1, RegularSquare = 2, SmallSquare = 10, TexturedRounded = 11, RoundRect = 12, Recessed = 13 };

enum class SegmentStyle : qint64 { Automatic = 0, Rounded = 1, TexturedRounded = 2, RoundRect = 3, TexturedSquare = 4, Capsule = 5, SmallSquare = 6 };

enum class ImageScaling : quint64 { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };

enum class CellState : qint64 { Mixed = -1, Off = 0, On = 1 };
