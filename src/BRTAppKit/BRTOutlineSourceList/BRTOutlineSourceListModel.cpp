/*
 * Caches the client's tree for a Qt tree view: each Node holds one client item, its place under
 * its parent and whether it is expandable, and its children are read from the list's data source
 * only when first asked for. reload() drops the whole cache inside a model reset, and
 * rereadChildrenIfChanged() drops one node's children inside a row removal, so the view never
 * holds indexes into freed nodes. Every index carries its Node as the internal pointer, which
 * nodeOf() reads back. Drag and drop is passed on to the data source, and the last drop answer is
 * kept for the list to read.
 */
#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceListModel.h"

#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceList.h"

#include <QMimeData>

#include <algorithm>
#include <climits>

using namespace tabwright;

BRTOutlineSourceListModel::BRTOutlineSourceListModel(BRTOutlineSourceList *list) : QAbstractItemModel(list), m_list(list)
{
}

// The data source is fetched from the list on each call, so a data source swapped on the list is
// seen here without notifying the model.
BRTOutlineSourceListDataSource *BRTOutlineSourceListModel::dataSource() const
{
    return m_list->dataSource();
}

void BRTOutlineSourceListModel::reload()
{
    beginResetModel();
    m_root.children.clear();
    m_root.childrenRead = false;
    // Root is read at once so the group set below can be built from its children.
    readChildren(&m_root);
    m_topLevelItems.clear();
    for (const auto &group : m_root.children)
        m_topLevelItems.insert(group->item);
    endResetModel();
}

void BRTOutlineSourceListModel::readChildren(Node *node) const
{
    if (node->childrenRead)
        return;
    // Marked as read even when there is no data source, so the node stays empty until a reload or
    // reread clears the flag.
    node->childrenRead = true;
    node->children.clear();
    BRTOutlineSourceListDataSource *source = dataSource();
    if (!source)
        return;
    // Bounded to the int range because rows are ints; a negative count reads as none.
    const qint64 count = qBound(qint64(0), source->sourceListNumberOfChildrenOfItem(m_list, node->item), qint64(INT_MAX));
    // Reservation is capped so a huge claimed count does not allocate up front; the loop still
    // grows the vector as real children arrive.
    node->children.reserve(size_t(qMin<qint64>(count, 1 << 20)));
    for (qint64 i = 0; i < count; ++i) {
        BRTSourceListItem item = source->sourceListChildOfItem(m_list, i, node->item);
        if (!item)
            break;
        auto child = std::make_unique<Node>();
        child->item = item;
        child->parent = node;
        child->row = int(i);
        // Root's level is -1, so groups get level 0, which the list treats as a group row.
        child->level = node->level + 1;
        // Asked once per child and cached; rowCount and hasChildren answer from this flag.
        child->expandable = source->sourceListIsItemExpandable(m_list, item);
        node->children.push_back(std::move(child));
    }
}

void BRTOutlineSourceListModel::rereadChildrenIfChanged(const QModelIndex &index)
{
    Node *node = index.isValid() && index.model() == this ? nodeOf(index) : nullptr;
    BRTOutlineSourceListDataSource *source = dataSource();
    if (!node || !node->childrenRead || !source)
        return;
    // The same list: as many children, each the same item, and (as a null
    // child ends a list) no further child after them.
    const qint64 count = std::max<qint64>(0, source->sourceListNumberOfChildrenOfItem(m_list, node->item));
    const size_t cached = node->children.size();
    // Example: cached A, B and the client now answers 3 children A, B, C: the first two match, but
    // child 2 is C and not null, so the cache is dropped and 3 children are read on the next
    // request. If child 2 were null, the list would count as unchanged.
    bool same = size_t(count) >= cached;
    for (size_t i = 0; same && i < cached; ++i)
        same = source->sourceListChildOfItem(m_list, qint64(i), node->item) == node->children[i]->item;
    if (same && size_t(count) > cached)
        same = !source->sourceListChildOfItem(m_list, qint64(cached), node->item);
    if (same)
        return;
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    node->childrenRead = false;
}

