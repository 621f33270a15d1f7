// The bar above the table in the duplicate rows view: a yellow gradient box
// with a line of explanation and the button that leads back to all rows.
// Free functions over a BRTContainerBox that the document window owns.
#pragma once

class BRTContainerBox;
class QPushButton;

namespace DuplicateRowsBar {

// The object name of the bar's button.
inline constexpr char EndButtonName[] = "endShowDuplicateRowsButton";

// The box's look: a gradient from yellow to light yellow, no left, right or
// top line (the bottom line is left as it is).
void setUpColours(BRTContainerBox *bar);

// The bar's button; made, with the explanation beside it, when the box has
// no contents yet.
QPushButton *endButton(BRTContainerBox *bar);

} // namespace DuplicateRowsBar
