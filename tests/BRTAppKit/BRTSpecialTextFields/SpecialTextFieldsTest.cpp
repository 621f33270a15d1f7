/*
 * Tests the special text fields: the URL click label, the number field, the measurement field, the
 * autocomplete field and the pop-up button. Each test builds a widget and drives it with setters,
 * synthetic key presses or screen clicks. It then checks the widget's text, value, geometry,
 * signals or rendered pixels, and several tests also write the widget to a QCborMap and read a new
 * one from it. OpenedUrls replaces the click field's shared opener with a recorder for as long as
 * it lives, so clicks are counted and nothing is opened. Screenshots go through TestSupport so
 * they can be looked at afterwards.
 */
#include "tabwright/BRTAppKit/BRTMeasurementTextField/BRTAppMeasurementTextField.h"
#include "tabwright/FoundationExtensions/Measurement/BRTApplicationMeasurementCenter.h"
#include "tabwright/BRTAppKit/BRTAutoCompleteTextField/BRTAutoCompleteTextField.h"
#include "tabwright/BRTAppKit/BRTNumberTextField/BRTNumberTextField.h"
#include "tabwright/BRTAppKit/BRTPopUpButton/BRTPopUpButton.h"
#include "tabwright/BRTAppKit/BRTURLClickField/BRTURLClickField.h"
#include "tabwright/platform/NotificationCenter.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QIcon>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Swaps the shared opener for the lifetime of one object, so it must be created before the first
// click and outlive the last one.
struct OpenedUrls
{
    QList<QUrl> urls;
    // A member initialiser runs before the constructor body, so the current opener is kept here
    // before the body replaces it.
    std::function<void(const QUrl &)> saved = BRTURLClickField::opener();
    OpenedUrls()
    {
        // The lambda captures this, so each click appends to this object's list.
        BRTURLClickField::opener() = [this](const QUrl &url) { urls << url; };
    }
    // Restores the kept opener so later tests get it back.
    ~OpenedUrls() { BRTURLClickField::opener() = saved; }
};

// Whether any pixel of `image` inside `area` is mostly blue.
bool hasBluePixel(const QImage &image)
{
    // Scans every pixel of the image. For example, (30, 40, 200) counts as blue, while (120, 120,
    // 220) fails the red and green limits.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                return true;
        }
    return false;
}

} // namespace

TEST(BRTURLClickField, opensItsAddressOncePerPressAndNothingForABadOne)
{
    OpenedUrls opened;
    BRTURLClickField label;
    label.setText("Tabwright home");
    label.resize(160, 24);
    // A new field starts with no URL string, so the click at (5, 5) below must open nothing.
    EXPECT_TRUE(label.URLString().isEmpty());
    EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(label.textInteractionFlags(), Qt::NoTextInteraction);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    ScreenPress::clickAt(&label, QPoint(5, 5));
    EXPECT_TRUE(opened.urls.isEmpty());

    label.setURLString("https://example.org/tabwright");
    // (150, 20) lies near the far corner of the 160 x 24 label, so a press anywhere on it is
    // expected to open the address.
    ScreenPress::clickAt(&label, QPoint(150, 20));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls.first(), QUrl("https://example.org/tabwright"));
    // Only the primary button opens it.
    ScreenPress::clickAt(&label, QPoint(150, 20), Qt::RightButton);
    ScreenPress::clickAt(&label, QPoint(150, 20), Qt::MiddleButton);
    EXPECT_EQ(opened.urls.size(), 1);

    // A string with a space and a bad percent escape opens nothing, so the count stays at 1.
    label.setURLString("http://exa mple.org/%zz");
    ScreenPress::clickAt(&label, QPoint(5, 5));
    EXPECT_EQ(opened.urls.size(), 1);

    const QImage picture = label.grab().toImage();
    EXPECT_TRUE(hasBluePixel(picture));
    TestSupport::saveScreenshot(label.grab(), "url-click-field.png");

    QCborMap coder;
    label.setURLString("https://example.org/a");
    // Encodes the field and builds a new one from the same map, to check that the URL string
    // survives the round trip.
    label.encodeWithCoder(coder);
    EXPECT_EQ(BRTURLClickField(coder).URLString(), "https://example.org/a");
}

