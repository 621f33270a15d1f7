/*
 * Tests how a view's binding table pushes an edited value back to its model.
 * propagateValueForBinding looks up the named binding in a BRTBindingTable and may
 * reverse-transform the value. It then writes the value to the observed object's key path, or
 * hands it to an observedSetter. The fixture binds to a plain QObject through its objectName
 * property and checks messages through CapturedMessages. The last test drives setValueForKeyPath
 * directly over a chain of object-valued properties.
 */
#include "tabwright/FoundationExtensions/ObjectExtensions/BRTBinding.h"
#include "CapturedMessages.h"
#include "tabwright/platform/ProgrammerError.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tabwright;

using namespace BRTNSObject_Extension;

namespace {

// Transformer whose forward direction appends "+" and whose reverse drops the last character, so
// "shown+" reverses to "shown"; the constructor flag alone decides whether reversing is allowed.
class Suffixer : public BRTValueTransformer
{
public:
    explicit Suffixer(bool reversible) : m_reversible(reversible) {}
    QVariant transformedValue(const QVariant &value) const override { return value.toString() + "+"; }
    bool allowsReverseTransformation() const override { return m_reversible; }
    QVariant reverseTransformedValue(const QVariant &value) const override { return value.toString().chopped(1); }

private:
    bool m_reversible;
};

// The exact warning expected when a bound transformer refuses reverse transformation; the value is
// then written unchanged.
const QString WarningText = QStringLiteral(
    "WARNING: binding \"value\" has value transformer, but it doesn't allow reverse transformations in "
    "BRTNSObject_Extension::propagateValueForBinding");

class PropagateValue : public ::testing::Test
{
protected:
    // Builds binding info observing the fixture's model at keyPath; passing an empty key path lets
    // a test reach the missing-key-path error.
    BRTBindingInfo boundToModel(const QString &keyPath = QStringLiteral("objectName"))
    {
        BRTBindingInfo info;
        info.observedObject = &model;
        info.observedKeyPath = keyPath;
        return info;
    }

    QObject model;
    BRTBindingTable view;
    CapturedMessages log;
};

TEST_F(PropagateValue, SetsTheObservedPropertyAndNothingWhenUnbound)
{
    view.bind("value", boundToModel());
    propagateValueForBinding(view, QStringLiteral("edited"), "value");
    EXPECT_EQ(model.objectName(), "edited");

    // No "isValid" binding exists in the table, so this call writes nothing and logs nothing.
    propagateValueForBinding(view, QStringLiteral("other"), "isValid");
    EXPECT_EQ(model.objectName(), "edited");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(PropagateValue, ANullBindingNameIsAProgrammingError)
{
    try {
        propagateValueForBinding(view, QStringLiteral("x"), QString());
        ADD_FAILURE() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "NSInternalInconsistencyException");
        EXPECT_EQ(error.reason(), "Invalid parameter not satisfying: binding != nil");
    }
}

TEST_F(PropagateValue, ReverseTransformsWhenTheTransformerAllowsIt)
{
    // The name registry is reached through a static call, so the entry is removed again at the end
    // of the test to keep it from leaking into later tests.
    BRTValueTransformer::setValueTransformerForName(std::make_shared<Suffixer>(true), "Suffixer");
    BRTBindingInfo byName = boundToModel();
    byName.valueTransformerName = "Suffixer";
    view.bind("value", byName);
    propagateValueForBinding(view, QStringLiteral("shown+"), "value");
    EXPECT_EQ(model.objectName(), "shown");

    // The transformer object goes before the name.
    BRTBindingInfo byObject = byName;
    // A non-reversible transformer object overrides the reversible one named above, so "kept+"
    // reaches the model unchanged and the warning is logged once.
    byObject.valueTransformer = std::make_shared<Suffixer>(false);
    view.bind("value", byObject);
    propagateValueForBinding(view, QStringLiteral("kept+"), "value");
    EXPECT_EQ(model.objectName(), "kept+");
    EXPECT_EQ(log.lines(), QStringList{WarningText});
    BRTValueTransformer::setValueTransformerForName(nullptr, "Suffixer");
}

TEST_F(PropagateValue, AnUnknownTransformerNameCountsAsNone)
{
    BRTBindingInfo info = boundToModel();
    // No transformer is registered under this name; the value is written as given, with no
    // warning.
    info.valueTransformerName = "NoSuchTransformer";
    view.bind("value", info);
    propagateValueForBinding(view, QStringLiteral("plain"), "value");
    EXPECT_EQ(model.objectName(), "plain");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(PropagateValue, LogsAndSetsNothingWithoutObservedObjectOrKeyPath)
{
    const QString noObject = QStringLiteral(
        "ERROR: NSObservedObjectKey was nil for binding \"value\" in BRTNSObject_Extension::propagateValueForBinding");
    const QString noKeyPath = QStringLiteral(
        "ERROR: NSObservedKeyPathKey was nil for binding \"value\" in BRTNSObject_Extension::propagateValueForBinding");

    BRTBindingInfo withoutObject = boundToModel();
    withoutObject.observedObject = nullptr;
    view.bind("value", withoutObject);
    propagateValueForBinding(view, QStringLiteral("x"), "value");

    // The binding keeps pointing at an object destroyed before the call; the expected log shows it
    // reported exactly like a null observed object.
    auto gone = std::make_unique<QObject>();
    BRTBindingInfo destroyedObject = boundToModel();
    destroyedObject.observedObject = gone.get();
    gone.reset();
    view.bind("value", destroyedObject);
    propagateValueForBinding(view, QStringLiteral("x"), "value");

    view.bind("value", boundToModel(QString()));
    propagateValueForBinding(view, QStringLiteral("x"), "value");

    EXPECT_EQ(log.lines(), (QStringList{noObject, noObject, noKeyPath}));
    EXPECT_TRUE(model.objectName().isEmpty());
}

TEST_F(PropagateValue, ASetterStandsForAModelThatIsNoQObject)
{
    QString setKeyPath;
    QVariant setValue;
    BRTBindingInfo info;
    // With no observedObject, the setter receives the key path and the value as given, which lets
    // a model that is no QObject take the write.
    info.observedSetter = [&](const QString &keyPath, const QVariant &value) {
        setKeyPath = keyPath;
        setValue = value;
    };
    info.observedKeyPath = "selection.width";
    view.bind("value", info);
    propagateValueForBinding(view, 12.5, "value");
    EXPECT_EQ(setKeyPath, "selection.width");
    EXPECT_EQ(setValue, QVariant(12.5));
}

TEST(SetValueForKeyPath, FollowsObjectPropertiesAndRefusesUnknownKeys)
{
    QObject root, child;
    // Stores the child as an object-valued property, so "selection.objectName" resolves through it
    // to the child's objectName.
    root.setProperty("selection", QVariant::fromValue(&child));
    setValueForKeyPath(&root, QStringLiteral("deep"), u"selection.objectName");
    EXPECT_EQ(child.objectName(), "deep");

    try {
        // An unknown first component fails while walking the path, and the reason names the class
        // it was looked up on.
        setValueForKeyPath(&root, 1, u"missing.objectName");
        ADD_FAILURE() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "KVO/Undefined Key");
        EXPECT_EQ(error.reason(), "QObject KVO/Undefined Key: missing");
    }
    try {
        setValueForKeyPath(&root, 1, u"selection.missing");
        ADD_FAILURE() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "NSUnknownKeyException");
    }
    // QObject::setProperty on an undeclared name would add a dynamic property; its absence shows
    // the unknown key was refused before anything was set.
    EXPECT_FALSE(child.dynamicPropertyNames().contains("missing"));
}

} // namespace
