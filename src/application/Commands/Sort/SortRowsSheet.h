// The sort sheet: the column to sort by, the direction (tag 0 ascending,
// 1 descending) and the kind of comparison (tag 0 text, 1 natural order),
// with Cancel (tag 0) and Sort (tag 1). Direction and kind keep their last
// choice between openings. Owned by the window it is begun on.
#pragma once

#include "tabwright/application/Document/CSVTableColumn.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;

class SortRowsSheet : public QDialog
{
    Q_OBJECT
public:
    explicit SortRowsSheet(QWidget *parent = nullptr);

    QComboBox *sortByColumnPopupButton() const { return m_columnPopUp; }
    void fillColumns(const CSVTableColumnArray &columns);
    // The chosen column's identifier; empty when there is no column.
    QString selectedColumnIdentifier() const;

    qint64 ascendingTag() const;
    void setAscendingTag(qint64 tag);
    qint64 sortTypeTag() const;
    void setSortTypeTag(qint64 tag);

private:
    QComboBox *m_columnPopUp;
    QButtonGroup *m_ascendingMatrix;
    QButtonGroup *m_sortTypeMatrix;
};
