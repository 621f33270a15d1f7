/*
 * Tests find and replace at three levels: FindPattern on single strings, CSVFindReplace driven
 * through the Finder helper, and FindReplaceCommand driven through its sheet's fields and buttons.
 * Every find option is stored on the CSVDocument, and so is the current hit, as a row and a column
 * identifier; the tests read both back after each action. A RecordingDocumentDisplay records the
 * selections and calls the finder makes, and a RecordingFindPresenter records markers, beeps and
 * reported problems. Undo is checked only after closeEventGroup has closed the open step. The last
 * tests set a zero time budget so a pass moves to a worker thread, then spin the event loop until
 * the result arrives.
 */
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "ScreenPress.h"
#include "TestSupport.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "tabwright/application/Commands/FindReplace/CSVFindReplace.h"
#include "FindSortTestSupport.h"
#include "tabwright/application/Commands/FindReplace/FindPattern.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceCommand.h"
#include "tabwright/application/Commands/FindReplace/FindReplaceSheet.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Members are built in declaration order, so the document exists before the display and the finder
// take its raw pointer in the constructor's initializer list.
struct Finder
{
    std::unique_ptr<CSVDocument> document;
    RecordingDocumentDisplay display;
    RecordingFindPresenter presenter;
    CSVFindReplace finder;

    explicit Finder(const QList<QStringList> &rows)
        : document(documentWithFields(rows)), display(document.get()), finder(document.get(), &presenter)
    {
    }

    // Sets every option on the document, as the sheet does. The stored hit is forgotten only when
    // the search text differs from the previous one, so a call that changes only the options
    // carries on from the last hit.
    void settings(const QString &search, const QString &replace = {}, bool regex = false, bool ignoreCase = false,
                  const QString &column = {})
    {
        if (document->oldFindReplaceString() != search)
            document->forgetFindHit();
        document->setOldFindReplaceString(search);
        document->setFindReplaceString(search);
        document->setFindReplaceReplaceString(replace);
        document->setFindReplaceUseRegex(regex);
        document->setFindReplaceIgnoreCase(ignoreCase);
        document->setFindReplaceColumnIdentifier(column);
    }

    // "row,column identifier" of the hit, or "none".
    QString hit() const
    {
        // A hit in row 0 found in the column with identifier 1 reads "0,1".
        if (!document->hasFindHit())
            return QStringLiteral("none");
        return QStringLiteral("%1,%2").arg(document->findReplaceRow()).arg(document->findReplaceColumnFoundIdentifier());
    }

    // Runs one Find Next and returns the hit it leaves, in the form hit() gives.
    QString next()
    {
        finder.findNextAction();
        return hit();
    }

    // Closes the open undo group, so everything done so far becomes one undo step before a test
    // reads the action name or undoes.
    void endStep() { document->undoManager()->closeEventGroup(); }
};

} // namespace

TEST(FindPatternTest, MatchesLiteralTextAndRegularExpressions)
{
    struct Case
    {
        QString search;
        bool regex;
        bool ignoreCase;
        QString field;
        bool matches;
    };
    // Literal mode treats "." as plain text, so "a.c" matches "abc" only as a regex. An empty
    // search matches nothing, "^$" does not match an empty field, and the unbalanced regex "("
    // matches nothing, not even "(". Ignore case folds "É" to "é" but does not make "e" match "é".
    const Case cases[] = {
        {"a", false, false, "xAx", false},
        {"a", false, true, "xAx", true},
        {"é", false, true, "É", true},
        {"e", false, true, "é", false}, // accents count
        {"", false, false, "abc", false},
        {"a.c", false, false, "abc", false},
        {"a.c", true, false, "abc", true},
        {"a", true, true, "A", true},
        {"^$", true, false, "", false},
        {"^b", true, false, "abc", false},
        {"b", true, false, "abc", true},
        {"(", true, false, "(", false},
    };
    for (const Case &c : cases) {
        FindPattern pattern(c.search, c.regex, c.ignoreCase);
        // Streams the search and the field after the failure, so a failing case names itself.
        EXPECT_EQ(pattern.matches(c.field), c.matches) << c.search.toStdString() << " in " << c.field.toStdString();
    }
}

