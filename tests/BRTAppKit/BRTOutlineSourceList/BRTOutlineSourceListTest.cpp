/*
 * Tests for BRTOutlineSourceList, each built on a fixture window that wraps the list around a tree
 * of Entry values supplied by a scripted client. A test drives the list with mouse clicks, key
 * presses, drag events or direct calls, then checks the selection, row counts, cell geometry,
 * grabbed pixels and the notification names the client heard. Group rows are never selectable, so
 * many traces skip them when counting rows. The local LazyClient, CheckBoxCell and TrackingClient
 * override single delegate hooks to observe expansion order and per-cell click tracking.
 * Screenshots are saved along the way for inspection.
 */
#include "SourceListFixture.h"
#include "WindowMouse.h"

#include "tabwright/BRTAppKit/BRTOutlineSourceList/BRTOutlineSourceListModel.h"
#include "IndexSets.h"
#include "TestSupport.h"

#include <QAction>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Rows: 0 Library, 1 Music, 2 Films, 3 Devices, 4 Phone, 5 Disk.
std::deque<Entry> twoGroups()
{
    // The row map above holds while groups stay expanded, which the default client keeps them;
    // tests that close groups recount their rows.
    return {group("Library", {"Music", "Films"}), group("Devices", {"Phone", "Disk"})};
}

// Builds the IndexSet that a test compares against; an empty list gives the empty set used where
// no row may be selected.
IndexSet rows(std::initializer_list<qint64> indexes)
{
    IndexSet set;
    for (qint64 i : indexes)
        set.addIndex(i);
    return set;
}

// A solid image used as an item icon, so a single grabbed pixel tells whether the icon covers that
// point.
QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

} // namespace

// Checks that a reload never leaves a group row selected and keeps a valid item selection as it
// was.
TEST(BRTOutlineSourceList, ReloadKeepsNoGroupRowSelected)
{
    const struct {
        const char *name;
        std::deque<Entry> groups;
        bool allowsEmpty;
        IndexSet before; // selected before the reload
        IndexSet after;
    } cases[] = {
        {"first item chosen", {group("G", {"a", "b"})}, false, {}, rows({1})},
        {"groups only", {group("G", {}), group("H", {})}, false, {}, {}},
        {"empty allowed", {group("G", {"a", "b"})}, true, {}, {}},
        {"kept", twoGroups(), true, rows({4}), rows({4})},
    };
    for (const auto &c : cases) {
        SourceListWindow f(c.groups, c.allowsEmpty);
        // Cases with nothing selected skip the reload, so they check the state right after
        // construction: with allowsEmpty false the first item, row 1, is chosen, while a tree of
        // groups only offers nothing to choose.
        if (!c.before.isEmpty()) {
            f.list->selectRowIndexesByExtendingSelection(c.before, false);
            f.list->reloadData();
        }
        EXPECT_EQ(f.list->selectedRowIndexes(), c.after) << c.name;
    }

    // Row 4 selected; the tree changes so that row 4 is now a group: the
    // nearest item above it is chosen.
    SourceListWindow f(twoGroups());
    f.list->selectRowIndexesByExtendingSelection(rows({4}), false);
    // After this change the rows are A, a1, a2, a3, B, b1, so row 4 becomes group B and a3 at row
    // 3, the nearest item above, must take the selection on reload.
    f.client.groups = {group("A", {"a1", "a2", "a3"}), group("B", {"b1"})};
    f.list->reloadData();
    EXPECT_EQ(f.list->selectedRowIndexes(), rows({3}));
}

TEST(BRTOutlineSourceList, GroupRowsAreNeverSelected)
{
    SourceListWindow f(twoGroups());
    ASSERT_EQ(f.list->numberOfRows(), 6);
    // Row 0 is the Library group, so clicking it selects nothing; the later click on group row 3
    // leaves row 2 selected instead of clearing it.
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(0));
    EXPECT_TRUE(f.list->selectedRowIndexes().isEmpty());
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(2));
    EXPECT_EQ(f.list->selectedRowIndexes(), rows({2}));
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(3));
    EXPECT_EQ(f.list->selectedRowIndexes(), rows({2}));

    // Programmatic requests drop group rows: {0, 3, 5} keeps only 5, and {0, 3} leaves nothing,
    // which is allowed because the default window permits an empty selection.
    f.list->selectRowIndexesByExtendingSelection(rows({0, 3, 5}), false);
    EXPECT_EQ(f.list->selectedRowIndexes(), rows({5}));
    f.list->selectRowIndexesByExtendingSelection(rows({0, 3}), false);
    EXPECT_TRUE(f.list->selectedRowIndexes().isEmpty());

    // Without empty selection an empty request changes nothing.
    SourceListWindow strict(twoGroups(), false);
    // Built with allowsEmpty false, the list starts on row 1, and both the empty request and
    // clearSelection are then ignored.
    EXPECT_EQ(strict.list->selectedRowIndexes(), rows({1}));
    strict.list->selectRowIndexesByExtendingSelection(IndexSet(), false);
    strict.list->clearSelection();
    EXPECT_EQ(strict.list->selectedRowIndexes(), rows({1}));
}

