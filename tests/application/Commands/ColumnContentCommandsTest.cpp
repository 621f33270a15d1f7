/*
 * Tests the column content commands and the pure field transforms they rely on. Each command test
 * builds a ContentFixture from "|"-separated rows of ","-separated fields and sets a row or column
 * selection on the recording display. It then runs a command, either directly or through its
 * sheet's widgets, and reads every row back as text. Most tests also check the undo action's
 * localized name and undo once to confirm the original rows come back, including any padding the
 * command added to short rows. Sheets are driven by simulated key presses and clicks, and
 * screenshots are saved along the way.
 */
#include "CommandTestSupport.h"
#include "ScreenPress.h"

#include "tabwright/application/Commands/ColumnContent/CSVColumnContentCommands.h"
#include "tabwright/application/Commands/ColumnContent/CSVColumnTitleEditor.h"
#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"
#include "tabwright/application/Commands/ColumnContent/CSVFillColumnsSheet.h"
#include "tabwright/application/Commands/ColumnContent/CSVMergeColumnsSheet.h"
#include "tabwright/platform/CalloutWindow.h"
#include "TestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using namespace CSVFieldTransforms;

// Each converted case shows a rule of the transform. Uppercase may lengthen the text ("ß" becomes
// "SS"). Capitalized starts a word only after whitespace, an opening quote or a bracket, so
// "o'NEIL" gives "O'neil" and "hello-WORLD" gives "Hello-world". It also works on titlecase
// letters and on surrogate pairs.
TEST(FieldTransformsTest, CaseTrimAndIntegerValue)
{
    struct Case
    {
        qint64 tag;
        QString in;
        QString out;
    };
    // Trimmed strips spaces, tabs and Unicode spaces such as U+00A0 and U+3000 at both ends but
    // keeps newlines: " \tx y\n " loses the tab and both spaces yet keeps the final "\n", and
    // "\nline\n" is left as it is.
    const Case cases[] = {
        {Uppercase, "straße abc", "STRASSE ABC"},
        {Lowercase, "ÄBC Def", "äbc def"},
        {Capitalized, "hello WORLD", "Hello World"},
        {Capitalized, "o'NEIL hello-WORLD", "O'neil Hello-world"},
        {Capitalized, "1ST\tline\nTWO  x", "1St\tLine\nTwo  X"},
        {Capitalized, "'QUOTED' 3D (aBC)", "'Quoted' 3D (Abc)"},
        {Capitalized, "\u01c6emal 42 KING\u216b \u24b6BC", "\u01c5emal 42 King\u216b \u24b6Bc"},
        {Capitalized, "\U00010428\U00010400X", "\U00010400\U00010428x"},
        {Trimmed, " \tx y\n ", "x y\n"},
        {Trimmed, "\u00a0\u2003a\u3000", "a"},
        {Trimmed, "\nline\n", "\nline\n"},
        {Emptied, "anything", ""},
    };
    // The failure message prints the tag and the input, so a failing case can be found among the
    // twelve.
    for (const Case &c : cases)
        EXPECT_EQ(converted(c.in, c.tag), c.out) << c.tag << " " << qPrintable(c.in);

    struct Number
    {
        QString text;
        qint64 value;
    };
    // integerValue skips leading spaces, takes an optional sign and reads digits up to the first
    // other character: " -3x" gives -3. A text that starts with a letter, or an empty one, gives
    // 0. Twenty nines saturate at the qint64 maximum, and the minimum parses exactly.
    const Number numbers[] = {{"007", 7},   {"A1", 0},     {" -3x", -3}, {"+12", 12}, {"", 0},
                              {"99999999999999999999", std::numeric_limits<qint64>::max()},
                              {"-9223372036854775808", std::numeric_limits<qint64>::min()}};
    for (const Number &n : numbers)
        EXPECT_EQ(integerValue(n.text), n.value) << qPrintable(n.text);
}

// shifted with true moves every field one place toward the front and leaves "" at the end; with
// false it moves toward the back. rotated carries the field that falls off one end around to the
// other, and an empty list stays empty.
TEST(FieldTransformsTest, ShiftAndRotate)
{
    const QStringList abc{"a", "b", "c"};
    EXPECT_EQ(shifted(abc, true), QStringList({"b", "c", ""}));
    EXPECT_EQ(shifted(abc, false), QStringList({"", "a", "b"}));
    EXPECT_EQ(rotated(abc, true), QStringList({"b", "c", "a"}));
    EXPECT_EQ(rotated(abc, false), QStringList({"c", "a", "b"}));
    EXPECT_EQ(shifted({}, true), QStringList());
}

