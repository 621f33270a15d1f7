// Helpers for the library's tree views over a QAbstractItemModel and its
// QItemSelectionModel. A node is a model index (column 0); the invisible
// root (an invalid index) is the parent of the top-level nodes. An index
// path is the rows from the root. A node is a leaf when its model says it has
// no children (`hasChildren`); a tree controller may instead name a key path
// that answers YES on the represented objects of its leaves, so that an empty
// group stays a group. A node's represented object is its value for the
// controller's role. Everything is computed on demand: flattening walks the
// whole tree, so avoid the object lookups in loops over large trees.
#pragma once

#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QString>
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
// No children, as the node's model says.
bool isLeaf(const QModelIndex &node);
// Depth-first pre-order below the node (the invalid index is the root): each
// child, then that child's descendants unless it is a leaf.
QList<QModelIndex> descendants(const QAbstractItemModel *model, const QModelIndex &node);
QList<QModelIndex> groupDescendants(const QAbstractItemModel *model, const QModelIndex &node);
QList<QModelIndex> leafDescendants(const QAbstractItemModel *model, const QModelIndex &node);
// The children of the node's parent, the node included.
QList<QModelIndex> siblings(const QModelIndex &node);
// Whether the node is among the other's descendants.
bool isDescendantOfNode(const QModelIndex &node, const QModelIndex &other);
bool isSiblingOfNode(const QModelIndex &node, const QModelIndex &other);
bool isSiblingOfOrDescendantOfNode(const QModelIndex &node, const QModelIndex &other);
// Right after the node; after the last sibling; after the last child (a
// leaf: after the last sibling).
BRTIndexPath adjacentIndexPath(const QModelIndex &node);
BRTIndexPath nextSiblingIndexPath(const QModelIndex &node);
BRTIndexPath nextChildIndexPath(const QModelIndex &node);
} // namespace BRTNSTreeNode_Extensions

// A tree controller: the selection over its model, the role under which a
// node holds its represented object, and the key path (on that object) of
// its leaf flag; without a key path a node without children is a leaf.
struct BRTTreeController
{
    QItemSelectionModel *selection = nullptr;
    int objectRole = Qt::UserRole;
    QString leafKeyPath;

    const QAbstractItemModel *model() const;
    QVariant representedObject(const QModelIndex &node) const;
    // The leaf key path's value on the node's represented object.
    bool isLeaf(const QModelIndex &node) const;
};

namespace BRTNSTreeController {
// Where a new object goes: the end of the root level with nothing selected;
// after the last selected node when several are; the first child of a
// selected group; right after a selected leaf.
BRTIndexPath indexPathForInsertion(const BRTTreeController &self);
void selectNone(const BRTTreeController &self);
// The selected nodes (column 0), in tree order.
QList<QModelIndex> selectedNodes(const BRTTreeController &self);
QList<QModelIndex> rootNodes(const BRTTreeController &self);
// Invalid when there is no node at the path.
QModelIndex nodeAtIndexPath(const BRTTreeController &self, const BRTIndexPath &path);
// The root nodes, each followed by its descendants unless it is a leaf.
QList<QModelIndex> flattenedNodes(const BRTTreeController &self);
// The root nodes' objects, each followed by the elements of its own key
// "descendants" unless it is a leaf; an object without that key raises
// "KVO/Undefined Key".
QVariantList flattenedContent(const BRTTreeController &self);
// The first node of flattenedNodes whose represented object is that very
// object (QObject pointers, by address); a value that is no object is the
// object of no node. Invalid when none.
QModelIndex treeNodeForObject(const BRTTreeController &self, const QVariant &object);
// The first selected node's parent becomes the only selection; a top-level
// node's parent is the root, so the selection empties.
void selectParentFromSelection(const BRTTreeController &self);
QModelIndex nextSiblingOfNodeAtIndexPath(const BRTTreeController &self, const BRTIndexPath &path);
QModelIndex nextSiblingOfNode(const BRTTreeController &self, const QModelIndex &node);
// Empty (not found) when the object is not in the tree.
std::optional<BRTIndexPath> indexPathToObject(const BRTTreeController &self, const QVariant &object);
QList<BRTIndexPath> indexPathsToObjects(const BRTTreeController &self, const QVariantList &objects);
} // namespace BRTNSTreeController
