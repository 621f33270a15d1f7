// A sheet ended with its Cancel button or with Escape changes nothing: not
// the rows, not the titles, not the edited mark, not what Save writes; also
// after the sheet refused its OK once and said why.
#include "OpenedFile.h"
#include "ScreenPress.h"

#include "tabwright/application/Commands/CountField.h"
#include "tabwright/platform/CalloutWindow.h"
#include "tabwright/application/Commands/ColumnContent/CSVFillColumnsSheet.h"
#include "tabwright/application/Commands/ColumnContent/CSVMergeColumnsSheet.h"
#include "tabwright/application/Commands/Duplicates/DuplicateRowsOptionSheet.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertColumnsSheet.h"
#include "tabwright/application/Commands/RowColumn/CSVInsertRowsSheet.h"
#include "tabwright/application/Commands/Sort/SortRowsSheet.h"
#include "tabwright/platform/Tag.h"
#include "tabwright/platform/UndoManager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <functional>

using namespace tabwright;

using OpenedFileSupport::OpenedFile;

namespace {

// Gives the window's child of that type only while it is visible, so a sheet that was never shown,
// or was closed, counts as absent.
template <typename Sheet>
Sheet *shownSheet(const OpenedFile &file)
{
    Sheet *sheet = file.window->findChild<Sheet *>();
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

// Control+A selects the field's content first, so the typed text replaces it instead of being
// added to it.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// Opens a sheet and fills it in as for a change; answers the window that
// takes Escape and Cancel (the sheet, or the title editor).
struct SheetCase
{
    const char *name;
    // Returns nullptr when the sheet did not appear, which the test turns into a failed assertion.
    std::function<QWidget *(OpenedFile &)> open;
};

// Selects column 1 and opens the fill sheet. Without refused, it types X as the fill text. With
// refused, it moves to the second tab, enters an increment of 0.25 and presses Return. It then
// expects an alert while the sheet stays up, dismisses the alert, and returns the sheet only if it
// is still visible, so Cancel then runs after a refusal.
QWidget *fillSheet(OpenedFile &file, bool refused)
{
    file.clickHeader(1);
    file.choose(QStringLiteral("fillSelectedColumns"));
    auto *sheet = shownSheet<CSVFillColumnsSheet>(file);
    if (!sheet)
        return nullptr;
    if (!refused) {
        retype(sheet->fillTextField(), QStringLiteral("X"));
        return sheet;
    }
    sheet->fillTabView()->setCurrentIndex(1);
    retype(sheet->fillNumberIncrementField(), QStringLiteral("0.25"));
    QTest::keyClick(sheet->fillNumberIncrementField(), Qt::Key_Return);
    // Refused: said over the sheet, which stays.
    QMessageBox *alert = TestSupport::waitForAlert();
    if (!alert || !sheet->isVisible())
        return nullptr;
    QTest::keyClick(alert, Qt::Key_Return);
    // Lets the alert finish closing before the sheet's visibility is checked.
    QApplication::processEvents();
    return sheet->isVisible() ? sheet : nullptr;
}

// Each entry opens its sheet through the menu action name and changes at least one control, so a
// Cancel that applied the values would show up in the checks.
const SheetCase kSheets[] = {
    {"Fill", [](OpenedFile &file) { return fillSheet(file, false); }},
    {"Fill after a refused step", [](OpenedFile &file) { return fillSheet(file, true); }},
    {"Sort",
     [](OpenedFile &file) -> QWidget * {
         file.choose(QStringLiteral("sortRows"));
         auto *sheet = shownSheet<SortRowsSheet>(file);
         if (sheet) {
             sheet->sortByColumnPopupButton()->setCurrentIndex(2);
             sheet->setAscendingTag(1);
         }
         return sheet;
     }},
    {"Insert Rows",
     [](OpenedFile &file) -> QWidget * {
         file.choose(QStringLiteral("insertRows"));
         auto *sheet = shownSheet<CSVInsertRowsSheet>(file);
         if (sheet)
             sheet->numberOfRowsToInsert()->setValue(3);
         return sheet;
     }},
    {"Insert Columns",
     [](OpenedFile &file) -> QWidget * {
         file.choose(QStringLiteral("insertColumns"));
         auto *sheet = shownSheet<CSVInsertColumnsSheet>(file);
         if (sheet)
             sheet->numberOfColumnsToInsert()->setValue(2);
         return sheet;
     }},
    {"Find & Replace",
     [](OpenedFile &file) -> QWidget * {
         file.choose(QStringLiteral("showSearchDialog"));
         auto *sheet = shownSheet<FindReplaceSheet>(file);
         if (sheet) {
             retype(sheet->findSearchTextField(), QStringLiteral("1"));
             retype(sheet->findReplaceTextField(), QStringLiteral("9"));
         }
         return sheet;
     }},
    {"Remove Duplicates",
     [](OpenedFile &file) -> QWidget * {
         file.choose(QStringLiteral("removeDuplicateRows"));
         auto *sheet = shownSheet<DuplicateRowsOptionSheet>(file);
         if (sheet)
             sheet->columnPopUpButton()->setCurrentIndex(2);
         return sheet;
     }},
    {"Merge Columns",
     [](OpenedFile &file) -> QWidget * {
         file.clickHeader(0);
         // A Control-click adds column 2 to the selection begun on column 0, giving the two
         // columns that merging needs.
         ScreenPress::clickAt(file.window->headerView()->viewport(), file.headerCentre(2), Qt::LeftButton,
                              Qt::ControlModifier);
         file.choose(QStringLiteral("mergeSelectedColumns"));
         auto *sheet = shownSheet<CSVMergeColumnsSheet>(file);
         if (sheet)
             ScreenPress::click(sheet->mergeSeparatorMatrix()->button(CSVMergeColumnsSheet::SpaceSeparator));
         return sheet;
     }},
    {"Edit Title",
     [](OpenedFile &file) -> QWidget * {
         file.clickHeader(1);
         file.choose(QStringLiteral("editTitleOfSelectedColumn"));
         // The title editor is not found as a child sheet by type; its field is looked up inside
         // the window attached to the document window.
         QWidget *editor = file.window->attachedWindow();
         auto *field = editor ? editor->findChild<QLineEdit *>() : nullptr;
         if (field)
             retype(field, QStringLiteral("Name"));
         return editor;
     }},
};

// Takes the first push button whose tag reads as 0 and treats it as Cancel; gives nullptr if none
// matches, which fails the test.
QAbstractButton *cancelButton(QWidget *sheet)
{
    for (QAbstractButton *button : sheet->findChildren<QAbstractButton *>()) {
        if (Tag::tag(button, -1) == 0 && qobject_cast<QPushButton *>(button))
            return button;
    }
    return nullptr;
}

} // namespace

TEST(CancelledSheets, CancelOrEscapeChangesNothing)
{
    // Three columns and two identical data rows, shared by every case.
    const QByteArray contents = "a,b,c\n1,2,3\n1,2,3\n";
    for (const SheetCase &c : kSheets) {
        // Each sheet runs twice, once closed by Cancel and once by Escape, each time on a newly
        // opened copy of the same contents.
        for (const bool escape : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (escape ? ", Escape" : ", Cancel"));
            OpenedFile file(QStringLiteral("sheets.csv"), contents);
            ASSERT_TRUE(file.document);
            // The title editor deletes itself once it closes.
            const QPointer<QWidget> sheet = c.open(file);
            ASSERT_TRUE(sheet);
            if (escape) {
                QWidget *focus = QApplication::focusWidget();
                // Escape goes to the focused widget when it lies inside the sheet, as a key press
                // from the user would; otherwise it goes to the sheet itself.
                QTest::keyClick(focus && sheet->isAncestorOf(focus) ? focus : sheet.data(), Qt::Key_Escape);
            } else {
                QAbstractButton *cancel = cancelButton(sheet);
                ASSERT_TRUE(cancel);
                ScreenPress::click(cancel);
            }
            QApplication::processEvents();
            // The duplicate scan and the title editor finish a moment later.
            TestSupport::waitFor([] { return false; }, 300);
            EXPECT_TRUE(!sheet || !sheet->isVisible());
            // Any alert still open here means Cancel or Escape led somewhere; closeAlerts is
            // expected to find none.
            EXPECT_EQ(TestSupport::closeAlerts(), 0);
            EXPECT_FALSE(file.document->isDocumentEdited());
            // Nothing edited and nothing to undo: the sheet must not have left even an undoable
            // step behind.
            EXPECT_FALSE(file.document->undoManager()->canUndo());
            EXPECT_EQ(file.window->tableModel()->columnCount(), 3);
            EXPECT_EQ(file.window->tableModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2"));
            file.window->activateWindow();
            // Saving must write back exactly the bytes that were opened, so no value from the
            // sheet reached the document.
            EXPECT_EQ(file.save(), QString::fromLatin1(contents));
        }
    }
}
