// Helpers for the library's tree views over a QAbstractItemModel and its
// QItemSelectionModel. A node is a model index (column 0); the invisible
// root (an invalid index) is the parent of the top-level nodes. An index
// path is the rows from the root; a leaf is a node without children. A
// node's represented object is its value for a role the caller names.
// Everything is computed on demand: flattening walks the whole tree, so
// avoid the object lookups in loops over large trees.
#pragma once

#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QVariant>

#include <optional>

class QItemSelectionModel;
struct QMetaObject;
class QObject;

using BRTIndexPath = QList<qint64>;

namespace BRTExtensions {
// Class membership, subclasses included.
bool hasMembersOfClass(const QSet<QObject *> &set, const QMetaObject &metaObject);
QList<QObject *> membersOfClass(const QSet<QObject *> &set, const QMetaObject &metaObject);
} // namespace BRTExtensions

namespace BRTNSIndexPath_Extensions {
// NotFound for an empty path.
qint64 firstIndex(const BRTIndexPath &self);
// An empty path is a programmer error.
qint64 lastIndex(const BRTIndexPath &self);
BRTIndexPath indexPathByIncrementingLastIndex(const BRTIndexPath &self);
// A position at or beyond the length is a programmer error.
BRTIndexPath indexPathByReplacingIndexAtPositionWithIndex(const BRTIndexPath &self, qint64 position, qint64 index);
} // namespace BRTNSIndexPath_Extensions

namespace BRTNSTreeNode_Extensions {
BRTIndexPath indexPath(const QModelIndex &node);
bool isLeaf(const QModelIndex &node);
// Depth-first pre-order below the node (the invalid index is the root).
QList<QModelIndex> descendants(const QAbstractItemModel *model, const QModelIndex &node);
QList<QModelIndex> groupDescendants(const QAbstractItemModel *model, const QModelIndex &node);
QList<QModelIndex> leafDescendants(const QAbstractItemModel *model, const QModelIndex &node);
// The children of the node's parent, the node included.
QList<QModelIndex> siblings(const QModelIndex &node);
bool isDescendantOfNode(const QModelIndex &node, const QModelIndex &other);
bool isSiblingOfNode(const QModelIndex &node, const QModelIndex &other);
bool isSiblingOfOrDescendantOfNode(const QModelIndex &node, const QModelIndex &other);
// Right after the node; after the last sibling; after the last child (a
// leaf: after the last sibling).
BRTIndexPath adjacentIndexPath(const QModelIndex &node);
BRTIndexPath nextSiblingIndexPath(const QModelIndex &node);
BRTIndexPath nextChildIndexPath(const QModelIndex &node);
} // namespace BRTNSTreeNode_Extensions

namespace BRTNSTreeController {
// Where a new object goes: the end of the root level with nothing selected;
// after the last selected node when several are; the first child of a
// selected group; right after a selected leaf.
BRTIndexPath indexPathForInsertion(const QItemSelectionModel *controller);
void selectNone(QItemSelectionModel *controller);
// The selected nodes (column 0), in tree order.
QList<QModelIndex> selectedNodes(const QItemSelectionModel *controller);
QList<QModelIndex> rootNodes(const QAbstractItemModel *model);
// Invalid when there is no node at the path.
QModelIndex nodeAtIndexPath(const QAbstractItemModel *model, const BRTIndexPath &path);
// Every node, each group followed by its descendants.
QList<QModelIndex> flattenedNodes(const QAbstractItemModel *model);
QVariantList flattenedContent(const QAbstractItemModel *model, int role);
// The first node whose represented object is `object` (pointers compare by
// identity); invalid when none.
QModelIndex treeNodeForObject(const QAbstractItemModel *model, const QVariant &object, int role);
// The first selected node's parent becomes the only selection; a top-level
// node's parent is the root, so the selection empties.
void selectParentFromSelection(QItemSelectionModel *controller);
QModelIndex nextSiblingOfNodeAtIndexPath(const QAbstractItemModel *model, const BRTIndexPath &path);
QModelIndex nextSiblingOfNode(const QModelIndex &node);
// Empty (not found) when the object is not in the tree.
std::optional<BRTIndexPath> indexPathToObject(const QAbstractItemModel *model, const QVariant &object, int role);
QList<BRTIndexPath> indexPathsToObjects(const QAbstractItemModel *model, const QVariantList &objects, int role);
} // namespace BRTNSTreeController
