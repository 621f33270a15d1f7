// View, list, URL and country fields shown by a text view inspector: their
// controls on their lines in an editable form, their texts in a read-only
// one, and list rows added and removed in place with their buttons.
#include "tabwright/platform/ArrayController.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTRatingIndicator.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspector.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorAddressField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCheckboxField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorColorField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorCountryField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorDateField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorOpening.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorRatingField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorSmallButtonField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTextField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListField.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTextViewInspectorTokenListFieldItem.h"
#include "tabwright/BRTAppKit/BRTTextViewInspector/BRTTokenLineEdit.h"
#include "tabwright/platform/KeyValueValues.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// A QObject with one notifying "name" property. The Q_INVOKABLE default constructor makes it
// constructible through the meta-object that the tag list hands to setObjectClass.
class Entry : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
public:
    Q_INVOKABLE explicit Entry(QObject *parent = nullptr) : QObject(parent) {}
    Entry(const QString &name, QObject *parent) : QObject(parent), m_name(name) {}
    QString name() const { return m_name; }
    // Emits changed on every write, even when the name is the same, so anything watching "name"
    // hears each set.
    void setName(const QString &name) { m_name = name; emit changed(); }
signals:
    void changed();

private:
    QString m_name;
};

// A token list whose inserted objects are Entries. A proposed token text "x" becomes a new Entry
// named "x", which is how typed tokens reach the controller as objects.
class EntryTokenList : public BRTTextViewInspectorTokenListField
{
public:
    QVariant objectToInsertWithProposedObject(const QVariant &proposed, BRTTextViewInspectorField *, qsizetype,
                                              const LabelRef &) override
    {
        // Each new Entry is parented to owner, so the Entries this list creates are deleted
        // together with the list field.
        return KeyValue::fromObject(new Entry(proposed.toString(), &owner));
    }
    QObject owner;
};

// A label with text only and no represented object.
BRTTextViewInspectorField::LabelRef label(const QString &text)
{
    return BRTTextViewInspectorFieldLabel::fieldLabelWithString(text);
}

// A 420 by 420 window holding an inspector that fills it. Fields are owned here and the inspector
// gets only raw pointers to them.
struct Form
{
    QWidget window;
    // A child of window, so the window's destructor deletes it; Form never deletes it itself.
    BRTTextViewInspector *inspector = new BRTTextViewInspector(&window);
    // Declared after window and inspector, so it is destroyed first: the fields go before the
    // window takes the inspector down.
    std::vector<std::unique_ptr<BRTTextViewInspectorField>> fields;

    Form()
    {
        window.resize(420, 420);
        inspector->setGeometry(0, 0, 420, 420);
    }
    // The raw pointer is read before the move, because moving empties the unique_ptr. Ownership
    // stays in fields and the inspector only receives the pointer.
    template<class Field>
    Field *add(std::unique_ptr<Field> field)
    {
        Field *added = field.get();
        fields.push_back(std::move(field));
        inspector->addField(added);
        return added;
    }
    // Processing events after show lets geometry and layout settle before tests read positions and
    // sizes.
    void show()
    {
        window.show();
        QApplication::processEvents();
    }
    // A token list "tags" of Entry names bound to `controller`, in an
    // editable form.
    EntryTokenList *addTagList(ArrayController &controller, const BRTTextViewInspectorField::LabelArray &defaultLabels = {})
    {
        // The controller is given Entry as its object class before the field is bound to it.
        controller.setObjectClass(&Entry::staticMetaObject);
        auto list = std::make_unique<EntryTokenList>();
        list->initWithIdentifierPlaceholderAndLabel(QStringLiteral("tags"), QStringLiteral("Tag"), nullptr);
        list->setDefaultLabels(defaultLabels);
        // Each row shows the "name" of one object in the controller's arrangedObjects.
        list->bindToObjectControllerKey(&controller, QStringLiteral("arrangedObjects"), QStringLiteral("name"), {});
        EntryTokenList *added = add(std::move(list));
        // Editable state is set after the field is added, so the rows are built with their add and
        // remove buttons.
        inspector->setEditableState(true);
        return added;
    }
    // Finds buttons that are visible direct children of the viewport and carry the given object
    // name, sorted top to bottom so index 0 belongs to the highest row. Hidden buttons are
    // skipped, so a read-only form yields an empty list.
    QList<QToolButton *> buttons(const QString &name) const
    {
        QList<QToolButton *> found;
        for (QToolButton *button : inspector->viewport()->findChildren<QToolButton *>(name, Qt::FindDirectChildrenOnly))
            if (button->isVisible())
                found.append(button);
        std::sort(found.begin(), found.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return found;
    }
};

} // namespace

