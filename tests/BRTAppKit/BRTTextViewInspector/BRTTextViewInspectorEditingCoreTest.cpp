/*
 * Tests a field editor core over a QTextDocument laid out the way the inspector writes forms. The
 * Form fixture builds labelled value runs by hand and supplies the hooks through which the core
 * asks whether a position is editable, which format a value gets, and when completion is due. The
 * run queries are checked first. Then come the core's rules for which selections it allows, how
 * typing joins or replaces a value run, what endEditing reports, how the edited start follows
 * earlier edits, the tab and field searches with wrap-around, and the completion timer. Table
 * tests build a fresh Form for each case.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorEditingCore.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace tabwright;

using namespace BRTTextViewInspectorAttribute;

namespace {

// A form as the inspector writes it, built by hand:
//   "\n" "\tA\t" value-of-a "\n" "\tB\t" value-of-b "\n" "\tC\t" value-of-c "\n"
// Each value run carries its field and its placeholder.
struct Form
{
    QTextDocument document;
    // Plain objects used only as identities: each field's runs carry a pointer to its object in
    // the field property.
    std::vector<std::unique_ptr<QObject>> fields;
    // Fields that the editable hook reports as not editable.
    std::set<QObject *> readOnly;
    // Counts calls of the completion hook.
    int completionsDue = 0;
    // Declared last, so it is destroyed before the fields and the document it was built with.
    std::unique_ptr<BRTTextViewInspectorEditingCore> core;

    // Layout for alpha, empty, gamma: 0 is a line end, 1-3 are tab, A, tab, and 4-8 hold alpha. 9
    // is a line end, 10-12 are tab, B, tab, and 13-18 hold the placeholder second. 19 is a line
    // end, 20-22 are tab, C, tab, 23-27 hold gamma, and 28 is a line end.
    explicit Form(const QStringList &values, const QStringList &placeholders = {"first", "second", "third"})
    {
        QTextCursor cursor(&document);
        // The leading line end has no format, so position 0 belongs to no field.
        cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
        for (int i = 0; i < values.size(); ++i) {
            fields.push_back(std::make_unique<QObject>());
            QTextCharFormat field;
            field.setProperty(fieldProperty(), fieldValue(fields.back().get()));
            QTextCharFormat label = field;
            // The label carries the field marker plus the label marker; the two tabs carry only
            // the field.
            label.setProperty(labelProperty(), QString());
            cursor.insertText(QStringLiteral("\t"), field);
            cursor.insertText(QString(QChar('A' + i)), label);
            cursor.insertText(QStringLiteral("\t"), field);
            QTextCharFormat value = field;
            value.setProperty(placeholderProperty(), placeholders.value(i));
            // An empty value shows its placeholder in gray; a real value is black.
            value.setForeground(values[i].isEmpty() ? Qt::gray : Qt::black);
            cursor.insertText(values[i].isEmpty() ? placeholders.value(i) : values[i], value);
            // Line ends are unformatted, so a field's range stops before them.
            cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
        }
        BRTTextViewInspectorEditingCore::Hooks hooks;
        // A position is editable when its format names a field that is not in readOnly. Label and
        // tab positions also name their field.
        hooks.editableFieldAtIndex = [this](qint64 index) {
            QObject *field = fieldOf(BRTTextViewInspectorRuns(document).formatAt(index));
            return field && !readOnly.count(field);
        };
        // Builds the same colour and placeholder property as the constructor, so text the core
        // formats matches the run it joins.
        hooks.valueFormat = [](qint64, const QString &placeholder, bool grey) {
            QTextCharFormat format;
            format.setForeground(grey ? Qt::gray : Qt::black);
            format.setProperty(placeholderProperty(), placeholder);
            return format;
        };
        hooks.completesAtIndex = [](qint64) { return true; };
        hooks.completionDue = [this] { ++completionsDue; };
        core = std::make_unique<BRTTextViewInspectorEditingCore>(document, hooks);
        // Without this the core refuses all typing, as typingIsRefusedWhenNotEditingOrReadOnly
        // shows.
        core->setEditableState(true);
    }
    QString text() const { return BRTTextViewInspectorRuns(document).text(); }
    // The value run of field i.
    TextRange value(int i) const
    {
        const BRTTextViewInspectorRuns runs(document);
        const TextRange entry = runs.longestRangeWithObject(fieldProperty(), fields[i].get());
        return runs.rangeForAttributeInRange(placeholderProperty(), entry);
    }
    // Applies an allowed change the way the widget does.
    BRTTextViewInspectorEditingCore::Change type(TextRange range, const QString &text)
    {
        const auto change = core->shouldChangeTextInRange(range, text);
        if (change == BRTTextViewInspectorEditingCore::Change::Allowed) {
            QTextCursor cursor(&document);
            cursor.setPosition(int(range.location));
            cursor.setPosition(int(range.end()), QTextCursor::KeepAnchor);
            cursor.insertText(text, core->typingFormat());
        }
        return change;
    }
};

// None means no range; Zero is what a refused selection returns.
const TextRange None{NotFound, 0};
const TextRange Zero{0, 0};

} // namespace

TEST(BRTTextViewInspectorRuns, runsAndAttributeSearches)
{
    Form form({"alpha", "", "gamma"});
    const BRTTextViewInspectorRuns runs(form.document);
    // Paragraph ends read back as U+2029, giving a length of 29.
    EXPECT_EQ(form.text(), QStringLiteral("\u2029\tA\talpha\u2029\tB\tsecond\u2029\tC\tgamma\u2029"));
    const TextRange alpha = form.value(0);
    EXPECT_EQ(alpha, (TextRange{4, 5}));
    // Any position inside the value run returns the whole run.
    EXPECT_EQ(runs.runAt(6), alpha);
    EXPECT_EQ(runs.runAt(2), (TextRange{2, 1})); // the label has the label marker too
    EXPECT_EQ(runs.longestRange(fieldProperty(), 6), (TextRange{1, 8})); // the line end has no field
    EXPECT_EQ(runs.longestRange(placeholderProperty(), 9), (TextRange{9, 4})); // "\n\tB\t" carries no value
    EXPECT_EQ(runs.longestRange(placeholderProperty(), 6, {5, 2}), (TextRange{5, 2}));
    EXPECT_EQ(runs.runAt(runs.length()), None);
    // Field 2 spans its tabs, label and value, positions 20 to 27.
    EXPECT_EQ(runs.longestRangeWithObject(fieldProperty(), form.fields[2].get()), (TextRange{20, 8}));
    // The first four positions hold no value run.
    EXPECT_EQ(runs.rangeForAttributeInRange(placeholderProperty(), {0, 4}), None);
}

TEST(BRTTextViewInspectorEditingCore, allowedSelectionTable)
{
    // Field 0 shows a value, field 1 its placeholder, field 2 a value.
    struct Case
    {
        const char *what;
        qint64 editing; // edited run start, or NotFound
        TextRange proposed;
        TextRange allowed;
        qint64 editingAfter;
    };
    // Trace: a drag from 6 of length 20 would end at 26, so it is cut at 9, the end of alpha,
    // giving {6, 3}.
    const Case cases[] = {
        {"caret in a value run selects it whole", NotFound, {6, 0}, {4, 5}, 4},
        {"caret in a placeholder selects it whole", NotFound, {16, 0}, {13, 6}, 13},
        {"caret on a label ends editing", NotFound, {2, 0}, Zero, NotFound},
        {"caret moves freely in the edited value", 4, {6, 0}, {6, 0}, 4},
        {"caret after the edited value stays in it", 4, {9, 0}, {9, 0}, 4},
        {"selection inside the edited value", 4, {5, 3}, {5, 3}, 4},
        {"drag past the edited value stops at its end", 4, {6, 20}, {6, 3}, 4},
        {"caret in another value run switches to it", 4, {25, 0}, {23, 5}, 23},
        {"selection outside the edited run ends editing", 4, {10, 2}, Zero, NotFound},
        {"caret in the edited placeholder selects it whole", 13, {15, 0}, {13, 6}, 13},
    };
    for (const Case &c : cases) {
        Form form({"alpha", "", "gamma"});
        form.core->setEditedStart(c.editing);
        // Passing true lets the core update its editing state, which editedStart then shows.
        EXPECT_EQ(form.core->validateProposedRange(c.proposed, true), c.allowed) << c.what;
        EXPECT_EQ(form.core->editedStart(), c.editingAfter) << c.what;
    }
}

TEST(BRTTextViewInspectorEditingCore, allowedSelectionNeverOpensAReadOnlyField)
{
    Form form({"alpha", "beta", "gamma"});
    form.readOnly.insert(form.fields[1].get());
    form.core->setEditedStart(4);
    // The caret moved by the keyboard into the read-only field's value.
    EXPECT_EQ(form.core->validateProposedRange(form.value(1), true), Zero);
    EXPECT_FALSE(form.core->isEditing());
    // Without updating the editing info nothing moves.
    form.core->setEditedStart(4);
    // With false the caret still widens to field 2's value {23, 5}, but the edited start stays 4.
    EXPECT_EQ(form.core->validateProposedRange({25, 0}, false), form.value(2));
    EXPECT_EQ(form.core->editedStart(), 4);
}

TEST(BRTTextViewInspectorEditingCore, typingTable)
{
    using Change = BRTTextViewInspectorEditingCore::Change;
    struct Case
    {
        const char *what;
        QString value;       // field 0's shown text ("" shows the placeholder)
        TextRange range;     // relative to the value run
        QString typed;
        Change change;
        QString result;      // field 0's run afterwards
        bool grey;
    };
    // Ranges are relative to the run start. {6, 1} on alpha at 4 is position 10, past the run's
    // end at 9, so it is refused. Replaced marks a change of the whole run, and the core writes
    // the result itself.
    const Case cases[] = {
        {"typing over the whole placeholder", "", {0, 5}, "x", Change::Replaced, "x", false},
        {"deleting the whole value brings the placeholder", "alpha", {0, 5}, "", Change::Replaced, "first", true},
        {"typing over the whole value", "alpha", {0, 5}, "z", Change::Replaced, "z", false},
        {"typing at the end joins the run", "alpha", {5, 0}, "s", Change::Allowed, "alphas", false},
        {"typing at the start joins the run", "alpha", {0, 0}, "s", Change::Allowed, "salpha", false},
        {"deleting one character", "alpha", {4, 1}, "", Change::Allowed, "alph", false},
        {"a change outside the edited run", "alpha", {6, 1}, "x", Change::Refused, "alpha", false},
    };
    for (const Case &c : cases) {
        Form form({c.value, "", "gamma"});
        form.core->setEditedStart(4);
        const TextRange run = form.value(0);
        // Converts the relative range to document positions before typing.
        EXPECT_EQ(form.type({run.location + c.range.location, c.range.length}, c.typed), c.change) << c.what;
        const TextRange after = form.value(0);
        EXPECT_EQ(BRTTextViewInspectorRuns(form.document).text(after), c.result) << c.what;
        const QTextCharFormat format = BRTTextViewInspectorRuns(form.document).formatAt(after.location);
        // A gray foreground marks a shown placeholder.
        EXPECT_EQ(format.foreground().color() == QColor(Qt::gray), c.grey) << c.what;
        EXPECT_EQ(form.core->editedStart(), 4) << c.what;
        // The typed text has to merge into a single run starting at 4, not split it.
        EXPECT_EQ(BRTTextViewInspectorRuns(form.document).runAt(4), after) << c.what << ": one run";
    }
}

TEST(BRTTextViewInspectorEditingCore, typingIsRefusedWhenNotEditingOrReadOnly)
{
    using Change = BRTTextViewInspectorEditingCore::Change;
    Form form({"alpha", "", ""});
    // There is no edited start yet, so even a caret inside a value refuses typing.
    EXPECT_EQ(form.type({4, 0}, "x"), Change::Refused);
    form.core->setEditedStart(4);
    form.core->setEditableState(false);
    EXPECT_EQ(form.type({4, 0}, "x"), Change::Refused);
    // Neither refusal touched the text.
    EXPECT_EQ(form.text().mid(4, 5), QStringLiteral("alpha"));
}

TEST(BRTTextViewInspectorEditingCore, endedEditsSayWhetherTheTextChanged)
{
    Form form({"alpha", "", ""});
    form.core->setEditedStart(4);
    auto ended = form.core->endEditing();
    EXPECT_EQ(ended.field, form.fields[0].get());
    EXPECT_EQ(ended.text, QStringLiteral("alpha"));
    // Not changed, because the text equals what the field already held.
    EXPECT_FALSE(ended.changed);
    EXPECT_FALSE(form.core->isEditing());

    form.core->setEditedStart(4);
    // A line separator typed at the end, position 9, turns the value into alpha followed by
    // U+2028.
    form.type({9, 0}, QString(QChar::LineSeparator));
    ended = form.core->endEditing();
    EXPECT_TRUE(ended.changed);
    EXPECT_EQ(ended.text, QStringLiteral("alpha\u2028"));

    // A label position carries no value: nothing to commit.
    form.core->setEditedStart(2);
    EXPECT_EQ(form.core->endEditing().field, nullptr);
}

TEST(BRTTextViewInspectorEditingCore, editedStartFollowsEditsBeforeIt)
{
    Form form({"alpha", "", "gamma"});
    form.core->setEditedStart(23);
    QTextCursor cursor(&form.document);
    cursor.setPosition(4);
    // Seven characters inserted at 4, before field 2's value, move its start from 23 to 30. The
    // cursor bypasses the core, so the core follows document changes it did not make.
    cursor.insertText(QStringLiteral("longer "));
    EXPECT_EQ(form.core->editedStart(), 30);
    EXPECT_EQ(form.core->currentEditingCharRange(), (TextRange{30, 5}));
}

TEST(BRTTextViewInspectorEditingCore, tabSearchTable)
{
    // Value runs: field 0 at 4, field 1 at 13, field 2 at 23.
    struct Case
    {
        const char *what;
        std::set<int> readOnly;
        qint64 from;
        bool forward;
        qint64 found;
    };
    const Case cases[] = {
        {"forward from nothing finds the first", {}, NotFound, true, 4},
        {"backward from nothing finds the last", {}, NotFound, false, 23},
        {"forward from the first", {}, 4, true, 13},
        {"forward from the last wraps", {}, 23, true, 4},
        {"backward from the first wraps", {}, 4, false, 23},
        {"read-only fields are skipped", {1}, 4, true, 23},
        {"read-only fields are skipped backward", {1}, 23, false, 4},
        {"no editable run stops after one round", {0, 1, 2}, 4, true, NotFound},
        {"no editable run stops backward too", {0, 1, 2}, NotFound, false, NotFound},
    };
    for (const Case &c : cases) {
        Form form({"alpha", "", "gamma"});
        // Read-only indices are turned into the field pointers of each fresh Form.
        for (int i : c.readOnly)
            form.readOnly.insert(form.fields[i].get());
        // Only the location is compared; NotFound means no editable run.
        EXPECT_EQ(form.core->findEditableRange(c.from, c.forward).location, c.found) << c.what;
    }
}

TEST(BRTTextViewInspectorEditingCore, fieldWalkTable)
{
    Form form({"alpha", "", "gamma"});
    // Returns the whole next field, tabs and label included: from field 0's value, field 1 spans
    // 10 to 18, {10, 9}.
    EXPECT_EQ(form.core->nextEditableFieldRange(4, true), (TextRange{10, 9}));
    // From 24 in the last field the walk wraps to field 0; going back from the label at 2, it
    // wraps to field 2.
    EXPECT_EQ(form.core->nextEditableFieldRange(24, true), (TextRange{1, 8}));
    EXPECT_EQ(form.core->nextEditableFieldRange(2, false), (TextRange{20, 8}));
    // Without a start position there is no range.
    EXPECT_EQ(form.core->nextEditableFieldRange(NotFound, true), None);
}

TEST(BRTTextViewInspectorEditingCore, completionWaitsForTheLastKeystroke)
{
    Form form({"alpha", "", ""});
    form.core->setEditedStart(4);
    for (const char *letter : {"a", "b", "c"}) {
        // Each letter goes at the current end of the growing value, so the caret after it is end +
        // 1.
        const qint64 end = form.value(0).end();
        form.type({end, 0}, letter);
        form.core->selectionDidChange({end + 1, 0}); // the caret after the letter keeps it
        // Each keystroke restarts the 500 ms timer, so completion waits until typing pauses.
        EXPECT_TRUE(form.core->completionTimer().isActive());
    }
    EXPECT_EQ(form.completionsDue, 0);
    EXPECT_EQ(form.core->completionTimer().interval(), 500);
    // Calling doCompletion directly avoids waiting for the timer.
    form.core->doCompletion(); // what the timer does when it fires
    EXPECT_EQ(form.completionsDue, 1);
    EXPECT_FALSE(form.core->completionTimer().isActive());
    // Moving the caret elsewhere stops it; so does a whole-run replacement.
    form.type({5, 0}, "q");
    // The caret at 4 is not after the q typed at 5, whose end is 6, so the timer stops.
    form.core->selectionDidChange({4, 0});
    EXPECT_FALSE(form.core->completionTimer().isActive());
    form.type({5, 0}, "q");
    // Deleting the whole value is a Replaced change that brings back the placeholder, and it also
    // stops the timer.
    form.type(form.value(0), "");
    EXPECT_FALSE(form.core->completionTimer().isActive());
}
