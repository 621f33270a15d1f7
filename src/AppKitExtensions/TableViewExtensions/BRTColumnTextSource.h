// What an item model may offer so that a table column can be fitted to its
// texts without asking data() cell by cell: the column's display texts as
// views of text the model already holds, in row order. A model implements it
// next to QAbstractItemModel and is found by dynamic_cast; the views stay
// valid until the model or what it shows changes.
#pragma once

#include <QStringView>

#include <span>

class BRTColumnTextSource
{
public:
    virtual ~BRTColumnTextSource() = default;

    // Whether every row of `column` (of the top level, up to the model's row
    // count) is drawn as exactly its display text: data(Qt::DisplayRole) is
    // a QString, and the font, decoration and check state roles are empty.
    virtual bool columnShowsPlainText(int column) const = 0;
    // The display texts of rows firstRow, firstRow + 1, ... of a column that
    // shows plain text, one per element of `texts`, all within the row count.
    virtual void copyDisplayTexts(int column, int firstRow, std::span<QStringView> texts) const = 0;
};
