/*
 * Tests BRTEncodingManager. It covers the encoding order, the list of available encodings, and the
 * enabled list that is stored under "Encodings" in user defaults and cached in the shared manager.
 * It also covers pop-up combo boxes built from that list, the clearAll/selectAll/revertToDefault
 * actions, the selection panel, and IANA charset conversion. The fixture resets the defaults and
 * the cache before and after each test, because the manager is a single shared instance. Its
 * observer counts each EncodingsListChangedNotification, so tests can check how many list changes
 * were announced.
 */
#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "ScreenPress.h"
#include "tabwright/FoundationExtensions/Encodings/BRTSelectEncodingsPanel.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UserDefaults.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tabwright;

using namespace StringEncodings;

namespace {

// This is the enabled list when nothing is stored. Its last two values exceed the signed 32-bit
// range, which the storage tests rely on.
const QList<StringEncoding> DefaultList = {10, 4, 30, 12, 0x80000A01ULL, 0x80000632ULL};

class EncodingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The defaults are reset before the cache is dropped, so the next read finds no stored
        // list rather than the previous test's one.
        UserDefaults::standardUserDefaults()->resetAll();
        manager->discardCachedEncodings();
        // The null sender and object match every post of the notification, from any sender.
        m_observer = NotificationCenter::defaultCenter()->addObserver(
            nullptr, QLatin1String(BRTEncodingManager::EncodingsListChangedNotification), nullptr,
            [this](const Notification &) { ++notifications; });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter()->removeObserver(m_observer);
        // The panel belongs to the shared manager, so it would otherwise stay open into the next
        // test.
        if (manager->panel())
            manager->panel()->hide();
        UserDefaults::standardUserDefaults()->resetAll();
        manager->discardCachedEncodings();
    }

    static QList<StringEncoding> tags(const QComboBox &popUp)
    {
        QList<StringEncoding> result;
        for (int i = 0; i < popUp.count(); ++i)
            result.append(BRTEncodingManager::encodingOfItem(&popUp, i));
        return result;
    }
    // Returns an invalid QVariant when the key is absent. Tests use this to tell "nothing stored"
    // from "empty list stored".
    static QVariant storedList() { return UserDefaults::standardUserDefaults()->objectForKey(QStringLiteral("Encodings")); }

    BRTEncodingManager *manager = BRTEncodingManager::sharedInstance();
    int notifications = 0;

private:
    // Zero until SetUp registers the observer.
    NotificationCenter::ObserverToken m_observer = 0;
};

} // namespace

TEST(EncodingCompare, OrdersUnicodeFirstThenByScriptGroupThenByValue)
{
    struct Case { quint32 first, second; int expected; };
    const Case cases[] = {
        {0x0100, 0x0100, 0},
        {0x0100, 0x08000100, -1},     // UTF-16 before UTF-8: both Unicode, by value
        {0x08000100, 0x0000, -1},     // Unicode before Mac Roman although larger
        {0x1C000100, 0x0A01, -1},
        {0x0000, 0x0500, -1},         // both Western: by value
        {0x0600, 0x0A01, -1},         // Western (0) before Japanese (1)
        {0x0A01, 0x0202, -1},         // Japanese (1) before Central European (29)
        {0x0632, 0x0A03, 1},          // Simplified Chinese (25) after Traditional (2)
        {0x7777, 0x0A01, 1},          // unknown values sort last
    };
    for (const Case &c : cases) {
        // The second check requires the comparison to be antisymmetric: swapping the arguments
        // negates the result.
        EXPECT_EQ(BRTEncodingCompare(c.first, c.second), c.expected) << std::hex << c.first << " " << c.second;
        EXPECT_EQ(BRTEncodingCompare(c.second, c.first), -c.expected) << std::hex << c.first << " " << c.second;
    }
}

TEST(EncodingManager, AllAvailableEncodingsAreNamedAndSorted)
{
    const QList<StringEncoding> &available = BRTEncodingManager::allAvailableStringEncodings();
    // At least 60 encodings are listed, and the first nine follow the fixed Unicode-first order.
    ASSERT_GE(available.size(), 60);
    const QList<StringEncoding> unicodeFirst = {UTF16, 0x84000100ULL, UTF8, UTF32, UTF16BigEndian,
                                                UTF16LittleEndian, UTF32BigEndian, UTF32LittleEndian,
                                                MacOSRoman};
    EXPECT_EQ(available.mid(0, unicodeFirst.size()), unicodeFirst);
    // Each neighbouring pair must compare strictly less by coreFoundationValue. This proves the
    // list is sorted and holds no two equal encodings.
    for (qsizetype i = 0; i < available.size(); ++i) {
        EXPECT_FALSE(displayName(available[i]).isEmpty()) << available[i];
        if (i > 0)
            EXPECT_LT(BRTEncodingCompare(info(available[i - 1])->coreFoundationValue,
                                         info(available[i])->coreFoundationValue), 0) << i;
    }
}

