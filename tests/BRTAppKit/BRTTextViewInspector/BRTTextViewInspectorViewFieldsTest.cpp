// View fields, country and language fields: what each kind shows for the
// values a binding may bring, and what a user's choice writes back.
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTMixedStateCheckBox.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTOptionalDateEdit.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTRatingIndicator.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCheckboxField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorColorField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCountryField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorDateField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorLanguageField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorRatingField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorSmallButtonField.h"
#include "tabwright/AppKitExtensions/ViewExtensions/ColorWell.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QSpinBox>
#include <QLocale>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A model object with one property, to bind fields to.
class Model : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
public:
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value)
    {
        m_value = value;
        // Every call counts, even one that repeats the stored value. The country test reads this
        // counter to check that a single pick pushes exactly once.
        ++writes;
        emit valueChanged();
    }
    int writes = 0;
signals:
    void valueChanged();

private:
    QVariant m_value;
};

// Builds a field with an empty placeholder and a label reading "Label". The identifier defaults to
// "f" because most tests never look at it.
template<class Field>
std::unique_ptr<Field> makeField(const QString &identifier = QStringLiteral("f"))
{
    return BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<Field>(
        identifier, QString(), BRTTextViewInspectorFieldLabel::fieldLabelWithString(QStringLiteral("Label")));
}

// Wraps the values in a QVariantList, the shape the tests use for a binding that brings several
// values. An empty list is the no-selection case.
QVariant list(std::initializer_list<QVariant> values)
{
    return QVariantList(values);
}

// A control of the application's own that reports to a delegate.
class DelegatingView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject *delegate READ delegate WRITE setDelegate)
public:
    QObject *delegate() const { return m_delegate; }
    // Stores the pointer without taking ownership. The first test checks that the field reaches
    // the view through this property.
    void setDelegate(QObject *delegate) { m_delegate = delegate; }

private:
    // Starts as null, so a view never handed a delegate reports none.
    QObject *m_delegate = nullptr;
};

} // namespace

// A field wrapping a view of the application's own passes its delegate on to that view.
// Editability follows from the view's kind: an editable line edit or spin box makes the field
// editable, while a read-only one or a plain widget does not.
TEST(BRTTextViewInspectorViewFieldTest, AViewGivenByTheApplicationTakesTheDelegateAndMayMakeTheFieldEditable)
{
    QObject delegate;
    auto *view = new DelegatingView;
    auto field = BRTTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel<BRTTextViewInspectorViewField>(
        QStringLiteral("own"), view, nullptr);
    field->setDelegate(&delegate);
    EXPECT_EQ(field->delegate(), &delegate);
    // The field's setDelegate must reach the view's own "delegate" property as well as the field's
    // record.
    EXPECT_EQ(view->delegate(), &delegate) << "the view takes a delegate of its own";
    auto plain = BRTTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel<BRTTextViewInspectorViewField>(
        QStringLiteral("plain"), new QWidget, nullptr);
    plain->setDelegate(&delegate);
    // A plain QWidget declares no "delegate" property. Had the field called setProperty anyway, Qt
    // would create a dynamic property, property() would return a valid QVariant, and this check
    // would fail.
    EXPECT_FALSE(plain->view()->property("delegate").isValid()) << "no delegate forced on a view without one";

    // Only a view that edits its value in place makes the field editable.
    struct Case
    {
        const char *name;
        std::function<QWidget *()> make;
        bool editable;
    };
    // Each case builds a fresh widget for the field to hold, so no two fields share a view.
    const Case cases[] = {
        {"a line edit", [] { return new QLineEdit; }, true},
        {"a read-only line edit", [] { auto *edit = new QLineEdit; edit->setReadOnly(true); return edit; }, false},
        {"a spin box", [] { return new QSpinBox; }, true},
        {"a read-only spin box", [] { auto *box = new QSpinBox; box->setReadOnly(true); return box; }, false},
        {"a plain view", [] { return new QWidget; }, false},
    };
    for (const Case &c : cases) {
        auto made = BRTTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel<BRTTextViewInspectorViewField>(
            QStringLiteral("v"), c.make(), nullptr);
        EXPECT_EQ(made->isEditable(), c.editable) << c.name;
    }
}

