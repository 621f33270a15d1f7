/*
 * Helpers for trees held in a QAbstractItemModel, where each node is a column-0 index and the root
 * is the invalid index. An index path lists the rows from the top level down to a node.
 * collectDescendants walks the tree depth-first, adding each node before its children. A pluggable
 * leaf test decides where the walk stops: by default a node without children, and for a
 * BRTTreeController its leafKeyPath when one is set. The controller functions take the model from
 * the controller's selection model, and they read and change that selection.
 */
#include "tabwright/FoundationExtensions/Trees/BRTTreeExtensions.h"

#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QItemSelectionModel>
#include <QMetaObject>
#include <QObject>

#include <algorithm>

using namespace tabwright;

bool BRTExtensions::hasMembersOfClass(const QSet<QObject *> &set, const QMetaObject &metaObject)
{
    // QMetaObject::inherits counts the class itself, so direct instances match. Null members are
    // skipped.
    return std::any_of(set.begin(), set.end(),
                       [&](const QObject *member) { return member && member->metaObject()->inherits(&metaObject); });
}

QList<QObject *> BRTExtensions::membersOfClass(const QSet<QObject *> &set, const QMetaObject &metaObject)
{
    QList<QObject *> members;
    for (QObject *member : set) {
        if (member && member->metaObject()->inherits(&metaObject))
            members.append(member);
    }
    return members;
}

qint64 BRTNSIndexPath_Extensions::firstIndex(const BRTIndexPath &self)
{
    // An empty path gives NotFound instead of raising, unlike lastIndex.
    return self.isEmpty() ? NotFound : self.first();
}

qint64 BRTNSIndexPath_Extensions::lastIndex(const BRTIndexPath &self)
{
    if (self.isEmpty())
        ProgrammerError::raise(QStringLiteral("NSRangeException"), QStringLiteral("The index path is empty"));
    return self.last();
}

BRTIndexPath BRTNSIndexPath_Extensions::indexPathByIncrementingLastIndex(const BRTIndexPath &self)
{
    BRTIndexPath path = self;
    // Under C++17 the right side is evaluated first, so an empty path raises in lastIndex before
    // last() is touched. For example, [2,5] becomes [2,6].
    path.last() = lastIndex(self) + 1;
    return path;
}

BRTIndexPath BRTNSIndexPath_Extensions::indexPathByReplacingIndexAtPositionWithIndex(const BRTIndexPath &self,
                                                                                     qint64 position, qint64 index)
{
    if (position < 0 || position >= self.size())
        ProgrammerError::raise(QStringLiteral("NSRangeException"),
                               QStringLiteral("Position %1 beyond the index path's length %2")
                                   .arg(position)
                                   .arg(self.size()));
    BRTIndexPath path = self;
    path[position] = index;
    return path;
}

namespace {

using LeafTest = bool (*)(const void *context, const QModelIndex &node);

bool hasNoChildren(const void *, const QModelIndex &node)
{
    return BRTNSTreeNode_Extensions::isLeaf(node);
}

// `controller` must point at a BRTTreeController; flattenedNodes passes itself.
bool isControllerLeaf(const void *controller, const QModelIndex &node)
{
    return static_cast<const BRTTreeController *>(controller)->isLeaf(node);
}

// The walk below a leaf stops, whatever rows the model holds under it.
void collectDescendants(const QAbstractItemModel *model, const QModelIndex &node, QList<QModelIndex> &into,
                        bool groups, bool leaves, LeafTest isLeaf = hasNoChildren, const void *context = nullptr)
{
    const int count = model->rowCount(node);
    for (int row = 0; row < count; ++row) {
        const QModelIndex child = model->index(row, 0, node);
        const bool leaf = isLeaf(context, child);
        // A group that is not collected is still walked, so leafDescendants finds leaves at any
        // depth.
        if (leaf ? leaves : groups)
            into.append(child);
        // With the controller's test, a node that the key path marks as a leaf is not entered,
        // even if the model has rows under it.
        if (!leaf)
            collectDescendants(model, child, into, groups, leaves, isLeaf, context);
    }
}

// The path is taken by value, so the caller's path stays as it was.
BRTIndexPath appended(BRTIndexPath path, qint64 index)
{
    path.append(index);
    return path;
}

} // namespace

BRTIndexPath BRTNSTreeNode_Extensions::indexPath(const QModelIndex &node)
{
    BRTIndexPath path;
    // The walk goes up to the root and puts each row in front. For example, row 1 under top-level
    // row 2 gives [2,1]; the root gives an empty path.
    for (QModelIndex index = node; index.isValid(); index = index.parent())
        path.prepend(index.row());
    return path;
}

bool BRTNSTreeNode_Extensions::isLeaf(const QModelIndex &node)
{
    // The root is never a leaf. Children are asked of column 0, so an index in any column of a row
    // gives the same answer.
    return node.isValid() && !node.model()->hasChildren(node.siblingAtColumn(0));
}

