/*
 * Tests the form inspector, a text view that shows each field as one tab-separated paragraph of
 * label and value, with grey placeholders for empty values and editing limited to one value at a
 * time. Form builds a window holding an inspector, a recording Delegate and a Person model. Each
 * test adds fields through Form::add, sets the editable state, calls show, and then drives the
 * inspector with simulated clicks, keys, pastes and focus events. It then checks the document's
 * text runs, the selected range, the active field, the writes counted on Person and the fields the
 * delegate was told about. The order matters: fields must be added and the window shown before any
 * click, because pointOf reads caret rectangles from the laid-out document.
 */
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "ScreenPress.h"
#include "WindowMouse.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAttributes.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCheckboxField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorFieldLabel.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorViewController.h"
#include "CapturedMessages.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QCompleter>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tabwright;

using namespace BRTTextViewInspectorAttribute;

namespace {

// A model object the fields are bound to; counts the values written to it.
class Person : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QVariant city READ city WRITE setCity NOTIFY cityChanged)
public:
    QVariant name() const { return m_name; }
    // Each call to a setter counts as a write, even when it stores an equal value. Tests therefore
    // reset writes after setup, and a second push of the same text would show up as 2.
    void setName(const QVariant &name) { m_name = name; ++writes; emit nameChanged(); }
    QVariant city() const { return m_city; }
    void setCity(const QVariant &city) { m_city = city; ++writes; emit cityChanged(); }
    // One counter shared by both properties, so a test sees the total number of pushes from every
    // bound field.
    int writes = 0;
signals:
    void nameChanged();
    void cityChanged();

private:
    QVariant m_name, m_city;
};

// Answers yes to both respondsTo queries, so the inspector calls both hooks. Each hook records
// what it was told and can change the form's state from inside the call.
class Delegate : public BRTTextViewInspectorDelegate
{
public:
    bool respondsToDelegateShouldChangeEditStateForTextViewInspector() const override { return true; }
    // Each request is counted. The form becomes editable only when makesEditable is set, so a test
    // that leaves it false can check that a refused click edits nothing.
    void delegateShouldChangeEditStateForTextViewInspector(BRTTextViewInspector *inspector) override
    {
        ++editRequests;
        if (makesEditable)
            inspector->setEditableState(true);
    }
    bool respondsToTextViewInspectorDidChangedValueOfField() const override { return true; }
    // Records every reported field in order. With makesReadOnlyOnChange set, the delegate switches
    // the form to read-only from inside the change notification, which checks that the inspector
    // copes with its state changing during a commit.
    void textViewInspectorDidChangedValueOfField(BRTTextViewInspector *inspector, BRTTextViewInspectorField *field) override
    {
        changed.append(field);
        if (makesReadOnlyOnChange)
            inspector->setEditableState(false);
    }
    int editRequests = 0;
    bool makesEditable = false;
    bool makesReadOnlyOnChange = false;
    QList<BRTTextViewInspectorField *> changed;
};

// A text field that offers completions.
class CompletingField : public BRTTextViewInspectorTextField
{
public:
    // Records each partial string it is asked about and offers two candidates built from it. For
    // "Was" that gives "Washington" and "Wasford". The selected-item index argument is left
    // untouched.
    QStringList completionsForPartialStringIndexOfSelectedItem(const QString &partial, qint64 *) override
    {
        requests.append(partial);
        return {partial + QStringLiteral("hington"), partial + QStringLiteral("ford")};
    }
    QStringList requests;
};

// Builds a plain text field, or initialises the subclass passed in, such as a CompletingField. A
// null label string gives an unlabelled field. The raw pointer returned must be handed to
// Form::add, which takes ownership.
BRTTextViewInspectorTextField *textField(const QString &identifier, const QString &label, const QString &placeholder,
                                         BRTTextViewInspectorTextField *field = nullptr)
{
    if (!field)
        field = new BRTTextViewInspectorTextField;
    field->initWithIdentifierPlaceholderAndLabel(
        identifier, placeholder, label.isNull() ? nullptr : BRTTextViewInspectorFieldLabel::fieldLabelWithString(label));
    return field;
}

// Members are destroyed in reverse order: fields first, then person and delegate, and the window
// last. The window takes the inspector with it as its child, so the fields go while the inspector
// still exists.
struct Form
{
    QWidget window;
    // Parented to the window, so Qt deletes it with the window. A test that deletes it earlier
    // removes it from the window's children first, so there is no second delete.
    BRTTextViewInspector *inspector = new BRTTextViewInspector(&window);
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    Person person;
    std::vector<std::unique_ptr<BRTTextViewInspectorField>> fields;

    // The inspector and window share one 400 by 260 size. That is short enough for a form of
    // fifteen lines to need scrolling, which one test asserts.
    Form()
    {
        inspector->setGeometry(0, 0, 400, 260);
        window.resize(400, 260);
        inspector->setInspectorDelegate(delegate);
    }
    // The fields vector owns the field and the inspector only receives the pointer. The field is
    // returned with its own type so calls such as setValue can be chained onto the result.
    template<typename Field>
    Field *add(Field *field)
    {
        fields.emplace_back(field);
        inspector->addField(field);
        return field;
    }
    // Makes the window active, gives the inspector the keyboard and lets pending events run.
    // Layout and focus must be settled before clicks are aimed at caret positions.
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        inspector->setFocus();
        QApplication::processEvents();
    }
    // Built fresh from the current document on every call, so it reflects rebuilds and edits made
    // since the last call.
    BRTTextViewInspectorRuns runs() const { return BRTTextViewInspectorRuns(*inspector->document()); }
    // The run carrying the placeholder attribute inside the field's character range. Tests use it
    // as the field's value run, both while the grey placeholder shows and after text has been
    // typed in.
    TextRange valueRun(BRTTextViewInspectorField *field) const
    {
        return runs().rangeForAttributeInRange(placeholderProperty(), inspector->charRangeOfField(field));
    }
    QString valueText(BRTTextViewInspectorField *field) const { return runs().text(valueRun(field)); }
    // Takes the caret rectangle at the index and moves 2 pixels right of its left edge, at
    // mid-height. The click then lands inside the character at that index rather than on the
    // boundary before it.
    QPoint pointOf(qint64 index) const
    {
        QTextCursor cursor(inspector->document());
        cursor.setPosition(int(index));
        const QRect caret = inspector->cursorRect(cursor);
        return QPoint(caret.x() + 2, caret.center().y());
    }
    // cursorRect gives viewport coordinates, so the click is aimed at the viewport and not at the
    // inspector frame.
    void click(qint64 index) { ScreenPress::clickAt(inspector->viewport(), pointOf(index)); }
    // A "Name" field bound to the person's name, in the shown editable
    // form, being edited.
    BRTTextViewInspectorTextField *editBoundName()
    {
        auto *name = add(textField("name", "Name", "Name"));
        name->bind(QStringLiteral("value"), &person, QStringLiteral("name"));
        inspector->setEditableState(true);
        show();
        // Starts editing the name value, so text typed next goes into it.
        inspector->jumpToField(name);
        return name;
    }
    // Keys go straight to the inspector widget, bypassing the window's focus handling.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(inspector, key, modifiers); }
    void type(const QString &text) { QTest::keyClicks(inspector, text); }
};

} // namespace