namespace {

// The base is built before commands, so document and window already exist when the commands object
// is bound to them.
struct ContentFixture : CommandFixture
{
    explicit ContentFixture(const QString &rows)
        : CommandFixture(rows)
        , commands(document.get(), &window)
    {
    }
    CSVColumnContentCommands commands;
};

} // namespace

// Each case runs a conversion tag on the first two visible columns and gives the undo name it
// should record. The expected rows show that hidden rows are converted too.
TEST(ColumnContentCommandsTest, ConvertWalksAllRowsOfTheSelectedColumnsInOneStep)
{
    struct Case
    {
        qint64 tag;
        const char *undoKey;
        QString after;
    };
    const Case cases[] = {
        {0, "LSUDUppercaseData", "AB,CD,ef|GH,|2ND J,K,l"},
        {1, "LSUDLowercaseData", "ab,cd,ef|gh,|2nd j,k,l"},
        {2, "LSUDCapitalizedData", "Ab,Cd,ef|Gh,|2Nd J,K,l"},
        {3, "LSUDTrimData", "ab,cD,ef|gH,|2nD j,k,l"},
        {99, "LSUDEmptyData", ",,ef|,|,,l"},
    };
    for (const Case &c : cases) {
        // The second row is short; the third is hidden by the filter.
        ContentFixture f(QStringLiteral("ab,cD,ef|gH|2nD j,k,l"));
        // Only the first row passes the filter, and the display shows filtered rows, yet the third
        // row's fields are still expected to change.
        f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(0)});
        f.document->setDisplayMode(CSVDisplayModeFilteredRows);
        // After moving storage column 1 to the front, visible columns 0 and 1 are storage columns
        // 1 and 0, so the first two fields of each row are converted and "ef" and "l" stay.
        f.document->moveTableColumnFromIndexToIndex(1, 0); // visible: 2, 1, 3
        // Closing the move's undo step keeps it apart from the conversion, so the single undo
        // below reverts only the conversion.
        f.endStep();
        f.selectColumns({0, 1});
        f.commands.convertColumnContent(c.tag);
        // The short row's missing field is written too, padding the row.
        EXPECT_EQ(f.rows(), c.after) << c.tag;
        // lastActionName closes the current step before reading the name, so the conversion counts
        // as one undoable action.
        EXPECT_EQ(f.lastActionName(), key(c.undoKey));
        // Undo must also drop the empty field that padded "gH".
        f.undo()->undo();
        EXPECT_EQ(f.rows(), "ab,cD,ef|gH|2nD j,k,l") << c.tag;
    }
}

