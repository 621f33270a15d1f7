/*
 * Tests the document window: how CSVTableModel shows and edits a document, how the header,
 * selection, toolbar and commands follow it, and how keys, clicks and drawing behave on screen.
 * Fixture sets up the colour rules and their defaults, builds a document from literal rows, and
 * makes a window for it. endStep closes the undo group and turns the event loop, so the window has
 * caught up with a change before the test looks. Many tests show the window, drive it with
 * synthetic events, read pixels from a grabbed picture, and save screenshots along the way.
 */
#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "../Document/DocumentWithFields.h"
#include "DuplicateRowsBarPicture.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtensionCat.h"
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "tabwright/application/Window/CSVMainToolbar.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableModel.h"
#include "tabwright/application/Window/CSVTableView.h"
#include "tabwright/application/Window/CellDisplayText.h"
#include "tabwright/application/Window/RowSectionsInSteps.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UserDefaults.h"

#include <QAction>
#include <QClipboard>
#include <QTest>
#include <QHeaderView>
#include <QApplication>
#include <QBuffer>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QLabel>
#include <QToolTip>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A document of the given rows; the window belongs to it.
struct Fixture
{
    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;

    explicit Fixture(const QList<QStringList> &fields)
    {
        // These come before the window, and the background tests read their colours from the
        // shared rules manager set up here.
        CSVRulesManager::initialize();
        registerCellColorPreferenceDefaults();
        document = documentWithFields(fields);
        window = CSVDocumentWindow::makeWindowForDocument(document.get());
    }
    CSVTableModel *model() const { return window->tableModel(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    // Closing the undo group turns pending changes into one named step, and the event loop turn
    // lets the window catch up before the next check.
    void endStep() const
    {
        document->undoManager()->closeEventGroup();
        QCoreApplication::processEvents();
    }
};

// Row i holds r{i}, b{i} and c{i}, so any field tells its row and its storage column: row 2 is r2,
// b2, c2.
QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("r%1").arg(i), QStringLiteral("b%1").arg(i), QStringLiteral("c%1").arg(i)});
    return rows;
}

// Joins each row's first field with spaces, giving an order such as "r0 r1 r2" to compare in one
// assertion.
QString firstFields(const CSVRowArray &rows)
{
    QStringList labels;
    for (const CSVRowPointer &row : rows)
        labels.append(row->field(0));
    return labels.join(' ');
}

TEST(CSVDocumentWindow, ShortRowShowsUndefinedContentOnTheEmptyCellColour)
{
    // Row 1 has two fields against four columns, so it has no field at all in columns 2 and 3.
    Fixture f({{"a", "b", "c", "d"}, {"x", "y"}});
    ASSERT_EQ(f.model()->columnCount(), 4);
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("y"));
    EXPECT_EQ(f.cell(1, 2), localizedString(QStringLiteral("LSUndefinedContent")));
    EXPECT_EQ(f.cell(1, 3), localizedString(QStringLiteral("LSUndefinedContent")));
    // Editing sees an empty field, not the placeholder.
    EXPECT_EQ(f.model()->index(1, 3).data(Qt::EditRole).toString(), QString());

    // A cell with no field takes the shared rules manager's empty-cell colour as its background
    // brush.
    const QColor empty = CSVRulesManager::sharedManager()->emptyCellColor();
    const QVariant background = f.model()->index(1, 3).data(Qt::BackgroundRole);
    ASSERT_TRUE(background.isValid());
    EXPECT_EQ(background.value<QBrush>().color(), empty);

    // With the switch off no cell draws a background.
    UserDefaults::standardUserDefaults()->setBoolForKey(false, TBWDefaultDrawCellBackgroundColorKey);
    EXPECT_FALSE(f.model()->index(1, 3).data(Qt::BackgroundRole).isValid());
    // With the key removed the registered default applies again and the background returns, so the
    // default is on.
    UserDefaults::standardUserDefaults()->removeObjectForKey(TBWDefaultDrawCellBackgroundColorKey);
    EXPECT_TRUE(f.model()->index(1, 3).data(Qt::BackgroundRole).isValid());
}

TEST(CSVDocumentWindow, UnmatchedColourWithZeroAlphaDrawsNoBackground)
{
    Fixture f({{"plain text"}});
    CSVRulesManager *rules = CSVRulesManager::sharedManager();
    const QColor saved = rules->otherCellColor();
    // The colour of unmatched cells is fully transparent: no background.
    EXPECT_EQ(rules->colorMatchingString(QStringLiteral("plain text")), QColor(255, 255, 255, 0));
    EXPECT_FALSE(f.model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    // Any colour with alpha 0 draws none; any other alpha draws it.
    rules->setOtherCellColor(QColor(255, 0, 0, 0));
    EXPECT_FALSE(f.model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    rules->setOtherCellColor(QColor(255, 0, 0, 1));
    EXPECT_EQ(f.model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 0, 0, 1));
    // The shared colour is put back so later tests start from the usual rules.
    rules->setOtherCellColor(saved);
}

TEST(CSVDocumentWindow, CellEditIsOneUndoableStepNamedDataEdited)
{
    Fixture f(numberedRows(3));
    // The edit goes through the model's setData, as the table's editor would send it.
    ASSERT_TRUE(f.model()->setData(f.model()->index(1, 2), QStringLiteral("new")));
    f.endStep();
    EXPECT_EQ(f.document->rowArrays().at(1)->field(2), QStringLiteral("new"));
    EXPECT_EQ(f.cell(1, 2), QStringLiteral("new"));
    // The undo step carries the localized "data edited" name.
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString(QStringLiteral("LSUDDataEdited")));
    f.document->undoManager()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cell(1, 2), QStringLiteral("c1"));
}

TEST(CSVDocumentWindow, ReadOnlyDocumentAllowsNoEditNoColumnDragNoToolbarItem)
{
    Fixture f(numberedRows(3));
    // A handler is registered for addNewRow, so read-only alone has to be what turns Add Row off.
    f.window->setActionHandler(QStringLiteral("addNewRow"), [](qint64) {});
    f.document->setIsEditable(false);
    f.window->updateUI();
    EXPECT_FALSE(f.model()->flags(f.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.model()->setData(f.model()->index(0, 0), QStringLiteral("x")));
    EXPECT_FALSE(f.window->headerView()->sectionsMovable());
    // Each of the five toolbar identifiers is refused while the document is read-only.
    for (const char *item : {"AddRow", "AddColumn", "RemoveRow", "RemoveColumn", "SearchFilter"})
        EXPECT_FALSE(f.window->validateToolbarItem(QString::fromLatin1(item))) << item;
    EXPECT_FALSE(f.window->mainToolbar()->item(QStringLiteral("AddRow"))->isEnabled());
    EXPECT_FALSE(f.window->searchField()->isEnabled());
}

TEST(CSVDocumentWindow, MovedColumnKeepsItsStorageIndexAndSavesInVisibleOrder)
{
    Fixture f(numberedRows(2));
    // The user drags the first column to the end.
    f.window->headerView()->moveSection(0, 2);
    f.endStep();
    QStringList identifiers;
    for (const CSVTableColumnPointer &column : f.document->tableColumns())
        identifiers.append(column->identifier());
    // Identifiers are storage indexes: after column 0 moves to the end, the document lists them as
    // 1,2,0.
    EXPECT_EQ(identifiers.join(','), QStringLiteral("1,2,0"));
    // The header shows the model's order; no field moved in the rows.
    EXPECT_EQ(f.window->headerView()->logicalIndex(2), 2);
    // The model now shows r0 third and b0 first, while the row itself still holds r0 at storage
    // index 0.
    EXPECT_EQ(f.cell(0, 2), QStringLiteral("r0"));
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("b0"));
    EXPECT_EQ(f.document->rowArrays().at(0)->field(0), QStringLiteral("r0"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(f.document->writeToDeviceWithExportPreset(buffer, *f.document->exportPreset(), nullptr));
    // The writer follows the visible order, so the first line starts b0,c0,r0.
    EXPECT_TRUE(buffer.data().startsWith("b0,c0,r0")) << buffer.data().constData();

    // One undo step puts it back, and undo's own move adds no step.
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString(QStringLiteral("LSUDColumnMoved")));
    f.document->undoManager()->undo();
    f.endStep();
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("r0"));
    EXPECT_EQ(f.document->tableColumns().at(0)->identifier(), QStringLiteral("0"));
    // No undo step is left, so the header move that undo caused added none; the original move can
    // still be redone.
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    EXPECT_TRUE(f.document->undoManager()->canRedo());
}

