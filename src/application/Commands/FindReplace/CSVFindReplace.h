// Find and replace over one document: walks the shown rows' fields in
// visible column order from the remembered hit, replaces in the hit's field,
// marks every hit (find all) or replaces every hit in one undo step (replace
// all). Settings and the remembered hit live in the document's find state;
// this object adds the hit's row object, so that Replace writes only to the
// very row that was shown as the hit. With "selected rows only" every
// operation walks just the shown rows selected when the search started.
// A field missing from a short row never matches and is never written.
// Owned by the window's find command; the document and the presenter must
// outlive it.
#pragma once

#include "tabwright/application/Commands/FindReplace/FindPattern.h"

#include <QObject>
#include <QStringList>

#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/platform/IndexSet.h"

#include <memory>
#include <optional>

class CSVDocument;
class FindResultPresenter;
class FindWalk;

class CSVFindReplace : public QObject
{
    Q_OBJECT
public:
    // The sheet buttons' tags, which name the operations.
    enum Mode : qint64 { Cancel = 0, Find = 1, FindAll = 3, Replace = 4, ReplaceAll = 5 };

    CSVFindReplace(CSVDocument *document, FindResultPresenter *presenter, QObject *parent = nullptr);

    // Runs the operation of a sheet button on the document's current find
    // settings (the sheet has stored them).
    void performMode(qint64 mode);

    // Moves the remembered hit to the next matching field; with `recursive`
    // a search that runs off the end starts once more from the top. With
    // `next` false nothing is searched and the hit is forgotten.
    bool searchNextRecursive(bool next, bool recursive);
    // Replaces the matches in the remembered hit's field (one undo step).
    void doReplace();
    void presentSingleFindeResult();

    // The menu continuations.
    void findNextAction();
    void replaceAction();
    void replaceAndFindNextAction();
    // Replacing needs a hit and an editable document.
    bool canReplace() const;

    // ICU match steps one field may take; for tests.
    void setRegexTimeLimit(int limit) { m_timeLimit = limit; }
    // How long Find Next, Find All and Replace All run on the main thread before the
    // rest goes to a worker under a progress sheet (with a shown window);
    // negative: never. For tests.
    void setTimeBudget(int milliseconds) { m_timeBudget = milliseconds; }
    static constexpr int kDefaultTimeBudget = 1000;

private:
    // The pattern of the current settings, made again when they change.
    FindPattern &pattern();
    // The shown rows an operation walks: all of them, or with "selected
    // rows only" the selection taken when the search started. A search
    // goes on with its rows while its hit is remembered and the selection
    // is still the one the finder left; else it starts with the current one.
    tabwright::IndexSet searchRows();
    bool searchNextInRows(const tabwright::IndexSet &rows, bool recursive);
    // The walk of Find Next over `rows` from the remembered hit on.
    std::shared_ptr<FindWalk> findNextWalk(const tabwright::IndexSet &rows, bool recursive);
    // Remembers the walk's hit, or forgets the old one; true with a hit.
    bool finishFindNext(const FindWalk &walk);
    // Find Next for the menu and the sheet: searches (past the time budget
    // under a progress sheet) and then shows the hit.
    void findNextThenPresent();
    void rememberHit(qint64 row, const QString &columnIdentifier);
    // The remembered hit's row object and storage index, when the hit still
    // names a shown row and a column of the table.
    bool hitField(CSVRowPointer &row, qint64 &storageIndex);
    // Stops an operation whose pattern failed; true when it did.
    bool stopOnFailure();
    void findAll();
    void replaceAll();
    void runWalk(const std::shared_ptr<FindWalk> &walk);
    void finishWalk(FindWalk &walk, bool cancelled);

    CSVDocument *m_document;
    FindResultPresenter *m_presenter;
    std::unique_ptr<FindPattern> m_pattern;
    QString m_patternKey;
    CSVRowPointer m_hitRow;
    std::optional<tabwright::IndexSet> m_selectedSearchRows;
    tabwright::IndexSet m_selectionLeft; // the selection presenting the hit made
    int m_timeLimit = FindPattern::kDefaultTimeLimit;
    int m_timeBudget = kDefaultTimeBudget;
    QStringList m_walkColumnIdentifiers; // of the Find Next walk's columns
};
