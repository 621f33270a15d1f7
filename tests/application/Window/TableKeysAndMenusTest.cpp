// A document window used with keyboard and mouse only: the keys of the table,
// clicks on the column header, the menu items that depend on where the
// keyboard is, and the sheets that start from the selection.
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "ScreenPress.h"

#include "../Document/DocumentWithFields.h"
#include "ModelCheck/WindowDriver.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardFormat.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QMimeData>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace tabwright;

namespace {

// Adds each listed index to an empty IndexSet in turn, so a list such as {1, 2, 4} gives the set a
// case compares the selection against.
IndexSet indexes(std::initializer_list<qint64> list)
{
    IndexSet set;
    for (qint64 index : list)
        set.addIndex(index);
    return set;
}

// Holds one document and the window shown for it, so each case starts from a fresh table of known
// rows and ends with the window hidden.
struct Window
{
    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;

    // Colour rules and cell colour defaults are set up and the stored preferences reset before the
    // document and window are made, so every Window starts from the same settings.
    explicit Window(const QList<QStringList> &rows)
    {
        CSVRulesManager::initialize();
        registerCellColorPreferenceDefaults();
        UserDefaults::standardUserDefaults()->resetAll();
        document = documentWithFields(rows);
        window = CSVDocumentWindow::makeWindowForDocument(document.get());
        // A fixed size keeps header and cell positions the same from case to case, which the
        // header clicks and menu positions rely on.
        window->resize(720, 420);
        window->show();
        window->activateWindow();
        window->tableView()->setFocus();
        // The keys and menu items tested below depend on the table having the keyboard, so this
        // waits up to 2000 ms for it; construction goes on even if the focus never arrives.
        TestSupport::waitFor([this] { return window->tableView()->hasFocus(); }, 2000);
    }
    ~Window()
    {
        // Open alerts are closed first so none outlives the window, then posted deferred deletions
        // are run so objects scheduled with deleteLater go before the next case.
        TestSupport::closeAlerts();
        window->hide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CSVTableView *table() const { return window->tableView(); }
    // Reads the document, not the view, so rows hidden by a search still count: the five rows give
    // "a b c d e", and removing rows 1 and 3 gives "a c e".
    QString firstFields() const
    {
        QStringList fields;
        for (const CSVRowPointer &row : document->rowArrays())
            fields.append(row->field(0));
        return fields.join(' ');
    }
    void setCurrentCell(int row, int column) const
    {
        // NoUpdate moves the current cell without touching the selection, so rows selected just
        // before stay selected.
        table()->selectionModel()->setCurrentIndex(window->tableModel()->index(row, column),
                                                   QItemSelectionModel::NoUpdate);
    }
    // Finds the item by object name in the window's menu for `menu`; null when no item has that
    // name.
    QAction *menuItem(const QString &menu, const QString &actionName) const
    {
        for (QAction *item : window->documentMenu(menu)->actions())
            if (item->objectName() == actionName)
                return item;
        return nullptr;
    }
    // Pops the menu up as the menu bar would and answers it; the caller
    // clicks an item or closes it.
    QMenu *openMenu(const QString &key) const
    {
        QMenu *menu = window->documentMenu(key);
        // The menu pops up 20 pixels in from the window's top-left corner, mapped to screen
        // coordinates, and the wait lasts until it is visible or 2000 ms pass.
        menu->popup(window->mapToGlobal(QPoint(20, 20)));
        TestSupport::waitFor([menu] { return menu->isVisible(); }, 2000);
        return menu;
    }
    template <typename Sheet>
    Sheet *shownSheet() const
    {
        // Any visible child of type Sheet counts; if several are visible the last one found is
        // kept, and null comes back after 2000 ms without one.
        Sheet *shown = nullptr;
        TestSupport::waitFor([&] {
            for (Sheet *sheet : window->findChildren<Sheet *>())
                if (sheet->isVisible())
                    shown = sheet;
            return shown != nullptr;
        }, 2000);
        return shown;
    }
};

QList<QStringList> fiveRows()
{
    // Three columns: the first holds distinct letters for firstFields, the second numbers and the
    // third repeats x and y.
    return {{"a", "1", "x"}, {"b", "2", "y"}, {"c", "3", "z"}, {"d", "4", "x"}, {"e", "5", "y"}};
}

QAbstractButton *buttonTitled(QMessageBox *alert, const char *key)
{
    // Compares against the localized text for `key`, so the match holds whatever language the
    // strings table gives; null when no button has that text.
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == localizedString(QString::fromLatin1(key)))
            return button;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Menu items that depend on the keyboard's place

TEST(TableKeysAndMenus, InvertSelectionChosenWithTheMouseFromTheOpenMenu)
{
    Window w(fiveRows());
    // Rows 0 and 3 of five are selected, so inverting must leave rows 1, 2 and 4.
    w.window->selectRowIndexes(indexes({0, 3}), false);
    QMenu *edit = w.openMenu(QStringLiteral("Edit"));
    QAction *invert = w.menuItem(QStringLiteral("Edit"), QStringLiteral("invertSelection"));
    ASSERT_NE(invert, nullptr);
    EXPECT_TRUE(invert->isEnabled()) << "the open menu must not turn it off";
    // The click goes to the centre of the item's own geometry in the open menu, as a mouse user
    // would choose it.
    ScreenPress::clickAt(edit, edit->actionGeometry(invert).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(w.window->selectedRowIndexes(), indexes({1, 2, 4}));

    // Walking the menu bar with the keyboard moves the focus to the bar.
    w.window->menuBar()->setFocus(Qt::MenuBarFocusReason);
    QCoreApplication::processEvents();
    // With the menu bar holding the keyboard the item stays on, since the table was the last place
    // the keys went.
    EXPECT_TRUE(w.window->validateAction(QStringLiteral("invertSelection"), 0));
    w.window->searchField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.window->validateAction(QStringLiteral("invertSelection"), 0)) << "the keys go to the search field";
}

TEST(TableKeysAndMenus, AReadOnlyDocumentCanBeSavedUnderAnotherNameAndExported)
{
    Window w(fiveRows());
    // The action states are refreshed right after the document turns read-only, so the menu items
    // show the new state before they are read.
    w.document->setIsEditable(false);
    w.window->updateActionStates();
    const struct
    {
        const char *menu;
        const char *action;
        bool enabled;
    } cases[] = {
        {"File", "saveDocumentAs", true},
        {"File", "exportDocument", true},
        {"File", "saveDocument", false},
        {"File", "revertDocumentToSaved", false},
    };
    for (const auto &c : cases) {
        QAction *item = w.menuItem(QString::fromLatin1(c.menu), QString::fromLatin1(c.action));
        ASSERT_NE(item, nullptr) << c.action;
        EXPECT_EQ(item->isEnabled(), c.enabled) << c.action;
    }
}

// ---------------------------------------------------------------------------
// Keys of the table

struct KeyCase
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    IndexSet rows;        // selected before the key
    bool editing;         // a cell editor is open
    const char *answer;   // the confirmation's button to press; null: no confirmation
    const char *left;     // first fields of the rows afterwards
    IndexSet columns;     // selected columns afterwards
    bool menuAtCell;      // the column menu opened at the current cell
};

TEST(TableKeysAndMenus, KeysOfTheTable)
{
    // The current cell is set to row 2, column 1 before each key, so the column cases expect
    // column 1 alone; the Delete case with rows 1 and 3 and a Yes leaves "a c e".
    const KeyCase cases[] = {
        {"Delete asks, Yes removes the selected rows", Qt::Key_Delete, {}, indexes({1, 3}), false, "LSyes", "a c e", {}, false},
        {"Backspace asks, No keeps them", Qt::Key_Backspace, {}, IndexSet(2), false, "LSno", "a b c d e", {}, false},
        {"Delete in an open cell edits its text", Qt::Key_Delete, {}, IndexSet(2), true, nullptr, "a b c d e", {}, false},
        {"Delete without selected rows removes nothing", Qt::Key_Delete, {}, {}, false, nullptr, "a b c d e", {}, false},
        {"Ctrl+Space selects the current cell's column", Qt::Key_Space, Qt::ControlModifier, IndexSet(2), false, nullptr,
         "a b c d e", IndexSet(1), false},
        {"Shift+F10 opens the column menu at the cell", Qt::Key_F10, Qt::ShiftModifier, IndexSet(2), false, nullptr,
         "a b c d e", IndexSet(1), true},
        {"the Menu key opens it too", Qt::Key_Menu, {}, IndexSet(2), false, nullptr, "a b c d e", IndexSet(1), true},
        {"F10 alone opens nothing", Qt::Key_F10, {}, IndexSet(2), false, nullptr, "a b c d e", {}, false},
    };
    // A new window for each case keeps one case's selection, editor and menus out of the next.
    for (const KeyCase &c : cases) {
        Window w(fiveRows());
        w.window->selectRowIndexes(c.rows, false);
        w.setCurrentCell(2, 1);
        if (c.editing) {
            // Opening the editor on the current cell makes the key go to the editor widget, where
            // Delete edits text instead of removing rows.
            w.table()->edit(w.table()->currentIndex());
            ASSERT_TRUE(w.table()->isEditingCell()) << c.name;
        }
        std::optional<QPoint> menuAt;
        QTimer closeMenu;
        // Every 20 ms the timer looks for an open pop-up menu, records where it opened and closes
        // it, so the case can check the menu's position and no menu stays open after the key.
        QObject::connect(&closeMenu, &QTimer::timeout, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                menuAt = menu->pos();
                menu->close();
            }
        });
        closeMenu.start(20);
        // While a cell is being edited the key goes to the widget holding the keyboard, the
        // editor; otherwise it goes straight to the table.
        QWidget *target = c.editing ? QApplication::focusWidget() : static_cast<QWidget *>(w.table());
        QTest::keyClick(target, Qt::Key(c.key), c.modifiers);
        // An expected confirmation gets up to 10000 ms; otherwise 100 ms only shows that none came
        // up.
        QMessageBox *alert = TestSupport::waitForAlert(c.answer ? 10000 : 100);
        ASSERT_EQ(alert != nullptr, c.answer != nullptr) << c.name;
        if (alert) {
            EXPECT_EQ(alert->text(), localizedString(QStringLiteral("LSARemoveRowsEntryTitle"))) << c.name;
            // The confirmation's text is checked first, so a different alert with the same buttons
            // would fail the case.
            ScreenPress::click(buttonTitled(alert, c.answer));
        }
        QCoreApplication::processEvents();
        // The timer stops before the checks, so it cannot close anything opened after the key's
        // effects.
        closeMenu.stop();
        if (c.editing)
            EXPECT_TRUE(w.table()->isEditingCell()) << c.name;
        EXPECT_EQ(w.firstFields(), QString::fromLatin1(c.left)) << c.name;
        EXPECT_EQ(w.window->selectedColumnIndexes(), c.columns) << c.name;
        ASSERT_EQ(menuAt.has_value(), c.menuAtCell) << c.name;
        // The menu must open under the current cell: its top-left lies within 2 pixels of the
        // cell's bottom-left corner in screen coordinates.
        if (c.menuAtCell) {
            const QRect cell = w.table()->visualRect(w.table()->currentIndex());
            const QRect onScreen(w.table()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
            EXPECT_LE(std::abs(menuAt->x() - onScreen.left()), 2) << c.name;
            EXPECT_LE(std::abs(menuAt->y() - onScreen.bottom()), 2) << c.name;
        }
    }
}

