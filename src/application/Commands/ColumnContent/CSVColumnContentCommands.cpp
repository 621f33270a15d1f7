/*
 * Carries out the column commands of one document window: converting, filling, merging, retitling,
 * aligning, fitting widths, and shifting or rotating row fields. Content changes go through
 * rewriteSelectedColumns, mergeColumns or moveContent; each collects its edits and hands them to
 * the document in a single call, then names the undo action. Fill and merge run in two steps: a
 * command method prepares and begins a sheet, and the sheet's button calls the matching abort
 * method with its tag, which does the work only for OK. The sheets are created on first use and
 * kept for later calls. Title editing is passed on to the title editor this object owns.
 */
#include "tabwright/application/Commands/ColumnContent/CSVColumnContentCommands.h"

#include "tabwright/application/Commands/ColumnContent/CSVColumnTitleEditor.h"
#include "tabwright/AppKitExtensions/TableViewExtensions/BRTTableViewExtensionCat.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Commands/ColumnContent/CSVFieldTransforms.h"
#include "tabwright/application/Commands/ColumnContent/CSVFillColumnsSheet.h"
#include "tabwright/application/Commands/ColumnContent/CSVMergeColumnsSheet.h"
#include "tabwright/application/Commands/CommandSheets.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {

constexpr qint64 kOK = 1;

const QString &conversionUndoKey(qint64 tag)
{
    // Indexed by conversion tag: the first four keys follow Uppercase to Trimmed, and the fifth
    // belongs to Emptied.
    static const QString keys[] = {QStringLiteral("LSUDUppercaseData"), QStringLiteral("LSUDLowercaseData"),
                                   QStringLiteral("LSUDCapitalizedData"), QStringLiteral("LSUDTrimData"),
                                   QStringLiteral("LSUDEmptyData")};
    // Emptied (99) takes the fifth key. Any other tag is clamped into 0..3, so an unknown tag 7
    // names the trim action and -1 names the upper case one.
    return tag == CSVFieldTransforms::Emptied ? keys[4] : keys[std::clamp<qint64>(tag, 0, 3)];
}

