#include "CSVTableColumn.h"

CSVTableColumnPointer CSVTableColumn::tableColumnWithNameIdentifierWidthContentAlignment(
    const QString &name, const QString &identifier, double width, qint64 contentAlignment)
{
    auto column = std::make_shared<CSVTableColumn>();
    column->setIdentifier(identifier);
    column->setTitle(name);
    column->setWidth(width);
    column->setContentAlignment(contentAlignment);
    return column;
}

CSVTableColumnPointer CSVTableColumn::tableColumnForStorageIndex(qint64 index, const QString &title)
{
    return tableColumnWithNameIdentifierWidthContentAlignment(title, QString::number(index), 200, LeftAlignment);
}

void CSVTableColumn::setIdentifier(const QString &identifier)
{
    m_identifier = identifier;
    bool ok = false;
    const qint64 index = identifier.toLongLong(&ok);
    m_storageIndex = ok && index >= 0 ? index : NotFound;
}