TEST(FindPatternTest, ReplacesEveryMatchWithTextOrTemplate)
{
    struct Case
    {
        QString search;
        bool regex;
        bool ignoreCase;
        QString replacement;
        QString field;
        QString expected;
    };
    // "\\$" in a regex template gives a literal dollar sign, so "foo" becomes "f$$". In literal
    // mode "aa" replaces each "a" of "banana" once, and the inserted text is not searched again,
    // giving "baanaanaa".
    const Case cases[] = {
        {"(b)", true, false, "x$1", "abc", "axbc"},
        {"a", false, false, "aa", "banana", "baanaanaa"},
        {"A", false, true, "-", "aAbA", "--b-"},
        {"(\\w+)@(\\w+)", true, false, "$2 at $1", "me@host", "host at me"},
        {"o", true, false, "\\$", "foo", "f$$"},
        {"X", true, true, "y", "xXx", "yyy"},
    };
    for (const Case &c : cases) {
        FindPattern pattern(c.search, c.regex, c.ignoreCase);
        // value_or turns a refused replacement into a string the comparison shows.
        EXPECT_EQ(pattern.replaced(c.field, c.replacement).value_or("<none>"), c.expected) << c.search.toStdString();
    }
    // The pattern has one capture group, so "$7" names a group that does not exist. replaced
    // returns no value, and failure() and failureMessage() explain why.
    FindPattern badTemplate(QStringLiteral("(b)"), true, false);
    EXPECT_FALSE(badTemplate.replaced(u"abc", QStringLiteral("$7")).has_value());
    EXPECT_EQ(badTemplate.failure(), FindPattern::Failure::InvalidTemplate);
    EXPECT_FALSE(badTemplate.failureMessage().isEmpty());
}

TEST(FindPatternTest, BadPatternsSayWhyAndRunawayPatternsStop)
{
    // The closing parenthesis is missing; the message has to name the cause, so the test looks for
    // "paren".
    FindPattern bad(QStringLiteral("(abc"), true, false);
    EXPECT_FALSE(bad.isValid());
    EXPECT_TRUE(bad.failureMessage().contains(QStringLiteral("paren"))) << bad.failureMessage().toStdString();

    // The regex engine's limit counts its own steps, not the clock: the
    // search of 2^40 ways stops there, however busy the machine.
    FindPattern runaway(QStringLiteral("(a+)+$"), true, false, 10);
    // Forty "a"s and a trailing "b": "$" fails after every way of splitting the "a"s between the
    // nested quantifiers, so the engine backtracks through all of them.
    const QString field = QString(40, QLatin1Char('a')) + QLatin1Char('b');
    // The limit passed as the fourth argument makes matches() give up, and failure() tells a stop
    // at the limit apart from an ordinary miss.
    EXPECT_FALSE(runaway.matches(field));
    EXPECT_EQ(runaway.failure(), FindPattern::Failure::TimeLimit);
}

TEST(FindReplaceTest, FindNextWalksCellsInVisibleOrderAndWraps)
{
    // Hits follow rows, then visible columns: (0,0) "a", (0,1) "xa", (1,1) "a". Row 1 column 0
    // holds "b" and is skipped. The fourth call wraps back to (0,0).
    Finder f({{"a", "xa"}, {"b", "a"}});
    f.settings(QStringLiteral("a"));
    EXPECT_EQ(f.next(), "0,0");
    EXPECT_EQ(f.next(), "0,1");
    EXPECT_EQ(f.next(), "1,1");
    EXPECT_EQ(f.next(), "0,0") << "wraps to the top";
    // After the wrap the presenter holds the single marker 1. The single-marker call replaces the
    // list, and markers are the row index plus one.
    EXPECT_EQ(f.presenter.markers, QList<quint64>{1});
    EXPECT_EQ(f.display.rowSelection, IndexSet(0));
    EXPECT_TRUE(f.display.log.contains("markColumn(0)"));

    // A new text that is in no field: the hit is cleared, the presenter beeps once and the row
    // selection is emptied.
    f.settings(QStringLiteral("zzz"));
    EXPECT_EQ(f.next(), "none");
    EXPECT_EQ(f.presenter.beeps, 1);
    EXPECT_TRUE(f.display.rowSelection.isEmpty());
}

TEST(FindReplaceTest, AChosenColumnYieldsOneHitPerRowAndFindsItsFirstRowAfterAWrap)
{
    // Only column 1 is searched. Row 2 holds "a a", two matches, yet it counts as one hit. Rows 0
    // and 2 alternate across the wrap.
    Finder f({{"a", "a"}, {"b", "b"}, {"c", "a a"}});
    f.settings(QStringLiteral("a"), {}, false, false, QStringLiteral("1"));
    EXPECT_EQ(f.next(), "0,1");
    EXPECT_EQ(f.next(), "2,1");
    EXPECT_EQ(f.next(), "0,1");
    // Moving the column keeps the search in it.
    f.document->moveTableColumnFromIndexToIndex(1, 0);
    // Moving the column from index 1 to index 0 changes its position but not its identifier, so
    // the search stays in it and the next hit is "2,1".
    EXPECT_EQ(f.next(), "2,1");
}

