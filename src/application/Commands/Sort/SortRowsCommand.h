// The sort command of one document window: sortRows() fills the sort sheet's
// column pop-up and begins it on the window; abortSortRows() ends it and, on
// Sort (tag 1), replaces the row list by the sorted one in one undo step
// ("LSUDSortRows"). Whichever button ends the sheet clears the search
// filter. Read-only documents are never sorted. Owned by the window (a
// child QObject); the document must outlive it.
#pragma once

#include <QObject>
#include <QPointer>

class CSVDocument;
class SortRowsSheet;
class QWidget;

class SortRowsCommand : public QObject
{
    Q_OBJECT
public:
    SortRowsCommand(CSVDocument *document, QWidget *window);

    // Enabled only while the document is editable.
    bool canSortRows() const;
    void sortRows();
    void abortSortRows(qint64 tag);

    // Made on first use.
    SortRowsSheet *sortRowsWindow();

private:
    CSVDocument *m_document;
    QWidget *m_window;
    QPointer<SortRowsSheet> m_sheet;
};
