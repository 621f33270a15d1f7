// The merge sheet: the destination column, the order in which the columns'
// fields are joined (a table the user reorders by dragging), the separator
// (none, one space or a text of the user's) and whether the other source
// columns go. Kept by its command object between uses; prepare() refills it.
#pragma once

#include "tabwright/application/Commands/ColumnContent/CSVMergeOrderingModel.h"
#include "tabwright/application/Document/CSVTableColumn.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListView;

class CSVMergeColumnsSheet : public QDialog
{
    Q_OBJECT
public:
    enum Separator : qint64 { NoSeparator = 0, SpaceSeparator = 1, CustomSeparator = 2 };

    explicit CSVMergeColumnsSheet(QWidget *parent = nullptr);

    // One pop-up item (tag i, the identifier as represented object) and one
    // ordering entry per column, in the given (visible) order.
    void prepare(const CSVTableColumnArray &columns);
    // Drops the ordering entries (the sheet has ended).
    void clearOrdering();
    // Enables the separator text field exactly for the custom separator.
    void mergeSeparatorTypeDidChanged();

    // The storage index of the destination column (NotFound without one).
    qint64 destinationStorageIndex() const;
    // What goes between two fields.
    QString separator() const;
    bool removesSourceColumns() const;

    QComboBox *mergeDestinationColumnPopup() const { return m_destination; }
    QListView *mergeOrderingTableView() const { return m_orderingView; }
    CSVMergeOrderingModel *mergeOrderingArray() const { return m_ordering; }
    QButtonGroup *mergeSeparatorMatrix() const { return m_separator; }
    QLineEdit *mergeSeparatorTextField() const { return m_separatorText; }
    QCheckBox *mergeRemoveSourceColumnsButton() const { return m_removeSources; }

private:
    QComboBox *m_destination;
    QListView *m_orderingView;
    CSVMergeOrderingModel *m_ordering;
    QButtonGroup *m_separator;
    QLineEdit *m_separatorText;
    QCheckBox *m_removeSources;
};
