/*
 * Exercises CSVDocument's row, cell and column editing primitives through its undo manager,
 * together with a RecordingDocumentDisplay that logs each call the document makes on its display.
 * A typical test builds a document of labelled rows with documentWithRows, applies a change, and
 * closes the undo group with endStep so that the change forms one undo step. It then checks row
 * labels, row object identity, the filtered list and the display log. Batch calls such as
 * removeCSVRows, replaceCSVRowsWithCSVRows and setStringValues are compared against the same
 * changes made one at a time. Cell edits reach the display only after
 * QCoreApplication::processEvents, so tests that expect rowsChanged spin the event loop first.
 */
#include "tabwright/application/Document/CSVDocument.h"

#include "tabwright/platform/ProgrammerError.h"
#include "RecordingDocumentDisplay.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <functional>

#include <gtest/gtest.h>

#include <functional>

using namespace tabwright;

namespace {

// A document of rows "r0" ... "r<n-1>", each with a second field "x".
std::unique_ptr<CSVDocument> documentWithRows(int count)
{
    // Two fields per row give the document two columns, which the tests expect to be titled "1"
    // and "2".
    CSVRowArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(CSVRow::rowWithFields(QStringList{QStringLiteral("r%1").arg(i), QStringLiteral("x")}));
    return CSVDocument::initWithRowsWithPresetError(rows, CSVImportExportPreset(), nullptr);
}

QString labels(const CSVRowArray &rows)
{
    QStringList labels;
    // Only the first field is joined, so distinct rows with equal labels look the same here;
    // identities() is what tells them apart.
    for (const CSVRowPointer &row : rows)
        labels.append(row->field(0));
    return labels.join(' ');
}

QString titles(const CSVDocument &document)
{
    QStringList titles;
    for (const CSVTableColumnPointer &column : document.tableColumns())
        titles.append(column->title());
    return titles.join(' ');
}

// The row objects, for identity checks.
QList<const CSVRow *> identities(const CSVRowArray &rows)
{
    // Comparing addresses proves that undo and redo restore the very row objects, not equal
    // copies.
    QList<const CSVRow *> addresses;
    for (const CSVRowPointer &row : rows)
        addresses.append(row.data());
    return addresses;
}

CSVRowPointer newRow(const QString &label)
{
    return CSVRow::rowWithFields(QStringList{label, QStringLiteral("x")});
}

void endStep(CSVDocument &document)
{
    // Closing the group makes everything done since the last close a single undo step; undo, redo
    // and canUndo are checked only after this.
    document.undoManager()->closeEventGroup();
}

struct Write
{
    CSVRowPointer row;
    qint64 column;
    QString value;
};

CSVFieldEdits editsOf(std::initializer_list<Write> writes)
{
    CSVFieldEdits edits;
    // Order is kept, so for a cell written twice the later value ends up in the cell.
    for (const Write &write : writes)
        edits.append(write.row, write.column, write.value);
    return edits;
}

} // namespace