// Typing does not write to the model. Only Return commits, once, and a second Return with nothing
// open pushes nothing more.
TEST(BRTTextViewInspector, typingIntoAnEmptyFieldPushesOnceAtReturn)
{
    Form form;
    auto *name = form.add(textField("name", "Name", "First and last name"));
    name->bind(QStringLiteral("value"), &form.person, QStringLiteral("name"));
    form.inspector->setEditableState(true);
    form.show();
    // Reset after show, so only writes caused by the edit are counted.
    form.person.writes = 0;

    const TextRange placeholder = form.valueRun(name);
    ASSERT_EQ(form.runs().text(placeholder), QStringLiteral("First and last name"));
    // A click three characters into the placeholder selects all of it, so the first keystroke
    // replaces the placeholder instead of inserting into it.
    form.click(placeholder.location + 3);
    EXPECT_EQ(form.inspector->selectedRange(), placeholder); // the whole grey placeholder
    EXPECT_TRUE(form.inspector->isEditing());

    form.type("a");
    EXPECT_EQ(form.valueText(name), QStringLiteral("a"));
    // Typed text is black, unlike the grey placeholder.
    EXPECT_EQ(form.runs().formatAt(form.valueRun(name).location).foreground().color(), QColor(Qt::black));
    EXPECT_TRUE(form.inspector->isEditing());
    // While the value is still being edited, nothing has reached the model.
    EXPECT_EQ(form.person.writes, 0);

    form.key(Qt::Key_Return);
    EXPECT_FALSE(form.inspector->isEditing());
    EXPECT_EQ(form.person.name(), QVariant(QStringLiteral("a")));
    EXPECT_EQ(form.person.writes, 1);
    EXPECT_EQ(form.delegate->changed, QList<BRTTextViewInspectorField *>{name});

    // No edit is open now, so this Return must neither write nor notify the delegate.
    form.key(Qt::Key_Return);
    EXPECT_EQ(form.person.writes, 1);
    EXPECT_EQ(form.delegate->changed.size(), 1);
}

// Every way of moving the selection out of the edited value must commit exactly once. The field
// landed in afterwards, if any, is checked as well.
TEST(BRTTextViewInspector, keysThatLeaveAFieldCommitWhatWasTyped)
{
    // Typed text must reach the model however the selection leaves the
    // value: onto another field's value or out of every value.
    enum { Name, City, None };
    // typedIn and landsIn index the enum above; None means the move ends editing entirely.
    struct Case
    {
        const char *name;
        int typedIn;
        std::function<void(Form &)> leave;
        int landsIn; // the field whose value is edited afterwards
    };
    const Case cases[] = {
        {"down onto the next value", Name, [](Form &form) { form.key(Qt::Key_Down); }, City},
        {"up onto the value before", City, [](Form &form) { form.key(Qt::Key_Up); }, Name},
        {"right past the value's end", Name, [](Form &form) { form.key(Qt::Key_Right); }, None},
        {"to the end of the form", Name, [](Form &form) { form.key(Qt::Key_End, Qt::ControlModifier); }, None},
        {"a page down", Name, [](Form &form) { form.key(Qt::Key_PageDown); }, None},
        {"the owner selecting another value", Name,
         [](Form &form) {
             // The owner moves the selection itself, without any keystroke.
             auto *city = form.fields.at(City).get();
             form.inspector->setSelectedRange(form.valueRun(city));
         },
         City},
    };
    // A fresh Form for each case, so the write counter and the delegate's list start empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Form form;
        // The add order matches the enum, Name 0 and City 1, so fields[Name] and
        // form.fields.at(City) point at the right fields.
        QList<BRTTextViewInspectorField *> fields{form.add(textField("name", "Name", "Name of the person")),
                                                  form.add(textField("city", "City", "City of birth"))};
        fields[Name]->bind(QStringLiteral("value"), &form.person, QStringLiteral("name"));
        fields[City]->bind(QStringLiteral("value"), &form.person, QStringLiteral("city"));
        form.inspector->setEditableState(true);
        form.show();
        form.person.writes = 0;

        BRTTextViewInspectorField *typedIn = fields[c.typedIn];
        // One character into the empty value selects the whole placeholder, so "Ann" replaces it.
        form.click(form.valueRun(typedIn).location + 1);
        form.type("Ann");
        c.leave(form);
        // Reads back only the property bound to the field that was typed in.
        const QVariant stored = c.typedIn == Name ? form.person.name() : form.person.city();
        EXPECT_EQ(stored, QVariant(QStringLiteral("Ann")));
        EXPECT_EQ(form.person.writes, 1);
        EXPECT_EQ(form.delegate->changed, QList<BRTTextViewInspectorField *>{typedIn});
        if (c.landsIn == None) {
            EXPECT_FALSE(form.inspector->isEditing());
        } else {
            EXPECT_EQ(form.inspector->activeField(), fields[c.landsIn]);
            EXPECT_EQ(form.inspector->selectedRange(), form.valueRun(fields[c.landsIn])); // the whole placeholder
        }
        // Leaving the other field unchanged pushes nothing more, and the
        // typed value survives a rebuild.
        form.key(Qt::Key_Return);
        // Return on the landing field, or with nothing open, must not add a second write.
        EXPECT_EQ(form.person.writes, 1);
        // The rebuild recreates the document from the fields' values, so "Ann" showing again
        // proves the commit reached the field as well as the model.
        form.inspector->recreateFieldTextStorage();
        EXPECT_EQ(form.valueText(typedIn), QStringLiteral("Ann"));
    }

    // An owner that answers the change by making the form read-only: the
    // keyboard's move ends there.
    Form form;
    // The delegate makes the form read-only from inside the commit triggered by the Down key.
    form.delegate->makesReadOnlyOnChange = true;
    auto *name = form.add(textField("name", "Name", "Name of the person"));
    name->bind(QStringLiteral("value"), &form.person, QStringLiteral("name"));
    form.add(textField("city", "City", "City of birth"))->setValue(QStringLiteral("Rome"));
    form.inspector->setEditableState(true);
    form.show();
    form.click(form.valueRun(name).location + 1);
    form.type("Ann");
    // Down commits "Ann". The delegate then ends the editable state, so the move never reaches
    // City, and the selection falls back to an empty range at the start.
    form.key(Qt::Key_Down);
    EXPECT_EQ(form.person.name(), QVariant(QStringLiteral("Ann")));
    EXPECT_FALSE(form.inspector->editableState());
    EXPECT_FALSE(form.inspector->isEditing());
    EXPECT_EQ(form.inspector->selectedRange(), (TextRange{0, 0}));
}

