/*
 * Tests the commands as they run inside a real document window rather than against the commands
 * object alone. The window is built from a two-row, three-column document after the rules manager
 * and the cell colour defaults are set up. The tests check that the menus carry each command's
 * name and tag and that toolbar actions edit the document. They also check that the title editor
 * callout holds back other commands while open, that only the primary mouse button opens editors
 * or selects, and that a read-only document keeps the title editor closed.
 */
#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableColumnHeaderView.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/platform/CalloutWindow.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/Tag.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

struct WindowFixture
{
    WindowFixture()
    {
        // The rules manager and the cell colour defaults are set up before the window is made for
        // the document.
        CSVRulesManager::initialize();
        registerCellColorPreferenceDefaults();
        CSVRowArray rows;
        for (const QStringList &fields : {QStringList{"Ada", "London", "1815"}, QStringList{"Grace", "Arlington", "1906"}})
            rows.append(CSVRow::rowWithFields(fields));
        document = CSVDocument::initWithRowsWithPresetError(rows, CSVImportExportPreset(), nullptr);
        window = CSVDocumentWindow::makeWindowForDocument(document.get());
        window->resize(720, 420);
        window->show();
        QApplication::processEvents();
    }
    // "name:tag" of every command item of a menu.
    QStringList commands(const QString &menu) const
    {
        QStringList items;
        for (QAction *action : window->documentMenu(menu)->actions())
            if (!action->objectName().isEmpty())
                items.append(QStringLiteral("%1:%2").arg(action->objectName()).arg(Tag::tag(action)));
        return items;
    }

    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;
};

} // namespace

TEST(CommandsInWindowTest, MenusCarryEveryCommandWithItsTag)
{
    WindowFixture f;
    // The Rows list is reused below for the duplicate and sort commands as well.
    const QStringList rows = f.commands("Rows");
    for (const char *item : {"addNewRow:0", "insertRows:0", "removeSelectedRows:0", "removeSelectedRows:1",
                             "selectedRowIsHeader:0", "shiftContent:0", "shiftContent:1", "rotateContent:0",
                             "rotateContent:1"})
        EXPECT_TRUE(rows.contains(QString::fromLatin1(item))) << item;
    const QStringList columns = f.commands("Columns");
    for (const char *item : {"addNewColumn:0", "insertColumns:0", "removeSelectedColumns:0", "removeSelectedColumns:1",
                             "editTitleOfSelectedColumn:0", "mergeSelectedColumns:0", "fillSelectedColumns:0",
                             "convertColumnContent:0", "convertColumnContent:1", "convertColumnContent:2",
                             "convertColumnContent:3", "convertColumnContent:99", "setAlignmentForSelectedColumns:0",
                             "setAlignmentForSelectedColumns:1", "setAlignmentForSelectedColumns:2",
                             "adjustWidthForSelectedTableColumns:0", "adjustWidthForAllTableColumns:0"})
        EXPECT_TRUE(columns.contains(QString::fromLatin1(item))) << item;
    EXPECT_TRUE(f.commands("Edit").contains("invertSelection:0"));
    EXPECT_TRUE(f.commands("Edit").contains("deselectAll:0"));
    for (const char *item : {"removeDuplicateRows:0", "showDuplicateRows:0", "sortRows:0"})
        EXPECT_TRUE(rows.contains(QString::fromLatin1(item))) << item;
    const QStringList find = f.commands("Find");
    for (const char *item : {"showSearchDialog:0", "findNextAction:0", "replaceAction:0", "replaceAndFindNextAction:0"})
        EXPECT_TRUE(find.contains(QString::fromLatin1(item))) << item;
    EXPECT_TRUE(f.commands("File").contains("exportDocument:0"));
}