// Fills storage column 1 of four rows, one of them short, from the text tab or the number tab.
// Expected values are read column by column.
TEST(ColumnContentCommandsTest, FillSeriesAndTexts)
{
    struct Case
    {
        const char *name;
        bool number;
        QString value; // text, or start
        QString step;
        qint64 mode;
        bool separator;
        QString after; // the filled column, row by row
    };
    // A series writes the start as typed and counts on from its integer value. "007" gives 007,
    // then 7+1=8, 9, 10. "A1" has value 0, so it gives A1, 1, 2, 3. A step of 0 repeats the start
    // text. With Append and a separator, row "x" becomes "x 5" and the short row gets " 7"; in
    // Replace mode the separator has no effect.
    const Case cases[] = {
        {"series", true, "1", "1", Replace, false, "1|2|3|4"},
        {"series from a padded start", true, "007", "1", Replace, false, "007|8|9|10"},
        {"series from a text", true, "A1", "1", Replace, false, "A1|1|2|3"},
        {"step 0 repeats the start", true, "007", "0", Replace, false, "007|007|007|007"},
        {"step 2 appended with a space", true, "5", "2", Append, true, "x 5| 7|y 9| 11"},
        {"prepended with a space", true, "1", "1", Prepend, true, "1 x|2 |3 y|4 "},
        {"separator needs append or prepend", true, "1", "1", Replace, true, "1|2|3|4"},
        {"text appended", false, "!", "", Append, false, "x!|!|y!|!"},
        {"text replaces", false, "n/a", "", Replace, false, "n/a|n/a|n/a|n/a"},
    };
    for (const Case &c : cases) {
        // Column 2 holds x, nothing (a short row), y and "".
        ContentFixture f(QStringLiteral("0,x|1|2,y|3,"));
        // A filter is set but the display mode is not switched, so all four rows are expected to
        // be filled.
        f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(2)});
        f.selectColumns({1});
        f.commands.fillSelectedColumns();
        CSVFillColumnsSheet *sheet = f.commands.fillColumnsWindow();
        // The sheet opens on the text tab, with the separator checkbox disabled while Replace is
        // the default.
        ASSERT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->fillTabView()->currentWidget()->objectName(), "text");
        EXPECT_FALSE(sheet->fillNumberInsertSeparatorButton()->isEnabled());
        if (c.number) {
            // Tab 1 is the number tab. The mode's numeric value doubles as the button id in the
            // number matrix.
            sheet->fillTabView()->setCurrentIndex(1);
            sheet->fillNumberStartField()->setText(c.value);
            sheet->fillNumberIncrementField()->setText(c.step);
            sheet->fillNumberMatrix()->button(int(c.mode))->setChecked(true);
            // The separator checkbox is enabled only for Append and Prepend.
            EXPECT_EQ(sheet->fillNumberInsertSeparatorButton()->isEnabled(), c.mode != Replace);
            sheet->fillNumberInsertSeparatorButton()->setChecked(c.separator);
            if (c.mode == Append)
                TestSupport::saveSheetScreenshot(sheet, "fill-columns-sheet.png");
        } else {
            sheet->fillTextField()->setText(c.value);
            sheet->fillTextMatrix()->button(int(c.mode))->setChecked(true);
        }
        // The Fill button is found by its localized title, not by an object name.
        ScreenPress::click(buttonWithTitle(sheet, key("LSFillButton")));
        QStringList column;
        // Reads field 1 of every row, hidden or short, into one "|"-joined string.
        for (const CSVRowPointer &row : f.document->rowArrays())
            column.append(row->field(1));
        EXPECT_EQ(column.join('|'), c.after) << c.name;
        EXPECT_EQ(f.lastActionName(), key("LSUDFillColumn")) << c.name;
        f.undo()->undo();
        EXPECT_EQ(f.rows(), "0,x|1|2,y|3,") << c.name << ": undo also takes the padding back";
    }
}

// The series counts in whole steps: a step that is not whole is refused at
// its field with a message, and the sheet waits for the field to be mended.
// The start is a text whose integer value the series counts on from.
TEST(ColumnContentCommandsTest, FillRefusesAStepTheSeriesCannotCountWith)
{
    // Steps that are not whole numbers are refused with an alert. Starts that are not whole are
    // accepted, because the series counts from their integer value.
    struct Case
    {
        QString start;
        QString step;
        const char *refusedTitleKey; // null: filled at once
        QString after;               // once the refused field holds "2"
    };
    // Start "-2.5" has integer value -2, so a step of 3 gives 1 and 4. "-inf" and "NaN" read as 0,
    // like "A1". " 10 " is accepted despite its spaces: 7+10=17, then 27.
    const Case cases[] = {
        {"1", "0.25", "LSAFillStepNotWholeTitle", "1|3|5"},
        {"1", "two", "LSAFillStepNotWholeTitle", "1|3|5"},
        {"1", "", "LSAFillStepNotWholeTitle", "1|3|5"},
        {"0.25", "1", nullptr, "0.25|1|2"},
        {"-2.5", "3", nullptr, "-2.5|1|4"},
        {"2.0", "1", nullptr, "2.0|3|4"},   // whole, though written with a point
        {"NaN", "1", nullptr, "NaN|1|2"},   // a text, as A1 is
        {"-inf", "2", nullptr, "-inf|2|4"}, // likewise
        {"A1", "-1", nullptr, "A1|A1|A1"}, // a step below 1 repeats the start
        {"007", " 10 ", nullptr, "007|17|27"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.start + " / " + c.step));
        ContentFixture f(QStringLiteral("a|b|c"));
        f.selectColumns({0});
        f.commands.fillSelectedColumns();
        CSVFillColumnsSheet *sheet = f.commands.fillColumnsWindow();
        sheet->fillTabView()->setCurrentIndex(1);
        // Both fields are cleared and retyped as keystrokes, the way a user edits them, instead of
        // being set programmatically.
        for (QLineEdit *field : {sheet->fillNumberStartField(), sheet->fillNumberIncrementField()}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, field == sheet->fillNumberStartField() ? c.start : c.step);
        }
        ScreenPress::click(buttonWithTitle(sheet, key("LSFillButton")));
        // Processing events lets the refusal alert appear before the test looks for it.
        QApplication::processEvents();
        if (c.refusedTitleKey) {
            QMessageBox *alert = TestSupport::waitForAlert();
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->text(), key(c.refusedTitleKey));
            EXPECT_TRUE(sheet->isVisible()) << "the sheet stays for the field to be mended";
            EXPECT_EQ(f.rows(), "a|b|c");
            TestSupport::saveSheetScreenshot(alert, "fill-columns-refused-step.png");
            // Dismissing the alert with its first button must hand focus back to the refused step
            // field.
            ScreenPress::click(alert->buttons().first());
            QApplication::processEvents();
            QLineEdit *refused = sheet->fillNumberIncrementField();
            // Focus returns with the whole step selected, so typing "2" replaces it: "0.25"
            // becomes "2", and the series from 1 reads 1, 3, 5.
            ASSERT_TRUE(TestSupport::waitFor([&] { return refused->hasFocus(); }, 2000));
            EXPECT_EQ(refused->selectedText(), refused->text());
            QTest::keyClicks(refused, QStringLiteral("2"));
            ScreenPress::click(buttonWithTitle(sheet, key("LSFillButton")));
            QApplication::processEvents();
        }
        // The sheet closes once a fill succeeds, whether at once or after the field is mended.
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(f.rows(), c.after);
    }
}

