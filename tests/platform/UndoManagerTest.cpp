/*
 * Checks UndoManager and UndoMenuItems by driving a Counter whose setValue registers its own
 * opposite, so every undo or redo calls setValue again and records the reverse step. Grouping
 * follows the event loop: the first registration in a turn opens a group, and processing events
 * closes it. Explicit begin and end calls nest inside that group. The tests cover grouping, replay
 * order and state, action names and menu titles, registration control, and menu actions that
 * follow a manager and let it go when it is destroyed.
 */
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UndoMenuItems.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Ends the current turn of the event loop, closing the group it opened.
void endTurn()
{
    QCoreApplication::processEvents();
}

// A model with one undoable primitive, written the way documents write
// theirs: register the opposite, carry the action name over, change.
struct Counter
{
    explicit Counter(UndoManager &manager) : undo(manager) {}

    UndoManager &undo;
    int value = 0;
    QStringList log;

    void setValue(int newValue)
    {
        const int old = value;
        // A registration made while undoing lands on the redo stack, and the other way round.
        // Copying the name of the step being replayed gives the opposite step the same name.
        undo.registerUndo(this, [this, old] { setValue(old); });
        undo.setActionName(undo.isUndoing() ? undo.undoActionName() : undo.redoActionName());
        log << QStringLiteral("%1->%2").arg(old).arg(newValue);
        value = newValue;
    }

    // One undo step per value.
    void setValuesInTurns(std::initializer_list<int> values)
    {
        for (int newValue : values) {
            setValue(newValue);
            endTurn();
        }
    }
};

} // namespace

TEST(UndoManagerGrouping, EverythingRegisteredInOneTurnIsOneStep)
{
    UndoManager undo;
    Counter counter{undo};
    counter.setValue(1);
    counter.setValue(2);
    counter.setValue(3);
    // Three registrations in one turn share one open group, which stays open until the turn ends.
    EXPECT_EQ(undo.groupingLevel(), 1);
    endTurn();
    EXPECT_EQ(undo.groupingLevel(), 0);
    counter.setValue(4);
    endTurn();

    undo.undo();
    EXPECT_EQ(counter.value, 3);
    // The second undo reverts the whole first turn in one go, taking the value from 3 to 0.
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    // Undone in reverse order of registration.
    EXPECT_EQ(counter.log.mid(4), QStringList({"4->3", "3->2", "2->1", "1->0"}));
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerGrouping, UndoClosesTheGroupOfTheCurrentTurnFirst)
{
    UndoManager undo;
    Counter counter{undo};
    counter.setValue(1);
    EXPECT_TRUE(undo.canUndo());
    // The turn's open group is closed first and then undone.
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_TRUE(undo.canRedo());
    endTurn(); // the scheduled close finds nothing left to close
    EXPECT_FALSE(undo.canUndo());
    EXPECT_TRUE(undo.canRedo());
}

TEST(UndoManagerGrouping, ExplicitGroupsNestInsideTheTurnAndMayOutlastIt)
{
    UndoManager undo;
    Counter counter{undo};
    // The outer explicit group opens inside the turn's automatic group and stays open across
    // endTurn. Value 3, set in the next turn, therefore joins the same step.
    undo.beginUndoGrouping();
    counter.setValue(1);
    undo.beginUndoGrouping();
    counter.setValue(2);
    undo.endUndoGrouping();
    endTurn(); // a sheet left open across turns keeps the step open
    counter.setValue(3);
    undo.endUndoGrouping();
    // With both explicit groups ended, only the automatic group of the current turn remains.
    EXPECT_EQ(undo.groupingLevel(), 1);
    endTurn();
    EXPECT_EQ(undo.groupingLevel(), 0);

    // One undo reverts 3, 2 and 1 together, since they form one step.
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerGrouping, WithoutGroupingByEventOnlyExplicitGroupsMakeSteps)
{
    UndoManager undo;
    undo.setGroupsByEvent(false);
    Counter counter{undo};
    // With grouping by event off, a registration outside any explicit group throws
    // ProgrammerError.
    EXPECT_THROW(counter.setValue(1), ProgrammerError);
    for (int value : {1, 2}) {
        undo.beginUndoGrouping();
        counter.setValue(value);
        undo.endUndoGrouping();
    }
    undo.undo();
    EXPECT_EQ(counter.value, 1);
    // After the undo no group is open, so ending one throws.
    EXPECT_THROW(undo.endUndoGrouping(), ProgrammerError);
    undo.beginUndoGrouping();
    EXPECT_THROW(undo.undo(), ProgrammerError); // an explicit group is still open
}