// Deleting a whole value puts the grey placeholder back, selected, and commit stores no value
// rather than an empty string.
TEST(BRTTextViewInspector, deletingAWholeValueBringsThePlaceholderBack)
{
    Form form;
    auto *name = form.add(textField("name", "Name", "Name"));
    name->setValue(QStringLiteral("Ada"));
    form.inspector->setEditableState(true);
    form.show();
    form.click(form.valueRun(name).location + 1);
    // Backspace on the fully selected value removes all of it.
    EXPECT_EQ(form.inspector->selectedRange(), form.valueRun(name)); // a first click selects the whole value
    form.key(Qt::Key_Backspace);
    EXPECT_EQ(form.valueText(name), QStringLiteral("Name"));
    // The placeholder returns in mid grey, 0.5 in each channel.
    EXPECT_EQ(form.runs().formatAt(form.valueRun(name).location).foreground().color(), QColor::fromRgbF(0.5, 0.5, 0.5));
    EXPECT_EQ(form.inspector->selectedRange(), form.valueRun(name)); // the next keystroke replaces it
    form.key(Qt::Key_Return);
    // An invalid QVariant is stored, not an empty string, and one change is reported.
    EXPECT_FALSE(name->value().isValid());
    EXPECT_EQ(form.delegate->changed.size(), 1);
}

// The text shown for these values differs from the value itself: empty, a multiple-values marker,
// or a reduced multi-line text. Entering and leaving the field without typing must still push
// nothing.
TEST(BRTTextViewInspector, leavingAnUnchangedFieldPushesNothing)
{
    struct Case
    {
        const char *what;
        QVariant value;
    };
    const Case cases[] = {
        {"no value", QVariant()},
        {"several values", QVariantList{QStringLiteral("a"), QStringLiteral("b")}},
        {"no selection", QVariantList{}},
        {"a multi-line text shown reduced", QStringLiteral("l1\n\nl2")},
    };
    for (const Case &c : cases) {
        Form form;
        auto *name = form.add(textField("name", "Name", "Name"));
        auto *city = form.add(textField("city", "City", "City"));
        name->bind(QStringLiteral("value"), &form.person, QStringLiteral("name"));
        // setName counts as a write, which is why writes is reset again after show.
        form.person.setName(c.value);
        form.inspector->setEditableState(true);
        form.show();
        form.person.writes = 0;
        // The first click enters the name value and the second leaves it for City. Tab then leaves
        // City, which is not bound.
        form.click(form.valueRun(name).location + 1);
        EXPECT_TRUE(form.inspector->isEditing()) << c.what;
        form.click(form.valueRun(city).location + 1);
        form.key(Qt::Key_Tab);
        EXPECT_EQ(form.person.writes, 0) << c.what;
        EXPECT_TRUE(form.delegate->changed.isEmpty()) << c.what;
    }
}

// Tab and Backtab cycle through editable fields only, wrap around at either end, and skip a field
// set not editable.
TEST(BRTTextViewInspector, tabGoesRoundTheEditableFields)
{
    Form form;
    auto *first = form.add(textField("a", "First", "first"));
    auto *fixed = form.add(textField("b", "Fixed", "fixed"));
    fixed->setEditable(false);
    auto *third = form.add(textField("c", "Third", "third"));
    form.inspector->setEditableState(true);
    form.show();

    // With nothing being edited, the first Tab goes to the first editable field.
    form.key(Qt::Key_Tab);
    EXPECT_EQ(form.inspector->activeField(), first);
    form.key(Qt::Key_Tab);
    EXPECT_EQ(form.inspector->activeField(), third);
    EXPECT_EQ(form.inspector->selectedRange(), form.valueRun(third));
    // From the last editable field, Tab wraps to the first.
    form.key(Qt::Key_Tab);
    EXPECT_EQ(form.inspector->activeField(), first);
    form.key(Qt::Key_Backtab);
    EXPECT_EQ(form.inspector->activeField(), third);
    // Arrow keys never open the read-only field.
    form.key(Qt::Key_Tab);
    // From the first field's value end, two Right presses try to move on into the read-only
    // field's value.
    form.key(Qt::Key_End);
    form.key(Qt::Key_Right);
    form.key(Qt::Key_Right);
    EXPECT_NE(form.inspector->activeField(), fixed);
    // A click on it is ignored.
    form.click(form.valueRun(fixed).location + 1);
    EXPECT_NE(form.inspector->activeField(), fixed);

    // After editing ends, Backtab starts again from the end of the form and reaches the last
    // editable field.
    form.inspector->endEditing();
    form.key(Qt::Key_Backtab);
    EXPECT_EQ(form.inspector->activeField(), third);
}

// When no field can take the keyboard, Tab starts no edit and leaves the selection empty at the
// start.
TEST(BRTTextViewInspector, tabStopsWhenNoFieldIsEditable)
{
    Form form;
    form.add(textField("a", "First", "first"))->setEditable(false);
    form.add(textField("b", "Second", "second"))->setEditable(false);
    form.inspector->setEditableState(true);
    form.show();
    form.key(Qt::Key_Tab);
    EXPECT_FALSE(form.inspector->isEditing());
    EXPECT_EQ(form.inspector->selectedRange(), (TextRange{0, 0}));
}