TEST(BRTOutlineSourceList, ArrowKeysSkipGroupRows)
{
    const struct {
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        IndexSet to;
    } cases[] = {
        {4, Qt::Key_Up, {}, rows({2})},   // first child of the second group: last row of the first
        {1, Qt::Key_Up, {}, rows({1})},   // only a group above
        {5, Qt::Key_Down, {}, rows({5})}, // last row
        {2, Qt::Key_Down, {}, rows({4})},
    };
    // Traces: Up from 4 would land on group row 3, so row 2 is chosen; Up from 1 finds only group
    // 0 above and stays; Down from 2 skips group 3 to reach 4; Down from 5 has no row below.
    for (const auto &c : cases) {
        SourceListWindow f(twoGroups());
        f.list->selectRowIndexesByExtendingSelection(IndexSet(c.from), false);
        QTest::keyClick(f.list, c.key, c.modifiers);
        EXPECT_EQ(f.list->selectedRowIndexes(), c.to) << c.from << " " << c.key;
    }

    // The arrows select; they do not scroll the new row into view.
    SourceListWindow low(twoGroups());
    // Two rows plus 4 pixels high, so six rows cannot fit and the scroll bar gets a nonzero
    // maximum, which the ASSERT confirms before the test relies on it.
    low.window.resize(220, 2 * low.list->rectOfRow(0).height() + 4);
    // Lets the resize and relayout take effect before the scroll range is read.
    QApplication::processEvents();
    low.list->selectRowIndexesByExtendingSelection(IndexSet(1), false);
    low.list->verticalScrollBar()->setValue(0);
    ASSERT_GT(low.list->verticalScrollBar()->maximum(), 0);
    // Three presses from row 1 go to 2, then to 4 past group 3, then to 5, a row below the visible
    // area, yet the scroll value must stay 0.
    for (int press = 0; press < 3; ++press)
        QTest::keyClick(low.list, Qt::Key_Down);
    EXPECT_EQ(low.list->selectedRowIndexes(), rows({5}));
    EXPECT_EQ(low.list->verticalScrollBar()->value(), 0);
}

TEST(BRTOutlineSourceList, DeleteKeyPostsTheSelectedRowsOnce)
{
    SourceListWindow f(twoGroups());
    f.list->selectRowIndexesByExtendingSelection(rows({1, 2}), false);
    // Cleared after selecting, so only what the key itself posts is compared.
    f.client.heard.clear();
    QTest::keyClick(f.list, Qt::Key_Backspace);
    // ASSERT, not EXPECT: the checks that follow read lastNotification, which only means something
    // if exactly this one notification arrived.
    ASSERT_EQ(f.client.heard, QStringList{BRTOutlineSourceListDeleteKeyPressedOnRows});
    EXPECT_EQ(f.client.lastNotification.object, static_cast<const void *>(f.list));
    EXPECT_EQ(f.client.lastNotification.userInfo.value("rows").value<IndexSet>(), rows({1, 2}));

    // Backspace and the keys whose character is Delete or Backspace post it;
    // the forward Delete key goes to the tree's own empty handler.
    const struct
    {
        const char *key;
        Qt::Key code;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool posts;
    } keys[] = {
        {"Backspace", Qt::Key_Backspace, {}, QStringLiteral("\b"), true},
        {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, QStringLiteral("\b"), true},
        {"forward Delete", Qt::Key_Delete, {}, QString(QChar(0x7F)), false},
        {"forward Delete without a character", Qt::Key_Delete, {}, QString(), false},
        {"Shift+Backspace", Qt::Key_Backspace, Qt::ShiftModifier, QStringLiteral("\b"), true},
    };
    for (const auto &k : keys) {
        f.client.heard.clear();
        // A raw QKeyEvent pairs a key code with any text, which QTest::keyClick would derive
        // itself; that is how Ctrl+H with a backspace character and Delete with no text are
        // produced.
        QKeyEvent press(QEvent::KeyPress, k.code, k.modifiers, k.text);
        QApplication::sendEvent(f.list, &press);
        EXPECT_EQ(f.client.heard.size(), k.posts ? 1 : 0) << k.key;
        // Every key, whether it posts or not, must come back accepted, and none may change the
        // selection.
        EXPECT_TRUE(press.isAccepted()) << k.key << ": taken by the list or its tree";
        EXPECT_EQ(f.list->selectedRowIndexes(), rows({1, 2})) << k.key;
    }

    // Without a selection the key reaches nothing.
    f.list->clearSelection();
    // With the selection cleared first, Backspace must post nothing.
    f.client.heard.clear();
    QTest::keyClick(f.list, Qt::Key_Backspace);
    EXPECT_TRUE(f.client.heard.isEmpty());

    // A delegate set later replaces the first one's subscriptions.
    ScriptedClient other;
    // Setting another delegate moves the subscription: after the same Backspace only other hears
    // the delete notification.
    f.list->setDelegate(&other);
    f.list->selectRowIndexesByExtendingSelection(rows({1}), false);
    f.client.heard.clear();
    QTest::keyClick(f.list, Qt::Key_Backspace);
    EXPECT_TRUE(f.client.heard.isEmpty());
    EXPECT_TRUE(other.heard.contains(BRTOutlineSourceListDeleteKeyPressedOnRows));
    // Locals end in reverse order, so other is destroyed before f; f.client becomes the delegate
    // again before that happens.
    f.list->setDelegate(&f.client);
}

