// A document made from rows given as lists of fields, for the tests.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"

#include <QStringList>

#include <memory>

// A document of the given rows (each a list of fields), columns "1".."n".
inline std::unique_ptr<CSVDocument> documentWithFields(const QList<QStringList> &rows)
{
    CSVRowArray rowArray;
    for (const QStringList &fields : rows)
        rowArray.append(CSVRow::rowWithFields(fields));
    return CSVDocument::initWithRowsWithPresetError(rowArray, CSVImportExportPreset(), nullptr);
}