TEST(CSVDocumentWindow, RemovedColumnLeavesTheFieldsAndUndoBringsItBack)
{
    Fixture f(numberedRows(2));
    // The pointer is kept only so the column can be named for removal.
    const CSVTableColumnPointer middle = f.document->tableColumns().at(1);
    f.document->removeTableColumn(middle);
    f.endStep();
    ASSERT_EQ(f.model()->columnCount(), 2);
    // The model shows c1 where b1 was shown, while the row still holds b1 at storage index 1.
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("c1"));
    EXPECT_EQ(f.document->rowArrays().at(1)->field(1), QStringLiteral("b1"));
    f.document->undoManager()->undo();
    f.endStep();
    ASSERT_EQ(f.model()->columnCount(), 3);
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("b1"));
}

TEST(CSVDocumentWindow, DroppedRowsLandAfterTheGapAsOneUndoStep)
{
    Fixture f(numberedRows(8));
    IndexSet dragged;
    // An IndexRange is a start and a length: {2, 2} drags rows 2 and 3.
    dragged.addIndexesInRange({2, 2});
    ASSERT_TRUE(f.window->beginRowDrag(dragged));
    EXPECT_FALSE(f.window->validateRowDrop(3)); // onto a dragged row
    // Drop position 6 is the gap above r6; with r2 and r3 taken out the rest close up and the pair
    // lands just before r6, giving r0 r1 r4 r5 r2 r3 r6 r7.
    ASSERT_TRUE(f.window->acceptRowDrop(6));
    f.window->endRowDrag();
    f.endStep();
    EXPECT_EQ(firstFields(f.document->rowArrays()), QStringLiteral("r0 r1 r4 r5 r2 r3 r6 r7"));
    EXPECT_EQ(f.cell(4, 0), QStringLiteral("r2"));
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString(QStringLiteral("LSUDRowsMoved")));
    f.document->undoManager()->undo();
    f.endStep();
    EXPECT_EQ(firstFields(f.document->rowArrays()), QStringLiteral("r0 r1 r2 r3 r4 r5 r6 r7"));
    EXPECT_FALSE(f.document->undoManager()->canUndo());

    // Once the drag ended nothing is remembered: a later drop is refused.
    EXPECT_FALSE(f.window->acceptRowDrop(1));
}

TEST(CSVDocumentWindow, RowsCannotBeDraggedWhileFilteredReadOnlyOrAlone)
{
    Fixture f(numberedRows(4));
    f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(1)});
    f.document->setDisplayMode(CSVDisplayModeFilteredRows);
    // Dragging a row out of a filtered view is refused.
    EXPECT_FALSE(f.window->beginRowDrag(IndexSet(0)));
    f.document->setFilteredRowArrays(std::nullopt);
    f.document->setIsEditable(false);
    EXPECT_FALSE(f.window->beginRowDrag(IndexSet(0)));

    Fixture single(numberedRows(1));
    // With a single row there is nothing to reorder, so the drag is refused.
    EXPECT_FALSE(single.window->beginRowDrag(IndexSet(0)));
}

TEST(CSVDocumentWindow, RefreshesKeepTheSelectionAndNeverResetTheModel)
{
    Fixture f(numberedRows(6));
    int resetCount = 0;
    // A model reset would drop the selection, so the count of resets has to stay zero through
    // every change below.
    QObject::connect(f.model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resetCount; });
    IndexSet selection;
    selection.addIndex(1);
    selection.addIndex(4);
    f.window->selectRowIndexes(selection, false);
    EXPECT_EQ(f.window->selectedRowIndexes(), selection);

    f.document->handlePrefsChange();                                      // reload
    f.document->insertCSVRowAtIndex(CSVRow::rowWithFields({u"new"}), 0); // rows inserted
    f.endStep();
    EXPECT_EQ(resetCount, 0);
    // The selected rows moved down with their rows; the new one is added.
    IndexSet shifted;
    // The new row at 0 pushed rows 1 and 4 down to 2 and 5, and the new row itself joined the
    // selection.
    shifted.addIndex(0);
    shifted.addIndex(2);
    shifted.addIndex(5);
    EXPECT_EQ(f.window->selectedRowIndexes(), shifted);
    EXPECT_EQ(f.model()->rowCount(), 7);
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("new"));

    f.document->removeCSVRowsAtIndexes(IndexSet(0));
    f.endStep();
    EXPECT_EQ(resetCount, 0);
    EXPECT_EQ(f.model()->rowCount(), 6);
}

TEST(CSVDocumentWindow, StatusLineAndDuplicateBarFollowTheDocument)
{
    Fixture f(numberedRows(5));
    // Range {0, 2} selects rows 0 and 1, which the status line counts against all five rows.
    f.window->selectRowIndexes(IndexSet(IndexRange{0, 2}), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->statusLabelField()->text(), QStringLiteral("2 rows selected, 5 rows"));

    const CSVRowArray duplicates{f.document->rowArrays().at(1), f.document->rowArrays().at(3)};
    f.document->setFilteredRowArrays(duplicates);
    f.document->setDisplayMode(CSVDisplayModeDuplicateRows);
    // In duplicate mode the model shows only the filtered rows, r1 and r3, in that order.
    f.window->reloadData();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model()->rowCount(), 2);
    EXPECT_EQ(f.cell(1, 0), QStringLiteral("r3"));
    EXPECT_FALSE(f.window->duplicateRowsBar()->isHidden());
    EXPECT_FALSE(f.window->searchField()->isEnabled());
    // The two rows selected earlier are still counted, and the total now reads as shown rows of
    // all rows: 2 of 5.
    EXPECT_EQ(f.window->statusLabelField()->text(), QStringLiteral("2 rows selected, 2 of 5 rows"));
}

TEST(CSVDocumentWindow, TheDuplicateRowsBarKeepsTheBoxsBorderColour)
{
    Fixture f(numberedRows(1));
    // A box made fresh gives the default border colour for comparison.
    const BRTContainerBox plain;
    EXPECT_EQ(f.window->duplicateRowsBar()->borderColor(), plain.borderColor());
}

// Add Row and Add Column append, whatever is selected; their tips say so.
TEST(CSVDocumentWindow, TheAddItemsTipsSayTheyAppendAtTheEnd)
{
    Fixture f(numberedRows(1));
    EXPECT_EQ(f.window->mainToolbar()->item(QStringLiteral("AddRow"))->toolTip(),
              QStringLiteral("Add an empty row at the end of the table"));
    EXPECT_EQ(f.window->mainToolbar()->item(QStringLiteral("AddColumn"))->toolTip(),
              QStringLiteral("Add an empty column after the last column"));
}

