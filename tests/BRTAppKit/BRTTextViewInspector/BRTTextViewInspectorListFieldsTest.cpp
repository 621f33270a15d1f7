// Compound, list and token list fields, and the URL and e-mail fields: rows
// that follow a controller, the write-back of token rows and the opening of
// addresses.
#include "tabwright/platform/ArrayController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAddressField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorSmallButtonField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListFieldItem.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/ProgrammerError.h"

#include <QCoreApplication>
#include <QToolButton>

#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// A model object of a token list: a name and the label it is filed under.
class Entry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QVariant kind READ kind WRITE setKind NOTIFY changed)
public:
    Q_INVOKABLE explicit Entry(QObject *parent = nullptr) : QObject(parent) {}
    Entry(const QString &name, const QVariant &kind, QObject *parent) : QObject(parent), m_name(name), m_kind(kind) {}
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; emit changed(); }
    QVariant kind() const { return m_kind; }
    void setKind(const QVariant &kind) { m_kind = kind; emit changed(); }
signals:
    void changed();

private:
    QString m_name;
    QVariant m_kind;
};

// A token list that files every token as a new Entry.
class EntryTokenList : public BRTTextViewInspectorTokenListField
{
public:
    QVariant objectToInsertWithProposedObject(const QVariant &proposed, BRTTextViewInspectorField *, qsizetype,
                                              const LabelRef &label) override
    {
        return KeyValue::fromObject(new Entry(proposed.toString(), label ? label->representedObject() : QVariant(), &owner));
    }
    QObject owner;
};

// Records what a list tells its delegate.
class RowRecorder : public QObject, public BRTTextViewInspectorFieldDelegate
{
public:
    bool respondsToListFieldDidInsertRowAtIndex() const override { return true; }
    bool respondsToListFieldDidRemoveRowAtIndex() const override { return true; }
    void listFieldDidInsertRowAtIndex(BRTTextViewInspectorField *, BRTTextViewInspectorField *, qsizetype index) override
    {
        calls.append(QStringLiteral("+%1").arg(index));
    }
    void listFieldDidRemoveRowAtIndex(BRTTextViewInspectorField *, BRTTextViewInspectorField *, qsizetype index) override
    {
        calls.append(QStringLiteral("-%1").arg(index));
    }
    QStringList calls;
};

class TokenListFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = std::make_unique<EntryTokenList>();
        list->initWithIdentifierPlaceholderAndLabel(QStringLiteral("names"), QStringLiteral("Name"), nullptr);
        controller.setObjectClass(&Entry::staticMetaObject);
        controller.setSelectsInsertedObjects(false);
        list->bindToObjectControllerKey(&controller, QStringLiteral("arrangedObjects"), QStringLiteral("name"),
                                        QStringLiteral("kind"));
        list->setDelegate(&recorder);
    }
    QVariant entry(const QString &name, const QVariant &kind = {})
    {
        return KeyValue::fromObject(new Entry(name, kind, &owner));
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (BRTTextViewInspectorField *row : list->allRows())
            texts.append(qobject_cast<BRTTextViewInspectorTokenListFieldItem *>(row)->tokenField()->text());
        return texts;
    }
    QStringList controllerNames() const
    {
        QStringList names;
        for (const QVariant &object : controller.arrangedObjects())
            names.append(qobject_cast<Entry *>(KeyValue::object(object))->name());
        return names;
    }
    BRTTextViewInspectorTokenListFieldItem *row(qsizetype index) const
    {
        return qobject_cast<BRTTextViewInspectorTokenListFieldItem *>(list->rowAtIndex(index));
    }

    QObject owner;
    ArrayController controller;
    std::unique_ptr<EntryTokenList> list;
    RowRecorder recorder;
};

} // namespace

