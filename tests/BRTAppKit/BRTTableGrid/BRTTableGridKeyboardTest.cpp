/*
 * Exercises the grid's keyboard commands: arrow, Tab and Return moves and their Shift extensions,
 * the one-shot flag Shift-Tab and Shift-Return arm, scrolling a moved-to cell into view
 * immediately or animated, Backspace clearing, typing to begin an edit, and the notifications of
 * Select All. Most cases are tables run in one loop; each pass first disarms the flag and then
 * sets sticky edges, selection and keys, so no case sees another's state. Animated scrolling is
 * driven by `SteppedAnimationDriver`, a QAnimationDriver whose clock advances only when the test
 * steps it, so the animation's steps do not depend on wall time.
 */
#include "TableGridFixture.h"

#include <algorithm>

#include "tabwright/platform/NotificationCenter.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>

using namespace tabwright;

namespace {

// One key press with its modifiers; none by default.
struct Keystroke
{
    int key;
    Qt::KeyboardModifiers modifiers = {};
};

// A key scenario: the starting selection as (location, length) ranges, the sticky column and row
// edges, the keys pressed, the expected selection, the expected sticky row edge and whether the
// flag is left armed.
struct KeyCase
{
    const char *name;
    IndexRange startColumns, startRows;
    BRTTableGridEdge columnEdge, rowEdge;
    QList<Keystroke> keys;
    IndexSet columns, rows;
    BRTTableGridEdge expectedRowEdge;
    bool flagArmed;
};

// Shorthand for the many Shift cases.
const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// Qt's animations, driven by a clock the test moves while it is installed.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    // Installed for the object's lifetime, so a scope around it bounds the period in which
    // animations follow this clock.
    SteppedAnimationDriver() { install(); }
    ~SteppedAnimationDriver() override { uninstall(); }
    void step(int milliseconds)
    {
        // Animations started since join the clock from the event loop.
        QCoreApplication::processEvents();
        // Animations see only the time added here, so each step moves them by exactly
        // `milliseconds`.
        m_elapsed += milliseconds;
        advance();
    }
    void advance() override { advanceAnimation(); }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

} // namespace

