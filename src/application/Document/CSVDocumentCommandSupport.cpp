// Document members that the row, column and column content commands need
// beyond the editing primitives.
#include "tabwright/application/Document/CSVDocument.h"

#include "tabwright/platform/UndoManager.h"

using namespace tabwright;

void CSVDocument::appendEmptyFieldsToEveryRow(qint64 count)
{
    if (count <= 0)
        return;
    // A short row is padded first, so that the new fields land at the new
    // storage indexes and not at the row's own end.
    const qsizetype size = qsizetype(m_numberOfColumns + count);
    for (const CSVRowPointer &row : std::as_const(m_rowArrays))
        row->padToSize(size);
}

void CSVDocument::insertStorageColumnsAtIndex(const CSVTableColumnArray &columns, qint64 position, bool select)
{
    // The new fields are no undoable change: undo takes a column off the
    // table, its storage index stays and a redo shows it again.
    appendEmptyFieldsToEveryRow(columns.size());
    for (const CSVTableColumnPointer &column : columns)
        column->setIdentifier(QString::number(m_numberOfColumns++));
    insertTableColumnsAtIndex(columns, position, select);
}

void CSVDocument::insertPlacedRowsAtIndex(const CSVRowArray &rows, qint64 position)
{
    const qint64 width = m_numberOfColumns;
    qint64 newWidth = width;
    for (const CSVRowPointer &row : rows)
        newWidth = std::max<qint64>(newWidth, row->size());
    for (const CSVRowPointer &row : rows)
        row->padToSize(newWidth);
    // The new columns, titled as Add Column titles them, come first, so that
    // the new rows (which hold their fields already) are selected whole.
    CSVTableColumnArray columns;
    for (qint64 storageIndex = width; storageIndex < newWidth; ++storageIndex)
        columns.append(CSVTableColumn::numberedColumnForStorageIndex(storageIndex));
    insertStorageColumnsAtIndex(columns, m_tableColumns.size(), false);
    insertCSVRowsAtIndex(rows, position);
}

void CSVDocument::setSavesColumnTitles(bool on)
{
    CSVImportExportPreset &preset = *m_exportPreset;
    if (preset.firstRowIsHeader() == on)
        return;
    undoManager()->registerUndo(this, [this, was = preset.firstRowIsHeader()] { setSavesColumnTitles(was); });
    preset.setFirstRowIsHeader(on);
}

void CSVDocument::tableColumnSetSavedTitle(const CSVTableColumnPointer &column, const QString &title)
{
    const bool changed = column->title() != title;
    tableColumnSetTitle(column, title);
    // A title the user gave is part of the table: without a line of titles
    // in the file it would be lost on saving.
    if (changed)
        setSavesColumnTitles(true);
}