// Each field kind builds its control at a fixed size and carries two layout flags. A copy made by
// copyWithZone keeps the class and both flags.
TEST(BRTTextViewInspectorViewFieldTest, EachKindMakesItsControlWithItsSizeAndFlags)
{
    struct Case {
        std::unique_ptr<BRTTextViewInspectorViewField> field;
        QSize size;
        bool widthAdjusted;
        bool alwaysVisible;
    };
    // The expected sizes and flags are those the fields' own code gives their controls; the test
    // only pins them down.
    Case cases[] = {
        {makeField<BRTTextViewInspectorDateField>(), {68, 18}, false, false},
        {makeField<BRTTextViewInspectorColorField>(), {100, 24}, false, false},
        {makeField<BRTTextViewInspectorCheckboxField>(), {126, 21}, true, false},
        {makeField<BRTTextViewInspectorRatingField>(), {96, 14}, false, true},
        {BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorSmallButtonField>(QStringLiteral("b"), nullptr),
         {14, 18}, false, false},
        {makeField<BRTTextViewInspectorCountryField>(), {126, 21}, true, false},
    };
    for (Case &entry : cases) {
        // The runtime class name tags every failure, so a failing row in the table can be told
        // apart from the others.
        const char *name = entry.field->metaObject()->className();
        ASSERT_NE(entry.field->view(), nullptr) << name;
        EXPECT_EQ(entry.field->view()->size(), entry.size) << name;
        EXPECT_EQ(entry.field->viewWidthShouldBeAdjusted(), entry.widthAdjusted) << name;
        EXPECT_EQ(entry.field->viewShouldAlwaysBeVisible(), entry.alwaysVisible) << name;
        // A copy has a control of its own with the same flags.
        auto copy = entry.field->copyWithZone();
        auto *viewCopy = qobject_cast<BRTTextViewInspectorViewField *>(copy.get());
        ASSERT_NE(viewCopy, nullptr) << name;
        EXPECT_EQ(viewCopy->metaObject(), entry.field->metaObject());
        // For the small button the copy's view is not checked, neither for being present nor for
        // being distinct from the original's.
        if (entry.field->metaObject() != &BRTTextViewInspectorSmallButtonField::staticMetaObject) {
            ASSERT_NE(viewCopy->view(), nullptr) << name;
            EXPECT_NE(viewCopy->view(), entry.field->view()) << name;
        }
        EXPECT_EQ(viewCopy->viewWidthShouldBeAdjusted(), entry.widthAdjusted) << name;
        EXPECT_EQ(viewCopy->viewShouldAlwaysBeVisible(), entry.alwaysVisible) << name;
    }
}

// A separator is a plain view field holding a 100 by 1 horizontal line and no label. Its
// identifier comes from the clock.
TEST(BRTTextViewInspectorViewFieldTest, SeparatorsAreLinesWithTimeStampIdentifiers)
{
    auto first = BRTTextViewInspectorViewField::separatorField();
    // Two milliseconds guarantee a different clock reading, so a time-stamp identifier must differ
    // between the two separators.
    QThread::msleep(2); // two different milliseconds
    auto second = BRTTextViewInspectorViewField::separatorField();
    EXPECT_TRUE(first->isSeparator());
    EXPECT_EQ(first->metaObject(), &BRTTextViewInspectorViewField::staticMetaObject);
    EXPECT_EQ(first->view()->size(), QSize(100, 1));
    EXPECT_EQ(qobject_cast<QFrame *>(first->view())->frameShape(), QFrame::HLine);
    EXPECT_FALSE(first->hasLabel());
    EXPECT_NE(first->identifier(), second->identifier());
    // Visible in a read-only form, unlike a plain view field.
    EXPECT_TRUE(first->shouldBeVisibleWithEditableState(false));
    EXPECT_FALSE(makeField<BRTTextViewInspectorColorField>()->shouldBeVisibleWithEditableState(false));
    EXPECT_TRUE(makeField<BRTTextViewInspectorRatingField>()->shouldBeVisibleWithEditableState(false));
}

