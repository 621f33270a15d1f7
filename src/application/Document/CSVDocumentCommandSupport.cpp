// Document members that the row, column and column content commands need
// beyond the editing primitives.
#include "CSVDocument.h"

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