TEST(EditingTest, EachRowPrimitiveUndoesAndRedoesWithTheSameRowObjects)
{
    using Change = std::function<void(CSVDocument &)>;
    struct Case
    {
        const char *name;
        Change change;
        QString after;
    };
    // Rows are looked up in the document the change runs on, because each case builds a fresh
    // document.
    const auto row = [](CSVDocument &d, int i) { return d.rowArrays().at(i); };
    const Case cases[] = {
        {"removeCSVRow", [&](CSVDocument &d) { d.removeCSVRow(row(d, 2)); }, "r0 r1 r3 r4 r5"},
        {"removeCSVRowsAtIndexes", [](CSVDocument &d) {
             // Removing indexes 1, 3 and 4 from r0 to r5 leaves r0 r2 r5.
             IndexSet indexes(1);
             indexes.addIndex(3);
             indexes.addIndex(4);
             d.removeCSVRowsAtIndexes(indexes);
         }, "r0 r2 r5"},
        {"removeCSVRowsInRange", [](CSVDocument &d) { d.removeCSVRowsInRange({1, 3}); }, "r0 r4 r5"},
        {"replaceCSVRowWithCSVRow", [&](CSVDocument &d) { d.replaceCSVRowWithCSVRow(row(d, 1), newRow("n")); },
         "r0 n r2 r3 r4 r5"},
        {"insertCSVRowAtIndex", [](CSVDocument &d) { d.insertCSVRowAtIndex(newRow("n"), 2); }, "r0 r1 n r2 r3 r4 r5"},
        {"insertCSVRowAtIndex at the end", [](CSVDocument &d) { d.insertCSVRowAtIndex(newRow("n"), 6); },
         "r0 r1 r2 r3 r4 r5 n"},
        {"insertCSVRowsAtIndex", [](CSVDocument &d) { d.insertCSVRowsAtIndex({newRow("n1"), newRow("n2")}, 0); },
         "n1 n2 r0 r1 r2 r3 r4 r5"},
        {"insertCSVRowsAtIndexes", [](CSVDocument &d) {
             // Indexes 1, 4 and 7 are positions in the resulting nine-row list: a lands at 1, b at
             // 4 and c at 7, giving "r0 a r1 r2 b r3 r4 c r5".
             IndexSet indexes(1);
             indexes.addIndex(4);
             indexes.addIndex(7);
             d.insertCSVRowsAtIndexes({newRow("a"), newRow("b"), newRow("c")}, indexes);
         }, "r0 a r1 r2 b r3 r4 c r5"},
        {"setRowsArrayUndoable", [](CSVDocument &d) {
             CSVRowArray reversed = d.rowArrays();
             std::reverse(reversed.begin(), reversed.end());
             d.setRowsArrayUndoable(reversed);
         }, "r5 r4 r3 r2 r1 r0"},
        {"setStringValue", [&](CSVDocument &d) { d.setStringValueToRowArrayWithColumn("e", row(d, 3), 0); },
         "r0 r1 r2 e r4 r5"},
        {"removeCSVRows (batch)", [&](CSVDocument &d) { d.removeCSVRows({row(d, 4), row(d, 1), row(d, 2)}); },
         "r0 r3 r5"},
        {"setStringValues (batch)", [&](CSVDocument &d) {
             // Row 0 is written twice and the later "c" wins, yet a single undo still brings back
             // "r0".
             d.setStringValues(editsOf({{row(d, 0), 0, "a"}, {row(d, 5), 0, "b"}, {row(d, 0), 0, "c"}}));
         }, "c r1 r2 r3 r4 b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Because every case starts from a new document with an empty undo stack, the final
        // canUndo check proves the change was exactly one step.
        auto document = documentWithRows(6);
        RecordingDocumentDisplay display(document.get());
        const QList<const CSVRow *> before = identities(document->rowArrays());
        c.change(*document);
        endStep(*document);
        EXPECT_EQ(labels(document->rowArrays()), c.after);
        const QList<const CSVRow *> after = identities(document->rowArrays());

        document->undoManager()->undo();
        EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2 r3 r4 r5");
        // A removed or replaced row must come back as the same object it was before.
        EXPECT_EQ(identities(document->rowArrays()), before);
        document->undoManager()->redo();
        EXPECT_EQ(labels(document->rowArrays()), c.after);
        // Redo must bring back the objects the change produced, including rows newly created for
        // it.
        EXPECT_EQ(identities(document->rowArrays()), after);
        document->undoManager()->undo();
        EXPECT_EQ(identities(document->rowArrays()), before);
        EXPECT_FALSE(document->undoManager()->canUndo());
    }
}

TEST(EditingTest, RefreshesNameShownRowsSelectionAndRuler)
{
    struct Case
    {
        const char *name;
        std::function<void(CSVDocument &)> change;
        QStringList log;
    };
    // Structural changes log the marker, insert or remove, ruler and updateUI sequence, whereas
    // replace and cell writes log only a deferred rowsChanged. Removal at an index set and list
    // replacement log an empty selectRows. Inserts select the new positions and scroll to the
    // first one only when those positions are contiguous.
    const Case cases[] = {
        {"removeCSVRow", [](CSVDocument &d) { d.removeCSVRow(d.rowArrays().at(2)); },
         {"removeMarkers", "rowsRemoved(2)", "ruler", "updateUI"}},
        {"removeCSVRowsAtIndexes", [](CSVDocument &d) { d.removeCSVRowsAtIndexes(IndexSet({1, 2})); },
         {"removeMarkers", "rowsRemoved(1-2)", "ruler", "selectRows()", "updateUI"}},
        {"removeCSVRowsInRange", [](CSVDocument &d) { d.removeCSVRowsInRange({0, 2}); },
         {"removeMarkers", "rowsRemoved(0-1)", "ruler", "updateUI"}},
        {"replaceCSVRowWithCSVRow", [](CSVDocument &d) { d.replaceCSVRowWithCSVRow(d.rowArrays().at(3), newRow("n")); },
         {"rowsChanged(3)"}},
        {"insertCSVRowAtIndex", [](CSVDocument &d) { d.insertCSVRowAtIndex(newRow("n"), 1); },
         {"removeMarkers", "rowsInserted(1)", "ruler", "selectRows(1)+", "scrollRow(1)", "updateUI"}},
        {"insertCSVRowsAtIndex", [](CSVDocument &d) { d.insertCSVRowsAtIndex({newRow("a"), newRow("b")}, 2); },
         {"removeMarkers", "rowsInserted(2-3)", "ruler", "selectRows(2-3)+", "scrollRow(2)", "updateUI"}},
        {"insertCSVRowsAtIndexes", [](CSVDocument &d) {
             IndexSet indexes(0);
             indexes.addIndex(3);
             d.insertCSVRowsAtIndexes({newRow("a"), newRow("b")}, indexes);
         }, {"removeMarkers", "rowsInserted(0, 3)", "ruler", "selectRows(0, 3)+", "updateUI"}},
        {"setStringValue", [](CSVDocument &d) { d.setStringValueToRowArrayWithColumn("v", d.rowArrays().at(4), 1); },
         {"rowsChanged(4)"}},
        {"setRowsArrayUndoable", [](CSVDocument &d) { d.setRowsArrayUndoable(d.rowArrays()); },
         {"removeMarkers", "reloadData", "selectRows()", "updateUI"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = documentWithRows(6);
        RecordingDocumentDisplay display(document.get());
        c.change(*document);
        QCoreApplication::processEvents(); // changed rows are told once per turn
        EXPECT_EQ(display.log, c.log);
    }
}

TEST(EditingTest, CellEditsOfOneTurnAreToldTheDisplayOnce)
{
    auto document = documentWithRows(100);
    RecordingDocumentDisplay display(document.get());
    for (int i = 10; i < 60; ++i)
        document->setStringValueToRowArrayWithColumn("v", document->rowArrays().at(i), 1);
    // Nothing is told to the display while the edits are made; the fifty writes to rows 10 to 59
    // arrive afterwards as one merged range.
    EXPECT_TRUE(display.log.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(display.log, QStringList({"rowsChanged(10-59)"}));
}

TEST(EditingTest, BatchReplacementMatchesReplacingPairAfterPair)
{
    // With 3 pairs rows 0, 2 and 4 are replaced; with 20 pairs i*2%40 covers every even row from 0
    // to 38, which is the whole filtered list.
    for (const int pairs : {3, 20}) {
        SCOPED_TRACE(pairs);
        auto batch = documentWithRows(40);
        auto single = documentWithRows(40);
        // Showing only the even rows means each replacement must also update the filtered list.
        const auto filter = [](CSVDocument &d) {
            CSVRowArray shown;
            for (int i = 0; i < 40; i += 2)
                shown.append(d.rowArrays().at(i));
            d.setFilteredRowArrays(shown);
            d.setDisplayMode(CSVDisplayModeFilteredRows);
        };
        filter(*batch);
        filter(*single);
        const auto pairsOf = [pairs](const CSVDocument &d, CSVRowArray &oldRows, CSVRowArray &newRows) {
            for (int i = 0; i < pairs; ++i) {
                oldRows.append(d.rowArrays().at(i * 2 % 40));
                newRows.append(newRow(QStringLiteral("n%1").arg(i)));
            }
            // A pair that replaces the row an earlier pair put in, and one
            // whose row is not in the table.
            oldRows.append(newRows.at(0));
            // Because newRows[0] is n0, which replaced r0, this pair only works if the pairs are
            // applied in order: r0 becomes n0 and then "chained".
            newRows.append(newRow("chained"));
            // A pair whose old row is not in the table is skipped, exactly as the single-row call
            // skips it.
            oldRows.append(newRow("absent"));
            newRows.append(newRow("never"));
        };
        CSVRowArray batchOld, batchNew, singleOld, singleNew;
        pairsOf(*batch, batchOld, batchNew);
        pairsOf(*single, singleOld, singleNew);
        const QList<const CSVRow *> before = identities(batch->rowArrays());
        const QList<const CSVRow *> shownBefore = identities(*batch->filteredRowArrays());
        // One batch call against one call per pair in the other document; both final lists have to
        // match.
        batch->replaceCSVRowsWithCSVRows(batchOld, batchNew);
        for (qsizetype i = 0; i < singleOld.size(); ++i)
            single->replaceCSVRowWithCSVRow(singleOld.at(i), singleNew.at(i));
        endStep(*batch);
        endStep(*single);
        EXPECT_EQ(labels(batch->rowArrays()), labels(single->rowArrays()));
        EXPECT_EQ(labels(*batch->filteredRowArrays()), labels(*single->filteredRowArrays()));
        EXPECT_EQ(batch->rowArrays().at(0)->field(0), "chained");
        batch->undoManager()->undo();
        EXPECT_EQ(identities(batch->rowArrays()), before);
        // A single undo has to restore the identities in both the storage list and the filtered
        // list.
        EXPECT_EQ(identities(*batch->filteredRowArrays()), shownBefore);
        batch->undoManager()->redo();
        EXPECT_EQ(labels(batch->rowArrays()), labels(single->rowArrays()));
    }
}

TEST(EditingTest, RemovingWhileFilteredTakesTheRowFromBothListsAndUndoFromStorageOnly)
{
    auto document = documentWithRows(6);
    RecordingDocumentDisplay display(document.get());
    const CSVRowArray &rows = document->rowArrays();
    // Shown rows are r1, r3 and r5, so r3 sits at filtered position 1.
    document->setFilteredRowArrays(CSVRowArray{rows.at(1), rows.at(3), rows.at(5)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    const CSVRowPointer removed = rows.at(3);

    // The display is told about filtered position 1, not storage index 3, because the display
    // shows the filtered list.
    document->removeCSVRow(removed);
    endStep(*document);
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2 r4 r5");
    EXPECT_EQ(labels(*document->filteredRowArrays()), "r1 r5");
    EXPECT_EQ(display.calls("rowsRemoved"), QStringList({"rowsRemoved(1)"}));

    display.clearLog();
    // Undo puts r3 back into storage at index 3 but leaves the filtered list as it is after the
    // removal.
    document->undoManager()->undo();
    EXPECT_EQ(document->rowArrays().at(3), removed);
    EXPECT_EQ(labels(*document->filteredRowArrays()), "r1 r5");
    // The shown rows did not change, so nothing is inserted or selected there.
    EXPECT_TRUE(display.calls("rowsInserted").isEmpty());
    EXPECT_TRUE(display.rowSelection.isEmpty());
}

TEST(EditingTest, RemovingAtIndexesWhileFilteredLeavesNoRowBehindInTheFilteredList)
{
    auto document = documentWithRows(6);
    RecordingDocumentDisplay display(document.get());
    const CSVRowArray &rows = document->rowArrays();
    document->setFilteredRowArrays(CSVRowArray{rows.at(0), rows.at(2), rows.at(4)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    // The range {2, 2} removes storage rows r2 and r3; only r2 is shown, at filtered position 1,
    // so one removal is told and r0 r4 remain shown.
    document->removeCSVRowsAtIndexes(IndexSet({2, 2}));
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r4 r5");
    EXPECT_EQ(labels(*document->filteredRowArrays()), "r0 r4");
    EXPECT_EQ(display.calls("rowsRemoved"), QStringList({"rowsRemoved(1)"}));
}

TEST(EditingTest, InsertingWhileFilteredSelectsThroughRowIdentity)
{
    auto document = documentWithRows(4);
    RecordingDocumentDisplay display(document.get());
    const CSVRowArray &rows = document->rowArrays();
    const CSVRowPointer shownLater = newRow("n");
    // The new row is already in the filtered list before it is inserted, so inserting it changes
    // storage only.
    document->setFilteredRowArrays(CSVRowArray{rows.at(3), shownLater});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    // Storage index 0, shown at position 1: position 1 is selected, not 0.
    document->insertCSVRowAtIndex(shownLater, 0);
    EXPECT_EQ(display.calls("select"), QStringList({"selectRows(1)+"}));
    EXPECT_EQ(display.calls("scroll"), QStringList({"scrollRow(1)"}));
    EXPECT_TRUE(display.calls("rowsInserted").isEmpty());
}

TEST(EditingTest, UndoOfInsertRemovesExactlyTheInsertedObjects)
{
    auto document = documentWithRows(3);
    const CSVRowPointer a = newRow("r1");
    const CSVRowPointer b = newRow("r2");
    // a and b carry the labels of existing rows, so storage becomes r1 r2 r0 r1 r2, and at(3) and
    // at(4) are the original r1 and r2.
    document->insertCSVRowsAtIndex({a, b}, 0);
    endStep(*document);
    const CSVRowArray equalRows{document->rowArrays().at(3), document->rowArrays().at(4)};
    // Undo has to remove by identity: removing by equal content could take out the original r1 and
    // r2 instead.
    document->undoManager()->undo();
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2");
    EXPECT_FALSE(document->rowArrays().contains(a));
    EXPECT_FALSE(document->rowArrays().contains(b));
    EXPECT_TRUE(document->rowArrays().contains(equalRows.at(0)));
    EXPECT_TRUE(document->rowArrays().contains(equalRows.at(1)));
}

TEST(EditingTest, RemovingARowThatIsNotThereChangesAndRegistersNothing)
{
    auto document = documentWithRows(3);
    // The row equals r1 but is a different object, so nothing is removed and no undo record is
    // made.
    document->removeCSVRow(newRow("r1"));
    document->replaceCSVRowWithCSVRow(newRow("r1"), newRow("x"));
    endStep(*document);
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2");
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST(EditingTest, BadIndexesAreProgrammerErrors)
{
    auto document = documentWithRows(3);
    // With 3 rows, valid insert positions are 0 to 3.
    EXPECT_THROW(document->insertCSVRowAtIndex(newRow("n"), 4), ProgrammerError);
    EXPECT_THROW(document->insertCSVRowsAtIndex({newRow("n")}, -1), ProgrammerError);
    // IndexSet(3) and the range {2, 2} both reach index 3 of a 3-row list.
    EXPECT_THROW(document->removeCSVRowsAtIndexes(IndexSet(3)), ProgrammerError);
    EXPECT_THROW(document->removeCSVRowsInRange({2, 2}), ProgrammerError);
    // Inserting one row into three gives four rows, so position 5 is out of range; the next call
    // passes two rows with only one index.
    EXPECT_THROW(document->insertCSVRowsAtIndexes({newRow("n")}, IndexSet(5)), ProgrammerError);
    EXPECT_THROW(document->insertCSVRowsAtIndexes({newRow("n"), newRow("m")}, IndexSet(0)), ProgrammerError);
    // The document has two columns, so position 2 is out of range for a move.
    EXPECT_THROW(document->moveTableColumnFromIndexToIndex(0, 2), ProgrammerError);
    endStep(*document);
    // Each call threw before changing anything, and none of them left an undo record.
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2");
    EXPECT_FALSE(document->undoManager()->canUndo());
}

TEST(EditingTest, WritingPastAShortRowPadsItAndUndoTakesThePaddingBack)
{
    auto document = documentWithRows(2);
    const CSVRowPointer row = document->rowArrays().at(0);
    EXPECT_EQ(row->field(4), "");
    // Writing column 4 of a 2-field row first adds empty fields 2 and 3; undo takes those off
    // again.
    document->setStringValueToRowArrayWithColumn("far", row, 4);
    endStep(*document);
    EXPECT_EQ(row->fields(), QStringList({"r0", "x", "", "", "far"}));
    document->undoManager()->undo();
    EXPECT_EQ(row->fields(), QStringList({"r0", "x"}));
    document->undoManager()->redo();
    EXPECT_EQ(row->fields(), QStringList({"r0", "x", "", "", "far"}));

    // The same cell twice in one batch: undo gives the original back.
    document->setStringValues(editsOf({{row, 6, "one"}, {row, 6, "two"}, {row, 0, "first"}}));
    endStep(*document);
    // Column 6 pads field 5, and of the two writes to column 6 the later one, "two", ends up in
    // the cell.
    EXPECT_EQ(row->fields(), QStringList({"first", "x", "", "", "far", "", "two"}));
    document->undoManager()->undo();
    EXPECT_EQ(row->fields(), QStringList({"r0", "x", "", "", "far"}));
}

TEST(EditingTest, ActionNameCarriesOverToUndoAndRedo)
{
    auto document = documentWithRows(3);
    UndoManager *undo = document->undoManager();
    document->removeCSVRow(document->rowArrays().at(0));
    document->removeCSVRow(document->rowArrays().at(0));
    // Both removals fall in the same open group, so the name applies to the single step that holds
    // both.
    undo->setActionName("Cut Rows");
    endStep(*document);
    EXPECT_EQ(undo->undoActionName(), "Cut Rows");
    undo->undo();
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2");
    EXPECT_EQ(undo->redoActionName(), "Cut Rows");
    undo->redo();
    EXPECT_EQ(labels(document->rowArrays()), "r2");
    EXPECT_EQ(undo->undoActionName(), "Cut Rows");
}

TEST(EditingTest, BatchRemovalMatchesRemovingOneRowAfterTheOther)
{
    auto batch = documentWithRows(50);
    auto single = documentWithRows(50);
    RecordingDocumentDisplay batchDisplay(batch.get());
    const auto pick = [](const CSVDocument &d) {
        CSVRowArray rows;
        // Index 3 is picked twice; because rows are named by object, it is removed only once, and
        // in the one-by-one document the second removal finds nothing.
        for (int i : {40, 3, 17, 18, 19, 0, 49, 3})
            rows.append(d.rowArrays().at(i));
        return rows;
    };
    const QList<const CSVRow *> before = identities(batch->rowArrays());
    batch->removeCSVRows(pick(*batch));
    for (const CSVRowPointer &row : pick(*single))
        single->removeCSVRow(row);
    endStep(*batch);
    endStep(*single);
    EXPECT_EQ(labels(batch->rowArrays()), labels(single->rowArrays()));
    // The seven distinct indexes reach the display sorted, with adjacent ones merged into 17-19.
    EXPECT_EQ(batchDisplay.calls("rowsRemoved"), QStringList({"rowsRemoved(0, 3, 17-19, 40, 49)"}));

    batch->undoManager()->undo();
    single->undoManager()->undo();
    EXPECT_EQ(identities(batch->rowArrays()), before);
    EXPECT_EQ(labels(batch->rowArrays()), labels(single->rowArrays()));
    // Undoing one removal after the other ends at the first row removed.
    EXPECT_EQ(batchDisplay.calls("scrollRow").last(), "scrollRow(40)");
    batch->undoManager()->redo();
    // Of the eight picks seven are distinct, and 50 - 7 = 43.
    EXPECT_EQ(batch->rowArrays().size(), 43);
}

TEST(EditingTest, ManyRowsCostOnePassNotOnePerRow)
{
    auto document = documentWithRows(200000);
    CSVRowArray every4th;
    IndexSet every4thIndex;
    CSVFieldEdits edits;
    for (qsizetype i = 0; i < document->rowArrays().size(); i += 4) {
        every4th.append(document->rowArrays().at(i));
        every4thIndex.addIndex(i);
        // Edits target rows i + 1, which survive the removal, so they are still in the table when
        // setStringValues runs.
        edits.append(document->rowArrays().at(i + 1), 1, u"edited");
    }
    // Each step tells the table what changed in one call, whatever the
    // number of rows (the time of each is measured in
    // bench/csv_document_bench).
    RecordingDocumentDisplay display(document.get());
    // The names of the calls a step made.
    const auto step = [&display](const std::function<void()> &action) {
        display.clearLog();
        action();
        QStringList names;
        for (const QString &call : std::as_const(display.log))
            names.append(call.section(QRegularExpression(QStringLiteral("[^A-Za-z]")), 0, 0));
        return names.join(u' ').toStdString();
    };
    EXPECT_EQ(step([&] { document->removeCSVRows(every4th); }), "removeMarkers rowsRemoved ruler updateUI");
    EXPECT_EQ(display.calls(QStringLiteral("rowsRemoved")),
              QStringList{QStringLiteral("rowsRemoved") + every4thIndex.description()});
    // Cell writes log nothing when they are made.
    EXPECT_EQ(step([&] { document->setStringValues(edits); }), "");
    endStep(*document);
    // Once it is done, undo and redo highlight what they brought back or
    // changed: the rows put back and the edited ones, then the edited ones.
    EXPECT_EQ(step([&] { document->undoManager()->undo(); }),
              "removeMarkers rowsInserted ruler selectRows scrollRow updateUI selectRows updateUI");
    // The selection ends with 50,000 rows put back plus 50,000 edited rows, which is 2 × 50,000.
    EXPECT_EQ(display.rowSelection.count(), 2 * every4th.size());
    EXPECT_EQ(step([&] { document->undoManager()->redo(); }),
              "removeMarkers rowsRemoved ruler updateUI selectRows updateUI");
    EXPECT_EQ(display.rowSelection.count(), edits.size());
    // 200,000 rows minus the 50,000 removed ones leaves 150,000.
    EXPECT_EQ(document->rowArrays().size(), 150000);
    // Original row 0 was removed, so old row 1, whose second field was edited, is now first.
    EXPECT_EQ(document->rowArrays().at(0)->field(1), "edited");
}

TEST(EditingTest, ColumnsAreRemovedAndPutBackAsTheSameObject)
{
    auto document = documentWithRows(2);
    RecordingDocumentDisplay display(document.get());
    // A column over storage index 2 titled "3" is placed at position 1, between the columns titled
    // "1" and "2".
    document->insertTableColumnAtIndex(CSVTableColumn::tableColumnForStorageIndex(2, "3"), 1);
    endStep(*document);
    EXPECT_EQ(titles(*document), "1 3 2");
    EXPECT_EQ(display.log, QStringList({"columnInserted(1)", "selectColumns(1)+", "scrollColumn(1)", "searchMenu"}));

    const CSVTableColumnPointer column = document->tableColumns().at(0);
    display.clearLog();
    document->removeTableColumn(column);
    endStep(*document);
    EXPECT_EQ(titles(*document), "3 2");
    EXPECT_EQ(display.log, QStringList({"columnRemoved(0)", "searchMenu"}));
    // Fields stay in the rows.
    EXPECT_EQ(document->rowArrays().at(0)->fields(), QStringList({"r0", "x"}));
    document->undoManager()->undo();
    // Undo reinserts the very column object that was removed.
    EXPECT_EQ(document->tableColumns().at(0), column);

    display.clearLog();
    // The list is back to three columns, so position 3 appends; the quiet variant logs neither
    // selection nor scroll.
    document->quietInsertTableColumnAtIndex(CSVTableColumn::tableColumnForStorageIndex(3, "4"), 3);
    EXPECT_EQ(display.log, QStringList({"columnInserted(3)", "searchMenu"}));
}

TEST(EditingTest, ColumnMovesTakeOneUndoStepWhetherUserOrPrimitive)
{
    auto document = documentWithRows(2);
    document->insertTableColumnAtIndex(CSVTableColumn::tableColumnForStorageIndex(2, "3"), 2);
    endStep(*document);
    RecordingDocumentDisplay display(document.get());
    UndoManager *undo = document->undoManager();

    // The user drags column 0 to position 2; the table reports it.
    document->tableViewColumnDidMove(0, 2);
    endStep(*document);
    EXPECT_EQ(titles(*document), "2 3 1");
    EXPECT_EQ(undo->undoActionName(), localizedString("LSUDColumnMoved"));

    // Undo moves it back through the primitive; the table reports that move
    // too (the fake display does so at once) and no second step appears.
    undo->undo();
    EXPECT_EQ(titles(*document), "1 2 3");
    // The fake display reports the undo's move back at once; canRedo staying true shows that this
    // report did not open a new step that would clear redo.
    EXPECT_EQ(display.calls("columnMoved"), QStringList({"columnMoved(2,0)"}));
    EXPECT_TRUE(undo->canRedo());
    undo->redo();
    EXPECT_EQ(titles(*document), "2 3 1");
    undo->undo();
    undo->undo();
    EXPECT_EQ(titles(*document), "1 2");
    EXPECT_FALSE(undo->canUndo());
    // Once the move is undone, the flag that suppresses tracking is cleared again.
    EXPECT_FALSE(document->undoColumnMoveDontTrack());
}

TEST(EditingTest, ColumnTitleUndoRestoresTheOldTitle)
{
    auto document = documentWithRows(1);
    RecordingDocumentDisplay display(document.get());
    const CSVTableColumnPointer column = document->tableColumns().at(1);
    document->tableColumnSetTitle(column, "Name");
    endStep(*document);
    EXPECT_EQ(titles(*document), "1 Name");
    // A title change is told as a title change for its column only, without a reload.
    EXPECT_EQ(display.log, QStringList({"columnTitleChanged(1)"}));
    document->undoManager()->undo();
    EXPECT_EQ(titles(*document), "1 2");
    document->undoManager()->redo();
    EXPECT_EQ(titles(*document), "1 Name");
}

TEST(EditingTest, SortingSwapsTheListAndKeepsTheRows)
{
    auto document = documentWithRows(4);
    const CSVRowArray original = document->rowArrays();
    CSVRowArray sorted = original;
    std::reverse(sorted.begin(), sorted.end());
    document->setRowsArrayUndoable(sorted);
    endStep(*document);
    EXPECT_EQ(identities(document->rowArrays()), identities(sorted));
    document->undoManager()->undo();
    // The very list object comes back: no copy was made of it.
    EXPECT_EQ(document->rowArrays().constData(), original.constData());
}

TEST(EditingTest, SelectedRowsAndColumnsComeFromTheShownRows)
{
    auto document = documentWithRows(5);
    RecordingDocumentDisplay display(document.get());
    display.rowSelection = IndexSet({1, 2});
    EXPECT_EQ(labels(document->selectedRows()), "r1 r2");
    document->setFilteredRowArrays(CSVRowArray{document->rowArrays().at(4), document->rowArrays().at(0)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    display.rowSelection = IndexSet(1);
    // With filtered rows r4 and r0 shown, selection index 1 maps through the shown list to r0.
    EXPECT_EQ(labels(document->selectedRows()), "r0");
    display.columnSelection = IndexSet(1);
    ASSERT_EQ(document->selectedColumns().size(), 1);
    // Identifiers are not titles: the column at position 1, titled "2", has identifier "1".
    EXPECT_EQ(document->selectedColumns().at(0)->identifier(), "1");
    EXPECT_EQ(document->indexOfColumnWithIdentifier("1"), 1);
    EXPECT_EQ(document->indexOfColumnWithIdentifier("9"), NotFound);
    // Clearing the filter also switches the display mode back to all rows.
    document->setFilteredRowArrays(std::nullopt);
    EXPECT_EQ(document->displayRowArrays().size(), 5);
    EXPECT_EQ(document->displayMode(), CSVDisplayModeAllRows);
}

TEST(EditingTest, RowsGivenStraightFromTheTableAreRemovedSafely)
{
    auto document = documentWithRows(4);
    document->removeCSVRow(document->rowArrays().at(1));
    EXPECT_EQ(labels(document->rowArrays()), "r0 r2 r3");
    // The argument refers to the very list the call empties, and the rows are still all removed.
    document->removeCSVRows(document->rowArrays());
    EXPECT_TRUE(document->rowArrays().isEmpty());
    endStep(*document);
    document->undoManager()->undo();
    EXPECT_EQ(labels(document->rowArrays()), "r0 r1 r2 r3");
}

TEST(EditingTest, BulkWriteThatRebuildsRowsUndoesAndRedoesFieldForField)
{
    // Rows of every shape: short, padded for new columns, already grown.
    CSVRowArray rows;
    for (int i = 0; i < 3000; ++i) {
        // Rows where i is a multiple of 5 have one field; multiples of 3 are padded to six fields;
        // multiples of 7 get a new field 1.
        CSVRowPointer row = CSVRow::rowWithFields(i % 5 == 0 ? QStringList{QString::number(i)}
                                                             : QStringList{QString::number(i), "b", "c"});
        if (i % 3 == 0)
            row->padToSize(6);
        if (i % 7 == 0)
            row->setField(1, u"grown once before");
        rows.append(row);
    }
    auto document = CSVDocument::initWithRowsWithPresetError(rows, CSVImportExportPreset(), nullptr);
    const auto contents = [&] {
        QList<QStringList> all;
        for (const CSVRowPointer &row : document->rowArrays())
            all.append(row->fields());
        return all;
    };
    const QList<QStringList> before = contents();

    // The writes, and what plain lists make of them.
    QList<QStringList> expected = before;
    CSVFieldEdits edits;
    // Each write is mirrored on plain lists, padding them with empty strings up to the column,
    // which gives the expected result.
    const auto write = [&](int row, qint64 column, const QString &value) {
        edits.append(document->rowArrays().at(row), column, value);
        QStringList &fields = expected[row];
        while (fields.size() <= column)
            fields.append(QString());
        fields[column] = value;
    };
    for (int i = 0; i < 3000; ++i) {
        write(i, 1, QStringLiteral("a longer value than any field had, row %1").arg(i)); // rebuilds
        if (i % 4 == 0)
            write(i, 8, QStringLiteral("past the end")); // pads, then writes
        if (i % 6 == 0)
            write(i, 4, QString()); // into the padding or past a short row's end
        if (i % 9 == 0)
            write(i, 1, QStringLiteral("same cell again"));
    }
    document->setStringValues(edits);
    endStep(*document);
    EXPECT_EQ(contents(), expected);

    UndoManager *undo = document->undoManager();
    // Two rounds check that undo and redo can be repeated and that the padding comes off each
    // time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        undo->undo();
        EXPECT_EQ(contents(), before); // sizes included: padding comes off again
        undo->redo();
        EXPECT_EQ(contents(), expected);
    }
}

TEST(EditingTest, BulkWriteOverMostShownRowsRefreshesThemAllAtOnce)
{
    struct Case
    {
        const char *name;
        int firstRow;
        int step;
        QStringList log;
    };
    // Writing every row, or every other row, of 3,000 is told as the whole range 0-2999; three
    // scattered rows are listed one by one.
    const Case cases[] = {
        {"every row", 0, 1, {"rowsChanged(0-2999)"}},
        {"every other row", 1, 2, {"rowsChanged(0-2999)"}},
        {"a few rows among many", 5, 1000, {"rowsChanged(5, 1005, 2005)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = documentWithRows(3000);
        RecordingDocumentDisplay display(document.get());
        CSVFieldEdits edits;
        for (int i = c.firstRow; i < 3000; i += c.step) {
            edits.append(document->rowArrays().at(i), 0, u"v");
            edits.append(document->rowArrays().at(i), 1, u"w");
        }
        document->setStringValues(edits);
        QCoreApplication::processEvents();
        EXPECT_EQ(display.log, c.log);
    }
}

TEST(EditingTest, BatchWithoutRowOrWithAColumnNoRowCanHaveIsAProgrammerError)
{
    auto document = documentWithRows(1);
    CSVFieldEdits edits;
    // A null row, a negative column and a column of 2^40 are each rejected before anything is
    // appended.
    EXPECT_THROW(edits.append(CSVRowPointer(), 0, u"v"), ProgrammerError);
    EXPECT_THROW(edits.append(document->rowArrays().at(0), -1, u"v"), ProgrammerError);
    EXPECT_THROW(edits.append(document->rowArrays().at(0), qint64(1) << 40, u"v"), ProgrammerError);
    EXPECT_TRUE(edits.isEmpty());

    // A value taken from the batch itself survives the batch growing.
    edits.append(document->rowArrays().at(0), 0, u"first value");
    for (int i = 0; i < 200; ++i)
        edits.append(document->rowArrays().at(0), 1, edits.value(i));
    // Each append copies the value of the entry before it, so all 201 entries, including entry
    // 200, hold the first value.
    EXPECT_EQ(edits.value(200), u"first value");
}

// A row that an undo record held while a column was added misses the empty
// field every row of the table got: when it comes back it gets it, so that
// no cell of it shows a missing field and it equals the rows it looks like.
TEST(EditingTest, RowsThatComeBackHaveTheFieldsOfColumnsAddedMeanwhile)
{
    using Step = std::function<void(CSVDocument &)>;
    const Step addColumn = [](CSVDocument &document) {
        // The new column over storage index 2 goes at position 2, so every row of the table gets a
        // third field.
        document.insertStorageColumnsAtIndex({CSVTableColumn::tableColumnForStorageIndex(2, "3")}, 2);
    };
    const Step undo = [](CSVDocument &document) { document.undoManager()->undo(); };
    const Step redo = [](CSVDocument &document) { document.undoManager()->redo(); };
    const struct
    {
        const char *name;
        Step away; // takes row 1 out of the table, or changes it, as one step
    } cases[] = {
        {"removed", [](CSVDocument &document) { document.removeCSVRow(document.rowArrays().at(1)); }},
        {"removed with others", [](CSVDocument &document) { document.removeCSVRowsAtIndexes(IndexSet(IndexRange{0, 2})); }},
        {"removed as a range", [](CSVDocument &document) { document.removeCSVRowsInRange({1, 2}); }},
        {"removed by a batch", [](CSVDocument &document) {
             document.removeCSVRows({document.rowArrays().at(1), document.rowArrays().at(2)});
         }},
        {"replaced", [](CSVDocument &document) { document.replaceCSVRowWithCSVRow(document.rowArrays().at(1), newRow("n")); }},
        {"edited", [](CSVDocument &document) { document.setStringValueToRowArrayWithColumn("e", document.rowArrays().at(1), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = documentWithRows(3);
        c.away(*document);
        endStep(*document);
        addColumn(*document);
        endStep(*document);
        // The column goes and the row comes back; then both again.
        for (const Step &step : {undo, undo, redo, redo, undo, undo}) {
            step(*document);
            ASSERT_EQ(document->numberOfColumns(), 3);
            for (const CSVRowPointer &row : document->rowArrays())
                EXPECT_EQ(row->size(), 3) << row->field(0).toStdString();
        }
    }
}
