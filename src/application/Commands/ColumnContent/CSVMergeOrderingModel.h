// The entries of the merge sheet's ordering table: one per column to merge,
// {name, identifier}, in the order their fields are joined. The user
// reorders them by dragging entries between others (drag type
// "DRAGGING_TYPE_MERGE_ORDERING"); reordering is not undoable. Owned by the
// merge sheet; filled when the sheet opens and emptied when it ends.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <QAbstractListModel>
#include <QString>

#include <vector>

struct CSVMergeOrderingEntry
{
    QString name;       // the column's header title when the sheet opened
    QString identifier; // its identifier: the storage index in decimal
};

class CSVMergeOrderingModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static inline const QString DragType = QStringLiteral("DRAGGING_TYPE_MERGE_ORDERING");

    using QAbstractListModel::QAbstractListModel;

    const std::vector<CSVMergeOrderingEntry> &entries() const { return m_entries; }
    void setEntries(std::vector<CSVMergeOrderingEntry> entries);

    // Moves the entries at `rows` to the gap before `dropRow`, keeping their
    // order (a drop between rows). Refused with fewer than two entries.
    bool moveEntriesToRow(const tabwright::IndexSet &rows, qint64 dropRow);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

private:
    std::vector<CSVMergeOrderingEntry> m_entries;
    // The rows of the drag under way.
    mutable tabwright::IndexSet m_draggedRows;
};
