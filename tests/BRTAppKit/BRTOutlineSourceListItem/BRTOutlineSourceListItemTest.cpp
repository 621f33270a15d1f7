/*
 * Tests BRTOutlineSourceListItem trees: building, changing and querying nodes, the errors that bad
 * calls raise, node covers, copying, and archiving with its depth limit. Recorder merges two
 * streams into one ordered list of lines: calls to its delegate methods, and the three item
 * notifications seen on the default NotificationCenter. This lets a test check that a change
 * reaches the root's delegate before its notification goes out. Tree builds a fixed six-node tree
 * with silentAddChild. Tests that watch events attach a Recorder and clear its lines first, so
 * only the change under test is compared.
 */
#include "tabwright/BRTAppKit/BRTOutlineSourceListItem/BRTOutlineSourceListItem.h"

#include "tabwright/platform/KeyedArchive.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QCborArray>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

using Item = BRTOutlineSourceListItem;
using ItemPtr = BRTOutlineSourceListItemPtr;

// Writes every delegate call and every notification as one line, in order.
class Recorder : public BRTOutlineSourceListItemDelegate
{
public:
    Recorder()
    {
        // Observes all three names from any sender. Each line drops the class-name prefix, so
        // "BRTOutlineSourceListItemDidAddEntryNotification" becomes "DidAddEntryNotification", and
        // it gains " parent=<title>" when userInfo carries a "parent" item.
        for (const QString &name : {BRTOutlineSourceListItemDidAddEntryNotification,
                                    BRTOutlineSourceListItemDidRemoveEntryNotification,
                                    BRTOutlineSourceListItemAttributesChangedEntryNotification}) {
            m_tokens.append(NotificationCenter::defaultCenter()->addObserver(
                nullptr, name, nullptr, [this](const Notification &n) {
                    const auto *item = static_cast<const Item *>(n.object);
                    QString line = n.name.mid(QStringLiteral("BRTOutlineSourceListItem").size()) + u' '
                                   + item->title();
                    if (n.userInfo.contains(QStringLiteral("parent")))
                        line += QStringLiteral(" parent=") + n.userInfo.value(QStringLiteral("parent")).value<ItemPtr>()->title();
                    lines << line;
                }));
        }
    }
    ~Recorder() override
    {
        // The observers capture `this`, so they are removed here before the lines they append to
        // are gone.
        for (auto token : m_tokens)
            NotificationCenter::defaultCenter()->removeObserver(token);
    }
    void outlineSourceListItemDidAddEntry(Item *parent, Item *child, qsizetype index) override
    {
        lines << QStringLiteral("add %1 to %2 at %3").arg(child->title(), parent->title()).arg(index);
    }
    void outlineSourceListItemDidRemoveEntry(Item *parent, Item *child, qsizetype index) override
    {
        lines << QStringLiteral("remove %1 from %2 at %3").arg(child->title(), parent->title()).arg(index);
    }
    void outlineSourceListItemAttributesChanged(Item *item) override { lines << QStringLiteral("attributes ") + item->title(); }

    QStringList lines;

private:
    QList<NotificationCenter::ObserverToken> m_tokens;
};

QStringList titles(const QList<ItemPtr> &items)
{
    QStringList result;
    for (const auto &item : items)
        result << item->title();
    return result;
}

// root ─ a ─ a1 ─ a11
//      │    └ a2
//      └ b ─ b1
struct Tree
{
    // Every node is made before the constructor body links them, and each ItemPtr member keeps its
    // node alive for the whole test.
    ItemPtr root = Item::create(QStringLiteral("root"));
    ItemPtr a = Item::create(QStringLiteral("a")), b = Item::create(QStringLiteral("b"));
    ItemPtr a1 = Item::create(QStringLiteral("a1")), a2 = Item::create(QStringLiteral("a2"));
    ItemPtr a11 = Item::create(QStringLiteral("a11")), b1 = Item::create(QStringLiteral("b1"));
    Tree()
    {
        root->silentAddChild(a);
        root->silentAddChild(b);
        a->silentAddChild(a1);
        a->silentAddChild(a2);
        a1->silentAddChild(a11);
        b->silentAddChild(b1);
    }
};