TEST(FindReplaceTest, ChangingOnlyTheOptionsContinuesAndANewTextStartsOver)
{
    QWidget window;
    auto document = documentWithFields({{"A"}, {"a"}, {"A"}});
    RecordingDocumentDisplay display(document.get());
    RecordingFindPresenter presenter;
    FindReplaceCommand command(document.get(), &window, &presenter);
    FindReplaceSheet *sheet = command.searchWindow();
    // Reopens the sheet, fills the search text and the ignore case box, then presses the button
    // with the given tag, as a user would.
    const auto press = [&](const QString &text, bool ignoreCase, qint64 tag) {
        command.showSearchDialog();
        sheet->findSearchTextField()->setText(text);
        sheet->findIgnorCaseButton()->setChecked(ignoreCase);
        sheet->pressButtonWithTag(tag);
    };
    // Rows "A", "a", "A": a case-sensitive "a" hits only row 1.
    press(QStringLiteral("a"), false, CSVFindReplace::Find);
    EXPECT_EQ(document->findReplaceRow(), 1);
    press(QStringLiteral("a"), true, CSVFindReplace::Find);
    EXPECT_EQ(document->findReplaceRow(), 2) << "continues after the hit";
    press(QStringLiteral("A"), true, CSVFindReplace::Find);
    EXPECT_EQ(document->findReplaceRow(), 0) << "a new text starts from the top";

    // A run stores the search text and the ignore case choice in user defaults, and reopening the
    // sheet fills the field from them.
    UserDefaults *defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->stringForKey(TBWDefaultSearchStringKey), "A");
    EXPECT_TRUE(defaults->boolForKey(TBWDefaultIgnorCaseKey));
    command.showSearchDialog();
    EXPECT_EQ(sheet->findSearchTextField()->text(), "A");
    // Cancel closes the sheet without running a search.
    sheet->pressButtonWithTag(CSVFindReplace::Cancel);
}

// A pattern that cannot run is said at once, whichever operation was asked
// for: run, it would look like a search that found nothing and, for Replace
// All, like a replacement that was done.
TEST(FindReplaceTest, ABadExpressionKeepsTheSheetOpenWithAMessageForEveryOperation)
{
    // Each of the four operations is tried on a fresh document, window and sheet, so no state
    // carries over between them.
    const qint64 operations[] = {CSVFindReplace::Find, CSVFindReplace::FindAll, CSVFindReplace::Replace,
                                 CSVFindReplace::ReplaceAll};
    for (qint64 operation : operations) {
        QWidget window;
        // Used as a regex, "a(" has an unclosed group and cannot be compiled.
        auto document = documentWithFields({{"a(b"}, {"ab"}});
        RecordingDocumentDisplay display(document.get());
        RecordingFindPresenter presenter;
        FindReplaceCommand command(document.get(), &window, &presenter);
        FindReplaceSheet *sheet = command.searchWindow();
        command.showSearchDialog();
        sheet->findSearchTextField()->setText(QStringLiteral("a("));
        sheet->findReplaceTextField()->setText(QStringLiteral("x"));
        sheet->findUseRegexButton()->setChecked(true);
        // The height before the message, to check that the sheet grows for it and shrinks back.
        const int plainHeight = sheet->height();
        sheet->pressButtonWithTag(operation);
        EXPECT_TRUE(sheet->isVisible()) << operation;
        EXPECT_FALSE(sheet->messageLabel()->isHidden()) << operation;
        EXPECT_TRUE(sheet->messageLabel()->text().contains(QStringLiteral("not valid"))) << operation;
        EXPECT_GT(sheet->height(), plainHeight) << operation << ": the sheet grows for the message";
        // Nothing ran: no hit, no beep, no marker, no change, nothing stored.
        EXPECT_FALSE(document->hasFindHit()) << operation;
        EXPECT_EQ(presenter.beeps, 0) << operation;
        EXPECT_TRUE(presenter.markers.isEmpty()) << operation;
        EXPECT_EQ(columnText(document->rowArrays()), "a(b|ab") << operation;
        EXPECT_FALSE(document->undoManager()->canUndo()) << operation;
        // The pattern that failed is not saved as the default search string.
        EXPECT_NE(UserDefaults::standardUserDefaults()->stringForKey(TBWDefaultSearchStringKey), "a(") << operation;

        // Typing takes the message away, and the room it took.
        QTest::keyClick(sheet->findSearchTextField(), Qt::Key_End);
        // End, then Backspace, is a real edit of the field. That edit is what hides the message.
        QTest::keyClick(sheet->findSearchTextField(), Qt::Key_Backspace);
        EXPECT_TRUE(sheet->messageLabel()->isHidden()) << operation;
        EXPECT_EQ(sheet->height(), plainHeight) << operation;

        // Mended, the same button runs the operation.
        sheet->findSearchTextField()->setText(QStringLiteral("a\\("));
        // "a\\(" escapes the parenthesis, so the regex matches the literal "a(" in row 0 only.
        sheet->pressButtonWithTag(operation);
        EXPECT_FALSE(sheet->isVisible()) << operation;
        const bool replacesAll = operation == CSVFindReplace::ReplaceAll;
        // Only Replace All writes here ("a(b" becomes "xb"). A single Replace press first finds
        // the hit and leaves the field as it is.
        EXPECT_EQ(columnText(document->rowArrays()), replacesAll ? "xb|ab" : "a(b|ab") << operation;
        // Find and Replace leave a stored hit; Find All and Replace All do not.
        EXPECT_EQ(document->hasFindHit(), operation == CSVFindReplace::Find || operation == CSVFindReplace::Replace)
            << operation;
    }
}

