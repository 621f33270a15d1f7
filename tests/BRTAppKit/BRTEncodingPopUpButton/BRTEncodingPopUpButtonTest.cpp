/*
 * Tests BRTEncodingPopUpButton against the shared BRTEncodingManager. The pop-up lists encodings
 * and then a separator and a customize item. It refuses to select either of those two, and it
 * rebuilds when the manager's list changes while keeping the user's choice. Choosing customize, by
 * mouse or by keyboard, opens the manager's panel without changing the selection or sending any
 * signal. The manager and user defaults are process-wide, so the fixture resets both before and
 * after each test.
 */
#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/FoundationExtensions/Encodings/BRTSelectEncodingsPanel.h"
#include "tabwright/platform/StringEncodings.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "tabwright/platform/UserDefaults.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include <functional>

#include <gtest/gtest.h>

using namespace tabwright;

using namespace StringEncodings;

namespace {

using TestSupport::waitFor;

// A condition that never holds makes waitFor spend the whole time, so this is a timed wait.
void pause(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

// Sends a press and a release synchronously at the given local point and its global mapping. The
// release carries no held buttons.
void click(QWidget *widget, QPoint position)
{
    const QPointF local(position);
    const QPointF global(widget->mapToGlobal(position));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Counts the signals a pop-up sends while the test runs.
struct Recorder
{
    // Connections hang on `context`, so they end when the Recorder does and the lambdas never
    // touch a dead Recorder.
    explicit Recorder(BRTEncodingPopUpButton *popUp)
    {
        QObject::connect(popUp, &BRTEncodingPopUpButton::encodingActivated, &context,
                         [this](StringEncoding encoding) { chosen.append(encoding); });
        QObject::connect(popUp, &QComboBox::currentIndexChanged, &context, [this] { ++indexChanges; });
    }
    QObject context;
    QList<StringEncoding> chosen;
    int indexChanges = 0;
};

class EncodingPopUpButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standardUserDefaults()->resetAll();
        manager->discardCachedEncodings();
        // Starts every test with UTF8 selected and no default entry (false).
        popUp.setEncodingDefaultEntry(UTF8, false);
    }
    void TearDown() override
    {
        // The panel is hidden so that panelIsShown() starts false in the next test.
        if (manager->panel())
            manager->panel()->hide();
        UserDefaults::standardUserDefaults()->resetAll();
        manager->discardCachedEncodings();
    }

    int indexOf(StringEncoding encoding) const
    {
        // Items store the encoding as a quint64 QVariant. findData gives -1 for an encoding that
        // is not listed.
        return popUp.findData(QVariant::fromValue<quint64>(encoding));
    }
    // The manager may not have made its panel yet, so it is checked for null first.
    bool panelIsShown() const { return manager->panel() && manager->panel()->isVisible(); }

    // Declared before popUp, so the manager exists when the pop-up is built.
    BRTEncodingManager *manager = BRTEncodingManager::sharedInstance();
    BRTEncodingPopUpButton popUp;
};

} // namespace

TEST_F(EncodingPopUpButtonTest, NeverSelectsTheSeparatorOrCustomizeItem)
{
    // Customize is the last item and the separator sits just before it. Neither these nor -1 may
    // change the selection.
    const int customize = popUp.count() - 1;
    popUp.selectItemAtIndex(customize);
    popUp.selectItemAtIndex(customize - 1);
    popUp.selectItemAtIndex(-1);
    EXPECT_EQ(popUp.selectedEncoding(), UTF8);

    popUp.selectItemAtIndex(indexOf(ShiftJIS));
    EXPECT_EQ(popUp.selectedEncoding(), 0x80000A01ULL);

    // Even the combo box's own setter is taken back.
    popUp.setCurrentIndex(customize);
    EXPECT_EQ(popUp.selectedEncoding(), 0x80000A01ULL);
    EXPECT_FALSE(panelIsShown());
}

