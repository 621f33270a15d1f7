/*
 * Tests for the inspector text field and its integer subclass. They cover how a held value becomes
 * display text, how typed text becomes a value, how validation results are pushed to a bound
 * property, the rules for emptiness and visibility, copying, and two-way binding to a model
 * object. A small QObject model with notifying properties is the binding target, and it counts
 * each write to its validity flag. A recording display keeps every field it is asked to refresh.
 * Most tests run tables of cases under SCOPED_TRACE so that a failure names its case.
 */
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorIntegerField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Model whose three properties each emit a change signal on write, which lets a bound field follow
// changes made on the model side.
class Contact : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant mail READ mail WRITE setMail NOTIFY mailChanged)
    Q_PROPERTY(bool mailValid READ mailValid WRITE setMailValid NOTIFY mailValidChanged)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY ageChanged)

public:
    QVariant mail() const { return m_mail; }
    void setMail(const QVariant &mail)
    {
        m_mail = mail;
        emit mailChanged();
    }
    bool mailValid() const { return m_mailValid; }
    void setMailValid(bool valid)
    {
        // Counts every call, even one that writes the value already held, so a test can tell one
        // push from none or from two.
        ++validPushes;
        m_mailValid = valid;
        emit mailValidChanged();
    }
    int age() const { return m_age; }
    void setAge(int age)
    {
        m_age = age;
        emit ageChanged();
    }
    int validPushes = 0;

signals:
    void mailChanged();
    void mailValidChanged();
    void ageChanged();

private:
    QVariant m_mail;
    // Starts true, so for cases expecting true the push counter, not the flag, shows that
    // validation actually wrote it.
    bool m_mailValid = true;
    int m_age = 0;
};

// Stands in for the inspector display: every field passed to updateDisplayOfTextField is appended,
// so a test counts refreshes by the list size.
class RecordingInspector : public QObject, public BRTTextViewInspectorTextFieldDisplay
{
public:
    void updateDisplayOfTextField(BRTTextViewInspectorTextField *field) override { updated.append(field); }
    QList<BRTTextViewInspectorTextField *> updated;
};

// The Unicode line separator; the cases show display text using it in place of line ends, and
// typed text containing it reading back with "\n".
const QString LS(QChar(0x2028));

} // namespace