TEST(BRTNumberTextField, formatFollowsDigitsAndShowType)
{
    BRTNumberTextField field;
    // A default field shows four decimals and the percent sign, which is type 1 in the table
    // below.
    EXPECT_EQ(field.text(), "0.0000%");
    EXPECT_TRUE(field.wraps());
    // The table maps show types to suffixes: 0 shows nothing, 1 shows "%", 2 shows "°", and 7
    // shows " dpi" with a space.
    struct Case { quint32 digits; qint32 type; QString text; };
    const Case cases[] = {
        {0, 0, "0"}, {2, 0, "0.00"}, {4, 2, "0.0000°"}, {1, 7, "0.0 dpi"}, {4, 1, "0.0000%"},
    };
    for (const Case &c : cases) {
        // Each case sets the digits and then the type, and the text is expected to be reformatted
        // at once.
        field.setNumberOfDigitsAfterPoint(c.digits);
        field.setShowNumberType(c.type);
        EXPECT_EQ(field.text(), c.text) << c.digits << " " << c.type;
    }
    // The last case left 4 digits and type 1, so 0.5 shows as "0.5000%".
    field.setDoubleValue(0.5);
    EXPECT_EQ(field.text(), "0.5000%");

    QCborMap coder;
    field.setShowNumberType(2);
    field.setNumberOfDigitsAfterPoint(1);
    // The archive is written with type 2 and 1 digit. The read field shows "0.0°" rather than 0.5,
    // and it does not wrap, although a default field does.
    field.encodeWithCoder(coder);
    BRTNumberTextField read(coder);
    EXPECT_FALSE(read.wraps());
    EXPECT_EQ(read.text(), "0.0°");

    // An archive without the two keys reads both as 0: no sign, no decimals.
    BRTNumberTextField bare{QCborMap()};
    EXPECT_EQ(bare.showNumberType(), 0);
    EXPECT_EQ(bare.numberOfDigitsAfterPoint(), 0u);
    EXPECT_EQ(bare.text(), "0");
}