TEST(BRTTextViewInspectorFieldForms, EveryKindShowsItsControlOrItsText)
{
    // An English locale for the English texts checked below. It is put back to the system locale
    // at the end of the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The opener is replaced by one that opens nothing and reports success; it is cleared again at
    // the end.
    BRTTextViewInspectorOpening::setUrlOpener([](const QUrl &) { return true; });
    Form form;
    auto *date = form.add(BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorDateField>(
        QStringLiteral("date"), label(QStringLiteral("Due"))));
    date->setValue(QDateTime(QDate(2024, 5, 17), QTime(9, 0)));
    auto *colour = form.add(BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorColorField>(
        QStringLiteral("colour"), label(QStringLiteral("Colour"))));
    colour->setValue(QColor(Qt::darkCyan));
    auto *done = form.add(BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorCheckboxField>(
        QStringLiteral("done"), QString(), label(QStringLiteral("Done"))));
    done->setValue(true);
    auto *rating = form.add(BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorRatingField>(
        QStringLiteral("rating"), QString(), label(QStringLiteral("Rating"))));
    rating->setValue(3);
    auto *separator = form.add(BRTTextViewInspectorViewField::separatorField());
    auto *country = form.add(BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorCountryField>(
        QStringLiteral("country"), QString(), label(QStringLiteral("Country"))));
    country->setValue(QStringLiteral("DE"));
    auto *url = form.add(BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorURLField>(
        QStringLiteral("homepage"), BRTEntityDescription{QStringLiteral("Person"), {}}));
    // The URL field is a compound: its text part holds the address and its button part is the
    // control checked below.
    url->textField()->setValue(QStringLiteral("example.com"));

    form.show();
    form.inspector->setEditableState(true);
    QApplication::processEvents();
    // One control per field kind, in the order they were added; the URL field contributes its
    // button.
    QWidget *controls[] = {date->view(), colour->view(), done->view(), rating->view(), separator->view(),
                           country->view(), url->buttonField()->view()};
    int lastY = -1;
    for (QWidget *control : controls) {
        EXPECT_EQ(control->parentWidget(), form.inspector->viewport()) << control->metaObject()->className();
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
        // Requiring each y to be strictly greater than the last means no two controls share a line
        // and the order is kept.
        EXPECT_GT(control->y(), lastY) << control->metaObject()->className(); // one line each, in order
        lastY = control->y();
    }
    // Width-adjusted controls take the value column.
    EXPECT_GT(country->view()->width(), 126);
    // The URL's text is part of the inspector's string, while the other controls only stand in it.
    EXPECT_TRUE(form.inspector->stringRepresentation().contains(QStringLiteral("example.com")));
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-fields-editable.png"));
    // Each control lies in the text's viewport, on its own line: a press at
    // it reaches it and not the text around it.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&form.window, "inspector, editable"), 7);

    // In read-only state the checkbox hides and its value shows as text, while the rating,
    // separator and URL button stay.
    form.inspector->setEditableState(false);
    QApplication::processEvents();
    const QString text = form.inspector->stringRepresentation();
    EXPECT_TRUE(text.contains(QStringLiteral("Done: Yes"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Country: Germany"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Due"))) << text.toStdString(); // no text for a date: left out
    EXPECT_FALSE(done->view()->isVisible());
    EXPECT_TRUE(rating->view()->isVisible()); // always shown
    EXPECT_TRUE(separator->view()->isVisible());
    EXPECT_TRUE(url->buttonField()->view()->isVisible());
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-fields-read-only.png"));
    BRTTextViewInspectorOpening::setUrlOpener({});
    QLocale::setDefault(QLocale::system());
}

