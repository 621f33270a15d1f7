/*
 * Tests key-value values, key path reads and writes, change observation and ArrayController
 * against Person, a small QObject with name, age and friend_ properties. Person's setters emit
 * their notify signal only on a real change, so the exact change counts asserted below hold.
 * Recorder appends each KeyValueChange its callback receives, so a test can inspect kind, indexes,
 * old and new values afterwards. Each observation below is tied to a local observer QObject and
 * ends when that observer is destroyed.
 */
#include "tabwright/platform/ArrayController.h"
#include "tabwright/platform/KeyValueObservation.h"
#include "tabwright/platform/ProgrammerError.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace tabwright;

namespace {

class Person : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int age READ age WRITE setAge NOTIFY ageChanged)
    Q_PROPERTY(Person *friend_ READ friend_ WRITE setFriend NOTIFY friendChanged)

public:
    // Q_INVOKABLE lets the meta-object construct a Person with a parent, which the add() test
    // needs after setObjectClass(&Person::staticMetaObject).
    Q_INVOKABLE explicit Person(QObject *parent = nullptr) : QObject(parent) {}
    Person(const QString &name, QObject *parent = nullptr) : QObject(parent), m_name(name) {}

    QString name() const { return m_name; }
    void setName(const QString &name)
    {
        // The guard means an equal write emits nothing, so observers never record no-op changes.
        if (name != m_name) {
            m_name = name;
            emit nameChanged();
        }
    }
    int age() const { return m_age; }
    void setAge(int age)
    {
        if (age != m_age) {
            m_age = age;
            emit ageChanged();
        }
    }
    Person *friend_() const { return m_friend; }
    void setFriend(Person *person)
    {
        if (person != m_friend) {
            m_friend = person;
            emit friendChanged();
        }
    }

signals:
    void nameChanged();
    void ageChanged();
    void friendChanged();

private:
    QString m_name;
    int m_age = 0;
    // QPointer makes friend_ read nullptr once the friend object is destroyed, instead of a
    // dangling pointer.
    QPointer<Person> m_friend;
};

// Wraps an object as a QVariant, the form that content lists and key path results use for objects.
QVariant objectValue(QObject *object)
{
    return KeyValue::fromObject(object);
}

struct Recorder
{
    QList<KeyValueChange> changes;
    KeyValueObservation::Callback callback()
    {
        // The lambda captures this, so the Recorder must outlive every delivery to the callback.
        return [this](const KeyValueChange &change) { changes.append(change); };
    }
};

} // namespace

// Nil (an invalid QVariant), null and noSelection are three distinct markers, and none of them
// equals another.
TEST(KeyValueValues, MarkersSetsAndEquality)
{
    EXPECT_TRUE(KeyValue::isNil(QVariant()));
    EXPECT_FALSE(KeyValue::isNull(QVariant()));
    EXPECT_TRUE(KeyValue::isNull(KeyValue::null()));
    EXPECT_TRUE(KeyValue::isNilOrNull(KeyValue::null()));
    EXPECT_FALSE(KeyValue::isEqual(QVariant(), KeyValue::null()));
    EXPECT_TRUE(KeyValue::isEqual(KeyValue::null(), KeyValue::null()));
    EXPECT_TRUE(KeyValue::isNoSelection(KeyValue::noSelection()));
    EXPECT_FALSE(KeyValue::isEqual(KeyValue::noSelection(), KeyValue::null()));

    const QVariant set = KeyValue::set({"a", "b", "a"});
    EXPECT_TRUE(KeyValue::isSet(set));
    EXPECT_FALSE(KeyValue::isArray(set));
    // A set drops repeats and keeps first-seen order, so {a, b, a} becomes {a, b}, and it compares
    // unequal to a plain list with the same items.
    EXPECT_EQ(KeyValue::elements(set), (QVariantList{"a", "b"}));
    EXPECT_TRUE(KeyValue::isEqual(set, KeyValue::set({"b", "a"})));
    EXPECT_FALSE(KeyValue::isEqual(set, QVariant(QVariantList{"a", "b"})));
    // Traced: 1 is kept, "1" stays because text differs from a number, the second 1 repeats, 2.0
    // is kept, and 2 equals 2.0 numerically, giving {1, "1", 2.0}.
    EXPECT_EQ(KeyValue::distinctUnion({1, "1", 1, 2.0, 2}), (QVariantList{1, "1", 2.0}));
    EXPECT_TRUE(KeyValue::isEqual(1, 1.0)) << "numbers compare across types";
}