TEST(BRTTextViewInspectorCompoundFieldTest, OwnsItsSubFieldsAndFindsThem)
{
    BRTTextViewInspectorCompoundField compound;
    auto text = BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorTextField>(QStringLiteral("a"), nullptr);
    BRTTextViewInspectorField *first = text.get();
    compound.addField(std::move(text));
    auto button = BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorSmallButtonField>(QStringLiteral("b"), nullptr);
    QWidget *buttonView = button->view();
    compound.insertField(std::move(button), 0);
    EXPECT_EQ(compound.indexOfField(first), 1);
    EXPECT_EQ(first->compoundField(), &compound);
    EXPECT_EQ(compound.fieldWithIdentifier(QStringLiteral("a")), first);
    EXPECT_EQ(compound.indexOfFieldWithView(buttonView), 0);
    EXPECT_EQ(compound.indexOfField(nullptr), BRTTextViewInspectorCompoundField::NotFound);
    compound.setValueOfFieldWithIdentifier(QStringLiteral("v"), QStringLiteral("a"));
    EXPECT_EQ(first->value(), QVariant(QStringLiteral("v")));
    auto removed = compound.removeFieldAtIndex(1);
    EXPECT_EQ(removed->compoundField(), nullptr);
    EXPECT_THROW(compound.fieldAtIndex(5), ProgrammerError);

    const QVariantMap mapping{{QStringLiteral("street"), QStringLiteral("addressStreet")}};
    auto mapped = BRTTextViewInspectorCompoundField::fieldWithPropertyMappingForEntity(mapping, BRTEntityDescription());
    EXPECT_EQ(mapped->propertyMapping(), mapping);
    EXPECT_FALSE(mapped->entity().has_value()) << "the entity is not kept";
    EXPECT_TRUE(mapped->allFields().isEmpty());
}

TEST(BRTTextViewInspectorListFieldTest, AListValueMakesEmptyRowsWithoutTellingTheDelegate)
{
    BRTTextViewInspectorListField list;
    RowRecorder recorder;
    list.setDelegate(&recorder);
    auto rowTemplate = BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorTextField>(QStringLiteral("t"), nullptr);
    list.setEntryFieldTemplate(rowTemplate.get());
    struct Case {
        QVariant value;
        qsizetype rows;
    };
    const Case cases[] = {
        {QVariantList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 3},
        {QVariantList{QVariantList{QStringLiteral("a"), QStringLiteral("b")}, QVariantList{QStringLiteral("b"), QStringLiteral("c")}}, 3},
        {QStringLiteral("str"), 3}, // ignored
        {QVariantList{}, 0},
    };
    for (const Case &entry : cases) {
        list.setValue(entry.value);
        EXPECT_EQ(list.rowCount(), entry.rows);
    }
    EXPECT_TRUE(recorder.calls.isEmpty());
    list.addRow();
    list.addRow();
    list.removeAllRows();
    EXPECT_EQ(recorder.calls, (QStringList{"+0", "+1", "-0", "-0"}));
}