TEST(BRTOutlineSourceList, SelectAllIsLeftToTheWindow)
{
    SourceListWindow f(twoGroups());
    int windowSelectAll = 0;
    QAction selectAll(&f.window);
    selectAll.setShortcut(QKeySequence::SelectAll);
    f.window.addAction(&selectAll);
    QObject::connect(&selectAll, &QAction::triggered, [&] { ++windowSelectAll; });
    f.list->selectRowIndexesByExtendingSelection(rows({1}), false);
    // Ctrl+A must trigger the window's QAction exactly once, while the list's own selectAll call
    // leaves the single selected row as it was.
    QTest::keyClick(f.list, Qt::Key_A, Qt::ControlModifier);
    f.list->selectAll();
    EXPECT_EQ(f.list->selectedRowIndexes(), rows({1}));
    EXPECT_EQ(windowSelectAll, 1);
}

TEST(BRTOutlineSourceList, AlwaysExpandedGroupsStayOpen)
{
    SourceListWindow f(twoGroups());
    // An always-expanded group has no disclosure triangle, so its outline frame is empty and its
    // cell starts 7 pixels in; collapseItem is then ignored and all six rows stay.
    EXPECT_TRUE(f.list->frameOfOutlineCellAtRow(0).isEmpty());
    EXPECT_EQ(f.list->frameOfCellAtColumnRow(0, 0).x(), 7);
    f.list->collapseItem(f.list->itemAtRow(0));
    EXPECT_EQ(f.list->numberOfRows(), 6);

    // Groups that may close show a triangle, and clicking it closes them.
    f.client.groupsAlwaysExpanded = false;
    // With groups allowed to close, a reload shows both groups closed: Library at row 0 and
    // Devices at row 1.
    f.list->reloadData();
    ASSERT_EQ(f.list->numberOfRows(), 2);
    f.list->expandItem(f.list->itemAtRow(0));
    // Expanding Library first moves Devices down to row 3, which is why the second expand and the
    // triangle use row 3.
    f.list->expandItem(f.list->itemAtRow(3));
    ASSERT_EQ(f.list->numberOfRows(), 6);
    const QRect triangle = f.list->frameOfOutlineCellAtRow(3);
    ASSERT_FALSE(triangle.isEmpty());
    f.client.heard.clear();
    // Clicking the triangle of Devices hides Phone and Disk, leaving 4 rows, with will-collapse
    // heard before did-collapse.
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, triangle.center());
    EXPECT_EQ(f.list->numberOfRows(), 4);
    EXPECT_EQ(f.client.heard, (QStringList{BRTOutlineSourceListItemWillCollapse, BRTOutlineSourceListItemDidCollapse}));
    // The NSObject value is the item pointer, here the address of the Devices entry held in
    // client.groups.
    EXPECT_EQ(f.client.lastNotification.userInfo.value("NSObject").value<void *>(), &f.client.groups[1]);
}

namespace {

// A client that fills the children of "Albums" only when told that it will
// expand, and notes whether the list had changed the item by then.
class LazyClient : public ScriptedClient
{
public:
    // Albums has no children until it expands, so it is made expandable by name; every other item
    // falls back to the scripted rule.
    bool sourceListIsItemExpandable(BRTOutlineSourceList *list, BRTSourceListItem item) override
    {
        return entry(item)->name == QStringLiteral("Albums") || ScriptedClient::sourceListIsItemExpandable(list, item);
    }
    void sourceListItemWillExpand(const Notification &n) override
    {
        // Filled only while empty, so a later expansion keeps the existing children and any a test
        // has added to them.
        Entry *albums = entry(n.userInfo.value("NSObject").value<void *>());
        if (albums->children.empty())
            albums->children = {Entry{"Blue", {}, -1, {}}, Entry{"Kind of Blue", {}, -1, {}}};
        noteExpansion(n);
    }
    void sourceListItemDidExpand(const Notification &n) override { noteExpansion(n); }
    void sourceListItemWillCollapse(const Notification &n) override { noteExpansion(n); }
    void sourceListItemDidCollapse(const Notification &n) override { noteExpansion(n); }
    // Records each expansion notification in order, plus whether the list reported the item
    // expanded at that moment, so a test can tell will from did by state and not only by name.
    // list stays null until LazyWindow sets it, and notifications before then add no state flag.
    void noteExpansion(const Notification &n)
    {
        record(n);
        expansions.append(n.name);
        if (list)
            expandedWhenHeard.append(list->isItemExpanded(n.userInfo.value("NSObject").value<void *>()));
    }
    void forget()
    {
        // Clears both records, so a test compares only what a single expand or collapse produced.
        expansions.clear();
        expandedWhenHeard.clear();
    }

    BRTOutlineSourceList *list = nullptr;
    QStringList expansions;
    QList<bool> expandedWhenHeard;
};

// Rows: 0 Library, 1 Albums, 2 Films.
struct LazyWindow : BasicSourceListWindow<LazyClient>
{
    LazyWindow() : BasicSourceListWindow<LazyClient>({group("Library", {"Albums", "Films"})})
    {
        // The list exists only once the base constructor has run, so it is handed to the client
        // here; forget then drops anything noted during construction.
        client.list = list;
        client.forget();
    }
};

} // namespace

