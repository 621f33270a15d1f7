/*
 * Tests the outline view extension by driving a real tree over a small QStandardItemModel that
 * sits inside a KeyRecorder window. Keys reach the tree through TestSupport::pressKey or typeKey,
 * context menus through menuForEvent, drags through the opened drop and leave handlers, and
 * editing through a shown, active window. RecordingDelegate turns each optional method on or off
 * with its respondsTo flag and counts the calls it gets. Each test checks that the tree asks the
 * delegate only when the flag is on, and otherwise keeps or passes on the event. KeyRecorder's
 * count tells a key the tree swallowed from one that reached the parent.
 */
#include "tabwright/AppKitExtensions/OutlineViewExtensions/BRTOutlineViewExtension.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include "../KeyRecorder.h"
#include "TestSupport.h"
#include "ScreenPress.h"

namespace {

// A delegate that implements whichever optional methods a test switches on
// and records what it was asked.
class RecordingDelegate : public BRTOutlineViewExtensionDelegate
{
public:
    // Each flag answers one respondsTo query, but drags answers both drag queries, so one switch
    // turns on the exit and the conclude calls together.
    bool menus = false, deletes = false, drags = false;
    // Owned by the delegate, so the tests can compare the pointer the tree returns with &menu.
    QMenu menu;
    int deleteCalls = 0, exitCalls = 0, concludeCalls = 0;
    // Stays -1 until the tree first asks for a menu.
    int menuColumn = -1;
    QModelIndex menuItem;

    bool respondsToOutlineViewMenuForTableColumnItem() const override { return menus; }
    // Records the column and item so a test can check which cell the tree found under the point.
    QMenu *outlineViewMenuForTableColumnItem(BRTOutlineViewExtension *, int tableColumn,
                                             const QModelIndex &item) override
    {
        menuColumn = tableColumn;
        menuItem = item;
        return &menu;
    }
    bool respondsToOutlineViewDidReceiveDelete() const override { return deletes; }
    void outlineViewDidReceiveDelete(BRTOutlineViewExtension *, QKeyEvent *) override { ++deleteCalls; }
    bool respondsToOutlineViewDraggingExited() const override { return drags; }
    void outlineViewDraggingExited(BRTOutlineViewExtension *, QDragLeaveEvent *) override { ++exitCalls; }
    bool respondsToOutlineViewConcludeDragOperation() const override { return drags; }
    void outlineViewConcludeDragOperation(BRTOutlineViewExtension *, QDropEvent *) override { ++concludeCalls; }
};

// The drag handlers, opened to the tests.
class DraggableTree : public BRTOutlineViewExtension
{
public:
    using BRTOutlineViewExtension::dragLeaveEvent;
    using BRTOutlineViewExtension::dropEvent;
};

// A (A1, A2), B (B1), C, two columns; A is expanded, B collapsed.
struct Fixture
{
    // The window is the tree's parent, so keys the tree passes on land in its keysPassedOn count.
    KeyRecorder window;
    // Owned by the window once the constructor calls setParent, so it is deleted with it and never
    // on its own.
    DraggableTree *tree = new DraggableTree;
    QStandardItemModel model;
    // Column-0 indexes; they stay usable because no test inserts or removes rows.
    QModelIndex a, a1, a2, b, b1, c;