TEST(BRTTextViewInspectorFieldForms, UrlButtonOpensWebPagesAndBeepsForOtherSchemes)
{
    QStringList opened;
    int beeps = 0;
    // Records each URL asked to open. Returning true counts as opened, so no beep comes from this
    // path.
    BRTTextViewInspectorOpening::setUrlOpener([&](const QUrl &url) {
        opened.append(url.toString());
        return true;
    });
    // Counts beeps, so each refused press can be told apart from one that did nothing.
    BRTTextViewInspectorOpening::setBeeper([&] { ++beeps; });
    Form form;
    auto *url = form.add(BRTTextViewInspectorField::makeWithPropertyNameOfEntity<BRTTextViewInspectorURLField>(
        QStringLiteral("homepage"), BRTEntityDescription{QStringLiteral("Person"), {}}));
    url->textField()->setValue(QStringLiteral("example.com"));
    form.inspector->setEditableState(true);
    form.show();
    QWidget *button = url->buttonField()->view();
    ScreenPress::click(button);
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://example.com")});
    // No full stop: not a valid address, the button cannot be pressed.
    url->textField()->setValue(QStringLiteral("file:///etc/passwd"));
    EXPECT_FALSE(button->isEnabled());
    // A press on the disabled button opens nothing: the opened list is still one entry long
    // afterwards.
    ScreenPress::click(button);
    // Valid as a text but no web page: refused with a beep.
    url->textField()->setValue(QStringLiteral("file:///etc/passwd.bak"));
    // The rebuild keeps the same button widget, so the pointer taken above still refers to the
    // live control.
    form.inspector->recreateFieldTextStorage();
    QApplication::processEvents();
    ASSERT_TRUE(button->isEnabled());
    ScreenPress::click(button);
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://example.com")});
    // One beep, from the file URL ending in ".bak" only; the press on the disabled button made no
    // beep.
    EXPECT_EQ(beeps, 1);

    // An invalid address disables the button, also after a rebuild.
    url->textField()->setValue(QStringLiteral("nodot"));
    form.inspector->recreateFieldTextStorage();
    EXPECT_FALSE(button->isEnabled());
    // Clears both hooks so later tests start without them.
    BRTTextViewInspectorOpening::setUrlOpener({});
    BRTTextViewInspectorOpening::setBeeper({});
}