TEST(FindReplaceTest, FindAllMarksAndSelectsEachHitRowOnce)
{
    // Row 0 has two hit fields and row 2 one ("ba"). Each hit row gets a single marker (row index
    // plus one, so 1 and 3) and is selected. No single hit is kept.
    Finder f({{"a", "a"}, {"b", "b"}, {"ba", "c"}});
    f.settings(QStringLiteral("a"));
    f.finder.performMode(CSVFindReplace::FindAll);
    EXPECT_EQ(f.presenter.markers, (QList<quint64>{1, 3}));
    IndexSet expected(0);
    expected.addIndex(2);
    EXPECT_EQ(f.display.rowSelection, expected);
    EXPECT_FALSE(f.document->hasFindHit());
}

TEST(FindReplaceTest, ReplaceWritesTheHitFieldAsOneNamedUndoStep)
{
    Finder f({{"abc", "b"}, {"xbx"}});
    // The first Replace only finds (0,0) "abc" and writes nothing. Replace and find next then
    // writes "x$1" over "(b)", giving "axbc", and moves on to (0,1), which holds "b".
    f.settings(QStringLiteral("(b)"), QStringLiteral("x$1"), true);
    f.finder.performMode(CSVFindReplace::Replace);
    EXPECT_EQ(f.hit(), "0,0");
    f.finder.replaceAndFindNextAction();
    f.endStep();
    EXPECT_EQ(f.document->rowArrays().at(0)->field(0), "axbc");
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString("LSUDDataReplaced"));
    EXPECT_EQ(f.hit(), "0,1") << "replace and find next moves on";
    f.document->undoManager()->undo();
    EXPECT_EQ(f.document->rowArrays().at(0)->field(0), "abc");
    // Undo restores the field and also drops the hit, so a later Replace cannot write at a stale
    // place.
    EXPECT_FALSE(f.document->hasFindHit()) << "undo forgets the hit";
}

TEST(FindReplaceTest, ReplaceAllVisitsEachHitOnceAndUndoesInOneStep)
{
    // Each "a" becomes "aa". Row 0 becomes "aa" and "baa", and row 2's "aa" becomes "aaaa". Rows 0
    // and 2 are marked as 1 and 3, and row 1 is untouched.
    Finder f({{"a", "ba"}, {"c", "d"}, {"aa"}});
    f.settings(QStringLiteral("a"), QStringLiteral("aa"));
    f.finder.performMode(CSVFindReplace::ReplaceAll);
    f.endStep();
    EXPECT_EQ(columnText(f.document->rowArrays(), 0), "aa|c|aaaa");
    EXPECT_EQ(columnText(f.document->rowArrays(), 1), "baa|d|");
    EXPECT_EQ(f.presenter.markers, (QList<quint64>{1, 3}));
    // Row 2 has only one field; Replace All writes that field and adds no empty second one.
    EXPECT_EQ(f.document->rowArrays().at(2)->size(), 1) << "a short row is not padded";
    EXPECT_EQ(f.document->undoManager()->undoActionName(), localizedString("LSUDDataReplaced"));
    f.document->undoManager()->undo();
    EXPECT_EQ(columnText(f.document->rowArrays(), 0), "a|c|aa");
    EXPECT_EQ(columnText(f.document->rowArrays(), 1), "ba|d|");
    // One undo restores every field, and nothing else is left on the stack.
    EXPECT_FALSE(f.document->undoManager()->canUndo());
}

TEST(FindReplaceTest, MissingFieldsOfShortRowsNeverMatch)
{
    // Searching column 1 with "^$|y": row 1 has no field 1, so the empty-matching branch never
    // applies there. Only row 0 hits, on both calls, across the wrap.
    Finder f({{"x", "y"}, {"x"}});
    f.settings(QStringLiteral("^$|y"), QStringLiteral("z"), true, false, QStringLiteral("1"));
    EXPECT_EQ(f.next(), "0,1");
    EXPECT_EQ(f.next(), "0,1");
    f.finder.performMode(CSVFindReplace::ReplaceAll);
    // Replace All does not create the missing field of row 1 either.
    EXPECT_EQ(f.document->rowArrays().at(1)->size(), 1);
}

