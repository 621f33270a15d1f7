// The button of the bar above the table in the duplicate rows view, which
// leads back to all rows. A free function over the BRTContainerBox that the
// document window owns and colours.
#pragma once

class BRTContainerBox;
class QPushButton;

namespace DuplicateRowsBar {

// The object name of the bar's button.
inline constexpr char EndButtonName[] = "endShowDuplicateRowsButton";

// The bar's button, made on first use at the end of the box's row (a box
// without contents gets a row with the explanation first).
QPushButton *endButton(BRTContainerBox *bar);

} // namespace DuplicateRowsBar