qint64 saturatedSum(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // The compiler builtin reports overflow instead of wrapping. The sign of `b` then tells which
    // way it went: max plus 1 stays max.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

CSVColumnContentCommands::CSVColumnContentCommands(CSVDocument *document, QWidget *window)
    : QObject(window)
    , m_document(document)
    , m_window(window)
    , m_titleEditor(new CSVColumnTitleEditor(document, window))
{
    // The editor was built with the window as its parent so it can reach it. Re-parenting it to
    // this object means it is destroyed together with these commands.
    m_titleEditor->setParent(this);
}

CSVColumnContentCommands::~CSVColumnContentCommands() = default;

void CSVColumnContentCommands::setTableView(QTableView *tableView)
{
    m_tableView = tableView;
    // A null table also clears the header the title editor points at.
    m_titleEditor->setHeaderView(tableView ? tableView->horizontalHeader() : nullptr);
}

void CSVColumnContentCommands::nameUndoAction(const QString &key)
{
    m_document->undoManager()->setActionName(localizedString(key));
}

// ---------------------------------------------------------------------------
// Convert and fill

void CSVColumnContentCommands::convertColumnContent(qint64 tag)
{
    rewriteSelectedColumns([tag](const QString &old) { return CSVFieldTransforms::converted(old, tag); }, {},
                           conversionUndoKey(tag));
}

void CSVColumnContentCommands::rewriteSelectedColumns(const std::function<QString(const QString &old)> &newField,
                                                      const std::function<void()> &rowDone, const QString &undoKey)
{
    if (!m_document)
        return;
    // Storage indexes, not positions on screen, because rows are addressed by storage column.
    const QList<qint64> columns = CSVDocument::storageIndexesOfColumns(m_document->selectedColumns());
    // All rows, not only the displayed ones, so rows the search hides change as well.
    const CSVRowArray &rows = m_document->rowArrays();
    // With nothing to write, no edit is made and no undo action is named.
    if (columns.isEmpty() || rows.isEmpty())
        return;
    CSVFieldEdits edits;
    // One edit per field, for example 1 000 rows and 3 columns make 3 000 edits.
    edits.reserve(rows.size() * columns.size());
    // Every field is written back, changed or not: one undo step holds them.
    for (const CSVRowPointer &row : rows) {
        for (qint64 column : columns)
            edits.append(row, column, newField(row->field(column)));
        if (rowDone)
            rowDone();
    }
    m_document->setStringValues(edits);
    nameUndoAction(undoKey);
}

CSVFillColumnsSheet *CSVColumnContentCommands::fillColumnsWindow()
{
    // Created once and kept, so the sheet keeps its settings between fills.
    if (!m_fillColumnsWindow)
        m_fillColumnsWindow = new CSVFillColumnsSheet(m_window);
    return m_fillColumnsWindow;
}

void CSVColumnContentCommands::fillSelectedColumns()
{
    if (!m_document)
        return;
    CSVFillColumnsSheet *sheet = fillColumnsWindow();
    sheet->prepare();
    // The sheet's buttons come back through abortActionFillSelectedColumns with their tag.
    CommandSheets::beginDimmedSheet(sheet, m_window, this, &CSVColumnContentCommands::abortActionFillSelectedColumns);
}

void CSVColumnContentCommands::abortActionFillSelectedColumns(qint64 tag)
{
    // The fill runs only when endSheetIfShown answers false, the tag is OK and the document still
    // exists.
    if (!CommandSheets::endSheetIfShown(fillColumnsWindow(), tag) && tag == kOK && m_document)
        fillColumns();
}

void CSVColumnContentCommands::fillColumns()
{
    const CSVFillColumnsSheet::Fill fill = fillColumnsWindow()->fill();
    QString value = fill.value;
    qint64 number = fill.number;
    // The series counts rows in storage order, the hidden ones included; the
    // first row takes the start text as typed.
    rewriteSelectedColumns(
        [&](const QString &old) { return CSVFieldTransforms::filledField(old, value, fill.mode, fill.separator); },
        [&] {
            // With no series, or a step of zero or less, every row gets the same text.
            if (fill.isSeries && fill.step > 0) {
                // Saturated, so a long series stops at the largest 64-bit value instead of
                // wrapping to negative numbers.
                number = saturatedSum(number, fill.step);
                value = QString::number(number);
            }
        },
        QStringLiteral("LSUDFillColumn"));
}

// ---------------------------------------------------------------------------
// Title editor

void CSVColumnContentCommands::editTitleOfSelectedColumn()
{
    // With no document the selection is empty and nothing opens.
    const CSVTableColumnArray selected = m_document ? m_document->selectedColumns() : CSVTableColumnArray();
    if (!selected.isEmpty())
        showTitleEditWindowForTableColumn(selected.last());
}

void CSVColumnContentCommands::showTitleEditWindowForTableColumn(const CSVTableColumnPointer &column)
{
    m_titleEditor->showTitleEditWindowForTableColumn(column);
}

void CSVColumnContentCommands::abortActionForShowTitleEditWindow(qint64 tag)
{
    m_titleEditor->abortActionForShowTitleEditWindow(tag);
}

// ---------------------------------------------------------------------------
// Merge

CSVMergeColumnsSheet *CSVColumnContentCommands::mergeWindow()
{
    if (!m_mergeWindow)
        m_mergeWindow = new CSVMergeColumnsSheet(m_window);
    return m_mergeWindow;
}

void CSVColumnContentCommands::mergeSelectedColumns()
{
    if (!m_document)
        return;
    CSVMergeColumnsSheet *sheet = mergeWindow();
    // The sheet gets the selected columns to offer as sources and destination.
    sheet->prepare(m_document->selectedColumns());
    CommandSheets::beginDimmedSheet(sheet, m_window, this, &CSVColumnContentCommands::abortMergeSelectedColumns);
}

void CSVColumnContentCommands::abortMergeSelectedColumns(qint64 tag)
{
    CSVMergeColumnsSheet *sheet = mergeWindow();
    // Nothing more happens when endSheetIfShown answers true or the document is gone.
    if (CommandSheets::endSheetIfShown(sheet, tag) || !m_document)
        return;
    // Whatever the button, the merged rows are all shown afterwards.
    m_document->resetSearchField();
    if (tag == kOK)
        mergeColumns();
    // Runs after either button, so the next merge starts with an empty ordering.
    sheet->clearOrdering();
}

void CSVColumnContentCommands::mergeColumns()
{
    CSVMergeColumnsSheet *sheet = mergeWindow();
    const qint64 destination = sheet->destinationStorageIndex();
    QList<qint64> sources;
    for (const CSVMergeOrderingEntry &entry : sheet->mergeOrderingArray()->entries()) {
        bool ok = false;
        // Source identifiers are storage indexes written as text. Entries that do not parse, or
        // that are negative, are skipped.
        const qint64 index = entry.identifier.toLongLong(&ok);
        if (ok && index >= 0)
            sources.append(index);
    }
    if (destination == NotFound || sources.isEmpty())
        return;
    const QString separator = sheet->separator();
    const CSVRowArray &rows = m_document->rowArrays();
    CSVFieldEdits edits;
    edits.reserve(rows.size());
    // Reused for every row; truncate(0) empties it but keeps its capacity.
    QString merged;
    for (const CSVRowPointer &row : rows) {
        merged.truncate(0);
        // The separator goes in even where a source is past the end of a short row. Example:
        // sources 0 and 2, separator "-", row ["a","b"] gives "a-".
        for (qsizetype i = 0; i < sources.size(); ++i) {
            if (i > 0)
                merged += separator;
            const qint64 source = sources.at(i);
            if (source < row->size())
                merged += row->at(source);
        }
        edits.append(row, destination, merged);
    }
    // Tracks whether anything changed, so the undo action is named only when there is a change.
    bool changed = !edits.isEmpty();
    if (changed)
        m_document->setStringValues(edits);

    if (sheet->removesSourceColumns()) {
        // By identifier, the highest storage index first: where the columns
        // stand on screen does not matter.
        const std::set<qint64, std::greater<>> removed(sources.cbegin(), sources.cend());
        for (qint64 index : removed) {
            // The destination is never removed, even when it is also a source.
            if (index == destination)
                continue;
            // The column is looked up by identifier, so a source no column shows is skipped.
            const qint64 position = m_document->indexOfColumnWithIdentifier(QString::number(index));
            if (position != NotFound) {
                m_document->removeTableColumn(m_document->tableColumns().at(position));
                changed = true;
            }
        }
    }
    if (changed)
        nameUndoAction(QStringLiteral("LSUDMergeColumns"));
    // The column merged into is highlighted, with the keyboard in it.
    const qint64 mergedInto = m_document->indexOfColumnWithIdentifier(QString::number(destination));
    // The merged column is looked up again by identifier because removals may have moved its
    // position.
    if (CSVDocumentDisplay *display = m_document->display(); display && mergedInto != NotFound)
        display->selectColumnIndexes(IndexSet(mergedInto), false);
}

// ---------------------------------------------------------------------------
// Presentation

void CSVColumnContentCommands::setAlignmentForSelectedColumns(qint64 tag)
{
    if (!m_document)
        return;
    // The tag is passed on as the alignment without a check.
    for (const CSVTableColumnPointer &column : m_document->selectedColumns())
        column->setContentAlignment(tag);
    if (CSVDocumentDisplay *display = m_document->display())
        display->reloadData();
}

void CSVColumnContentCommands::adjustWidthForSelectedTableColumns()
{
    if (m_document)
        adjustWidthForTableColumns(m_document->selectedColumns());
}

void CSVColumnContentCommands::adjustWidthForAllTableColumns()
{
    if (m_document)
        adjustWidthForTableColumns(m_document->tableColumns());
}

void CSVColumnContentCommands::adjustWidthForTableColumns(const CSVTableColumnArray &columns)
{
    if (!m_tableView)
        return;
    QList<int> positions;
    for (const CSVTableColumnPointer &column : columns) {
        // A column's position in tableColumns() is its model column in the view. Columns not found
        // there are skipped.
        const qsizetype position = m_document->tableColumns().indexOf(column);
        if (position >= 0)
            positions.append(int(position));
    }
    // The cells decide; a longer title is cut, as in any table.
    BRTTableViewExtensionCat::adjustWidthForTableColumns(*m_tableView, positions);
    // The column keeps its width for copying and for the saved state.
    for (int position : std::as_const(positions))
        m_document->tableColumns().at(position)->setWidth(m_tableView->columnWidth(position));
}

// ---------------------------------------------------------------------------
// Shift and rotate

void CSVColumnContentCommands::shiftContent(qint64 tag)
{
    // Only tag 0 is left; every other tag means right.
    const bool left = tag == 0;
    moveContent([left](const QStringList &fields) { return CSVFieldTransforms::shifted(fields, left); },
                QStringLiteral("LSUDShiftRows"));
}

void CSVColumnContentCommands::rotateContent(qint64 tag)
{
    const bool left = tag == 0;
    moveContent([left](const QStringList &fields) { return CSVFieldTransforms::rotated(fields, left); },
                QStringLiteral("LSUDRotateRows"));
}

void CSVColumnContentCommands::moveContent(const std::function<QStringList(const QStringList &)> &move,
                                           const QString &undoKey)
{
    CSVDocumentDisplay *display = m_document ? m_document->display() : nullptr;
    if (!display)
        return;
    // These are display indexes, so they select from displayRowArrays(), not from every row.
    const IndexSet selected = display->selectedRowIndexes();
    const CSVRowArray &shown = m_document->displayRowArrays();
    // Only the visible columns take part, in visible order; fields of
    // storage columns no column shows stay where they are.
    const QList<qint64> columns = CSVDocument::storageIndexesOfColumns(m_document->tableColumns());
    CSVRowArray oldRows;
    CSVRowArray newRows;
    // Walks the selection from the highest index down, until indexLessThanIndex answers NotFound.
    // An index past the shown rows is skipped.
    for (qint64 index = selected.lastIndex(); index != NotFound; index = selected.indexLessThanIndex(index)) {
        if (index >= shown.size())
            continue;
        const CSVRowPointer &row = shown.at(index);
        QStringList fields;
        fields.reserve(columns.size());
        for (qint64 column : columns)
            fields.append(row->field(column));
        const QStringList moved = move(fields);
        // The row is copied and never changed in place, so the old row stays unchanged for the
        // replacement and for undo.
        const CSVRowPointer newRow = row->mutableCopy();
        for (qsizetype i = 0; i < columns.size(); ++i) {
            // A short row stays short where nothing comes to stand.
            if (columns.at(i) < newRow->size() || !moved.at(i).isEmpty())
                newRow->setField(columns.at(i), moved.at(i));
        }
        oldRows.append(row);
        newRows.append(newRow);
    }
    if (oldRows.isEmpty())
        return;
    // Old and new rows go in one call, in matching order, so they make one undo step.
    m_document->replaceCSVRowsWithCSVRows(oldRows, newRows);
    nameUndoAction(undoKey);
}
