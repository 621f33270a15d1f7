/*
 * Implements a source-list tree node whose children are owned through shared pointers while each
 * child's link back to its parent is weak. Structural edits go through a silent step (bounds
 * check, adoption check, relinking) followed by an announcement: first to the delegate of the root
 * reached from the editing node, then as a notification on the default centre whose user info
 * holds the parent. Archiving is split into two phases. The coder first reads the whole CBOR map
 * into plain values and only then makes nodes, so a malformed archive creates and announces
 * nothing.
 */
#include "tabwright/BRTAppKit/BRTOutlineSourceListItem/BRTOutlineSourceListItem.h"

#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QCborArray>

#include <optional>

using namespace tabwright;

namespace {

const QString RangeException = QStringLiteral("NSRangeException");

void raiseOutOfRange(qsizetype index, qsizetype count)
{
    // The upper bound shown is count - 1. For index 5 among 3 children the message reads "index 5
    // beyond bounds [0 .. 2]".
    ProgrammerError::raise(RangeException,
                           QStringLiteral("index %1 beyond bounds [0 .. %2]").arg(index).arg(count - 1));
}

QVariantMap parentInfo(BRTOutlineSourceListItem *parent)
{
    // shared_from_this requires the parent to be owned by a shared_ptr, which create() ensures.
    // The user info then keeps the parent alive for as long as the notification is held.
    return {{QStringLiteral("parent"), QVariant::fromValue(parent->shared_from_this())}};
}

} // namespace

BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::create()
{
    // Uses plain new because the constructor is protected and std::make_shared cannot reach it.
    return BRTOutlineSourceListItemPtr(new BRTOutlineSourceListItem);
}

BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::create(const QString &title)
{
    auto item = create();
    item->setTitle(title);
    return item;
}

BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::create(const QString &title, const QString &identifier)
{
    auto item = create(title);
    item->setIdentifier(identifier);
    return item;
}

// Announces even when the title is unchanged. The delegate is the root's, not this node's, so a
// node that is not under the delegate's root reaches only the notification.
void BRTOutlineSourceListItem::setTitle(const QString &title)
{
    m_title = title;
    BRTOutlineSourceListItemDelegate *delegate = rootObject()->delegate();
    if (delegate)
        delegate->outlineSourceListItemAttributesChanged(this);
    NotificationCenter::defaultCenter()->postNotificationName(
        BRTOutlineSourceListItemAttributesChangedEntryNotification, this);
}

void BRTOutlineSourceListItem::setParent(BRTOutlineSourceListItem *parent)
{
    // weak_from_this is empty for a node not owned by a shared_ptr, and in that case parent()
    // answers null.
    m_parent = parent ? parent->weak_from_this() : std::weak_ptr<BRTOutlineSourceListItem>();
}

// Follows parent links upward and answers this node itself when it has no parent.
BRTOutlineSourceListItem *BRTOutlineSourceListItem::rootObject()
{
    BRTOutlineSourceListItem *node = this;
    while (BRTOutlineSourceListItem *up = node->parent())
        node = up;
    return node;
}

BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::childAtIndex(qsizetype index) const
{
    if (index < 0 || index >= m_children.size())
        raiseOutOfRange(index, m_children.size());
    return m_children.at(index);
}

// Matches by pointer identity. A miss answers NotFound, so removeChild(nonChild) raises
// NSRangeException in removeChildAtIndex.
qsizetype BRTOutlineSourceListItem::indexOfChild(const BRTOutlineSourceListItem *child) const
{
    for (qsizetype i = 0; i < m_children.size(); ++i) {
        if (m_children.at(i).get() == child)
            return i;
    }
    return NotFound;
}

// QString's == treats a null string and an empty string as equal, which is why isNull is also
// compared. The scan runs from the end, so among duplicate identifiers the last child wins.
BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::childWithIdentifier(const QString &identifier) const
{
    // A missing identifier matches only a missing one, never an empty one.
    for (qsizetype i = m_children.size() - 1; i >= 0; --i) {
        const QString &own = m_children.at(i)->m_identifier;
        if (own == identifier && own.isNull() == identifier.isNull())
            return m_children.at(i);
    }
    return nullptr;
}

