// A display for document tests: logs every refresh call as a short text
// ("rowsRemoved(1-2)") and keeps a row and column selection that follows its
// rows through inserts and removals, as a Qt item view does. A column move
// is reported back to the document at once, as the table's header does.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

// Each override appends one entry to log. Only the row-selection calls, the column-selection
// calls, the search-field setter and columnMoved do more than log.
class RecordingDocumentDisplay : public CSVDocumentDisplay
{
public:
    // With a document given, the display registers itself at once, so every refresh call the
    // document makes from then on lands here. Built without one, it only records, and columnMoved
    // has nobody to report back to.
    explicit RecordingDocumentDisplay(CSVDocument *document = nullptr) : m_document(document)
    {
        if (document)
            document->setDisplay(this);
    }

    // Entries are kept in call order, so a test can compare the whole sequence or pick out one
    // kind through calls().
    QStringList log;
    // Only rowsInserted, rowsRemoved and selectRowIndexes change this set. A column insert or
    // removal leaves columnSelection as it was.
    tabwright::IndexSet rowSelection;
    tabwright::IndexSet columnSelection;
    // Holds whatever setSearchFieldString stored and hands it back through searchFieldString.
    // Neither call is logged.
    QString searchString;

    void clearLog() { log.clear(); }
    // The calls whose text starts with `prefix`.
    QStringList calls(const QString &prefix) const { return log.filter(QRegularExpression("^" + QRegularExpression::escape(prefix))); }

    void reloadData() override { log << QStringLiteral("reloadData"); }
    // Inserted ranges are applied in ascending order, each shifting the selected indexes at or
    // after its location by its length. Example: a selected row 5 with rows 2 and 3 inserted
    // becomes 7.
    void rowsInserted(const tabwright::IndexSet &rows) override
    {
        log << QStringLiteral("rowsInserted%1").arg(rows.description());
        for (const tabwright::IndexRange &range : rows.ranges())
            rowSelection.shiftIndexesStartingAtIndexBy(range.location, range.length);
    }
    void rowsRemoved(const tabwright::IndexSet &rows) override
    {
        log << QStringLiteral("rowsRemoved%1").arg(rows.description());
        // One pass over both sets: a kept row moves up by the removed rows
        // before it (range by range, tens of thousands of ranges cost
        // minutes under the thread sanitizer).
        tabwright::IndexSet kept;
        // Count of removed rows whose ranges end at or before the current index. Both sets are
        // ascending and the removed iterator only moves forward, so the whole pass is linear in
        // the number of ranges.
        qint64 removedBefore = 0;
        auto removed = rows.ranges().begin();
        const auto removedEnd = rows.ranges().end();
        for (const tabwright::IndexRange &selected : rowSelection.ranges()) {
            qint64 index = selected.location;
            // Example: selection 0–9, removed rows 2, 3 and 6. Rows 0–1 are kept, 2–3 are skipped,
            // and 4–5 become 2–3 (removedBefore 2). Row 6 is skipped, and 7–9 become 4–6
            // (removedBefore 3). That gives 0–6, seven rows.
            while (index < selected.end()) {
                for (; removed != removedEnd && removed->end() <= index; ++removed)
                    removedBefore += removed->length;
                // The index lies inside a removed range, so the rest of that range is jumped over
                // and nothing from it is kept.
                if (removed != removedEnd && removed->location <= index) {
                    index = removed->end();
                    continue;
                }
                // The kept stretch runs to whichever comes first: the end of the selected range or
                // the start of the next removed range.
                const qint64 stop = removed != removedEnd ? std::min(selected.end(), removed->location) : selected.end();
                kept.addIndexesInRange({index - removedBefore, stop - index});
                index = stop;
            }
        }
        rowSelection = kept;
    }
    void rowsChanged(const tabwright::IndexSet &rows) override { log << QStringLiteral("rowsChanged%1").arg(rows.description()); }

    void columnsReloaded() override { log << QStringLiteral("columnsReloaded"); }
    void columnInserted(qint64 column) override { log << QStringLiteral("columnInserted(%1)").arg(column); }
    void columnRemoved(qint64 column) override { log << QStringLiteral("columnRemoved(%1)").arg(column); }
    // A count of one is routed to the single-column call, so the log reads the same whichever form
    // the document uses.
    void columnsInserted(qint64 first, qint64 count) override
    {
        if (count == 1)
            columnInserted(first);
        else
            log << QStringLiteral("columnsInserted(%1,%2)").arg(first).arg(count);
    }
    void columnsRemoved(qint64 first, qint64 count) override
    {
        if (count == 1)
            columnRemoved(first);
        else
            log << QStringLiteral("columnsRemoved(%1,%2)").arg(first).arg(count);
    }
    void columnMoved(qint64 from, qint64 to) override
    {
        log << QStringLiteral("columnMoved(%1,%2)").arg(from).arg(to);
        // Calling back at once mimics the header having already moved the column. The document's
        // response must therefore cope with this call arriving during its own move.
        if (m_document)
            m_document->tableViewColumnDidMove(from, to);
    }
    void columnTitleChanged(qint64 column) override { log << QStringLiteral("columnTitleChanged(%1)").arg(column); }

    tabwright::IndexSet selectedRowIndexes() const override { return rowSelection; }
    // Without extend the previous selection is replaced; with extend the rows are added to it, and
    // the log entry ends in "+".
    void selectRowIndexes(const tabwright::IndexSet &rows, bool extend) override
    {
        log << QStringLiteral("selectRows%1%2").arg(rows.description(), extend ? QStringLiteral("+") : QString());
        if (!extend)
            rowSelection.removeAllIndexes();
        rowSelection.addIndexes(rows);
    }
    void scrollRowToVisible(qint64 row) override { log << QStringLiteral("scrollRow(%1)").arg(row); }
    void makeCellCurrent(qint64 row, qint64 column) override
    {
        log << QStringLiteral("current(%1,%2)").arg(row).arg(column);
    }
    tabwright::IndexSet selectedColumnIndexes() const override { return columnSelection; }
    void selectColumnIndexes(const tabwright::IndexSet &columns, bool extend) override
    {
        log << QStringLiteral("selectColumns%1%2").arg(columns.description(), extend ? QStringLiteral("+") : QString());
        if (!extend)
            columnSelection.removeAllIndexes();
        columnSelection.addIndexes(columns);
    }
    void scrollColumnToVisible(qint64 column) override { log << QStringLiteral("scrollColumn(%1)").arg(column); }

    void rulerNeedsDisplay() override { log << QStringLiteral("ruler"); }
    void removeAllRulerMarkers() override { log << QStringLiteral("removeMarkers"); }
    void setMarkedColumn(qint64 column) override { log << QStringLiteral("markColumn(%1)").arg(column); }
    void updateUI() override { log << QStringLiteral("updateUI"); }
    QString searchFieldString() const override { return searchString; }
    void setSearchFieldString(const QString &string) override { searchString = string; }
    void buildAndSetSearchMenu() override { log << QStringLiteral("searchMenu"); }

private:
    // Not owned; it may be null. It is only used to report column moves.
    CSVDocument *m_document;
};