// The grid has 8 columns and 30 rows.
TEST_F(TableGridTest, KeyCommandsMoveAndExtendTheSelection)
{
    // Worked chain: three Shift-Up from row 5 with the top edge sticky select rows 2–5 and make
    // the bottom edge sticky; Shift-Down then shrinks from the top to 3–5; a plain Up moves from
    // the bottom anchor, 5, to 4. Shift-Tab moves left to column 1 and arms the flag; the armed
    // Shift-Right moves to 2 rather than extending. In the rectangle case the right edge anchors
    // column 4 and the top edge row 3, so Down gives (4, 4).
    const KeyCase cases[] = {
        {"three Shift-Up from (2, 5)", {2, 1}, {5, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Up, Shift}, {Qt::Key_Up, Shift}, {Qt::Key_Up, Shift}}, IndexSet(2), cells(2, 5),
         BRTTableGridBottomEdge, false},
        {"then Shift-Down shrinks from the top", {2, 1}, {2, 4}, BRTTableGridLeftEdge, BRTTableGridBottomEdge,
         {{Qt::Key_Down, Shift}}, IndexSet(2), cells(3, 5), BRTTableGridBottomEdge, false},
        {"then Up starts from the bottom anchor", {2, 1}, {3, 3}, BRTTableGridLeftEdge, BRTTableGridBottomEdge,
         {{Qt::Key_Up}}, IndexSet(2), IndexSet(4), BRTTableGridBottomEdge, false},
        {"Shift-Up at the top with the bottom anchor", {1, 1}, {0, 5}, BRTTableGridLeftEdge, BRTTableGridBottomEdge,
         {{Qt::Key_Up, Shift}}, IndexSet(1), cells(0, 4), BRTTableGridBottomEdge, false},
        {"Shift-Down on the last row", {1, 1}, {29, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Down, Shift}}, IndexSet(1), IndexSet(29), BRTTableGridTopEdge, false},
        {"Right on the last column", {7, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge, {{Qt::Key_Right}},
         IndexSet(7), IndexSet(3), BRTTableGridTopEdge, false},
        {"Tab on the last column", {7, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge, {{Qt::Key_Tab}},
         IndexSet(7), IndexSet(3), BRTTableGridTopEdge, false},
        {"Tab moves right", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge, {{Qt::Key_Tab}},
         IndexSet(3), IndexSet(3), BRTTableGridTopEdge, false},
        {"Shift-Tab moves left and arms", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Backtab, Shift}}, IndexSet(1), IndexSet(3), BRTTableGridTopEdge, true},
        {"the armed Shift-Right moves without extending", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Backtab, Shift}, {Qt::Key_Right, Shift}}, IndexSet(2), IndexSet(3), BRTTableGridTopEdge, false},
        {"Shift-Left then Shift-Right extends again", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}, {Qt::Key_Right, Shift}}, cells(1, 2), IndexSet(3),
         BRTTableGridTopEdge, false},
        {"Shift-Return moves up and arms", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Return, Shift}}, IndexSet(2), IndexSet(2), BRTTableGridTopEdge, true},
        {"Return moves down", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge, {{Qt::Key_Return}},
         IndexSet(2), IndexSet(4), BRTTableGridTopEdge, false},
        {"a plain move from a rectangle starts at its anchor", {2, 3}, {3, 4}, BRTTableGridRightEdge,
         BRTTableGridTopEdge, {{Qt::Key_Down}}, IndexSet(4), IndexSet(4), BRTTableGridTopEdge, false},
        {"Select All", {2, 1}, {3, 1}, BRTTableGridRightEdge, BRTTableGridBottomEdge, {{Qt::Key_A, Qt::ControlModifier}},
         cells(0, 7), cells(0, 29), BRTTableGridTopEdge, false},
        // Keys held with Ctrl or Alt name other commands of this desktop
        // (a word deleted, a line broken, focus moved on): none of the grid's.
        {"Ctrl-Return", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Return, Qt::ControlModifier}}, IndexSet(2), IndexSet(3), BRTTableGridTopEdge, false},
        {"Alt-Return", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Return, Qt::AltModifier}}, IndexSet(2), IndexSet(3), BRTTableGridTopEdge, false},
        {"Ctrl-Tab", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge, {{Qt::Key_Tab, Qt::ControlModifier}},
         IndexSet(2), IndexSet(3), BRTTableGridTopEdge, false},
        {"Ctrl-Shift-Tab", {2, 1}, {3, 1}, BRTTableGridLeftEdge, BRTTableGridTopEdge,
         {{Qt::Key_Backtab, Qt::ControlModifier | Shift}}, IndexSet(2), IndexSet(3), BRTTableGridTopEdge, false},
        {"with nothing selected an extending move keeps the flag armed", {0, 0}, {0, 0}, BRTTableGridLeftEdge,
         BRTTableGridTopEdge, {{Qt::Key_Backtab, Shift}, {Qt::Key_Right, Shift}, {Qt::Key_Up, Shift}}, IndexSet(),
         IndexSet(), BRTTableGridTopEdge, true},
    };
    for (const KeyCase &c : cases) {
        // A fresh grid state per case: the flag is one-shot state of the
        // grid, which an extending move with a selection consumes.
        select({0, 1}, {0, 1});
        // The one-cell selection just made gives the extending move a selection to act on, so each
        // call consumes the flag and the loop ends once it reads false.
        while (grid->shouldOverrideModifiers())
            grid->moveUpAndModifySelection();
        grid->setStickyColumnRow(c.columnEdge, c.rowEdge);
        select(c.startColumns, c.startRows);
        for (const Keystroke &k : c.keys)
            key(k.key, k.modifiers);
        // The set's description is appended to make a failure show the actual selection.
        EXPECT_EQ(columns(), c.columns) << c.name << ": " << columns().description().toStdString();
        EXPECT_EQ(rows(), c.rows) << c.name << ": " << rows().description().toStdString();
        EXPECT_EQ(grid->stickyRowEdge(), c.expectedRowEdge) << c.name;
        EXPECT_EQ(grid->shouldOverrideModifiers(), c.flagArmed) << c.name;
    }
}

