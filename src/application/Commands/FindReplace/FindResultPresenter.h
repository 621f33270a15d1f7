// What find and replace asks of the window beyond the document's display:
// ruler markers by 1-based line number, the beep for "nothing found" and a
// message when an operation had to stop. The window implements it over its
// row-number ruler; tests use a recording fake. Not owned by the finder.
#pragma once

#include <QList>
#include <QString>

class FindResultPresenter
{
public:
    virtual ~FindResultPresenter() = default;

    // Adds markers on these lines (ascending; lines marked already stay).
    virtual void addMarkersWithLineNumbers(const QList<quint64> &lineNumbers) = 0;
    // Leaves the line as the only marked one.
    virtual void addSingleMarkerWithLineNumber(quint64 lineNumber) = 0;
    virtual void beep() = 0;
    // An operation stopped early (a regular expression ran too long, or a
    // replacement template is not valid).
    virtual void reportFindProblem(const QString &message) = 0;
};