// Every way of expanding tells "will" before the item changes, so children
// filled then are shown, and "did" after; collapsing likewise.
TEST(BRTOutlineSourceList, WillExpandComesBeforeTheItemChangesWhateverExpandsIt)
{
    const QStringList expandOrder{BRTOutlineSourceListItemWillExpand, BRTOutlineSourceListItemDidExpand};
    const QStringList collapseOrder{BRTOutlineSourceListItemWillCollapse, BRTOutlineSourceListItemDidCollapse};
    const struct {
        const char *way;
        std::function<void(LazyWindow &)> expand;
        std::function<void(LazyWindow &)> collapse;
    } cases[] = {
        {"triangle",
         [](LazyWindow &w) { QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.list->frameOfOutlineCellAtRow(1).center()); },
         [](LazyWindow &w) { QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.list->frameOfOutlineCellAtRow(1).center()); }},
        {"arrows",
         [](LazyWindow &w) {
             // Right expands the selected row, so Albums is selected first; the Left of the
             // collapse step acts on that same selection.
             w.list->selectRowIndexesByExtendingSelection(IndexSet(1), false);
             QTest::keyClick(w.list, Qt::Key_Right);
         },
         [](LazyWindow &w) { QTest::keyClick(w.list, Qt::Key_Left); }},
        {"calls",
         [](LazyWindow &w) { w.list->expandItem(w.list->itemAtRow(1)); },
         [](LazyWindow &w) { w.list->collapseItem(w.list->itemAtRow(1)); }},
    };
    // Each way gets a fresh LazyWindow, so Albums starts closed and childless.
    for (const auto &c : cases) {
        LazyWindow w;
        ASSERT_EQ(w.list->numberOfRows(), 3) << c.way;
        // Albums must show a triangle while it still has no children, which relies on the
        // expandable override.
        ASSERT_FALSE(w.list->frameOfOutlineCellAtRow(1).isEmpty()) << c.way;
        c.expand(w);
        EXPECT_EQ(w.client.expansions, expandOrder) << c.way;
        // Will is heard while Albums is still closed and did once it is open; the rows become
        // Library, Albums, Blue, Kind of Blue, Films, putting Kind of Blue at row 3.
        EXPECT_EQ(w.client.expandedWhenHeard, QList<bool>({false, true})) << c.way;
        ASSERT_EQ(w.list->numberOfRows(), 5) << c.way;
        EXPECT_EQ(w.list->model()->data(w.list->indexForRow(3)).toString(), QStringLiteral("Kind of Blue")) << c.way;

        w.client.forget();
        c.collapse(w);
        EXPECT_EQ(w.client.expansions, collapseOrder) << c.way;
        // Collapsing mirrors this, open at will and closed at did, and returns to three rows.
        EXPECT_EQ(w.client.expandedWhenHeard, QList<bool>({true, false})) << c.way;
        EXPECT_EQ(w.list->numberOfRows(), 3) << c.way;
    }
}

// Children that change while the item is closed are read again when it
// opens; the same children keep their rows.
TEST(BRTOutlineSourceList, ReopeningReadsChangedChildren)
{
    LazyWindow w;
    w.list->expandItem(w.list->itemAtRow(1));
    ASSERT_EQ(w.list->numberOfRows(), 5);
    // Row 2 is Blue; its index is kept to check that an unchanged child keeps the same model index
    // across a close and reopen.
    const QModelIndex blue = w.list->indexForRow(2);
    w.list->collapseItem(w.list->itemAtRow(1));
    w.list->expandItem(w.list->itemAtRow(1));
    EXPECT_EQ(w.list->indexForRow(2), blue);

    w.list->collapseItem(w.list->itemAtRow(1));
    // groups[0].children[0] is Albums; a child added while it is closed must appear on the next
    // expand, giving Library, Albums, Blue, Kind of Blue, Milestones, Films, so Milestones is row
    // 4.
    w.client.groups[0].children[0].children.push_back(Entry{"Milestones", {}, -1, {}});
    w.list->expandItem(w.list->itemAtRow(1));
    ASSERT_EQ(w.list->numberOfRows(), 6);
    EXPECT_EQ(w.list->model()->data(w.list->indexForRow(4)).toString(), QStringLiteral("Milestones"));
}

