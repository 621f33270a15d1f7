// What the table shows is what Save writes: a file opened through the
// assistant in a real window, changed with the window's own commands, the
// mouse and the keyboard, then saved; the test reads the file written.
#include "OpenedFile.h"
#include "ScreenPress.h"

#include "tabwright/application/Commands/CountField.h"
#include "tabwright/platform/CalloutWindow.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tabwright;

using namespace ControllerTestSupport;
using OpenedFileSupport::OpenedFile;

namespace {

// ---------------------------------------------------------------------------
// Rows brought in from another file or from the clipboard

struct ColumnChange
{
    const char *name;
    std::function<void(OpenedFile &)> apply;
};

void removeColumn(OpenedFile &file, int column)
{
    file.clickHeader(column);
    file.clickToolbar(QStringLiteral("RemoveColumn"));
    file.answerAlert("LSyes");
}

// Import and paste of the same lines place their fields alike: in the shown
// columns in their order, the rest in new columns; a removed column takes
// none, and what the table shows is what the file gets.
TEST(ShownTableIsSaved, ImportAndPastePlaceFieldsInTheShownColumns)
{
    const ColumnChange changes[] = {
        {"columns as read", [](OpenedFile &) {}},
        {"middle column removed", [](OpenedFile &file) { removeColumn(file, 1); }},
        {"last column dragged first", [](OpenedFile &file) { file.dragHeader(2, 0); }},
    };
    struct Case
    {
        int change;
        QStringList lines; // brought in, fields separated by commas
        QString saved;
    };
    const Case cases[] = {
        {0, {"x1,y1,z1"}, "a,b,c\nx1,y1,z1\n"},
        {1, {"x1,y1,z1"}, "a,c,\nx1,y1,z1\n"},
        {1, {"x1,y1,z1,w1", "x2"}, "a,c,,\nx1,y1,z1,w1\nx2,,,\n"},
        {2, {"x1,y1,z1"}, "c,a,b\nx1,y1,z1\n"},
        {2, {"x1,y1,z1,w1"}, "c,a,b,\nx1,y1,z1,w1\n"},
    };
    const QStringList ways{QStringLiteral("import"), QStringLiteral("paste")};
    for (const Case &c : cases) {
        for (const QString &way : ways) {
            SCOPED_TRACE(QStringLiteral("%1, %2 of %3").arg(changes[c.change].name, way, c.lines.join('|')).toStdString());
            OpenedFile file(QStringLiteral("base.csv"), "a,b,c\n");
            ASSERT_TRUE(file.document);
            changes[c.change].apply(file);
            const QString shownBefore = c.change == 0 ? "a,b,c\n" : c.change == 1 ? "a,c\n" : "c,a,b\n";
            ASSERT_EQ(file.save(), shownBefore);

            if (way == QLatin1String("import")) {
                const QString other = TestSupport::writeScratchFile(QStringLiteral("other.csv"),
                                                                    (c.lines.join('\n') + '\n').toUtf8());
                file.app->documentController()->setOpenPanel([other](QWidget *, const QString &) { return QStringList{other}; });
                answerAssistantWhenShown([](OpenAssistantWindow *assistant) {
                    chooseSeparator(assistant, BRTCSVSeparatorComma);
                });
                file.choose(QStringLiteral("insertDocument"));
            } else {
                QString text = c.lines.join('\n') + '\n';
                QGuiApplication::clipboard()->setText(text.replace(',', '\t'));
                file.clickCell(0, 0);
                file.choose(QStringLiteral("deselectAll")); // the rows are added, not put in place of selected ones
                ASSERT_TRUE(file.window->selectedRowIndexes().isEmpty());
                file.press(Qt::Key_V, Qt::ControlModifier);
            }
            EXPECT_EQ(TestSupport::closeAlerts(), 0);
            EXPECT_EQ(file.save(), c.saved);
            // One step takes it all back.
            file.press(Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(file.save(), shownBefore);
        }
    }
}

// ---------------------------------------------------------------------------
// New cells are where typing goes

struct NewCellsCase
{
    const char *name;
    QByteArray contents;
    std::function<void(OpenedFile &)> act; // clicks, adds and leaves the keyboard in the table
    QString saved;                         // after typing "hello" and Return
};

// `reference`: the pop-up item of the column to insert before or after.
void insertColumnsWithTheSheet(OpenedFile &file, qint64 position, int reference = 0)
{
    file.choose(QStringLiteral("insertColumns"));
    CSVInsertColumnsSheet *sheet = file.window->findChild<CSVInsertColumnsSheet *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    ScreenPress::click(sheet->insertAtColumnsMatrix()->button(int(position)));
    sheet->insertAtColumnsPopup()->setCurrentIndex(reference);
    auto *count = sheet->numberOfColumnsToInsert();
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("2"));
    QTest::keyClick(count, Qt::Key_Return);
    QApplication::processEvents();
}

void insertRowsWithTheSheet(OpenedFile &file, qint64 position)
{
    file.choose(QStringLiteral("insertRows"));
    CSVInsertRowsSheet *sheet = file.window->findChild<CSVInsertRowsSheet *>();
    ASSERT_TRUE(sheet && sheet->isVisible());
    ScreenPress::click(sheet->insertAtMatrix()->button(int(position)));
    QTest::keyClick(sheet->numberOfRowsToInsert(), Qt::Key_Return);
    QApplication::processEvents();
}

// A table of 30 columns: a new one at the end is far off to the right.
QByteArray wideFile()
{
    QStringList titles;
    QStringList values;
    for (int column = 1; column <= 30; ++column) {
        titles << QStringLiteral("t%1").arg(column);
        values << QStringLiteral("v%1").arg(column);
    }
    return (titles.join(',') + '\n' + values.join(',') + '\n').toUtf8();
}

TEST(ShownTableIsSaved, TypingAfterAddingGoesIntoTheNewCells)
{
    const QByteArray people = "Name,City\nAlice,Paris\nCarol,Rome\n";
    const NewCellsCase cases[] = {
        {"Add Column after a click on a cell", people,
         [](OpenedFile &file) {
             file.clickCell(2, 0);
             file.clickToolbar(QStringLiteral("AddColumn"));
         },
         "Name,City,\nAlice,Paris,\nCarol,Rome,hello\n"},
        {"Add Column from the menu, no cell clicked", people,
         [](OpenedFile &file) { file.choose(QStringLiteral("addNewColumn")); }, "Name,City,hello\nAlice,Paris,\nCarol,Rome,\n"},
        {"Add Column with the new column off to the right", wideFile(),
         [](OpenedFile &file) {
             file.clickCell(1, 0);
             file.clickToolbar(QStringLiteral("AddColumn"));
             const QRect cell = file.table()->visualRect(file.table()->currentIndex());
             EXPECT_TRUE(file.table()->viewport()->rect().contains(cell)) << "scrolled into view";
         },
         QString::fromLatin1(wideFile()).replace("t30\n", "t30,\n").replace("v30\n", "v30,hello\n")},
        {"Add Column after removing a column", people,
         [](OpenedFile &file) {
             removeColumn(file, 0);
             file.clickCell(1, 0);
             file.clickToolbar(QStringLiteral("AddColumn"));
         },
         "City,\nParis,hello\nRome,\n"},
        {"Insert Columns before the selected column", people,
         [](OpenedFile &file) {
             file.clickHeader(1); // the current cell goes to the top row
             insertColumnsWithTheSheet(file, CSVInsertColumnsSheet::BeforeColumn, 1);
         },
         "Name,hello,,City\nAlice,,,Paris\nCarol,,,Rome\n"},
        {"Insert Rows at the top", people,
         [](OpenedFile &file) {
             file.clickCell(2, 1);
             insertRowsWithTheSheet(file, CSVInsertRowsSheet::AtTop);
         },
         "hello,\nName,City\nAlice,Paris\nCarol,Rome\n"},
        {"Add Row", people,
         [](OpenedFile &file) {
             file.clickCell(2, 1);
             file.clickToolbar(QStringLiteral("AddRow"));
         },
         "Name,City\nAlice,Paris\nCarol,Rome\nhello,\n"},
    };
    for (const NewCellsCase &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile file(QStringLiteral("people.csv"), c.contents);
        ASSERT_TRUE(file.document);
        c.act(file);
        file.table()->setFocus();
        file.typeText(QStringLiteral("hello"));
        file.press(Qt::Key_Return);
        EXPECT_EQ(file.save(), c.saved);
    }
}

// A document without any cell (an empty file, whose repair sheet is
// answered with the repair): adding a column or a row gives it the cell
// that typing fills, and one undo takes it back.
TEST(ShownTableIsSaved, TypingAfterAddingFillsAnEmptyDocument)
{
    for (const char *item : {"AddColumn", "AddRow"}) {
        SCOPED_TRACE(item);
        OpenedFile file(QStringLiteral("empty.csv"), "");
        ASSERT_TRUE(file.document);
        ASSERT_TRUE(file.document->tableColumns().isEmpty());
        ASSERT_TRUE(file.document->rowArrays().isEmpty());
        QMessageBox *repair = TestSupport::waitForAlert();
        ASSERT_TRUE(repair && repair->defaultButton());
        ScreenPress::click(repair->defaultButton());
        ASSERT_TRUE(file.document->isEditable());
        file.window->activateWindow();
        file.table()->setFocus();
        file.clickToolbar(QString::fromLatin1(item));
        file.table()->setFocus();
        file.typeText(QStringLiteral("hello"));
        file.press(Qt::Key_Return);
        EXPECT_EQ(file.save(), "hello\n");
        file.press(Qt::Key_Z, Qt::ControlModifier); // the typing
        file.press(Qt::Key_Z, Qt::ControlModifier); // the row and the column
        EXPECT_TRUE(file.document->tableColumns().isEmpty());
        EXPECT_TRUE(file.document->rowArrays().isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Column titles

// A title given to a column of a file read without a line of titles is
// saved: the title line goes on, in the same undo step as the title.
TEST(ShownTableIsSaved, ARenamedTitleIsSavedInALineOfTitles)
{
    struct Case
    {
        const char *name;
        bool titleLine;
        bool fromMenu; // Columns > Edit Title, else a double click on the header
        QString typed;
        QString saved;
    };
    const Case cases[] = {
        {"double click, no title line", false, false, "Name", "Name,2\na,b\n1,2\n"},
        {"menu, no title line", false, true, "Name", "Name,2\na,b\n1,2\n"},
        {"the same title again", false, false, "1", "a,b\n1,2\n"},
        {"file with a title line", true, false, "Name", "Name,b\n1,2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile file(QStringLiteral("titles.csv"), "a,b\n1,2\n", c.titleLine);
        ASSERT_TRUE(file.document);
        if (c.fromMenu) {
            file.clickHeader(0);
            file.choose(QStringLiteral("editTitleOfSelectedColumn"));
        } else {
            ScreenPress::doubleClickAt(file.window->headerView()->viewport(), file.headerCentre(0));
        }
        QApplication::processEvents();
        ASSERT_TRUE(file.window->attachedWindow());
        auto *field = file.window->attachedWindow()->findChild<QLineEdit *>();
        ASSERT_TRUE(field && field->hasFocus());
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(file.save(), c.saved);

        file.table()->setFocus();
        file.press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(file.save(), QStringLiteral("a,b\n1,2\n")) << "undo takes back the title and the title line";
    }
}

// ---------------------------------------------------------------------------
// F2

TEST(ShownTableIsSaved, F2AddsToTheFieldAndTypingReplacesIt)
{
    struct Case
    {
        const char *name;
        std::function<void(OpenedFile &)> open;
        QString typed;
        QString saved;
    };
    const Case cases[] = {
        {"F2", [](OpenedFile &file) { file.press(Qt::Key_F2); }, " Smith", "Name\n\"Carol Smith\"\n"},
        {"F2, Home", [](OpenedFile &file) {
             file.press(Qt::Key_F2);
             file.press(Qt::Key_Home);
         },
         "Ms ", "Name\n\"Ms Carol\"\n"},
        {"typing", [](OpenedFile &) {}, "Dave", "Name\nDave\n"},
        {"double click", [](OpenedFile &file) {
             ScreenPress::doubleClickAt(file.table()->viewport(),
                                        file.table()->visualRect(file.window->tableModel()->index(1, 0)).center());
         },
         "Dave", "Name\nDave\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile file(QStringLiteral("f2.csv"), "Name\nCarol\n");
        ASSERT_TRUE(file.document);
        file.clickCell(1, 0);
        c.open(file);
        file.typeText(c.typed);
        file.press(Qt::Key_Return);
        EXPECT_EQ(file.save(), c.saved);
    }
}

} // namespace
