/*
 * Checks the enablement rules for document menu commands and toolbar items, and the status line
 * text, by calling plain functions on a filled-in state with no window involved. Each test builds
 * a CSVValidationState with the local state helper and, where needed, sets further flags such as
 * tableHasFocus, findHit, hasFile, edited or titleEditorOpen. It then compares
 * validateDocumentAction or validateToolbarItem with the expected bool. The status line test
 * compares statusLineText with localized format strings and, for a few inputs, with literal
 * English text.
 */
#include "tabwright/application/Window/CSVMenuValidation.h"
#include "tabwright/application/Window/CSVStatusLine.h"
#include "tabwright/platform/StringsTable.h"

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// R selected rows, C selected columns, N rows, T columns, E editable, D duplicates.
CSVValidationState state(qint64 r, qint64 c, qint64 n, qint64 t, bool e, bool d)
{
    // Only these six fields are set here; focus, find hit, file, edited and title editor keep
    // their default, and the tests that need them set them afterwards.
    CSVValidationState s;
    s.selectedRows = r;
    s.selectedColumns = c;
    s.numberOfRows = n;
    s.tableColumns = t;
    s.editable = e;
    s.duplicateMode = d;
    return s;
}

// One row of the table: the action name and tag passed to validateDocumentAction, the state to
// judge, and the expected answer.
struct Case
{
    const char *action;
    // The tag can change the result on its own: for removeSelectedRows, tag 1 with 10 of 10 rows
    // selected is disabled while 9 of 10 is enabled, and tag 7 is enabled with nothing selected on
    // a read-only document.
    qint64 tag;
    CSVValidationState state;
    bool enabled;
};

TEST(CSVMenuValidation, TableOfCases)
{
    // Ten rows, four columns, editable, not in duplicate mode and with nothing selected; most
    // cases change one field of this.
    const CSVValidationState plain = state(0, 0, 10, 4, true, false);
    // Worked pairs: removeSelectedColumns is disabled with 4 of 4 columns selected and enabled
    // with 3 of 4; duplicate mode disables insertColumns and removeDuplicateRows but not
    // saveDocument; read-only disables saveDocument but not saveDocumentAs; mergeSelectedColumns
    // needs 2 columns, while 1 is refused.
    const Case cases[] = {
        {"addNewRow", 0, plain, true},
        {"addNewRow", 0, state(0, 0, 10, 4, false, false), false},
        {"insertColumns", 0, state(0, 0, 10, 4, true, true), false},
        {"removeDuplicateRows", 0, state(0, 0, 10, 4, true, true), false},
        {"saveDocument", 0, state(0, 0, 10, 4, true, true), true},
        {"saveDocumentAs", 0, state(0, 0, 10, 4, false, false), true},
        {"saveDocument", 0, state(0, 0, 10, 4, false, false), false},
        {"removeSelectedRows", 0, plain, false},
        {"removeSelectedRows", 0, state(3, 0, 10, 4, true, true), true},
        {"removeSelectedRows", 1, state(10, 0, 10, 4, true, false), false},
        {"removeSelectedRows", 1, state(9, 0, 10, 4, true, false), true},
        {"removeSelectedRows", 1, state(9, 0, 10, 4, false, false), false},
        {"removeSelectedRows", 7, state(0, 0, 10, 4, false, false), true},
        {"selectedRowIsHeader", 0, state(1, 0, 10, 4, true, false), true},
        {"selectedRowIsHeader", 0, state(2, 0, 10, 4, true, false), false},
        {"selectedRowIsHeader", 0, state(1, 0, 10, 4, true, true), false},
        {"removeSelectedColumns", 0, state(0, 4, 10, 4, true, false), false},
        {"removeSelectedColumns", 0, state(0, 3, 10, 4, true, false), true},
        {"removeColumnFromCTM", 0, state(0, 3, 10, 4, true, true), false},
        {"fillSelectedColumns", 0, state(0, 4, 10, 4, true, false), true},
        {"convertColumnContent", 0, plain, false},
        {"convertColumnContentCTM", 0, state(0, 1, 10, 4, true, false), true},
        {"editTitleOfSelectedColumn", 0, state(0, 1, 10, 4, true, false), true},
        {"editColumnTitleFromCTM", 0, state(0, 2, 10, 4, true, false), false},
        {"mergeSelectedColumns", 0, state(0, 1, 10, 4, true, false), false},
        {"mergeSelectedColumns", 0, state(0, 2, 10, 4, true, false), true},
        {"setAlignmentForSelectedColumns", 0, state(0, 1, 10, 4, true, true), true},
        {"setAlignmentForSelectedColumns", 0, state(0, 1, 10, 4, false, false), false},
        {"shiftContent", 0, state(1, 0, 10, 4, true, true), true},
        {"rotateContent", 0, state(0, 0, 10, 4, true, false), false},
        {"deselectAll", 0, plain, false},
        {"deselectAll", 0, state(0, 1, 10, 4, false, false), true},
        {"invertSelection", 0, plain, false},
        {"findNextAction", 0, plain, false},
        {"sortRows", 0, state(0, 0, 10, 4, false, true), true},
        {"exportDocument", 0, state(0, 0, 10, 4, false, false), true},
    };
    // The action and tag go into the failure message, so a failing row can be found in the table.
    for (const Case &c : cases)
        EXPECT_EQ(validateDocumentAction(c.state, QString::fromLatin1(c.action), c.tag), c.enabled)
            << c.action << " tag " << c.tag;
}

