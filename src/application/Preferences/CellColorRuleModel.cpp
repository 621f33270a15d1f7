/*
 * Serves the rules manager's list to a table view, reading every rule anew through the manager on
 * each call, so the rows stay in step with it. A tick in the check box column comes back through
 * setData, which switches the rule and tells the manager. Reordering runs in steps: mimeData
 * records the dragged rows through beginDrag, the view asks canDropMimeData for each gap, and
 * dropMimeData moves the recorded rows with the manager and resets the model. Swatch pictures are
 * drawn once per colour at the current width and cached.
 */
#include "tabwright/application/Preferences/CellColorRuleModel.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Preferences/PreferencesStrings.h"
#include "tabwright/platform/StringsTable.h"

#include <QMimeData>

#include <utility>

using namespace tabwright;

CellColorRuleModel::CellColorRuleModel(CSVRulesManager *manager, QObject *parent)
    : QAbstractTableModel(parent)
    , m_manager(manager)
{
}

int CellColorRuleModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: child indexes have no rows, and the top level has one row per rule.
    return parent.isValid() ? 0 : int(m_manager->numberOfRules());
}

int CellColorRuleModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CellColorRuleModel::data(const QModelIndex &index, int role) const
{
    // The row check covers a view asking for a row after the manager lost rules but before reload
    // has reset the model.
    if (!index.isValid() || index.row() >= m_manager->numberOfRules())
        return {};
    // Fetched on every call; the model keeps no rules of its own.
    const CSVRulesManager::Rule rule = m_manager->ruleAtIndex(index.row());
    switch (index.column()) {
    case ActiveColumn:
        if (role == Qt::CheckStateRole)
            return rule->isActive() ? Qt::Checked : Qt::Unchecked;
        break;
    case NameColumn:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return rule->name();
        break;
    case ColorColumn:
        // The colour column carries only its picture, no text.
        if (role == Qt::DecorationRole)
            return swatch(rule->cellColor());
        break;
    default:
        break;
    }
    return {};
}

QVariant CellColorRuleModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ActiveColumn:
        return preferencesText("CellColorPrefColumnActive");
    case NameColumn:
        return preferencesText("CellColorPrefColumnName");
    case ColorColumn:
        return preferencesText("CellColorPrefColumnColor");
    default:
        return {};
    }
}

Qt::ItemFlags CellColorRuleModel::flags(const QModelIndex &index) const
{
    // The invalid index is the root; its drop flag lets rows be dropped into the gaps of the list,
    // while rule cells carry no drop flag.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Not user-checkable: the pane ticks a rule's box on a click alone, and
    // a checkable item would also tick on Space.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool CellColorRuleModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != ActiveColumn || role != Qt::CheckStateRole
        || index.row() >= m_manager->numberOfRules())
        return false;
    // Any state other than Qt::Checked, partial included, switches the rule off.
    m_manager->ruleAtIndex(index.row())->setActive(value.toInt() == Qt::Checked);
    // Called after setActive, so the manager works from the new state.
    m_manager->rulesDidChanged();
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void CellColorRuleModel::setSwatchWidth(int width)
{
    // Clamped so no picture has zero width: 0 or -5 both become 1.
    width = qMax(width, 1);
    // An unchanged width keeps the cache and notifies no view.
    if (width == m_swatchWidth)
        return;
    m_swatchWidth = width;
    // The cache is keyed by colour alone, so pictures of the old width must go before any new one
    // is drawn.
    m_swatches.clear();
    // Covers column 2 of rows 0 to n-1; with no rules there is no row to name.
    if (rowCount() > 0)
        emit dataChanged(index(0, ColorColumn), index(rowCount() - 1, ColorColumn), {Qt::DecorationRole});
}

QImage CellColorRuleModel::swatch(const QColor &color) const
{
    // Keyed by the colour's ARGB value, so colours with equal rgba share one picture.
    const QRgb key = color.rgba();
    auto cached = m_swatches.constFind(key);
    // Only a miss draws; the cache is mutable, so this const method may insert.
    if (cached == m_swatches.constEnd())
        cached = m_swatches.insert(key, BRTExtension::colorImageWithSize(color, QSizeF(m_swatchWidth, SwatchHeight)));
    return *cached;
}

QStringList CellColorRuleModel::mimeTypes() const
{
    return {DragType};
}

bool CellColorRuleModel::beginDrag(const IndexSet &rows)
{
    // One rule or none leaves nothing to reorder, and an empty selection nothing to move.
    if (m_manager->numberOfRules() < 2 || rows.isEmpty())
        return false;
    // Replaces rows left from an earlier drag that never dropped.
    m_indexesOfMovedRows = rows;
    return true;
}

QMimeData *CellColorRuleModel::mimeData(const QModelIndexList &indexes) const
{
    // The view passes one index per selected cell, so each row of a three-column selection is
    // added for every cell.
    IndexSet rows;
    for (const QModelIndex &index : indexes)
        rows.addIndex(index.row());
    // A drag is begun by the view; remembering its rows is the model's part.
    if (!const_cast<CellColorRuleModel *>(this)->beginDrag(rows))
        return nullptr;
    auto *data = new QMimeData;
    // The payload is empty: the format marks the drag as this model's, and the rows themselves
    // stay in m_indexesOfMovedRows.
    data->setData(DragType, QByteArray());
    return data;
}

bool CellColorRuleModel::validateDrop(qint64 row) const
{
    // A gap is refused when the row it precedes is itself being moved: moving row 2, the gap
    // before row 2 is refused, the one before row 3 is allowed.
    return m_indexesOfMovedRows && row >= 0 && !m_indexesOfMovedRows->containsIndex(row);
}

bool CellColorRuleModel::acceptDrop(qint64 row)
{
    if (!m_indexesOfMovedRows || row < 0)
        return false;
    // A full reset rather than a row move, since the moved rows may be scattered.
    beginResetModel();
    // std::exchange empties the remembered rows before the move, so a second drop without a new
    // drag is refused.
    m_manager->moveRulesToIndex(*std::exchange(m_indexesOfMovedRows, std::nullopt), row);
    endResetModel();
    // Told after the reset, once the views hold the new order.
    m_manager->rulesDidChanged();
    return true;
}

bool CellColorRuleModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                         const QModelIndex &parent) const
{
    // Only between rows: a drop onto a rule comes with row -1.
    return data && data->hasFormat(DragType) && !parent.isValid() && validateDrop(row);
}

bool CellColorRuleModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    // The drop checks again what canDropMimeData checks, so no drop the checks refuse ever moves
    // rules.
    return canDropMimeData(data, action, row, column, parent) && acceptDrop(row);
}

void CellColorRuleModel::reload()
{
    // An empty reset: views read rowCount and data from the manager again. The swatch cache stays,
    // being keyed by colour.
    beginResetModel();
    endResetModel();
}