// The colour well shows a single colour directly, or a list whose entries are all equal. Any other
// single value shows black. A list that differs, holds null or is empty clears the well.
TEST(BRTTextViewInspectorViewFieldTest, ColourWellShowsOneColourClearsForSeveralAndBlackForOthers)
{
    auto field = makeField<BRTTextViewInspectorColorField>();
    ColorWell *well = field->colorWell();
    struct Case {
        QVariant value;
        QColor shown; // invalid: cleared
    };
    // Wrapped in a QVariant once so the list cases can reuse it.
    const QVariant red = QColor(Qt::red);
    const Case cases[] = {
        {red, Qt::red},
        {QVariant(), Qt::black},
        {KeyValue::null(), Qt::black},
        {QStringLiteral("x"), Qt::black},
        {list({red, red}), Qt::red},
        {list({red, QColor(Qt::blue)}), QColor()},
        {list({KeyValue::null()}), QColor()},
        {list({}), QColor()},
    };
    for (const Case &entry : cases) {
        field->setValue(entry.value);
        EXPECT_EQ(well->color(), entry.shown) << entry.value.typeName();
        // The well counts as cleared exactly when the expected colour is invalid, which is how the
        // table marks the clearing rows.
        EXPECT_EQ(well->isCleared(), !entry.shown.isValid());
        // The field keeps the value as given, whatever the well ends up showing.
        EXPECT_TRUE(KeyValue::isEqual(field->value(), entry.value)); // the value is what was passed
    }
}

// A value equal to ONValue ticks the box, and any other number unticks it. A null value disables
// the box and leaves its state alone. The cases run in order, because null and stray strings keep
// whatever the row before left.
TEST(BRTTextViewInspectorViewFieldTest, CheckBoxShowsMixedDisabledAndTickedStates)
{
    auto field = makeField<BRTTextViewInspectorCheckboxField>();
    // With ONValue set to 1, the value 1 ticks the box and 2 unticks it.
    field->setONValue(1);
    BRTMixedStateCheckBox *box = field->checkBox();
    struct Case {
        QVariant value;
        Qt::CheckState state;
        bool enabled;
    };
    // Trace of the sequence: after the list {true, false} makes the box mixed, a null value keeps
    // it mixed and the string "other" changes nothing. The empty list then unticks and disables
    // the box, and {1, 1} ticks it again.
    const Case cases[] = {
        {1, Qt::Checked, true},
        {2, Qt::Unchecked, true},
        {QVariant(), Qt::Unchecked, false}, // state kept from before, disabled
        {list({true, false}), Qt::PartiallyChecked, true},
        {QVariant(), Qt::PartiallyChecked, false}, // a mixed box stays mixed
        {list({true, false}), Qt::PartiallyChecked, true},
        {QStringLiteral("other"), Qt::PartiallyChecked, true}, // a value of another kind changes nothing
        {list({}), Qt::Unchecked, false},
        {list({1, 1}), Qt::Checked, true},
    };
    for (const Case &entry : cases) {
        field->setValue(entry.value);
        EXPECT_EQ(box->checkState(), entry.state) << entry.value.toString().toStdString();
        EXPECT_EQ(box->isEnabled(), entry.enabled) << entry.value.toString().toStdString();
        // The form enabling its controls leaves a box without value disabled.
        field->setEnabled(true);
        EXPECT_EQ(field->isEnabled(), entry.enabled);
    }
    // Tick the box first, so the following null value shows that the ticked state survives.
    field->setValue(1);
    field->setValue(QVariant());
    EXPECT_EQ(box->checkState(), Qt::Checked); // nil keeps the state
}