// In a read-only form a click asks the delegate to make the form editable. The click only starts
// an edit if the delegate did so.
TEST(BRTTextViewInspector, aClickInAReadOnlyFormAsksTheOwnerAndLandsInTheField)
{
    Form form;
    // Empty text fields do not show in a read-only form: values first.
    auto *first = textField("a", "First", "first");
    // Values are set before adding, because an empty text field is left out of a read-only form.
    first->setValue(QStringLiteral("one"));
    form.add(first);
    auto *second = textField("b", "Second", "second");
    second->setValue(QStringLiteral("two"));
    form.add(second);
    form.show();
    form.click(form.valueRun(second).location + 1);
    // The refused request is counted, and the click then leaves nothing selected.
    EXPECT_EQ(form.delegate->editRequests, 1);
    EXPECT_FALSE(form.inspector->isEditing());
    EXPECT_EQ(form.inspector->selectedRange(), (TextRange{0, 0}));

    // With the delegate agreeing, the same click makes the form editable and selects the clicked
    // value.
    form.delegate->makesEditable = true;
    form.click(form.valueRun(second).location + 1);
    EXPECT_EQ(form.delegate->editRequests, 2);
    EXPECT_TRUE(form.inspector->editableState());
    EXPECT_EQ(form.inspector->activeField(), second);
    EXPECT_EQ(form.inspector->selectedRange(), form.valueRun(second));
}

// The case of a check box last in the form differs from a text field: its own widget takes the
// focus instead of an active field.
TEST(BRTTextViewInspector, aClickFarDownInAReadOnlyFormLandsInTheFieldInView)
{
    // The owner makes the form editable, the rebuilt form starts at its top,
    // and the keyboard goes to the clicked field, which must be in view.
    for (const bool checkBox : {false, true}) {
        SCOPED_TRACE(checkBox ? "a check box" : "a text field");
        Form form;
        form.delegate->makesEditable = true;
        // Fourteen filled lines make the read-only form taller than its 260-pixel frame, which the
        // scroll assertion below depends on.
        for (int i = 0; i < 14; ++i)
            form.add(textField(QString::number(i), QStringLiteral("Line %1").arg(i), "value"))
                ->setValue(QStringLiteral("shown"));
        BRTTextViewInspectorField *last = nullptr;
        if (checkBox) {
            auto box = BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorCheckboxField>(
                QStringLiteral("done"), BRTTextViewInspectorFieldLabel::fieldLabelWithString(QStringLiteral("Done")));
            // Set before adding, because the read-only form shows this value as text.
            box->setValue(true); // a read-only form shows "Yes"
            // release moves ownership from the unique_ptr to the Form's fields vector.
            last = form.add(box.release());
        } else {
            last = textField("last", "Last", "value");
            last->setValue(QStringLiteral("far down")); // shown in a read-only form
            form.add(last);
        }
        form.show();
        QScrollBar *scroll = form.inspector->verticalScrollBar();
        ASSERT_GT(scroll->maximum(), 0);
        // Scrolls to the bottom so the last entry can be clicked.
        scroll->setValue(scroll->maximum());
        const TextRange entry = form.inspector->charRangeOfField(last);
        // Clicks the entry's last character, whatever kind of field it is.
        form.click(entry.end() - 1);
        ASSERT_TRUE(form.inspector->editableState());

        // The line rectangle is in document coordinates. Subtracting the scroll value puts it in
        // the viewport, where it must lie between the top and the viewport's height.
        const QRectF line = form.inspector->lineRectsForRange(form.inspector->charRangeOfField(last)).first();
        const QRectF onScreen = line.translated(0, -scroll->value());
        EXPECT_GE(onScreen.top(), 0);
        EXPECT_LE(onScreen.bottom(), form.inspector->viewport()->height());
        if (checkBox) {
            // For a check box, the control widget must hold the keyboard and sit wholly inside the
            // viewport.
            QWidget *view = static_cast<BRTTextViewInspectorCheckboxField *>(last)->view();
            EXPECT_TRUE(view->hasFocus());
            EXPECT_TRUE(form.inspector->viewport()->rect().contains(view->geometry()));
            TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-jump-into-view.png"));
        } else {
            EXPECT_EQ(form.inspector->activeField(), last);
        }
    }
}

// Three typed characters leave the 500 ms completion timer running and the field not yet asked.
// When it fires, the field is asked once, for the whole value typed so far.
TEST(BRTTextViewInspector, completionWaitsForTheLastOfThreeKeystrokes)
{
    Form form;
    auto *city = form.add(textField("city", "City", "City", new CompletingField));
    city->setSupportTextCompletion(true);
    form.inspector->setEditableState(true);
    form.show();
    form.inspector->jumpToField(city);
    // Three separate key sequences, one character each.
    form.type("W");
    form.type("a");
    form.type("s");
    EXPECT_TRUE(form.inspector->editingCore().completionTimer().isActive());
    EXPECT_EQ(form.inspector->editingCore().completionTimer().interval(), 500);
    EXPECT_TRUE(static_cast<CompletingField *>(city)->requests.isEmpty());
    // Called directly, with the same effect the timer's firing would have.
    form.inspector->doCompletion(); // the timer fires
    // Exactly one request, holding all three characters.
    EXPECT_EQ(static_cast<CompletingField *>(city)->requests, QStringList{QStringLiteral("Was")});
    ASSERT_NE(form.inspector->completer(), nullptr);
    EXPECT_TRUE(form.inspector->completer()->popup()->isVisible());
    // The user picks one from the list.
    QAbstractItemView *list = form.inspector->completer()->popup();
    // Finds the "Washington" row offered for "Was" among the two candidates.
    const QModelIndexList washington = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                             QStringLiteral("Washington"), 1, Qt::MatchExactly);
    ASSERT_EQ(washington.size(), 1);
    // Clicking the row writes it into the value, and editing continues.
    ScreenPress::clickAt(list->viewport(), list->visualRect(washington.first()).center());
    EXPECT_EQ(form.valueText(city), QStringLiteral("Washington"));
    EXPECT_TRUE(form.inspector->isEditing());
    // Without completion support no timer runs.
    city->setSupportTextCompletion(false);
    form.type("h");
    EXPECT_FALSE(form.inspector->editingCore().completionTimer().isActive());
}

// Return in a field that supports new lines inserts a line separator, U+2028, instead of
// committing, and editing goes on.
TEST(BRTTextViewInspector, returnInAMultiLineFieldKeepsEditing)
{
    Form form;
    auto *notes = form.add(textField("notes", "Notes", "Notes"));
    notes->setSupportNewLine(true);
    notes->setValue(QStringLiteral("one"));
    form.inspector->setEditableState(true);
    form.show();
    form.inspector->jumpToField(notes);
    form.key(Qt::Key_End);
    form.key(Qt::Key_Return);
    form.type("two");
    EXPECT_TRUE(form.inspector->isEditing());
    EXPECT_EQ(form.valueText(notes), QStringLiteral("one\u2028two"));
}