// Shift-Tab arms the flag even when nothing is selected; the extending moves
// that find no selection do nothing and leave it armed, so the first one
// after a click still moves instead of extending.
TEST_F(TableGridTest, TheArmedFlagWaitsForASelection)
{
    select({0, 0}, {0, 0});
    key(Qt::Key_Backtab, Shift);
    key(Qt::Key_Right, Shift);
    EXPECT_TRUE(columns().isEmpty());
    EXPECT_TRUE(grid->shouldOverrideModifiers());
    // The armed Shift-Right that follows the click moves from column 2 to 3 without extending, and
    // spends the flag.
    click(2, 3);
    key(Qt::Key_Right, Shift);
    EXPECT_EQ(columns(), IndexSet(3));
    EXPECT_EQ(rows(), IndexSet(3));
    EXPECT_FALSE(grid->shouldOverrideModifiers());
    key(Qt::Key_Right, Shift);
    EXPECT_EQ(columns(), cells(3, 4)) << "the flag is spent: the next Shift-Right extends";
}

TEST_F(TableGridTest, MovesScrollTheTargetCellIntoView)
{
    // 200 rows reach well below the visible area, so 40 downward moves must scroll.
    source.rows = 200;
    grid->reloadData();
    select({0, 1}, {0, 1});
    for (int i = 0; i < 40; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(rows(), IndexSet(40));
    const QRectF visible = grid->contentView()->visibleRect();
    // The 40th row's cell must lie wholly inside the visible rect, and the scroll offset must have
    // left the top.
    EXPECT_TRUE(visible.contains(grid->contentView()->frameOfCellAtColumnRow(0, 40)));
    EXPECT_GT(grid->scrollOffset().y(), 0);
}

// Asked to animate, the grid scrolls in steps and arrives where an immediate
// scroll would have gone; a later immediate scroll replaces the animation.
TEST_F(TableGridTest, ScrollingToAnAreaAnimatesWhenAsked)
{
    source.rows = 200;
    grid->reloadData();
    QScrollBar *vertical = grid->contentView()->verticalScrollBar();
    const QRectF far = grid->contentView()->frameOfCellAtColumnRow(0, 150);

    // The immediate scroll fixes `target`, the value the animated scroll must later reach.
    grid->scrollToAreaAnimate(far, false);
    const int target = vertical->value();
    EXPECT_GT(target, 0);
    EXPECT_TRUE(grid->contentView()->visibleRect().contains(far));
    EXPECT_FALSE(grid->isAnimatingScroll());

    // Reset to the top, then record every value the scroll bar takes during the animation.
    vertical->setValue(0);
    QList<int> steps;
    QObject::connect(vertical, &QScrollBar::valueChanged, vertical, [&steps](int value) { steps.append(value); });
    {
        // The animation's clock is moved by hand in fifths of its length,
        // so that it takes its steps however late a busy machine runs it.
        SteppedAnimationDriver clock;
        grid->scrollToAreaAnimate(far, true);
        EXPECT_LT(vertical->value(), target) << "the grid does not jump when asked to animate";
        EXPECT_TRUE(grid->isAnimatingScroll());
        // Up to ten fifths, twice the animation's length, ending early once it finishes so a
        // stalled animation cannot loop forever.
        for (int fifth = 0; fifth < 10 && grid->isAnimatingScroll(); ++fifth)
            clock.step(BRTTableGrid::ScrollAnimationMilliseconds / 5);
    }
    EXPECT_EQ(vertical->value(), target);
    EXPECT_FALSE(grid->isAnimatingScroll());
    // At least four distinct values in ascending order show the scroll moved in steps, not in one
    // jump.
    EXPECT_GE(steps.size(), 4);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

    // An animation toward the top is started and at once replaced by an immediate scroll further
    // down.
    grid->scrollToAreaAnimate(grid->contentView()->frameOfCellAtColumnRow(0, 0), true);
    grid->scrollToAreaAnimate(far.translated(0, 600), false);
    EXPECT_FALSE(grid->isAnimatingScroll());
    const int settled = vertical->value();
    // A fifth of the animation's length in real time passes; an unchanged value shows nothing left
    // over still moves the scroller.
    QTest::qWait(BRTTableGrid::ScrollAnimationMilliseconds / 5);
    EXPECT_EQ(vertical->value(), settled);
}

TEST_F(TableGridTest, DeleteClearsTheSelectedCellsAndReloads)
{
    // Columns 1–2 by rows 4–6 are six cells, each cleared once.
    select({1, 2}, {4, 3});
    source.rows = 31; // the reload picks this up
    key(Qt::Key_Backspace);
    EXPECT_EQ(source.clearedCells.size(), 6);
    EXPECT_EQ(grid->numberOfRows(), 31);

    // The forward Delete key is no command of the grid: nothing is cleared
    // or reloaded.
    source.clearedCells.clear();
    source.rows = 33;
    key(Qt::Key_Delete);
    EXPECT_TRUE(source.clearedCells.isEmpty());
    EXPECT_EQ(grid->numberOfRows(), 31);

    // Backspace with Ctrl or Alt deletes a word on this desktop; the grid
    // has no words to delete, so those clear nothing.
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                            Qt::KeyboardModifiers(Qt::AltModifier)}) {
        key(Qt::Key_Backspace, modifiers);
        EXPECT_TRUE(source.clearedCells.isEmpty());
        EXPECT_EQ(grid->numberOfRows(), 31);
    }

    // With no rows selected, Backspace clears no cell, while the row count is still expected to
    // pick up the new 32.
    grid->setSelectedRowIndexes(makeTableGridIndexes(IndexSet()));
    source.rows = 32;
    key(Qt::Key_Backspace);
    EXPECT_TRUE(source.clearedCells.isEmpty());
    EXPECT_EQ(grid->numberOfRows(), 32);
}