// The walk starts at this node, so a node counts as its own descendant. A null node is never
// compared and answers false.
bool BRTOutlineSourceListItem::isDescendantOfNode(const BRTOutlineSourceListItem *node) const
{
    for (const BRTOutlineSourceListItem *up = this; up; up = up->parent()) {
        if (up == node)
            return true;
    }
    return false;
}

bool BRTOutlineSourceListItem::isDescendantOfNodeInArray(const QList<BRTOutlineSourceListItemPtr> &nodes) const
{
    // An empty list answers false.
    return std::any_of(nodes.begin(), nodes.end(),
                       [this](const BRTOutlineSourceListItemPtr &node) { return isDescendantOfNode(node.get()); });
}

// The node itself is never included, and each descendant is tested once. For a root with children
// A (which has child A1) and B, all matching, the result is A, B, A1.
QList<BRTOutlineSourceListItemPtr> BRTOutlineSourceListItem::filteredFlatObjectTree(const Predicate &predicate) const
{
    QList<BRTOutlineSourceListItemPtr> result;
    for (const auto &child : m_children) {
        if (predicate(*child))
            result.append(child);
    }
    for (const auto &child : m_children)
        result.append(child->filteredFlatObjectTree(predicate));
    return result;
}

// Each taken node climbs to its highest ancestor reached through an unbroken chain of parents
// present in the list, dropping the nodes it climbs past. It is kept only if it does not lie under
// a node already kept. For [A1, A] with A1's parent A, A1 climbs to A, A is kept, and the result
// is [A].
QList<BRTOutlineSourceListItemPtr> BRTOutlineSourceListItem::minimumNodeCoverFromNodesInArray(
    const QList<BRTOutlineSourceListItemPtr> &nodes)
{
    QList<BRTOutlineSourceListItemPtr> work = nodes;
    QList<BRTOutlineSourceListItemPtr> result;
    auto indexIn = [&work](const BRTOutlineSourceListItem *node) {
        for (qsizetype i = 0; i < work.size(); ++i) {
            if (work.at(i).get() == node)
                return i;
        }
        return qsizetype(-1);
    };
    while (!work.isEmpty()) {
        BRTOutlineSourceListItemPtr node = work.takeFirst();
        while (BRTOutlineSourceListItem *up = node->parent()) {
            if (indexIn(up) < 0)
                break;
            // removeAll also drops duplicates of the node being climbed past.
            work.removeAll(node);
            node = work.at(indexIn(up));
        }
        if (!node->isDescendantOfNodeInArray(result))
            result.append(node);
        work.removeAll(node);
    }
    return result;
}

void BRTOutlineSourceListItem::checkCanAdopt(const BRTOutlineSourceListItemPtr &child) const
{
    // The check fails when the child is this node or one of its ancestors, since adopting it would
    // close a loop. A null child is rejected the same way.
    if (!child || isDescendantOfNode(child.get()))
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("a node cannot be added under itself or one of its descendants"));
}

void BRTOutlineSourceListItem::silentAddChild(const BRTOutlineSourceListItemPtr &child)
{
    checkCanAdopt(child);
    // Relinking happens only after both checks pass, so a rejected child is left untouched.
    child->setParent(this);
    m_children.append(child);
}

void BRTOutlineSourceListItem::silentInsertChildAtIndex(const BRTOutlineSourceListItemPtr &child, qsizetype index)
{
    // An index equal to the count is allowed and appends. Passing count + 1 makes the message show
    // the valid range [0 .. count].
    if (index < 0 || index > m_children.size())
        raiseOutOfRange(index, m_children.size() + 1);
    checkCanAdopt(child);
    child->setParent(this);
    m_children.insert(index, child);
}

void BRTOutlineSourceListItem::announceAdd(BRTOutlineSourceListItem *child, qsizetype index)
{
    // Runs after the child is linked, and the root is looked up from this node, which is already
    // in place.
    if (BRTOutlineSourceListItemDelegate *delegate = rootObject()->delegate())
        delegate->outlineSourceListItemDidAddEntry(this, child, index);
    NotificationCenter::defaultCenter()->postNotificationName(BRTOutlineSourceListItemDidAddEntryNotification,
                                                              child, parentInfo(this));
}

void BRTOutlineSourceListItem::addChild(const BRTOutlineSourceListItemPtr &child)
{
    silentAddChild(child);
    // After the append, the new child sits at count - 1.
    announceAdd(child.get(), m_children.size() - 1);
}