TEST(FindReplaceTest, SelectedRowsOnlySearchesTheShownRowsSelectedWhenTheSearchStarts)
{
    using Run = std::function<QString(Finder &)>;
    // Builds an IndexSet from a list of indexes.
    const auto rowsAt = [](std::initializer_list<qint64> indexes) {
        IndexSet set;
        for (qint64 index : indexes)
            set.addIndex(index);
        return set;
    };
    // Hits of successive find next calls; "/" selects rows anew (as the user would).
    const auto nextHits = [](int times, IndexSet reselect = {}, int reselectAfter = -1) {
        // nextHits(3, rowsAt({3, 4}), 1) records the first hit, selects rows 3 and 4 before the
        // second call and writes "/", giving "0,0 / 3,0 4,0".
        return Run([=](Finder &f) {
            QStringList hits;
            for (int i = 0; i < times; ++i) {
                if (i == reselectAfter) {
                    f.display.selectRowIndexes(reselect, false);
                    hits << QStringLiteral("/");
                }
                hits << f.next();
            }
            return hits.join(QLatin1Char(' '));
        });
    };
    // Returns the row selection's description, then the marker lines of Find All.
    const Run findAll = [](Finder &f) {
        f.finder.performMode(CSVFindReplace::FindAll);
        QStringList lines;
        for (quint64 line : f.presenter.markers)
            lines << QString::number(line);
        return f.display.rowSelection.description() + " lines " + lines.join(QLatin1Char(','));
    };
    // The rows after replace all, then whether one undo gives them back.
    const Run replaceAll = [](Finder &f) {
        // Replace All is closed as one step so that a single undo can be checked against the
        // original rows.
        f.finder.performMode(CSVFindReplace::ReplaceAll);
        f.endStep();
        const QString replaced = columnText(f.document->rowArrays());
        f.document->undoManager()->undo();
        // The original column text, with nothing more to undo, shows the change was a single step.
        const bool oneStep = columnText(f.document->rowArrays()) == "a0|a1|b2|a3|a4" && !f.document->undoManager()->canUndo();
        return replaced + (oneStep ? "" : " (not one undo step)");
    };
    struct Case
    {
        const char *name;
        QList<int> shownRows; // storage indexes of a filtered view; empty shows all
        IndexSet selection;
        Run run;
        QString expected;
    };
    // Rows a0, a1, b2, a3, a4; "a" is replaced by "Z". In filtered cases the selection and the hit
    // rows are view positions: in "filtered find all" view rows 1 to 3 are b2, a3 and a4, so hits
    // are view rows 2 and 3 with markers 3 and 4. In the stale case index 7 is past the four shown
    // rows and only view row 0 (a0) is replaced.
    const Case cases[] = {
        {"find next wraps inside the selection", {}, rowsAt({1, 2, 3}), nextHits(3), "1,0 3,0 1,0"},
        {"find next with nothing selected", {}, {}, nextHits(1), "none"},
        {"a new selection starts a new search", {}, rowsAt({0, 1}), nextHits(3, rowsAt({3, 4}), 1), "0,0 / 3,0 4,0"},
        {"find all", {}, rowsAt({0, 2, 4}), findAll, "(0, 4) lines 1,5"},
        {"replace all", {}, rowsAt({1, 2, 3}), replaceAll, "a0|Z1|b2|Z3|a4"},
        {"replace all with every row selected", {}, IndexSet(IndexRange{0, 5}), replaceAll, "Z0|Z1|b2|Z3|Z4"},
        {"replace all with nothing selected", {}, {}, replaceAll, "a0|a1|b2|a3|a4"},
        // Shown: a0, b2, a3, a4; the hidden a1 never counts.
        {"filtered find next", {0, 2, 3, 4}, rowsAt({0, 3}), nextHits(3), "0,0 3,0 0,0"},
        {"filtered find all", {0, 2, 3, 4}, rowsAt({1, 2, 3}), findAll, "(2-3) lines 3,4"},
        {"filtered replace all", {0, 2, 3, 4}, rowsAt({1, 2}), replaceAll, "a0|a1|b2|Z3|a4"},
        {"filtered replace all with a stale index", {0, 2, 3, 4}, rowsAt({0, 7}), replaceAll, "Z0|a1|b2|a3|a4"},
    };
    for (const Case &c : cases) {
        Finder f({{"a0"}, {"a1"}, {"b2"}, {"a3"}, {"a4"}});
        // Builds the filtered view from storage indexes and switches the display to it, as a
        // filter would.
        if (!c.shownRows.isEmpty()) {
            CSVRowArray shown;
            for (int index : c.shownRows)
                shown.append(f.document->rowArrays().at(index));
            f.document->setFilteredRowArrays(shown);
            f.document->setDisplayMode(CSVDisplayModeFilteredRows);
        }
        f.settings(QStringLiteral("a"), QStringLiteral("Z"));
        f.document->setFindReplaceSelectedRowsOnly(true);
        // The selection is set after the options, just before the run, because the rows selected
        // when the search starts decide which rows count.
        f.display.selectRowIndexes(c.selection, false);
        EXPECT_EQ(c.run(f).toStdString(), c.expected.toStdString()) << c.name;
    }
}

