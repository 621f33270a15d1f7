// Beginning any custom sheet with a completion that receives the code the
// sheet ended with (by convention the tag of the pressed button, 1 = OK).
// The sheet is hidden when it ends; the caller keeps owning it.
#pragma once

#include "tabwright/platform/SheetPresenter.h"

class QDialog;
class QWidget;

namespace BRTExtension {

void beginSheetModalForWindowDidEndBlock(QDialog *sheet, QWidget *window, tabwright::SheetPresenter::DidEnd didEndBlock);

} // namespace BRTExtension
