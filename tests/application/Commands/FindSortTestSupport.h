// Documents and a recording find presenter for the sort, filter and find tests.
#pragma once

#include "../Document/RecordingDocumentDisplay.h"
#include "CSVDocument.h"
#include "FindReplace/FindResultPresenter.h"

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

// Field `column` of every row, joined by '|'.
inline QString columnText(const CSVRowArray &rows, qint64 column = 0)
{
    QStringList fields;
    for (const CSVRowPointer &row : rows)
        fields.append(row->field(column));
    return fields.join(QLatin1Char('|'));
}

class RecordingFindPresenter : public FindResultPresenter
{
public:
    QList<quint64> markers;
    int beeps = 0;
    QStringList problems;

    void addMarkersWithLineNumbers(const QList<quint64> &lineNumbers) override { markers.append(lineNumbers); }
    void addSingleMarkerWithLineNumber(quint64 lineNumber) override { markers = {lineNumber}; }
    void beep() override { ++beeps; }
    void reportFindProblem(const QString &message) override { problems.append(message); }
};
