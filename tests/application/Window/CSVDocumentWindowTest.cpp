#include "CSVDocumentWindow.h"

#include "../Document/DocumentWithFields.h"
#include "ApplicationDefaults.h"
#include "BRTTableViewExtensionCat.h"
#include "BRTContainerBox.h"
#include "CSVMainToolbar.h"
#include "CSVRulesManager.h"
#include "CSVTableModel.h"
#include "CSVTableView.h"
#include "StringsTable.h"
#include "TestSupport.h"
#include "UndoManager.h"
#include "UserDefaults.h"

#include <QAction>
#include <QHeaderView>
#include <QApplication>
#include <QBuffer>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A document of the given rows; the window belongs to it.
struct Fixture
{
    std::unique_ptr<CSVDocument> document;
    CSVDocumentWindow *window = nullptr;

    explicit Fixture(const QList<QStringList> &fields)
    {
        CSVRulesManager::initialize();
        registerCellColorPreferenceDefaults();
        document = documentWithFields(fields);
        window = CSVDocumentWindow::makeWindowForDocument(document.get());
    }
    CSVTableModel *model() const { return window->tableModel(); }
    QString cell(int row, int column) const { return model()->index(row, column).data().toString(); }
    void endStep() const
    {
        document->undoManager()->closeEventGroup();
        QCoreApplication::processEvents();
    }
};

QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("r%1").arg(i), QStringLiteral("b%1").arg(i), QStringLiteral("c%1").arg(i)});
    return rows;
}

QString firstFields(const CSVRowArray &rows)
{
    QStringList labels;
    for (const CSVRowPointer &row : rows)
        labels.append(row->field(0));
    return labels.join(' ');
}

TEST(CSVDocumentWindow, ShortRowShowsUndefinedContentOnTheEmptyCellColour)
{
    Fixture f({{"a", "b", "c", "d"}, {"x", "y"}});
    ASSERT_EQ(f.model()->columnCount(), 4);
    EXPECT_EQ(f.cell(1, 1), QStringLiteral("y"));
    EXPECT_EQ(f.cell(1, 2), localizedString(QStringLiteral("LSUndefinedContent")));
    EXPECT_EQ(f.cell(1, 3), localizedString(QStringLiteral("LSUndefinedContent")));
    // Editing sees an empty field, not the placeholder.
    EXPECT_EQ(f.model()->index(1, 3).data(Qt::EditRole).toString(), QString());

    const QColor empty = CSVRulesManager::sharedManager()->emptyCellColor();
    const QVariant background = f.model()->index(1, 3).data(Qt::BackgroundRole);
    ASSERT_TRUE(background.isValid());
    EXPECT_EQ(background.value<QBrush>().color(), empty);

    // With the switch off no cell draws a background.
    UserDefaults::standardUserDefaults()->setBoolForKey(false, TBWDefaultDrawCellBackgroundColorKey);
    EXPECT_FALSE(f.model()->index(1, 3).data(Qt::BackgroundRole).isValid());
    UserDefaults::standardUserDefaults()->removeObjectForKey(TBWDefaultDrawCellBackgroundColorKey);
    EXPECT_TRUE(f.model()->index(1, 3).data(Qt::BackgroundRole).isValid());
}

TEST(CSVDocumentWindow, UnmatchedColourWithZeroAlphaDrawsNoBackground)
{
    Fixture f({{"plain text"}});
    const QColor other = CSVRulesManager::sharedManager()->colorMatchingString(QStringLiteral("plain text"));
    const QVariant background = f.model()->index(0, 0).data(Qt::BackgroundRole);
    EXPECT_EQ(background.isValid(), other.alpha() != 0);
}

TEST(CSVDocumentWindow, CellEditIsOneUndoableStepNamedDataEdited)
{
    Fixture f(numberedRows(3));
    ASSERT_TRUE(f.model()->setData(f.model()->index(1, 2), QStringLiteral("new")));
    f.endStep();
    EXPECT_EQ(f.document->rowArrays().at(1)->field(2), QStringLiteral("new"));
    EXPECT_EQ(f.cell(1, 2), QStringLiteral("new"));
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString(QStringLiteral("LSUDDataEdited")));
    f.document->undoManager()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.cell(1, 2), QStringLiteral("c1"));
}

