/*
 * Checks BRTBindingTable, which ties a named binding on a component to a key path on an observed
 * object. The component takes the model's value when bound and on each change, and
 * propagateValueForBinding pushes edits back without the echo returning. Model counts its title
 * writes, and Component exposes value and enabled once per class and pushes each user edit back.
 * The cases cover transformers, rebinding and unbinding, destruction in either order, handlers
 * that receive values in place of the property, and insertions from an ArrayController.
 */
#include "tabwright/platform/ArrayController.h"
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/KeyValueValues.h"
#include "tabwright/platform/ProgrammerError.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabwright;

using namespace BRTNSObject_Extension;

namespace {

class Model : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(bool locked READ isLocked WRITE setLocked NOTIFY lockedChanged)

public:
    QString title() const { return m_title; }
    void setTitle(const QString &title)
    {
        // Counts every write, even one that changes nothing, while titleChanged fires only on a
        // real change.
        ++writes;
        if (title != m_title) {
            m_title = title;
            emit titleChanged();
        }
    }
    bool isLocked() const { return m_locked; }
    void setLocked(bool locked)
    {
        if (locked != m_locked) {
            m_locked = locked;
            emit lockedChanged();
        }
    }
    int writes = 0;

signals:
    void titleChanged();
    void lockedChanged();

private:
    QString m_title;
    bool m_locked = false;
};

// A component with the bindings "value" and "enabled", which pushes every
// value it is given back, as an eager view would.
class Component : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)

public:
    Component()
    {
        // Exposure is recorded per class metaobject, so this static initialiser registers the two
        // bindings once however many components are built.
        static const bool exposed = [] {
            BRTBindingTable::exposeBinding(&staticMetaObject, QStringLiteral("value"));
            BRTBindingTable::exposeBinding(&staticMetaObject, QStringLiteral("enabled"));
            return true;
        }();
        Q_UNUSED(exposed);
    }
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value)
    {
        ++sets;
        m_value = value;
    }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Stores the edit locally, then pushes it to whatever the value binding observes.
    void userEdited(const QVariant &value)
    {
        m_value = value;
        propagateValueForBinding(bindings, value, QStringLiteral("value"));
    }

    // The table is given its owning component, whose properties it sets and reads.
    BRTBindingTable bindings{this};
    int sets = 0;

private:
    QVariant m_value;
    bool m_enabled = true;
};

} // namespace

TEST(BindingTable, TheComponentFollowsTheModelAndPushesBackWithoutLooping)
{
    Model model;
    model.setTitle("first");
    Component component;
    component.bindings.bind("value", &model, "title");
    EXPECT_EQ(component.value(), QVariant("first")) << "binding sets the component at once";

    model.setTitle("second");
    EXPECT_EQ(component.value(), QVariant("second"));
    const int setsBefore = component.sets;

    // The push writes the model, whose titleChanged would otherwise set the component again. The
    // set count staying the same shows that this reply is suppressed.
    component.userEdited("typed");
    EXPECT_EQ(model.title(), "typed");
    EXPECT_EQ(component.sets, setsBefore) << "the model's answer to our own push does not come back";

    const std::optional<BRTBindingInfo> info = component.bindings.infoForBinding("value");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->observedObject, &model);
    EXPECT_EQ(info->observedKeyPath, "title");
    // Exposed bindings come back in the order they were registered.
    EXPECT_EQ(component.bindings.exposedBindings(), (QStringList{"value", "enabled"}));
}

TEST(BindingTable, TheNegateTransformerWorksBothWays)
{
    Model model;
    Component component;
    BRTBindingOptions options;
    options.valueTransformerName = NegateBooleanTransformerName;
    // With the negate transformer, locked false shows as enabled true, and pushing true back
    // writes locked false.
    component.bindings.bind("enabled", &model, "locked", options);
    EXPECT_TRUE(component.isEnabled());
    model.setLocked(true);
    EXPECT_FALSE(component.isEnabled());
    propagateValueForBinding(component.bindings, true, "enabled");
    EXPECT_FALSE(model.isLocked());
    EXPECT_EQ(BRTValueTransformer::valueTransformerForName(NegateBooleanTransformerName)->transformedValue(QVariant()),
              QVariant(true))
        << "nil counts as NO";
}

TEST(BindingTable, BindingAgainReplacesAndUnbindStops)
{
    Model first, second;
    first.setTitle("one");
    second.setTitle("two");
    Component component;
    component.bindings.bind("value", &first, "title");
    // Binding the same name again drops the first observation, and the component takes the second
    // model's value at once.
    component.bindings.bind("value", &second, "title");
    EXPECT_EQ(component.value(), QVariant("two"));
    first.setTitle("ignored");
    EXPECT_EQ(component.value(), QVariant("two"));
    component.bindings.unbind("value");
    second.setTitle("also ignored");
    EXPECT_EQ(component.value(), QVariant("two"));
    EXPECT_FALSE(component.bindings.infoForBinding("value"));

    // A key path the model lacks throws and leaves the binding unbound. A binding name the
    // component lacks also throws.
    EXPECT_THROW(component.bindings.bind("value", &first, "missing"), ProgrammerError);
    EXPECT_FALSE(component.bindings.isBound("value"));
    EXPECT_THROW(component.bindings.bind("colour", &first, "title"), ProgrammerError) << "the component has no such key";
}

TEST(BindingTable, ModelAndComponentDieInEitherOrder)
{
    {
        auto model = std::make_unique<Model>();
        auto component = std::make_unique<Component>();
        component->bindings.bind("value", model.get(), "title");
        // With the component destroyed first, the model must still change freely without reaching
        // the destroyed component.
        component.reset();
        model->setTitle("after the component");
    }
    {
        auto model = std::make_unique<Model>();
        auto component = std::make_unique<Component>();
        component->bindings.bind("value", model.get(), "title");
        model.reset();
        // With the model destroyed first, the binding info remains but no longer holds an observed
        // object.
        EXPECT_FALSE(component->bindings.infoForBinding("value")->hasObservedObject());
        component->userEdited("nowhere to go"); // logs, sets nothing
    }
}

TEST(BindingTable, AHandlerTakesTheModelValueInPlaceOfTheProperty)
{
    Model model;
    model.setTitle("handled");
    Component component;
    QVariant received;
    // With a handler set, model values go to the handler, and the component's value property is
    // never written.
    component.bindings.setBindingHandler("value", [&](const QVariant &value) { received = value; });
    component.bindings.bind("value", &model, "title");
    EXPECT_EQ(received, QVariant("handled"));
    EXPECT_FALSE(component.value().isValid());
}

TEST(BindingTable, AChangeHandlerHearsTheControllersInsertions)
{
    ArrayController controller;
    controller.setContent({"a"});
    Component component;
    QList<KeyValueChange> changes;
    QVariant shown;
    component.bindings.setBindingChangeHandler("value", [&](const QVariant &value, const KeyValueChange &change) {
        shown = value;
        changes.append(change);
    });
    // The change handler hears the bound value once as a Setting when the binding is made, then
    // the insertion at index 1 as an Insertion. Both times the value is the full arranged list.
    component.bindings.bind("value", &controller, "arrangedObjects");
    controller.insertObjectAtArrangedObjectIndex("b", 1);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0].kind, KeyValueChange::Setting);
    EXPECT_EQ(changes[1].kind, KeyValueChange::Insertion);
    EXPECT_EQ(changes[1].indexes, QList<qsizetype>{1});
    EXPECT_EQ(shown, QVariant(QVariantList{"a", "b"}));
}

#include "BindingTableTest.moc"