    Fixture()
    {
        tree->setParent(&window);
        // Appends a two-cell row, name and "name info", and returns the first cell's index:
        // add(root, "A") gives row 0 holding "A" and "A info".
        auto add = [](QStandardItem *parent, const QString &name) {
            QList<QStandardItem *> row{new QStandardItem(name), new QStandardItem(name + " info")};
            parent->appendRow(row);
            return row.first()->index();
        };
        QStandardItem *root = model.invisibleRootItem();
        a = add(root, "A");
        a1 = add(model.itemFromIndex(a), "A1");
        a2 = add(model.itemFromIndex(a), "A2");
        b = add(root, "B");
        b1 = add(model.itemFromIndex(b), "B1");
        c = add(root, "C");
        // The model is set only after every row exists, so the tree sees the whole structure at
        // once.
        tree->setModel(&model);
        // Extended selection by rows lets a test select several rows and read them back as items.
        tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Only A is expanded, so B1 stays hidden inside collapsed B for the selection and key
        // tests.
        tree->expand(a);
        window.resize(400, 300);
        tree->resize(400, 300);
    }
    void selectOnly(const QModelIndex &item)
    {
        // Current index first, then a selection replaced (extend false) by this one item.
        tree->setCurrentIndex(item);
        tree->selectItemsByExtendingSelection({item}, false);
    }
    QPoint centreOf(const QModelIndex &index, int column = 0) const
    {
        // The centre in viewport coordinates of the given column's cell; column 1 is the "info"
        // cell.
        return tree->visualRect(index.siblingAtColumn(column)).center();
    }
};

void typeKey(QWidget *target, Qt::Key key, const QString &text)
{
    // Press and release both carry text, so handling that goes by the typed character, such as
    // "+", sees it.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
    // Lets any posted work from the key finish before the caller checks the tree.
    QApplication::processEvents();
}

bool waitUntilActive(QWidget &window)
{
    // Polls for up to 5 seconds in 50 ms slices and returns the final state, so the caller can
    // assert on it.
    QDeadlineTimer deadline(5000);
    while (!window.isActiveWindow() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.isActiveWindow();
}

} // namespace

// Left and Right collapse and expand the one selected row, and never move the current index.
TEST(OutlineArrowKeys, CollapseAndExpandOnlyTheSingleSelectedItem)
{
    Fixture f;
    f.selectOnly(f.a);
    TestSupport::pressKey(f.tree, Qt::Key_Left);
    EXPECT_FALSE(f.tree->isExpanded(f.a));
    EXPECT_EQ(f.tree->currentIndex(), f.a);
    TestSupport::pressKey(f.tree, Qt::Key_Left);
    EXPECT_EQ(f.tree->currentIndex(), f.a) << "Left on a collapsed item does nothing";

    TestSupport::pressKey(f.tree, Qt::Key_Right);
    EXPECT_TRUE(f.tree->isExpanded(f.a));
    TestSupport::pressKey(f.tree, Qt::Key_Right);
    EXPECT_TRUE(f.tree->isExpanded(f.a)) << "Right on an expanded item changes nothing";
    EXPECT_EQ(f.tree->currentIndex(), f.a) << "and does not step into it";
}

// Arrows act only on a single selected row with children, and are consumed even when they do
// nothing.
TEST(OutlineArrowKeys, NeverMoveTheSelection)
{
    Fixture f;
    // On a leaf: the tree's own handling would move to the parent.
    f.selectOnly(f.a1);
    // Both arrows on leaf A1 leave current index and selection on A1.
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Right}) {
        TestSupport::pressKey(f.tree, key);
        EXPECT_EQ(f.tree->currentIndex(), f.a1);
        EXPECT_EQ(f.tree->allSelectedItems(), QModelIndexList({f.a1}));
    }

    // Two selected rows: nothing collapses or expands.
    f.tree->setCurrentIndex(f.a);
    // Current is A but two rows are selected, so neither A collapses nor B expands.
    f.tree->selectItemsByExtendingSelection({f.a, f.b}, false);
    TestSupport::pressKey(f.tree, Qt::Key_Left);
    TestSupport::pressKey(f.tree, Qt::Key_Right);
    EXPECT_TRUE(f.tree->isExpanded(f.a));
    EXPECT_FALSE(f.tree->isExpanded(f.b));
    EXPECT_EQ(f.tree->currentIndex(), f.a);

    // No selection: consumed all the same.
    f.tree->clearSelection();
    TestSupport::pressKey(f.tree, Qt::Key_Left);
    // Zero means the parent never got Left, so even with an empty selection the tree took it.
    EXPECT_EQ(f.window.keysPassedOn, 0);
}