TEST(UndoManagerGrouping, EmptyGroupsLeaveNoStep)
{
    UndoManager undo;
    int steps = 0;
    // A group that holds only an action name and no registrations closes without emitting
    // didCloseUndoGroup and leaves nothing to undo.
    QObject::connect(&undo, &UndoManager::didCloseUndoGroup, [&] { ++steps; });
    undo.beginUndoGrouping();
    undo.setActionName("Nothing");
    undo.endUndoGrouping();
    endTurn();
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerReplay, UndoAndRedoRegisterEachOther)
{
    UndoManager undo;
    Counter counter{undo};
    int undone = 0, redone = 0, recorded = 0;
    QObject::connect(&undo, &UndoManager::didUndoChange, [&] { ++undone; });
    QObject::connect(&undo, &UndoManager::didRedoChange, [&] { ++redone; });
    QObject::connect(&undo, &UndoManager::didCloseUndoGroup, [&] { ++recorded; });
    // Two turns give two steps and leave the value at 2.
    counter.setValuesInTurns({1, 2});
    struct Expectation { const char *operation; int value; bool canUndo; bool canRedo; };
    // Each row lists the value and both stack states expected after its operation.
    const Expectation steps[] = {
        {"undo", 1, true, true}, {"undo", 0, false, true}, {"redo", 1, true, true},
        {"redo", 2, true, false}, {"undo", 1, true, true}, {"redo", 2, true, false},
    };
    for (const Expectation &step : steps) {
        SCOPED_TRACE(step.operation);
        if (QByteArray(step.operation) == "undo")
            undo.undo();
        else
            undo.redo();
        EXPECT_EQ(counter.value, step.value);
        EXPECT_EQ(undo.canUndo(), step.canUndo);
        EXPECT_EQ(undo.canRedo(), step.canRedo);
        // Both replay flags are clear again once undo or redo returns.
        EXPECT_FALSE(undo.isUndoing());
        EXPECT_FALSE(undo.isRedoing());
    }
    // The table holds three undos and three redos, each emitting its signal once.
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(redone, 3);
    EXPECT_EQ(recorded, 2); // replays are not new changes
}

TEST(UndoManagerReplay, ReplayStateIsVisibleToThePrimitives)
{
    UndoManager undo;
    QStringList seen;
    // toggle registers itself as its own undo, so each replay calls it again and records which
    // replay flag it saw at that moment.
    std::function<void()> toggle = [&] {
        seen << (undo.isUndoing() ? "undoing" : undo.isRedoing() ? "redoing" : "normal");
        undo.registerUndo(toggle);
    };
    toggle();
    endTurn();
    undo.undo();
    undo.redo();
    EXPECT_EQ(seen, QStringList({"normal", "undoing", "redoing"}));
}

TEST(UndoManagerReplay, ANewChangeClearsRedoButReplaysDoNot)
{
    UndoManager undo;
    Counter counter{undo};
    counter.setValuesInTurns({1, 2, 3});
    undo.undo();
    undo.undo();
    undo.redo(); // registers onto the undo stack, keeps the remaining redo
    EXPECT_TRUE(undo.canRedo());
    // A new change clears the redo stack at once, before its turn even ends.
    counter.setValue(7);
    EXPECT_FALSE(undo.canRedo());
    endTurn();
    // The first undo takes 7 back to 2, and the second reverts the redone 1->2 step.
    undo.undo();
    EXPECT_EQ(counter.value, 2);
    undo.undo();
    EXPECT_EQ(counter.value, 1);
}

TEST(UndoManagerNames, ActionNamesAndMenuTitles)
{
    UndoManager undo;
    Counter counter{undo};
    struct Titles { QString undoTitle, redoTitle; };
    // Reads both titles together; with no names they are the bare words.
    const auto titles = [&] { return Titles{undo.undoMenuItemTitle(), undo.redoMenuItemTitle()}; };

    EXPECT_EQ(titles().undoTitle, "Undo");
    EXPECT_EQ(titles().redoTitle, "Redo");

    counter.setValue(1);
    // Naming after the registration names the step that is still open.
    undo.setActionName("Paste");
    EXPECT_EQ(undo.undoActionName(), "Paste"); // named while the step is still open
    endTurn();
    counter.setValue(2);
    endTurn(); // a step nobody named

    // Starts with "Paste" under an unnamed step. Undoing the unnamed step exposes "Undo Paste"
    // with a bare "Redo". Undoing again moves Paste to the redo side, and redoing moves it back.
    const struct { const char *operation; const char *undoTitle; const char *redoTitle; } cases[] = {
        {"", "Undo", "Redo"},
        {"undo", "Undo Paste", "Redo"},
        {"undo", "Undo", "Redo Paste"},
        {"redo", "Undo Paste", "Redo"},
    };
    for (const auto &step : cases) {
        SCOPED_TRACE(step.operation);
        if (QByteArray(step.operation) == "undo")
            undo.undo();
        else if (QByteArray(step.operation) == "redo")
            undo.redo();
        EXPECT_EQ(titles().undoTitle, step.undoTitle);
        EXPECT_EQ(titles().redoTitle, step.redoTitle);
    }
    // The static helpers build titles from a name without any manager state.
    EXPECT_EQ(UndoManager::undoMenuTitleForUndoActionName("Sort"), "Undo Sort");
    EXPECT_EQ(UndoManager::redoMenuTitleForUndoActionName("Sort"), "Redo Sort");
}