// Pasted rich text arrives as its plain text. The line break becomes a space in a single-line
// field and a line separator in a multi-line one, and no bold formatting is carried over.
TEST(BRTTextViewInspector, pastedTextArrivesPlain)
{
    struct Case
    {
        bool newLines;
        QString expected;
    };
    for (const Case &c : {Case{false, QStringLiteral("x y")}, Case{true, QStringLiteral("x\u2028y")}}) {
        Form form;
        auto *name = form.add(textField("name", "Name", "Name"));
        name->setSupportNewLine(c.newLines);
        form.inspector->setEditableState(true);
        form.show();
        form.inspector->jumpToField(name);
        // setMimeData hands ownership of the data to the clipboard, so no delete follows.
        auto *data = new QMimeData;
        data->setHtml(QStringLiteral("<b>x</b><br>y"));
        data->setText(QStringLiteral("x\ny"));
        QApplication::clipboard()->setMimeData(data);
        form.key(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(form.valueText(name), c.expected);
        EXPECT_FALSE(form.runs().formatAt(form.valueRun(name).location).font().bold());
    }
}

// Pasted text keeps its tabs, control characters and object replacement
// characters: the value stored is the text pasted, and it shows again as
// such when the form is rebuilt. Only line breaks, which would split the
// form's paragraphs, are turned into spaces (or line separators).
TEST(BRTTextViewInspector, pastedTextKeepsEveryCharacter)
{
    Form form;
    auto *name = form.editBoundName();
    // The literal is split after \x01 because a hex escape consumes every following hex digit, and
    // "c" is one.
    const QString pasted = QStringLiteral("a\tb\x01" "c\uFFFC" "d");
    QApplication::clipboard()->setText(pasted);
    form.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.valueText(name), pasted);
    form.key(Qt::Key_Return);
    EXPECT_EQ(form.person.name(), QVariant(pasted));
    form.inspector->recreateFieldTextStorage();
    EXPECT_EQ(form.valueText(name), pasted);
    // The paste leaves exactly one field in the form and adds no entries.
    EXPECT_EQ(form.inspector->visibleFieldsArray().size(), 1);
}

// Checks the document text the form is built from, the attributes on its runs, its plain string
// form and its label column width.
TEST(BRTTextViewInspector, formTextTable)
{
    Form form;
    // The minimum label width is a static setting, so the test starts it at 0 and resets it at the
    // end; otherwise other tests would inherit it.
    BRTTextViewInspector::setMinFieldLabelWidth(0);
    auto *name = form.add(textField("name", "Name", "Name"));
    name->setValue(QStringLiteral("Ada"));
    auto *plain = form.add(textField("x", QString(), "x"));
    plain->setShouldAppendNewline(false);
    auto *after = form.add(textField("y", QString(), "y"));
    auto *none = form.add(textField("z", "Several", QString()));
    none->setValue(QVariantList{QStringLiteral("a"), QStringLiteral("b")});
    auto *missing = form.add(textField("m", "Missing", QString()));
    form.inspector->setEditableState(true);

    // Unlabelled after a line end: two tabs; after a shared line: one space.
    EXPECT_EQ(form.runs().text(), QStringLiteral("\u2029\tName\tAda\u2029\t\tx y\u2029\tSeveral\t")
                                      + StringsTable::localizedString("BRTTextViewInspector", "BRTTextViewInspectorMultipleValues")
                                      + QStringLiteral("\u2029\tMissing\tmissing placeholder\u2029"));
    // Neither the "missing placeholder" text nor the multiple-values marker carries the
    // placeholder attribute at its end.
    EXPECT_FALSE(form.runs().hasAttributeAt(placeholderProperty(), form.inspector->charRangeOfField(missing).end() - 1));
    EXPECT_FALSE(form.runs().hasAttributeAt(placeholderProperty(), form.inspector->charRangeOfField(none).end() - 1));
    // In the first 12 characters each paragraph separator becomes a newline, the leading tab of a
    // line is dropped and later tabs become spaces. So "\tName\tAda" gives "Name Ada" and "\t\tx"
    // gives " x".
    EXPECT_EQ(form.inspector->stringRepresentation().left(12), QStringLiteral("\nName Ada\n x"));
    // All five fields count as visible, including the one sharing a line with the field before it.
    EXPECT_EQ(form.inspector->visibleFieldsArray().size(), 5);
    (void)after;

    const QFontMetricsF metrics(BRTTextViewInspector::labelAttributes().font());
    // The test expects the advance of "Missing" in the label font plus 20, truncated after
    // conversion to float.
    EXPECT_EQ(form.inspector->maxLabelWidth(), std::trunc(float(metrics.horizontalAdvance("Missing") + 20)));
    // A larger minimum takes effect at the next rebuild and replaces the measured width.
    BRTTextViewInspector::setMinFieldLabelWidth(200);
    form.inspector->recreateFieldTextStorage();
    EXPECT_EQ(form.inspector->maxLabelWidth(), 200);
    BRTTextViewInspector::setMinFieldLabelWidth(0);
}