TEST(CSVDocumentWindow, ReadOnlyDocumentAllowsNoEditNoColumnDragNoToolbarItem)
{
    Fixture f(numberedRows(3));
    f.window->setActionHandler(QStringLiteral("addNewRow"), [](qint64) {});
    f.document->setIsEditable(false);
    f.window->updateUI();
    EXPECT_FALSE(f.model()->flags(f.model()->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.model()->setData(f.model()->index(0, 0), QStringLiteral("x")));
    EXPECT_FALSE(f.window->headerView()->sectionsMovable());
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
    EXPECT_EQ(identifiers.join(','), QStringLiteral("1,2,0"));
    // The header shows the model's order; no field moved in the rows.
    EXPECT_EQ(f.window->headerView()->logicalIndex(2), 2);
    EXPECT_EQ(f.cell(0, 2), QStringLiteral("r0"));
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("b0"));
    EXPECT_EQ(f.document->rowArrays().at(0)->field(0), QStringLiteral("r0"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(f.document->writeToDeviceWithExportPreset(buffer, *f.document->exportPreset(), nullptr));
    EXPECT_TRUE(buffer.data().startsWith("b0,c0,r0")) << buffer.data().constData();

    // One undo step puts it back, and undo's own move adds no step.
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString(QStringLiteral("LSUDColumnMoved")));
    f.document->undoManager()->undo();
    f.endStep();
    EXPECT_EQ(f.cell(0, 0), QStringLiteral("r0"));
    EXPECT_EQ(f.document->tableColumns().at(0)->identifier(), QStringLiteral("0"));
    EXPECT_FALSE(f.document->undoManager()->canUndo());
    EXPECT_TRUE(f.document->undoManager()->canRedo());
}

TEST(CSVDocumentWindow, RemovedColumnLeavesTheFieldsAndUndoBringsItBack)
{
    Fixture f(numberedRows(2));
    const CSVTableColumnPointer middle = f.document->tableColumns().at(1);
    f.document->removeTableColumn(middle);
    f.endStep();
    ASSERT_EQ(f.model()->columnCount(), 2);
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
    dragged.addIndexesInRange({2, 2});
    ASSERT_TRUE(f.window->beginRowDrag(dragged));
    EXPECT_FALSE(f.window->validateRowDrop(3)); // onto a dragged row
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
    EXPECT_FALSE(f.window->beginRowDrag(IndexSet(0)));
    f.document->setFilteredRowArrays(std::nullopt);
    f.document->setIsEditable(false);
    EXPECT_FALSE(f.window->beginRowDrag(IndexSet(0)));

    Fixture single(numberedRows(1));
    EXPECT_FALSE(single.window->beginRowDrag(IndexSet(0)));
}

TEST(CSVDocumentWindow, RefreshesKeepTheSelectionAndNeverResetTheModel)
{
    Fixture f(numberedRows(6));
    int resetCount = 0;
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
    f.window->selectRowIndexes(IndexSet(IndexRange{0, 2}), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.window->statusLabelField()->text(), QStringLiteral("2 rows selected, 5 rows"));

    const CSVRowArray duplicates{f.document->rowArrays().at(1), f.document->rowArrays().at(3)};
    f.document->setFilteredRowArrays(duplicates);
    f.document->setDisplayMode(CSVDisplayModeDuplicateRows);
    f.window->reloadData();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.model()->rowCount(), 2);
    EXPECT_EQ(f.cell(1, 0), QStringLiteral("r3"));
    EXPECT_FALSE(f.window->duplicateRowsBar()->isHidden());
    EXPECT_FALSE(f.window->searchField()->isEnabled());
    EXPECT_EQ(f.window->statusLabelField()->text(), QStringLiteral("2 rows selected, 2 of 5 rows"));
}

TEST(CSVDocumentWindow, CommandsAreEnabledByTheTableAndRunByName)
{
    Fixture f(numberedRows(3));
    qint64 ranWithTag = -1;
    QAction *remove = f.window->addCommand(QStringLiteral("Rows"), QStringLiteral("removeSelectedRows"),
                                           QStringLiteral("Remove"), [&](qint64 tag) { ranWithTag = tag; }, 0);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(f.window->documentMenu(QStringLiteral("Rows"))->actions().contains(remove));
    EXPECT_FALSE(remove->isEnabled());
    f.window->selectRowIndexes(IndexSet(1), false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(remove->isEnabled());
    f.window->mainToolbar()->item(QStringLiteral("RemoveRow"))->trigger();
    EXPECT_EQ(ranWithTag, 0);

    // The title editor turns every command off.
    QWidget editor;
    f.window->setAttachedWindow(&editor);
    EXPECT_FALSE(remove->isEnabled());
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
        EXPECT_EQ(f.window->mainToolbar()->itemIdentifiers(), CSVMainToolbar::defaultItemIdentifiers());
        f.window->mainToolbar()->setItemIdentifiers({QStringLiteral("SearchFilter"), QStringLiteral("AddRow")});
    }
    Fixture g(numberedRows(1));
    EXPECT_EQ(g.window->mainToolbar()->itemIdentifiers(),
              (QStringList{QStringLiteral("SearchFilter"), QStringLiteral("AddRow")}));
    UserDefaults::standardUserDefaults()->removeObjectForKey(CSVMainToolbar::ConfigurationKey);
}