TEST(CSVDocumentWindow, CommandsAreEnabledByTheTableAndRunByName)
{
    Fixture f(numberedRows(3));
    qint64 ranWithTag = -1;
    // The action lands in the Rows menu under the command name removeSelectedRows with tag 0; the
    // handler records the tag it is run with.
    QAction *remove = f.window->addCommand(QStringLiteral("Rows"), QStringLiteral("removeSelectedRows"),
                                           QStringLiteral("Remove"), [&](qint64 tag) { ranWithTag = tag; }, 0);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(f.window->documentMenu(QStringLiteral("Rows"))->actions().contains(remove));
    // With no row selected the command starts disabled.
    EXPECT_FALSE(remove->isEnabled());
    f.window->selectRowIndexes(IndexSet(1), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(remove->isEnabled());
    // The toolbar's Remove Row runs the same named command, so the handler sees tag 0.
    f.window->mainToolbar()->item(QStringLiteral("RemoveRow"))->trigger();
    EXPECT_EQ(ranWithTag, 0);

    // The title editor turns every command off.
    QWidget editor;
    f.window->setAttachedWindow(&editor);
    EXPECT_FALSE(remove->isEnabled());
    // With the attached window gone the command is enabled again, because row 1 is still selected.
    f.window->setAttachedWindow(nullptr);
    EXPECT_TRUE(remove->isEnabled());

    // No handler, nothing happens; unknown menu keys add nothing.
    f.window->performAction(QStringLiteral("noSuchAction"));
    EXPECT_EQ(f.window->addCommand(QStringLiteral("Nope"), QStringLiteral("x"), QStringLiteral("x"), {}), nullptr);
}

TEST(CSVDocumentWindow, ToolbarConfigurationIsRemembered)
{
    {
        Fixture f(numberedRows(1));
        // A new window starts with the default toolbar items; the change that follows has to be
        // stored for the next window.
        EXPECT_EQ(f.window->mainToolbar()->itemIdentifiers(), CSVMainToolbar::defaultItemIdentifiers());
        f.window->mainToolbar()->setItemIdentifiers({QStringLiteral("SearchFilter"), QStringLiteral("AddRow")});
    }
    Fixture g(numberedRows(1));
    EXPECT_EQ(g.window->mainToolbar()->itemIdentifiers(),
              (QStringList{QStringLiteral("SearchFilter"), QStringLiteral("AddRow")}));
    // The stored configuration is removed so later windows start from the defaults again.
    UserDefaults::standardUserDefaults()->removeObjectForKey(CSVMainToolbar::ConfigurationKey);
}

TEST(CSVDocumentWindow, ColumnSelectionFromTheHeaderIsNotARowSelection)
{
    Fixture f(numberedRows(4));
    f.window->selectColumnIndexes(IndexSet(1), false);
    EXPECT_EQ(f.window->selectedColumnIndexes(), IndexSet(1));
    // A column picked from the header counts as no row selection, and picking a row clears the
    // column selection.
    EXPECT_TRUE(f.window->selectedRowIndexes().isEmpty());
    f.window->selectRowIndexes(IndexSet(2), false);
    EXPECT_TRUE(f.window->selectedColumnIndexes().isEmpty());
    EXPECT_EQ(f.window->selectedRowIndexes(), IndexSet(2));
}

// A click on a column title selects that whole column, even with a row
// selected and the current cell elsewhere.
TEST(CSVDocumentWindow, ClickingAColumnTitleSelectsTheColumn)
{
    Fixture f(numberedRows(4));
    f.window->show();
    f.window->selectRowIndexes(IndexSet(0), false);
    QHeaderView *header = f.window->tableView()->horizontalHeader();
    // A third of the way into section 1 at half the header's height, clear of the menu arrow at
    // the section's right end.
    const QPointF centre(header->sectionViewportPosition(1) + header->sectionSize(1) / 3, header->height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Press then release go to the header's viewport, as a real click does; the release
        // carries no button still held.
        QMouseEvent event(type, centre, header->viewport()->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
    EXPECT_EQ(f.window->selectedColumnIndexes(), IndexSet(1));
    EXPECT_TRUE(f.window->selectedRowIndexes().isEmpty());
    // Once the column is selected, the column commands are allowed.
    EXPECT_TRUE(f.window->validateAction(QStringLiteral("convertColumnContent"), 0));
    EXPECT_TRUE(f.window->validateAction(QStringLiteral("removeSelectedColumns"), 0));
}

// The header works out selected columns from the selection ranges itself:
// over random selections it agrees with the selection model, painted or not,
// and Select All changes how it looks as selecting every column does.
TEST(CSVDocumentWindow, HeaderShowsSelectedColumnsAsTheSelectionModelDoes)
{
    Fixture f(numberedRows(7));
    f.window->show();
    CSVTableView *table = f.window->tableView();
    CSVTableColumnHeaderView *header = f.window->headerView();
    QItemSelectionModel *selection = table->selectionModel();
    const int rows = f.model()->rowCount();
    const int columns = f.model()->columnCount();
    // The fixed seed makes the 400 random steps the same on every run, so a failure repeats.
    QRandomGenerator random(17);
    const auto bounded = [&random](int n) { return int(random.bounded(n)); };
    const QItemSelectionModel::SelectionFlag commands[] = {QItemSelectionModel::Select, QItemSelectionModel::Deselect,
                                                           QItemSelectionModel::Toggle, QItemSelectionModel::ClearAndSelect};
    for (int step = 0; step < 400; ++step) {
        // Each range is inclusive and stays inside the table: with seven rows a top of 5 gives a
        // bottom of 5 or 6.
        const int top = bounded(rows), bottom = top + bounded(rows - top);
        const int left = bounded(columns), right = left + bounded(columns - left);
        QItemSelectionModel::SelectionFlags command = commands[bounded(4)];
        // About one step in three adds the Columns flag, which widens the range to whole columns.
        if (bounded(3) == 0)
            command |= QItemSelectionModel::Columns;
        selection->select(QItemSelection(f.model()->index(top, left), f.model()->index(bottom, right)), command);
        // Every fifth step paints the header, so its answers are checked both right after painting
        // and without it.
        if (step % 5 == 0)
            header->grab();
        for (int column = 0; column < columns; ++column) {
            // Both the whole-column answer and the any-cell answer must match the selection model
            // for every column.
            ASSERT_EQ(header->isSectionSelected(column), selection->isColumnSelected(column, QModelIndex()))
                << "step " << step << " column " << column;
            ASSERT_EQ(header->sectionIntersectsSelection(column), selection->columnIntersectsSelection(column, QModelIndex()));
        }
    }

    selection->clearSelection();
    const QImage unselected = header->grab().toImage();
    // Select All has to change the header's look exactly as selecting every column does, and
    // unlike no selection.
    table->selectAll();
    const QImage allRows = header->grab().toImage();
    EXPECT_NE(allRows, unselected);
    f.window->selectColumnIndexes(IndexSet(IndexRange{0, columns}), false);
    EXPECT_EQ(header->grab().toImage(), allRows);
    f.window->hide();
}

// Fitting reads the texts straight from the shown rows: they must be what
// data() shows, and every column as wide as its widest cell asks.
TEST(CSVDocumentWindow, FittedColumnsAreAsWideAsTheirWidestCell)
{
    Fixture f({{"AVAVAVAV", "office staff", "Delivered to the back door", "東京都", "x"},
               {"To", "ffl", "line one\nthe longer line two", "Ελλάδα"},
               {"WAWA", "fjord", "", "naïve café", "AB-12345-X"},
               {"short"}});
    CSVTableView *table = f.window->tableView();
    // A small minimum lets narrow columns take the width their cells ask for instead of the
    // header's default minimum.
    table->horizontalHeader()->setMinimumSectionSize(5);
    const auto expectFitted = [&](const char *when) {
        const int rows = f.model()->rowCount();
        const int columns = f.model()->columnCount();
        QList<int> all;
        for (int column = 0; column < columns; ++column) {
            // One view per row, filled from row 0; each must read exactly what data() shows for
            // that cell.
            std::vector<QStringView> texts(static_cast<size_t>(rows));
            ASSERT_TRUE(f.model()->columnShowsPlainText(column));
            f.model()->copyDisplayTexts(column, 0, texts);
            for (int row = 0; row < rows; ++row)
                EXPECT_EQ(texts[size_t(row)].toString(), f.cell(row, column)) << when << " " << row << "," << column;
            all.append(column);
        }
        BRTTableViewExtensionCat::adjustWidthForTableColumns(*table, all);
        // The option is set up as the table's delegate sees it, so sizeHint gives the width each
        // cell asks for.
        QStyleOptionViewItem option;
        option.initFrom(table);
        option.font = table->font();
        option.widget = table;
        for (int column = 0; column < columns; ++column) {
            int widest = 0;
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = f.model()->index(row, column);
                widest = std::max(widest, table->itemDelegateForIndex(index)->sizeHint(option, index).width());
            }
            // A shown grid takes one more pixel per column: a widest cell of 80 gives a column of
            // 81.
            EXPECT_EQ(table->columnWidth(column), widest + (table->showGrid() ? 1 : 0)) << when << " column " << column;
        }
    };
    expectFitted("all rows");
    // The same checks run with the filter holding rows 3 and 1, and again once it is cleared.
    f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(3), f.document->rowArrays().at(1)});
    f.window->reloadData();
    expectFitted("filtered rows");

    f.document->setFilteredRowArrays(std::nullopt);
    f.window->reloadData();
    expectFitted("all rows again");
    f.window->resize(820, 200);
    f.window->show();
    QCoreApplication::processEvents();
    TestSupport::saveScreenshot(f.window->grab(), QStringLiteral("document-window-fitted.png"));
    f.window->hide();
}