TEST_F(EncodingPopUpButtonTest, RebuildsOnListChangesAndKeepsTheUsersChoice)
{
    popUp.selectItemAtIndex(indexOf(WindowsCP1252));

    manager->selectAll();
    // Every available encoding plus the separator and customize: with 40 encodings, 42 items.
    EXPECT_EQ(popUp.count(), BRTEncodingManager::allAvailableStringEncodings().size() + 2);
    EXPECT_EQ(popUp.selectedEncoding(), WindowsCP1252);
    // With no default entry, defaultEncoding() reports the current choice, not the UTF8 given in
    // SetUp.
    EXPECT_EQ(popUp.defaultEncoding(), WindowsCP1252);

    // No longer enabled: it stays, listed for this pop-up alone.
    manager->clearAll();
    // Three items remain: the kept choice, the separator and customize.
    ASSERT_EQ(popUp.count(), 3);
    EXPECT_EQ(popUp.selectedEncoding(), WindowsCP1252);
    EXPECT_TRUE(manager->enabledEncodings().isEmpty());
}

TEST_F(EncodingPopUpButtonTest, DefaultEntrySurvivesRebuilds)
{
    popUp.setEncodingDefaultEntry(NoEncoding, true);
    EXPECT_TRUE(popUp.hasDefaultEntry());
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Automatic"));

    manager->revertToDefault();
    // Index 0 is the default entry, which a rebuild puts back and selects.
    EXPECT_EQ(popUp.currentIndex(), 0);
    EXPECT_EQ(popUp.currentText(), QStringLiteral("Automatic"));
    EXPECT_EQ(popUp.defaultEncoding(), NoEncoding);
}

TEST_F(EncodingPopUpButtonTest, ChoosingCustomizeOpensThePanelAndKeepsTheSelection)
{
    popUp.show();
    ASSERT_TRUE(waitFor([this] { return popUp.isVisible(); }));
    Recorder recorder(&popUp);
    const int customize = popUp.count() - 1;

    // By mouse, in the open list.
    popUp.showPopup();
    QAbstractItemView *list = popUp.view();
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    // Waiting past the double-click interval keeps the coming click from being read as part of a
    // double-click.
    pause(QApplication::doubleClickInterval() + 50);
    const QModelIndex item = list->model()->index(customize, 0);
    list->setCurrentIndex(item);
    // The item's centre in viewport coordinates, where click() sends its events.
    const QPoint centre = list->visualRect(item).center();
    click(list->viewport(), centre);
    EXPECT_TRUE(waitFor([this] { return panelIsShown(); }));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(popUp.selectedEncoding(), UTF8);
    manager->panel()->hide();
    // No activation and no index change show the selection never moved, not even for a moment.
    EXPECT_TRUE(recorder.chosen.isEmpty());
    EXPECT_EQ(recorder.indexChanges, 0);

    // By keyboard.
    popUp.showPopup();
    // The list is reopened and the same customize item is chosen, this time with Return.
    list->setCurrentIndex(item);
    TestSupport::pressKey(list, Qt::Key_Return);
    EXPECT_TRUE(waitFor([this] { return panelIsShown(); }));
    EXPECT_EQ(popUp.selectedEncoding(), UTF8);

    EXPECT_TRUE(recorder.chosen.isEmpty());
    EXPECT_EQ(recorder.indexChanges, 0);
}

TEST_F(EncodingPopUpButtonTest, ChoosingAnEncodingInTheListReportsIt)
{
    popUp.show();
    ASSERT_TRUE(waitFor([this] { return popUp.isVisible(); }));
    Recorder recorder(&popUp);
    popUp.showPopup();
    QAbstractItemView *list = popUp.view();
    ASSERT_TRUE(waitFor([list] { return list->isVisible(); }));
    list->setCurrentIndex(list->model()->index(indexOf(GB18030), 0));
    TestSupport::pressKey(list, Qt::Key_Return);
    // A single activation must arrive, carrying exactly the chosen encoding.
    EXPECT_EQ(recorder.chosen, QList<StringEncoding>{0x80000632ULL});
    EXPECT_EQ(popUp.selectedEncoding(), GB18030);
    EXPECT_FALSE(panelIsShown());
}

TEST_F(EncodingPopUpButtonTest, ItsWindowTakesTheMouse)
{
    popUp.show();
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&popUp, "encoding pop-up"), 1);
}