TEST(FindReplaceTest, TheSheetsSelectedRowsBoxLimitsReplaceAll)
{
    QWidget window;
    auto document = documentWithFields({{"a"}, {"a"}, {"a"}});
    RecordingDocumentDisplay display(document.get());
    RecordingFindPresenter presenter;
    FindReplaceCommand command(document.get(), &window, &presenter);
    FindReplaceSheet *sheet = command.searchWindow();
    // Only row 1 is selected. With the sheet's box checked, Replace All changes row 1 and leaves
    // rows 0 and 2.
    display.selectRowIndexes(IndexSet(1), false);
    command.showSearchDialog();
    sheet->findSearchTextField()->setText(QStringLiteral("a"));
    sheet->findReplaceTextField()->setText(QStringLiteral("b"));
    sheet->findSelectedRowsButton()->setChecked(true);
    sheet->pressButtonWithTag(CSVFindReplace::ReplaceAll);
    EXPECT_EQ(columnText(document->rowArrays()), "a|b|a");
}

TEST(FindReplaceTest, TheHitIsForgottenWhenTheShownRowsChange)
{
    using Change = std::function<void(CSVDocument &)>;
    const std::pair<const char *, Change> changes[] = {
        {"filter", [](CSVDocument &d) { d.setFilteredRowArrays(CSVRowArray{d.rowArrays().at(0)}); }},
        {"sort", [](CSVDocument &d) { d.setRowsArrayUndoable(CSVRowArray{d.rowArrays().at(2), d.rowArrays().at(1), d.rowArrays().at(0)}); }},
        {"remove", [](CSVDocument &d) { d.removeCSVRow(d.rowArrays().at(0)); }},
        {"insert", [](CSVDocument &d) { d.insertCSVRowAtIndex(CSVRow::rowWithFields({u"n"}), 0); }},
        {"leave filter", [](CSVDocument &d) { d.showAllRows(); }},
    };
    for (const auto &[name, change] : changes) {
        Finder f({{"a"}, {"b"}, {"a"}});
        // "leave filter" needs a filter to leave, so that case first shows every row through a
        // filtered view.
        if (QLatin1String(name) == QLatin1String("leave filter")) {
            f.document->setFilteredRowArrays(f.document->rowArrays());
            f.document->setDisplayMode(CSVDisplayModeFilteredRows);
        }
        f.settings(QStringLiteral("a"), QStringLiteral("Z"));
        // Replace with no hit only finds, so the test has a stored hit to lose.
        f.finder.performMode(CSVFindReplace::Replace);
        ASSERT_TRUE(f.document->hasFindHit()) << name;
        change(*f.document);
        EXPECT_FALSE(f.document->hasFindHit()) << name;
        // With the hit forgotten, Replace writes "Z" into no row.
        f.finder.replaceAction();
        for (const CSVRowPointer &row : f.document->rowArrays())
            EXPECT_NE(row->field(0), "Z") << name;
    }
}

TEST(FindReplaceTest, FindAllMarkersAreForgottenWhenTheShownRowsChange)
{
    using Change = std::function<void(Finder &)>;
    const struct
    {
        const char *name;
        Change change;
        bool forgotten;
    } cases[] = {
        {"undo", [](Finder &f) { f.document->undoManager()->undo(); }, true},
        {"redo",
         [](Finder &f) {
             // For redo, the undo is followed by a fresh Find All and a cleared log, so the
             // removal seen comes from the redo alone.
             f.document->undoManager()->undo();
             f.finder.performMode(CSVFindReplace::FindAll);
             f.display.clearLog();
             f.document->undoManager()->redo();
         },
         true},
        {"sort", [](Finder &f) {
             CSVRowArray reversed(f.document->rowArrays().crbegin(), f.document->rowArrays().crend());
             f.document->setRowsArrayUndoable(reversed);
         }, true},
        {"filter", [](Finder &f) { f.document->setFilteredRowArrays(CSVRowArray{f.document->rowArrays().at(1)}); }, true},
        {"removal", [](Finder &f) { f.document->removeCSVRow(f.document->rowArrays().at(0)); }, true},
        {"field edit", [](Finder &f) { f.document->setStringValueToRowArrayWithColumn(QStringLiteral("q"), f.document->rowArrays().at(1), 0); },
         false},
    };
    for (const auto &c : cases) {
        // The fourth row is inserted as its own undo step, so the "undo" case has something to
        // take back. The rows are then a, b, a, a, and the markers 1, 3 and 4.
        Finder f({{"a"}, {"b"}, {"a"}});
        f.document->insertCSVRowAtIndex(CSVRow::rowWithFields({QStringLiteral("a")}), 3);
        f.endStep();
        f.settings(QStringLiteral("a"));
        f.finder.performMode(CSVFindReplace::FindAll);
        ASSERT_EQ(f.presenter.markers, (QList<quint64>{1, 3, 4})) << c.name;
        // Clears the display log so only the calls made by the change are checked.
        f.display.clearLog();
        c.change(f);
        EXPECT_EQ(f.display.log.contains(QStringLiteral("removeMarkers")), c.forgotten) << c.name;
    }
}

