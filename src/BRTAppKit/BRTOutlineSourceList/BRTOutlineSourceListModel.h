// The item model a source list shows: a cache of the client's tree, read
// from its data source at reload and when an item is first expanded, so the
// tree view's many questions never reach the client. Texts, icons and badges
// are asked of the client when a row is drawn. Counts are trusted only as far
// as the children exist: a null child ends its parent's list.
#pragma once

#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceListDataSource.h"

#include <QAbstractItemModel>
#include <QSet>

#include <memory>
#include <vector>

class BRTOutlineSourceListModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct Node
    {
        BRTSourceListItem item = nullptr;
        Node *parent = nullptr;
        int row = 0;
        int level = -1;
        bool childrenRead = false;
        bool expandable = false;
        std::vector<std::unique_ptr<Node>> children;
    };

    explicit BRTOutlineSourceListModel(BRTOutlineSourceList *list);

    // Drops the cache and reads the top level again.
    void reload();
    static Node *nodeOf(const QModelIndex &index) { return static_cast<Node *>(index.internalPointer()); }
    BRTSourceListItem itemOf(const QModelIndex &index) const;
    int levelOf(const QModelIndex &index) const;
    // The index of the first cached node holding `item`; invalid when none.
    QModelIndex indexOfItem(BRTSourceListItem item) const;
    QModelIndex createIndexForNode(Node *node) const { return createIndex(node->row, 0, node); }
    // Whether `item` is one of the top-level items (the groups).
    bool isTopLevelItem(BRTSourceListItem item) const { return item && m_topLevelItems.contains(item); }
    // Reads a node's children now (the tree view asks only when shown).
    void readChildren(Node *node) const;
    // Before an expansion: children read earlier are dropped when the client
    // now answers other ones, so they are read again (a client may fill an
    // item's children only when it is about to expand).
    void rereadChildrenIfChanged(const QModelIndex &index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex & = {}) const override { return 1; }
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The types drops may carry (the list's registered ones).
    void setDraggedTypes(const QStringList &types) { m_draggedTypes = types; }
    QStringList mimeTypes() const override { return m_draggedTypes; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    // The data source's answer to the last drop it was asked about.
    Qt::DropAction lastValidatedAction() const { return m_lastValidatedAction; }
    void forgetValidatedAction() { m_lastValidatedAction = Qt::IgnoreAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }

private:
    Node *nodeOrRoot(const QModelIndex &index) const;
    BRTOutlineSourceListDataSource *dataSource() const;

    BRTOutlineSourceList *m_list;
    mutable Node m_root;
    QSet<BRTSourceListItem> m_topLevelItems;
    QStringList m_draggedTypes;
    mutable Qt::DropAction m_lastValidatedAction = Qt::IgnoreAction;
};