TEST(BRTOutlineSourceList, BadgeAndIconGeometry)
{
    SourceListWindow f(twoGroups());
    f.client.groups[0].children[0].badge = 5;
    f.client.groups[0].children[1].badge = 123456789;
    f.list->reloadData();
    // A one-digit badge gets the minimum width of 22; every badge is 14 high.
    EXPECT_EQ(f.list->sizeOfBadgeAtRow(1), QSize(22, 14));
    QFont bold = f.list->font();
    bold.setBold(true);
    bold.setPixelSize(11);
    // The long badge's width is measured with a bold 11-pixel copy of the list font, plus 10 and
    // at least 22, so the expectation follows whatever font the platform supplies.
    const int wide = QFontMetrics(bold).horizontalAdvance("123456789");
    EXPECT_EQ(f.list->sizeOfBadgeAtRow(2), QSize(qMax(wide + 10, 22), 14));
    // Phone has no badge: its size is an invalid QSize and its value is NotFound.
    EXPECT_EQ(f.list->sizeOfBadgeAtRow(4), QSize());
    EXPECT_EQ(f.list->badgeValueForItem(f.list->itemAtRow(4)), NotFound);

    // Text after the indentation (+ icon), before the badge.
    f.client.groups[0].children[0].icon = filled({16, 16}, Qt::red);
    // With a 16-pixel icon the expected left edge is 14 + 18 + 16 + 4 = 52, and the cell ends 22 +
    // 5 = 27 pixels short of the viewport's right edge, leaving room for the minimum-width badge.
    const QRect cell = f.list->frameOfCellAtColumnRow(0, 1);
    EXPECT_EQ(cell.x(), 14 + 18 + 16 + 4);
    EXPECT_EQ(cell.right() + 1, f.list->viewport()->width() - (22 + 5));

    const struct {
        QSizeF asked;
        double rowHeight;
        QSizeF stored;
    } icons[] = {{{32, 32}, 20, {20, 20}}, {{40, 20}, 10, {20, 10}}, {{16, 16}, 20, {16, 16}}};
    // Each case uses a standalone list: the stored size fits the requested one into the row height
    // keeping its proportions and is never enlarged, so 40x20 in a 10-pixel row becomes 20x10
    // while 16x16 in a 20-pixel row is unchanged.
    for (const auto &c : icons) {
        BRTOutlineSourceList list;
        list.setRowHeight(c.rowHeight);
        list.setIconSize(c.asked);
        EXPECT_EQ(list.iconSize(), c.stored);
    }
}

TEST(BRTOutlineSourceList, DrawsIconsAndBadges)
{
    SourceListWindow f(twoGroups());
    f.client.groups[0].children[0].icon = filled({10, 10}, Qt::red);  // small: at its size, centred
    f.client.groups[0].children[1].icon = filled({32, 32}, Qt::blue); // large: scaled into the box
    f.client.groups[1].children[0].badge = 5;
    f.client.groups[1].children[1].badge = 12;
    f.client.groups[1].badge = 2;
    f.list->reloadData();
    // Row 5, Disk, is selected so that its badge can be compared with the unselected ones.
    f.list->selectRowIndexesByExtendingSelection(rows({5}), false);

    // Grabbed while the window is active and the list has focus; the later grabs record the other
    // states.
    QImage focused = f.window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(focused), "sourcelist-focused.png");
    // Maps a viewport point into window coordinates, because the grab covers the whole window.
    const auto at = [&](const QImage &image, QPoint p) { return image.pixelColor(f.list->viewport()->mapTo(&f.window, p)); };

    const QRect small = f.list->iconRectOfRow(1);
    EXPECT_EQ(at(focused, small.center()), QColor(Qt::red));
    // The centred 10x10 icon leaves background near its box's top-left corner, while the 32x32
    // icon, scaled down, fills its box to the corners.
    EXPECT_NE(at(focused, small.topLeft() + QPoint(1, 1)), QColor(Qt::red));
    const QRect large = f.list->iconRectOfRow(2);
    EXPECT_EQ(at(focused, large.topLeft() + QPoint(1, 1)), QColor(Qt::blue));
    EXPECT_EQ(at(focused, large.bottomRight() - QPoint(1, 1)), QColor(Qt::blue));

    // A badge's edge (clear of its digits): unselected blue-grey, selected white.
    const auto badgeEdge = [&](int row) {
        const QRect r = f.list->rectOfRow(row);
        // The badge ends 5 pixels short of the row's right side, as the geometry test expects; 2
        // more pixels inward lands on its edge, away from the digits.
        return QPoint(r.right() - 5 - 2, r.center().y());
    };
    EXPECT_EQ(at(focused, badgeEdge(4)), QColor(152, 168, 202));
    EXPECT_EQ(at(focused, badgeEdge(5)), QColor(Qt::white));
    EXPECT_EQ(at(focused, badgeEdge(3)), QColor(152, 168, 202)); // groups carry badges too

    // Another window of the application in front: it is the main window and
    // shown, and the list still has its own window's keyboard.
    QWidget elsewhere;
    // Another top-level window takes activation; waitFor polls, with 10000 as its limit, until the
    // change is seen instead of assuming it happens at once.
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !f.window.isActiveWindow(); }, 10000));
    QImage behind = f.window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(behind), "sourcelist-behind-another-window.png");

    // No window of the application active: no main window is shown.
    QApplication::setActiveWindow(nullptr);
    // Clearing the active window leaves no window of the application active, the third state to
    // grab.
    ASSERT_TRUE(TestSupport::waitFor([&] { return !elsewhere.isActiveWindow(); }, 10000));
    QImage inactive = f.window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(inactive), "sourcelist-inactive.png");

    // Reactivating the list's window and then taking focus from the list gives the unfocused
    // state.
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(TestSupport::waitFor([&] { return f.window.isActiveWindow(); }, 10000));
    f.list->clearFocus();
    QImage unfocused = f.window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(unfocused), "sourcelist-unfocused.png");

    // The selected row itself shares its colour with its badge's text: the
    // list's highlight with the keyboard, a quieter blue without it, grey
    // while no main window is shown.
    const QColor highlight = f.list->palette().color(QPalette::Active, QPalette::Highlight);
    // A point 6 pixels above the centre of row 5, at x 100, inside the selected row's background.
    const QPoint inRow(100, f.rowCentre(5).y() - 6);
    const struct
    {
        const char *state;
        const QImage &image;
        QColor selectedRow, unselectedBadge;
    } cases[] = {
        {"focused in the active window", focused, highlight, QColor(152, 168, 202)},
        {"focused in a window behind another", behind, highlight, QColor(152, 168, 202)},
        {"not focused", unfocused, QColor(153, 169, 203), QColor(152, 168, 202)},
        {"no window active", inactive, QColor(170, 170, 170), QColor(180, 180, 180)},
    };
    // In every state the selected badge stays white; only the row background and the unselected
    // badge colour change.
    for (const auto &c : cases) {
        EXPECT_EQ(at(c.image, inRow), c.selectedRow) << c.state;
        EXPECT_EQ(at(c.image, badgeEdge(5)), QColor(Qt::white)) << c.state;
        EXPECT_EQ(at(c.image, badgeEdge(4)), c.unselectedBadge) << c.state;
    }
}