// Cancel carries tag 0 and Fill carries tag 1. Escape dismisses the sheet without writing "z" and
// leaves nothing to undo.
TEST(ColumnContentCommandsTest, FillSheetButtonsAndCancel)
{
    ContentFixture f(QStringLiteral("a|b"));
    f.selectColumns({0});
    f.commands.fillSelectedColumns();
    CSVFillColumnsSheet *sheet = f.commands.fillColumnsWindow();
    EXPECT_EQ(endingButtonTags(sheet), (QMap<QString, qint64>{{key("LSSheetCancel"), 0}, {key("LSFillButton"), 1}}));
    sheet->fillTextField()->setText("z");
    TestSupport::pressKey(sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(f.rows(), "a|b");
    EXPECT_FALSE(f.undo()->canUndo());
}

TEST(ColumnContentCommandsTest, MergeJoinsInTheChosenOrderAndRemovesTheOtherSources)
{
    // Storage columns A B C D; visible order B, A, C, D after a move.
    ContentFixture f(QStringLiteral("a,b,c,d|a2,b2,,d2|a3"));
    // Moving storage column 1 to the front makes the visible order B, A, C, D, so titles set by
    // visible index line up with those letters.
    f.document->moveTableColumnFromIndexToIndex(1, 0);
    f.endStep();
    for (qsizetype i = 0; i < 4; ++i)
        f.document->tableColumns().at(i)->setTitle(QString(QChar(u"BACD"[i])));
    // Visible indexes 1, 2 and 3 select A, C and D. The merge sheet lists exactly these three as
    // possible destinations.
    f.selectColumns({1, 2, 3}); // A, C, D
    f.display.searchString = "x";
    f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(0)});
    f.document->setDisplayMode(CSVDisplayModeFilteredRows);

    f.commands.mergeSelectedColumns();
    CSVMergeColumnsSheet *sheet = f.commands.mergeWindow();
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->mergeDestinationColumnPopup()->count(), 3);
    EXPECT_EQ(sheet->mergeDestinationColumnPopup()->itemData(1).toString(), "2");
    // The separator text field stays disabled until the custom separator button is chosen.
    EXPECT_FALSE(sheet->mergeSeparatorTextField()->isEnabled());
    // Drag C and D in front of A: the order becomes C, D, A.
    CSVMergeOrderingModel *ordering = sheet->mergeOrderingArray();
    // Dragging entries 1 and 2 (C and D) produces mime data of the ordering model's own drag type.
    QModelIndexList dragged{ordering->index(1), ordering->index(2)};
    std::unique_ptr<QMimeData> data(ordering->mimeData(dragged));
    ASSERT_TRUE(data && data->hasFormat(CSVMergeOrderingModel::DragType));
    // A drop at row 2 would land on an entry being dragged, so it is refused. A drop at row 0
    // moves C and D ahead of A.
    EXPECT_FALSE(ordering->canDropMimeData(data.get(), Qt::CopyAction, 2, 0, {})) << "onto a dragged row";
    ASSERT_TRUE(ordering->dropMimeData(data.get(), Qt::CopyAction, 0, 0, {}));
    QStringList names;
    for (const CSVMergeOrderingEntry &entry : ordering->entries())
        names.append(entry.name);
    EXPECT_EQ(names.join(','), "C,D,A");
    sheet->mergeDestinationColumnPopup()->setCurrentIndex(0); // A
    sheet->mergeSeparatorMatrix()->button(CSVMergeColumnsSheet::CustomSeparator)->setChecked(true);
    EXPECT_TRUE(sheet->mergeSeparatorTextField()->isEnabled());
    sheet->mergeSeparatorTextField()->setText("-");
    sheet->mergeRemoveSourceColumnsButton()->setChecked(true);
    // Screenshots are taken only when a screenshot directory is configured; the 1200 ms wait keeps
    // the event loop running so the dimming is drawn.
    if (!TestSupport::screenshotDirectory().isEmpty()) {
        // Let the dimming fade in for the picture.
        QElapsedTimer fading;
        fading.start();
        while (fading.elapsed() < 1200)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        TestSupport::saveSheetScreenshot(sheet, "merge-columns-sheet.png");
    }
    ScreenPress::click(buttonWithTitle(sheet, key("LSMergeButton")));

    // The merged text goes into A's field and C and D keep their fields in storage. The empty C of
    // row 2 still gets a separator ("-d2-a2"), and the short third row yields "--a3".
    EXPECT_EQ(f.rows(), "c-d-a,b,c,d|-d2-a2,b2,,d2|--a3") << "every row, the hidden ones too";
    // Removing the sources drops only the C and D table columns; the fields C and D stay in
    // storage.
    EXPECT_EQ(f.titles(), "B,A");
    EXPECT_FALSE(f.document->filteredRowArrays().has_value()) << "the filter is cleared";
    // The sheet's ordering entries are emptied once the merge is done.
    EXPECT_TRUE(ordering->entries().empty());
    EXPECT_EQ(f.lastActionName(), key("LSUDMergeColumns"));
    // A single undo restores both the merged fields and the removed table columns.
    f.undo()->undo();
    EXPECT_EQ(f.rows(), "a,b,c,d|a2,b2,,d2|a3");
    EXPECT_EQ(f.titles(), "B,A,C,D");
}

