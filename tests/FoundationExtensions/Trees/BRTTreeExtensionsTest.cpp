/*
 * Exercises the tree helpers on QStandardItemModel trees whose items carry a QObject under
 * ObjectRole. A BRTTreeController bundles the selection model, that role and an optional leaf key
 * path, and every lookup goes through it. TreeTest covers index paths, node walks, insertion
 * points, selection and object lookups on a four-root tree. LeafKeyPathTreeTest covers a property
 * that decides which nodes are leaves. Standalone tests cover finding members by class and the
 * fallbacks of model localization read from a key = value file.
 */
#include "tabwright/FoundationExtensions/Models/BRTManagedObjectModel.h"
#include "tabwright/FoundationExtensions/Trees/BRTTreeExtensions.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>
#include <QTemporaryFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace tabwright;

namespace {

using namespace BRTNSTreeNode_Extensions;
using namespace BRTNSTreeController;
// The role just above Qt::UserRole holds each item's QObject pointer.
constexpr int ObjectRole = Qt::UserRole + 1;

// a(a0 a1) b(b0..b4) c(c0(c00)) d
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Top-level rows are a {0}, b {1}, c {2} and d {3}. Only c nests two levels deep.
        QStandardItem *a = add(m_model.invisibleRootItem(), "a");
        add(a, "a0");
        add(a, "a1");
        QStandardItem *b = add(m_model.invisibleRootItem(), "b");
        for (int i = 0; i < 5; ++i)
            add(b, QStringLiteral("b%1").arg(i));
        QStandardItem *c = add(m_model.invisibleRootItem(), "c");
        add(add(c, "c0"), "c00");
        add(m_model.invisibleRootItem(), "d");
    }
    // The object is parented to m_objects and the item to its parent row, so the fixture's members
    // own everything that is created.
    QStandardItem *add(QStandardItem *parent, const QString &name)
    {
        auto *object = new QObject(&m_objects);
        object->setObjectName(name);
        auto *item = new QStandardItem(name);
        item->setData(QVariant::fromValue(object), ObjectRole);
        parent->appendRow(item);
        return item;
    }
    QModelIndex at(BRTIndexPath path) const { return nodeAtIndexPath(m_controller, path); }
    QVariant object(const QString &name) const
    {
        // Looks the object up by name among m_objects' direct children and wraps the same pointer
        // the item stores, so identity comparisons can succeed.
        return QVariant::fromValue(m_objects.findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
    }
    static QStringList names(const QList<QModelIndex> &nodes)
    {
        QStringList result;
        for (const QModelIndex &node : nodes)
            result << node.data().toString();
        return result;
    }
    // Clears first, so each call replaces the whole selection with full rows.
    void select(std::initializer_list<BRTIndexPath> paths)
    {
        m_selection.clearSelection();
        for (const BRTIndexPath &path : paths)
            m_selection.select(at(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Member order matters: the selection model takes &m_model and the controller takes
    // &m_selection, so each must be built after the thing it points to and is destroyed before it.
    QObject m_objects;
    QStandardItemModel m_model;
    QItemSelectionModel m_selection{&m_model};
    // With no leaf key path, the tests treat a node with rows as a group and a node without rows
    // as a leaf.
    BRTTreeController m_controller{&m_selection, ObjectRole, {}};
};

TEST_F(TreeTest, IndexPaths)
{
    using namespace BRTNSIndexPath_Extensions;
    EXPECT_EQ(firstIndex({3, 1}), 3);
    EXPECT_EQ(lastIndex({3, 1}), 1);
    EXPECT_EQ(indexPathByIncrementingLastIndex({3, 1}), (BRTIndexPath{3, 2}));
    EXPECT_EQ(indexPathByReplacingIndexAtPositionWithIndex({3, 1, 4}, 1, 7), (BRTIndexPath{3, 7, 4}));
    // An empty path has no last index, so it throws ProgrammerError.
    EXPECT_THROW(lastIndex({}), ProgrammerError);
    EXPECT_THROW(indexPathByIncrementingLastIndex({}), ProgrammerError);
    // Position 2 is past the end of a two-element path, so the replacement throws.
    EXPECT_THROW(indexPathByReplacingIndexAtPositionWithIndex({3, 1}, 2, 0), ProgrammerError);
}

TEST_F(TreeTest, NodeWalks)
{
    // Descendants come in pre-order, each parent before its children, and the invalid index stands
    // for the root.
    EXPECT_EQ(names(descendants(&m_model, QModelIndex())),
              (QStringList{"a", "a0", "a1", "b", "b0", "b1", "b2", "b3", "b4", "c", "c0", "c00", "d"}));
    EXPECT_EQ(names(descendants(&m_model, at({2}))), (QStringList{"c0", "c00"}));
    EXPECT_TRUE(descendants(&m_model, at({3})).isEmpty());
    // Group descendants are the nodes that have rows, so c0 is included and the leaves are not.
    EXPECT_EQ(names(groupDescendants(&m_model, QModelIndex())), (QStringList{"a", "b", "c", "c0"}));
    EXPECT_EQ(names(leafDescendants(&m_model, at({2}))), (QStringList{"c00"}));
    // Siblings include the node itself.
    EXPECT_EQ(names(siblings(at({0, 1}))), (QStringList{"a0", "a1"}));
    EXPECT_EQ(names(siblings(at({3}))), (QStringList{"a", "b", "c", "d"}));

    EXPECT_TRUE(isDescendantOfNode(at({2, 0, 0}), at({2})));
    EXPECT_FALSE(isDescendantOfNode(at({2}), at({2, 0})));
    EXPECT_TRUE(isSiblingOfNode(at({1, 0}), at({1, 4})));
    EXPECT_FALSE(isSiblingOfNode(at({1, 0}), at({0, 0})));
    EXPECT_TRUE(isSiblingOfOrDescendantOfNode(at({1, 0}), at({1})));
    EXPECT_TRUE(isSiblingOfOrDescendantOfNode(at({0}), at({3})));

    // The adjacent path is the next position. The next sibling path is the end of the node's
    // sibling list: b has five children, so {1, 2} gives {1, 5}.
    EXPECT_EQ(adjacentIndexPath(at({1, 2})), (BRTIndexPath{1, 3}));
    EXPECT_EQ(nextSiblingIndexPath(at({1, 2})), (BRTIndexPath{1, 5}));
    EXPECT_EQ(nextSiblingIndexPath(at({0})), (BRTIndexPath{4}));
    EXPECT_EQ(nextChildIndexPath(at({1})), (BRTIndexPath{1, 5}));
    EXPECT_EQ(nextChildIndexPath(at({0, 1})), (BRTIndexPath{0, 2}));
}

TEST_F(TreeTest, InsertionPaths)
{
    struct Case { std::initializer_list<BRTIndexPath> selected; BRTIndexPath expected; };
    const Case cases[] = {
        {{}, {4}},                 // end of the root level
        {{{2}}, {2, 0}},           // a group: its first child
        {{{1, 4}}, {1, 5}},        // a leaf: right after it
        {{{3}}, {4}},              // a top-level leaf
        {{{3}, {0}}, {4}},         // several: after the last in tree order
        {{{0, 1}, {2, 0, 0}}, {2, 0, 1}},
    };
    for (const Case &c : cases) {
        select(c.selected);
        // Each pass replaces the previous selection, so the cases are independent. In the last
        // case c00 comes after a1 in tree order, which makes {2, 0, 1} the insertion point.
        EXPECT_EQ(indexPathForInsertion(m_controller), c.expected);
    }
}

TEST_F(TreeTest, SelectionAndLookups)
{
    EXPECT_EQ(names(rootNodes(m_controller)), (QStringList{"a", "b", "c", "d"}));
    EXPECT_FALSE(at({1, 5}).isValid());
    EXPECT_FALSE(at({7}).isValid());
    // All 13 nodes are flattened, at every depth.
    EXPECT_EQ(names(flattenedNodes(m_controller)).size(), 13);

    select({{2, 0, 0}});
    // The parent of a top-level node is the root, which cannot be selected, so selecting {1} and
    // moving up leaves nothing selected.
    selectParentFromSelection(m_controller);
    EXPECT_EQ(names(selectedNodes(m_controller)), QStringList{"c0"});
    select({{1}});
    selectParentFromSelection(m_controller);
    EXPECT_TRUE(selectedNodes(m_controller).isEmpty());
    selectParentFromSelection(m_controller);  // nothing selected: nothing happens
    EXPECT_TRUE(selectedNodes(m_controller).isEmpty());
    select({{0}});
    selectNone(m_controller);
    EXPECT_FALSE(m_selection.hasSelection());

    EXPECT_EQ(nextSiblingOfNodeAtIndexPath(m_controller, {1, 3}).data().toString(), "b4");
    // The last child has no next sibling, so the result is an invalid index.
    EXPECT_FALSE(nextSiblingOfNodeAtIndexPath(m_controller, {1, 4}).isValid());
    EXPECT_EQ(nextSiblingOfNode(m_controller, at({0})).data().toString(), "b");

    // Lookups compare the stored QObject pointer, not the object's name.
    EXPECT_EQ(treeNodeForObject(m_controller, object("c00")), at({2, 0, 0}));
    QObject stranger;
    stranger.setObjectName("c00");  // same name, another object
    EXPECT_FALSE(treeNodeForObject(m_controller, QVariant::fromValue(&stranger)).isValid());
    EXPECT_EQ(indexPathToObject(m_controller, object("b3")), (BRTIndexPath{1, 3}));
    // The result tests false when no node holds the object.
    EXPECT_FALSE(indexPathToObject(m_controller, QVariant::fromValue(&stranger)));
    // Objects that are not found are skipped, and the rest keep the order of the input list.
    EXPECT_EQ(indexPathsToObjects(m_controller, {object("d"), QVariant::fromValue(&stranger), object("a0")}),
              (QList<BRTIndexPath>{{3}, {0, 0}}));
}

// A controller that tells its leaves by a key path: an empty group is still
// a group, a leaf's rows are not walked, and the flattened content is each
// root object followed by its own "descendants".
class LeafKeyPathTreeTest : public ::testing::Test
{
protected:
    // group(g0 leafWithRows(hidden)) emptyGroup leaf
    void SetUp() override
    {
        // The isLeaf property set by add decides leaves here, not whether the item has rows.
        QStandardItem *group = add(m_model.invisibleRootItem(), "group", false);
        add(group, "g0", true);
        QStandardItem *leafWithRows = add(group, "leafWithRows", true);
        add(leafWithRows, "hidden", true);
        add(m_model.invisibleRootItem(), "emptyGroup", false);
        add(m_model.invisibleRootItem(), "leaf", true);
        // The descendants property lists each group's child objects, and flattened content is
        // built from these lists.
        m_objects.findChild<QObject *>("group")->setProperty(
            "descendants", QVariantList{object("g0"), object("leafWithRows")});
        m_objects.findChild<QObject *>("emptyGroup")->setProperty("descendants", QVariantList{});
    }
    QStandardItem *add(QStandardItem *parent, const QString &name, bool leaf)
    {
        auto *object = new QObject(&m_objects);
        object->setObjectName(name);
        object->setProperty("isLeaf", leaf);
        auto *item = new QStandardItem(name);
        item->setData(QVariant::fromValue(object), ObjectRole);
        parent->appendRow(item);
        return item;
    }
    QVariant object(const QString &name) const
    {
        return QVariant::fromValue(m_objects.findChild<QObject *>(name, Qt::FindDirectChildrenOnly));
    }
    QModelIndex at(BRTIndexPath path) const { return nodeAtIndexPath(m_controller, path); }

    QObject m_objects;
    QStandardItemModel m_model;
    QItemSelectionModel m_selection{&m_model};
    // This controller reads leaves from the isLeaf property on each stored object.
    BRTTreeController m_controller{&m_selection, ObjectRole, QStringLiteral("isLeaf")};
};

TEST_F(LeafKeyPathTreeTest, TheKeyPathDecidesWhatIsALeaf)
{
    struct Case { BRTIndexPath selected; BRTIndexPath insertion; };
    const Case cases[] = {
        {{1}, {1, 0}},        // an empty group: its first child, not after it
        {{0, 1}, {0, 2}},     // a leaf with rows of its own: right after it
        {{2}, {3}},           // a top-level leaf
    };
    for (const Case &c : cases) {
        // ClearAndSelect replaces the selection on each pass.
        m_selection.select(at(c.selected), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(indexPathForInsertion(m_controller), c.insertion) << c.selected.first();
    }

    QStringList flattened;
    // Rows under a leaf are not walked, so "hidden" does not appear.
    for (const QModelIndex &node : flattenedNodes(m_controller))
        flattened << node.data().toString();
    EXPECT_EQ(flattened, (QStringList{"group", "g0", "leafWithRows", "emptyGroup", "leaf"}));
    EXPECT_EQ(flattenedContent(m_controller),
              (QVariantList{object("group"), object("g0"), object("leafWithRows"), object("emptyGroup"), object("leaf")}));
    // The node under a leaf is not among the flattened nodes, so no object finds it.
    EXPECT_FALSE(treeNodeForObject(m_controller, object("hidden")).isValid());
    EXPECT_EQ(indexPathToObject(m_controller, object("leafWithRows")), (BRTIndexPath{0, 1}));
}

TEST_F(TreeTest, ObjectsAreFoundByIdentityNotByEqualValue)
{
    QStandardItemModel model;
    for (const char *text : {"x", "y", "x"}) {
        auto *item = new QStandardItem(QString::fromLatin1(text));
        // The stored data are plain strings, so there is no object identity for a lookup to match.
        item->setData(QString::fromLatin1(text), ObjectRole);  // values, not objects
        model.appendRow(item);
    }
    QItemSelectionModel selection(&model);
    const BRTTreeController controller{&selection, ObjectRole, {}};
    EXPECT_FALSE(treeNodeForObject(controller, QStringLiteral("x")).isValid());
    EXPECT_TRUE(indexPathsToObjects(controller, {QStringLiteral("x"), QStringLiteral("y")}).isEmpty());
    // A null QVariant finds no node, even in the fixture's tree.
    EXPECT_FALSE(treeNodeForObject(m_controller, QVariant()).isValid());
}

TEST(BRTExtensions, MembershipByClass)
{
    QObject plain;
    QTimer timer;
    QStandardItemModel model;
    const QSet<QObject *> set{&plain, &timer, &model};
    // Matching follows meta-object inheritance, so QStandardItemModel counts as a
    // QAbstractItemModel, and QObject matches all three members.
    EXPECT_TRUE(BRTExtensions::hasMembersOfClass(set, QAbstractItemModel::staticMetaObject));
    EXPECT_FALSE(BRTExtensions::hasMembersOfClass(set, QItemSelectionModel::staticMetaObject));
    EXPECT_EQ(BRTExtensions::membersOfClass(set, QTimer::staticMetaObject), QList<QObject *>{&timer});
    EXPECT_EQ(BRTExtensions::membersOfClass(set, QObject::staticMetaObject).size(), 3);
}

TEST(BRTManagedObjectModel, LocalizationFallbacks)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    // Keys are scoped from narrow to broad: a property entry for a given entity wins over a plain
    // property entry, and a Label or Placeholder prefix gives a separate text that falls back to
    // the name.
    file.write("Entity/Person = Person\n"
               "Property/name/Entity/Person = Full name\n"
               "Property/name = Name\n"
               "Property/city = City\n"
               "Label/Property/city = Home town\n"
               "Placeholder/Property/name = First and last name\n"
               "Placeholder/Property/city/Entity/Company = Seat\n");
    file.close();
    // Each entity is listed with its property names, so "age" exists on Person but has no
    // localization.
    const BRTManagedObjectModel model({{"Person", {"name", "city", "age"}}, {"Company", {"name", "city"}}},
                                      BRTManagedObjectModel::localizationDictionaryFromFile(file.fileName()));
    const BRTEntityDescription &person = *model.entityByName("Person");
    const BRTEntityDescription &company = *model.entityByName("Company");
    // An unknown entity name gives nullptr.
    EXPECT_EQ(model.entityByName("Nobody"), nullptr);

    struct Case { const BRTEntityDescription *entity; const char *property; const char *name, *label, *placeholder; };
    const Case cases[] = {
        {&person, "name", "Full name", "Full name:", "First and last name"},
        {&company, "name", "Name", "Name:", "First and last name"},
        {&person, "city", "City", "Home town:", "City"},
        {&company, "city", "City", "Home town:", "Seat"},
        {&person, "age", "missing localization", "missing localization:", "missing localization"},
    };
    // Per these cases, a label is a separate Label entry or else the name with a colon. A
    // placeholder without its own entry falls back to the name, and anything with no entry at all
    // reads "missing localization".
    for (const Case &c : cases) {
        const QString property = QString::fromLatin1(c.property);
        EXPECT_EQ(model.localizedPropertyNameForPropertyNameOfEntity(property, *c.entity), c.name) << c.property;
        EXPECT_EQ(model.localizedLabelForPropertyNameOfEntity(property, *c.entity), c.label) << c.property;
        EXPECT_EQ(model.localizedPlaceholderForPropertyNameOfEntity(property, *c.entity), c.placeholder) << c.property;
    }
    EXPECT_EQ(model.localizedEntityNameOfEntity(person), "Person");
    EXPECT_EQ(model.localizedEntityNameOfEntity(company), "missing localization");
    // An unreadable file gives an empty dictionary rather than an error.
    EXPECT_TRUE(BRTManagedObjectModel::localizationDictionaryFromFile("/nonexistent/model.strings").isEmpty());
}

} // namespace