TEST(BRTOutlineSourceList, ContextMenuComesFromTheDelegate)
{
    SourceListWindow f(twoGroups());
    QMenu menu;
    f.client.menu = &menu;
    // The delegate's menu is returned, and the item under the point is passed to it.
    EXPECT_EQ(f.list->menuForEvent(f.rowCentre(2)), &menu);
    EXPECT_EQ(f.client.menuItem, f.list->itemAtRow(2));
    // A point the test takes to lie below the six rows still asks the delegate, now with a null
    // item.
    EXPECT_EQ(f.list->menuForEvent(QPoint(5, 250)), &menu);
    EXPECT_EQ(f.client.menuItem, nullptr);
    f.client.menu = nullptr;
    // Once the delegate offers no menu, the list returns none.
    EXPECT_EQ(f.list->menuForEvent(f.rowCentre(2)), nullptr);
}

TEST(BRTOutlineSourceList, CountsThatDisagreeGiveFewerRows)
{
    SourceListWindow f(twoGroups());
    // Rows follow the children actually given, so the extra claimed children add nothing and six
    // rows remain.
    f.client.claimedExtraChildren = 3; // every level claims three children it never gives
    f.list->reloadData();
    EXPECT_EQ(f.list->numberOfRows(), 6);
    // A claim of -100 yields a reported group count of 2 - 100 = -98 and, from that negative
    // count, no rows at all.
    f.client.claimedExtraChildren = -100;
    f.list->reloadData();
    EXPECT_EQ(f.list->numberOfRows(), 0);
    EXPECT_EQ(f.list->numberOfGroups(), -98);

    BRTOutlineSourceList orphan; // no client at all
    orphan.reloadData();
    // A list with no client must reload to zero rows.
    EXPECT_EQ(orphan.numberOfRows(), 0);
}

TEST(BRTOutlineSourceList, DragsAndDropsGoToTheDataSource)
{
    SourceListWindow f(twoGroups());
    BRTOutlineSourceListModel *model = f.list->sourceListModel();
    // Rows 1 and 5 are Music and Disk; the model joins their names with a comma in the order
    // given.
    std::unique_ptr<QMimeData> data(model->mimeData({f.list->indexForRow(1), f.list->indexForRow(5)}));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "Music,Disk");
    // Dropping at child 1 of the Devices group is allowed, while the invalid root index is
    // refused.
    EXPECT_TRUE(model->canDropMimeData(data.get(), Qt::CopyAction, 1, 0, f.list->indexForRow(3)));
    EXPECT_FALSE(model->canDropMimeData(data.get(), Qt::CopyAction, 1, 0, QModelIndex()));
    EXPECT_TRUE(model->dropMimeData(data.get(), Qt::CopyAction, 1, 0, f.list->indexForRow(3)));
    // The client records group name, child index and text, showing that the drop reached the data
    // source as given.
    EXPECT_EQ(f.client.dropped, "Devices:1:Music,Disk");
}

// Dragging a row asks the data source to write it; a refusal starts no drag.
TEST(BRTOutlineSourceList, DraggingARowAsksTheDataSource)
{
    SourceListWindow f(twoGroups());
    // The data source refuses to write; the test checks that it was still asked, for Music.
    f.client.writesItems = false;
    f.list->selectRowIndexesByExtendingSelection(rows({1}), false);
    const QPoint start = f.rowCentre(1);
    QTest::mousePress(f.list->viewport(), Qt::LeftButton, {}, start);
    // Four 12-pixel moves, 48 in all, carry the pressed pointer far enough for a drag attempt.
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(f.list->viewport(), start + QPoint(0, 12 * step));
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, start + QPoint(0, 48));
    EXPECT_EQ(f.client.written, QStringList{"Music"});
}

