/*
 * Tests how BRTTableViewExtension routes delete keys: Backspace and Delete, with or without
 * modifiers, go to a delegate that says it takes them. With no delegate, or one that declines,
 * they reach the KeyRecorder parent, and other keys keep their table meaning.
 */
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtension.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "../KeyRecorder.h"
#include "TestSupport.h"

namespace {

class DeleteTaker : public BRTTableViewExtensionDelegate
{
public:
    // Answers the respondsTo query, so one delegate can both take and decline delete keys.
    bool responds = true;
    int calls = 0;
    // Records which table called, to check the sender passed in.
    BRTTableViewExtension *lastTable = nullptr;
    bool respondsToTableViewDidReceiveDeleteEvent() const override { return responds; }
    void tableViewDidReceiveDeleteEvent(BRTTableViewExtension *tableView, QKeyEvent *) override
    {
        ++calls;
        lastTable = tableView;
    }
};

struct Fixture
{
    KeyRecorder parent;
    // Parented to the KeyRecorder so keys the table passes on are counted.
    BRTTableViewExtension *table = new BRTTableViewExtension(&parent);
    QStandardItemModel model{3, 2};
    Fixture()
    {
        table->setModel(&model);
        // Row 1 is current, so Down should move to row 2.
        table->setCurrentIndex(model.index(1, 0));
    }
};

} // namespace

TEST(TableDeleteKeys, GoToADelegateThatTakesThem)
{
    // Four key and modifier pairs; each should reach the delegate, for 4 calls.
    const struct { Qt::Key key; Qt::KeyboardModifiers modifiers; } deleteKeys[] = {
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
    };
    Fixture f;
    DeleteTaker delegate;
    f.table->setDelegate(&delegate);
    for (const auto &k : deleteKeys)
        TestSupport::pressKey(f.table, k.key, k.modifiers);
    // All four reached the delegate and none reached the parent.
    EXPECT_EQ(delegate.calls, 4);
    EXPECT_EQ(delegate.lastTable, f.table);
    EXPECT_EQ(f.parent.keysPassedOn, 0);
}

TEST(TableDeleteKeys, OtherwiseTakeTheTablesOwnWay)
{
    Fixture f;
    TestSupport::pressKey(f.table, Qt::Key_Delete);
    // Without a delegate, Delete reaches the parent.
    EXPECT_EQ(f.parent.keysPassedOn, 1) << "no delegate";

    DeleteTaker delegate;
    delegate.responds = false;
    f.table->setDelegate(&delegate);
    TestSupport::pressKey(f.table, Qt::Key_Backspace);
    EXPECT_EQ(delegate.calls, 0);
    EXPECT_EQ(f.parent.keysPassedOn, 2) << "a delegate that does not take them";

    delegate.responds = true;
    TestSupport::pressKey(f.table, Qt::Key_Down);
    EXPECT_EQ(delegate.calls, 0);
    // Down moves from row 1 to row 2 even with a responding delegate set.
    EXPECT_EQ(f.table->currentIndex().row(), 2) << "other keys keep their meaning";
}