TEST_F(TableGridTest, TypingStartsEditingWithTheTypedText)
{
    // Column 3, row 2 is selected, so typed text edits that cell.
    select({3, 1}, {2, 1});
    QTest::keyClicks(grid, "x");
    ASSERT_TRUE(grid->contentView()->isEditing());
    EXPECT_EQ(grid->contentView()->fieldEditor()->text(), "x");
    EXPECT_EQ(grid->contentView()->editedColumn(), 3);
    QTest::keyClicks(grid->contentView()->fieldEditor(), "yz");
    QTest::keyClick(grid->contentView()->fieldEditor(), Qt::Key_Return);
    // Return commits the editor's text "xyz" to the data source at column 3, row 2.
    EXPECT_EQ(source.values.value({3, 2}).toString(), "xyz");
    EXPECT_EQ(rows(), IndexSet(2)) << "Return ends the edit without moving";

    // A delegate that refuses editing: nothing is edited.
    struct Refusing : BRTTableGridDelegate
    {
        // Answering true here makes the grid ask `tableGridShouldEditColumnRow`, whose false
        // refuses the edit.
        bool respondsToTableGridShouldEditColumnRow() const override { return true; }
        bool tableGridShouldEditColumnRow(BRTTableGrid *, qint64, qint64) override { return false; }
    } refusing;
    grid->setDelegate(&refusing);
    QTest::keyClicks(grid, "x");
    EXPECT_FALSE(grid->contentView()->isEditing());
    // `refusing` is local to this test, so the grid must drop it before it goes out of scope.
    grid->setDelegate(nullptr);
}

TEST_F(TableGridTest, SelectAllOnAnEmptyGridPostsTwice)
{
    // With no columns, Select All still selects every row.
    source.columns = 0;
    grid->reloadData();
    int posted = 0;
    auto token = NotificationCenter::defaultCenter()->addObserver(
        nullptr, BRTTableGridDidChangeSelectionNotification, static_cast<const void *>(grid),
        [&posted](const Notification &) { ++posted; });
    grid->selectAll();
    NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(posted, 2);
    EXPECT_TRUE(columns().isEmpty());
    EXPECT_EQ(rows(), cells(0, 29));
    // Paints the grid with rows selected and no columns.
    grid->repaint();
}