// The window as it is drawn: moved and marked columns, selected rows, the
// duplicate rows bar (pictures in TABWRIGHT_SCREENSHOT_DIR).
TEST(CSVDocumentWindow, TheWindowShowsColumnsSelectionAndTheDuplicateRowsBar)
{
    Fixture f({{"Name", "Amount", "Town", "Note"},
               {"Ada", "12", "London", ""},
               {"Grace", "7.5", "Arlington"},
               {"Linus", "-3", "Helsinki", "kernel"},
               {"Ada", "12", "London", ""}});
    // Section 2 moved to the front makes the visible titles 3, 1, 2 and 4, with Town first.
    f.window->headerView()->moveSection(2, 0);
    f.window->setMarkedColumn(1);
    f.window->selectRowIndexes(IndexSet(IndexRange{1, 2}), false);
    f.window->resize(820, 360);
    f.window->show();
    QCoreApplication::processEvents();
    const QImage picture = f.window->grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(picture), QStringLiteral("document-window.png"));
    CSVTableView *table = f.window->tableView();
    CSVTableColumnHeaderView *header = f.window->headerView();
    // Maps a point in a child widget to the window, whose coordinates the grabbed picture uses.
    const auto inWindow = [&](const QWidget *widget, QPoint point) { return widget->mapTo(f.window, point); };

    // The moved column is shown first, its field unmoved.
    QStringList titles;
    for (int column = 0; column < f.model()->columnCount(); ++column)
        titles << f.model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{"3", "1", "2", "4"}));
    EXPECT_EQ(f.cell(3, 0), QStringLiteral("Helsinki"));
    // The marked column's header is tinted blue; the others are not.
    const auto headerPixel = [&](int column) {
        // Six points into the section and three down, inside its drawn background.
        return picture.pixelColor(inWindow(header->viewport(), QPoint(header->sectionViewportPosition(column) + 6, 3)));
    };
    // Blue at least 60 above red counts as the marked tint; an unmarked header keeps the two
    // within 20.
    EXPECT_GT(headerPixel(1).blue(), headerPixel(1).red() + 60);
    EXPECT_LT(std::abs(headerPixel(2).blue() - headerPixel(2).red()), 20);
    // Rows 2 and 3 carry the highlight, row 1 does not.
    const QColor highlight = table->palette().color(QPalette::Active, QPalette::Highlight);
    const auto cellPixel = [&](int row, int column) {
        const QRect cell = table->visualRect(f.model()->index(row, column));
        // Eight points in from the cell's right edge on its middle line, clear of the text at its
        // left.
        return picture.pixelColor(inWindow(table->viewport(), QPoint(cell.right() - 8, cell.center().y())));
    };
    const auto isHighlight = [&highlight](const QColor &pixel) {
        // A pixel counts as highlight when each channel is within 2 of the palette's highlight
        // colour.
        return std::abs(pixel.red() - highlight.red()) <= 2 && std::abs(pixel.green() - highlight.green()) <= 2
               && std::abs(pixel.blue() - highlight.blue()) <= 2;
    };
    EXPECT_TRUE(isHighlight(cellPixel(1, 0)));
    EXPECT_TRUE(isHighlight(cellPixel(2, 0)));
    EXPECT_FALSE(isHighlight(cellPixel(0, 0)));
    // The ruler numbers the rows beside the table; the status line counts.
    EXPECT_EQ(f.window->ruler()->geometry().right() + 1, table->geometry().left());
    EXPECT_EQ(f.window->statusLabelField()->text(), QStringLiteral("2 rows selected, 5 rows"));
    EXPECT_TRUE(f.window->duplicateRowsBar()->isHidden());

    f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(1), f.document->rowArrays().at(4)});
    f.document->setDisplayMode(CSVDisplayModeDuplicateRows);
    f.window->reloadData();
    QCoreApplication::processEvents();
    const QImage duplicates = f.window->grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(duplicates), QStringLiteral("document-window-duplicates.png"));
    // The yellow bar with its text lies over the table, which shows the two
    // duplicate rows.
    expectDuplicateRowsBarInPicture(duplicates, f.window);
    EXPECT_EQ(f.model()->rowCount(), 2);
    // After the move visible column 1 is the Name column, and row 4 copies row 1, so both
    // duplicate rows read Ada there.
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("Ada"));
    f.window->hide();
}

// The menu arrow: at the right end of every editable column's header, in
// the middle of its height; a column that cannot be edited has none.
TEST(CSVDocumentWindow, EveryEditableColumnShowsItsMenuArrowAtTheRightEndOfItsHeader)
{
    Fixture f({{"a", "b", "c"}});
    // Column 1 is made non-editable, so its header must show no arrow.
    f.document->tableColumns().at(1)->setEditable(false);
    f.window->resize(820, 200);
    f.window->show();
    QCoreApplication::processEvents();
    CSVTableColumnHeaderView *header = f.window->headerView();
    const QImage picture = header->viewport()->grab().toImage();
    const int arrowWidth = CSVTableColumnHeaderView::columnArrowImage().width();
    // The rows of the header holding dark pixels in the last `arrowWidth`
    // points of a column, as (first, last); (-1, -1) for none.
    const auto darkRows = [&](int column) {
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        int first = -1;
        int last = -1;
        for (int y = 0; y < picture.height(); ++y) {
            // The scan covers the last arrowWidth points of the section but stops one pixel short
            // of its right edge.
            for (int x = right - arrowWidth; x < right - 1; ++x) {
                // Any pixel with a grey value under 128 counts as dark.
                if (qGray(picture.pixel(x, y)) < 128) {
                    first = first < 0 ? y : first;
                    last = y;
                }
            }
        }
        return std::pair{first, last};
    };
    const struct
    {
        int column;
        bool arrow;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto &c : cases) {
        const auto [first, last] = darkRows(c.column);
        EXPECT_EQ(first >= 0, c.arrow) << "column " << c.column;
        // Centred dark rows make first plus last about the height: rows 8 to 13 in a header 21
        // high give 21, within 3.
        if (c.arrow)
            EXPECT_LE(std::abs((first + last) - picture.height()), 3) << "column " << c.column << ": in the middle";
    }

    // A click strictly inside the arrow's width, two points in from the
    // right edge, opens the column's menu; anywhere else it is the header's.
    qint64 menuFor = -1;
    f.window->setHeaderContextMenuHandler(
        [&menuFor](const CSVTableColumnPointer &, qint64 visibleIndex, const QPoint &) { menuFor = visibleIndex; });
    const struct
    {
        int column;
        int fromRight; // points left of the column's right edge
        bool opens;
    } clicks[] = {
        {0, 2 + arrowWidth / 2, true}, {0, 1, false}, {0, arrowWidth + 4, false},
        {1, 2 + arrowWidth / 2, false}, {2, 2 + arrowWidth / 2, true},
    };
    // Half the arrow's width plus two is inside the arrow; one point in lies right of it and
    // arrowWidth plus four lies left of it, so neither opens the menu, and column 1 has no arrow
    // to hit.
    for (const auto &c : clicks) {
        menuFor = -1;
        const int right = header->sectionViewportPosition(c.column) + header->sectionSize(c.column);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(right - c.fromRight, header->height() / 2));
        EXPECT_EQ(menuFor, c.opens ? c.column : -1) << "column " << c.column << ", " << c.fromRight << " from the right";
    }
    f.window->hide();
}