TEST(CommandsInWindowTest, ToolbarActionsAndTheTitleEditorRunInTheWindow)
{
    WindowFixture f;
    // Adding a row takes the rows from 2 to 3, and adding a column takes the columns from 3 to 4.
    f.window->performAction(QStringLiteral("addNewRow"));
    f.window->performAction(QStringLiteral("addNewColumn"));
    EXPECT_EQ(f.document->rowArrays().size(), 3);
    EXPECT_EQ(f.document->tableColumns().size(), 4);

    // Only column 1 is selected, replacing any earlier selection, so the editor opens on that
    // column.
    f.window->selectColumnIndexes(IndexSet(1), false);
    f.window->performAction(QStringLiteral("editTitleOfSelectedColumn"));
    auto *callout = qobject_cast<CalloutWindow *>(f.window->attachedWindow());
    ASSERT_TRUE(callout);
    // While the callout is open, every command, even adding a row, validates as disabled.
    EXPECT_FALSE(f.window->validateAction(QStringLiteral("addNewRow"), 0)) << "every command waits for the editor";
    callout->findChild<QLineEdit *>()->setText("City");
    QPixmap picture = f.window->grab();
    QPainter painter(&picture);
    painter.drawPixmap(callout->geometry().topLeft() - f.window->geometry().topLeft(), callout->grab());
    painter.end();
    TestSupport::saveScreenshot(picture, "column-title-editor-in-window.png");
    // Return commits the title to both the document's column and the table model's header, and
    // detaches the callout.
    TestSupport::pressKey(callout->findChild<QLineEdit *>(), Qt::Key_Return);
    EXPECT_EQ(f.window->attachedWindow(), nullptr);
    EXPECT_EQ(f.document->tableColumns().at(1)->title(), "City");
    EXPECT_EQ(f.window->tableModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "City");
    EXPECT_TRUE(f.window->validateAction(QStringLiteral("addNewRow"), 0));
}

// The header and the cells answer the primary button only: a right or
// middle double click opens no title editor and no cell editor, and a
// right or middle click selects nothing.
TEST(CommandsInWindowTest, OtherButtonsThanThePrimaryOneDoNothing)
{
    WindowFixture f;
    QHeaderView *header = f.window->headerView();
    const QPoint title(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    CSVTableView *table = f.window->tableView();
    const QModelIndex cell = f.window->tableModel()->index(1, 2);
    const QPoint centre = table->visualRect(cell).center();
    // Each pass tries a right and a middle double click, first on a header title and then on a
    // cell.
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        SCOPED_TRACE(int(button));
        // Through the window, as a hand's: the right button's first press
        // opens the context menu, which a user closes again.
        const auto closeMenu = [] {
            QApplication::processEvents();
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        };
        ScreenPress::doubleClickAt(header->viewport(), title, button);
        closeMenu();
        EXPECT_EQ(f.window->attachedWindow(), nullptr);

        ScreenPress::doubleClickAt(table->viewport(), centre, button);
        closeMenu();
        EXPECT_EQ(table->indexWidget(cell), nullptr);
        EXPECT_FALSE(table->selectionModel()->isRowSelected(1, {}));
    }
    // The primary button's double click opens both.
    ScreenPress::doubleClickAt(table->viewport(), centre);
    ASSERT_NE(table->indexWidget(cell), nullptr);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, {}));
    // Escape closes the cell editor so that the header double click below meets no open editor.
    TestSupport::pressKey(table->indexWidget(cell), Qt::Key_Escape);
    ScreenPress::doubleClickAt(header->viewport(), title);
    QApplication::processEvents();
    EXPECT_NE(f.window->attachedWindow(), nullptr);
}

// A read-only document offers no way to its column titles: neither a double
// click on the header nor the menu command opens the editor.
TEST(CommandsInWindowTest, TheTitleEditorStaysClosedInAReadOnlyDocument)
{
    WindowFixture f;
    // Read-only status disables the title command and makes running it do nothing.
    f.document->setIsEditable(false);
    f.window->selectColumnIndexes(IndexSet(1), false);
    EXPECT_FALSE(f.window->validateAction(QStringLiteral("editTitleOfSelectedColumn"), 0));
    f.window->performAction(QStringLiteral("editTitleOfSelectedColumn"));
    EXPECT_EQ(f.window->attachedWindow(), nullptr);

    QHeaderView *header = f.window->headerView();
    const QPoint middle(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    // A double click on the header middle of column 1 must not open the editor either, and must
    // leave nothing to undo.
    ScreenPress::doubleClickAt(header->viewport(), middle);
    QApplication::processEvents();
    EXPECT_EQ(f.window->attachedWindow(), nullptr);
    EXPECT_FALSE(f.document->undoManager()->canUndo());

    // Editable again, the same double click opens it.
    f.document->setIsEditable(true);
    // Making the document editable again lets the same double click open the editor, which shows
    // it was only the read-only state that kept it closed.
    ScreenPress::doubleClickAt(header->viewport(), middle);
    QApplication::processEvents();
    EXPECT_NE(f.window->attachedWindow(), nullptr);
}