// Covers empty rebuilds, nested field-editing brackets, unknown identifiers, the shared
// no-selection and multiple-selection views, and fields deleted or removed while in the form.
TEST(BRTTextViewInspector, rebuildsAndDisplayModes)
{
    Form form;
    // An inspector without fields holds a single paragraph separator and no widgets in its
    // viewport.
    form.inspector->recreateFieldTextStorage();
    EXPECT_EQ(form.runs().text(), QStringLiteral("\u2029"));
    EXPECT_TRUE(form.inspector->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty());

    auto *name = form.add(textField("name", "Name", "Name"));
    // Begin is called twice, so the editing counter is back to 1, not 0, after one end. Values set
    // inside the brackets still show afterwards.
    form.inspector->beginFieldEditing();
    form.inspector->beginFieldEditing();
    name->setValue(QStringLiteral("Ada"));
    form.inspector->setValueForFieldWithIdentifier(QStringLiteral("Grace"), "name");
    form.inspector->endFieldEditing();
    EXPECT_EQ(form.inspector->fieldEditingCounter(), 1);
    form.inspector->endFieldEditing();
    EXPECT_EQ(form.valueText(name), QStringLiteral("Grace"));

    CapturedMessages log;
    // An identifier no field has is only logged, with the identifier named in the message.
    form.inspector->setValueForFieldWithIdentifier(1, "nobody");
    EXPECT_TRUE(log.contains("BRTTextViewInspector: could not set value for field with identifier: nobody"));

    // Setting the same mode twice still leaves one child: the shared no-selection view, moved into
    // this viewport.
    form.inspector->setDisplaymode(BRTTextViewInspector::NoSelectionMode);
    form.inspector->setDisplaymode(BRTTextViewInspector::NoSelectionMode);
    QWidget *shared = BRTTextViewInspectorViewController::noSelectionView();
    EXPECT_EQ(shared->parentWidget(), form.inspector->viewport());
    EXPECT_EQ(form.inspector->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), 1);
    form.show();
    // Centred in the inspector's frame at its own size, cut to whole points.
    const QSize frame = form.inspector->size();
    // The view is centred at its own size. Each offset is half the size difference, converted
    // through float and truncated to an int.
    EXPECT_EQ(shared->mapTo(form.inspector, QPoint(0, 0)),
              QPoint(int(float((frame.width() - shared->width()) * 0.5)), int(float((frame.height() - shared->height()) * 0.5))));
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-no-selection.png"));
    // Back in form mode, the shared view is unparented and the form's values come back unchanged.
    form.inspector->setDisplaymode(BRTTextViewInspector::FormMode);
    EXPECT_EQ(shared->parentWidget(), nullptr);
    EXPECT_EQ(form.valueText(name), QStringLiteral("Grace"));
    {
        // A second inspector in multiple-selection mode lives only for this block. The shared view
        // still exists after that inspector is destroyed.
        BRTTextViewInspector other;
        other.setDisplaymode(BRTTextViewInspector::MultipleSelectionMode);
    }
    EXPECT_NE(BRTTextViewInspectorViewController::multipleSelectionView(), nullptr);

    // A field its owner deletes leaves the form at once.
    auto *gone = textField("gone", "Gone", "Gone");
    gone->setValue(QStringLiteral("soon"));
    form.add(gone);
    ASSERT_EQ(form.inspector->visibleFieldsArray().size(), 2);
    // pop_back deletes the field. The inspector drops it and its text at once, without events
    // having to run first.
    form.fields.pop_back();
    EXPECT_EQ(form.inspector->fieldsArray().size(), 1);
    EXPECT_FALSE(form.runs().text().contains(QStringLiteral("soon")));
    QApplication::processEvents();
    EXPECT_EQ(form.valueText(name), QStringLiteral("Grace"));

    // Removing every field also clears each field's back pointer to the inspector.
    form.inspector->removeAllFields();
    EXPECT_TRUE(form.inspector->fieldsArray().isEmpty());
    EXPECT_TRUE(form.inspector->visibleFieldsArray().isEmpty());
    EXPECT_EQ(name->textViewInspector(), nullptr);
}

// A minimum height pushes the next line at least that far down and less than one pixel further. An
// inset shifts a line right by its amount, and a field that suppresses the minimum is placed by
// the text layout alone.
TEST(BRTTextViewInspector, minimumHeightAndInset)
{
    Form form;
    auto *tall = form.add(textField("a", "Tall", "a"));
    tall->setMinimumHeight(40);
    auto *next = form.add(textField("b", "Next", "b"));
    auto *inset = form.add(textField("c", "Inset", "c"));
    inset->setInsetValue(12);
    auto *free = form.add(textField("d", "Free", "d"));
    free->setSuppressMinimumHeight(true);
    inset->setMinimumHeight(60);
    form.inspector->setEditableState(true); // empty text fields show only in an editable form
    form.show();
    EXPECT_GE(next->lineFragmentRect().y(), tall->lineFragmentRect().y() + 40);
    EXPECT_LT(next->lineFragmentRect().y(), tall->lineFragmentRect().y() + 41);
    // The inset line starts 12 pixels right of its neighbour.
    EXPECT_EQ(inset->lineFragmentRect().x(), next->lineFragmentRect().x() + 12);
    // Suppressed: where the text system puts it, below the inset line.
    EXPECT_LT(free->lineFragmentRect().y(), inset->lineFragmentRect().y() + 40);
}

// The value being edited gets a grey frame. A shadow falls below the frame only while the
// inspector's window is active, and the edit itself survives losing activation.
TEST(BRTTextViewInspector, raisedEditorFocusedAndUnfocused)
{
    Form form;
    auto *name = form.add(textField("name", "Name", "Name"));
    name->setValue(QStringLiteral("Ada Lovelace"));
    auto *notes = form.add(textField("notes", "Notes", "Notes"));
    notes->setSupportNewLine(true);
    notes->setValue(QStringLiteral("first line"));
    form.inspector->setEditableState(true);
    form.show();
    form.inspector->jumpToField(name);
    form.inspector->repaint();
    // The rectangle of the frame around the edited value, in the viewport's coordinates.
    const QRectF edited = form.inspector->selectedRect();
    ASSERT_FALSE(edited.isNull());
    const QImage focused = form.inspector->viewport()->grab().toImage();
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-editing-focused.png"));

    // A grey frame 2 pixels outside the value.
    const QPoint frameTop(int(edited.center().x()), int(std::round(edited.top() - 2)));
    EXPECT_LT(qGray(focused.pixel(frameTop)), 200);
    // The shadow falls below it while the inspector has the keyboard.
    const QPoint belowFrame(int(edited.center().x()), int(std::round(edited.bottom() + 2)) + 3);
    const int shadowed = qGray(focused.pixel(belowFrame));

    // Another window takes the keyboard: the edit goes on, without shadow.
    QWidget other;
    other.resize(50, 50);
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    EXPECT_TRUE(form.inspector->isEditing());
    form.inspector->repaint();
    const QImage unfocused = form.inspector->viewport()->grab().toImage();
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-editing-unfocused.png"));
    // With the shadow gone, the pixel is lighter than it was while the window was active.
    EXPECT_LT(shadowed, qGray(unfocused.pixel(belowFrame)));

    EXPECT_LT(qGray(unfocused.pixel(frameTop)), 200);
    other.hide();
    // The form's window is made active again so the keys below reach the inspector.
    QApplication::setActiveWindow(&form.window);
    QApplication::processEvents();

    // A value ending in a line separator gets a frame one line taller.
    form.inspector->setFocus();
    form.inspector->jumpToField(notes);
    form.key(Qt::Key_End);
    form.key(Qt::Key_Return);
    ASSERT_EQ(form.valueText(notes), QStringLiteral("first line\u2028"));
    form.inspector->repaint();
    // A trailing line separator adds an empty line, so the frame becomes more than 1.8 times its
    // one-line height.
    EXPECT_GT(form.inspector->selectedRect().height(), edited.height() * 1.8);
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-value-ending-in-line-separator.png"));

    // A read-only form draws no edit frame.
    form.inspector->setEditableState(false);
    form.inspector->repaint();
    EXPECT_TRUE(form.inspector->selectedRect().isNull());
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-read-only.png"));
}

