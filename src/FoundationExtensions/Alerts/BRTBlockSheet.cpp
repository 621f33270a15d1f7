#include "tabwright/FoundationExtensions/Alerts/BRTBlockSheet.h"

#include <utility>

void BRTExtension::beginSheetModalForWindowDidEndBlock(QDialog *sheet, QWidget *window,
                                                       SheetPresenter::DidEnd didEndBlock)
{
    SheetPresenter::beginSheet(sheet, window, std::move(didEndBlock));
}
