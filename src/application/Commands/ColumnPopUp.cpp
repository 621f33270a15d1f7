/*
 * Lists the editable columns in a combo box and selects an item by the identifier stored as its
 * data.
 */
#include "tabwright/application/Commands/ColumnPopUp.h"

#include <QComboBox>

using namespace tabwright;

namespace ColumnPopUp {

void addEditableColumns(QComboBox *popUp, const CSVTableColumnArray &columns)
{
    for (const CSVTableColumnPointer &column : columns) {
        // Non-editable columns get no item, so item indexes need not match column positions.
        if (column->isEditable())
            popUp->addItem(column->title(), column->identifier());
    }
}

bool selectItemWithIdentifier(QComboBox *popUp, const QString &identifier)
{
    const int index = popUp->findData(identifier);
    if (index < 0)
        return false;
    popUp->setCurrentIndex(index);
    return true;
}

} // namespace ColumnPopUp