TEST(CSVDocumentWindow, SortingKeepsTheSelectedRowsAndShowsTheFirst)
{
    QList<QStringList> rows;
    // Rows k099 down to k000, padded to three digits so text order matches number order.
    for (int i = 99; i >= 0; --i)
        rows.append({QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0'))});
    Fixture f(rows);
    f.window->resize(400, 300);
    f.window->show();
    QApplication::processEvents();
    // k099 (first now) and k098: last and second-to-last once sorted.
    f.window->selectRowIndexes(IndexSet(IndexRange{0, 2}), false);
    // Reversing all rows stands in for a sort: k099 and k098 move from rows 0 and 1 to rows 99 and
    // 98.
    CSVRowArray sorted(f.document->rowArrays().crbegin(), f.document->rowArrays().crend());
    f.document->setRowsArrayUndoable(sorted);
    f.endStep();
    EXPECT_EQ(f.window->selectedRowIndexes(), IndexSet(IndexRange{98, 2}));
    EXPECT_EQ(f.cell(98, 0), QStringLiteral("k098"));
    CSVTableView *table = f.window->tableView();
    EXPECT_TRUE(table->viewport()->rect().intersects(table->visualRect(f.model()->index(98, 0))))
        << "the first selected row is scrolled into view";
    // Undo gives the old order back, and the same rows stay selected.
    f.document->undoManager()->undo();
    // The selection is checked straight after undo, without turning the event loop.
    EXPECT_EQ(f.window->selectedRowIndexes(), IndexSet(IndexRange{0, 2}));
}

TEST(CSVDocumentWindow, TheFontsDialogOpensOnTheTableFontAndASizeChangeKeepsTheStyle)
{
    Fixture f(QList<QStringList>{{"a", "b"}});
    // A family alias, as desktop settings name the application font: the
    // dialog lists only real families and their styles.
    f.window->setTableViewFont(QFont(QStringLiteral("Sans Serif"), 9));
    const QFontInfo before(f.window->tableViewFont());
    f.window->mainToolbar()->item(CSVMainToolbar::ShowFontsItem)->trigger();
    auto *dialog = f.window->findChild<QFontDialog *>();
    ASSERT_TRUE(dialog);
    // The dialog's font is compared through QFontInfo, which reports the family and style the
    // alias resolves to.
    EXPECT_EQ(QFontInfo(dialog->currentFont()).family(), before.family());
    EXPECT_EQ(QFontInfo(dialog->currentFont()).styleName(), before.styleName());
    EXPECT_EQ(dialog->currentFont().italic(), before.italic());

    // The size field: the one line edit that the user types into and that
    // holds the size.
    QLineEdit *sizeField = nullptr;
    for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
        if (!edit->isReadOnly() && edit->text() == QString::number(before.pointSize()))
            sizeField = edit;
    }
    ASSERT_TRUE(sizeField);
    // Setting the text alone applies the new size to the table at once, before the dialog is
    // accepted.
    sizeField->setText(QStringLiteral("21"));
    const QFontInfo after(f.window->tableViewFont());
    EXPECT_EQ(after.pointSize(), 21);
    EXPECT_EQ(after.styleName(), before.styleName());
    EXPECT_EQ(after.italic(), before.italic());
    EXPECT_EQ(after.weight(), before.weight());
    // Cancel gives the table its font back.
    dialog->reject();
    EXPECT_EQ(QFontInfo(f.window->tableViewFont()).pointSize(), before.pointSize());
}

TEST(CSVDocumentWindow, RowsAndColumnsTakeTheirSizesInOneStep)
{
    // The header's per-section announcements are skipped: what the table
    // shows must still follow the new sizes.
    QList<QStringList> rows;
    // 5000 rows by 60 columns, so per-section updates would be many.
    for (int i = 0; i < 5000; ++i)
        rows.append(QStringList(60, QStringLiteral("v%1").arg(i)));
    Fixture f(rows);
    f.document->tableColumns().at(7)->setWidth(90);
    // Column 7's width of 90 reaches the header only once the columns are reloaded from the
    // document.
    f.window->columnsReloaded();
    f.window->resize(800, 500);
    f.window->show();
    QApplication::processEvents();
    CSVTableView *table = f.window->tableView();
    const QHeaderView *columns = table->horizontalHeader();
    // Every other column keeps 200, so the header's length is 59 × 200 + 90 = 11 890.
    EXPECT_EQ(columns->sectionSize(0), 200);
    EXPECT_EQ(columns->sectionSize(7), 90);
    EXPECT_EQ(columns->sectionSize(59), 200);
    EXPECT_EQ(columns->length(), 59 * 200 + 90);
    EXPECT_EQ(table->columnViewportPosition(8) - table->columnViewportPosition(7), 90);

    for (const int points : {9, 24, 12}) {
        SCOPED_TRACE(points);
        const QFont font(QStringLiteral("Sans Serif"), points);
        f.window->setTableViewFont(font);
        QApplication::processEvents();
        // The height of an empty string drawn with the font, the line
        // editor's margin above and below it, and the grid line's pixel.
        const int height = int(std::ceil(QFontMetricsF(font).size(0, QString()).height())) + 2 + (table->showGrid() ? 1 : 0);
        // If an empty line is 14.2 high, ceil gives 15; two for the margins and one for a grid
        // make 18 for every row.
        EXPECT_EQ(table->rowHeight(0), height);
        EXPECT_EQ(table->rowHeight(4999), height);
        // All 5000 rows take that same height, so the header's length is 5000 times it.
        EXPECT_EQ(table->verticalHeader()->length(), 5000 * height);
        // The rows the viewport shows, and where the last one lies.
        EXPECT_EQ(table->rowAt(table->viewport()->height() - 1), (table->viewport()->height() - 1) / height);
        table->scrollToBottom();
        QApplication::processEvents();
        const QRect last = table->visualRect(f.model()->index(4999, 0));
        // The cell gives its last line to the grid.
        EXPECT_EQ(last.height() + (table->showGrid() ? 1 : 0), height);
        EXPECT_TRUE(table->viewport()->rect().contains(last));
        table->scrollToTop();
    }
}

// ---------------------------------------------------------------------------
// Keyboard editing

struct KeyStroke
{
    int key;
    QString text;
};

// The key code comes from the letter's offset from A, upper or lower case: 'x' gives Qt::Key_X
// with the text "x".
KeyStroke typed(char c)
{
    return {Qt::Key_A + (QChar::fromLatin1(c).toUpper().unicode() - 'A'), QString(QChar::fromLatin1(c))};
}

// F2 carries no text; Return, Tab and Escape carry the characters a keyboard sends with them.
const KeyStroke F2{Qt::Key_F2, {}};
const KeyStroke Return{Qt::Key_Return, QStringLiteral("\r")};
const KeyStroke Tab{Qt::Key_Tab, QStringLiteral("\t")};
const KeyStroke Escape{Qt::Key_Escape, QStringLiteral("\x1b")};

// A key goes where the keyboard focus is: the table, or its open editor.
void strike(CSVTableView *table, const KeyStroke &stroke)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : table;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, stroke.key, Qt::NoModifier, stroke.text);
        // Press and release are both sent, then the event loop turns so the table reacts before
        // the next key.
        QApplication::sendEvent(target, &event);
    }
    QCoreApplication::processEvents();
}

