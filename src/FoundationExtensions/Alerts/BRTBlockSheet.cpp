/*
 * Forwards a custom sheet to SheetPresenter::beginSheet, moving the completion in unchanged.
 */
#include "tabwright/FoundationExtensions/Alerts/BRTBlockSheet.h"

#include <utility>

using namespace tabwright;

void BRTExtension::beginSheetModalForWindowDidEndBlock(QDialog *sheet, QWidget *window,
                                                       SheetPresenter::DidEnd didEndBlock)
{
    SheetPresenter::beginSheet(sheet, window, std::move(didEndBlock));
}