// A drag over the list, as the data source sees it: nothing before the list
// registers the types the drag carries; then the operation the data source
// answers for the place under the pointer, the drop, and the end of the drag
// whether it was dropped, cancelled over the list or let go where nothing was
// taken, but not when it only moved away.
TEST(BRTOutlineSourceList, DragsOverTheListFollowTheDataSource)
{
    SourceListWindow f(twoGroups());
    QWidget *viewport = f.list->viewport();
    QMimeData data;
    data.setText(QStringLiteral("Film"));
    const QPoint onDevices = f.rowCentre(3);
    // Sends an enter and then a move at the same point, as a real drag does, and returns whether
    // the move was accepted and the action it settled on.
    const auto enterAndMove = [&](QPoint at) {
        const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, possible, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        return std::make_pair(move.isAccepted(), move.dropAction());
    };
    // QDragLeaveEvent carries no position, so the real cursor is placed first; the two leave cases
    // below differ only by that position.
    const auto leaveWithPointerAt = [&](QPoint at) {
        QCursor::setPos(viewport->mapToGlobal(at));
        QDragLeaveEvent leave;
        QApplication::sendEvent(viewport, &leave);
    };

    // Until a type is registered, the list refuses the drag without asking the data source.
    EXPECT_FALSE(enterAndMove(onDevices).first) << "no type registered";
    EXPECT_EQ(f.client.validations, 0);

    f.list->registerForDraggedTypes({QStringLiteral("text/plain")});
    const struct
    {
        const char *what;
        Qt::DropAction answer;
        QPoint at;
        bool accepted;
        Qt::DropAction action;
    } overTheList[] = {
        {"a copy onto a group", Qt::CopyAction, onDevices, true, Qt::CopyAction},
        {"a link onto a group", Qt::LinkAction, onDevices, true, Qt::LinkAction},
        {"below the rows, which the data source refuses", Qt::CopyAction, QPoint(50, 200), false, Qt::IgnoreAction},
    };
    for (const auto &c : overTheList) {
        // dropAction is the client's answer for the place under the pointer; the list must pass a
        // copy or a link through unchanged.
        f.client.dropAction = c.answer;
        const auto [accepted, action] = enterAndMove(c.at);
        EXPECT_EQ(accepted, c.accepted) << c.what;
        if (accepted)
            EXPECT_EQ(action, c.action) << c.what;
        // Leaving towards a point outside the viewport only moves away, so no drag end is counted.
        leaveWithPointerAt(QPoint(-50, -50));
    }
    EXPECT_GT(f.client.validations, 0);
    EXPECT_EQ(f.client.draggingsEnded, 0) << "moving away is no end of the drag";

    f.client.dropAction = Qt::CopyAction;
    enterAndMove(onDevices);
    // Leaving with the pointer still over the list counts as ending the drag without a drop.
    leaveWithPointerAt(onDevices);
    EXPECT_EQ(f.client.draggingsEnded, 1) << "ended over the list without a drop";

    enterAndMove(onDevices);
    QDropEvent drop(onDevices, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    // Dropped on Devices itself, so the child index is -1, and the drop is the second drag end
    // counted.
    EXPECT_EQ(f.client.dropped, "Devices:-1:Film");
    EXPECT_EQ(f.client.draggingsEnded, 2) << "dropped";
}

TEST(BRTOutlineSourceList, SelectionNotificationsReachTheDelegate)
{
    SourceListWindow f(twoGroups());
    f.client.heard.clear();
    // The press alone reports that the selection is changing; the release completes it with
    // did-change.
    QTest::mousePress(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(2));
    EXPECT_EQ(f.client.heard, QStringList{BRTOutlineSourceListSelectionIsChanging});
    QTest::mouseRelease(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(2));
    EXPECT_EQ(f.client.heard,
              (QStringList{BRTOutlineSourceListSelectionIsChanging, BRTOutlineSourceListSelectionDidChange}));
    EXPECT_EQ(f.client.lastNotification.object, static_cast<const void *>(f.list));

    f.client.heard.clear();
    // A key move from Films skips group row 3 to Phone and posts only did-change.
    QTest::keyClick(f.list, Qt::Key_Down);
    EXPECT_EQ(f.client.heard, QStringList{BRTOutlineSourceListSelectionDidChange});
    EXPECT_EQ(f.list->selectedRowIndexes(), rows({4}));
}

TEST(BRTOutlineSourceList, OnlyThePrimaryReleaseEndsASelectionPress)
{
    SourceListWindow f(twoGroups());
    f.client.heard.clear();
    QWidget *viewport = f.list->viewport();
    // A right press and release inside a held left press must not finish it; only the left release
    // adds did-change.
    WindowMouse::press(viewport, Qt::LeftButton, f.rowCentre(2));
    WindowMouse::press(viewport, Qt::RightButton, f.rowCentre(2));
    WindowMouse::release(viewport, Qt::RightButton, f.rowCentre(2));
    EXPECT_EQ(f.client.heard, QStringList{BRTOutlineSourceListSelectionIsChanging})
        << "a right release in the middle of a left press ends nothing";
    WindowMouse::release(viewport, Qt::LeftButton, f.rowCentre(2));
    EXPECT_EQ(f.client.heard,
              (QStringList{BRTOutlineSourceListSelectionIsChanging, BRTOutlineSourceListSelectionDidChange}));
}

TEST(BRTOutlineSourceList, OnlyItemsAreEdited)
{
    SourceListWindow f(twoGroups());
    BRTOutlineSourceListModel *model = f.list->sourceListModel();
    // Group row 0 is neither editable nor selectable, while item row 1 is editable and shows its
    // name.
    EXPECT_FALSE(model->flags(f.list->indexForRow(0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(f.list->indexForRow(0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(model->flags(f.list->indexForRow(1)) & Qt::ItemIsEditable);
    EXPECT_EQ(model->data(f.list->indexForRow(1), Qt::DisplayRole).toString(), "Music");
}

namespace {

// A row cell with a check box: it takes every press in its frame and turns
// the box of its item over on the release; a checked box is drawn black.
class CheckBoxCell : public QStyledItemDelegate
{
public:
    // Names whose box is checked; each release inside the cell toggles one.
    QSet<QString> checked;

    // A 10x10 box 2 pixels in from the cell's left and centred vertically; the test uses the same
    // function to find the pixel it reads.
    static QRect boxIn(const QRect &cell) { return QRect(cell.x() + 2, cell.center().y() - 5, 10, 10); }
    static QString nameOf(const QModelIndex &index)
    {
        // The static_cast requires the index to come from a BRTOutlineSourceListModel, which holds
        // for the indexes the list passes in.
        const auto *model = static_cast<const BRTOutlineSourceListModel *>(index.model());
        return ScriptedClient::entry(model->itemOf(index))->name;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the box is painted, with no text, so its single pixel is all the picture checks
        // read.
        painter->fillRect(boxIn(option.rect), checked.contains(nameOf(index)) ? Qt::black : Qt::white);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Every mouse event inside the cell, press, move or release, is claimed, so the view never
        // sees it as a selection click; non-mouse events and points outside return false.
        const auto *mouse = dynamic_cast<QMouseEvent *>(event);
        if (!mouse || !option.rect.contains(mouse->position().toPoint()))
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const QString name = nameOf(index);
            // remove returns false when the name was absent, and then it is inserted: one toggle
            // per release.
            if (!checked.remove(name))
                checked.insert(name);
        }
        return true;
    }
};

struct TrackingClient : ScriptedClient
{
    CheckBoxCell cell;
    QSet<QString> tracked;
    QStringList asked;

    QAbstractItemDelegate *sourceListDataCellForItem(BRTOutlineSourceList *source, BRTSourceListItem item) override
    {
        // Group rows get no data cell; every other item gets the check box cell.
        return source->isGroupItem(item) ? nullptr : &cell;
    }
    bool sourceListShouldTrackCellForItem(BRTOutlineSourceList *, QAbstractItemDelegate *dataCell,
                                          BRTSourceListItem item) override
    {
        // Notes each question, flagged when the list asks about a different cell from the one
        // handed out.
        asked.append(entry(item)->name + (dataCell == &cell ? "" : " (another cell)"));
        return tracked.contains(entry(item)->name);
    }
};

} // namespace

// A click on a row that is not selected reaches the row's cell only when the
// client delegate says so (by default it does not); a selected row's cell
// always gets its clicks.
TEST(BRTOutlineSourceList, TheDelegateDecidesWhichUnselectedCellsTrackClicks)
{
    BasicSourceListWindow<TrackingClient> f(twoGroups());
    f.client.tracked = {"Films"};
    const auto boxIsBlack = [&](int row) {
        const QImage picture = f.window.grab().toImage();
        const QPoint box = CheckBoxCell::boxIn(f.list->frameOfCellAtColumnRow(0, row)).center();
        return picture.pixelColor(f.list->viewport()->mapTo(&f.window, box)) == QColor(Qt::black);
    };
    const struct {
        int row;
        QStringList asked; // the delegate's questions for this click
        IndexSet selected;
        QSet<QString> checked;
    } clicks[] = {
        {1, {"Music"}, rows({1}), {}},                // not tracked: the click selects the row
        {2, {"Films"}, rows({1}), {"Films"}},         // tracked: the cell takes it, the selection stays
        {1, {}, rows({1}), {"Films", "Music"}},       // the selected row's cell, without asking
        {4, {"Phone"}, rows({4}), {"Films", "Music"}},
    };
    // Trace: row 1 is asked about, untracked, and the click selects it; row 2 is tracked, so its
    // box turns black while row 1 stays selected; row 1, now selected, takes the click without
    // asking; row 4 is asked about, untracked, and becomes selected.
    for (const auto &c : clicks) {
        f.client.asked.clear();
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(c.row));
        EXPECT_EQ(f.client.asked, c.asked) << c.row;
        EXPECT_EQ(f.list->selectedRowIndexes(), c.selected) << c.row;
        EXPECT_EQ(f.client.cell.checked, c.checked) << c.row;
    }
    // Films and Music were checked by their clicks; Phone's click only selected its row.
    EXPECT_TRUE(boxIsBlack(2));
    EXPECT_TRUE(boxIsBlack(1));
    EXPECT_FALSE(boxIsBlack(4));
    TestSupport::saveScreenshot(f.window.grab(), "sourcelist-tracked-cells.png");

    // Without an answer of the client's, no unselected cell tracks.
    SourceListWindow plain(twoGroups());
    // The plain fixture client gives no answer of its own, so an unselected cell does not track.
    EXPECT_FALSE(plain.list->outlineViewShouldTrackCellForItem(plain.list->itemDelegate(), plain.list->itemAtRow(1)));
}