TEST(BRTNumberTextField, typedTextIsReadByTheFormatOrRefused)
{
    QWidget window;
    auto *field = new BRTNumberTextField(&window);
    // A second widget the focus can move to, so that leaving the field can be tested.
    auto *other = new QLineEdit(&window);
    field->setGeometry(10, 10, 120, 24);
    other->setGeometry(10, 40, 120, 24);
    // The bounds are -5 to 100. The refusal texts below quote them in the field's own format as
    // -5.0000% and 100.0000%.
    field->setMinimum(-5);
    field->setMaximum(100);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QStringList refusals;
    // Collects each textRefused emission, so every case can check for exactly one signal on a
    // refusal and none on an accepted text.
    QObject::connect(field, &BRTNumberTextField::textRefused, [&](const QString &why) { refusals.append(why); });
    // Typed in turn and ended with Return; what the format does not read,
    // the sign included, or what lies beyond a bound is refused with a word
    // naming the form or the bound, and stays in the field to be mended.
    struct Case { const char *typed; double value; QString shown; QString refusal; };
    // Tracing the table: "12.5%" is read and reformatted as "12.5000%". "7" lacks the sign and is
    // refused, so the value stays 12.5. "250%" is above 100 and "-6%" is below -5. " 3% " is read
    // despite its spaces, giving 3.
    const Case cases[] = {
        {"12.5%", 12.5, "12.5000%", {}},
        {"7", 12.5, "7", "“7” is not a number this field reads: type it as 12.5000%."}, // no sign
        {"7.25abc", 12.5, "7.25abc", "“7.25abc” is not a number this field reads: type it as 12.5000%."},
        {"250%", 12.5, "250%", "“250%” is more than this field takes: type 100.0000% or less."},
        {"-6%", 12.5, "-6%", "“-6%” is less than this field takes: type -5.0000% or more."},
        {" 3% ", 3, "3.0000%", {}},
    };
    for (const Case &c : cases) {
        // Selecting everything first makes the typed keys replace the previous case's text.
        field->selectAll();
        refusals.clear();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(field->doubleValue(), c.value) << c.typed;
        EXPECT_EQ(field->text(), c.shown) << c.typed;
        EXPECT_EQ(field->refusal(), c.refusal) << c.typed;
        EXPECT_EQ(refusals, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal}) << c.typed;
        // After a refusal the whole text is selected, so the next keys typed replace it.
        if (!c.refusal.isEmpty())
            EXPECT_EQ(field->selectedText(), field->text()) << c.typed;
    }
    // Leaving the field with a refused text shows the value it still holds,
    // and says why.
    field->selectAll();
    // No Return here: the text is ended only by moving the focus to the other widget.
    QTest::keyClicks(field, "300%");
    other->setFocus();
    EXPECT_DOUBLE_EQ(field->doubleValue(), 3);
    EXPECT_EQ(field->text(), "3.0000%");
    EXPECT_EQ(field->refusal(), "“300%” is more than this field takes: type 100.0000% or less.");
    field->setFocus();
    // Without a sign in the format, a bare number is the whole text.
    field->setShowNumberType(0);
    field->selectAll();
    QTest::keyClicks(field, "8.5");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(field->doubleValue(), 8.5);
    EXPECT_EQ(field->text(), "8.5000");
    TestSupport::saveScreenshot(field->grab(), "number-text-field.png");
}

namespace {
// Overrides setCalUnitType to record each context it receives instead of applying it.
class RecordingMeasurementField : public BRTAppMeasurementTextField
{
public:
    QList<qint64> calls;
    void setCalUnitType(qint64 context) override { calls << context; }
};

// Posts the unit-change notification on the default centre, carrying the context as a qint32
// object value.
void postUnitChange(qint32 context)
{
    Notification notification;
    notification.name = BRTApplicationMeasurementCenterBRTAppUnitDidChangedNotification;
    notification.objectValue = QVariant::fromValue<qint32>(context);
    NotificationCenter::defaultCenter()->postNotification(notification);
}
} // namespace

TEST(BRTAppMeasurementTextField, answersOnlyTheNotificationOfItsContext)
{
    QCborMap coder;
    // The context is set from the archive before the notifications below are posted.
    coder.insert(BRTAppMeasurementTextField::CalUnitTypeKey, 1);
    BRTAppMeasurementTextField field(coder);
    EXPECT_EQ(field.calUnitType(), 1);
    // Posting context 2 and then context 1 leaves the field's context at 1.
    postUnitChange(2);
    postUnitChange(1);
    EXPECT_EQ(field.calUnitType(), 1);
    QCborMap written;
    field.encodeWithCoder(written);
    EXPECT_EQ(written.value(BRTAppMeasurementTextField::CalUnitTypeKey).toInteger(), 1);

    RecordingMeasurementField recording;
    // Clearing makes the check below count only the two posts that follow.
    recording.calls.clear();
    postUnitChange(2);
    postUnitChange(0);
    // Of the posts for contexts 2 and 0, only 0 reaches the default-made field.
    EXPECT_EQ(recording.calls, QList<qint64>{0});
}

