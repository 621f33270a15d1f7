// The rule by which a level indicator of the rating style always draws as
// highlighted; the rating control of the component library asks it before
// it paints its stars.
#pragma once

namespace BRTExtension {

enum class LevelIndicatorStyle { Relevancy = 0, ContinuousCapacity = 1, DiscreteCapacity = 2, Rating = 3 };

// Whether a cell draws as highlighted: always for the rating style, else as
// its own state says.
constexpr bool isHighlighted(LevelIndicatorStyle style, bool highlighted)
{
    return style == LevelIndicatorStyle::Rating || highlighted;
}

} // namespace BRTExtension
