// Fitting table columns to their content: every given column of a table takes
// the width that its widest cell needs, over every row of the model. The
// header's own text does not count and no margin is added; the header's
// minimum and maximum section sizes still bound the result. Stateless.
#pragma once

#include <QList>

class QTableView;

namespace BRTTableViewExtensionCat {

// `tableColumns` are logical column indexes of the table's model; an index
// that is not a column of the table is skipped. The row count is read once.
// Cells drawn by a QStyledItemDelegate (or a subclass) are measured as the
// delegate's display text in the cell's font, which sizes a million rows in
// well under a second; cells of any other delegate are asked for their size
// hint one by one.
void adjustWidthForTableColumns(QTableView &self, const QList<int> &tableColumns);

} // namespace BRTTableViewExtensionCat
