// Fills a pop-up with the table columns a command can work on: one item per
// editable column in visible order, titled with its header title, carrying
// the column's identifier (its storage index in decimal) as item data.
#pragma once

#include "tabwright/application/Document/CSVTableColumn.h"

class QComboBox;

namespace ColumnPopUp {

// Appends the items; the caller empties the pop-up first when it should.
void addEditableColumns(QComboBox *popUp, const CSVTableColumnArray &columns);
// Selects the item whose data is `identifier`; false (selection unchanged)
// when there is none.
bool selectItemWithIdentifier(QComboBox *popUp, const QString &identifier);

} // namespace ColumnPopUp