TEST(InspectorTextField, DisplayStrings)
{
    struct Case
    {
        const char *name;
        QVariant value;
        bool multipleValues;
        QString display;
    };
    // A one-element set or a list of equal values shows that value; differing values, or a number
    // with no formatter, show null text; "a\n\nb\n" drops the empty line and the trailing end and
    // joins the rest with LS.
    const Case cases[] = {
        {"nil", QVariant(), false, QString()},
        {"plain", QString("x"), false, "x"},
        {"set of one", KeyValue::set({"x"}), false, "x"},
        {"two equal", QVariantList{"x", "x"}, false, "x"},
        {"two different", QVariantList{"x", "y"}, false, QString()},
        {"list kept whole without formatter", QVariantList{"x", "y"}, true, QString()},
        {"empty middle line and trailing end", QString("a\n\nb\n"), false, "a" + LS + "b"},
        {"trailing line end only", QString("a\r\n"), false, "a"},
        {"a number without formatter", 5, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BRTTextViewInspectorTextField field;
        field.setSupportMultipleValues(c.multipleValues);
        field.setValue(c.value);
        EXPECT_EQ(field.displayStringForValue(), c.display);
        // Checked on its own because QString equality treats null and empty text as equal, so the
        // line above cannot tell them apart.
        EXPECT_EQ(field.displayStringForValue().isNull(), c.display.isNull());
    }
    // Asking for the display string of a one-element set also replaces the stored value with that
    // element.
    BRTTextViewInspectorTextField reduced;
    reduced.setValue(KeyValue::set({"x"}));
    reduced.displayStringForValue();
    EXPECT_EQ(reduced.value(), QVariant("x")) << "the field keeps the one value";
}

TEST(InspectorTextField, ValuesFromTypedText)
{
    // Pins US English so that "1,000" reads with comma grouping and "3.5" has a period as its
    // decimal point; the default is restored at the end for later tests.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    auto text = BRTTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel("name", "Name", nullptr);
    auto integer = BRTTextViewInspectorIntegerField::fieldWithIdentifierPlaceholderAndLabel("age", "Age", nullptr);
    // Made without a placeholder; the cases show that an empty text still reads back as an empty
    // string rather than no value.
    auto bare = BRTTextViewInspectorTextField::fieldWithIdentifierAndLabel("note", nullptr);
    struct Case
    {
        const char *name;
        BRTTextViewInspectorTextField *field;
        QString typed;
        QVariant value;
    };
    // The placeholder matched in any case and the multiple-values text both read back as no value,
    // while "No Selection" stays typed text; 9007199254740993 is 2^53+1, which a double cannot
    // hold, so the exact qlonglong shows that parsing does not pass through floating point.
    const Case cases[] = {
        {"nil text", text.get(), QString(), QVariant()},
        {"the placeholder in capitals", text.get(), "NAME", QVariant()},
        {"the multiple-values text", text.get(), "multiple values", QVariant()},
        {"the no-selection text is typed text", text.get(), "No Selection", QString("No Selection")},
        {"above 2^53", integer.get(), "9007199254740993", qlonglong(9007199254740993LL)},
        {"plain text", text.get(), "Ann", QString("Ann")},
        {"several lines", text.get(), "a" + LS + "b", QString("a\nb")},
        {"a whole number", integer.get(), "42", qlonglong(42)},
        {"with grouping", integer.get(), "1,000", qlonglong(1000)},
        {"letters stay text", integer.get(), "abc", QString("abc")},
        {"a fraction stays text", integer.get(), "3.5", QString("3.5")},
        {"an empty text", text.get(), "", QString("")},
        {"an empty text without placeholder", bare.get(), "", QString("")},
        {"text without placeholder", bare.get(), "Ann", QString("Ann")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant value = c.field->valueObjectForString(c.typed);
        // The type is compared separately, so a case passes only if the parse gave the expected
        // kind, qlonglong or QString, and not merely an equal value.
        EXPECT_EQ(value.metaType(), c.value.metaType());
        EXPECT_TRUE(KeyValue::isEqual(value, c.value)) << value.toString().toStdString();
    }
    // Grouping is accepted when typed but never added when shown: 1234 shows as "1234", not
    // "1,234".
    integer->setValue(1234);
    EXPECT_EQ(integer->displayStringForValue(), "1234") << "no grouping when shown";
    // Whole numbers show every digit, so the shown text reads back as the
    // same value.
    for (const QVariant &whole : {QVariant(qlonglong(9007199254740993LL)), QVariant(qlonglong(-9007199254740993LL)),
                                  QVariant(qulonglong(18446744073709551615ULL)), QVariant(int(-7))}) {
        integer->setValue(whole);
        const QString shown = integer->displayStringForValue();
        EXPECT_EQ(shown, whole.toString()) << shown.toStdString();
        // The largest qulonglong, 18446744073709551615, is above the qlonglong maximum of
        // 9223372036854775807, so only its display is checked.
        if (whole.metaType().id() != QMetaType::ULongLong) // beyond what reading takes
            EXPECT_TRUE(KeyValue::isEqual(integer->valueObjectForString(shown), whole)) << shown.toStdString();
    }
    QLocale::setDefault(QLocale::system());
}

TEST(InspectorTextField, ValidationMethodsPushTheirResult)
{
    struct Case
    {
        qint32 method;
        QVariant value;
        bool valid;
    };
    // Method 1 needs text before the @ and, after it, a dot with text on both sides, while a dot
    // before the @ is fine; method 2 needs a dot with text on both sides; method 7 rejects even a
    // well-formed address; method 0 accepts empty text and no value; a list of two addresses fails
    // method 1.
    const Case cases[] = {
        {1, "a@b.c", true},  {1, "a.b@c", true}, {1, "@b.c", false},  {1, "ab.c@", false},
        {1, "a@bc.", false}, {1, "a@bc", false}, {2, "a.b", true},    {2, ".ab", false},
        {2, "ab.", false},   {7, "a@b.c", false}, {0, QString(""), true}, {0, QVariant(), true},
        {1, QVariantList{"a@b.c", "d@e.f"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("method %1, %2").arg(c.method).arg(c.value.toString()).toStdString());
        Contact contact;
        BRTTextViewInspectorTextField field;
        field.setValidationMethod(c.method);
        // Binding comes before setValue so the validation result reaches the contact; the count is
        // read after binding, so any write made by binding is left out.
        field.bind("isValid", &contact, "mailValid");
        const int pushesBefore = contact.validPushes;
        field.setValue(c.value);
        EXPECT_EQ(field.isValid(), c.valid);
        EXPECT_EQ(contact.mailValid(), c.valid);
        EXPECT_EQ(contact.validPushes, pushesBefore + 1) << "one push per validation";
    }
}

TEST(InspectorTextField, EmptinessVisibilityAndCopies)
{
    BRTTextViewInspectorTextField field;
    struct Case
    {
        QVariant value;
        bool empty;
    };
    // Whitespace-only text, zero and an empty list count as empty, but "\n" does not, so a line
    // end is not treated as a blank.
    const Case cases[] = {{QVariant(), true},     {QString(" \t"), true}, {0, true},  {0.0, true},
                          {QVariantList{}, true}, {QString("\n"), false}, {3, false}, {QString("a"), false},
                          // A float holds no such small number: its float value is 0, as is its whole value.
                          {1e-50, true}, {0.5, false}};
    for (const Case &c : cases) {
        field.setValue(c.value);
        EXPECT_EQ(field.isValueEmpty(), c.empty) << c.value.toString().toStdString();
    }

    // With no value the field shows only when editable; KeyValue::null behaves the same until a
    // replacement string gives read-only mode something to show.
    field.setValue(QVariant());
    EXPECT_TRUE(field.shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(field.shouldBeVisibleWithEditableState(false)) << "nothing to show in a read-only form";
    field.setValue(KeyValue::null());
    EXPECT_FALSE(field.shouldBeVisibleWithEditableState(false));
    field.setNotEditableReplacementString("none");
    EXPECT_TRUE(field.shouldBeVisibleWithEditableState(false));
    // The empty text is set before the replacement is cleared, so visibility here comes from the
    // value itself.
    field.setValue(QString(""));
    field.setNotEditableReplacementString(QString());
    EXPECT_TRUE(field.shouldBeVisibleWithEditableState(false)) << "an empty text is a value";

    EXPECT_FALSE(field.isMultipleValue());
    field.setValue(QVariantList{"a", "a"});
    EXPECT_FALSE(field.isMultipleValue());
    field.setValue(QVariantList{"a", "b"});
    EXPECT_TRUE(field.isMultipleValue());

    BRTTextViewInspectorIntegerField integer;
    integer.initWithIdentifierAndLabel("age", nullptr);
    integer.setOverrideFontSizeWithPointSize(13);
    integer.setSupportTextCompletion(true);
    integer.setSupportMultipleValues(true);
    integer.setValidationMethod(2);
    integer.setSupportNewLine(true);
    integer.setValue(7);
    // The copy keeps the font size, completion, multiple values and validation method, but not the
    // new-line setting or the value; it gets a formatter of its own and is editable.
    std::unique_ptr<BRTTextViewInspectorField> copy = integer.copyWithZone();
    auto *copied = qobject_cast<BRTTextViewInspectorIntegerField *>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->overrideFontSizeWithPointSize(), 13);
    EXPECT_TRUE(copied->supportTextCompletion());
    EXPECT_TRUE(copied->supportMultipleValues());
    EXPECT_EQ(copied->validationMethod(), 2);
    EXPECT_FALSE(copied->supportNewLine());
    EXPECT_FALSE(copied->value().isValid());
    ASSERT_NE(copied->formatter(), nullptr);
    EXPECT_NE(copied->formatter(), integer.formatter()) << "each field keeps its own copy";
    EXPECT_TRUE(copied->isEditable());
}

TEST(InspectorTextField, ModelValuesReachTheFieldAndItsInspector)
{
    Contact contact;
    contact.setMail("a@b.c");
    RecordingInspector inspector;
    BRTTextViewInspectorTextField field;
    // The inspector is registered before binding, so every refresh from both bindings and the
    // later model change lands in updated.
    field.hasBecomeVisibleInInspector(&inspector);
    field.setValidationMethod(BRTTextViewInspectorValidationEMail);
    field.bind("value", &contact, "mail");
    field.bind("isValid", &contact, "mailValid");
    EXPECT_EQ(field.value(), QVariant("a@b.c"));
    // A model change reaches the field with no setValue call, and revalidation pushes false back
    // to mailValid.
    contact.setMail("broken");
    EXPECT_EQ(field.displayStringForValue(), "broken");
    EXPECT_FALSE(field.isValid());
    EXPECT_FALSE(contact.mailValid());
    EXPECT_EQ(inspector.updated.size(), 2);

    // A typed value goes back; a number property refuses letters and keeps its value.
    field.propagateValueForBinding(field.valueObjectForString("c@d.e"), "value");
    EXPECT_EQ(contact.mail(), QVariant("c@d.e"));
    BRTTextViewInspectorIntegerField age;
    age.initWithIdentifierAndLabel("age", nullptr);
    age.bind("value", &contact, "age");
    age.propagateValueForBinding(age.valueObjectForString("41"), "value");
    EXPECT_EQ(contact.age(), 41);
    // The integer field keeps "forty" as text, and propagating it to the int property leaves 41 in
    // place.
    age.propagateValueForBinding(age.valueObjectForString("forty"), "value");
    EXPECT_EQ(contact.age(), 41);
}

#include "BRTTextViewInspectorTextFieldTest.moc"