// Clicking a mixed box drops the mixed state and pushes the default ON value, true. A second click
// pushes 0. The read-only text is null when unticked, "Yes" when ticked and "Multiple Values" when
// mixed.
TEST(BRTTextViewInspectorViewFieldTest, ClickingAMixedCheckBoxPushesItsOnValueThenZero)
{
    auto field = makeField<BRTTextViewInspectorCheckboxField>();
    Model model;
    model.setValue(list({true, false}));
    // Binding alone is not relied on to show the model's value. The list is set on the field as
    // well, to put the box into the mixed state.
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    field->setValue(list({true, false}));
    BRTMixedStateCheckBox *box = field->checkBox();
    ASSERT_EQ(box->checkState(), Qt::PartiallyChecked);
    box->show();
    // The point (8, 10) is clicked on the assumption that it lies within the check box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10));
    // Once mixed is no longer allowed, the next click cycles to unticked instead of back to mixed.
    EXPECT_FALSE(box->allowsMixedState());
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(model.value(), QVariant(true));
    EXPECT_EQ(field->value(), QVariant(true));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, 10));
    // Unticking pushes the number 0 rather than false.
    EXPECT_EQ(model.value(), QVariant(0));

    // Read-only texts: ticked and mixed have one, unticked none.
    EXPECT_TRUE(field->notEditableReplacementString().isNull());
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(false));
    field->setValue(true);
    EXPECT_EQ(field->notEditableReplacementString(), QStringLiteral("Yes"));
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(false));
    field->setValue(list({true, false}));
    EXPECT_EQ(field->notEditableReplacementString(), QStringLiteral("Multiple Values"));
    // A copy starts with the default on value.
    field->setONValue(7);
    auto copy = field->copyWithZone();
    EXPECT_EQ(qobject_cast<BRTTextViewInspectorCheckboxField *>(copy.get())->ONValue(), QVariant(true));
}

// The rating shows a number clamped into 0 to 5, or a list whose entries all agree. A list that
// differs or is empty shows 0. A click on star index 3 writes 4.
TEST(BRTTextViewInspectorViewFieldTest, RatingShowsTheOneDistinctNumberClampedAndWritesTheStarClicked)
{
    auto field = makeField<BRTTextViewInspectorRatingField>();
    BRTRatingIndicator *stars = field->ratingIndicator();
    struct Case {
        QVariant value;
        int shown;
    };
    const Case cases[] = {
        {4, 4}, {list({3, 3}), 3}, {list({3, 4}), 0}, {QStringLiteral("x"), 0}, {9, 5}, {list({}), 0}, {-3, 0},
    };
    for (const Case &entry : cases) {
        field->setValue(entry.value);
        EXPECT_EQ(stars->rating(), entry.shown) << entry.value.toString().toStdString();
    }
    field->setValue(2);
    field->setValue(QStringLiteral("x")); // other values leave the stars
    EXPECT_EQ(stars->rating(), 2);

    Model model;
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    stars->show();
    // Star indexes start at 0, so clicking the centre of star 3 writes the rating 4 to the model
    // and the field.
    QTest::mouseClick(stars, Qt::LeftButton, {}, stars->starRect(3).center().toPoint());
    EXPECT_EQ(model.value(), QVariant(4));
    EXPECT_EQ(field->value(), QVariant(4));
    // Turning the field read-only turns off editing on the indicator too.
    field->setEditable(false);
    EXPECT_FALSE(stars->isEditable());
}

// The date picker shows a date-time value. A string clears the picker but stays the field's value.
// Even a list of two equal dates clears the picker, unlike the colour and rating fields.
TEST(BRTTextViewInspectorViewFieldTest, DatePickerShowsDatesAndClearsForAnythingElse)
{
    auto field = BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorDateField>(
        QStringLiteral("d"), nullptr);
    BRTOptionalDateEdit *picker = field->datePicker();
    // The date is chosen as a leap day, and its noon time is checked again after the day changes.
    const QDateTime noon(QDate(2020, 2, 29), QTime(12, 0));
    field->setValue(noon);
    EXPECT_EQ(picker->dateTimeValue(), noon);
    field->setValue(QStringLiteral("x"));
    EXPECT_FALSE(picker->hasDate());
    EXPECT_EQ(field->value(), QVariant(QStringLiteral("x")));
    field->setValue(list({noon, noon}));
    EXPECT_FALSE(picker->hasDate());

    Model model;
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    field->setValue(noon);
    // Stepping the day keeps the time of day. The change is pushed to the bound model as 1 March
    // at noon.
    picker->setDate(QDate(2020, 3, 1)); // the user steps the day
    EXPECT_EQ(model.value().toDateTime(), QDateTime(QDate(2020, 3, 1), QTime(12, 0)));
}

