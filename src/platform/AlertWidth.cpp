/*
 * Widens a message box by adding to its grid layout an empty row as wide as its bold title plus
 * the allowance; a box without a grid layout is left as it is.
 */
#include "tabwright/platform/AlertWidth.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace tabwright {

void AlertWidth::fitToTitle(QMessageBox &alert)
{
    auto *grid = qobject_cast<QGridLayout *>(alert.layout());
    if (!grid)
        return;
    // Title bars mostly draw their text bold in the title font.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(alert.windowTitle()) + TitleBarAllowance;
    // A new last row spanning every column lets the spacer set the grid's minimum width without
    // moving any existing item.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace tabwright