TEST(KeyValueCoding, ReadsPathsSelfListsAndRefusesUnknownKeys)
{
    Person ann("Ann"), bob("Bob");
    ann.setFriend(&bob);
    EXPECT_EQ(KeyValueCoding::valueForKeyPath(&ann, u"friend_.name"), QVariant("Bob"));
    EXPECT_EQ(KeyValue::object(KeyValueCoding::valueForKeyPath(&ann, u"self")), &ann);
    EXPECT_EQ(KeyValue::object(KeyValueCoding::valueForKeyPath(&ann, u"friend_.self")), &bob);
    // Bob has no friend, so friend_ reads nil and asking nil for name gives nil rather than
    // raising.
    EXPECT_FALSE(KeyValueCoding::valueForKeyPath(&bob, u"friend_.name").isValid()) << "a nil object answers nil";
    const QVariantList people{objectValue(&ann), objectValue(&bob)};
    // A key applied to a list is applied to each element, giving a list of the results.
    EXPECT_EQ(KeyValueCoding::valueForKey(people, u"name"), QVariant(QVariantList{"Ann", "Bob"}));

    try {
        KeyValueCoding::valueForKeyPath(&ann, u"friend_.height");
        FAIL() << "an unknown key must raise";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "KVO/Undefined Key");
        // The reason joins the class name, the error name and the unknown key.
        EXPECT_EQ(error.reason(), "Person KVO/Undefined Key: height");
    }
    EXPECT_THROW(KeyValueCoding::setValueForKeyPath(&ann, 1, u"height"), ProgrammerError);
}

TEST(KeyValueCoding, AValueThePropertyCannotTakeIsNotWritten)
{
    Person ann("Ann");
    ann.setAge(30);
    // Text that parses as a number is converted to the int property; text that does not parse
    // returns false and leaves the old value.
    EXPECT_TRUE(KeyValueCoding::setValueForKeyPath(&ann, "41", u"age")) << "a numeric text converts";
    EXPECT_EQ(ann.age(), 41);
    EXPECT_FALSE(KeyValueCoding::setValueForKeyPath(&ann, "forty", u"age"));
    EXPECT_EQ(ann.age(), 41);
}

TEST(KeyValueObservation, FollowsAPathAndRehooksWhenAnObjectOnItIsReplaced)
{
    Person ann("Ann"), bob("Bob"), cid("Cid");
    ann.setFriend(&bob);
    QObject observer;
    Recorder recorder;
    KeyValueObservation::observe(&ann, "friend_.name", &observer, recorder.callback());
    // Observation only reports later changes unless the Initial option is passed.
    EXPECT_TRUE(recorder.changes.isEmpty()) << "no initial call unless asked";

    bob.setName("Bobby");
    // Replacing the friend reports the new friend's name, then unhooks bob and hooks cid, so bob's
    // next rename is not seen and three changes result.
    ann.setFriend(&cid);
    bob.setName("Robert"); // no longer on the path
    cid.setName("Cyd");
    ASSERT_EQ(recorder.changes.size(), 3);
    const KeyValueChange &first = recorder.changes[0];
    EXPECT_EQ(first.kind, KeyValueChange::Setting);
    EXPECT_EQ(first.oldValue, QVariant("Bob"));
    EXPECT_EQ(first.newValue, QVariant("Bobby"));
    EXPECT_EQ(recorder.changes[1].newValue, QVariant("Cid"));
    EXPECT_EQ(recorder.changes[2].newValue, QVariant("Cyd"));
}

