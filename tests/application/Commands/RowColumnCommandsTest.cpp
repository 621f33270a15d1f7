/*
 * Tests CSVRowColumnCommands through a CommandFixture that holds a document, a window and a
 * recording display. Covered: adding rows and columns, removing selected or unselected rows and
 * columns, the insert sheets with their positions and count fields, making a row the titles, and
 * changing the selection. Rows are read in the fixture's text form, rows split by '|' and fields
 * by ','. Each change is then checked by the undo manager's action name and by an undo that brings
 * the document back. Removal alerts and their suppression switches live in user defaults, so SetUp
 * resets them before and after every test, and loops call it again per case. Large insertions run
 * behind a progress sheet and are awaited with TestSupport::waitFor.
 */
#include "CommandTestSupport.h"

#include "tabwright/application/Commands/CountField.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVRowColumnCommands.h"
#include "tabwright/application/Commands/RowColumn/EmptyRowsMaker.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "ScreenPress.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QThread>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tabwright;

namespace {

// The shared standard user defaults, as the reference the alert helpers take.
UserDefaults &defaults()
{
    return *UserDefaults::standardUserDefaults();
}

class RowColumnCommandsTest : public ::testing::Test
{
protected:
    // Restores every alert to shown and removes both removal suppression keys, so no test inherits
    // an answer ticked in another.
    void SetUp() override
    {
        BRTAppKitSuppressAlertsAndWarnings::resetAlertsAndWarnings(defaults());
        defaults().removeObjectForKey(TBWDefaultRowDeleteAlertSuppress);
        defaults().removeObjectForKey(TBWDefaultColumnDeleteAlertSuppress);
    }
    void TearDown() override { SetUp(); }

    // Marks the alert with this identifier as not to be shown, so the command removes without
    // asking.
    static void silence(const QString &identifier)
    {
        BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(defaults(), false, identifier);
    }
};

// A refusal under a count field is read, not guessed at: its letters stand
// out from the sheet, it shows whole, and the sheet grows for it rather than
// squeezing the controls below.
void expectRefusalShownWhole(QDialog *sheet, QLabel *message, const char *typed)
{
    // Events are processed first so the layout has settled. The label must be at least as tall as
    // its text needs at its width, and each visible non-label control in a layout must be at least
    // its minimum hint height. Then the label is grabbed, and pixels whose gray differs from the
    // window background by more than 96 are counted as letter pixels; more than 50 must appear.
    QApplication::processEvents();
    EXPECT_GE(message->height(), message->heightForWidth(message->width())) << typed << ": the refusal is cut";
    for (QWidget *control : sheet->findChildren<QWidget *>()) {
        if (control->isVisible() && control != message && !control->inherits("QLabel") && control->parentWidget()->layout())
            EXPECT_GE(control->height(), control->minimumSizeHint().height())
                << typed << ": " << control->metaObject()->className() << " is squeezed";
    }
    const QImage shown = message->grab().toImage();
    const int background = qGray(sheet->palette().color(QPalette::Window).rgb());
    int letterPixels = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            letterPixels += std::abs(qGray(shown.pixel(x, y)) - background) > 96;
    EXPECT_GT(letterPixels, 50) << typed << ": the refusal's letters do not stand out from the sheet";
}

// Ten rows of two fields, "r" with the row number and a letter, used by the removal and insertion
// tests.
const QString kTenRows = QStringLiteral("r0,a|r1,b|r2,c|r3,d|r4,e|r5,f|r6,g|r7,h|r8,i|r9,j");

} // namespace

TEST_F(RowColumnCommandsTest, AddRowClearsTheFilterAppendsAnEmptyRowUndoablyAndSelectsIt)
{
    // Only row 1 is shown through a filter, and a search string is set, as a search would leave
    // them.
    CommandFixture f(QStringLiteral("a,b,c|d,e,f"));
    f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(1)});
    f.document->setDisplayMode(CSVDisplayModeFilteredRows);
    f.display.searchString = QStringLiteral("e");
    f.display.rowSelection = IndexSet(0);
    CSVRowColumnCommands commands(f.document.get(), &f.window);

    commands.addNewRow();
    // Adding a row first clears the search string and the filter, then appends a row with one
    // empty field per column.
    EXPECT_EQ(f.display.searchString, QString());
    EXPECT_FALSE(f.document->filteredRowArrays().has_value());
    EXPECT_EQ(f.rows(), "a,b,c|d,e,f|,,");
    EXPECT_EQ(f.lastActionName(), key("LSUDAddRow"));
    // The new row is selected, and its first cell is where typing goes.
    EXPECT_TRUE(f.display.rowSelection.containsIndex(2));
    // The display log shows the new row's first cell made current.
    EXPECT_TRUE(f.display.log.contains(QStringLiteral("current(2,0)"))) << f.display.log.join(' ').toStdString();

    f.undo()->undo();
    EXPECT_EQ(f.rows(), "a,b,c|d,e,f");
    f.undo()->redo();
    EXPECT_EQ(f.rows(), "a,b,c|d,e,f|,,");

    // Without a filter the rows selected before stay selected beside it.
    f.display.rowSelection = IndexSet(IndexRange{0, 2});
    // Rows 0 and 1 stay selected, and the new row, index 3, joins them.
    commands.addNewRow();
    IndexSet selected(IndexRange{0, 2});
    selected.addIndex(3);
    EXPECT_EQ(f.display.rowSelection, selected);
}