TEST_F(TokenListFixture, RowsFollowTheControllersFourKindsOfChange)
{
    const auto home = BRTTextViewInspectorFieldLabel::fieldLabelWithStringRepresentedObject(QStringLiteral("Home"), 1);
    const auto work = BRTTextViewInspectorFieldLabel::fieldLabelWithStringRepresentedObject(QStringLiteral("Work"), 2);
    list->setLabelArray(BRTTextViewInspectorField::LabelArray{home, work});
    list->setDefaultLabels({home, work});

    // Setting, empty: one empty row per default label.
    controller.setContent({entry("tmp")});
    controller.setContent({});
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(row(0)->label(), home);
    EXPECT_EQ(row(1)->label(), work);

    // Setting with an object filed under the first label: its row, then the
    // row offered for the label left.
    controller.setContent({entry(QStringLiteral("ann"), 1)});
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(rowTexts(), (QStringList{"ann", ""}));
    EXPECT_EQ(row(0)->label(), home);
    EXPECT_EQ(row(1)->label(), work);

    // Insertion, replacement and removal.
    list->setDefaultLabels({});
    controller.setContent({entry("a"), entry("b"), entry("c"), entry("d"), entry("e")});
    EXPECT_EQ(rowTexts(), (QStringList{"a", "b", "c", "d", "e"}));
    controller.insertObjectAtArrangedObjectIndex(entry("x"), 1);
    EXPECT_EQ(rowTexts(), (QStringList{"a", "x", "b", "c", "d", "e"}));
    controller.replaceObjectAtArrangedObjectIndex(0, entry("z"));
    EXPECT_EQ(rowTexts(), (QStringList{"z", "x", "b", "c", "d", "e"}));
    controller.setSelectionIndexes(IndexSet(IndexRange{1, 2}));
    controller.remove();
    EXPECT_EQ(rowTexts(), (QStringList{"z", "c", "d", "e"}));
    // The row shows later changes of its object.
    qobject_cast<Entry *>(KeyValue::object(controller.arrangedObjects().at(0)))->setName(QStringLiteral("zed"));
    EXPECT_EQ(rowTexts().first(), QStringLiteral("zed"));

    // An empty controller without default labels: exactly one empty row.
    controller.setContent({entry("tmp")});
    controller.setContent({});
    EXPECT_EQ(rowTexts(), QStringList{""});
}

TEST_F(TokenListFixture, WritingRowsBackReplacesInsertsAndRemovesAtTheArrangedPosition)
{
    controller.setContent({entry("a"), entry("c")});
    controller.setSelectionIndexes(IndexSet());
    list->insertRowAtIndex(1); // rows: a, (empty), c
    ASSERT_EQ(rowTexts(), (QStringList{"a", "", "c"}));

    // Editing c replaces the object at arranged position 1, not 2.
    row(2)->tokenField()->setText(QStringLiteral("see"));
    list->controlTextShouldEndEditing(row(2));
    EXPECT_EQ(controllerNames(), (QStringList{"a", "see"}));
    EXPECT_EQ(rowTexts(), (QStringList{"a", "", "see"}));

    // Two tokens typed into the empty row: the first is stored in that row,
    // the second in a row of its own after it; nothing typed is dropped.
    row(1)->tokenField()->setText(QStringLiteral("b; extra"));
    list->controlTextShouldEndEditing(row(1));
    EXPECT_EQ(controllerNames(), (QStringList{"a", "b", "extra", "see"}));
    EXPECT_EQ(rowTexts(), (QStringList{"a", "b", "extra", "see"}));
    EXPECT_FALSE(KeyValue::isNil(row(1)->value()));

    // Three tokens over a row with a value: replaced, then two inserted.
    row(3)->tokenField()->setText(QStringLiteral("alpha;beta;gamma"));
    list->controlTextShouldEndEditing(row(3));
    EXPECT_EQ(controllerNames(), (QStringList{"a", "b", "extra", "alpha", "beta", "gamma"}));
    controller.setContent({entry("a"), entry("see")});
    controller.setSelectionIndexes(IndexSet());

    // Clearing a row removes its object only when the controller can remove.
    row(0)->tokenField()->setText(QString());
    list->controlTextShouldEndEditing(row(0)); // nothing selected: cannot remove
    EXPECT_EQ(controllerNames(), (QStringList{"a", "see"}));
    controller.setSelectionIndex(0);
    list->controlTextShouldEndEditing(row(0));
    EXPECT_EQ(controllerNames(), QStringList{"see"});
}