namespace {
// Counts every call to completionsForText and matches names by case-insensitive prefix, so "a"
// gives Amsterdam and Antwerp.
class Names : public BRTAutoCompleteTextFieldDelegate
{
public:
    int asked = 0;
    QStringList completionsForText(BRTAutoCompleteTextField *, const QString &text) override
    {
        ++asked;
        QStringList matches;
        for (const QString &name : {QStringLiteral("Amsterdam"), QStringLiteral("Antwerp"), QStringLiteral("Berlin")})
            if (name.startsWith(text, Qt::CaseInsensitive))
                matches << name;
        return matches;
    }
};
} // namespace

TEST(BRTAutoCompleteTextField, completesAfterLettersButNotAfterTabOrArrowsSideways)
{
    Names names;
    QWidget window;
    auto *field = new BRTAutoCompleteTextField(&window);
    field->setGeometry(10, 10, 200, 24);
    field->setDelegate(&names);
    window.resize(240, 60);
    window.show();
    field->setFocus();
    struct Case { Qt::Key key; bool completes; };
    // Tab, Left, Right, Backspace and Return ask the delegate nothing. Every other key listed,
    // including Down, Delete and Escape, asks once.
    const Case cases[] = {{Qt::Key_A, true}, {Qt::Key_Tab, false}, {Qt::Key_Left, false}, {Qt::Key_Right, false},
                          {Qt::Key_Backspace, false}, {Qt::Key_Return, false}, {Qt::Key_Down, true},
                          {Qt::Key_Space, true}, {Qt::Key_5, true}, {Qt::Key_Home, true},
                          {Qt::Key_PageDown, true}, {Qt::Key_F5, true}, {Qt::Key_Delete, true},
                          {Qt::Key_Escape, true}};
    for (const Case &c : cases) {
        const int before = names.asked;
        // Only a release is sent, so the text never changes. The difference in the count shows how
        // the release alone is handled.
        QTest::keyRelease(field, c.key);
        EXPECT_EQ(names.asked - before, c.completes ? 1 : 0) << c.key;
    }
    // A release without characters (a dead key or a modifier) completes nothing.
    const int before = names.asked;
    QTest::keyRelease(field, Qt::Key_Shift);
    EXPECT_EQ(names.asked, before);

    field->clear();
    // Typing "a" gives the popup two rows, Amsterdam and Antwerp.
    QTest::keyClicks(field, "a");
    QAbstractItemView *popup = field->findChild<QCompleter *>()->popup();
    ASSERT_TRUE(TestSupport::waitFor([&] { return popup->isVisible(); }, 10000));
    EXPECT_EQ(popup->model()->rowCount(), 2);
    // Hides the popup so it is not left open when the test ends.
    popup->hide();
}

TEST(BRTPopUpButtonCell, titleRectangleTable)
{
    struct Case { bool bordered; bool image; BRTPopUpButtonCell::ImagePosition position;
                  BRTPopUpButtonCell::Alignment alignment; QRectF expected; };
    using C = BRTPopUpButtonCell;
    // The bounds are {10, 0, 100, 20}. A bordered title starts 2 left of them and is 6 wider,
    // giving 8 and 106, while an unbordered one is 10 wider, giving 110. An image on the left
    // moves x to 10, and ImageRight with right alignment moves it to 5. ImageRight with left
    // alignment and ImageAbove leave the bordered rectangle unchanged.
    const Case cases[] = {
        {true, false, C::NoImage, C::LeftAlignment, {8, 0, 106, 20}},
        {false, false, C::NoImage, C::LeftAlignment, {8, 0, 110, 20}},
        {true, true, C::ImageLeft, C::LeftAlignment, {10, 0, 106, 20}},
        {true, true, C::ImageRight, C::RightAlignment, {5, 0, 106, 20}},
        {true, true, C::ImageRight, C::LeftAlignment, {8, 0, 106, 20}},
        {true, true, C::ImageAbove, C::LeftAlignment, {8, 0, 106, 20}},
    };
    for (const Case &c : cases) {
        C cell;
        cell.setBordered(c.bordered);
        cell.setHasImage(c.image);
        cell.setImagePosition(c.position);
        cell.setAlignment(c.alignment);
        EXPECT_EQ(cell.titleRectForBounds({10, 0, 100, 20}), c.expected) << c.position;
    }
}