TEST(BRTTextViewInspectorFieldForms, ListRowsAreAddedAndRemovedInPlaceWithTheirButtons)
{
    Form form;
    QObject owner;
    ArrayController controller;
    // Inserted objects leave the selection alone, so the selection set below stays at index 0.
    controller.setSelectsInsertedObjects(false);
    EntryTokenList *tags = form.addTagList(controller);
    controller.setContent({KeyValue::fromObject(new Entry(QStringLiteral("a"), &owner)),
                           KeyValue::fromObject(new Entry(QStringLiteral("b"), &owner)),
                           KeyValue::fromObject(new Entry(QStringLiteral("c"), &owner))});
    controller.setSelectionIndex(0); // lets the controller remove
    // Row 0 gets the label "Tags", which the row added below copies.
    tags->rowAtIndex(0)->setLabel(label(QStringLiteral("Tags")));
    form.inspector->recreateFieldTextStorage();
    form.show();
    ASSERT_EQ(tags->rowCount(), 3);
    EXPECT_EQ(form.buttons(QStringLiteral("addRowButton")).size(), 3);
    EXPECT_EQ(form.buttons(QStringLiteral("removeRowButton")).size(), 2); // not on the first row
    // Row buttons have a fixed 16 by 18 size.
    EXPECT_EQ(form.buttons(QStringLiteral("addRowButton")).first()->size(), QSize(16, 18));
    TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-list-rows.png"));
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&form.window, "inspector list rows"), 5);

    // Add on row 1: a new row 2 with row 1's label, keyboard in it, no rebuild.
    QPointer<QToolButton> pressed = form.buttons(QStringLiteral("addRowButton")).first();
    auto *rowB = qobject_cast<BRTTextViewInspectorTokenListFieldItem *>(tags->rowAtIndex(1));
    // Row "b" is at index 1 before the add; its y is kept to show the rows below were moved rather
    // than rebuilt.
    const int rowBY = rowB->view()->y();
    ScreenPress::click(pressed);
    QApplication::processEvents();
    ASSERT_EQ(tags->rowCount(), 4);
    // The new row takes index 1, directly after the row whose button was pressed, and pushes "b"
    // to index 2.
    auto *added = qobject_cast<BRTTextViewInspectorTokenListFieldItem *>(tags->rowAtIndex(1));
    EXPECT_EQ(added->label(), tags->rowAtIndex(0)->label());
    EXPECT_TRUE(added->tokenField()->hasFocus());
    // The QPointer would become null if the pressed button had been deleted by a rebuild of the
    // form.
    EXPECT_FALSE(pressed.isNull()); // the form was not rebuilt
    EXPECT_GT(rowB->view()->y(), rowBY); // the rows below moved down
    EXPECT_EQ(form.buttons(QStringLiteral("addRowButton")).size(), 4);

    // Typing a token and Return: it reaches the controller, and the rows
    // stay as they are, however often Return is pressed.
    QTest::keyClicks(added->tokenField(), QStringLiteral("x"));
    QTest::keyClick(added->tokenField(), Qt::Key_Return);
    QApplication::processEvents();
    QStringList names;
    // The controller's order matches the rows: the Entry made from "x" sits at index 1, between
    // "a" and "b".
    for (const QVariant &object : controller.arrangedObjects())
        names.append(qobject_cast<Entry *>(KeyValue::object(object))->name());
    EXPECT_EQ(names, (QStringList{"a", "x", "b", "c"}));
    EXPECT_EQ(tags->rowCount(), 4);
    // A second Return in the same row must neither insert another object nor add a row.
    QTest::keyClick(qobject_cast<BRTTextViewInspectorTokenListFieldItem *>(tags->rowAtIndex(1))->tokenField(),
                    Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tags->rowCount(), 4);
    EXPECT_EQ(controller.count(), 4);

    // An empty row after "x" by its add button.
    form.show();
    // Add buttons appear on every row, so index 1 is the one on the "x" row. The new empty row
    // lands at index 2.
    ScreenPress::click(form.buttons(QStringLiteral("addRowButton")).at(1));
    QApplication::processEvents();
    ASSERT_EQ(tags->rowCount(), 5);
    // The new row holds a nil value and has no object in the controller yet: five rows against
    // four objects.
    EXPECT_TRUE(KeyValue::isNil(tags->rowAtIndex(2)->value()));

    // Remove the empty row 3: only the row goes; then row "b": its object too.
    form.show();
    // Remove buttons start at row 1, so index 1 is row 2, the empty row. After it goes, index 1 is
    // again row 2, which now shows "b".
    ScreenPress::click(form.buttons(QStringLiteral("removeRowButton")).at(1));
    EXPECT_EQ(tags->rowCount(), 4);
    EXPECT_EQ(controller.count(), 4);
    ScreenPress::click(form.buttons(QStringLiteral("removeRowButton")).at(1));
    EXPECT_EQ(tags->rowCount(), 3);
    EXPECT_EQ(controller.count(), 3);
    QApplication::processEvents();
    // Four newlines: one ends the leading line and one ends each of the three remaining rows.
    EXPECT_EQ(form.inspector->stringRepresentation().count(u'\n'), 4); // leading line and three rows

    // A read-only form shows no buttons.
    form.inspector->setEditableState(false);
    QApplication::processEvents();
    // Read-only state hides the buttons, and the helper skips hidden ones.
    EXPECT_TRUE(form.buttons(QStringLiteral("addRowButton")).isEmpty());
}