TEST_F(RowColumnCommandsTest, AddColumnTakesTheNextStorageIndexAndUndoKeepsTheFields)
{
    // Three storage columns, the middle one removed; the second row is short.
    CommandFixture f(QStringLiteral("a,b,c|d"));
    // Removing the column at table position 1 hides storage column 1: the identifiers become 0 and
    // 2.
    f.document->removeTableColumn(f.document->tableColumns().at(1));
    f.endStep();
    CSVRowColumnCommands commands(f.document.get(), &f.window);

    commands.addNewColumn();
    EXPECT_EQ(f.titles(), "1,3,4");
    EXPECT_EQ(f.identifiers(), "0,2,3");
    EXPECT_EQ(f.document->numberOfColumns(), 4);
    // The short row was padded first: its new field is at storage index 3.
    EXPECT_EQ(f.rows(), "a,b,c,|d,,,");
    // The new column takes identifier 3 (the next after the highest used) and title "4", although
    // only two columns are visible.
    EXPECT_EQ(f.lastActionName(), key("LSUDAddColumn"));
    // A new column is 200 wide and left aligned.
    const CSVTableColumnPointer added = f.document->tableColumns().last();
    EXPECT_EQ(added->width(), 200);
    EXPECT_EQ(added->contentAlignment(), CSVTableColumn::LeftAlignment);

    // Undo removes the table column only: the padded fields and the column count stay.
    f.undo()->undo();
    EXPECT_EQ(f.identifiers(), "0,2");
    EXPECT_EQ(f.rows(), "a,b,c,|d,,,") << "undo takes the column off the table only";
    EXPECT_EQ(f.document->numberOfColumns(), 4);
    f.undo()->redo();
    // Redo puts back the same column object, not a new one.
    EXPECT_EQ(f.document->tableColumns().last(), added);
}