TEST(ColumnContentCommandsTest, MergeWithSpacesKeepsEmptyFieldsAndCancelOnlyClearsTheFilter)
{
    // The middle field is empty, so a space-separated merge must keep two spaces between "a" and
    // "c".
    ContentFixture f(QStringLiteral("a,,c"));
    f.selectColumns({0, 1, 2});
    f.commands.mergeSelectedColumns();
    CSVMergeColumnsSheet *sheet = f.commands.mergeWindow();
    sheet->mergeSeparatorMatrix()->button(CSVMergeColumnsSheet::SpaceSeparator)->setChecked(true);
    // Ending the sheet with 1 performs the merge into the default first column without removing
    // sources, giving "a  c,,c" under the default titles 1, 2, 3.
    f.commands.abortMergeSelectedColumns(1);
    EXPECT_EQ(f.rows(), "a  c,,c");
    EXPECT_EQ(f.titles(), "1,2,3");

    f.display.searchString = "x";
    // An empty filter result with the filtered display mode is set up so that cancelling can be
    // seen to clear it.
    f.document->setFilteredRowArrays(CSVRowArray{});
    f.document->setDisplayMode(CSVDisplayModeFilteredRows);
    f.commands.mergeSelectedColumns();
    // Ending with 0 merges nothing, but the filter is still cleared.
    f.commands.abortMergeSelectedColumns(0);
    EXPECT_FALSE(f.document->filteredRowArrays().has_value());
    EXPECT_EQ(f.rows(), "a  c,,c");
}