TEST(FindReplaceTest, AStaleHitIsNeverWrittenAndReadOnlyDocumentsAreNotChanged)
{
    Finder f({{"a"}, {"b"}});
    f.settings(QStringLiteral("a"), QStringLiteral("Z"));
    f.finder.performMode(CSVFindReplace::Find);
    // A row object swapped in at the hit's position (shift or rotate).
    f.document->replaceCSVRowWithCSVRow(f.document->rowArrays().at(0), CSVRow::rowWithFields({u"a2"}));
    // The hit was in the old row object at position 0. The new object at that position, "a2", must
    // not be written.
    f.finder.replaceAction();
    EXPECT_EQ(f.document->rowArrays().at(0)->field(0), "a2");

    Finder r({{"a"}, {"a"}});
    // On a read-only document, Find still stores a hit, but canReplace is false and no replace
    // action writes.
    r.document->setIsEditable(false);
    r.settings(QStringLiteral("a"), QStringLiteral("Z"));
    r.finder.performMode(CSVFindReplace::ReplaceAll);
    r.finder.performMode(CSVFindReplace::Find);
    EXPECT_TRUE(r.document->hasFindHit()) << "finding still works";
    EXPECT_FALSE(r.finder.canReplace());
    r.finder.replaceAndFindNextAction();
    EXPECT_EQ(columnText(r.document->rowArrays()), "a|a");
}

TEST(FindReplaceTest, ARunawayExpressionStopsTheOperationAndIsReported)
{
    Finder f({{"ok"}, {QString(40, QLatin1Char('a')) + "b"}, {"aaa"}});
    // The limit applies per field, so row 1's forty "a"s and a "b" stop the whole operation.
    f.finder.setRegexTimeLimit(10);
    f.settings(QStringLiteral("(a+)+$"), QStringLiteral("x"), true);
    f.finder.performMode(CSVFindReplace::ReplaceAll);
    ASSERT_EQ(f.presenter.problems.size(), 1);
    EXPECT_EQ(f.presenter.problems.first(), localizedString("LSFindRegexTimeLimit"));
    // Row 2's "aaa" matches the pattern, yet it stays as it was: the pass stops without writing
    // anything.
    EXPECT_EQ(columnText(f.document->rowArrays()), "ok|" + QString(40, QLatin1Char('a')) + "b|aaa") << "nothing written";
}

// How long it takes is measured by bench/csv_commands_bench.
TEST(FindReplaceTest, AMillionRowsAreSearchedAndReplacedThroughout)
{
    // Each row has three fields: "name i", "street", and a number derived from i.
    constexpr int RowCount = 1000000;
    CSVRowArray rows;
    rows.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i)
        rows.append(CSVRow::rowWithFields(QStringList{QStringLiteral("name %1").arg(i), QStringLiteral("street"),
                                                      QStringLiteral("%1").arg(i % 977)}));
    auto document = CSVDocument::initWithRowsWithPresetError(rows, CSVImportExportPreset(), nullptr);
    RecordingDocumentDisplay display(document.get());
    RecordingFindPresenter presenter;
    CSVFindReplace finder(document.get(), &presenter);
    // The last pass limits the search to the selected rows, all of them.
    for (const auto &[regex, selectedOnly] : {std::pair{false, false}, {true, false}, {false, true}}) {
        // The passes are literal, regex, and literal limited to the selected rows, all of them
        // selected.
        const QString pass = QStringLiteral("%1%2").arg(regex ? "regex" : "literal", selectedOnly ? ", selected" : "");
        document->setFindReplaceSelectedRowsOnly(selectedOnly);
        display.selectRowIndexes(selectedOnly ? IndexSet(IndexRange{0, RowCount}) : IndexSet(), false);
        document->setFindReplaceUseRegex(regex);
        // Ignoring case, "NAME 999999" matches only row 999999. The regex needs a sixth digit
        // after "99999", so its first match from the top is row 999990.
        document->setFindReplaceString(regex ? QStringLiteral("name 99999[0-9]") : QStringLiteral("NAME 999999"));
        document->setFindReplaceIgnoreCase(true);
        // Forgetting the hit makes each pass search from the top.
        document->forgetFindHit();
        finder.findNextAction();
        ASSERT_TRUE(document->hasFindHit()) << qPrintable(pass);
        EXPECT_EQ(document->findReplaceRow(), regex ? 999990 : 999999) << qPrintable(pass);

        document->setFindReplaceReplaceString(QStringLiteral("road"));
        document->setFindReplaceString(QStringLiteral("street"));
        // Every "street" becomes "road"; the first, middle and last rows are checked.
        finder.performMode(CSVFindReplace::ReplaceAll);
        for (qsizetype row : {qsizetype(0), qsizetype(RowCount / 2), qsizetype(RowCount - 1)})
            EXPECT_EQ(document->rowArrays().at(row)->field(1), "road") << qPrintable(pass) << " row " << row;
        // Closes the group so one undo takes back the whole Replace All.
        document->undoManager()->closeEventGroup();
        document->undoManager()->undo();
        EXPECT_EQ(document->rowArrays().at(RowCount - 1)->field(1), "street") << qPrintable(pass);
    }
}