TEST_F(EncodingManagerTest, WithoutStoredListTheDefaultListIsEnabledAndNotStored)
{
    EXPECT_EQ(manager->enabledEncodings(), DefaultList);
    EXPECT_EQ(BRTEncodingManager::defaultEncodings(), DefaultList);
    // The default list is only returned, never written to the defaults.
    EXPECT_FALSE(storedList().isValid());
}

TEST_F(EncodingManagerTest, StoredListIsReadOnceAndKeepsBigNumbers)
{
    const QList<StringEncoding> mine = {UTF32LittleEndian, ShiftJIS, UTF8};
    // The values are stored as quint64 variants, so encodings above the signed 32-bit range
    // survive the round trip.
    UserDefaults::standardUserDefaults()->setObjectForKey(
        QVariantList{QVariant::fromValue<quint64>(UTF32LittleEndian), QVariant::fromValue<quint64>(ShiftJIS),
                     QVariant::fromValue<quint64>(UTF8)},
        QStringLiteral("Encodings"));
    EXPECT_EQ(manager->enabledEncodings(), mine);

    // Kept in memory from now on.
    UserDefaults::standardUserDefaults()->removeObjectForKey(QStringLiteral("Encodings"));
    EXPECT_EQ(manager->enabledEncodings(), mine);
}

