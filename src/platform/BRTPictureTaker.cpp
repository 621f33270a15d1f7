/*
 * Keeps one picture taker for the whole process and begins its sheets, each a new dialog that
 * starts from the input image.
 */
#include "tabwright/platform/BRTPictureTaker.h"

#include "tabwright/platform/BRTPictureTakerDialog.h"
#include "tabwright/platform/SheetPresenter.h"

using namespace tabwright;

BRTPictureTaker *BRTPictureTaker::pictureTaker()
{
    // Main thread only, like every window; never destroyed.
    static BRTPictureTaker *shared = new BRTPictureTaker;
    return shared;
}

void BRTPictureTaker::beginPictureTakerSheetForWindow(QWidget *window, DidEnd didEnd)
{
    auto *sheet = new BRTPictureTakerDialog(m_inputImage, window);
    m_sheet = sheet;
    // On OK the picture is copied out before the dialog is queued for deletion, so didEnd already
    // sees the output image.
    SheetPresenter::beginSheet(sheet, window, [this, sheet, didEnd](qint64 returnCode) {
        if (returnCode == ReturnOK)
            m_outputImage = sheet->image();
        sheet->deleteLater();
        if (didEnd)
            didEnd(this, int(returnCode));
    });
}