// Keys other than the arrows and Delete get a table's handling: the tree's
// own "+", "-" and "*" expand and collapse nothing.
TEST(OutlineOtherKeys, GetATablesHandling)
{
    // B is collapsed: "+" and "*" would expand it under a tree's handling, and here they do not.
    Fixture f;
    f.selectOnly(f.b);
    typeKey(f.tree, Qt::Key_Plus, "+");
    typeKey(f.tree, Qt::Key_Asterisk, "*");
    EXPECT_FALSE(f.tree->isExpanded(f.b));
    f.selectOnly(f.a);
    typeKey(f.tree, Qt::Key_Minus, "-");
    EXPECT_TRUE(f.tree->isExpanded(f.a));
    // Down still moves the selection, as in a table.
    TestSupport::pressKey(f.tree, Qt::Key_Down);
    // A is expanded, so the row below A is A1.
    EXPECT_EQ(f.tree->currentIndex(), f.a1);
}

// Delete and Backspace go to the delegate only when it says it takes them; otherwise they reach
// the parent.
TEST(OutlineDeleteKeys, GoToTheDelegateOnlyWhenItTakesThem)
{
    Fixture f;
    f.selectOnly(f.c);
    TestSupport::pressKey(f.tree, Qt::Key_Delete);
    // No delegate: Delete is passed on, count 1.
    EXPECT_EQ(f.window.keysPassedOn, 1) << "no delegate: the tree's own handling";

    RecordingDelegate delegate;
    f.tree->setDelegate(&delegate);
    TestSupport::pressKey(f.tree, Qt::Key_Backspace);
    // A delegate whose respondsTo says no: Backspace is passed on too, count 2.
    EXPECT_EQ(f.window.keysPassedOn, 2) << "a delegate without the method";

    delegate.deletes = true;
    TestSupport::pressKey(f.tree, Qt::Key_Backspace);
    TestSupport::pressKey(f.tree, Qt::Key_Delete);
    // Both Backspace and Delete reach the delegate, and the parent's count stays at 2.
    EXPECT_EQ(delegate.deleteCalls, 2);
    EXPECT_EQ(f.window.keysPassedOn, 2);

    // A tree that is its own delegate swallows them.
    f.tree->setDelegate(f.tree);
    // The count stays at 2 here as well.
    TestSupport::pressKey(f.tree, Qt::Key_Delete);
    EXPECT_EQ(f.window.keysPassedOn, 2);

    // Every other key gets the tree's own handling.
    TestSupport::pressKey(f.tree, Qt::Key_Up);
    // Up from C lands on B, not B1, because B is collapsed.
    EXPECT_EQ(f.tree->currentIndex(), f.b);
}

// The menu comes from the delegate, only over a row, and asking for it selects nothing.
TEST(OutlineContextMenu, ComesOnlyFromTheDelegateAndOnlyOverARow)
{
    Fixture f;
    RecordingDelegate delegate;
    f.tree->setDelegate(&delegate);
    const QPoint onA1Info = f.centreOf(f.a1, 1);
    // The delegate lacks the method, so no menu even over a row.
    EXPECT_EQ(f.tree->menuForEvent(onA1Info), nullptr) << "delegate without the method";

    delegate.menus = true;
    EXPECT_EQ(f.tree->menuForEvent(onA1Info), &delegate.menu);
    // The point is on A1's "info" cell: column 1 is reported, while the item is the row's column-0
    // index.
    EXPECT_EQ(delegate.menuColumn, 1);
    EXPECT_EQ(delegate.menuItem, f.a1);
    EXPECT_TRUE(f.tree->selectionModel()->selectedIndexes().isEmpty()) << "the row is not selected";

    // Twenty pixels below C, the last visible row, is under no row, so no menu.
    const QPoint belowLastRow(onA1Info.x(), f.tree->visualRect(f.c).bottom() + 20);
    EXPECT_EQ(f.tree->menuForEvent(belowLastRow), nullptr);

    // Without a menu the event is taken, so no parent shows one instead.
    delegate.menus = false;
    QContextMenuEvent event(QContextMenuEvent::Mouse, onA1Info, f.tree->viewport()->mapToGlobal(onA1Info));
    // Ignored first, so an accepted event afterwards can only mean the tree accepted it.
    event.ignore();
    QApplication::sendEvent(f.tree->viewport(), &event);
    EXPECT_TRUE(event.isAccepted());
}

