// What the keyboard edits is what is highlighted: after a command that
// selects rows or columns the current cell lies in what is highlighted and
// is in view, so that text typed next lands in the row the user sees, and
// nowhere else. A file of 300 rows in a real window, the commands given by
// the mouse and the keys; the file Save writes is read back.
#include "OpenedFile.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace tabwright;

using namespace ControllerTestSupport;
using OpenedFileSupport::OpenedFile;

namespace {

constexpr int kRows = 300;

// Row n of the 300, counted from 1, reads "n,vn", for example "5,v5" for row index 4. Each cell so
// names its row, and an edit that lands in the wrong row shows in the saved text.
QByteArray numberedRows()
{
    QByteArray bytes;
    for (int row = 1; row <= kRows; ++row)
        bytes += QByteArray::number(row) + ",v" + QByteArray::number(row) + '\n';
    return bytes;
}

void clickCellInView(const OpenedFile &file, int row, int column)
{
    // The cell is scrolled to before the click, so rows far down the file, such as row 114, are on
    // screen when clicked. processEvents lets the click settle before the next command.
    file.table()->scrollTo(file.window->tableModel()->index(row, column));
    file.clickCell(row, column);
    QApplication::processEvents();
}

void pressKeys(const OpenedFile &file, QKeySequence::StandardKey key)
{
    // Only the first key combination bound to the standard key is pressed. It is split into key
    // and modifiers because press takes them apart.
    const QKeyCombination keys = QKeySequence(key)[0];
    file.press(keys.key(), keys.keyboardModifiers());
}

// The current cell as (row, column), (-1, -1) for none.
std::pair<int, int> currentCell(const OpenedFile &file)
{
    const QModelIndex current = file.table()->currentIndex();
    // An invalid index gives (-1, -1), so comparing it with a case's expected cell fails the check
    // instead of reading a row from nothing.
    return {current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1};
}

// The current cell lies in what is highlighted, when anything is, and in view.
void expectKeyboardInHighlight(const OpenedFile &file, const char *after)
{
    CSVTableView *table = file.table();
    const QModelIndex current = table->currentIndex();
    ASSERT_TRUE(current.isValid()) << after;
    const IndexSet rows = table->selectedRowIndexes();
    const IndexSet columns = table->selectedColumnIndexes();
    // An empty row or column selection skips its check. When nothing is highlighted, as after a
    // cut, only the in-view check applies.
    if (!rows.isEmpty())
        EXPECT_TRUE(rows.containsIndex(current.row())) << after << ": current row " << current.row();
    if (!columns.isEmpty())
        EXPECT_TRUE(columns.containsIndex(current.column())) << after << ": current column " << current.column();
    // A cell counts as in view when the centre of its rectangle lies inside the viewport, so a
    // partly scrolled cell passes if its middle shows.
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(current).center()))
        << after << ": current row " << current.row() << " out of view";
}

// The lines of the table as shown, with `text` in one cell.
QString shownWith(const OpenedFile &file, int row, int column, const QString &text)
{
    const CSVTableModel *model = file.window->tableModel();
    QString lines;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < model->columnCount(); ++c)
            fields.append(r == row && c == column ? text : model->data(model->index(r, c), Qt::EditRole).toString());
        lines += fields.join(u',') + u'\n';
    }
    return lines;
}