// Shows the window in front with the keyboard in its table.
void focusTable(CSVDocumentWindow *window)
{
    window->show();
    window->activateWindow();
    window->tableView()->setFocus();
    // The wait gives up after 2000 without failing the test itself.
    TestSupport::waitFor([window] { return window->tableView()->hasFocus(); }, 2000);
}

struct KeyboardCase
{
    const char *name;
    int startRow;
    QList<KeyStroke> keys;
    QString editedCell; // the text of the start cell afterwards
    int row, column;    // the current cell afterwards
    // Whether an editor is still open on the current cell afterwards.
    bool editing;
};

TEST(CSVDocumentWindow, KeyboardEditsTheCurrentCell)
{
    // Typing into a cell starts an edit that replaces its text, F2 edits after the text, and Tab
    // after an edit leaves an editor open on the next cell, unlike Tab with no edit.
    const KeyboardCase cases[] = {
        {"typing replaces, Return commits and moves down", 0, {typed('x'), Return}, "x", 1, 0, false},
        {"F2 edits after the text", 0, {F2, typed('y'), Return}, "r0y", 1, 0, false},
        {"Return edits, Return commits", 0, {Return, typed('z'), Return}, "z", 1, 0, false},
        {"Tab commits and moves right", 0, {typed('w'), Tab}, "w", 0, 1, true},
        {"Escape cancels", 0, {typed('q'), Escape}, "r0", 0, 0, false},
        {"Return on the last row stays there", 2, {typed('v'), Return}, "v", 2, 0, false},
        {"arrows move without editing", 0, {{Qt::Key_Down, {}}, {Qt::Key_Right, {}}}, "r0", 1, 1, false},
        {"Tab moves right without editing", 0, {Tab}, "r0", 0, 1, false},
    };
    for (const KeyboardCase &c : cases) {
        Fixture f(numberedRows(3));
        CSVTableView *table = f.window->tableView();
        focusTable(f.window);
        f.window->selectRowIndexes(IndexSet(c.startRow), false);
        ASSERT_EQ(table->currentIndex(), f.model()->index(c.startRow, 0)) << c.name;
        for (const KeyStroke &stroke : c.keys)
            strike(table, stroke);
        EXPECT_EQ(f.document->rowArrays().at(c.startRow)->field(0), c.editedCell) << c.name;
        EXPECT_EQ(table->currentIndex().row(), c.row) << c.name;
        EXPECT_EQ(table->currentIndex().column(), c.column) << c.name;
        // An index widget on the current cell is taken as an open editor.
        EXPECT_EQ(table->indexWidget(table->currentIndex()) != nullptr, c.editing) << c.name;
        // The keyboard keeps whole rows selected.
        EXPECT_EQ(f.window->selectedRowIndexes(), IndexSet(c.row)) << c.name;
        f.window->hide();
    }
    // Leaving the editor another way commits where it is.
    Fixture f(numberedRows(3));
    CSVTableView *table = f.window->tableView();
    focusTable(f.window);
    f.window->selectRowIndexes(IndexSet(0), false);
    strike(table, typed('k'));
    f.window->searchField()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.document->rowArrays().at(0)->field(0), QStringLiteral("k"));
    EXPECT_EQ(table->currentIndex().row(), 0);
    f.window->hide();
}

// A cell reached with Tab or Shift+Tab over filled cells takes the typed
// text in place of its own, as one reached with the arrow keys does.
TEST(CSVDocumentWindow, TypingIntoACellReachedWithTabReplacesItsText)
{
    const KeyStroke Backtab{Qt::Key_Backtab, {}};
    // First case: x, then Tab opens column 1 with b0 selected, so y replaces it and z follows,
    // giving "yz". Second: two Tabs reach column 2 without editing, w replaces c0, Shift+Tab
    // commits it and y replaces b0.
    const struct
    {
        const char *name;
        QList<KeyStroke> keys;
        QStringList row;
    } cases[] = {
        {"Tab while editing", {typed('x'), Tab, typed('y'), typed('z'), Tab, typed('w'), Return}, {"x", "yz", "w"}},
        {"Shift+Tab while editing", {Tab, Tab, typed('w'), Backtab, typed('y'), Return}, {"r0", "y", "w"}},
        {"Tab without editing", {Tab, typed('y'), Return}, {"r0", "y", "c0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(numberedRows(2));
        CSVTableView *table = f.window->tableView();
        focusTable(f.window);
        f.window->selectRowIndexes(IndexSet(0), false);
        for (const KeyStroke &stroke : c.keys)
            strike(table, stroke);
        EXPECT_EQ(f.document->rowArrays().at(0)->fields(), c.row);
        f.window->hide();
    }
    // The row's refresh after the edit Tab committed leaves the next cell's
    // editor as it is: its text still selected.
    Fixture f(numberedRows(2));
    CSVTableView *table = f.window->tableView();
    focusTable(f.window);
    f.window->selectRowIndexes(IndexSet(0), false);
    strike(table, typed('x'));
    strike(table, Tab);
    auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(f.model()->index(0, 1)));
    ASSERT_NE(editor, nullptr);
    // Changing another field of the same row refreshes that row, which must leave the open editor
    // as it is.
    f.document->setStringValueToRowArrayWithColumn(QStringLiteral("elsewhere"), f.document->rowArrays().at(0), 2);
    QCoreApplication::processEvents();
    // b0 still selected shows the editor kept its state through the refresh.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("b0"));
    EXPECT_EQ(f.cell(0, 2), QStringLiteral("elsewhere"));
    // A changed value of the edited cell itself still reaches the editor.
    f.document->setStringValueToRowArrayWithColumn(QStringLiteral("new"), f.document->rowArrays().at(0), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->text(), QStringLiteral("new"));
    f.window->hide();
}

TEST(CSVDocumentWindow, TheCurrentCellHasAFocusFrameInsideItsSelectedRow)
{
    Fixture f(numberedRows(3));
    CSVTableView *table = f.window->tableView();
    f.window->resize(600, 240);
    focusTable(f.window);
    f.window->selectRowIndexes(IndexSet(1), false);
    // NoUpdate moves the current cell to column 1 without changing which row is selected.
    table->selectionModel()->setCurrentIndex(f.model()->index(1, 1), QItemSelectionModel::NoUpdate);
    ASSERT_TRUE(table->hasFocus());
    const QImage picture = table->viewport()->grab().toImage();
    const QRect frame = table->focusFrameRect();
    // The frame is the cell's rectangle less its last pixel column and row.
    ASSERT_EQ(frame, table->visualRect(f.model()->index(1, 1)).adjusted(0, 0, -1, -1));
    const QColor highlight = table->palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(table->focusFrameColor(), table->palette().color(QPalette::Active, QPalette::HighlightedText));
    EXPECT_NE(table->focusFrameColor(), highlight);
    // The frame's edges are drawn; the cell's middle and its neighbour keep
    // the row's highlight.
    const int middle = frame.center().y();
    // One pixel inside the left, right and top edges must each be the frame colour.
    EXPECT_EQ(picture.pixelColor(frame.left() + 1, middle), table->focusFrameColor());
    EXPECT_EQ(picture.pixelColor(frame.right() - 1, middle), table->focusFrameColor());
    EXPECT_EQ(picture.pixelColor(frame.center().x(), frame.top() + 1), table->focusFrameColor());
    const QRect neighbour = table->visualRect(f.model()->index(1, 0));
    // Four points in from the neighbouring cell's right edge still shows the row's highlight.
    EXPECT_EQ(picture.pixelColor(neighbour.right() - 4, middle), highlight);
    TestSupport::saveScreenshot(f.window->grab(), QStringLiteral("document-window-focus-frame.png"));
    f.window->hide();
}

// ---------------------------------------------------------------------------
// Cells whose text does not show whole

TEST(CSVDocumentWindow, CutOffCellsShowTheirWholeTextInAToolTip)
{
    Fixture f({{"short", "a text far too long to fit into the narrow column it was put in", "one\r\ntwo\nthree"}});
    CSVTableView *table = f.window->tableView();
    table->setColumnWidth(0, 120);
    table->setColumnWidth(1, 120);
    table->setColumnWidth(2, 300);
    f.window->resize(700, 200);
    f.window->show();
    QCoreApplication::processEvents();

    // Line breaks show as return signs; editing keeps them.
    EXPECT_EQ(f.cell(0, 2), QStringLiteral("one\u21B5two\u21B5three"));
    f.document->tableColumnSetTitle(f.document->tableColumns().at(2), QStringLiteral("two\nlines"));
    EXPECT_EQ(f.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("two\u21B5lines"));
    // The edit role returns the field as stored, CR LF and LF unchanged.
    EXPECT_EQ(f.model()->index(0, 2).data(Qt::EditRole).toString(), QStringLiteral("one\r\ntwo\nthree"));

    // Column 0's text fits in 120 and column 1's does not; column 2 has room in 300 yet counts as
    // cut off, and its tip breaks the lines with <br>.
    const struct
    {
        int column;
        bool cutOff;
        QString tip;
    } cases[] = {
        {0, false, {}},
        {1, true, QStringLiteral("a text far too long to fit into the narrow column it was put in")},
        {2, true, QStringLiteral("one<br>two<br>three")},
    };
    for (const auto &c : cases) {
        const QModelIndex index = f.model()->index(0, c.column);
        EXPECT_EQ(table->isCellTextCutOff(index), c.cutOff) << c.column;
        const QPoint position = table->visualRect(index).center();
        // A ToolTip help event at the cell's centre, as hovering sends.
        QHelpEvent help(QEvent::ToolTip, position, table->viewport()->mapToGlobal(position));
        QApplication::sendEvent(table->viewport(), &help);
        if (c.cutOff) {
            EXPECT_TRUE(QToolTip::isVisible()) << c.column;
            EXPECT_TRUE(QToolTip::text().contains(c.tip)) << QToolTip::text().toStdString();
        } else {
            EXPECT_FALSE(QToolTip::isVisible()) << c.column;
        }
    }
    // Markup in a field is shown as written.
    f.document->setStringValueToRowArrayWithColumn(QStringLiteral("<b>bold</b> and a long tail that is cut off"),
                                                   f.document->rowArrays().at(0), 0);
    QCoreApplication::processEvents();
    const QPoint position = table->visualRect(f.model()->index(0, 0)).center();
    QHelpEvent help(QEvent::ToolTip, position, table->viewport()->mapToGlobal(position));
    QApplication::sendEvent(table->viewport(), &help);
    // The tip escapes the field's markup, so the tags show as text and are not applied.
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("&lt;b&gt;bold&lt;/b&gt;"))) << QToolTip::text().toStdString();
    // The tip is hidden before the window closes.
    QToolTip::hideText();
    f.window->hide();
}