QList<QModelIndex> BRTNSTreeNode_Extensions::descendants(const QAbstractItemModel *model, const QModelIndex &node)
{
    QList<QModelIndex> result;
    collectDescendants(model, node, result, true, true);
    return result;
}

QList<QModelIndex> BRTNSTreeNode_Extensions::groupDescendants(const QAbstractItemModel *model, const QModelIndex &node)
{
    QList<QModelIndex> result;
    collectDescendants(model, node, result, true, false);
    return result;
}

QList<QModelIndex> BRTNSTreeNode_Extensions::leafDescendants(const QAbstractItemModel *model, const QModelIndex &node)
{
    QList<QModelIndex> result;
    collectDescendants(model, node, result, false, true);
    return result;
}

QList<QModelIndex> BRTNSTreeNode_Extensions::siblings(const QModelIndex &node)
{
    QList<QModelIndex> result;
    if (!node.isValid())
        return result;
    const QModelIndex parent = node.parent();
    const int count = node.model()->rowCount(parent);
    // The result includes the node itself as a column-0 index.
    for (int row = 0; row < count; ++row)
        result.append(node.model()->index(row, 0, parent));
    return result;
}

bool BRTNSTreeNode_Extensions::isDescendantOfNode(const QModelIndex &node, const QModelIndex &other)
{
    if (!node.isValid() || (other.isValid() && node.model() != other.model()))
        return false;
    // Every node from the other down to the node's parent must be a group:
    // the descendants end at a leaf.
    const QModelIndex ancestor = other.siblingAtColumn(0);
    // For example, node [0,1,2] with other [0]: the walk visits [0,1], which is not a match, and
    // then [0], which matches.
    for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) {
        if (isLeaf(parent))
            return false;
        if (parent.siblingAtColumn(0) == ancestor)
            return true;
    }
    // The walk reached the top without meeting `other`, which counts only when `other` is the
    // root.
    return !other.isValid();  // every node descends from the root
}

bool BRTNSTreeNode_Extensions::isSiblingOfNode(const QModelIndex &node, const QModelIndex &other)
{
    // A node counts as its own sibling, and so does any column of its row.
    return node.isValid() && other.isValid() && node.model() == other.model() && node.parent() == other.parent();
}

bool BRTNSTreeNode_Extensions::isSiblingOfOrDescendantOfNode(const QModelIndex &node, const QModelIndex &other)
{
    return isSiblingOfNode(node, other) || isDescendantOfNode(node, other);
}

BRTIndexPath BRTNSTreeNode_Extensions::adjacentIndexPath(const QModelIndex &node)
{
    // This is the position just after the node among its siblings: [3,1] gives [3,2]. For the root
    // the path is empty and the call raises.
    return BRTNSIndexPath_Extensions::indexPathByIncrementingLastIndex(indexPath(node));
}

BRTIndexPath BRTNSTreeNode_Extensions::nextSiblingIndexPath(const QModelIndex &node)
{
    const QModelIndex parent = node.parent();
    // This appends after the last sibling. For example, [3,1] under a parent with 5 rows gives
    // [3,5].
    return appended(indexPath(parent), node.model()->rowCount(parent));
}

BRTIndexPath BRTNSTreeNode_Extensions::nextChildIndexPath(const QModelIndex &node)
{
    if (isLeaf(node))
        return nextSiblingIndexPath(node);
    // A group with 4 children at [2] gives [2,4], the position after its last child.
    return appended(indexPath(node), node.model()->rowCount(node.siblingAtColumn(0)));
}

const QAbstractItemModel *BRTTreeController::model() const
{
    return selection->model();
}

QVariant BRTTreeController::representedObject(const QModelIndex &node) const
{
    // The represented object is stored under objectRole in column 0.
    return node.siblingAtColumn(0).data(objectRole);
}

bool BRTTreeController::isLeaf(const QModelIndex &node) const
{
    if (leafKeyPath.isEmpty())
        return BRTNSTreeNode_Extensions::isLeaf(node);
    // With a key path set, the leaf state comes from the object, not from the model's rows.
    return KeyValueCoding::valueForKeyPath(representedObject(node), leafKeyPath).toBool();
}

QList<QModelIndex> BRTNSTreeController::selectedNodes(const BRTTreeController &self)
{
    QList<QModelIndex> nodes;
    // selectedIndexes has one entry for each selected cell, so a row selected across several
    // columns would repeat. It is reduced to one column-0 node.
    for (const QModelIndex &index : self.selection->selectedIndexes()) {
        const QModelIndex node = index.siblingAtColumn(0);
        if (!nodes.contains(node))
            nodes.append(node);
    }
    // Each comparison rebuilds both index paths by walking up to the root.
    std::sort(nodes.begin(), nodes.end(), [](const QModelIndex &a, const QModelIndex &b) {
        return BRTNSTreeNode_Extensions::indexPath(a) < BRTNSTreeNode_Extensions::indexPath(b);
    });
    return nodes;
}

