// The separator and line-ending pop-ups of the dialogs that edit a preset.
// Each item carries its value as tag (separator types 0 comma, 1 semicolon,
// 2 tab; line ends 0 CR LF, 1 CR, 2 LF) in Qt::UserRole, like the encoding
// pop-up. Free functions over a QComboBox the caller owns.
#pragma once

#include <QtGlobal>

class QComboBox;

namespace PresetPopUps {

// Replace the items of `popUp` with the three choices, the first selected.
void fillSeparatorPopUp(QComboBox *popUp);
void fillLineEndingPopUp(QComboBox *popUp);

// Selects the item tagged `tag`; false, and the selection unchanged, when
// no item carries it.
bool selectItemWithTag(QComboBox *popUp, qint64 tag);

// The tag of the selected item, or `fallback` without a selection.
qint64 selectedTag(const QComboBox *popUp, qint64 fallback = 0);

} // namespace PresetPopUps