TEST(BRTTextViewInspectorFieldForms, ARowButtonOnlyRemovableStandsAfterASpace)
{
    // A controller that takes no changes: rows offered for its default
    // labels have no value, so they can still be removed, but nothing added.
    Form form;
    ArrayController controller;
    // A controller that refuses edits, so no row offers an add button.
    controller.setEditable(false);
    EntryTokenList *tags = form.addTagList(controller, {label(QStringLiteral("home")), label(QStringLiteral("work"))});
    QObject owner;
    controller.setContent({KeyValue::fromObject(new Entry(QStringLiteral("gone"), &owner))});
    // With no content left, the two default labels "home" and "work" give the two rows checked
    // below.
    controller.setContent({}); // the rows of the default labels
    form.inspector->recreateFieldTextStorage();
    form.show();
    ASSERT_EQ(tags->rowCount(), 2);
    EXPECT_TRUE(form.buttons(QStringLiteral("addRowButton")).isEmpty());
    const QList<QToolButton *> remove = form.buttons(QStringLiteral("removeRowButton"));
    ASSERT_EQ(remove.size(), 1); // the first row keeps its place

    // Row 1's text begins with a space, the object replacement character and a tab; the check
    // below places the button after that space.
    const BRTTextViewInspectorRuns runs(*form.inspector->document());
    EXPECT_TRUE(runs.text(form.inspector->charRangeOfField(tags->rowAtIndex(1))).startsWith(u" \uFFFC\t"));
    const QList<QRectF> line = form.inspector->lineRectsForRange(form.inspector->charRangeOfField(tags->rowAtIndex(1)));
    ASSERT_FALSE(line.isEmpty());
    // Width of one space in the document's default font. The remove button should start that far
    // in from the line's left edge, give or take 1.5 pixels.
    const qreal space = QFontMetricsF(form.inspector->document()->defaultFont()).horizontalAdvance(u' ');
    EXPECT_NEAR(remove.first()->x(), line.first().x() + space, 1.5) << "the button follows the space";
}

TEST(BRTTextViewInspectorFieldForms, RowButtonsGoWithTheInspectorWhenTheirRowsOutliveIt)
{
    QObject owner;
    ArrayController controller;
    controller.setObjectClass(&Entry::staticMetaObject);
    // The field is made outside any Form, so it outlives the inspector built in the inner block.
    auto tags = std::make_unique<EntryTokenList>();
    tags->initWithIdentifierPlaceholderAndLabel(QStringLiteral("tags"), QStringLiteral("Tag"), nullptr);
    tags->bindToObjectControllerKey(&controller, QStringLiteral("arrangedObjects"), QStringLiteral("name"), {});
    controller.setContent({KeyValue::fromObject(new Entry(QStringLiteral("a"), &owner)),
                           KeyValue::fromObject(new Entry(QStringLiteral("b"), &owner))});
    controller.setSelectionIndex(0); // lets the controller remove
    // QPointers turn null when their buttons are deleted, so the buttons can be checked after the
    // form is gone.
    QList<QPointer<QToolButton>> buttons;
    {
        // The Form and its inspector are destroyed at the end of this block, while tags lives on.
        Form form;
        form.inspector->addField(tags.get());
        form.inspector->setEditableState(true);
        form.show();
        for (const QString &name : {QStringLiteral("addRowButton"), QStringLiteral("removeRowButton")})
            for (QToolButton *button : form.buttons(name))
                buttons.append(button);
    }
    ASSERT_EQ(buttons.size(), 3); // add on both rows, remove on the second
    // Pending deleteLater deletions are carried out before the check, so a button scheduled for
    // deletion counts as gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QToolButton> &button : buttons)
        EXPECT_TRUE(button.isNull()) << "the rows still live, their buttons do not";
}