struct ClickCase
{
    const char *name;
    QList<std::pair<int, Qt::KeyboardModifiers>> clicks; // column headers clicked, in order
    IndexSet columns;
};

TEST(TableKeysAndMenus, ClicksOnTheColumnHeader)
{
    // Shift extends from the last plain click, so clicking 0 and then Shift on 2 selects 0, 1 and
    // 2, and clicking 2 and then Shift on 1 selects 1 and 2.
    const ClickCase cases[] = {
        {"a click selects the column alone", {{0, {}}, {2, {}}}, IndexSet(2)},
        {"Ctrl+click adds a column", {{0, {}}, {2, Qt::ControlModifier}}, indexes({0, 2})},
        {"Shift+click extends to a column", {{0, {}}, {2, Qt::ShiftModifier}}, indexes({0, 1, 2})},
        {"Shift+click extends leftwards", {{2, {}}, {1, Qt::ShiftModifier}}, indexes({1, 2})},
        {"Ctrl+click after selected rows selects the column", {{1, Qt::ControlModifier}}, IndexSet(1)},
    };
    for (const ClickCase &c : cases) {
        Window w(fiveRows());
        // Every case starts with row 0 selected, and the check below requires each header click
        // sequence to leave no row selected.
        w.window->selectRowIndexes(IndexSet(0), false);
        QHeaderView *header = w.table()->horizontalHeader();
        for (const auto &[column, modifiers] : c.clicks) {
            // The point lies a third of the way into the section at half the header's height;
            // sectionViewportPosition accounts for horizontal scrolling.
            const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 3,
                               header->height() / 2);
            // The modifier key goes down first, to the table that has the keyboard.
            const Qt::Key modifierKey = modifiers & Qt::ControlModifier ? Qt::Key_Control : Qt::Key_Shift;
            // The modifier key is pressed before the click and released after it, so the table
            // sees it held, as with a real keyboard.
            if (modifiers != Qt::NoModifier)
                QTest::keyPress(w.table(), modifierKey, modifiers);
            ScreenPress::clickAt(header->viewport(), point, Qt::LeftButton, modifiers);
            if (modifiers != Qt::NoModifier)
                QTest::keyRelease(w.table(), modifierKey);
        }
        EXPECT_EQ(w.window->selectedColumnIndexes(), c.columns) << c.name;
        EXPECT_TRUE(w.window->selectedRowIndexes().isEmpty()) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Sheets whose column pop-up is filled anew

// The item the column pop-up of the sheet that `action` opens shows at
// first, with `columns` selected; the sheet is closed with Escape.
template <typename Sheet>
int firstPopUpItem(Window &w, const IndexSet &columns, const char *action, QComboBox *(Sheet::*popUp)() const)
{
    w.window->selectColumnIndexes(columns, false);
    w.window->performAction(QString::fromLatin1(action));
    Sheet *sheet = w.shownSheet<Sheet>();
    // -2 stands for no sheet shown; a pop-up's current index is never below -1, so this fails the
    // comparison with 0 distinctly.
    if (!sheet)
        return -2;
    // Calls the pop-up getter given as a member pointer, so one helper serves sheets whose pop-ups
    // have different names.
    const int item = (sheet->*popUp)()->currentIndex();
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Waiting for the sheet to close keeps shownSheet from finding it again when the next sheet
    // opens.
    TestSupport::waitFor([sheet] { return !sheet->isVisible(); }, 2000);
    return item;
}

// The sort and insert-columns pop-ups start at their first column whatever
// is selected.
TEST(TableKeysAndMenus, SheetsStartAtTheFirstColumnWhateverIsSelected)
{
    const struct
    {
        const char *name;
        IndexSet columns;
    } cases[] = {
        {"no column selected", {}},
        {"columns 1 and 2 selected", indexes({1, 2})},
        {"the last column selected", IndexSet(2)},
    };
    for (const auto &c : cases) {
        Window w(fiveRows());
        // Both sheets are opened in the same window, one after the other, with the same column
        // selection each time.
        EXPECT_EQ(firstPopUpItem(w, c.columns, "sortRows", &SortRowsSheet::sortByColumnPopupButton), 0) << c.name;
        EXPECT_EQ(firstPopUpItem(w, c.columns, "insertColumns", &CSVInsertColumnsSheet::insertAtColumnsPopup), 0)
            << c.name;
    }
}

TEST(TableKeysAndMenus, ReturnInTheDuplicateRowsSheetRunsTheCommand)
{
    // Rows 0 and 2 are the same, so removing duplicates leaves the first fields "a b c".
    Window w({{"a", "1"}, {"b", "2"}, {"a", "1"}, {"c", "3"}});
    // First closed with a click on Cancel, which then has the focus; the
    // next opening still runs the command on Return.
    for (const bool cancel : {true, false}) {
        // The first pass closes the sheet with Cancel, the second presses Return, so both openings
        // reuse the same window.
        w.window->performAction(QStringLiteral("removeDuplicateRows"));
        DuplicateRowsOptionSheet *sheet = w.shownSheet<DuplicateRowsOptionSheet>();
        ASSERT_NE(sheet, nullptr) << cancel;
        sheet->activateWindow();
        // The sheet is activated and the wait lasts until the keyboard is inside it, since Return
        // must reach the sheet and not the table.
        TestSupport::waitFor([sheet] { return sheet->isAncestorOf(QApplication::focusWidget()); }, 2000);
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus && sheet->isAncestorOf(focus)) << cancel;
        EXPECT_TRUE(sheet->okButton()->isDefault()) << cancel;
        if (cancel) {
            ScreenPress::click(sheet->cancelButton());
            TestSupport::waitFor([sheet] { return !sheet->isVisible(); }, 2000);
            continue;
        }
        // Return goes to the widget holding the keyboard rather than to the OK button, so the
        // command runs only through the default button.
        QTest::keyClick(focus, Qt::Key_Return);
        QMessageBox *result = TestSupport::waitForAlert(10000);
        ASSERT_NE(result, nullptr) << "the removal ran and tells how many rows went";
        // The alert reporting the removal is dismissed with its first button before the rows are
        // read.
        ScreenPress::click(result->buttons().first());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w.firstFields(), QStringLiteral("a b c"));
}