// A value holding the separator is shown quoted: written back untouched
// or with text typed after it, it stays one value.
TEST_F(TokenListFixture, AValueHoldingTheSeparatorReadsBackUnchanged)
{
    controller.setContent({entry("Smith; John")});
    controller.setSelectionIndex(0);
    ASSERT_EQ(rowTexts(), QStringList{"\"Smith; John\""});
    EXPECT_EQ(row(0)->notEditableReplacementString(), "Smith; John");
    // Written back untouched, the row keeps its value whole.
    list->controlTextShouldEndEditing(row(0));
    EXPECT_EQ(controllerNames(), QStringList{"Smith; John"});
    EXPECT_EQ(rowTexts(), QStringList{"\"Smith; John\""});

    // Typing after it, as a user would.
    QWidget window;
    row(0)->tokenField()->setParent(&window);
    window.show();
    row(0)->tokenField()->setFocus();
    QTest::keyClick(row(0)->tokenField(), Qt::Key_End);
    QTest::keyClicks(row(0)->tokenField(), QStringLiteral(" Jr"));
    QTest::keyClick(row(0)->tokenField(), Qt::Key_Return);
    EXPECT_EQ(controllerNames(), QStringList{"Smith; John Jr"});
    EXPECT_EQ(rowTexts(), QStringList{"\"Smith; John Jr\""});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(TokenListFixture, ALineBreakWritesTheRowBackAndStartsAnEmptyRowAfterIt)
{
    controller.setContent({entry("a"), entry("z")});
    row(0)->tokenField()->setText(QStringLiteral("a"));
    // Every pasted line is kept: one object each, and the empty row follows
    // the last of them.
    row(0)->tokenField()->pasteText(QStringLiteral("b\nc\r\n\nd"));
    EXPECT_EQ(controllerNames(), (QStringList{"ab", "c", "d", "z"}));
    EXPECT_EQ(rowTexts(), (QStringList{"ab", "c", "d", "", "z"}));

    controller.setContent({entry("a")});

    // Clearing the last valued row and breaking the line: the row goes with
    // its object, and the new row still lands in range.
    controller.setSelectionIndex(0);
    row(0)->tokenField()->setText(QString());
    row(0)->tokenField()->pasteText(QStringLiteral("\n"));
    EXPECT_TRUE(controllerNames().isEmpty());
    EXPECT_EQ(rowTexts(), QStringList{""});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Return in a row writes it back and leaves the rows as they are, however
// often it is pressed; only a typed line break starts a new row.
TEST_F(TokenListFixture, ReturnWritesTheRowBackWithoutAddingRows)
{
    controller.setContent({entry("a")});
    controller.setSelectionIndex(0); // the controller can add and remove: the rows take keys
    list->insertRowAtIndex(1);
    ASSERT_EQ(rowTexts(), (QStringList{"a", ""}));
    QTest::keyClicks(row(1)->tokenField(), QStringLiteral("ann; bob"));
    QTest::keyClick(row(1)->tokenField(), Qt::Key_Return);
    EXPECT_EQ(controllerNames(), (QStringList{"a", "ann", "bob"}));
    EXPECT_EQ(list->rowCount(), 3);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return}) {
        QTest::keyClick(row(1)->tokenField(), Qt::Key_End);
        QTest::keyClicks(row(1)->tokenField(), QStringLiteral("e"));
        QTest::keyClick(row(1)->tokenField(), key);
    }
    EXPECT_EQ(controllerNames(), (QStringList{"a", "anneee", "bob"}));
    EXPECT_EQ(rowTexts(), (QStringList{"a", "anneee", "bob"}));

    QTest::keyClick(row(1)->tokenField(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(rowTexts(), (QStringList{"a", "anneee", "", "bob"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(BRTTextViewInspectorListFieldTest, ControllerThatCannotAddDisablesAListWithObjects)
{
    ArrayController controller;
    BRTTextViewInspectorListField list;
    list.bindToObjectControllerKey(&controller, QStringLiteral("arrangedObjects"), {}, {});
    controller.setEditable(false);
    EXPECT_TRUE(list.isEnabled());
    controller.setContent({QStringLiteral("x")});
    EXPECT_FALSE(list.isEnabled());
}

class BRTTextViewInspectorAddressFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        BRTTextViewInspectorOpening::setUrlOpener([this](const QUrl &url) {
            opened.append(url.toString(QUrl::FullyEncoded));
            return true;
        });
        BRTTextViewInspectorOpening::setBeeper([this] { ++beeps; });
    }
    void TearDown() override
    {
        BRTTextViewInspectorOpening::setUrlOpener({});
        BRTTextViewInspectorOpening::setBeeper({});
    }
    QStringList opened;
    int beeps = 0;
};

TEST_F(BRTTextViewInspectorAddressFieldTest, ButtonsOpenSafeAddressesAndBeepOtherwise)
{
    const BRTEntityDescription entity{QStringLiteral("Person"), {QStringLiteral("homepage")}};
    auto url = BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorURLField>(QStringLiteral("homepage"), entity);
    auto mail = BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorEmailField>(QStringLiteral("mail"), entity);
    ASSERT_EQ(url->allFields().size(), 2);
    EXPECT_EQ(url->identifier(), QStringLiteral("homepage"));
    EXPECT_TRUE(url->isEditable());
    EXPECT_FALSE(url->textField()->shouldAppendNewline());
    EXPECT_EQ(url->buttonField()->identifier(), QStringLiteral("button"));
    EXPECT_TRUE(url->buttonField()->viewShouldAlwaysBeVisible());

    struct Case {
        BRTTextViewInspectorAddressField *field;
        QVariant value;
        QString opened; // empty: nothing opened
        int beeps;
    };
    const Case cases[] = {
        {url.get(), QStringLiteral("example.com"), QStringLiteral("http://example.com"), 0},
        {url.get(), QStringLiteral("https://x.y/z"), QStringLiteral("https://x.y/z"), 0},
        {url.get(), QVariantList{QStringLiteral("x.org")}, QStringLiteral("http://x.org"), 0},
        {url.get(), QStringLiteral("file:///etc/passwd"), {}, 1},
        {url.get(), QVariantList{QStringLiteral("a.b"), QStringLiteral("c.d")}, {}, 1},
        {url.get(), QVariant(), {}, 1},
        {url.get(), QStringLiteral(" \t"), {}, 1},
        {mail.get(), QStringLiteral("ann@b.c"), QStringLiteral("mailto:ann@b.c"), 0},
        {mail.get(), QStringLiteral(" ann@b.c"), {}, 0}, // forms no URL: nothing
        {mail.get(), QStringLiteral("ann@b.c?cc=eve@f.g"), {}, 1},
        {mail.get(), QStringLiteral("ann@b.c,eve@f.g"), {}, 1},
        {mail.get(), QStringLiteral("ann@b.c;eve@f.g"), {}, 1},
    };
    for (const Case &entry : cases) {
        opened.clear();
        beeps = 0;
        entry.field->textField()->setValue(entry.value);
        entry.field->buttonPressed();
        EXPECT_EQ(opened.value(0), entry.opened) << entry.value.toString().toStdString();
        EXPECT_EQ(beeps, entry.beeps) << entry.value.toString().toStdString();
    }

    // The button follows the text's validity, whatever the form enables.
    url->textField()->setValue(QStringLiteral("nodot"));
    EXPECT_FALSE(url->buttonField()->view()->isEnabled());
    url->buttonField()->setEnabled(true);
    EXPECT_FALSE(url->buttonField()->isEnabled());
    url->textField()->setValue(QStringLiteral("a.b"));
    EXPECT_TRUE(url->buttonField()->view()->isEnabled());

    // A read-only form leaves out a line without address.
    url->textField()->setValue(QVariant());
    EXPECT_FALSE(url->shouldBeVisibleWithEditableState(false));
    EXPECT_TRUE(url->shouldBeVisibleWithEditableState(true));
    // Made with an identifier and label there are no sub-fields.
    auto bare = BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorURLField>(QStringLiteral("u"), nullptr);
    EXPECT_TRUE(bare->allFields().isEmpty());
}

#include "BRTTextViewInspectorListFieldsTest.moc"