// A field carrying a widget in its "view" property shows that widget in place of an object
// replacement character. The widget sits on the line of its entry and is handed back, not deleted,
// when the form drops it.
TEST(BRTTextViewInspector, attachedControlsArePlacedOnTheirLine)
{
    Form form;
    form.add(textField("name", "Name", "Name"))->setValue(QStringLiteral("Ada"));
    QCheckBox box(QStringLiteral("Done"));
    box.adjustSize();
    auto *done = form.add(new BRTTextViewInspectorField);
    // A text label set directly; the entry text below shows it followed by a colon.
    done->setLabel(std::make_shared<BRTTextViewInspectorFieldLabel>(QStringLiteral("Finished"), QVariant()));
    done->setProperty("view", QVariant::fromValue<QWidget *>(&box));
    form.inspector->setEditableState(true);
    // Making the form editable moves the widget into the viewport.
    EXPECT_EQ(box.parentWidget(), form.inspector->viewport());
    form.show();

    const TextRange entry = form.inspector->charRangeOfField(done);
    EXPECT_EQ(form.runs().text(entry), QStringLiteral("\tFinished:\t\uFFFC"));
    EXPECT_TRUE(box.isVisible());
    const QList<QRectF> line = form.inspector->lineRectsForRange({entry.end() - 1, 1});
    ASSERT_EQ(line.size(), 1);
    const QRectF onScreen = line.first().translated(0, -form.inspector->verticalScrollBar()->value());
    // The widget's left edge matches the replacement character's rectangle after the scroll offset
    // is removed.
    EXPECT_EQ(box.x(), int(onScreen.x()));
    // Centred on its line, within a few pixels.
    EXPECT_NEAR(box.geometry().center().y(), onScreen.center().y(), 4);
    EXPECT_EQ(form.inspector->viewsInCharacterRange(entry), QList<QWidget *>{&box});
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-attached-control.png"));

    // An entry inserted without a rebuild lands where it is told.
    QCheckBox late(QStringLiteral("Late"));
    // Lives on the stack and carries its own widget, with its label hidden.
    BRTTextViewInspectorField row;
    row.setProperty("view", QVariant::fromValue<QWidget *>(&late));
    row.setLabelHidden(true);
    // Inserted at character index 1 as visible row 0, without a rebuild.
    EXPECT_TRUE(form.inspector->insertFieldAtCharacterIndexVisibleRowIndex(&row, 1, 0));
    EXPECT_EQ(form.inspector->visibleFieldsArray().first(), &row);
    EXPECT_EQ(form.runs().text().left(3), QStringLiteral("\u2029\uFFFC\u2029"));
    // The new replacement character and its paragraph separator shift the later entry by 2
    // characters, leaving its length unchanged.
    EXPECT_EQ(form.inspector->charRangeOfField(done), (TextRange{entry.location + 2, entry.length}));
    EXPECT_TRUE(late.isVisible());
    EXPECT_LT(late.y(), box.y());
    const QString before = form.runs().text();
    // A plain text field carries no widget, so the insertion is refused and the text stays as it
    // was.
    EXPECT_FALSE(form.inspector->insertFieldAtCharacterIndexVisibleRowIndex(
        static_cast<BRTTextViewInspectorField *>(form.fields.front().get()), 0, 0)); // a text field gets no entry
    EXPECT_EQ(form.runs().text(), before);

    // A read-only form shows the field's replacement text instead.
    form.inspector->setEditableState(false);
    // In a read-only form the widget is taken out of the viewport and hidden.
    EXPECT_EQ(box.parentWidget(), nullptr);
    EXPECT_FALSE(box.isVisible());
    // Gone with the inspector, the control stays with its owner.
    form.inspector->setEditableState(true);
    // Deleting the inspector unparents the widget rather than destroying it. That matters here
    // because box is a stack object deleted by its own scope.
    delete form.inspector;
    EXPECT_EQ(box.parentWidget(), nullptr);
}

