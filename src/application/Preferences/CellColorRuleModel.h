// The rule list of the cell colour pane over the rules manager: a check box
// column that switches a rule on and off, the rule's name and a swatch of its
// colour. Ticking a rule stores the list and recolours every document.
// Rows are reordered by an internal drag of two rules or more; names are
// edited in the rule editor only.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QImage>

#include <optional>

#include "tabwright/platform/IndexSet.h"

class CSVRulesManager;

class CellColorRuleModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ActiveColumn = 0, NameColumn = 1, ColorColumn = 2, ColumnCount = 3 };
    static inline const QString DragType = QStringLiteral("application/x-tabwright-DRAGGING_TYPE_CellColorOrdering");
    static constexpr int SwatchHeight = 16;

    explicit CellColorRuleModel(CSVRulesManager *manager, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    // The swatch column draws pictures of this width.
    void setSwatchWidth(int width);

    // Dragging: the rows being dragged are remembered until the drop (or
    // the next drag); a drag of fewer than two rules is refused.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // Whether the remembered rules may drop into the gap before `row`, and
    // the move itself (refused with nothing remembered or row -1).
    bool validateDrop(qint64 row) const;
    bool acceptDrop(qint64 row);
    const std::optional<tabwright::IndexSet> &indexesOfMovedRows() const { return m_indexesOfMovedRows; }
    bool beginDrag(const tabwright::IndexSet &rows);

    // The rules changed under the model (added, edited, removed).
    void reload();

private:
    QImage swatch(const QColor &color) const;

    CSVRulesManager *m_manager;
    int m_swatchWidth = 60;
    std::optional<tabwright::IndexSet> m_indexesOfMovedRows;
    mutable QHash<QRgb, QImage> m_swatches; // of the current width
};