// Fixes the default locale to US English, so the user's country is US, the user's language is
// "en", and names come out in English.
class BRTTextViewInspectorLocaleFieldTest : public ::testing::Test
{
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Restores the system locale so later tests see the usual default.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Country codes match regardless of case. An unknown code falls back to the user's country, or to
// the first entry when that country is missing. Lists select only with one entry; otherwise a
// title shows instead.
TEST_F(BRTTextViewInspectorLocaleFieldTest, CountryCodesSelectTheirEntryOrFallBack)
{
    auto field = makeField<BRTTextViewInspectorCountryField>();
    QComboBox *popUp = field->popUpButton();
    // The default list is taken to hold every known country, so more than 100 entries are
    // expected.
    ASSERT_GT(popUp->count(), 100);
    struct Case {
        QVariant value;
        QString selected; // identifier; empty: no entry, the title shows
        QString title;
        bool enabled;
    };
    // "de" selects DE, so matching ignores case. "ZZ" matches nothing and falls back to US, the
    // default locale's country. The list {DE, DE} selects nothing and shows "Multiple Values",
    // while the single-entry list {fr} selects FR. The empty list disables the pop-up, and a plain
    // string enables it again.
    const Case cases[] = {
        {QStringLiteral("de"), QStringLiteral("DE"), {}, true},
        {QStringLiteral("ZZ"), QStringLiteral("US"), {}, true},
        {list({QStringLiteral("DE"), QStringLiteral("DE")}), {}, QStringLiteral("Multiple Values"), true},
        {list({}), {}, QStringLiteral("No Selection"), false},
        {list({QStringLiteral("fr")}), QStringLiteral("FR"), {}, true},
        {list({}), {}, QStringLiteral("No Selection"), false},
        {QStringLiteral("IT"), QStringLiteral("IT"), {}, true}, // a string enables again
    };
    for (const Case &entry : cases) {
        field->setValue(entry.value);
        EXPECT_EQ(popUp->currentData().toString(), entry.selected) << entry.value.toString().toStdString();
        // The title is checked only for rows that leave no entry selected.
        if (entry.selected.isEmpty())
            EXPECT_EQ(field->notEditableReplacementString(), entry.title);
        EXPECT_EQ(popUp->isEnabled(), entry.enabled) << entry.value.toString().toStdString();
    }
    field->setValue(QStringLiteral("DE"));
    // With an entry selected, the read-only text is the country's name in English.
    EXPECT_EQ(field->notEditableReplacementString(), QStringLiteral("Germany"));

    // Without the user's own country the first entry stands in.
    field->setCountryLocales({BRTCountryLocale(QStringLiteral("FR")), BRTCountryLocale(QStringLiteral("DE"))});
    field->setValue(QStringLiteral("ZZ"));
    EXPECT_EQ(popUp->currentData().toString(), QStringLiteral("FR"));

    // Picking an entry stores and pushes its identifier.
    Model model;
    field->bind(QStringLiteral("value"), &model, QStringLiteral("value"));
    popUp->show();
    popUp->setFocus();
    // The pop-up starts on FR, so one Down key moves to DE. That single pick writes the model
    // once.
    QTest::keyClick(popUp, Qt::Key_Down);
    EXPECT_EQ(model.value(), QVariant(QStringLiteral("DE")));
    EXPECT_EQ(field->value(), QVariant(QStringLiteral("DE")));
    EXPECT_EQ(model.writes, 1);
}

// Unlike countries, language identifiers must match exactly, including case. "DE_ch" misses
// "de_CH" and falls back to "en", the default locale's language.
TEST_F(BRTTextViewInspectorLocaleFieldTest, LanguageIdentifiersMatchAsTheyStand)
{
    auto field = makeField<BRTTextViewInspectorLanguageField>();
    field->setValue(QStringLiteral("de_CH"));
    EXPECT_EQ(field->popUpButton()->currentData().toString(), QStringLiteral("de_CH"));
    field->setValue(QStringLiteral("DE_ch")); // other case: the user's language
    EXPECT_EQ(field->popUpButton()->currentData().toString(), QStringLiteral("en"));
}

#include "BRTTextViewInspectorViewFieldsTest.moc"