void BRTOutlineSourceListItem::insertChildAtIndex(const BRTOutlineSourceListItemPtr &child, qsizetype index)
{
    silentInsertChildAtIndex(child, index);
    announceAdd(child.get(), index);
}

void BRTOutlineSourceListItem::removeChildAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_children.size())
        raiseOutOfRange(index, m_children.size());
    // Kept alive until both announcements are done.
    const BRTOutlineSourceListItemPtr child = m_children.takeAt(index);
    // The parent link is cleared before the announcements, so listeners see the child as detached.
    // This node is still linked, so rootObject still reaches the real root's delegate.
    child->setParent(nullptr);
    if (BRTOutlineSourceListItemDelegate *delegate = rootObject()->delegate())
        delegate->outlineSourceListItemDidRemoveEntry(this, child.get(), index);
    NotificationCenter::defaultCenter()->postNotificationName(BRTOutlineSourceListItemDidRemoveEntryNotification,
                                                              child.get(), parentInfo(this));
}

void BRTOutlineSourceListItem::removeChild(const BRTOutlineSourceListItem *child)
{
    removeChildAtIndex(indexOfChild(child));
}

void BRTOutlineSourceListItem::removeChildren(const QList<BRTOutlineSourceListItemPtr> &children)
{
    // Each removal is announced at the index it has at that moment. Removing all of [A, B, C]
    // announces A, B and C each at index 0.
    const QList<BRTOutlineSourceListItemPtr> copy = children; // may be our own list
    for (const auto &child : copy)
        removeChild(child.get());
}

void BRTOutlineSourceListItem::removeAllChildren()
{
    removeChildren(m_children);
}

// Silent and recursive. It restores the parent links that setChildren and unarchived leave unset.
void BRTOutlineSourceListItem::setParentForTree()
{
    for (const auto &child : m_children) {
        child->setParent(this);
        child->setParentForTree();
    }
}

BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::copy() const
{
    // makeEmpty lets a subclass return its own type. Because setTitle runs before setDelegate on a
    // parentless node, the copy's delegate never hears that title, and only the notification is
    // posted.
    BRTOutlineSourceListItemPtr item = makeEmpty();
    item->setTitle(m_title);
    item->setIdentifier(m_identifier);
    item->setIcon(m_icon);
    item->setBadgeValue(m_badgeValue);
    item->setDelegate(m_delegate);
    return item;
}

// The archive is a CBOR map per node; children nest as an array of maps. A
// tree deeper than MaximumDepth levels is refused both ways: the decoder
// cannot tell it from a damaged archive built to exhaust the stack, so the
// encoder does not write what the decoder would refuse.
struct BRTOutlineSourceListItemCoder
{
    // The root's depth counts as 0. A root with 256 levels below it is accepted in both
    // directions, while 257 levels are refused.
    static constexpr int MaximumDepth = 256;

    // The levels below `item`, counted without recursion and only as far as
    // one past the limit (so a tree made into a loop ends too).
    static int depthBelow(const BRTOutlineSourceListItem &item)
    {
        // Counts level by level. A leaf answers 0, and a root with one child that has one
        // grandchild answers 2. The loop stops at MaximumDepth + 1, so an over-deep tree is never
        // walked to its end.
        int depth = 0;
        QList<const BRTOutlineSourceListItem *> level{&item};
        while (depth <= MaximumDepth) {
            QList<const BRTOutlineSourceListItem *> next;
            for (const BRTOutlineSourceListItem *node : std::as_const(level)) {
                for (const auto &child : node->m_children)
                    next.append(child.get());
            }
            if (next.isEmpty())
                break;
            level = std::move(next);
            ++depth;
        }
        return depth;
    }

    static QCborMap encode(const BRTOutlineSourceListItem &item)
    {
        QCborMap map;
        // A null title or identifier is left out of the map, and the decoder turns a missing key
        // back into a null string.
        if (!item.m_title.isNull())
            map.insert(QStringLiteral("title"), item.m_title);
        if (!item.m_identifier.isNull())
            map.insert(QStringLiteral("identifier"), item.m_identifier);
        KeyedArchive::encodeImageForKey(map, QStringLiteral("icon"), item.m_icon);
        QCborArray children;
        for (const auto &child : item.m_children)
            children.append(encode(*child));
        // The children key is always written, even as an empty array.
        map.insert(QStringLiteral("children"), children);
        KeyedArchive::encodeInt64ForKey(map, QStringLiteral("badgeValue"), item.m_badgeValue);
        return map;
    }