// Fit All Columns: the cells decide a column's width, also when its title
// is longer; the title is then cut.
TEST(CSVDocumentWindow, FittedColumnsTakeTheWidthOfTheirCells)
{
    Fixture f({{"a", "a cell wider than its title, by far", "a"}});
    f.document->tableColumnSetTitle(f.document->tableColumns().at(0), QStringLiteral("A long column title"));
    f.document->tableColumnSetTitle(f.document->tableColumns().at(2), QStringLiteral("c"));
    f.window->performAction(QStringLiteral("adjustWidthForAllTableColumns"));
    CSVTableColumnHeaderView *header = f.window->headerView();
    const QFontMetrics metrics(header->font());
    // Column 0's title is wider than its one-letter cells, yet the fitted section is narrower than
    // the title.
    EXPECT_LT(header->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("A long column title")));
    EXPECT_GT(header->sectionSize(1), metrics.horizontalAdvance(QStringLiteral("a cell wider than its title")));
    // Two columns of one-letter cells fit alike, whatever their titles.
    EXPECT_EQ(header->sectionSize(0), header->sectionSize(2));
    // The fitted widths are also stored on the document's columns.
    for (int column = 0; column < 3; ++column)
        EXPECT_EQ(f.document->tableColumns().at(column)->width(), header->sectionSize(column)) << column;
}