TEST(KeyValueObservation, InitialCallAndEndingWithEitherSide)
{
    Recorder recorder;
    auto model = std::make_unique<Person>("Ann");
    auto observer = std::make_unique<QObject>();
    QPointer<KeyValueObservation> observation = KeyValueObservation::observe(
        model.get(), "name", observer.get(), recorder.callback(), KeyValueObservation::Initial);
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_FALSE(recorder.changes[0].oldValue.isValid());
    EXPECT_EQ(recorder.changes[0].newValue, QVariant("Ann"));

    // Destroying the observer destroys the observation itself, so the QPointer goes null and later
    // model changes reach no one.
    observer.reset();
    EXPECT_TRUE(observation.isNull());
    model->setName("Anna"); // nobody listens any more
    EXPECT_EQ(recorder.changes.size(), 1);

    observer = std::make_unique<QObject>();
    observation = KeyValueObservation::observe(model.get(), "name", observer.get(), recorder.callback());
    // Destroying the model leaves the observation alive but clears its observed object, and no
    // change is reported.
    model.reset();
    ASSERT_FALSE(observation.isNull());
    EXPECT_EQ(observation->observedObject(), nullptr);
    EXPECT_EQ(recorder.changes.size(), 1);
}

TEST(KeyValueObservation, AChangeOnAnotherThreadArrivesQueuedOnTheObserversThread)
{
    Person ann("Ann");
    QObject observer;
    QThread *calledOn = nullptr;
    KeyValueObservation::observe(&ann, "name", &observer,
                                 [&](const KeyValueChange &) { calledOn = QThread::currentThread(); });
    std::unique_ptr<QThread> worker(QThread::create([&] { ann.setName("Anna"); }));
    worker->start();
    // The wait is bounded so a hung worker fails the test rather than blocking it.
    ASSERT_TRUE(worker->wait(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(calledOn, nullptr) << "not called on the worker";
    // The change was queued to the observer's thread, so the callback runs only when this thread
    // processes its events.
    QCoreApplication::processEvents();
    EXPECT_EQ(calledOn, QThread::currentThread());
}

TEST(ArrayController, EditsAnnounceInsertionRemovalAndReplacement)
{
    Person a("a"), b("b"), c("c"), d("d");
    ArrayController controller;
    controller.setContent({objectValue(&a), objectValue(&b)});
    QObject observer;
    Recorder recorder;
    KeyValueObservation::observe(&controller, "arrangedObjects", &observer, recorder.callback());

    // Traced: [a, b] becomes [a, c, b] after inserting c at 1, [d, c, b] after replacing index 0,
    // then [d, c] after removing index 2, which holds b.
    controller.insertObjectAtArrangedObjectIndex(objectValue(&c), 1);
    controller.replaceObjectAtArrangedObjectIndex(0, objectValue(&d));
    controller.removeObjectAtArrangedObjectIndex(2);
    ASSERT_EQ(recorder.changes.size(), 3);
    struct Expected
    {
        KeyValueChange::Kind kind;
        QList<qsizetype> indexes;
        QVariant oldValue, newValue;
    };
    const Expected expected[] = {
        {KeyValueChange::Insertion, {1}, {}, QVariantList{objectValue(&c)}},
        {KeyValueChange::Replacement, {0}, QVariantList{objectValue(&a)}, QVariantList{objectValue(&d)}},
        {KeyValueChange::Removal, {2}, QVariantList{objectValue(&b)}, {}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder.changes[i].kind, expected[i].kind);
        EXPECT_EQ(recorder.changes[i].indexes, expected[i].indexes);
        EXPECT_EQ(recorder.changes[i].oldValue, expected[i].oldValue);
        EXPECT_EQ(recorder.changes[i].newValue, expected[i].newValue);
    }
    EXPECT_EQ(controller.arrangedObjects(), (QVariantList{objectValue(&d), objectValue(&c)}));

    // Several selected objects go in one removal, by their positions before it.
    controller.setContent({objectValue(&a), objectValue(&b), objectValue(&c), objectValue(&d)});
    // Indexes 2 and 0 select c and a in [a, b, c, d]; one removal reports both by their old
    // positions {0, 2}, leaves [b, d] and clears the selection.
    IndexSet selected(2);
    selected.addIndex(0);
    controller.setSelectionIndexes(selected);
    controller.remove();
    const KeyValueChange &removal = recorder.changes.last();
    EXPECT_EQ(removal.kind, KeyValueChange::Removal);
    EXPECT_EQ(removal.indexes, (QList<qsizetype>{0, 2}));
    EXPECT_EQ(controller.arrangedObjects(), (QVariantList{objectValue(&b), objectValue(&d)}));
    EXPECT_EQ(controller.selectionIndex(), NotFound);
    // With two objects left, index 2 is out of range and raises.
    EXPECT_THROW(controller.removeObjectAtArrangedObjectIndex(2), ProgrammerError);
}

TEST(ArrayController, SelectionFollowsEditsAndTheSelectionKeyReadsAndWritesTheSelectedObjects)
{
    Person a("a"), b("b"), c("c");
    ArrayController controller;
    // Turning this off keeps an insertion from moving the selection onto the inserted object.
    controller.setSelectsInsertedObjects(false);
    controller.setContent({objectValue(&a), objectValue(&b), objectValue(&c)});
    EXPECT_FALSE(controller.canRemove());
    controller.setSelectionIndex(1);
    EXPECT_TRUE(controller.canRemove());
    // Inserting c at 0 gives [c, a, b, c], so the selected b shifts from 1 to 2; removing c takes
    // only its first occurrence at 0, and b returns to 1.
    controller.insertObjectAtArrangedObjectIndex(objectValue(&c), 0);
    EXPECT_EQ(controller.selectionIndex(), 2) << "the selection moves with its object";
    controller.removeObject(objectValue(&c)); // the first one, at 0
    EXPECT_EQ(controller.selectionIndex(), 1);

    QObject observer;
    Recorder recorder;
    KeyValueObservation::observe(&controller, "selection.name", &observer, recorder.callback());
    // The selection value is read once but answers for the current selection, as the later reads
    // after setSelectionIndexes show.
    const QVariant selection = objectValue(controller.selection());
    EXPECT_EQ(KeyValueCoding::valueForKey(selection, u"name"), QVariant("b"));
    b.setName("bee");
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(recorder.changes[0].newValue, QVariant("bee"));

    IndexSet both(0);
    both.addIndex(2);
    controller.setSelectionIndexes(both);
    // With several objects selected, a key reads as the list of their values, and writing through
    // selection.name sets every selected object while leaving b unchanged.
    EXPECT_EQ(KeyValueCoding::valueForKey(selection, u"name"), QVariant(QVariantList{"a", "c"}));
    EXPECT_EQ(recorder.changes.last().newValue, QVariant(QVariantList{"a", "c"}));
    EXPECT_TRUE(KeyValueCoding::setValueForKeyPath(&controller, "same", u"selection.name"));
    EXPECT_EQ(a.name(), "same");
    EXPECT_EQ(c.name(), "same");
    EXPECT_EQ(b.name(), "bee");

    controller.setSelectionIndexes(IndexSet());
    // An empty selection reads as an empty list, not nil.
    EXPECT_EQ(KeyValueCoding::valueForKey(selection, u"name"), QVariant(QVariantList{}));
}

TEST(ArrayController, AddMakesAnObjectOfTheObjectClassAndSelectsIt)
{
    ArrayController controller;
    // Without an object class, add() cannot make an object and returns nullptr.
    EXPECT_EQ(controller.add(), nullptr) << "no object class";
    controller.setObjectClass(&Person::staticMetaObject);
    QObject *added = controller.add();
    ASSERT_NE(qobject_cast<Person *>(added), nullptr);
    // The new object is parented to the controller and becomes the selection.
    EXPECT_EQ(added->parent(), &controller);
    EXPECT_EQ(controller.selectedObjects(), QVariantList{objectValue(added)});
    // A non-editable controller allows neither adding nor removing.
    controller.setEditable(false);
    EXPECT_FALSE(controller.canAdd());
    EXPECT_FALSE(controller.canRemove());
}

#include "KeyValueTest.moc"