TEST_F(EncodingManagerTest, PopUpListsEnabledEncodingsThenSeparatorAndCustomizeItem)
{
    QComboBox popUp;
    // WindowsCP1252 is already enabled, so the pop-up gets six encodings, a separator and the
    // Customize item, and selects index 3.
    manager->setupPopUpSelectedEncodingWithDefaultEntry(&popUp, WindowsCP1252, false);

    QList<StringEncoding> expected = DefaultList;
    expected << NoEncoding << NoEncoding;
    EXPECT_EQ(tags(popUp), expected);
    EXPECT_EQ(popUp.itemText(0), QStringLiteral("Unicode (UTF-16)"));
    EXPECT_EQ(popUp.itemData(6, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("separator"));
    EXPECT_EQ(popUp.itemText(7), QStringLiteral("Customize Encodings List\u2026"));
    EXPECT_TRUE(popUp.itemData(7, BRTEncodingManager::CustomizeItemRole).toBool());
    EXPECT_EQ(popUp.currentIndex(), 3);
    EXPECT_FALSE(popUp.property("hasDefaultEntry").toBool());
}

// An encoding that is not enabled is appended after the enabled ones, at index 6, and selected
// there. The enabled list and the stored key stay unchanged.
TEST_F(EncodingManagerTest, SelectedEncodingThatIsNotEnabledIsAddedToThatPopUpOnly)
{
    QComboBox latin1PopUp;
    manager->setupPopUpSelectedEncodingWithDefaultEntry(&latin1PopUp, ISOLatin1, false);
    QList<StringEncoding> expected = DefaultList;
    expected << ISOLatin1 << NoEncoding << NoEncoding;
    EXPECT_EQ(tags(latin1PopUp), expected);
    EXPECT_EQ(latin1PopUp.currentIndex(), 6);
    EXPECT_EQ(latin1PopUp.currentText(), QStringLiteral("Western (ISO Latin 1)"));

    QComboBox otherPopUp;
    manager->setupPopUpSelectedEncodingWithDefaultEntry(&otherPopUp, UTF8, false);
    // UTF8 is already enabled, so no extra item is added: six encodings plus two items.
    EXPECT_EQ(otherPopUp.count(), DefaultList.size() + 2);
    EXPECT_EQ(otherPopUp.currentIndex(), 1);
    EXPECT_EQ(manager->enabledEncodings(), DefaultList);
    EXPECT_FALSE(storedList().isValid());
}

TEST_F(EncodingManagerTest, DefaultEntryComesFirstAndIsSelectedForOtherEncodings)
{
    QComboBox popUp;
    manager->setupPopUpSelectedEncodingWithDefaultEntry(&popUp, ISOLatin1, true);
    // With a default entry, an encoding that is not enabled selects "Automatic" instead of being
    // appended.
    EXPECT_EQ(popUp.count(), DefaultList.size() + 3); // no ISO Latin 1 added
    EXPECT_EQ(popUp.itemText(0), QStringLiteral("Automatic"));
    EXPECT_EQ(BRTEncodingManager::encodingOfItem(&popUp, 0), NoEncoding);
    EXPECT_EQ(popUp.currentIndex(), 0);
    EXPECT_TRUE(popUp.property("hasDefaultEntry").toBool());

    // Setting up the same pop-up again rebuilds it. ShiftJIS sits at position 4 of the enabled
    // list, and "Automatic" shifts it to index 5.
    manager->setupPopUpSelectedEncodingWithDefaultEntry(&popUp, ShiftJIS, true);
    EXPECT_EQ(popUp.currentIndex(), 5);
    EXPECT_EQ(BRTEncodingManager::encodingOfItem(&popUp, 5), 0x80000A01ULL);
}

// clearAll posts exactly one notification. The pop-up then holds only the Customize item, with no
// separator.
TEST_F(EncodingManagerTest, ClearAllLeavesOnlyTheCustomizeItemAndStoresAnEmptyList)
{
    manager->clearAll();
    EXPECT_EQ(notifications, 1);
    QComboBox popUp;
    manager->setupPopUpSelectedEncodingWithDefaultEntry(&popUp, NoEncoding, false);
    ASSERT_EQ(popUp.count(), 1);
    EXPECT_EQ(popUp.currentIndex(), 0);
    EXPECT_TRUE(popUp.itemData(0, BRTEncodingManager::CustomizeItemRole).toBool());

    // An empty stored list is the user's choice, not a missing one.
    manager->discardCachedEncodings();
    EXPECT_TRUE(manager->enabledEncodings().isEmpty());
    EXPECT_EQ(storedList().toList().size(), 0);
}

TEST_F(EncodingManagerTest, SelectAllStoresEveryEncodingAsUnsigned64BitNumbers)
{
    // selectAll enables every available encoding in the same order and stores each one as a
    // ULongLong.
    manager->selectAll();
    const QList<StringEncoding> &available = BRTEncodingManager::allAvailableStringEncodings();
    EXPECT_EQ(manager->enabledEncodings(), available);

    const QVariantList stored = storedList().toList();
    ASSERT_EQ(stored.size(), available.size());
    for (const QVariant &value : stored)
        EXPECT_EQ(value.typeId(), QMetaType::ULongLong);
    // Re-reading from storage keeps values above 32 bits, such as 0x9C000100.
    manager->discardCachedEncodings();
    EXPECT_EQ(manager->enabledEncodings(), available);
    EXPECT_TRUE(manager->enabledEncodings().contains(0x80000A01ULL));
    EXPECT_TRUE(manager->enabledEncodings().contains(0x9C000100ULL));
}

TEST_F(EncodingManagerTest, RevertToDefaultRemovesTheStoredList)
{
    manager->selectAll();
    manager->revertToDefault();
    EXPECT_FALSE(storedList().isValid());
    EXPECT_EQ(manager->enabledEncodings(), DefaultList);
    // One notification from selectAll and one from revertToDefault.
    EXPECT_EQ(notifications, 2);
}

// The panel shows every available encoding and ticks the enabled ones in panel order. Each tick
// change stores the list at once and posts one notification; opening the panel posts none.
TEST_F(EncodingManagerTest, PanelTicksTheEnabledEncodingsAndStoresEachChange)
{
    manager->showPanel();
    BRTSelectEncodingsPanel *panel = manager->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->encodings(), BRTEncodingManager::allAvailableStringEncodings());
    // Panel order, not the default list's order.
    EXPECT_EQ(panel->checkedEncodings(), (QList<StringEncoding>{UTF16, UTF8, MacOSRoman, WindowsCP1252, ShiftJIS, GB18030}));
    EXPECT_EQ(notifications, 0);

    QListWidgetItem *utf16 = panel->list()->item(0);
    // Unchecking the first row alone writes a five-entry list and notifies once.
    utf16->setCheckState(Qt::Unchecked);
    EXPECT_EQ(manager->enabledEncodings(), (QList<StringEncoding>{UTF8, MacOSRoman, WindowsCP1252, ShiftJIS, GB18030}));
    EXPECT_EQ(storedList().toList().size(), 5);
    EXPECT_EQ(notifications, 1);

    ScreenPress::click(panel->clearAllButton());
    EXPECT_TRUE(panel->checkedEncodings().isEmpty());
    // After Clear All, the key holds an empty list; it is not removed.
    EXPECT_TRUE(storedList().isValid());
    ScreenPress::click(panel->selectAllButton());
    EXPECT_EQ(panel->checkedEncodings(), BRTEncodingManager::allAvailableStringEncodings());
    ScreenPress::click(panel->revertButton());
    EXPECT_EQ(panel->checkedEncodings().size(), DefaultList.size());
    EXPECT_FALSE(storedList().isValid());
    // One notification from the untick, then one each from Clear All, Select All and Revert: four
    // in all.
    EXPECT_EQ(notifications, 4);
}

