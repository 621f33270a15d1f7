/*
 * Builds the status line from two localized parts chosen by count: a selection phrase, empty for
 * no selected rows, and a row phrase that gives the total alone when every row is shown and both
 * numbers when some are hidden.
 */
#include "tabwright/application/Window/CSVStatusLine.h"

#include "tabwright/platform/StringsTable.h"

using namespace tabwright;

QString statusLineText(qint64 selectedRows, qint64 shownRows, qint64 totalRows)
{
    QString selection;
    if (selectedRows == 1)
        selection = localizedString(QStringLiteral("LSOneSelectedRow"));
    else if (selectedRows > 1)
        selection = localizedString(QStringLiteral("LSNumberOfSelectedRow")).arg(selectedRows);

    QString rows;
    // No shown rows leaves this part empty; 3 shown of 10 gives LSRowsFiltered filled with 3, then
    // 10.
    if (shownRows == 1 && totalRows == 1)
        rows = localizedString(QStringLiteral("LSOneRow"));
    else if (shownRows == 1)
        rows = localizedString(QStringLiteral("LSOneRowFiltered")).arg(totalRows);
    else if (shownRows >= 2 && shownRows == totalRows)
        rows = localizedString(QStringLiteral("LSRows")).arg(totalRows);
    else if (shownRows >= 2)
        rows = localizedString(QStringLiteral("LSRowsFiltered")).arg(shownRows).arg(totalRows);
    // With nothing selected, the result starts with the space.
    return selection + QLatin1Char(' ') + rows;
}