BRTOutlineSourceListModel::Node *BRTOutlineSourceListModel::nodeOrRoot(const QModelIndex &index) const
{
    return index.isValid() ? nodeOf(index) : &m_root;
}

BRTSourceListItem BRTOutlineSourceListModel::itemOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? nodeOf(index)->item : nullptr;
}

int BRTOutlineSourceListModel::levelOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? nodeOf(index)->level : -1;
}

QModelIndex BRTOutlineSourceListModel::indexOfItem(BRTSourceListItem item) const
{
    if (!item)
        return {};
    // Searches only nodes already read, never asking the client, so an item under a node not yet
    // read is not found.
    std::vector<const Node *> pending{&m_root};
    while (!pending.empty()) {
        const Node *node = pending.back();
        pending.pop_back();
        for (const auto &child : node->children) {
            if (child->item == item)
                return createIndex(child->row, 0, child.get());
            pending.push_back(child.get());
        }
    }
    return {};
}

QModelIndex BRTOutlineSourceListModel::index(int row, int column, const QModelIndex &parent) const
{
    Node *node = nodeOrRoot(parent);
    readChildren(node);
    if (column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex BRTOutlineSourceListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    Node *parent = nodeOf(child)->parent;
    // Groups report the invalid index as parent, matching the root's role as the top level.
    return parent == &m_root ? QModelIndex() : createIndex(parent->row, 0, parent);
}

int BRTOutlineSourceListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    Node *node = nodeOrRoot(parent);
    // A node that is not expandable reports no rows without asking the data source.
    if (node != &m_root && !node->expandable)
        return 0;
    readChildren(node);
    return int(node->children.size());
}

bool BRTOutlineSourceListModel::hasChildren(const QModelIndex &parent) const
{
    const Node *node = nodeOrRoot(parent);
    // Root is answered from the cache, so it has no children before the first reload.
    return node == &m_root ? !node->children.empty() : node->expandable;
}

QVariant BRTOutlineSourceListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !dataSource() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // Not cached: each display or edit request asks the client again.
    return dataSource()->sourceListObjectValueForItem(m_list, nodeOf(index)->item);
}

bool BRTOutlineSourceListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !dataSource() || role != Qt::EditRole)
        return false;
    dataSource()->sourceListSetObjectValueForItem(m_list, value, nodeOf(index)->item);
    // Always reports success once the client has the value; the signal makes the view redraw the
    // row.
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags BRTOutlineSourceListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (!nodeOf(index)->expandable)
        flags |= Qt::ItemNeverHasChildren;
    BRTSourceListItem item = nodeOf(index)->item;
    if (m_list->outlineViewShouldSelectItem(item))
        flags |= Qt::ItemIsSelectable;
    if (m_list->outlineViewShouldEditItem(item))
        flags |= Qt::ItemIsEditable;
    return flags;
}

QMimeData *BRTOutlineSourceListModel::mimeData(const QModelIndexList &indexes) const
{
    if (!dataSource())
        return nullptr;
    QList<BRTSourceListItem> items;
    for (const QModelIndex &index : indexes) {
        if (index.isValid() && index.column() == 0)
            items.append(nodeOf(index)->item);
    }
    auto data = std::make_unique<QMimeData>();
    // When the client refuses, the unique_ptr frees the mime data and null starts no drag;
    // otherwise the caller owns it.
    if (!dataSource()->sourceListWriteItemsToPasteboard(m_list, items, data.get()))
        return nullptr;
    return data.release();
}

bool BRTOutlineSourceListModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                                const QModelIndex &parent) const
{
    // The answer is kept so the list can act on the data source's chosen action; the proposed
    // action and column are not passed on.
    m_lastValidatedAction = dataSource() ? dataSource()->sourceListValidateDrop(m_list, data, itemOf(parent), row)
                                         : Qt::IgnoreAction;
    return m_lastValidatedAction != Qt::IgnoreAction;
}

bool BRTOutlineSourceListModel::dropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                             const QModelIndex &parent)
{
    return dataSource() && dataSource()->sourceListAcceptDrop(m_list, data, itemOf(parent), row);
}