TEST(BRTOutlineSourceListItem, NewNodeStateAndBadge)
{
    ItemPtr item = Item::create(QStringLiteral("t"), QStringLiteral("id"));
    EXPECT_EQ(item->badgeValue(), -1);
    EXPECT_FALSE(item->hasBadge());
    EXPECT_FALSE(item->hasChildren());
    EXPECT_FALSE(item->hasIcon());
    EXPECT_EQ(item->rootObject(), item.get());
    item->setBadgeValue(0);
    EXPECT_TRUE(item->hasBadge());
}

TEST(BRTOutlineSourceListItem, AnnouncesToRootDelegateThenNotifies)
{
    Tree tree;
    Recorder recorder;
    // Only the root gets the delegate; changes made deep in the tree still reach it, which is what
    // the expected lines prove.
    tree.root->setDelegate(&recorder);
    ItemPtr c = Item::create(QStringLiteral("c"));
    ItemPtr d = Item::create(QStringLiteral("d"));
    recorder.lines.clear();
    // a1 already holds a11, so c is appended at index 1, and d is then inserted at index 0.
    tree.a1->addChild(c);
    tree.a1->insertChildAtIndex(d, 0);
    // The title set is the same "b" it already had, yet both the attributes call and the
    // notification still come.
    tree.b->setTitle(QStringLiteral("b"));
    EXPECT_EQ(recorder.lines, QStringList({
                                  "add c to a1 at 1", "DidAddEntryNotification c parent=a1",
                                  "add d to a1 at 0", "DidAddEntryNotification d parent=a1",
                                  "attributes b", "AttributesChangedEntryNotification b",
                              }));
    recorder.lines.clear();
    // Each child is removed from the front in turn, so all three report index 0, in the order d,
    // a11, c.
    tree.a1->removeAllChildren();
    EXPECT_EQ(recorder.lines, QStringList({
                                  "remove d from a1 at 0", "DidRemoveEntryNotification d parent=a1",
                                  "remove a11 from a1 at 0", "DidRemoveEntryNotification a11 parent=a1",
                                  "remove c from a1 at 0", "DidRemoveEntryNotification c parent=a1",
                              }));
    // A removed node is a root of its own: it no longer reaches the tree.
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->rootObject(), c.get());
}

// A child's parent link does not keep the parent alive: once `parent` is destroyed at the end of
// the block, parent() reads as null.
TEST(BRTOutlineSourceListItem, ParentThatIsGoneReadsAsNone)
{
    ItemPtr child = Item::create(QStringLiteral("child"));
    {
        ItemPtr other = Item::create(QStringLiteral("other"));
        other->silentAddChild(child);
        ItemPtr parent = Item::create(QStringLiteral("parent"));
        // silentAddChild leaves the child in `other` as well. `other` still counts it, but the
        // child's parent is now the last node that added it.
        parent->silentAddChild(child); // not taken out of `other`
        EXPECT_EQ(other->countOfChildren(), 1);
        EXPECT_EQ(child->parent(), parent.get());
    }
    EXPECT_EQ(child->parent(), nullptr);
    // Changing a node whose parent has been destroyed must still work without touching that
    // parent.
    child->setTitle(QStringLiteral("still fine"));
}