// Presses `button` where it is drawn, through its window as the user would:
// a window that a modal one blocks never hears of it. True when it clicked.
bool pressWhereDrawn(QPushButton *button)
{
    bool clicked = false;
    // The lambda captures the local flag by reference, so it is disconnected before returning; a
    // later click cannot then write to a dead variable.
    const QMetaObject::Connection hearing = QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
    ScreenPress::click(button);
    QObject::disconnect(hearing);
    return clicked;
}

// The panel is not modal: beside it the sender's window works, and inside a
// running modal dialog both the dialog and the panel take input.
TEST_F(EncodingManagerTest, PanelBlocksNoWindow)
{
    // Part one: with only a plain dialog open, the panel leaves no modal window, and the dialog's
    // button still takes clicks.
    QDialog document;
    auto *documentButton = new QPushButton("Other", &document);
    document.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&document));
    manager->showPanel(documentButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager->panel()));
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_TRUE(pressWhereDrawn(documentButton));
    manager->panel()->hide();

    QDialog assistant;
    auto *assistantButton = new QPushButton("Preview", &assistant);
    assistant.setWindowModality(Qt::ApplicationModal);
    // documentTookInput starts as true, so the final check fails if the timer body never runs.
    bool assistantWasModal = false, assistantTookInput = false, panelTookInput = false, documentTookInput = true;
    QTimer::singleShot(0, &assistant, [&] {
        assistantWasModal = QGuiApplication::modalWindow() == assistant.windowHandle();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&assistant));
        manager->showPanel(assistantButton);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(manager->panel()));
        assistantTookInput = pressWhereDrawn(assistantButton);
        panelTookInput = pressWhereDrawn(manager->panel()->clearAllButton());
        documentTookInput = pressWhereDrawn(documentButton); // the modal run still holds it
        manager->panel()->hide();
        assistant.reject();
    });
    TestSupport::runDialog(assistant);
    EXPECT_TRUE(assistantWasModal);
    EXPECT_TRUE(assistantTookInput);
    EXPECT_TRUE(panelTookInput);
    EXPECT_TRUE(manager->enabledEncodings().isEmpty());
    EXPECT_FALSE(documentTookInput);
}

TEST(EncodingManagerMime, ConvertsIanaCharsetNames)
{
    struct Case { const char *name; StringEncoding encoding; };
    // Input names match in any letter case. An empty or unknown name gives 0.
    const Case toEncoding[] = {
        {"UTF-8", UTF8}, {"utf-8", UTF8}, {"WINDOWS-1252", WindowsCP1252}, {"iso-8859-1", ISOLatin1},
        {"Shift_JIS", ShiftJIS}, {"macintosh", MacOSRoman}, {"", 0}, {"no-such-charset", 0},
    };
    for (const Case &c : toEncoding)
        EXPECT_EQ(BRTEncodingManager::stringEncodingForMIMEEncoding(QString::fromLatin1(c.name)), c.encoding) << c.name;

    // Output names use one fixed spelling, such as "windows-1252" and "ISO-8859-1". NoEncoding
    // gives an empty string.
    const Case toName[] = {
        {"UTF-8", UTF8}, {"windows-1252", WindowsCP1252}, {"ISO-8859-1", ISOLatin1}, {"Shift_JIS", ShiftJIS},
        {"macintosh", MacOSRoman}, {"GB18030", GB18030}, {"", NoEncoding},
    };
    for (const Case &c : toName)
        EXPECT_EQ(BRTEncodingManager::MIMEEncodingForStringEncoding(c.encoding), QString::fromLatin1(c.name)) << c.encoding;
}