// Add Row: the new row is the only one selected, the current one, and in
// sight, however far down it is.
TEST(CSVDocumentWindow, AddRowSelectsAndShowsTheNewRowAlone)
{
    Fixture f(numberedRows(200));
    CSVTableView *table = f.window->tableView();
    f.window->resize(600, 300);
    f.window->show();
    // Rows 2 to 4 are selected beforehand, so Add Row has to replace that selection, not extend
    // it.
    f.window->selectRowIndexes(IndexSet(IndexRange{2, 3}), false);
    f.window->mainToolbar()->item(QStringLiteral("AddRow"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(f.model()->rowCount(), 201);
    EXPECT_EQ(f.window->selectedRowIndexes(), IndexSet(200));
    EXPECT_EQ(table->currentIndex().row(), 200);
    // Row 200 lies far below a window 300 high, so the table must have scrolled to it.
    EXPECT_TRUE(table->viewport()->rect().contains(table->visualRect(f.model()->index(200, 0))));
    f.window->hide();
}

// After Add Row typing goes into the new row's first cell, wherever the
// current cell stood before, or when there was none.
TEST(CSVDocumentWindow, TypingAfterAddRowFillsTheNewRowsFirstCell)
{
    // -1 starts with no current cell; 2 puts the current cell in the last column of the first row.
    for (const int currentColumn : {-1, 2}) {
        SCOPED_TRACE(currentColumn);
        Fixture f(numberedRows(2));
        CSVTableView *table = f.window->tableView();
        focusTable(f.window);
        if (currentColumn >= 0)
            table->selectionModel()->setCurrentIndex(f.model()->index(0, currentColumn), QItemSelectionModel::NoUpdate);
        else
            table->selectionModel()->clearCurrentIndex();
        f.window->mainToolbar()->item(QStringLiteral("AddRow"))->trigger();
        QCoreApplication::processEvents();
        strike(table, typed('n'));
        strike(table, Return);
        ASSERT_EQ(f.document->rowArrays().size(), 3);
        // The new row has one field per column: n in the first and the rest empty.
        EXPECT_EQ(f.document->rowArrays().at(2)->fields(), QStringList({"n", "", ""}));
        f.window->hide();
    }
}

} // namespace

TEST(CSVDocumentWindow, AHugeCellIsDrawnAndFittedFromABoundedPrefix)
{
    // 31 457 280 letters, then a second line.
    const QString huge = QString(30 * 1024 * 1024, u'x') + QStringLiteral("\nend");
    Fixture f({{QStringLiteral("short"), huge}});
    const QModelIndex cell = f.model()->index(0, 1);
    const QString shown = cell.data(Qt::DisplayRole).toString();
    // The shown text is at most MaximumLength characters plus the ellipsis.
    EXPECT_LE(shown.size(), CellDisplayText::MaximumLength + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("xxxx")) && shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(cell.data(Qt::EditRole).toString().size(), huge.size()) << "the editor gets the whole text";
    QStringView fitted[1];
    f.model()->copyDisplayTexts(1, 0, fitted);
    // Fitting gets the prefix without the ellipsis: exactly MaximumLength characters.
    EXPECT_EQ(fitted[0].size(), CellDisplayText::MaximumLength);

    // Drawing and fitting go through the same bounded text.
    f.window->resize(600, 300);
    f.window->show();
    EXPECT_FALSE(f.window->grab().isNull());
    BRTTableViewExtensionCat::adjustWidthForTableColumns(*f.window->tableView(), {1});
    // The fitted huge column comes out wider than the column holding "short".
    EXPECT_GT(f.window->tableView()->columnWidth(1), f.window->tableView()->columnWidth(0));

    // A surrogate pair is never cut in half.
    const QString pairs = QString(CellDisplayText::MaximumLength - 1, u'a') + QStringLiteral("\U0001F600\U0001F600");
    // MaximumLength - 1 letters put the limit inside the first emoji's surrogate pair, so the
    // shown part stops before that emoji, at MaximumLength - 1.
    EXPECT_EQ(CellDisplayText::shownPart(pairs).size(), CellDisplayText::MaximumLength - 1);
}

namespace {

// Qt's row header keeps an entry per row: a window of many rows is made with
// the first step's and takes the rest a step per turn of the event loop, while
// the ruler, the keys and a change of the rows already go by all of them.
TEST(CSVDocumentWindow, ATableOfManyRowsTakesItsRowsInStepsWithoutShowingIt)
{
    constexpr int kRows = 1000;
    constexpr int kStep = 100;
    // With 100 rows per step the header takes 100 rows when the window is made and the rest on
    // later turns; the guard puts the default back however the test ends.
    RowSectionsInSteps::setRowsPerStep(kStep);
    const auto restoreStep = qScopeGuard([] { RowSectionsInSteps::setRowsPerStep(RowSectionsInSteps::DefaultRowsPerStep); });
    const struct
    {
        const char *name;
        std::function<void(Fixture &)> act; // while the header holds only the first step
        int rowsAfter;
        int currentRow; // -1: not looked at; -2: past the first step
    } cases[] = {
        {"left to the event loop", [](Fixture &) {}, kRows, -1},
        {"a row removed", [](Fixture &f) { f.document->removeCSVRowsAtIndexes(IndexSet(kStep + 5)); }, kRows - 1, -1},
        {"the last row made current and shown",
         [](Fixture &f) {
             CSVTableView *table = f.window->tableView();
             table->setCurrentIndex(f.model()->index(kRows - 1, 0));
             table->scrollTo(table->currentIndex());
         },
         kRows, kRows - 1},
        {"Ctrl+End pressed",
         [](Fixture &f) {
             CSVTableView *table = f.window->tableView();
             table->setCurrentIndex(f.model()->index(0, 0));
             QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
         },
         kRows, kRows - 1},
        {"Page Down pressed at the last row the header holds",
         [](Fixture &f) {
             CSVTableView *table = f.window->tableView();
             table->setCurrentIndex(f.model()->index(kStep - 1, 0));
             QTest::keyClick(table, Qt::Key_PageDown);
         },
         kRows, -2},
    };
    for (const auto &c : cases) {
        Fixture f(numberedRows(kRows));
        QHeaderView *rows = f.window->tableView()->verticalHeader();
        EXPECT_EQ(rows->count(), kStep) << c.name << ": rows the header took while the window was made";
        f.window->resize(600, 400);
        f.window->show();
        // The ruler's thickness is read before acting, to check it does not change as the
        // remaining rows arrive.
        const qreal rulerWidth = f.window->ruler()->ruleThickness();
        c.act(f);
        // Page Down only has to get past row 99, not to any particular row.
        if (c.currentRow == -2) {
            EXPECT_GT(f.window->tableView()->currentIndex().row(), kStep - 1) << c.name << ": past the first step";
        } else if (c.currentRow >= 0) {
            EXPECT_EQ(rows->count(), kRows) << c.name;
            EXPECT_EQ(f.window->tableView()->currentIndex().row(), c.currentRow) << c.name;
            EXPECT_TRUE(f.window->tableView()->viewport()->rect().intersects(
                f.window->tableView()->visualRect(f.window->tableView()->currentIndex())))
                << c.name;
        }
        // The event loop turns at most 100 times for the header to take the rest of the rows.
        for (int turns = 0; rows->count() < c.rowsAfter && turns < 100; ++turns)
            QCoreApplication::processEvents();
        EXPECT_EQ(rows->count(), c.rowsAfter) << c.name;
        // Every section keeps the default height, so the length is the count times the default
        // size.
        EXPECT_EQ(rows->length(), c.rowsAfter * rows->defaultSectionSize()) << c.name;
        EXPECT_EQ(f.window->ruler()->lineCount(), quint64(c.rowsAfter)) << c.name;
        EXPECT_EQ(f.window->ruler()->ruleThickness(), rulerWidth) << c.name << ": the ruler's width stays";
        f.window->close();
    }
}

TEST(CSVDocumentWindowValidation, MenusValidateAsTheyOpenAndShortcutsAsTheyRunNotOnFocusChanges)
{
    // With a thousand windows open, each validating on every focus change
    // (and asking the clipboard each time) froze the application. The
    // keyboard moving between the table and a field of one window brings
    // that window's Edit keys up to date, and no other window's.
    Fixture f(numberedRows(3));
    Fixture other(numberedRows(2));
    f.window->show();
    other.window->show();
    other.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.window));
    int asked = 0;
    bool allowed = true;
    // The validator counts each time paste is asked about and answers with `allowed`.
    f.window->setActionValidator(QStringLiteral("paste"), [&](qint64) {
        ++asked;
        return allowed;
    });
    // The count is reset here, so only the focus changes below can add to it.
    asked = 0;
    for (int i = 0; i < 5; ++i) {
        other.window->searchField()->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), other.window->searchField());
        other.window->tableView()->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), other.window->tableView());
    }
    EXPECT_EQ(asked, 0) << "focus changes in another window";
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window));

    QMenu *edit = f.window->documentMenu(QStringLiteral("Edit"));
    // Emitting aboutToShow is what opening the menu does, and it must validate the Edit items.
    emit edit->aboutToShow();
    EXPECT_GT(asked, 0) << "the menu about to open";

    // The item stays enabled from the last validation; its shortcut is
    // decided again when it runs.
    QAction *paste = edit->findChild<QAction *>(QStringLiteral("paste"));
    ASSERT_NE(paste, nullptr);
    ASSERT_TRUE(paste->isEnabled());
    // One tab-separated line on the clipboard, so a paste adds exactly one row.
    QGuiApplication::clipboard()->setText(QStringLiteral("p\tq\n"));
    const qsizetype rows = f.document->rowArrays().size();
    // With the validator refusing, the item stays enabled from the last validation, but running it
    // changes nothing.
    allowed = false;
    paste->trigger();
    EXPECT_EQ(f.document->rowArrays().size(), rows) << "refused when run";
    allowed = true;
    paste->trigger();
    EXPECT_EQ(f.document->rowArrays().size(), rows + 1);
}

} // namespace

// Columns that come into selected rows join them: the rows stay whole, each
// run of them held as one range (pieces would be read back row by row,
// which over a scattered selection of many rows costs a pass per row).
TEST(CSVDocumentWindow, ColumnsThatComeJoinTheSelectedRowsWhole)
{
    const struct
    {
        const char *name;
        qint64 at;
    } cases[] = {
        {"first", 0},
        {"between", 1},
        {"last", 3},
    };
    for (const auto &c : cases) {
        Fixture f(numberedRows(6));
        IndexSet rows;
        // Rows 1, 3 and 4 form two runs: row 1 alone, and rows 3 to 4.
        for (qint64 row : {1, 3, 4})
            rows.addIndex(row);
        f.window->selectRowIndexes(rows, false);
        // One column named n, 80 wide, inserted at visible index 0, 1 or 3: first, between, or
        // after the three columns.
        f.document->insertTableColumnsAtIndex(
            {CSVTableColumn::tableColumnWithNameIdentifierWidthContentAlignment(QStringLiteral("n"), QString(), 80, 0)},
            c.at, false);
        f.endStep();
        ASSERT_EQ(f.model()->columnCount(), 4) << c.name;
        EXPECT_EQ(f.window->selectedRowIndexes(), rows) << c.name;
        const QItemSelectionModel *selection = f.window->tableView()->selectionModel();
        // Every cell of a selected row, the new column's included, must be selected, and no cell
        // of any other row.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(selection->isSelected(f.model()->index(row, column)), rows.containsIndex(row))
                    << c.name << " row " << row << " column " << column;
        EXPECT_EQ(selection->selection().size(), 2) << c.name; // rows 1, and 3 to 4
    }
}