TEST(CSVDocumentWindow, ColumnSelectionFromTheHeaderIsNotARowSelection)
{
    Fixture f(numberedRows(4));
    f.window->selectColumnIndexes(IndexSet(1), false);
    EXPECT_EQ(f.window->selectedColumnIndexes(), IndexSet(1));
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
    const QPointF centre(header->sectionViewportPosition(1) + header->sectionSize(1) / 3, header->height() / 2);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, centre, header->viewport()->mapToGlobal(centre), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
    EXPECT_EQ(f.window->selectedColumnIndexes(), IndexSet(1));
    EXPECT_TRUE(f.window->selectedRowIndexes().isEmpty());
    EXPECT_TRUE(f.window->validateAction(QStringLiteral("convertColumnContent"), 0));
    EXPECT_TRUE(f.window->validateAction(QStringLiteral("removeSelectedColumns"), 0));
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
    table->horizontalHeader()->setMinimumSectionSize(5);
    const auto expectFitted = [&](const char *when) {
        const int rows = f.model()->rowCount();
        const int columns = f.model()->columnCount();
        QList<int> all;
        for (int column = 0; column < columns; ++column) {
            std::vector<QStringView> texts(static_cast<size_t>(rows));
            ASSERT_TRUE(f.model()->columnShowsPlainText(column));
            f.model()->copyDisplayTexts(column, 0, texts);
            for (int row = 0; row < rows; ++row)
                EXPECT_EQ(texts[size_t(row)].toString(), f.cell(row, column)) << when << " " << row << "," << column;
            all.append(column);
        }
        BRTTableViewExtensionCat::adjustWidthForTableColumns(*table, all);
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
            EXPECT_EQ(table->columnWidth(column), widest + (table->showGrid() ? 1 : 0)) << when << " column " << column;
        }
    };
    expectFitted("all rows");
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

// A picture of the window to look at (TABWRIGHT_SCREENSHOT_DIR).
TEST(CSVDocumentWindow, Screenshot)
{
    Fixture f({{"Name", "Amount", "Town", "Note"},
               {"Ada", "12", "London", ""},
               {"Grace", "7.5", "Arlington"},
               {"Linus", "-3", "Helsinki", "kernel"},
               {"Ada", "12", "London", ""}});
    f.window->headerView()->moveSection(2, 0);
    f.window->setMarkedColumn(1);
    f.window->selectRowIndexes(IndexSet(IndexRange{1, 2}), false);
    f.window->resize(820, 360);
    f.window->show();
    QCoreApplication::processEvents();
    TestSupport::saveScreenshot(f.window->grab(), QStringLiteral("document-window.png"));

    f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(1), f.document->rowArrays().at(4)});
    f.document->setDisplayMode(CSVDisplayModeDuplicateRows);
    f.window->reloadData();
    QCoreApplication::processEvents();
    TestSupport::saveScreenshot(f.window->grab(), QStringLiteral("document-window-duplicates.png"));
    f.window->hide();
}

TEST(CSVDocumentWindowTest, SortingKeepsTheSelectedRowsAndShowsTheFirst)
{
    QList<QStringList> rows;
    for (int i = 99; i >= 0; --i)
        rows.append({QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0'))});
    Fixture f(rows);
    f.window->resize(400, 300);
    f.window->show();
    QApplication::processEvents();
    // k099 (first now) and k098: last and second-to-last once sorted.
    f.window->selectRowIndexes(IndexSet(IndexRange{0, 2}), false);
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
    EXPECT_EQ(f.window->selectedRowIndexes(), IndexSet(IndexRange{0, 2}));
}

TEST(CSVDocumentWindowTest, TheFontsDialogOpensOnTheTableFontAndASizeChangeKeepsTheStyle)
{
    Fixture f(QList<QStringList>{{"a", "b"}});
    // A family alias, as desktop settings name the application font: the
    // dialog lists only real families and their styles.
    f.window->setTableViewFont(QFont(QStringLiteral("Sans Serif"), 9));
    const QFontInfo before(f.window->tableViewFont());
    f.window->mainToolbar()->item(CSVMainToolbar::ShowFontsItem)->trigger();
    auto *dialog = f.window->findChild<QFontDialog *>();
    ASSERT_TRUE(dialog);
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

} // namespace