TEST(ColumnContentCommandsTest, ShiftAndRotateOnlyMoveTheVisibleFields)
{
    struct Case
    {
        bool rotate;
        qint64 tag;
        const char *undoKey;
        QString after;
    };
    // Storage a, h (hidden), b, c; the last row is short.
    const Case cases[] = {
        {false, 0, "LSUDShiftRows", "b,h,c,|keep,,,|y,,"},
        {false, 1, "LSUDShiftRows", ",h,a,b|keep,,,|,,x,y"},
        {true, 0, "LSUDRotateRows", "b,h,c,a|keep,,,|y,,,x"},
        {true, 1, "LSUDRotateRows", "c,h,a,b|keep,,,|,,x,y"},
    };
    for (const Case &c : cases) {
        ContentFixture f(QStringLiteral("a,h,b,c|keep,,,|x,,y"));
        // Removing the table column for "h" hides it from the visible order a, b, c while its
        // field stays in every row. Closing the step keeps that removal out of the undo below.
        f.document->removeTableColumn(f.document->tableColumns().at(1));
        f.endStep();
        const CSVRowArray before = f.document->rowArrays();
        f.selectRows({0, 2});
        if (c.rotate)
            f.commands.rotateContent(c.tag);
        else
            f.commands.shiftContent(c.tag);
        EXPECT_EQ(f.rows(), c.after) << c.undoKey << c.tag;
        // A changed row is replaced by a new row object, while an unselected row keeps the very
        // same object.
        EXPECT_NE(f.document->rowArrays().at(0), before.at(0)) << "a new row object";
        EXPECT_EQ(f.document->rowArrays().at(1), before.at(1));
        EXPECT_EQ(f.display.rowSelection.count(), 2) << "the selection stays";
        EXPECT_EQ(f.lastActionName(), key(c.undoKey));
        f.undo()->undo();
        // Undo puts the original row objects back, not copies with equal text.
        EXPECT_EQ(f.document->rowArrays().at(0), before.at(0));
        EXPECT_EQ(f.document->rowArrays().at(2), before.at(2));
        EXPECT_EQ(f.rows(), "a,h,b,c|keep,,,|x,,y");
    }
}

namespace {

// A table whose header stands where the window's would.
struct TitleEditorFixture : ContentFixture
{
    // Mirrors the document's two rows in a standard model with header labels "1", "2" and "3". The
    // view is made the window's central widget, and events are processed so the header has its
    // final geometry before the commands get the view.
    TitleEditorFixture()
        : ContentFixture(QStringLiteral("Ada,London,1815|Grace,Arlington,1906"))
    {
        table = new QTableView;
        auto *model = new QStandardItemModel(2, 3, table);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
                model->setItem(row, column, new QStandardItem(document->rowArrays().at(row)->field(column)));
        model->setHorizontalHeaderLabels({"1", "2", "3"});
        table->setModel(model);
        window.setCentralWidget(table);
        QApplication::processEvents();
        commands.setTableView(table);
    }
    QTableView *table;
};

} // namespace