TEST(UndoManagerNames, TheOppositeStepKeepsTheNameEvenWhenPrimitivesSetNone)
{
    UndoManager undo;
    int value = 0;
    // Unlike Counter, this primitive sets no action name. The manager still carries "Fill" across
    // to each opposite step.
    std::function<void(int)> set = [&](int newValue) {
        const int old = value;
        undo.registerUndo([&, old] { set(old); });
        value = newValue;
    };
    set(5);
    undo.setActionName("Fill");
    endTurn();
    undo.undo();
    EXPECT_EQ(undo.redoActionName(), "Fill");
    undo.redo();
    EXPECT_EQ(undo.undoActionName(), "Fill");
}

TEST(UndoManagerRegistration, RemovingATargetDropsItsActionsAndEmptySteps)
{
    UndoManager undo;
    Counter first{undo}, second{undo};
    first.setValue(1);
    second.setValue(1);
    endTurn();
    first.setValue(2);
    endTurn();
    // The first turn held one action from each counter. Removing first drops its action there and
    // empties the second turn's step entirely, so only second's change is left to undo.
    undo.removeAllActionsWithTarget(&first);
    undo.undo();
    EXPECT_EQ(first.value, 2);
    EXPECT_EQ(second.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerRegistration, DisabledRegistrationRecordsNothing)
{
    UndoManager undo;
    Counter counter{undo};
    counter.setValue(1);
    undo.setActionName("Typing");
    endTurn();
    // Disabling is counted, so two disables need two enables, and a third enable throws. Values 2
    // and 3 are set while disabled and register nothing, so the single undo goes back to 0.
    undo.disableUndoRegistration();
    undo.disableUndoRegistration();
    counter.setValue(2);
    undo.setActionName("Repair"); // names nothing: the change was not recorded
    EXPECT_EQ(undo.undoActionName(), "Typing");
    undo.enableUndoRegistration();
    counter.setValue(3);
    EXPECT_FALSE(undo.isUndoRegistrationEnabled());
    undo.enableUndoRegistration();
    EXPECT_THROW(undo.enableUndoRegistration(), ProgrammerError);
    endTurn();
    undo.undo();
    EXPECT_EQ(counter.value, 0);
    EXPECT_FALSE(undo.canUndo());
}

TEST(UndoManagerRegistration, LevelsOfUndoKeepsTheNewestSteps)
{
    UndoManager undo;
    // With two levels kept, three steps drop the oldest one, 0->1, so two undos stop at 1.
    undo.setLevelsOfUndo(2);
    Counter counter{undo};
    counter.setValuesInTurns({1, 2, 3});
    undo.undo();
    undo.undo();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(counter.value, 1);
}

TEST(UndoManagerRegistration, RemoveAllActionsForgetsEverything)
{
    UndoManager undo;
    Counter counter{undo};
    counter.setValue(1);
    endTurn();
    counter.setValue(2);
    endTurn();
    undo.undo();
    undo.disableUndoRegistration();
    undo.removeAllActions();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.canRedo());
    // removeAllActions also ends the disabled registration set just before it.
    EXPECT_TRUE(undo.isUndoRegistrationEnabled());
}

TEST(UndoMenuItems, FollowTheManagerAndTriggerUndoAndRedo)
{
    QAction undoItem, redoItem;
    // The actions get the standard Undo and Redo shortcuts and stay disabled while there is no
    // manager.
    UndoMenuItems items(&undoItem, &redoItem);
    EXPECT_EQ(undoItem.shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(redoItem.shortcut(), QKeySequence(QKeySequence::Redo));
    EXPECT_FALSE(undoItem.isEnabled());

    auto undo = std::make_unique<UndoManager>();
    Counter counter{*undo};
    items.setUndoManager(undo.get());
    EXPECT_FALSE(undoItem.isEnabled());
    counter.setValue(1);
    EXPECT_TRUE(undoItem.isEnabled()); // as soon as there is something to undo
    undo->setActionName("Typing");
    endTurn();
    EXPECT_EQ(undoItem.text(), "Undo Typing");
    EXPECT_EQ(redoItem.text(), "Redo");
    EXPECT_FALSE(redoItem.isEnabled());

    // Triggering the action undoes through the manager, and the titles and enabled states follow.
    undoItem.trigger();
    EXPECT_EQ(counter.value, 0);
    EXPECT_EQ(undoItem.text(), "Undo");
    EXPECT_FALSE(undoItem.isEnabled());
    EXPECT_EQ(redoItem.text(), "Redo Typing");
    redoItem.trigger();
    EXPECT_EQ(counter.value, 1);

    // Destroying the manager detaches it from the items, which go back to disabled with bare
    // titles.
    undo.reset();
    EXPECT_EQ(items.undoManager(), nullptr);
    EXPECT_FALSE(undoItem.isEnabled());
    EXPECT_EQ(undoItem.text(), "Undo");
}
