// Documents and a recording find presenter for the sort, filter and find tests.
#pragma once

#include "../Document/DocumentWithFields.h"
#include "../Document/RecordingDocumentDisplay.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/FindReplace/FindResultPresenter.h"

#include <QStringList>

#include <memory>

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