// Input that does not come through typed keys follows the same rules: a drag, an input method
// commit, cut, and the loss of keyboard focus.
TEST(BRTTextViewInspector, otherInputPathsPassTheSameRules)
{
    Form form;
    auto *name = textField("name", "Name", "Name");
    name->setValue(QStringLiteral("Ada"));
    form.add(name);
    auto *city = textField("city", "City", "City");
    city->setValue(QStringLiteral("London"));
    form.add(city);
    form.inspector->setEditableState(true);
    form.show();

    // A drag from inside the edited value into the next field stops at the
    // value's end.
    const TextRange ada = form.valueRun(name);
    // The first click selects the whole value, and the press that follows starts a drag from
    // inside it.
    form.click(ada.location + 1);
    ScreenPress::pressAt(form.inspector->viewport(), form.pointOf(ada.location + 1));
    WindowMouse::move(form.inspector->viewport(), form.pointOf(form.valueRun(city).location + 3));
    ScreenPress::releaseAt(form.inspector->viewport(), form.pointOf(form.valueRun(city).location + 3));
    EXPECT_EQ(form.inspector->activeField(), name);
    // Dragged into City's value, the selection still ends at the name value's end, and Name stays
    // active.
    EXPECT_EQ(form.inspector->selectedRange().end(), ada.end());

    // An input method's text joins the value; nothing outside it changes.
    form.inspector->setSelectedRange({ada.end(), 0});
    QInputMethodEvent compose(QString(), {});
    compose.setCommitString(QStringLiteral("\u00e9"));
    // The committed "é" is appended at the value's end.
    QApplication::sendEvent(form.inspector, &compose);
    EXPECT_EQ(form.valueText(name), QStringLiteral("Ada\u00e9"));

    // Cut takes the selection out through the same gate.
    form.inspector->setSelectedRange({ada.location, 2});
    // Cutting the first two characters of "Adaé" leaves "aé", and the clipboard holds "Ad".
    form.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(form.valueText(name), QStringLiteral("a\u00e9"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Ad"));

    // Losing the keyboard to another widget commits; to a pop-up it does not.
    QFocusEvent toPopUp(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(form.inspector, &toPopUp);
    // Focus lost to a pop-up, such as a completion list, keeps the edit open.
    EXPECT_TRUE(form.inspector->isEditing());
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(form.inspector, &away);
    EXPECT_FALSE(form.inspector->isEditing());
    // Focus lost for any other reason commits the edited text to the field's value.
    EXPECT_EQ(name->value(), QVariant(QStringLiteral("a\u00e9")));
}

// Rebuilding mid-edit commits the typed text to the model first, then returns to the same field
// with its value selected.
TEST(BRTTextViewInspector, aRebuildDuringAnEditCommitsAndComesBack)
{
    Form form;
    auto *name = form.editBoundName();
    form.type("Ada");
    form.inspector->recreateFieldTextStorage();
    EXPECT_EQ(form.person.name(), QVariant(QStringLiteral("Ada")));
    EXPECT_EQ(form.inspector->activeField(), name);
    EXPECT_EQ(form.inspector->selectedRange(), form.valueRun(name));
}

// A field that suppresses the minimum height ignores the claim. The next field still measures from
// the nearest field above that does not suppress it.
TEST(BRTTextViewInspector, aSuppressedPredecessorPassesItsMinimumHeightOn)
{
    Form form;
    auto *tall = form.add(textField("a", "Tall", "a"));
    tall->setMinimumHeight(60);
    auto *quiet = form.add(textField("b", "Quiet", "b"));
    quiet->setSuppressMinimumHeight(true);
    auto *last = form.add(textField("c", "Last", "c"));
    form.inspector->setEditableState(true);
    form.show();
    // Quiet ignores the claim; Last measures from Tall, the nearest field
    // above that does not suppress it.
    EXPECT_LT(quiet->lineFragmentRect().y(), tall->lineFragmentRect().y() + 30);
    // Last sits at least Tall's 60-pixel minimum below Tall, even though Quiet lies between them.
    EXPECT_GE(last->lineFragmentRect().y(), tall->lineFragmentRect().y() + 60);
}

// The rollover shape is a capsule exactly as tall as the glyph line, reaching half the line height
// beyond each end of the characters so its ends are round.
TEST(BRTTextViewInspector, rolloverIsACapsuleAroundItsCharacters)
{
    Form form;
    auto *name = textField("name", "Name", "Name");
    name->setValue(QStringLiteral("Ada Lovelace"));
    form.add(name);
    form.show();
    const TextRange value = form.valueRun(name);
    const QRectF glyphs = form.inspector->lineRectsForRange(value).first();
    const QPainterPath capsule = form.inspector->rolloverForCharacterRange(value);
    const QRectF bounds = capsule.boundingRect();
    EXPECT_NEAR(bounds.left(), glyphs.left() - glyphs.height() / 2, 0.01);
    EXPECT_NEAR(bounds.right(), glyphs.right() + glyphs.height() / 2, 0.01);
    EXPECT_NEAR(bounds.height(), glyphs.height(), 0.01);
    // Just inside the bounding box's top-left corner lies outside the rounded end.
    EXPECT_FALSE(capsule.contains(QPointF(bounds.left() + 1, bounds.top() + 1))); // rounded ends
    EXPECT_EQ(BRTTextViewInspector::rolloverAttributes().foreground().color(), QColor(Qt::white));
    form.inspector->setRollover(capsule);
    const QImage picture = form.inspector->viewport()->grab().toImage();
    // The capsule is in document coordinates, so the scroll value is taken off to sample the
    // viewport image.
    const QPointF inside = capsule.boundingRect().center() - QPointF(0, form.inspector->verticalScrollBar()->value());
    // The left cap's centre, half a line height in from the left edge, is drawn dark once the
    // rollover is set.
    EXPECT_LT(qGray(picture.pixel(QPoint(int(bounds.left() + glyphs.height() / 2), int(inside.y())))), 200);
}

// A field with a label array shows a pop-up where its label would be. The pop-up is right-aligned
// just before the value column and does not widen the label column itself.
TEST(BRTTextViewInspector, labelPopUpStandsInTheLabelColumn)
{
    Form form;
    auto *phone = textField("phone", QString(), "Number");
    const auto work = BRTTextViewInspectorFieldLabel::fieldLabelWithStringRepresentedObject(QStringLiteral("work"), 1);
    const auto home = BRTTextViewInspectorFieldLabel::fieldLabelWithStringRepresentedObject(QStringLiteral("home"), 2);
    phone->setLabelArray(BRTTextViewInspectorField::LabelArray{work, home});
    phone->setLabel(home);
    phone->setValue(QStringLiteral("555 0100"));
    form.add(textField("name", "Name", "Name"))->setValue(QStringLiteral("Ada"));
    form.add(phone);
    // Label pop-ups do not widen the label column: the owner makes room.
    BRTTextViewInspector::setMinFieldLabelWidth(120);
    form.inspector->setEditableState(true);
    form.show();
    BRTTextViewInspector::setMinFieldLabelWidth(0);

    QWidget *popUp = phone->labelSelectionPopup();
    EXPECT_EQ(popUp->parentWidget(), form.inspector->viewport());
    EXPECT_TRUE(popUp->isVisible());
    const TextRange entry = form.inspector->charRangeOfField(phone);
    // The pop-up occupies the label's place as an object replacement character between the two
    // tabs.
    EXPECT_EQ(form.runs().text(entry), QStringLiteral("\t\uFFFC\t555 0100"));
    // Right-aligned on the labels' tab stop, clear of the value.
    const QList<QRectF> value = form.inspector->lineRectsForRange(form.valueRun(phone));
    ASSERT_FALSE(value.isEmpty());
    EXPECT_LE(popUp->geometry().right(), value.first().left());
    // With a label width of 120, the pop-up's right edge lands near 115 and the value starts near
    // 125.
    EXPECT_NEAR(popUp->geometry().right() + 1, form.inspector->maxLabelWidth() - 10 + 5, 2);
    EXPECT_NEAR(value.first().left(), form.inspector->maxLabelWidth() + 5, 1);
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-label-pop-up.png"));
}

#include "BRTTextViewInspectorTest.moc"