// ---------------------------------------------------------------------------
// What the commands act on

QString identifiersOf(const CSVTableColumnArray &columns)
{
    // Joins the identifiers with commas in array order; an empty array gives an empty string.
    QStringList identifiers;
    for (const CSVTableColumnPointer &column : columns)
        identifiers.append(column->identifier());
    return identifiers.join(',');
}

// The rows or columns a command acts on are those the table shows selected,
// also after columns moved or went, and where a row and a column of a
// one-row or one-column table cover the same cells.
TEST(TableKeysAndMenus, CommandsActOnTheSelectionShown)
{
    const struct
    {
        const char *name;
        QList<QStringList> rows;
        std::function<void(WindowDriver &)> steps;
        IndexSet rowsSelected;
        IndexSet columnsSelected;
        const char *columnsActedOn; // their identifiers
    } cases[] = {
        {"a column dragged to the front, its header clicked", fiveRows(),
         [](WindowDriver &d) {
             // The column shown second is dragged to the front and its header clicked, so the
             // shown index is 0 while the column acted on must be the one with identifier "1".
             d.dragHeader(1, 0);
             d.clickHeader(0);
         },
         {}, IndexSet(0), "1"},
        {"the columns not selected removed", fiveRows(),
         [](WindowDriver &d) {
             // Only column 2 is selected, and the removal confirmation is answered Yes, so one
             // column remains, shown at index 0.
             d.selectColumns({2});
             ASSERT_TRUE(d.chooseMenuItem(QStringLiteral("removeSelectedColumns"), 1));
             QMessageBox *confirmation = TestSupport::waitForAlert();
             ASSERT_NE(confirmation, nullptr);
             d.click(buttonTitled(confirmation, "LSyes"));
         },
         {}, IndexSet(0), "2"},
        {"one column: its header, then a row", {{"a"}, {"b"}},
         [](WindowDriver &d) {
             // In a one-column table a row and the column cover the same cells; clicking a cell
             // after the header leaves row 1 selected and no column to act on.
             d.clickHeader(0);
             d.clickCell(1, 0);
         },
         IndexSet(1), {}, ""},
        {"one row: the row, then a header", {{"a", "b"}},
         [](WindowDriver &d) {
             // In a one-row table the header click comes last, so column 1 is selected and acted
             // on instead of the row.
             d.clickCell(0, 0);
             d.clickHeader(1);
         },
         {}, IndexSet(1), "1"},
    };
    for (const auto &c : cases) {
        Window w(c.rows);
        w.window->resize(1000, 420);
        WindowDriver driver(w.window, TestSupport::scratchDirectory());
        c.steps(driver);
        EXPECT_EQ(w.window->selectedRowIndexes(), c.rowsSelected) << c.name;
        EXPECT_EQ(w.window->selectedColumnIndexes(), c.columnsSelected) << c.name;
        // The document's selected columns are checked by identifier, not by position, so a moved
        // or removed column cannot pass by standing at the same index.
        EXPECT_EQ(identifiersOf(w.document->selectedColumns()), QString::fromLatin1(c.columnsActedOn)) << c.name;
    }
}