// Each bad call must throw ProgrammerError with the expected name. Afterwards the recorder must be
// silent and the child counts unchanged, which shows the check runs before any change or
// announcement.
TEST(BRTOutlineSourceListItem, BadCallsRaiseBeforeAnyChange)
{
    Tree tree;
    Recorder recorder;
    tree.root->setDelegate(&recorder);
    recorder.lines.clear();
    const struct {
        const char *what;
        std::function<void()> call;
        QString name;
    } cases[] = {
        {"child index too large", [&] { tree.a->childAtIndex(2); }, "NSRangeException"},
        {"remove index too large", [&] { tree.a->removeChildAtIndex(2); }, "NSRangeException"},
        {"insert index negative", [&] { tree.a->insertChildAtIndex(Item::create(), -1); }, "NSRangeException"},
        {"insert index past end", [&] { tree.a->insertChildAtIndex(Item::create(), 3); }, "NSRangeException"},
        {"remove a stranger", [&] { tree.a->removeChild(tree.b1.get()); }, "NSRangeException"},
        {"add under itself", [&] { tree.a->addChild(tree.a); }, "NSInvalidArgumentException"},
        {"add under a descendant", [&] { tree.a11->addChild(tree.a); }, "NSInvalidArgumentException"},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), c.name) << c.what;
        }
    }
    EXPECT_TRUE(recorder.lines.isEmpty());
    EXPECT_EQ(tree.a->countOfChildren(), 2);
    EXPECT_EQ(tree.a11->countOfChildren(), 0);
}

TEST(BRTOutlineSourceListItem, Queries)
{
    Tree tree;
    ItemPtr x1 = Item::create(QStringLiteral("x1"), QStringLiteral("x"));
    ItemPtr x2 = Item::create(QStringLiteral("x2"), QStringLiteral("x"));
    tree.b->silentAddChild(x1);
    tree.b->silentAddChild(x2);
    // b now holds b1, x1 and x2, and two children share "x"; the later one, x2, is the one
    // returned.
    EXPECT_EQ(tree.b->childWithIdentifier(QStringLiteral("x")), x2);
    EXPECT_EQ(tree.b->childWithIdentifier(QStringLiteral("y")), nullptr);
    EXPECT_EQ(tree.b->indexOfChild(x2.get()), 2);
    EXPECT_EQ(tree.b->indexOfChild(tree.a.get()), Item::NotFound);
    EXPECT_EQ(tree.a11->rootObject(), tree.root.get());
    // A node counts as a descendant of itself, but not of its own child.
    EXPECT_TRUE(tree.a->isDescendantOfNode(tree.a.get()));
    EXPECT_FALSE(tree.a->isDescendantOfNode(tree.a1.get()));
    EXPECT_TRUE(tree.a11->isDescendantOfNodeInArray({tree.b, tree.a}));

    const auto all = [](const Item &) { return true; };
    // The root itself is left out. Each node's children are listed together before the walk goes
    // down into them, so a11 comes after a2 but before b's children.
    EXPECT_EQ(titles(tree.root->filteredFlatObjectTree(all)),
              QStringList({"a", "b", "a1", "a2", "a11", "b1", "x1", "x2"}));
    EXPECT_EQ(titles(tree.root->filteredFlatObjectTree(
                  [](const Item &item) { return item.title().size() == 2; })),
              QStringList({"a1", "a2", "b1", "x1", "x2"}));
    // A leaf has nothing below it, so even the accept-all filter gives an empty list.
    EXPECT_TRUE(tree.a11->filteredFlatObjectTree(all).isEmpty());

    // An empty identifier is not the missing one: each finds only its own.
    ItemPtr parent = Item::create(QStringLiteral("p"));
    // A null QString and an empty QString are different identifiers here: each lookup finds only
    // the child made with that exact value.
    ItemPtr empty = Item::create(QStringLiteral("empty"), QStringLiteral(""));
    ItemPtr unnamed = Item::create(QStringLiteral("unnamed"));
    parent->silentAddChild(empty);
    parent->silentAddChild(unnamed);
    EXPECT_EQ(parent->childWithIdentifier(QStringLiteral("")), empty);
    EXPECT_EQ(parent->childWithIdentifier(QString()), unnamed);
}

TEST(BRTOutlineSourceListItem, FilterByClass)
{
    struct Special : Item
    {
        static ItemPtr make(const QString &title)
        {
            ItemPtr item(new Special);
            item->setTitle(title);
            return item;
        }
    };
    ItemPtr root = Item::create();
    root->silentAddChild(Item::create(QStringLiteral("plain")));
    root->silentAddChild(Special::make(QStringLiteral("special")));
    // Only nodes of the requested subclass are tested against the filter, so the accept-all filter
    // still returns only "special".
    EXPECT_EQ(titles(root->filteredFlatObjectTreeOfClass<Special>([](const Item &) { return true; })),
              QStringList({"special"}));
}