// In the plain table case, invertSelection and findNextAction are disabled; with table focus and a
// find hit, they and both replace commands are expected to be enabled even though the document is
// not editable.
TEST(CSVMenuValidation, FocusAndFindHitDecideTheirCommandsEvenReadOnly)
{
    CSVValidationState s = state(0, 0, 10, 4, false, false);
    s.tableHasFocus = true;
    s.findHit = true;
    for (const char *action : {"invertSelection", "findNextAction", "replaceAction", "replaceAndFindNextAction"})
        EXPECT_TRUE(validateDocumentAction(s, QString::fromLatin1(action), 0)) << action;
}

// revertDocumentToSaved is expected to be enabled only when both hasFile and edited are true;
// either one alone is refused.
TEST(CSVMenuValidation, RevertNeedsAFileAndChangesToTakeBack)
{
    const struct
    {
        bool hasFile, edited, enabled;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto &c : cases) {
        CSVValidationState s = state(0, 0, 10, 4, true, false);
        s.hasFile = c.hasFile;
        s.edited = c.edited;
        EXPECT_EQ(validateDocumentAction(s, QStringLiteral("revertDocumentToSaved"), 0), c.enabled)
            << c.hasFile << c.edited;
    }
}

// Focus alone is not enough: with zero rows invertSelection stays disabled, and setting one row
// enables it.
TEST(CSVMenuValidation, InvertSelectionNeedsTheKeyboardInATableWithRows)
{
    CSVValidationState s = state(0, 0, 0, 4, true, false);
    s.tableHasFocus = true;
    EXPECT_FALSE(validateDocumentAction(s, QStringLiteral("invertSelection"), 0)) << "no rows";
    s.numberOfRows = 1;
    EXPECT_TRUE(validateDocumentAction(s, QStringLiteral("invertSelection"), 0));
}

// An open title editor is expected to disable each listed command, despite a one-row selection, a
// find hit and tag 5, which would otherwise enable some of them.
TEST(CSVMenuValidation, TitleEditorOpenDisablesEverything)
{
    CSVValidationState s = state(1, 0, 10, 4, true, false);
    s.titleEditorOpen = true;
    s.findHit = true;
    for (const char *action : {"addNewRow", "sortRows", "findNextAction", "saveDocument", "removeSelectedRows"})
        EXPECT_FALSE(validateDocumentAction(s, QString::fromLatin1(action), 5)) << action;
}

// Duplicate mode disables AddRow but not RemoveRow or SearchFilter; read-only disables AddColumn
// and SearchFilter; selecting all 4 of 4 columns disables RemoveColumn, while 2 of 4 enables it.
TEST(CSVMenuValidation, ToolbarItems)
{
    struct ToolbarCase
    {
        const char *item;
        CSVValidationState state;
        bool enabled;
    };
    const ToolbarCase cases[] = {
        {"AddRow", state(0, 0, 10, 4, true, false), true},
        {"AddRow", state(0, 0, 10, 4, true, true), false},
        {"AddColumn", state(0, 0, 10, 4, false, false), false},
        {"RemoveRow", state(0, 0, 10, 4, true, false), false},
        {"RemoveRow", state(2, 0, 10, 4, true, true), true},
        {"RemoveColumn", state(0, 4, 10, 4, true, false), false},
        {"RemoveColumn", state(0, 2, 10, 4, true, false), true},
        {"SearchFilter", state(0, 0, 10, 4, true, true), true},
        {"SearchFilter", state(0, 0, 10, 4, false, false), false},
    };
    for (const ToolbarCase &c : cases)
        EXPECT_EQ(validateToolbarItem(c.state, QString::fromLatin1(c.item)), c.enabled) << c.item;
}

// The arguments read as selected rows, shown rows and total rows: a selection part, a space, then
// a row part that switches to the filtered wording when shown differs from total, e.g. (1, 1, 5)
// gives LSOneSelectedRow, a space, and LSOneRowFiltered with 5.
TEST(CSVStatusLine, SelectionAndRowTexts)
{
    const auto text = [](const char *key) { return localizedString(QString::fromLatin1(key)); };
    EXPECT_EQ(statusLineText(0, 1, 1), QLatin1Char(' ') + text("LSOneRow"));
    EXPECT_EQ(statusLineText(1, 1, 5), text("LSOneSelectedRow") + QLatin1Char(' ') + text("LSOneRowFiltered").arg(5));
    EXPECT_EQ(statusLineText(2, 3, 3),
              text("LSNumberOfSelectedRow").arg(2) + QLatin1Char(' ') + text("LSRows").arg(3));
    EXPECT_EQ(statusLineText(0, 2, 7), QLatin1Char(' ') + text("LSRowsFiltered").arg(2).arg(7));
    // With nothing selected and nothing shown, both parts are empty, leaving only the separating
    // space.
    EXPECT_EQ(statusLineText(0, 0, 7), QStringLiteral(" "));
    // These compare with literal English, so they expect the English strings.
    EXPECT_EQ(statusLineText(0, 3, 3), QStringLiteral(" 3 rows"));
    EXPECT_EQ(statusLineText(2, 2, 9), QStringLiteral("2 rows selected, 2 of 9 rows"));
}

} // namespace