// Selected items come back in visual order, and rows hidden in collapsed parents count as
// unselected.
TEST(OutlineSelection, ItemsComeTopToBottomAndHiddenOnesAreIgnored)
{
    Fixture f;
    EXPECT_FALSE(f.tree->selectedItem().isValid());
    EXPECT_TRUE(f.tree->allSelectedItems().isEmpty());

    for (const QModelIndex &item : {f.c, f.a2, f.a})
        f.tree->selectItemsByExtendingSelection({item}, true);
    // Selected in the order C, A2, A but returned as A, A2, C, top to bottom.
    EXPECT_EQ(f.tree->allSelectedItems(), QModelIndexList({f.a, f.a2, f.c}));

    f.tree->selectItemsByExtendingSelection({f.b1, f.a1}, false);
    EXPECT_EQ(f.tree->allSelectedItems(), QModelIndexList({f.a1})) << "B1 is inside collapsed B";
    EXPECT_EQ(f.tree->selectedItem(), f.a1);

    f.tree->selectItemsByExtendingSelection({}, true);
    // An empty list while extending leaves A1 selected; without extending it clears everything.
    EXPECT_EQ(f.tree->allSelectedItems(), QModelIndexList({f.a1})) << "empty and extending: unchanged";
    f.tree->selectItemsByExtendingSelection({}, false);
    EXPECT_TRUE(f.tree->allSelectedItems().isEmpty());

    // A selected row whose parent is then collapsed is no longer a selected row.
    f.tree->selectItemsByExtendingSelection({f.a2, f.b}, false);
    // Collapsing A hides A2, leaving only B.
    f.tree->collapse(f.a);
    EXPECT_EQ(f.tree->allSelectedItems(), QModelIndexList({f.b}));
}

// The delegate hears drag exits and drops only when it responds, after the tree's own handling.
TEST(OutlineDrags, TheDelegateHearsAfterTheTree)
{
    Fixture f;
    RecordingDelegate delegate;
    f.tree->setDelegate(&delegate);
    QMimeData data;
    data.setText("x");
    const QPointF at = f.centreOf(f.c);

    QDragLeaveEvent leave;
    f.tree->dragLeaveEvent(&leave);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    f.tree->dropEvent(&drop);
    // With drags off, neither the leave nor the drop reaches the delegate.
    EXPECT_EQ(delegate.exitCalls, 0);
    EXPECT_EQ(delegate.concludeCalls, 0);

    delegate.drags = true;
    f.tree->dragLeaveEvent(&leave);
    QDropEvent secondDrop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    f.tree->dropEvent(&secondDrop);
    EXPECT_EQ(delegate.exitCalls, 1);
    EXPECT_EQ(delegate.concludeCalls, 1);
}

TEST(OutlineEditing, ReturnEndsEditingInPlaceAndTabMovesOn)
{
    Fixture f;
    f.window.show();
    f.window.activateWindow();
    // Focus moves into an editor only in the active window, so the focusWidget checks below need
    // this.
    ASSERT_TRUE(waitUntilActive(f.window));
    f.selectOnly(f.a1);
    f.tree->edit(f.a1);
    // Editing a text cell puts a line edit in focus.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // The outline and the editor over its row take the mouse.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&f.window, "outline"), 1);
    EXPECT_TRUE(ScreenPress::reachable(editor));
    editor->setText("A1 renamed");
    typeKey(editor, Qt::Key_Return, "\r");
    // Deletes the closed editor before focus is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::focusWidget(), f.tree) << "editor closed, tree focused";
    EXPECT_EQ(f.model.itemFromIndex(f.a1)->text(), "A1 renamed");
    EXPECT_EQ(f.tree->currentIndex(), f.a1);
    EXPECT_EQ(f.tree->allSelectedItems(), QModelIndexList({f.a1}));
    EXPECT_TRUE(f.tree->hasFocus());

    f.tree->edit(f.a1);
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    // Tab ends this edit and opens one on the next row, A2, so a line edit keeps focus.
    typeKey(editor, Qt::Key_Tab, "\t");
    EXPECT_NE(qobject_cast<QLineEdit *>(QApplication::focusWidget()), nullptr) << "editing goes on";
    EXPECT_EQ(f.tree->currentIndex(), f.a2);
    // Escape closes the edit Tab opened, so the test ends with no editor open.
    typeKey(QApplication::focusWidget(), Qt::Key_Escape, {});
}
