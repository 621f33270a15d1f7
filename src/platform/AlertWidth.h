// Window managers draw an alert's title in its title bar beside an icon and
// buttons, and cut off what does not fit; a message box sizes itself by its
// texts alone. This widens an alert until its whole title fits.
#pragma once


class QMessageBox;

namespace tabwright {

namespace AlertWidth {

// The room left beside the title for the title bar's icon and buttons.
inline constexpr int TitleBarAllowance = 160;

// Makes `alert` (not shown yet, its title set) at least as wide as its title
// drawn bold in the title font, plus the allowance.
void fitToTitle(QMessageBox &alert);

} // namespace AlertWidth

} // namespace tabwright
