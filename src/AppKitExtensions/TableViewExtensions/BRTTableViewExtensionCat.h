// Fitting table columns to their content: every given column of a table takes
// the width that its widest cell needs, over every row of the model. The
// header's own text does not count and no margin is added; the header's
// minimum and maximum section sizes still bound the result. With grid lines
// shown, the column is one pixel wider than its widest cell: the table draws
// the grid line inside the column, and the cell keeps the rest. Stateless.
#pragma once

#include <QList>

class QTableView;

namespace BRTTableViewExtensionCat {

// `tableColumns` are logical column indexes of the table's model; an index
// that is not a column of the table is skipped.
// Cells drawn by a QStyledItemDelegate (or a subclass) are measured as the
// delegate's display text in the view's font, to the width the delegate's
// size hint gives; cells of any other delegate, or with their own font, icon
// or check box, are asked for their size hint one by one. Text cells that
// cannot be the widest are skipped unmeasured (BRTColumnWidthFitter), and a
// model that offers its texts (BRTColumnTextSource) is read without data(),
// which fits ten columns of a million rows in well under a second.
void adjustWidthForTableColumns(QTableView &self, const QList<int> &tableColumns);

} // namespace BRTTableViewExtensionCat
