/*
 * Resizes the given header sections to the widths that BRTColumnWidthFitter measures, after
 * dropping indexes outside the model's columns and adding a pixel for the grid line.
 */
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtensionCat.h"

#include "tabwright/AppKitExtensions/TableViewExtensions/BRTColumnWidthFitter.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

namespace BRTTableViewExtensionCat {

void adjustWidthForTableColumns(QTableView &self, const QList<int> &tableColumns)
{
    const QAbstractItemModel *model = self.model();
    // Without a model there is nothing to measure, and no section changes.
    if (!model)
        return;
    const QModelIndex root = self.rootIndex();
    const int rowCount = model->rowCount(root);
    const int columnCount = model->columnCount(root);
    QHeaderView &header = *self.horizontalHeader();
    // The grid line is drawn inside the cell's right edge.
    const int gridWidth = self.showGrid() ? 1 : 0;

    QList<int> columns;
    for (const int column : tableColumns) {
        if (column >= 0 && column < columnCount)
            columns.append(column);
    }
    const QList<int> widths = BRTColumnWidthFitter(self).widestCellWidths(columns);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // An empty table gets no grid pixel: the fitter answers 0, so the section falls to the
        // header's minimum size.
        const int width = widths[i] + (rowCount > 0 ? gridWidth : 0);
        // The upper limit is never below the minimum, so std::clamp keeps low <= high even when
        // the maximum section size is set lower.
        header.resizeSection(columns[i], std::clamp(width, header.minimumSectionSize(),
                                                    std::max(header.minimumSectionSize(), header.maximumSectionSize())));
    }
}

} // namespace BRTTableViewExtensionCat
