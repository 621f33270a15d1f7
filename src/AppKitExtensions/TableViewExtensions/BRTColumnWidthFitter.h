// Finds the width the widest cell of table columns needs, as each column's
// delegate would size it, over every row. Plain text cells are not all
// measured: each is first bounded from above from its characters' advances,
// and only those whose bound can beat the widest width found are measured.
// The widths are exactly those of measuring every cell. Columns of a model
// that offers its texts (BRTColumnTextSource) are read together, row batch
// by row batch, straight from the model's storage. Made for one fitting pass
// over columns of one view, which it borrows.
#pragma once

#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTextAdvanceMeasure.h"

#include <QList>
#include <QLocale>
#include <QModelIndex>
#include <QStyleOptionViewItem>

#include <vector>

class QTableView;

class BRTColumnWidthFitter
{
public:
    explicit BRTColumnWidthFitter(const QTableView &view);

    // What the widest cell of each of `columns` (columns of the view's model)
    // needs, text margins included, in the order given; 0 for every column
    // when the table has no rows.
    QList<int> widestCellWidths(const QList<int> &columns);
    // How many texts were measured and cells asked for their size so far;
    // what the bounds spare shows here.
    qsizetype measuredCount() const { return m_measuredCount; }

private:
    class WidestLineSearch;

    // Reads a column through data(): plain text cells go to `search`, the
    // others are asked for their size; answers the widest of those.
    int readThroughModel(int column, WidestLineSearch &search, std::vector<QString> &texts);

    const QTableView &m_view;
    const QLocale m_locale;
    BRTTextAdvanceMeasure m_textMeasure;
    const int m_textMargins;
    QStyleOptionViewItem m_option;
    qsizetype m_measuredCount = 0;
};