    // A node as read, before any node is made: a damaged archive makes none,
    // so it announces nothing.
    struct Read
    {
        QString title;
        QString identifier;
        QImage icon;
        qint64 badgeValue = 0;
        QList<Read> children;
    };

    static std::optional<Read> read(const QCborMap &map, int depth)
    {
        // With the root read at depth 0, a node is refused once it lies more than 256 levels down.
        if (depth > MaximumDepth)
            return std::nullopt;
        auto optionalString = [&map](const QString &key, bool *ok) {
            const QCborValue value = map.value(key);
            *ok = value.isUndefined() || value.isString() || value.isNull();
            return value.isString() ? value.toString() : QString();
        };
        bool titleOk = false;
        bool identifierOk = false;
        Read node;
        node.title = optionalString(QStringLiteral("title"), &titleOk);
        node.identifier = optionalString(QStringLiteral("identifier"), &identifierOk);
        const QCborValue iconValue = map.value(QStringLiteral("icon"));
        const QCborValue childrenValue = map.value(QStringLiteral("children"));
        if (!titleOk || !identifierOk || !(iconValue.isUndefined() || iconValue.isByteArray())
            || !(childrenValue.isUndefined() || childrenValue.isArray()))
            return std::nullopt;
        // Icon bytes that do not decode as PNG fail the whole read.
        if (iconValue.isByteArray() && !node.icon.loadFromData(iconValue.toByteArray(), "PNG"))
            return std::nullopt;
        // An absent children key converts to an empty array, so no loop runs. A child that is not
        // a map, or that fails its own read, fails the root as well.
        for (const QCborValue &childValue : childrenValue.toArray()) {
            if (!childValue.isMap())
                return std::nullopt;
            std::optional<Read> child = read(childValue.toMap(), depth + 1);
            if (!child)
                return std::nullopt;
            node.children.append(std::move(*child));
        }
        node.badgeValue = KeyedArchive::decodeInt64ForKey(map, QStringLiteral("badgeValue"));
        return node;
    }

    // Made as a decoded node is: the title first (announced), then the
    // identifier, the icon, the children (each made the same way, so a
    // parent's title is announced before its children's) and the badge.
    static BRTOutlineSourceListItemPtr make(const Read &node)
    {
        BRTOutlineSourceListItemPtr item = BRTOutlineSourceListItem::create();
        // None of the made nodes has a parent yet, so each one is its own root without a delegate,
        // and each title reaches only the notification.
        item->setTitle(node.title);
        item->setIdentifier(node.identifier);
        item->setIcon(node.icon);
        QList<BRTOutlineSourceListItemPtr> children;
        children.reserve(node.children.size());
        for (const Read &child : node.children)
            children.append(make(child));
        item->setChildren(children);
        item->setBadgeValue(node.badgeValue);
        return item;
    }
};

QByteArray BRTOutlineSourceListItem::archivedData(Error *error) const
{
    // The depth is checked before encoding because encode recurses once per level.
    if (BRTOutlineSourceListItemCoder::depthBelow(*this) > BRTOutlineSourceListItemCoder::MaximumDepth) {
        reportError(error, Error(KeyedArchive::ErrorDomain, KeyedArchive::NestedTooDeep,
                                 QStringLiteral("The item tree is more than %1 levels deep below its root; an "
                                                "archive holds at most %1, so it is not archived.")
                                     .arg(BRTOutlineSourceListItemCoder::MaximumDepth)));
        return QByteArray();
    }
    return KeyedArchive::archivedDataWithRootObject(BRTOutlineSourceListItemCoder::encode(*this));
}

BRTOutlineSourceListItemPtr BRTOutlineSourceListItem::unarchived(const QByteArray &data)
{
    // A root that cannot be unarchived answers null before any reading or making happens.
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(data);
    if (!root)
        return nullptr;
    const std::optional<BRTOutlineSourceListItemCoder::Read> read = BRTOutlineSourceListItemCoder::read(*root, 0);
    return read ? BRTOutlineSourceListItemCoder::make(*read) : nullptr;
}