TEST(BRTPopUpButton, drawsItsTitleInTheCellsRectangleAndPopsUp)
{
    QWidget window;
    auto *button = new BRTPopUpButton(&window);
    button->addItems({"Label", "Name", "Value"});
    button->setGeometry(10, 10, 140, 26);
    window.resize(170, 50);
    window.show();
    const QImage picture = button->grab().toImage();
    // titleRect is in the button's coordinates, which match the grabbed image's pixels.
    const QRect title = button->titleRect();
    // Some dark text pixels lie inside the title rectangle.
    bool ink = false;
    // Looks only at the first 30 columns of the title rectangle for a pixel with a grey value
    // under 100.
    for (int y = title.top(); y <= title.bottom() && !ink; ++y)
        for (int x = title.left(); x < title.left() + 30 && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 100;
    EXPECT_TRUE(ink);
    TestSupport::saveScreenshot(button->grab(), "label-popup-button.png");

    ScreenPress::click(button);
    ASSERT_TRUE(TestSupport::waitFor([&] { return button->view()->isVisible(); }, 10000));
    // From the current item "Label", Down moves to "Name" and Return picks it.
    QTest::keyClick(button->view(), Qt::Key_Down);
    QTest::keyClick(button->view(), Qt::Key_Return);
    EXPECT_EQ(button->currentText(), "Name");
}

TEST(BRTPopUpButton, itsCellHasAnImageWhenTheSelectedItemHasOne)
{
    BRTPopUpButton button;
    button.resize(140, 26);
    QPixmap swatch(12, 12);
    swatch.fill(Qt::red);
    button.addItem("Plain");
    button.addItem(QIcon(swatch), "Pictured");
    EXPECT_FALSE(button.cell().hasImage());
    // The title's x with the plain item current is the baseline for the shift below.
    const int plainX = button.titleRect().x();

    // An image on the left moves the title two points right.
    button.setCurrentIndex(1);
    EXPECT_TRUE(button.cell().hasImage());
    // The same 2-point shift as the ImageLeft row in the table above, from 8 to 10.
    EXPECT_EQ(button.titleRect().x(), plainX + 2);

    // Removing the icon of the current item clears hasImage.
    button.setItemIcon(1, QIcon());
    EXPECT_FALSE(button.cell().hasImage());
    // An icon set on an item that is not current shows only once that item is selected.
    button.setItemIcon(0, QIcon(swatch));
    button.setCurrentIndex(0);
    EXPECT_TRUE(button.cell().hasImage());
    // After clear there is no current item, so hasImage is false.
    button.clear();
    EXPECT_FALSE(button.cell().hasImage());
}

// Each of the special fields, side by side in one window.
TEST(SpecialTextFields, theirWindowTakesTheMouse)
{
    QWidget window;
    auto *link = new BRTURLClickField(&window);
    link->setText(QStringLiteral("Tabwright home"));
    link->setURLString(QStringLiteral("https://example.org/tabwright"));
    auto *number = new BRTNumberTextField(&window);
    auto *measurement = new BRTAppMeasurementTextField(&window);
    auto *completing = new BRTAutoCompleteTextField(&window);
    auto *popUp = new BRTPopUpButton(&window);
    popUp->addItems({"Label", "Name"});
    int y = 10;
    // Stacks the widgets 30 apart, so y ends at 10 + 5 × 30 = 160, which becomes the window's
    // height.
    for (QWidget *field : std::initializer_list<QWidget *>{link, number, measurement, completing, popUp}) {
        field->setGeometry(10, y, 160, 24);
        y += 30;
    }
    window.resize(180, y);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The check expects a count of at least 5, one for each widget placed in the window.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&window, "special text fields"), 5);
}