BRTIndexPath BRTNSTreeController::indexPathForInsertion(const BRTTreeController &self)
{
    using namespace BRTNSTreeNode_Extensions;
    const QList<QModelIndex> selected = selectedNodes(self);
    // With nothing selected, the new node goes after the last top-level row.
    if (selected.isEmpty())
        return {self.model()->rowCount()};
    if (selected.size() > 1)
        return adjacentIndexPath(selected.last());
    const QModelIndex node = selected.first();
    if (!self.isLeaf(node))
        return appended(indexPath(node), 0);
    return adjacentIndexPath(node);  // a top-level leaf's parent is the root
}

void BRTNSTreeController::selectNone(const BRTTreeController &self)
{
    self.selection->clearSelection();
}

QList<QModelIndex> BRTNSTreeController::rootNodes(const BRTTreeController &self)
{
    const QAbstractItemModel *model = self.model();
    QList<QModelIndex> nodes;
    for (int row = 0; row < model->rowCount(); ++row)
        nodes.append(model->index(row, 0));
    return nodes;
}

QModelIndex BRTNSTreeController::nodeAtIndexPath(const BRTTreeController &self, const BRTIndexPath &path)
{
    const QAbstractItemModel *model = self.model();
    QModelIndex node;
    // Each row is checked against its parent's row count. Any row out of range gives the root
    // (invalid index), and so does an empty path.
    for (const qint64 row : path) {
        if (row < 0 || row >= model->rowCount(node))
            return {};
        node = model->index(int(row), 0, node);
    }
    return node;
}

QList<QModelIndex> BRTNSTreeController::flattenedNodes(const BRTTreeController &self)
{
    QList<QModelIndex> nodes;
    collectDescendants(self.model(), QModelIndex(), nodes, true, true, isControllerLeaf, &self);
    return nodes;
}

QVariantList BRTNSTreeController::flattenedContent(const BRTTreeController &self)
{
    // Only the top level comes from the model. Deeper objects come from each root object's
    // "descendants" value, so they follow that key and not the model's rows.
    static const QString descendantsKey = QStringLiteral("descendants");
    QVariantList content;
    for (const QModelIndex &root : rootNodes(self)) {
        const QVariant object = self.representedObject(root);
        content.append(object);
        if (!self.isLeaf(root))
            content.append(KeyValue::elements(KeyValueCoding::valueForKey(object, descendantsKey)));
    }
    return content;
}

QModelIndex BRTNSTreeController::treeNodeForObject(const BRTTreeController &self, const QVariant &object)
{
    // Objects are matched by QObject identity, and a value that is no object matches nothing. The
    // search is linear over the flattened tree and returns the first match.
    const QObject *wanted = KeyValue::object(object);
    if (!wanted)
        return {};
    for (const QModelIndex &node : flattenedNodes(self)) {
        if (KeyValue::object(self.representedObject(node)) == wanted)
            return node;
    }
    return {};
}

void BRTNSTreeController::selectParentFromSelection(const BRTTreeController &self)
{
    const QList<QModelIndex> selected = selectedNodes(self);
    if (selected.isEmpty())
        return;
    // The parent is taken from the first selected node in index-path order.
    const QModelIndex parent = selected.first().parent();
    if (!parent.isValid()) {
        selectNone(self);
        return;
    }
    // This replaces the whole selection with the parent's row.
    self.selection->select(parent, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QModelIndex BRTNSTreeController::nextSiblingOfNodeAtIndexPath(const BRTTreeController &self, const BRTIndexPath &path)
{
    if (path.isEmpty())
        return {};
    // Past the last sibling, nodeAtIndexPath finds no row and returns the invalid index.
    return nodeAtIndexPath(self, BRTNSIndexPath_Extensions::indexPathByIncrementingLastIndex(path));
}

QModelIndex BRTNSTreeController::nextSiblingOfNode(const BRTTreeController &self, const QModelIndex &node)
{
    if (!node.isValid())
        return {};
    return nextSiblingOfNodeAtIndexPath(self, BRTNSTreeNode_Extensions::indexPath(node));
}

std::optional<BRTIndexPath> BRTNSTreeController::indexPathToObject(const BRTTreeController &self,
                                                                   const QVariant &object)
{
    const QModelIndex node = treeNodeForObject(self, object);
    if (!node.isValid())
        return std::nullopt;
    return BRTNSTreeNode_Extensions::indexPath(node);
}

QList<BRTIndexPath> BRTNSTreeController::indexPathsToObjects(const BRTTreeController &self,
                                                             const QVariantList &objects)
{
    QList<BRTIndexPath> paths;
    for (const QVariant &object : objects) {
        // Objects not found are left out, so the paths need not match `objects` one to one.
        if (const std::optional<BRTIndexPath> path = indexPathToObject(self, object))
            paths.append(*path);
    }
    return paths;
}
