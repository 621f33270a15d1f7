/*
 * Checks the base text-view inspector field and its text subclass on their own. It covers default
 * flags and how each kind of value maps to a value state, and the visibility rules from
 * conditional hiding, editability and a hidden compound field. It checks that links to a compound
 * field, inspector and object context drop to null when their objects are deleted. It also covers
 * how a label array, represented objects and placeholders select one another, and the order of
 * label menus. The fixtures count model writes and delegate calls, so choosing a label by menu or
 * pop-up is seen to push once and notify once, and not at all for the current label.
 */
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "ScreenPress.h"
#include "TestSupport.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/platform/KeyValueValues.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

using Label = BRTTextViewInspectorFieldLabel;
using LabelRef = BRTTextViewInspectorFieldLabelRef;

// A model with one "kind" property that counts every write, so tests can tell how often a binding
// pushed to it.
class LabelModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant kind READ kind WRITE setKind NOTIFY kindChanged)

public:
    QVariant kind() const { return m_kind; }
    void setKind(const QVariant &kind)
    {
        // Counted on every set, equal values included, so a repeated push would show up in writes.
        ++writes;
        m_kind = kind;
        emit kindChanged();
    }
    int writes = 0;

signals:
    void kindChanged();

private:
    QVariant m_kind;
};

// A delegate that declares it handles label-selection changes and records each call with its field
// and label.
class RecordingDelegate : public QObject, public BRTTextViewInspectorFieldDelegate
{
    Q_OBJECT

public:
    bool respondsToInspectorFieldDidChangeLabelSelection() const override { return true; }
    void inspectorFieldDidChangeLabelSelection(BRTTextViewInspectorField *field, const LabelRef &label) override
    {
        calls.append({field, label});
    }
    QList<QPair<BRTTextViewInspectorField *, LabelRef>> calls;
};

// A field with the labels "home" (represented object 1) and "work" (2).
class LabelledField : public ::testing::Test
{
protected:
    // "home" gets its own placeholder while the field's given placeholder is "street", so tests
    // can see which one applies.
    void SetUp() override
    {
        home->setLabelDependentPlaceholder("home street");
        field.initWithIdentifierPlaceholderAndLabel("address", "street", nullptr);
        field.setEditable(true);
        field.setLabelArray(BRTTextViewInspectorField::LabelArray{home, work});
    }

    // Binds the label selection to the model, hands the delegate over and
    // selects "home"; answers the model's writes so far.
    int watchLabelSelection()
    {
        // The delegate is set before the binding and the first selection. Selecting "home" may
        // already push to the model, so the count returned is the baseline for later checks.
        field.setDelegate(&delegate);
        field.bind("selectedRepresentedObjectOfLabel", &model, "kind");
        field.setLabel(home);
        return model.writes;
    }

    // Declared before field, so the field is destroyed first, while the model it is bound to and
    // the delegate it calls still exist.
    LabelModel model;
    RecordingDelegate delegate;
    LabelRef home = Label::fieldLabelWithStringRepresentedObject("home", 1);
    LabelRef work = Label::fieldLabelWithStringRepresentedObject("work", 2);
    BRTTextViewInspectorField field;
};

} // namespace

// A default field is enabled, valid, appends a newline, is not editable, has no label, and exposes
// only "value" and "isValid".
TEST(InspectorField, DefaultsAndValueStates)
{
    BRTTextViewInspectorField field;
    EXPECT_TRUE(field.isEnabled());
    EXPECT_TRUE(field.isValid());
    EXPECT_TRUE(field.shouldAppendNewline());
    EXPECT_FALSE(field.isEditable());
    EXPECT_FALSE(field.hasLabel());
    EXPECT_EQ(field.exposedBindings(), (QStringList{"value", "isValid"}));

    // The same values are given to a text field that supports multiple values. In the table, a
    // list of two equal strings is Multiple for the base field but Single for this one.
    BRTTextViewInspectorTextField multiple;
    multiple.setSupportMultipleValues(true);
    struct Case
    {
        const char *name;
        QVariant value;
        BRTTextViewInspectorFieldValueState state;
        BRTTextViewInspectorFieldValueState stateWithMultipleValues;
    };
    const Case cases[] = {
        {"nil", QVariant(), BRTTextViewInspectorFieldValueStateNothing, BRTTextViewInspectorFieldValueStateNothing},
        {"null", KeyValue::null(), BRTTextViewInspectorFieldValueStateNothing,
         BRTTextViewInspectorFieldValueStateNothing},
        {"empty list", QVariantList{}, BRTTextViewInspectorFieldValueStateEmpty,
         BRTTextViewInspectorFieldValueStateEmpty},
        {"list of null", QVariantList{KeyValue::null()}, BRTTextViewInspectorFieldValueStateNothing,
         BRTTextViewInspectorFieldValueStateNothing},
        {"two equal strings", QVariantList{"a", "a"}, BRTTextViewInspectorFieldValueStateMultiple,
         BRTTextViewInspectorFieldValueStateSingle},
        {"set of one string", KeyValue::set({"a"}), BRTTextViewInspectorFieldValueStateSingle,
         BRTTextViewInspectorFieldValueStateSingle},
        {"empty string", QString(""), BRTTextViewInspectorFieldValueStateSingle,
         BRTTextViewInspectorFieldValueStateSingle},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE names the failing case in the test output.
        SCOPED_TRACE(c.name);
        field.setValue(c.value);
        EXPECT_EQ(field.valueState(), c.state);
        multiple.setValue(c.value);
        EXPECT_EQ(multiple.valueState(), c.stateWithMultipleValues);
    }
}