TEST_F(RowColumnCommandsTest, PaddingForNewColumnsIsSavedAndReadBackAsEmptyFields)
{
    // Two columns; after two additions each row has four fields. The direct setField on row 2's
    // fourth field is not an undo step.
    CommandFixture f(QStringLiteral("a,b|c|d,e"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    commands.addNewColumn();
    commands.addNewColumn();
    f.endStep();
    f.document->rowArrays().at(2)->setField(3, u"x");
    EXPECT_EQ(f.rows(), "a,b,,|c,,,|d,e,,x");

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(f.document->writeToDeviceWithExportPreset(buffer, *f.document->exportPreset(), nullptr));
    // Each padded field is written as an empty field between commas, and each line ends in CRLF.
    EXPECT_EQ(buffer.data(), QByteArray("a,b,,\r\nc,,,\r\nd,e,,x\r\n"));

    Error error;
    const QString path = TestSupport::writeScratchFile(QStringLiteral("padded.csv"), buffer.data());
    auto reread = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType,
                                                                         *f.document->exportPreset(), &error);
    ASSERT_TRUE(reread);
    // Reading the file back gives the same rows and four columns, so the padding survives a save.
    EXPECT_EQ(textOfRows(reread->rowArrays()), f.rows());
    EXPECT_EQ(reread->numberOfColumns(), 4);
}

TEST_F(RowColumnCommandsTest, RemoveRowsAsksThenRemovesInOneUndoStep)
{
    struct Case
    {
        const char *name;
        qint64 tag;
        bool silenced;
        const char *pressed; // key of the button pressed, or null when no alert shows
        bool tick;
        QString after;
    };
    // Selected rows 2 and 5 removed.
    const QString removed25 = QStringLiteral("r0,a|r1,b|r3,d|r4,e|r6,g|r7,h|r8,i|r9,j");
    const Case cases[] = {
        {"silenced removes at once", 0, true, nullptr, false, removed25},
        {"yes removes", 0, false, "LSyes", false, removed25},
        {"no keeps the rows", 0, false, "LSno", false, kTenRows},
        {"yes with the box ticked silences", 0, false, "LSyes", true, removed25},
        {"tag 1 removes the others", 1, true, nullptr, false, QStringLiteral("r2,c|r5,f")},
    };
    for (const Case &c : cases) {
        // Resets the alert switches per case, since ticked or silenced cases change them.
        SetUp();
        if (c.silenced)
            silence(TBWDefaultRowDeleteAlertSuppress);
        CommandFixture f(kTenRows);
        CSVRowColumnCommands commands(f.document.get(), &f.window);
        f.selectRows({2, 5});
        commands.removeSelectedRows(c.tag);
        // The alert's title depends on the tag; its default button is No, and the window is dimmed
        // beneath it.
        if (c.pressed) {
            QMessageBox *alert = f.shownAlert();
            ASSERT_TRUE(alert) << c.name;
            EXPECT_EQ(alert->text(), key(c.tag ? "LSARemoveDeselectedRowsEntryTitle" : "LSARemoveRowsEntryTitle"));
            EXPECT_EQ(alert->informativeText(), key("LSARemoveRowsEntry"));
            EXPECT_EQ(alert->defaultButton()->text(), key("LSno"));
            EXPECT_TRUE(BRTSheetPresentation::sharedSheetPresentation()->presentationViewForWindow(&f.window))
                << "the window is dimmed under the confirmation";
            if (c.tick) {
                alert->checkBox()->setChecked(true);
                TestSupport::saveSheetScreenshot(alert, "remove-rows-confirmation.png");
            }
            ScreenPress::click(buttonWithTitle(alert, key(c.pressed)));
        }
        EXPECT_EQ(f.rows(), c.after) << c.name;
        // Ticking the box with Yes both hides the alert in future and sets the row suppression
        // key.
        if (c.tick) {
            EXPECT_FALSE(BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(),
                                                                                          TBWDefaultRowDeleteAlertSuppress));
            EXPECT_TRUE(defaults().boolForKey(TBWDefaultRowDeleteAlertSuppress));
        }
        // No removed nothing, so there is no undo step to check.
        if (c.after == kTenRows)
            continue;
        EXPECT_EQ(f.lastActionName(), key("LSUDRemoveRow")) << c.name;
        f.undo()->undo();
        EXPECT_EQ(f.rows(), kTenRows) << c.name << ": one undo brings every row back at its place";
        EXPECT_FALSE(f.undo()->canUndo());
    }
}