TEST(TypingLandsInTheHighlight, TextTypedAfterACommandGoesIntoTheCellShownAsCurrent)
{
    // Every case starts from a freshly opened file, so no case depends on another.
    const struct
    {
        const char *name;
        // Commands; each is checked for the keyboard in the highlight.
        std::function<void(OpenedFile &)> commands;
        std::pair<int, int> current; // after them
    } cases[] = {
        {"paste over a selected row",
         [](OpenedFile &file) {
             // Row 4 ("5,v5") is copied and pasted over row 10. The current cell must stay at (10,
             // 1) in the pasted row.
             clickCellInView(file, 4, 1);
             pressKeys(file, QKeySequence::Copy);
             clickCellInView(file, 10, 1);
             pressKeys(file, QKeySequence::Paste);
             expectKeyboardInHighlight(file, "paste");
         },
         {10, 1}},
        {"paste over the first row",
         [](OpenedFile &file) {
             clickCellInView(file, 4, 1);
             pressKeys(file, QKeySequence::Copy);
             clickCellInView(file, 0, 1);
             pressKeys(file, QKeySequence::Paste);
             expectKeyboardInHighlight(file, "paste");
         },
         {0, 1}},
        {"undo of a paste over a row",
         [](OpenedFile &file) {
             clickCellInView(file, 4, 1);
             pressKeys(file, QKeySequence::Copy);
             clickCellInView(file, 10, 1);
             pressKeys(file, QKeySequence::Paste);
             pressKeys(file, QKeySequence::Undo);
             expectKeyboardInHighlight(file, "undo");
         },
         {10, 1}},
        {"cut, then paste with nothing selected",
         [](OpenedFile &file) {
             // Five PageDowns move the view far from the top before row 114 is clicked and cut.
             for (int page = 0; page < 5; ++page)
                 file.press(Qt::Key_PageDown);
             clickCellInView(file, 114, 1);
             pressKeys(file, QKeySequence::Cut);
             expectKeyboardInHighlight(file, "cut");
             EXPECT_EQ(currentCell(file), std::pair(114, 1)) << "the row that took the cut row's place";
             // A paste with nothing selected is expected to leave the current cell at (299, 1).
             // That is the last row once the file is back to 300 rows.
             pressKeys(file, QKeySequence::Paste);
             expectKeyboardInHighlight(file, "paste");
         },
         {kRows - 1, 1}},
        {"redo of a typed edit after a click elsewhere",
         [](OpenedFile &file) {
             clickCellInView(file, 3, 1);
             // "E" is typed into (3, 1) and undone. Redo after a click on (7, 0) must bring the
             // current cell back to (3, 1), the cell redo changes.
             file.typeText(QStringLiteral("E"));
             file.press(Qt::Key_Return);
             pressKeys(file, QKeySequence::Undo);
             expectKeyboardInHighlight(file, "undo");
             EXPECT_EQ(currentCell(file), std::pair(3, 1)) << "the cell undo changed";
             clickCellInView(file, 7, 0);
             pressKeys(file, QKeySequence::Redo);
             expectKeyboardInHighlight(file, "redo");
         },
         {3, 1}},
        {"a row removed",
         [](OpenedFile &file) {
             clickCellInView(file, 20, 1);
             file.press(Qt::Key_Delete);
             // The removal asks first, and the alert is answered so that the row goes.
             file.answerAlert("LSyes");
             expectKeyboardInHighlight(file, "remove");
         },
         {20, 1}},
        {"the last row removed",
         [](OpenedFile &file) {
             // With row 299 gone, the current cell is expected on the new last row, 298.
             clickCellInView(file, kRows - 1, 0);
             file.press(Qt::Key_Delete);
             file.answerAlert("LSyes");
             expectKeyboardInHighlight(file, "remove");
         },
         {kRows - 2, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OpenedFile file(QStringLiteral("rows.csv"), numberedRows());
        ASSERT_TRUE(file.document);
        c.commands(file);
        ASSERT_EQ(currentCell(file), c.current);
        // The expected text is built before typing. It puts "ZZ" in the cell the case names as
        // current, so if the typing lands in any other cell the save differs.
        const QString expected = shownWith(file, c.current.first, c.current.second, QStringLiteral("ZZ"));
        file.typeText(QStringLiteral("ZZ"));
        file.press(Qt::Key_Return);
        // Return ends the edit before saving, so the typed text is in the model that Save writes.
        EXPECT_EQ(file.save(), expected);
    }
}

} // namespace