// The handler records each window the editor attaches, so the test can see it set on opening and
// cleared on closing.
TEST(ColumnContentCommandsTest, TitleEditorCommitsOnReturnAndCancelsOnEscape)
{
    TitleEditorFixture f;
    CSVColumnTitleEditor *editor = f.commands.titleEditor();
    QPointer<QWidget> attached;
    editor->setAttachedWindowHandler([&](QWidget *window) { attached = window; });
    f.selectColumns({0, 1});
    f.commands.editTitleOfSelectedColumn();
    ASSERT_TRUE(editor->isOpen());
    CalloutWindow *callout = editor->attachedWindow();
    EXPECT_EQ(attached, callout);
    EXPECT_EQ(callout->parentWidget(), &f.window);
    // With columns 0 and 1 selected, the editor opens on the last selected column, showing its
    // current title "2".
    EXPECT_EQ(editor->editedTableColumn(), f.document->tableColumns().at(1)) << "the last selected column";
    EXPECT_EQ(editor->editHeaderTitleField()->text(), "2");
    // The arrow points at the middle of the header section, half the
    // header's height below its centre.
    QHeaderView *header = f.table->horizontalHeader();
    const QPoint centre = header->viewport()->mapToGlobal(
        QPoint(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2));
    // The tip sits at the bottom edge of the header, below the section's centre. For a 30 px
    // header, the centre is at y 15 and the tip at y 30, within 2 px either way.
    EXPECT_LE((callout->arrowTip() - (centre + QPoint(0, header->height() / 2))).manhattanLength(), 2);

    // Opening a second editor does nothing.
    f.commands.showTitleEditWindowForTableColumn(f.document->tableColumns().at(0));
    // While an editor is open, a request for another column keeps the same callout.
    EXPECT_EQ(editor->attachedWindow(), callout);

    editor->editHeaderTitleField()->setText("City");
    {
        // The callout is painted onto the window's picture at its offset, since grabbing the
        // window does not include the callout.
        QPixmap picture = f.window.grab();
        QPainter painter(&picture);
        painter.drawPixmap(callout->geometry().topLeft() - f.window.geometry().topLeft(), callout->grab());
        painter.end();
        TestSupport::saveScreenshot(picture, "column-title-editor.png");
    }
    {
        // The window shows the balloon only: nothing beside the arrow or past
        // the round corners draws over the header.
        const QRegion shown = callout->mask();
        // Points at the top-left corner, at the upper right beside the arrow and at the
        // bottom-left corner must be masked out. The centre and a point just below the arrow tip
        // must be shown.
        EXPECT_FALSE(shown.contains(QPoint(1, 1)));
        EXPECT_FALSE(shown.contains(QPoint(callout->width() - 2, CalloutWindow::ArrowHeight / 2)));
        EXPECT_FALSE(shown.contains(QPoint(0, callout->height() - 1)));
        EXPECT_TRUE(shown.contains(callout->rect().center()));
        EXPECT_TRUE(shown.contains(callout->mapFromGlobal(callout->arrowTip()) + QPoint(0, 3)));
    }
    // Return commits the title as one undoable step, closes the editor and clears the attached
    // window.
    TestSupport::pressKey(editor->editHeaderTitleField(), Qt::Key_Return);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(attached, nullptr);
    EXPECT_EQ(f.titles(), "1,City,3");
    EXPECT_EQ(f.lastActionName(), key("LSUDEditColumnTitle"));

    f.commands.showTitleEditWindowForTableColumn(f.document->tableColumns().at(2));
    ASSERT_TRUE(editor->isOpen());
    editor->editHeaderTitleField()->setText("Year");
    // Escape from the callout closes the editor without changing the title or adding an undo step,
    // so the undo below reverts "City".
    TestSupport::pressKey(editor->attachedWindow(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(f.titles(), "1,City,3");

    f.undo()->undo();
    EXPECT_EQ(f.titles(), "1,2,3");
}

// Alignment and widths change presentation only: nothing may be left to undo.
TEST(ColumnContentCommandsTest, AlignmentAndWidthsArePresentationOnly)
{
    TitleEditorFixture f;
    f.selectColumns({0, 2});
    f.display.clearLog();
    f.commands.setAlignmentForSelectedColumns(CSVTableColumn::CenterAlignment);
    EXPECT_EQ(f.document->tableColumns().at(0)->contentAlignment(), CSVTableColumn::CenterAlignment);
    EXPECT_EQ(f.document->tableColumns().at(1)->contentAlignment(), CSVTableColumn::LeftAlignment);
    // One reload covers the whole alignment change, whatever the number of selected columns.
    EXPECT_EQ(f.display.calls("reloadData").size(), 1);

    for (int column = 0; column < 3; ++column)
        f.table->setColumnWidth(column, 300);
    // Only the selected column 0 shrinks from 300 to fit its contents, and its new width is stored
    // on the document's column. The unselected column 1 keeps 300 until all columns are adjusted.
    f.commands.adjustWidthForSelectedTableColumns();
    EXPECT_LT(f.table->columnWidth(0), 300);
    EXPECT_EQ(f.table->columnWidth(1), 300);
    EXPECT_EQ(f.document->tableColumns().at(0)->width(), f.table->columnWidth(0));
    f.commands.adjustWidthForAllTableColumns();
    EXPECT_LT(f.table->columnWidth(1), 300);
    EXPECT_EQ(f.document->tableColumns().at(1)->width(), f.table->columnWidth(1));
    EXPECT_FALSE(f.undo()->canUndo());
}