// Typing and the Edit keys reach what the user turned to, wherever the
// keyboard was before: in the search field or in a cell editor.
TEST(TableKeysAndMenus, TheKeysReachTheTableTheUserTurnedTo)
{
    const struct
    {
        const char *name;
        std::function<void(WindowDriver &)> steps;
        const char *firstFields; // of the rows afterwards
        bool columnsOnClipboard;
    } cases[] = {
        {"typing after Add Row, the search field had the keys",
         [](WindowDriver &d) {
             // Typing "b" in the search field filters the rows, yet the new row's text must land
             // in the table and the document keeps every row.
             d.search(QStringLiteral("b"));
             d.clickToolbarItem(QStringLiteral("AddRow"));
             d.type(QStringLiteral("new"));
             d.key(Qt::Key_Return);
         },
         "a b c d e new", false},
        {"Ctrl+X on a row clicked after filtering",
         [](WindowDriver &d) {
             // With the rows filtered to "b" the clicked row 0 is the document's row "b", so
             // cutting it leaves "a c d e".
             d.search(QStringLiteral("b"));
             d.clickCell(0, 0);
             d.key(Qt::Key_X, Qt::ControlModifier);
         },
         "a c d e", false},
        {"Ctrl+X on a row clicked while a cell editor was open",
         [](WindowDriver &d) {
             // "q" replaces the "a" in the first cell and Tab commits it; the click then selects
             // row 2, "c", which the cut removes.
             d.clickCell(0, 0);
             d.type(QStringLiteral("q"));
             d.key(Qt::Key_Tab);
             d.clickCell(2, 0);
             d.key(Qt::Key_X, Qt::ControlModifier);
         },
         "q b d e", false},
        {"Ctrl+C on a column header clicked after filtering",
         [](WindowDriver &d) {
             // Copying a column changes no row, but the clipboard must carry the column format.
             d.search(QStringLiteral("b"));
             d.clickHeader(1);
             d.key(Qt::Key_C, Qt::ControlModifier);
         },
         "a b c d e", true},
    };
    for (const auto &c : cases) {
        Window w(fiveRows());
        // The clipboard is cleared first, so the column format seen afterwards can only come from
        // this case.
        QGuiApplication::clipboard()->clear();
        WindowDriver driver(w.window, TestSupport::scratchDirectory());
        c.steps(driver);
        EXPECT_EQ(w.firstFields(), QString::fromLatin1(c.firstFields)) << c.name;
        // The clipboard's data may be null, which counts as no columns copied.
        const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
        EXPECT_EQ(clipboard && clipboard->hasFormat(CSVPasteboardFormat::TabwrightColumnsPBoardType), c.columnsOnClipboard) << c.name;
    }
}

} // namespace