TEST_F(RowColumnCommandsTest, RemoveNothingWhenTheSetIsEmpty)
{
    // With every row selected, or the one column selected, removing the unselected ones removes
    // nothing: no alert shows, nothing changes, and no undo step is made.
    CommandFixture f(QStringLiteral("a|b|c"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    f.selectRows({0, 1, 2});
    commands.removeSelectedRows(CSVRowColumnCommands::RemoveNotSelected);
    f.selectColumns({0});
    commands.removeSelectedColumns(CSVRowColumnCommands::RemoveNotSelected);
    EXPECT_FALSE(f.shownAlert());
    EXPECT_EQ(f.rows(), "a|b|c");
    EXPECT_EQ(f.titles(), "1");
    EXPECT_FALSE(f.undo()->canUndo());
}

TEST_F(RowColumnCommandsTest, RemoveColumnsHidesThemFromTheHighestPositionDown)
{
    struct Case
    {
        qint64 tag;
        QString identifiers;
    };
    // Columns 1 and 3 selected: tag 0 hides them, leaving 0 and 2; tag 1 hides the others, leaving
    // 1 and 3.
    for (const Case &c : {Case{0, "0,2"}, Case{1, "1,3"}}) {
        silence(TBWDefaultColumnDeleteAlertSuppress);
        CommandFixture f(QStringLiteral("a,b,c,d"));
        CSVRowColumnCommands commands(f.document.get(), &f.window);
        f.selectColumns({1, 3});
        f.display.clearLog();
        commands.removeSelectedColumns(c.tag);
        EXPECT_EQ(f.identifiers(), c.identifiers);
        EXPECT_EQ(f.rows(), "a,b,c,d") << "the fields stay";
        // The display's first removal is at the highest position: 3 for tag 0, 2 for tag 1.
        EXPECT_EQ(f.display.calls("columnRemoved").first(), c.tag ? "columnRemoved(2)" : "columnRemoved(3)");
        EXPECT_EQ(f.lastActionName(), key("LSUDRemoveColumn"));
        f.undo()->undo();
        EXPECT_EQ(f.identifiers(), "0,1,2,3");
    }
}

TEST_F(RowColumnCommandsTest, RemoveColumnsConfirmationKeysAndNo)
{
    // Removing every column but column 1 asks with the "deselected" keys.
    CommandFixture f(QStringLiteral("a,b,c"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    f.selectColumns({1});
    commands.removeSelectedColumns(CSVRowColumnCommands::RemoveNotSelected);
    QMessageBox *alert = f.shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), key("LSARemoveDeselectedColumnsEntryTitle"));
    EXPECT_EQ(alert->informativeText(), key("LSARemoveDeselectedColumnsEntry"));
    alert->checkBox()->setChecked(true);
    ScreenPress::click(buttonWithTitle(alert, key("LSno")));
    EXPECT_EQ(f.titles(), "1,2,3");
    // The tick silences the confirmation; only a removal sets the switch.
    EXPECT_FALSE(BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(defaults(),
                                                                                  TBWDefaultColumnDeleteAlertSuppress));
    // No leaves the three columns as they were.
    EXPECT_FALSE(defaults().boolForKey(TBWDefaultColumnDeleteAlertSuppress));
}

TEST_F(RowColumnCommandsTest, InsertRowsSheetPositions)
{
    struct Case
    {
        const char *name;
        std::initializer_list<qint64> selected;
        qint64 position;
        int count;
        QString after;
    };
    const Case cases[] = {
        {"before the first selected row", {2, 3}, CSVInsertRowsSheet::BeforeSelectedRow, 3, "r0|r1||||r2|r3"},
        {"at the top", {}, CSVInsertRowsSheet::AtTop, 1, "|r0|r1|r2|r3"},
        {"at the end", {1}, CSVInsertRowsSheet::AtEnd, 2, "r0|r1|r2|r3||"},
        {"zero inserts nothing", {1}, CSVInsertRowsSheet::AtEnd, 0, "r0|r1|r2|r3"},
    };
    for (const Case &c : cases) {
        // Each row has a second, empty field. Removing the commas from rows() leaves inserted
        // empty rows as nothing between bars.
        CommandFixture f(QStringLiteral("r0,|r1,|r2,|r3,"));
        CSVRowColumnCommands commands(f.document.get(), &f.window);
        f.display.rowSelection = IndexSet();
        for (qint64 row : c.selected)
            f.display.rowSelection.addIndex(row);
        commands.insertRows();
        CSVInsertRowsSheet *sheet = commands.insertRowsWindow();
        ASSERT_TRUE(sheet->isVisible());
        // The count starts at 1. Before the selected row is enabled only when a row is selected.
        EXPECT_EQ(sheet->numberOfRowsToInsert()->value(), 1);
        EXPECT_EQ(sheet->insertAtMatrix()->button(CSVInsertRowsSheet::BeforeSelectedRow)->isEnabled(),
                  c.selected.size() > 0);
        sheet->insertAtMatrix()->button(int(c.position))->setChecked(true);
        sheet->numberOfRowsToInsert()->setValue(c.count);
        if (c.position == CSVInsertRowsSheet::BeforeSelectedRow)
            TestSupport::saveSheetScreenshot(sheet, "insert-rows-sheet.png");
        ScreenPress::click(buttonWithTitle(sheet, key("LSInsertButton")));
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(f.rows().replace(",", ""), c.after) << c.name;
        // Zero inserts nothing and makes no undo step, so there is nothing to undo.
        if (c.count == 0)
            continue;
        EXPECT_EQ(f.lastActionName(), key("LSUDInsertRows")) << c.name;
        f.undo()->undo();
        EXPECT_EQ(f.rows().replace(",", ""), "r0|r1|r2|r3") << c.name;
    }
}

TEST_F(RowColumnCommandsTest, InsertRowsBeforeTheSelectedRowOfAFilteredView)
{
    // The filter shows storage rows 3, 7 and 9. View row 1 is r7.
    CommandFixture f(kTenRows);
    const CSVRowArray all = f.document->rowArrays();
    f.document->setFilteredRowArrays(CSVRowArray{all.at(3), all.at(7), all.at(9)});
    f.document->setDisplayMode(CSVDisplayModeFilteredRows);
    f.display.searchString = QStringLiteral("x");
    f.selectRows({1}); // r7 in the filtered view
    CSVRowColumnCommands commands(f.document.get(), &f.window);

    // Opening the sheet clears the filter and maps the selection to storage index 7.
    commands.insertRows();
    EXPECT_FALSE(f.document->filteredRowArrays().has_value()) << "the filter is cleared as the sheet opens";
    EXPECT_EQ(commands.idxOfFirstSelectedRow(), 7);
    commands.insertRowsWindow()->insertAtMatrix()->button(CSVInsertRowsSheet::BeforeSelectedRow)->setChecked(true);
    // Tag 1 ends the sheet as Insert does.
    commands.abortActionForInsertRows(1);
    EXPECT_FALSE(commands.insertRowsWindow()->isVisible());
    // The new empty row gets two fields and sits at storage index 7; the old r7 moves to 8.
    EXPECT_EQ(f.document->rowArrays().at(7)->fields(), QStringList({"", ""}));
    EXPECT_EQ(f.document->rowArrays().at(8), all.at(7));
}

TEST_F(RowColumnCommandsTest, InsertRowsWithoutSelectionFallsBackToTheTopAndCancelDoesNothing)
{
    CommandFixture f(QStringLiteral("a|b"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    CSVInsertRowsSheet *sheet = commands.insertRowsWindow();
    // Before the selected row is checked, but no row is selected, so opening the sheet falls back
    // to the top.
    sheet->insertAtMatrix()->button(CSVInsertRowsSheet::BeforeSelectedRow)->setChecked(true);
    commands.insertRows();
    EXPECT_EQ(sheet->positionTag(), CSVInsertRowsSheet::AtTop);
    // The sheet ends with Cancel as tag 0 and Insert as tag 1.
    EXPECT_EQ(endingButtonTags(sheet), (QMap<QString, qint64>{{key("LSSheetCancel"), 0}, {key("LSInsertButton"), 1}}));
    ScreenPress::click(buttonWithTitle(sheet, key("LSSheetCancel")));
    EXPECT_EQ(f.rows(), "a|b");
    EXPECT_FALSE(f.undo()->canUndo());
}

TEST_F(RowColumnCommandsTest, InsertColumnsSheetPositions)
{
    struct Case
    {
        const char *name;
        qint64 position;
        int reference; // pop-up item
        int count;
        QString titles;
    };
    // Visible columns 1, 3, 2 after a move; new columns are numbered from 4.
    const Case cases[] = {
        {"after the chosen column", CSVInsertColumnsSheet::AfterColumn, 1, 2, "1,3,4,5,2"},
        {"before the chosen column", CSVInsertColumnsSheet::BeforeColumn, 1, 1, "1,4,3,2"},
        {"first", CSVInsertColumnsSheet::First, 2, 2, "4,5,1,3,2"},
        {"last", CSVInsertColumnsSheet::Last, 0, 1, "1,3,2,4"},
        {"after the last column", CSVInsertColumnsSheet::AfterColumn, 2, 1, "1,3,2,4"},
    };
    // Moving storage column 2 to position 1 makes the visible titles 1, 3, 2. The pop-up lists
    // these three columns in that order.
    for (const Case &c : cases) {
        CommandFixture f(QStringLiteral("a,b,c|d"));
        f.document->moveTableColumnFromIndexToIndex(2, 1);
        f.endStep();
        CSVRowColumnCommands commands(f.document.get(), &f.window);
        commands.insertColumns();
        CSVInsertColumnsSheet *sheet = commands.insertColumnsWindow();
        ASSERT_EQ(sheet->insertAtColumnsPopup()->count(), 3);
        EXPECT_EQ(sheet->insertAtColumnsPopup()->itemText(1), "3");
        EXPECT_EQ(sheet->insertAtColumnsPopup()->itemData(2).toLongLong(), 2);
        // For First and Last the chosen pop-up item plays no part in where the columns go.
        sheet->insertAtColumnsMatrix()->button(int(c.position))->setChecked(true);
        sheet->insertAtColumnsPopup()->setCurrentIndex(c.reference);
        sheet->numberOfColumnsToInsert()->setValue(c.count);
        if (c.count == 2 && c.position == CSVInsertColumnsSheet::AfterColumn)
            TestSupport::saveSheetScreenshot(sheet, "insert-columns-sheet.png");
        ScreenPress::click(buttonWithTitle(sheet, key("LSInsertButton")));
        EXPECT_EQ(f.titles(), c.titles) << c.name;
        // Every row is padded to the new width, the short row "d" included.
        EXPECT_EQ(f.rows(), c.count == 2 ? "a,b,c,,|d,,,," : "a,b,c,|d,,,") << c.name;
        EXPECT_EQ(f.lastActionName(), key("LSUDAddColumn")) << c.name;
        f.undo()->undo();
        EXPECT_EQ(f.titles(), "1,3,2") << c.name;
    }
}

// A count is taken as typed, every digit of it, and one the table cannot
// take is refused with a word that names the limit; the sheet stays open with
// the text selected for mending, and nothing is inserted.
TEST_F(RowColumnCommandsTest, TheCountFieldsTakeEveryDigitTypedAndNameTheirLimit)
{
    // One row of two columns.
    CommandFixture f(QStringLiteral("a,b"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    // Activates the sheet and waits until it is active so the key clicks reach the field.
    // selectAll makes the typed text replace the count already there.
    const auto type = [](CountField *field, const QString &text) {
        field->window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(field->window()));
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    };

    commands.insertColumns();
    CSVInsertColumnsSheet *columns = commands.insertColumnsWindow();
    columns->insertAtColumnsMatrix()->button(CSVInsertColumnsSheet::Last)->setChecked(true);
    // 2000 columns are taken as typed, giving 2002.
    type(columns->numberOfColumnsToInsert(), QStringLiteral("2000"));
    EXPECT_EQ(columns->numberOfColumnsToInsert()->text(), QStringLiteral("2000"));
    ScreenPress::click(buttonWithTitle(columns, key("LSInsertButton")));
    EXPECT_FALSE(columns->isVisible());
    EXPECT_EQ(f.document->tableColumns().size(), 2002);

    commands.insertRows();
    CSVInsertRowsSheet *rows = commands.insertRowsWindow();
    // Return presses Insert.
    type(rows->numberOfRowsToInsert(), QStringLiteral("2000000"));
    QTest::keyClick(rows->numberOfRowsToInsert(), Qt::Key_Return);
    EXPECT_FALSE(rows->isVisible());
    // So many are made behind the progress sheet.
    EXPECT_TRUE(TestSupport::waitFor([&f] { return f.document->rowArrays().size() == 2'000'001; }, 30000));
    // One undo removes all two million rows.
    f.undo()->undo();
    ASSERT_EQ(f.document->rowArrays().size(), 1);

    struct Refusal
    {
        const char *typed;
        bool rows;
        QString says; // empty: the field's limit, as it shows it
    };
    // The first two counts exceed their field's limit, and the refusal names that limit as the
    // current locale writes it. The other two are not whole numbers.
    const Refusal refusals[] = {
        {"99999999999", false, {}},
        {"99999999999999999999999", true, {}},
        {"12a", true, QStringLiteral("“12a” is not a whole number")},
        {"-3", false, QStringLiteral("“-3” is not a whole number")},
    };
    for (const Refusal &c : refusals) {
        QDialog *sheet = nullptr;
        CountField *field = nullptr;
        if (c.rows) {
            commands.insertRows();
            sheet = commands.insertRowsWindow();
            field = commands.insertRowsWindow()->numberOfRowsToInsert();
        } else {
            commands.insertColumns();
            sheet = commands.insertColumnsWindow();
            field = commands.insertColumnsWindow()->numberOfColumnsToInsert();
        }
        EXPECT_TRUE(field->messageLabel()->isHidden()) << c.typed;
        const int plainHeight = sheet->height();
        type(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << "every keystroke is taken";
        ScreenPress::click(buttonWithTitle(sheet, key("LSInsertButton")));
        EXPECT_TRUE(sheet->isVisible()) << c.typed;
        EXPECT_FALSE(field->messageLabel()->isHidden()) << c.typed;
        // The expected words are the limit in locale form when no text is given.
        const QString says = c.says.isEmpty() ? QLocale().toString(field->limit()) : c.says;
        EXPECT_TRUE(field->messageLabel()->text().contains(says))
            << c.typed << ": " << field->messageLabel()->text().toStdString();
        EXPECT_EQ(field->selectedText(), field->text()) << "selected for mending";
        expectRefusalShownWhole(sheet, field->messageLabel(), c.typed);
        if (c.says.isEmpty())
            TestSupport::saveSheetScreenshot(sheet, c.rows ? "insert-rows-limit.png" : "insert-columns-limit.png");
        // Typing anew takes the word away.
        QTest::keyClick(field, Qt::Key_1);
        EXPECT_TRUE(field->messageLabel()->isHidden());
        EXPECT_EQ(sheet->height(), plainHeight) << c.typed << ": the sheet keeps the room of a refusal gone";
        // Escape closes the sheet. The row and column counts are those before the loop, so no
        // refused count inserted anything.
        QTest::keyClick(sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(f.document->rowArrays().size(), 1) << c.typed;
        EXPECT_EQ(f.document->tableColumns().size(), 2002) << c.typed;
    }
}

// Rows too many to make in a moment are made behind the progress sheet, over
// the window, with Cancel: Cancel leaves the document as it was; otherwise
// they are inserted where asked, as one step that Undo takes back.
TEST_F(RowColumnCommandsTest, ManyRowsAreMadeBehindTheProgressSheetAndCancelChangesNothing)
{
    CommandFixture f(QStringLiteral("a,b|c,d"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    // A count above EmptyRowsMaker::MadeAtOnceBelow, which brings up the progress sheet here.
    const qint64 many = EmptyRowsMaker::MadeAtOnceBelow + 5;
    const auto insertAtEnd = [&] {
        commands.insertRows();
        CSVInsertRowsSheet *sheet = commands.insertRowsWindow();
        sheet->insertAtMatrix()->button(CSVInsertRowsSheet::AtEnd)->setChecked(true);
        sheet->numberOfRowsToInsert()->setText(QString::number(many));
        ScreenPress::click(buttonWithTitle(sheet, key("LSInsertButton")));
    };

    // The work waits for the user's answer, as slow work would.
    EmptyRowsMaker::setStepHook([](const std::function<bool()> &cancelled) {
        // Each step blocks until Cancel is reported or ten seconds pass, so the progress sheet is
        // still up when the test presses Cancel.
        const QDeadlineTimer deadline(10000);
        while (!cancelled() && !deadline.hasExpired())
            QThread::msleep(5);
    });
    insertAtEnd();
    ASSERT_TRUE(TestSupport::waitFor([] { return TestSupport::shownWindow<BRTProgressWindow>() != nullptr; }, 5000));
    BRTProgressWindow *progress = TestSupport::shownWindow<BRTProgressWindow>();
    EXPECT_EQ(progress->titleTextField()->text(), localizedString(QStringLiteral("LSUDInsertRows")));
    ScreenPress::click(progress->cancelButton());
    ASSERT_TRUE(TestSupport::waitFor([] { return TestSupport::shownWindow<BRTProgressWindow>() == nullptr; }, 10000));
    // Lets the worker's finishing events arrive before the document is checked.
    QApplication::processEvents();
    EXPECT_EQ(f.rows(), QStringLiteral("a,b|c,d"));
    EXPECT_FALSE(f.document->isDocumentEdited());
    EXPECT_FALSE(f.undo()->canUndo());
    // Clears the hook so the second run is not held back.
    EmptyRowsMaker::setStepHook({});

    insertAtEnd();
    ASSERT_TRUE(TestSupport::waitFor([&] { return f.document->rowArrays().size() == 2 + many; }, 30000));
    // The new rows come after "c,d". Each is empty, has one field per column, and is a separate
    // object.
    EXPECT_EQ(f.document->rowArrays().at(1)->field(0), QStringLiteral("c"));
    EXPECT_TRUE(f.document->rowArrays().at(2)->field(0).isEmpty());
    EXPECT_EQ(f.document->rowArrays().at(2)->size(), 2);
    EXPECT_NE(f.document->rowArrays().at(2), f.document->rowArrays().at(3)) << "each row its own";
    EXPECT_EQ(f.undo()->undoActionName(), localizedString(QStringLiteral("LSUDInsertRows")));
    f.undo()->undo();
    EXPECT_EQ(f.rows(), QStringLiteral("a,b|c,d"));
}

// Only the position keeps its last choice: the count goes back to 1 and the
// pop-up, filled anew, starts at its first column whatever is selected.
TEST_F(RowColumnCommandsTest, InsertColumnsKeepsTheLastPosition)
{
    // Columns 1 and 2 are selected, yet the pop-up starts at its first item.
    CommandFixture f(QStringLiteral("a,b,c"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    f.selectColumns({1, 2});
    commands.insertColumns();
    CSVInsertColumnsSheet *sheet = commands.insertColumnsWindow();
    EXPECT_EQ(sheet->insertAtColumnsPopup()->currentIndex(), 0) << "not the first selected column";
    sheet->insertAtColumnsMatrix()->button(CSVInsertColumnsSheet::BeforeColumn)->setChecked(true);
    sheet->numberOfColumnsToInsert()->setValue(5);
    sheet->insertAtColumnsPopup()->setCurrentIndex(2);
    // Tag 0 ends the sheet without inserting.
    commands.abortActionForInsertColumns(0);
    commands.insertColumns();
    EXPECT_EQ(sheet->positionTag(), CSVInsertColumnsSheet::BeforeColumn);
    EXPECT_EQ(sheet->count(), 1);
    EXPECT_EQ(sheet->insertAtColumnsPopup()->currentIndex(), 0) << "not the column chosen last";
    commands.abortActionForInsertColumns(0);
    EXPECT_EQ(f.titles(), "1,2,3");
}

TEST_F(RowColumnCommandsTest, SelectedRowBecomesTheTitlesInOneUndoStep)
{
    // The selected row is short: the columns beyond its end get empty titles.
    CommandFixture f(QStringLiteral("a,b,c|name,city|x,y,z"));
    // Row 1 "name,city" is selected; the table has three columns.
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    const CSVRowPointer header = f.document->rowArrays().at(1);
    f.selectRows({1});
    commands.selectedRowIsHeader();
    // The row becomes the titles and leaves the rows. The third title is empty.
    EXPECT_EQ(f.titles(), "name,city,");
    EXPECT_EQ(f.rows(), "a,b,c|x,y,z");
    EXPECT_EQ(f.lastActionName(), key("LSUDSelectedRowIsHeader"));
    f.undo()->undo();
    EXPECT_EQ(f.titles(), "1,2,3");
    // Undo restores the default titles and puts the same row object back at index 1.
    EXPECT_EQ(f.document->rowArrays().at(1), header);
    EXPECT_FALSE(f.undo()->canUndo());
}

// The row taken for titles is written back as the first line on saving, and
// the undo of the command also takes back that switch.
TEST_F(RowColumnCommandsTest, TheRowTakenForTitlesIsSavedAsTheFirstLine)
{
    // Saves the document with its own export preset and returns the bytes written.
    const auto saved = [](CSVDocument &document) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(document.writeToDeviceWithExportPreset(buffer, *document.exportPreset(), nullptr));
        return buffer.data();
    };
    for (const bool titlesSavedBefore : {false, true}) {
        SCOPED_TRACE(titlesSavedBefore);
        CommandFixture f(QStringLiteral("name,city|Ada,Berlin"));
        f.document->exportPreset()->setFirstRowIsHeader(titlesSavedBefore);
        CSVRowColumnCommands commands(f.document.get(), &f.window);
        f.selectRows({0});
        commands.selectedRowIsHeader();
        f.endStep();
        // The command sets the preset's first-row-is-header switch, so the titles are saved as the
        // first line.
        EXPECT_TRUE(f.document->exportPreset()->firstRowIsHeader());
        EXPECT_EQ(saved(*f.document), QByteArray("name,city\r\nAda,Berlin\r\n"));
        f.undo()->undo();
        EXPECT_EQ(f.document->exportPreset()->firstRowIsHeader(), titlesSavedBefore);
        // If the switch was already on before, undo brings back the default titles "1,2", which
        // are then saved above both rows.
        EXPECT_EQ(saved(*f.document), titlesSavedBefore ? QByteArray("1,2\r\nname,city\r\nAda,Berlin\r\n")
                                                        : QByteArray("name,city\r\nAda,Berlin\r\n"));
        f.undo()->redo();
        EXPECT_TRUE(f.document->exportPreset()->firstRowIsHeader());
    }
}

TEST_F(RowColumnCommandsTest, InvertAndDeselect)
{
    CommandFixture f(QStringLiteral("a|b|c|d|e"));
    CSVRowColumnCommands commands(f.document.get(), &f.window);
    // Rows 1, 2 and 4 of five are selected, and column 0.
    f.selectRows({1, 2, 4});
    f.selectColumns({0});
    // Inverting leaves rows 0 and 3 selected and the column selection as it was; deselectAll
    // empties both.
    commands.invertSelection();
    IndexSet expected(0);
    expected.addIndex(3);
    EXPECT_EQ(f.display.rowSelection, expected);
    EXPECT_EQ(f.display.columnSelection.count(), 1) << "columns stay selected";
    commands.deselectAll();
    EXPECT_TRUE(f.display.rowSelection.isEmpty());
    EXPECT_TRUE(f.display.columnSelection.isEmpty());
}