TEST(BRTOutlineSourceListItem, MinimumNodeCover)
{
    Tree tree;
    const struct {
        QList<ItemPtr> input;
        // A node is dropped when its parent is in the input, and through that parent when the
        // grandparent is also given. Duplicates are dropped, and the others keep their input
        // order.
        QStringList cover;
    } cases[] = {
        {{tree.a1, tree.a11, tree.a}, {"a"}},
        {{tree.a11, tree.a}, {"a11", "a"}}, // no node in between: both stay
        {{tree.a2, tree.b1, tree.a1}, {"a2", "b1", "a1"}},
        {{tree.a, tree.a1, tree.b, tree.a}, {"a", "b"}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(titles(Item::minimumNodeCoverFromNodesInArray(c.input)), c.cover);
}

TEST(BRTOutlineSourceListItem, CopyKeepsAttributesAndDelegateOnly)
{
    Tree tree;
    Recorder recorder;
    tree.a->setDelegate(&recorder);
    tree.a->setIdentifier(QStringLiteral("ident"));
    tree.a->setBadgeValue(7);
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    tree.a->setIcon(icon);
    recorder.lines.clear();
    // The copy gets title, identifier, icon, badge and delegate, but no children and no parent.
    ItemPtr copy = tree.a->copy();
    // The title is set before the delegate, so only the notification tells.
    EXPECT_EQ(recorder.lines, QStringList({"AttributesChangedEntryNotification a"}));
    EXPECT_EQ(copy->title(), "a");
    EXPECT_EQ(copy->identifier(), "ident");
    EXPECT_EQ(copy->icon(), icon);
    EXPECT_EQ(copy->badgeValue(), 7);
    EXPECT_EQ(copy->delegate(), &recorder);
    EXPECT_FALSE(copy->hasChildren());
    EXPECT_EQ(copy->parent(), nullptr);
}

TEST(BRTOutlineSourceListItem, ArchiveRoundTripAndParents)
{
    Tree tree;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    tree.a1->setIcon(icon);
    tree.a1->setBadgeValue(12);
    tree.b->setIdentifier(QStringLiteral("bee"));
    // Archiving then decoding the root; children come back in order with their attributes, and a
    // lookup by identifier works on the decoded tree.
    ItemPtr decoded = Item::unarchived(tree.root->archivedData());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(titles(decoded->filteredFlatObjectTree([](const Item &) { return true; })),
              QStringList({"a", "b", "a1", "a2", "a11", "b1"}));
    ItemPtr a1 = decoded->childAtIndex(0)->childAtIndex(0);
    ItemPtr a11 = a1->childAtIndex(0);
    EXPECT_EQ(a1->badgeValue(), 12);
    EXPECT_EQ(a1->icon().pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(decoded->childWithIdentifier(QStringLiteral("bee"))->title(), "b");
    // Decoded children get no parent link until setParentForTree walks the tree and sets them.
    EXPECT_EQ(a11->parent(), nullptr);
    decoded->setParentForTree();
    EXPECT_EQ(a11->rootObject(), decoded.get());
}

TEST(BRTOutlineSourceListItem, MalformedArchivesDecodeToNull)
{
    QCborMap noBadge;
    noBadge.insert(QStringLiteral("title"), QStringLiteral("t"));
    // A map with only a title decodes, and the missing badge reads as 0, so the item counts as
    // having a badge.
    ItemPtr item = Item::unarchived(KeyedArchive::archivedDataWithRootObject(noBadge));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->badgeValue(), 0); // the integer decoder's default: a badge 0
    EXPECT_TRUE(item->hasBadge());

    auto with = [](const QString &key, const QCborValue &value) {
        QCborMap map;
        map.insert(key, value);
        return KeyedArchive::archivedDataWithRootObject(map);
    };
    // Each of these must decode to null: no bytes, bytes that are not CBOR, or a known key holding
    // the wrong kind of value, including a children array that holds something other than a map.
    const QByteArray bad[] = {
        QByteArray(),
        QByteArray("not cbor at all"),
        with(QStringLiteral("title"), 42),
        with(QStringLiteral("identifier"), QCborArray{1}),
        with(QStringLiteral("icon"), QByteArray("no png")),
        with(QStringLiteral("children"), QStringLiteral("x")),
        with(QStringLiteral("children"), QCborArray{QStringLiteral("not a map")}),
    };
    for (const QByteArray &data : bad)
        EXPECT_EQ(Item::unarchived(data), nullptr) << data.toHex().constData();

    QCborMap deep;
    // Wraps an empty map in 1000 levels of children, far deeper than the 256 levels the next tests
    // show an archive can hold, so decoding must refuse it.
    for (int i = 0; i < 1000; ++i) {
        QCborMap parent;
        parent.insert(QStringLiteral("children"), QCborArray{deep});
        deep = parent;
    }
    EXPECT_EQ(Item::unarchived(KeyedArchive::archivedDataWithRootObject(deep)), nullptr);
}

// Decoding makes each node as its setters would: a parent's title is set and
// announced before its children's, in the order of the tree.
TEST(BRTOutlineSourceListItem, DecodingAnnouncesEachParentBeforeItsChildren)
{
    Tree tree;
    const QByteArray archive = tree.root->archivedData();
    // The Recorder is made after archiving, so it sees only the announcements of the decoded
    // nodes. They are not attached to a delegate, so there are no delegate lines. The order goes
    // depth-first: root, a, a1, a11, a2, b, b1.
    Recorder recorder;
    ASSERT_TRUE(Item::unarchived(archive));
    EXPECT_EQ(recorder.lines, QStringList({"AttributesChangedEntryNotification root",
                                           "AttributesChangedEntryNotification a",
                                           "AttributesChangedEntryNotification a1",
                                           "AttributesChangedEntryNotification a11",
                                           "AttributesChangedEntryNotification a2",
                                           "AttributesChangedEntryNotification b",
                                           "AttributesChangedEntryNotification b1"}));
}

// A tree as deep as an archive holds comes back whole; one level deeper is
// refused when archiving, with its reason, rather than written and then
// read back as null like a damaged archive.
TEST(BRTOutlineSourceListItem, ATreeTooDeepToReadBackIsNotArchived)
{
    // 256 levels must round-trip. 257 levels, and far more, must be refused while writing.
    for (const int levels : {256, 257, 5000}) {
        SCOPED_TRACE(levels);
        ItemPtr root = Item::create(QStringLiteral("0"));
        Item *deepest = root.get();
        for (int level = 1; level <= levels; ++level) {
            ItemPtr child = Item::create(QString::number(level));
            deepest->silentAddChild(child);
            deepest = child.get();
        }
        Error error;
        const QByteArray archive = root->archivedData(&error);
        if (levels <= 256) {
            ItemPtr back = Item::unarchived(archive);
            ASSERT_TRUE(back);
            int depth = 0;
            // Depth is counted by following each first child down to the leaf; the chain built
            // here has exactly `levels` links.
            for (Item *node = back.get(); node->hasChildren(); node = node->childAtIndex(0).get())
                ++depth;
            EXPECT_EQ(depth, levels);
        } else {
            // A refused archive is empty, and the error gives the domain, the NestedTooDeep code
            // and a message naming the 256 limit.
            EXPECT_TRUE(archive.isEmpty());
            EXPECT_EQ(error.domain(), KeyedArchive::ErrorDomain);
            EXPECT_EQ(error.code(), KeyedArchive::NestedTooDeep);
            EXPECT_TRUE(error.localizedDescription().contains(QStringLiteral("256")))
                << error.localizedDescription().toStdString();
        }
    }
}

} // namespace