TEST(InspectorField, VisibilityFollowsStateCompoundAndSwitches)
{
    BRTTextViewInspectorField compound, field;
    // With conditional hiding, a field without a value is hidden in both states and shows once it
    // has one.
    field.setConditionallySetsHidden(true);
    EXPECT_FALSE(field.shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(field.shouldBeVisibleWithEditableState(false));
    field.setValue("x");
    EXPECT_TRUE(field.shouldBeVisibleWithEditableState(false));

    // Suppressed when not editable: visible only in the editable state.
    field.setSuppressFieldIfNotEditable(true);
    EXPECT_TRUE(field.shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(field.shouldBeVisibleWithEditableState(false));

    // A hidden compound field hides its subfield even when the subfield would show. A field counts
    // as a subfield of itself, but a compound is not a subfield of its own subfield.
    field.setCompoundField(&compound);
    compound.setHidden(true);
    EXPECT_FALSE(field.shouldBeVisibleWithEditableState(true)) << "inside an invisible compound field";
    EXPECT_TRUE(field.isSubFieldOf(&compound));
    EXPECT_TRUE(field.isSubFieldOf(&field));
    EXPECT_FALSE(compound.isSubFieldOf(&field));
}

TEST(InspectorField, LinksToCompoundAndInspectorAreWeak)
{
    BRTTextViewInspectorField field;
    auto compound = std::make_unique<BRTTextViewInspectorField>();
    auto inspector = std::make_unique<QObject>();
    field.setCompoundField(compound.get());
    field.hasBecomeVisibleInInspector(inspector.get());
    // Deleting the compound and the inspector sets the field's links to null. With no hidden
    // compound left, the field shows again.
    compound.reset();
    inspector.reset();
    EXPECT_EQ(field.compoundField(), nullptr);
    EXPECT_EQ(field.textViewInspector(), nullptr);
    EXPECT_TRUE(field.shouldBeVisibleWithEditableState(true));
}

TEST_F(LabelledField, SettingALabelSelectsTheArraysEntry)
{
    // A label is matched by its represented object: "other work" carries 2, so the array's "work"
    // is selected instead.
    field.setLabel(Label::fieldLabelWithStringRepresentedObject("other work", 2));
    EXPECT_EQ(field.label(), work) << "the array's label, not the argument";
    EXPECT_EQ(field.selectedRepresentedObjectOfLabel(), QVariant(2));

    field.setLabel(home);
    EXPECT_EQ(field.placeholder(), "home street") << "the label's own placeholder";
    field.setLabel(work);
    EXPECT_EQ(field.placeholder(), "street") << "back to the one given at creation";

    // Setting nil clears the selected object but leaves the label as it was.
    field.setSelectedRepresentedObjectOfLabel(QVariant());
    EXPECT_EQ(field.label(), work) << "nil keeps the label";
    EXPECT_FALSE(field.selectedRepresentedObjectOfLabel().isValid());

    field.setLabel(home);
    // No label in the array stands for 3, so the label clears and the placeholder returns to the
    // one given at creation.
    field.setSelectedRepresentedObjectOfLabel(3);
    EXPECT_EQ(field.label(), nullptr);
    EXPECT_FALSE(field.selectedRepresentedObjectOfLabel().isValid());
    EXPECT_EQ(field.placeholder(), "street");

    // A field without a label array matches no label, whether given a label or an object.
    BRTTextViewInspectorField bare;
    bare.initWithIdentifierPlaceholderAndLabel("bare", "given", nullptr);
    bare.setLabel(Label::fieldLabelWithStringRepresentedObject("x", 2));
    EXPECT_EQ(bare.label(), nullptr) << "without a label array nothing matches";
    EXPECT_FALSE(bare.selectedRepresentedObjectOfLabel().isValid());
    bare.setPlaceholder("changed");
    bare.setSelectedRepresentedObjectOfLabel(2);
    EXPECT_EQ(bare.label(), nullptr);
    EXPECT_FALSE(bare.selectedRepresentedObjectOfLabel().isValid()) << "an object no label stands for is not kept";
    EXPECT_EQ(bare.placeholder(), "given");
}

TEST_F(LabelledField, MenusAndTheirOrder)
{
    field.setLabelArray(BRTTextViewInspectorField::LabelArray{
        Label::fieldLabelWithString("beta"), Label::fieldLabelWithString("Alpha"), Label::fieldLabelWithString("gamma")});
    // The menu's items are sorted by title, not kept in the array's order.
    std::unique_ptr<QMenu> menu = field.labelMenu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *item : menu->actions())
        titles.append(item->text());
    EXPECT_EQ(titles, (QStringList{"Alpha", "beta", "gamma"}));
    EXPECT_TRUE(field.shouldDisplayLabelMenu());
    field.setEditable(false);
    EXPECT_FALSE(field.shouldDisplayLabelMenu()) << "not editable";

    BRTTextViewInspectorField single;
    single.setLabelArray(BRTTextViewInspectorField::LabelArray{home});
    // With a single label, labelMenu returns none, though createLabelMenu still builds one.
    EXPECT_FALSE(single.labelMenu());
    EXPECT_TRUE(single.createLabelMenu());

    BRTTextViewInspectorField sub;
    sub.setCompoundField(&field);
    // A subfield without labels of its own takes its menu from the compound field.
    EXPECT_TRUE(sub.labelMenu()) << "labels given only to the compound field";

    BRTTextViewInspectorField none;
    EXPECT_FALSE(none.createLabelMenu()) << "no label array";
    none.setLabelArray(BRTTextViewInspectorField::LabelArray{});
    std::unique_ptr<QMenu> empty = none.createLabelMenu();
    ASSERT_TRUE(empty) << "an empty label array is still an array";
    EXPECT_TRUE(empty->actions().isEmpty());
}

TEST_F(LabelledField, ChoosingALabelPushesOnceAndTellsTheDelegateOnce)
{
    const int writesBefore = watchLabelSelection();

    std::unique_ptr<QMenu> menu = field.labelMenu();
    // Choosing "work" pushes 2 to the model once, tells the delegate once and makes "work" the
    // field's label.
    ScreenPress::chooseMenuItem(menu.get(), menu->actions().at(1)); // "work"
    EXPECT_EQ(model.writes, writesBefore + 1);
    EXPECT_EQ(model.kind(), QVariant(2));
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_EQ(delegate.calls[0].first, &field);
    EXPECT_EQ(delegate.calls[0].second, work);
    EXPECT_EQ(field.label(), work);

    // Choosing the label already selected changes nothing: no write and no delegate call.
    ScreenPress::chooseMenuItem(menu.get(), menu->actions().at(1)); // the current label: nothing
    EXPECT_EQ(model.writes, writesBefore + 1);
    EXPECT_EQ(delegate.calls.size(), 1);
}

TEST_F(LabelledField, ACopyReselectsTheArraysLabel)
{
    field.setLabel(work);
    field.setValue("x");
    field.setInsetValue(4);
    field.setMinimumHeight(20);
    field.setLabelHidden(true);
    field.setLineFragmentRect(QRectF(1, 2, 3, 4));
    // The copy keeps the label, the same label objects, the minimum height, the hidden label,
    // editability and the identifier. It starts with no value, an empty line fragment rect and an
    // inset of 0.
    std::unique_ptr<BRTTextViewInspectorField> copy = field.copyWithZone();
    EXPECT_EQ(copy->label(), work);
    EXPECT_EQ(copy->labelArray(), field.labelArray()) << "the same label objects";
    EXPECT_FALSE(copy->value().isValid());
    EXPECT_EQ(copy->lineFragmentRect(), QRectF());
    EXPECT_EQ(copy->insetValue(), 0);
    EXPECT_EQ(copy->minimumHeight(), 20);
    EXPECT_TRUE(copy->isLabelHidden());
    EXPECT_TRUE(copy->isEditable());
    EXPECT_EQ(copy->identifier(), "address");

    BRTTextViewInspectorTextField text;
    EXPECT_NE(qobject_cast<BRTTextViewInspectorTextField *>(text.copyWithZone().get()), nullptr)
        << "a copy is of the receiver's class";
}

TEST(InspectorField, LabelAndPlaceholderFromTheModel)
{
    // The model supplies texts by key. The label "Full name" comes back with a colon as "Full
    // name:", and the placeholder comes back as it is.
    BRTManagedObjectModel model({}, {{"Label/Property/name", "Full name"}, {"Placeholder/Property/name", "Name"}});
    BRTEntityDescription entity{"Person", {"name"}, &model};
    auto field = BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorField>("name", entity);
    ASSERT_TRUE(field->hasLabel());
    EXPECT_EQ(field->label()->label(), "Full name:");
    EXPECT_EQ(field->placeholder(), "Name");
    EXPECT_EQ(field->identifier(), "name");
    ASSERT_TRUE(field->entity());
    EXPECT_EQ(field->entity()->name, "Person");
}

// A named property always gets a label, even from an entity without a
// model (which has no text for it); a field without a property name none.
TEST(InspectorField, APropertyWithoutModelStillHasItsLabel)
{
    const BRTEntityDescription entity{"Person", {"name"}};
    auto field = BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorField>("name", entity);
    ASSERT_TRUE(field->hasLabel());
    EXPECT_EQ(field->label()->label(), QString());
    // Without a model there is no placeholder text, so it stays a null string, not merely an empty
    // one.
    EXPECT_TRUE(field->placeholder().isNull());
    auto unnamed = BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorField>(QString(), entity);
    EXPECT_FALSE(unnamed->hasLabel());
}

// The field keeps its object context only while the context lives.
TEST(InspectorField, TheObjectContextIsNeverLeftDangling)
{
    BRTTextViewInspectorField field;
    auto context = std::make_unique<QObject>();
    // The context is deleted while the field remains, so the getter must come back null and not
    // return a stale pointer.
    field.setManagedObjectContext(context.get());
    EXPECT_EQ(field.managedObjectContext(), context.get());
    context.reset();
    EXPECT_EQ(field.managedObjectContext(), nullptr);
}

TEST(InspectorField, DestructionEndsEveryBinding)
{
    LabelModel model;
    {
        // The field binds both "value" and the label selection to the model, then goes out of
        // scope with both bindings in place.
        BRTTextViewInspectorField field;
        field.setLabelArray(BRTTextViewInspectorField::LabelArray{Label::fieldLabelWithStringRepresentedObject("a", 1)});
        field.bind("value", &model, "kind");
        field.bind("selectedRepresentedObjectOfLabel", &model, "kind");
    }
    model.setKind(1); // reaches no destroyed field
    auto field = std::make_unique<BRTTextViewInspectorField>();
    {
        LabelModel shortLived;
        // The bound model dies before the field, leaving a binding whose target is gone.
        field->bind("value", &shortLived, "kind");
    }
    field->propagateValueForBinding("x", "value"); // logs, no crash
}

TEST_F(LabelledField, PickingALabelInTheOpenPopUpPushesOnceAndCallsTheDelegateOnce)
{
    const int writesBefore = watchLabelSelection();

    QWidget window;
    window.resize(160, 40);
    // The pop-up starts at the origin, 80 by 14, right-aligned and without a border, before it is
    // placed in a window.
    BRTPopUpButton *popup = field.labelSelectionPopup();
    EXPECT_EQ(popup->geometry(), QRect(0, 0, 80, 14));
    EXPECT_EQ(popup->cell().alignment(), BRTPopUpButtonCell::RightAlignment);
    EXPECT_FALSE(popup->cell().isBordered());
    popup->setParent(&window);
    popup->move(70, 12);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(popup->currentText(), "home") << "the pop-up shows the selected label";

    popup->showPopup();
    QAbstractItemView *list = popup->view();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "home");
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), "work");
    // Combines the window and the open list's own window at their relative screen offset into one
    // 160 by 80 screenshot.
    QPixmap picture(160, 80);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, window.grab());
        painter.drawPixmap(list->window()->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), list->window()->grab());
    }
    EXPECT_TRUE(TestSupport::saveScreenshot(picture, "inspector-field-label-popup.png"));

    // Picking "work" with Return closes the list, pushes once, calls the delegate once and updates
    // the shown text.
    list->setCurrentIndex(list->model()->index(1, 0));
    TestSupport::pressKey(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(model.writes, writesBefore + 1);
    EXPECT_EQ(model.kind(), QVariant(2));
    ASSERT_EQ(delegate.calls.size(), 1);
    EXPECT_EQ(delegate.calls[0].second, work);
    EXPECT_EQ(field.label(), work);
    EXPECT_EQ(popup->currentText(), "work");

}

#include "BRTTextViewInspectorFieldTest.moc"