TEST(BRTTextViewInspectorFieldForms, WidthFollowingControlsFollowTheViewportWithoutARebuild)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Form form; // built while hidden: the viewport still has its first, small size
    // The bound model object; its name stays empty until the edit is committed with Return.
    Entry person(QString(), nullptr);
    auto *name = form.add(BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorTextField>(
        QStringLiteral("name"), QStringLiteral("Full name"), label(QStringLiteral("Name"))));
    name->bind(QStringLiteral("value"), &person, QStringLiteral("name"));
    auto *country = form.add(BRTTextViewInspectorField::makeWithIdentifierPlaceholderAndLabel<BRTTextViewInspectorCountryField>(
        QStringLiteral("country"), QString(), label(QStringLiteral("Country"))));
    country->setValue(QStringLiteral("DE"));
    auto *date = form.add(BRTTextViewInspectorField::makeWithIdentifierAndLabel<BRTTextViewInspectorDateField>(
        QStringLiteral("date"), label(QStringLiteral("Due"))));
    auto *separator = form.add(BRTTextViewInspectorViewField::separatorField());
    form.inspector->setEditableState(true);
    QWidget *popUp = country->view();
    // Before the first show the viewport is small, so the width-following pop-up starts narrower
    // than 100.
    ASSERT_LT(popUp->width(), 100);
    // The date control's width now, which resizing must leave unchanged.
    const int dateWidth = date->view()->width();

    // Width of the label column. The value column starts at this width plus 5 of padding.
    const qreal labels = form.inspector->maxLabelWidth();
    // For viewport width W and label width L, the pop-up is W minus L minus 15 wide and ends 10
    // short of the right edge. With W 296 and L 60 that is 221 pixels, from x 65 to 286. The
    // separator spans W minus 10 from x 5.
    auto expectFitted = [&](const char *when) {
        const int viewportWidth = form.inspector->viewport()->width();
        // The value column less the padding and 10 at the right; a
        // separator spans the line between the paddings.
        EXPECT_EQ(popUp->width(), int(viewportWidth - labels - 5 - 10)) << when;
        // QRect::right is left plus width minus one, hence the added one.
        EXPECT_EQ(popUp->geometry().right() + 1, viewportWidth - 10) << when;
        EXPECT_NEAR(popUp->x(), labels + 5, 1) << when; // in the value column
        const QList<QRectF> lines = form.inspector->lineRectsForRange(form.inspector->charRangeOfField(country));
        ASSERT_EQ(lines.size(), 1) << when; // still on its label's line
        EXPECT_NEAR(popUp->geometry().center().y(), lines.first().center().y(), 4) << when;
        EXPECT_TRUE(popUp->isVisible()) << when;
        EXPECT_EQ(separator->view()->width(), viewportWidth - 10) << when;
        EXPECT_EQ(separator->view()->x(), 5) << when;
        EXPECT_EQ(form.inspector->lineRectsForRange(form.inspector->charRangeOfField(separator)).size(), 1)
            << when << ": the separator fits its line";
        EXPECT_EQ(date->view()->width(), dateWidth) << when; // keeps its own width
    };
    form.show();
    expectFitted("shown");

    // Resizing in the middle of an edit leaves the edit alone.
    QApplication::setActiveWindow(&form.window);
    form.inspector->setFocus();
    // Puts the caret into the name field, so the typed "Ad" stays an uncommitted edit.
    form.inspector->jumpToField(name);
    QTest::keyClicks(form.inspector, QStringLiteral("Ad"));
    ASSERT_TRUE(form.inspector->isEditing());
    // Caret and document text are saved to show that no resize moves or rewrites the edit.
    const TextRange caret = form.inspector->selectedRange();
    const QString text = form.inspector->document()->toPlainText();
    // First narrower, then wider than the original 420, so the controls must both shrink and grow
    // without a rebuild.
    for (int width : {300, 560}) {
        form.window.resize(width, 420);
        form.inspector->resize(width, 420);
        QApplication::processEvents();
        // The viewport is the widget's width less the frame on both sides.
        ASSERT_EQ(form.inspector->viewport()->width(), width - 2 * form.inspector->frameWidth());
        expectFitted(width == 300 ? "narrower" : "wider");
        EXPECT_TRUE(form.inspector->isEditing());
        EXPECT_EQ(form.inspector->selectedRange(), caret);
        EXPECT_EQ(form.inspector->document()->toPlainText(), text);
        EXPECT_TRUE(person.name().isEmpty()); // nothing pushed
        if (width == 300)
            TestSupport::saveScreenshot(form.window.grab(), QStringLiteral("inspector-controls-follow-width.png"));
    }
    // The last "a" and Return finish the edit and push "Ada" to the bound name.
    QTest::keyClicks(form.inspector, QStringLiteral("a"));
    QTest::keyClick(form.inspector, Qt::Key_Return);
    EXPECT_EQ(person.name(), QStringLiteral("Ada"));
    QLocale::setDefault(QLocale::system());
}

#include "BRTTextViewInspectorFieldFormsTest.moc"