namespace {

// Runs events until `done`, for work that ends on another thread.
bool runEventsUntil(const std::function<bool()> &done)
{
    // Up to 5000 turns of a nested event loop, each quit by a 10 ms timer, so queued results from
    // a worker get delivered. The caller gets whether done() held at the end.
    for (int turn = 0; turn < 5000 && !done(); ++turn) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

TEST(FindReplaceTest, ALongPassGoesOnUnderAProgressSheetAndCancelChangesNothing)
{
    // Past its time budget (none here) a pass hands its rest to a worker.
    QList<QStringList> rows;
    // 200 rows: "a" followed by the row number, and "b".
    for (int i = 0; i < 200; ++i)
        rows.append({QStringLiteral("a%1").arg(i), QStringLiteral("b")});
    Finder f(rows);
    // The document deletes its windows.
    const auto showWindowOf = [](CSVDocument &document) {
        // A shown window of the document's own, passed to addWindow.
        auto *window = new QWidget;
        window->show();
        document.addWindow(window);
    };
    showWindowOf(*f.document);
    // A zero time budget makes the pass hand its rest to a worker, which is why the results are
    // awaited.
    f.finder.setTimeBudget(0);
    // "a(\\d)" matches "a" and the first digit only, so "a12" becomes "<1>2".
    f.settings(QStringLiteral("a(\\d)"), QStringLiteral("<$1>"), true);
    f.finder.performMode(CSVFindReplace::ReplaceAll);
    // All 200 markers arrive together once the worker's pass ends.
    ASSERT_TRUE(runEventsUntil([&] { return !f.presenter.markers.isEmpty(); }));
    f.endStep();
    EXPECT_EQ(f.presenter.markers.size(), 200);
    EXPECT_EQ(f.document->rowArrays().at(12)->field(0), "<1>2");
    f.document->undoManager()->undo();
    EXPECT_EQ(f.document->rowArrays().at(12)->field(0), "a12") << "one undo step";

    // Find Next goes on from the hit, over the wrap, the same way.
    f.settings(QStringLiteral("^a(19|190)$"), {}, true);
    // "^a(19|190)$" matches only "a19" and "a190", so the hits go row 19, row 190, then wrap back
    // to row 19.
    f.finder.findNextAction();
    ASSERT_TRUE(runEventsUntil([&] { return f.document->hasFindHit(); }));
    EXPECT_EQ(f.hit(), "19,0");
    f.finder.findNextAction();
    ASSERT_TRUE(runEventsUntil([&] { return f.hit() == "190,0"; })) << f.hit().toStdString();
    f.finder.findNextAction();
    ASSERT_TRUE(runEventsUntil([&] { return f.hit() == "19,0"; })) << f.hit().toStdString();

    // Fields on which the expression backtracks for long: Cancel stops the
    // pass after the field at hand, and nothing is marked or written.
    QList<QStringList> slow(400, {QString(18, u'a') + u'b'});
    // Eighteen "a"s and a "b" per slow field make the pattern backtrack at length on each of the
    // 400 rows before the hit.
    slow.append({QStringLiteral("aaa")}); // a hit, after them
    Finder g(slow);
    showWindowOf(*g.document);
    g.finder.setTimeBudget(0);
    g.finder.setRegexTimeLimit(0); // no limit per field: each one is slow
    g.settings(QStringLiteral("(a+)+$"), QStringLiteral("x"), true);
    g.finder.performMode(CSVFindReplace::ReplaceAll);
    // The progress sheet shows while the worker runs. Pressing its Cancel closes it, and the pass
    // leaves no markers, no written field and no undo step.
    ASSERT_TRUE(runEventsUntil([] { return TestSupport::shownWindow<BRTProgressWindow>() != nullptr; }));
    BRTProgressWindow *sheet = TestSupport::shownWindow<BRTProgressWindow>();
    ScreenPress::click(sheet->cancelButton());
    ASSERT_TRUE(runEventsUntil([] { return TestSupport::shownWindow<BRTProgressWindow>() == nullptr; }));
    EXPECT_TRUE(g.presenter.markers.isEmpty());
    EXPECT_EQ(g.document->rowArrays().last()->field(0), "aaa");
    EXPECT_FALSE(g.document->undoManager()->canUndo());
}
