// A node of a source list's item tree: title, identifier, icon, badge and an
// ordered list of children that the node owns. The parent link is weak and is
// cleared when the node is removed, so a removed node never reaches a freed
// parent. Every structural change and every title change is announced to the
// root's delegate and then as a notification on the default centre.
// Nodes are always held by `std::shared_ptr`; create them with `create()`.
#pragma once

#include "tabwright/platform/Error.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

class BRTOutlineSourceListItem;
using BRTOutlineSourceListItemPtr = std::shared_ptr<BRTOutlineSourceListItem>;

inline const QString BRTOutlineSourceListItemDidAddEntryNotification =
    QStringLiteral("BRTOutlineSourceListItemDidAddEntryNotification");
inline const QString BRTOutlineSourceListItemDidRemoveEntryNotification =
    QStringLiteral("BRTOutlineSourceListItemDidRemoveEntryNotification");
inline const QString BRTOutlineSourceListItemAttributesChangedEntryNotification =
    QStringLiteral("BRTOutlineSourceListItemAttributesChangedEntryNotification");

// Hears the changes of every node of a tree when set on its root. Every
// method is optional: the defaults do nothing.
class BRTOutlineSourceListItemDelegate
{
public:
    virtual ~BRTOutlineSourceListItemDelegate() = default;
    virtual void outlineSourceListItemDidAddEntry(BRTOutlineSourceListItem *parent,
                                                  BRTOutlineSourceListItem *child, qsizetype index)
    {
        Q_UNUSED(parent) Q_UNUSED(child) Q_UNUSED(index)
    }
    virtual void outlineSourceListItemDidRemoveEntry(BRTOutlineSourceListItem *parent,
                                                     BRTOutlineSourceListItem *child, qsizetype index)
    {
        Q_UNUSED(parent) Q_UNUSED(child) Q_UNUSED(index)
    }
    virtual void outlineSourceListItemAttributesChanged(BRTOutlineSourceListItem *item) { Q_UNUSED(item) }
};

class BRTOutlineSourceListItem : public std::enable_shared_from_this<BRTOutlineSourceListItem>
{
public:
    using Predicate = std::function<bool(const BRTOutlineSourceListItem &)>;
    static constexpr qsizetype NotFound = std::numeric_limits<qint64>::max();

    static BRTOutlineSourceListItemPtr create();
    static BRTOutlineSourceListItemPtr create(const QString &title);
    static BRTOutlineSourceListItemPtr create(const QString &title, const QString &identifier);
    virtual ~BRTOutlineSourceListItem() = default;

    QString title() const { return m_title; }
    void setTitle(const QString &title); // announces on every call
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString &identifier) { m_identifier = identifier; }
    QImage icon() const { return m_icon; }
    void setIcon(const QImage &icon) { m_icon = icon; }
    qint64 badgeValue() const { return m_badgeValue; }
    void setBadgeValue(qint64 value) { m_badgeValue = value; }
    // Null when the node is a root or its parent is gone.
    BRTOutlineSourceListItem *parent() const { return m_parent.lock().get(); }
    void setParent(BRTOutlineSourceListItem *parent);
    BRTOutlineSourceListItemDelegate *delegate() const { return m_delegate; }
    void setDelegate(BRTOutlineSourceListItemDelegate *delegate) { m_delegate = delegate; }
    const QList<BRTOutlineSourceListItemPtr> &children() const { return m_children; }
    void setChildren(const QList<BRTOutlineSourceListItemPtr> &children) { m_children = children; }

    bool hasBadge() const { return m_badgeValue >= 0; }
    bool hasChildren() const { return !m_children.isEmpty(); }
    bool hasIcon() const { return !m_icon.isNull(); }

    BRTOutlineSourceListItem *rootObject();
    qsizetype countOfChildren() const { return m_children.size(); }
    BRTOutlineSourceListItemPtr childAtIndex(qsizetype index) const;
    qsizetype indexOfChild(const BRTOutlineSourceListItem *child) const;
    BRTOutlineSourceListItemPtr childWithIdentifier(const QString &identifier) const;
    bool isDescendantOfNode(const BRTOutlineSourceListItem *node) const;
    bool isDescendantOfNodeInArray(const QList<BRTOutlineSourceListItemPtr> &nodes) const;

    // The matching descendants, level by level inside each subtree: first the
    // matching direct children, then each child's own result in child order.
    QList<BRTOutlineSourceListItemPtr> filteredFlatObjectTree(const Predicate &predicate) const;
    template <class T>
    QList<BRTOutlineSourceListItemPtr> filteredFlatObjectTreeOfClass(const Predicate &predicate) const
    {
        return filteredFlatObjectTree([&predicate](const BRTOutlineSourceListItem &item) {
            return dynamic_cast<const T *>(&item) && predicate(item);
        });
    }
    static QList<BRTOutlineSourceListItemPtr> minimumNodeCoverFromNodesInArray(
        const QList<BRTOutlineSourceListItemPtr> &nodes);

    // Announced changes. Indexes outside the children raise NSRangeException
    // before anything changes; adding a node under itself or one of its
    // descendants raises NSInvalidArgumentException.
    void addChild(const BRTOutlineSourceListItemPtr &child);
    void insertChildAtIndex(const BRTOutlineSourceListItemPtr &child, qsizetype index);
    void removeChildAtIndex(qsizetype index);
    void removeChild(const BRTOutlineSourceListItem *child);
    void removeChildren(const QList<BRTOutlineSourceListItemPtr> &children);
    void removeAllChildren();

    // Silent changes.
    void silentAddChild(const BRTOutlineSourceListItemPtr &child);
    void silentInsertChildAtIndex(const BRTOutlineSourceListItemPtr &child, qsizetype index);
    void setParentForTree();

    // Keyed archive of title, identifier, icon (PNG bytes), children and
    // badge value. Decoding answers null for anything malformed and makes
    // the nodes as setters would, each title announced before its
    // children's; parents and delegate are not archived (send
    // setParentForTree to the decoded root). A tree deeper than 256 levels
    // below its root is refused both ways: archiving it answers an empty
    // array and KeyedArchive::NestedTooDeep.
    QByteArray archivedData(tabwright::Error *error = nullptr) const;
    static BRTOutlineSourceListItemPtr unarchived(const QByteArray &data);

    // A new node with this node's title, identifier, icon, badge and
    // delegate; no children and no parent.
    virtual BRTOutlineSourceListItemPtr copy() const;

protected:
    BRTOutlineSourceListItem() = default;
    virtual BRTOutlineSourceListItemPtr makeEmpty() const { return create(); }

private:
    friend struct BRTOutlineSourceListItemCoder;
    void checkCanAdopt(const BRTOutlineSourceListItemPtr &child) const;
    void announceAdd(BRTOutlineSourceListItem *child, qsizetype index);

    QString m_title;
    QString m_identifier;
    QImage m_icon;
    qint64 m_badgeValue = -1;
    std::weak_ptr<BRTOutlineSourceListItem> m_parent;
    BRTOutlineSourceListItemDelegate *m_delegate = nullptr;
    QList<BRTOutlineSourceListItemPtr> m_children;
};

Q_DECLARE_METATYPE(BRTOutlineSourceListItemPtr)
