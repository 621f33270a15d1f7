/*
 * A pop-up cell built on the flat button cell. It adds the theme key and highlight mode to the
 * archive and draws a non-empty title centred in the plain text colour.
 */
#include "tabwright/BRTAppKit/BRTTPopUpButton/BRTTPopUpButtonCell.h"

#include "tabwright/platform/KeyedArchive.h"

using namespace tabwright;

namespace {

const QString ThemeKeyKey = QStringLiteral("themeKey");
const QString HighlightModeKey = QStringLiteral("highlightBgMode");

} // namespace

BRTTPopUpButtonCell::BRTTPopUpButtonCell()
{
    setHighlightsBy(CellMaskBit::ChangeGray | CellMaskBit::ChangeBackground);
}

BRTTPopUpButtonCell::BRTTPopUpButtonCell(const QCborMap &coder)
{
    // Platform settings are read first, then the theme key and mode. finishDecoding() comes last
    // because it reads the decoded bordered flag and mask.
    decodePlatformSettings(coder);
    setThemeKey(coder.value(ThemeKeyKey).toString());
    setHighlightBackgroundMode(KeyedArchive::decodeUInt64ForKey(coder, HighlightModeKey));
    finishDecoding(coder);
}

void BRTTPopUpButtonCell::encodeWithCoder(QCborMap &coder) const
{
    encodePlatformSettings(coder);
    if (!themeKey().isNull())
        coder.insert(ThemeKeyKey, themeKey());
    KeyedArchive::encodeUInt64ForKey(coder, HighlightModeKey, highlightBackgroundMode());
}

BRTTPopUpButtonCell BRTTPopUpButtonCell::copy() const
{
    BRTTPopUpButtonCell copy(*this);
    // The copy keeps every setting except the border sides.
    copy.setBorderSideMask(0);
    return copy;
}

QRectF BRTTPopUpButtonCell::drawTitleWithFrame(QPainter &painter, const QRectF &frame, const QWidget *view) const
{
    if (!title().isEmpty())
        drawPlainTitle(painter, title(), frame, QColor(), view);
    // The whole frame is returned, even when the title is empty and nothing was drawn.
    return frame;
}
