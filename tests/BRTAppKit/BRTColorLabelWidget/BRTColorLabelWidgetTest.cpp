/*
 * Tests for the colour label palette, the cell that stores a label type, and the widget that binds
 * that type to a model property. Cell tests feed ints, doubles, floats, strings, variants and CBOR
 * archives through the cell and check where the type lands. The setters hold the type in -1..7,
 * while decoding keeps whatever number was stored. LabelledItem is the model the widget binds to.
 * Widget tests drive presses and drags through the ScreenPress and WindowMouse helpers, read the
 * model back, and grab pixels to compare the enabled and disabled painting.
 */
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelColors.h"
#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelWidget.h"
#include "tabwright/platform/KeyValueValues.h"
#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QDateTime>
#include <cmath>
#include <limits>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// Model object for the binding tests; both properties carry NOTIFY signals, so a bound widget
// hears the model's own changes.
class LabelledItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int label READ label WRITE setLabel NOTIFY labelChanged)
    Q_PROPERTY(bool editable READ editable WRITE setEditable NOTIFY editableChanged)

public:
    int label() const { return m_label; }
    void setLabel(int label)
    {
        // Recorded before the equality check, so a write of the current value still shows up in
        // writes even though no labelChanged is emitted.
        writes.append(label);
        if (label != m_label) {
            m_label = label;
            emit labelChanged();
        }
    }
    bool editable() const { return m_editable; }
    void setEditable(bool editable)
    {
        if (editable != m_editable) {
            m_editable = editable;
            emit editableChanged();
        }
    }
    QList<int> writes;

signals:
    void labelChanged();
    void editableChanged();

private:
    int m_label = 0;
    // Starts true, so a widget bound to editable stays enabled until setEditable(false) is called.
    bool m_editable = true;
};

// Indices 0 and 8 and type -1 give invalid colours, so colours sit at 1..7 even though colorList
// holds 8 entries. Among the types tried, lettering is white only for -1, 4, 5 and 6.
TEST(ColorLabelColorsTest, PaletteAndLettering)
{
    EXPECT_FALSE(BRTColorLabelColors::getLabelColorAtindex(0).isValid());
    EXPECT_FALSE(BRTColorLabelColors::getLabelColorAtindex(8).isValid());
    EXPECT_FALSE(BRTColorLabelColors::getLabelColorForLabelType(-1).isValid());
    EXPECT_EQ(BRTColorLabelColors::getLabelColorAtindex(7).toRgb(), QColor(168, 168, 168));
    EXPECT_EQ(BRTColorLabelColors::getLabelColorAtindex(1).toRgb(), QColor(252, 99, 89));
    EXPECT_EQ(BRTColorLabelColors::sharedPVNColorLabelColors().colorList().size(), 8);
    for (int type : {-1, 4, 5, 6})
        EXPECT_EQ(BRTColorLabelColors::letteringColorForLabelType(type), QColor(Qt::white)) << type;
    for (int type : {0, 1, 2, 3, 7, 8, -2})
        EXPECT_EQ(BRTColorLabelColors::letteringColorForLabelType(type), QColor(Qt::black)) << type;
}

TEST(ColorLabelWidgetCellTest, EverySetterKeepsTheTypeWithinRange)
{
    BRTColorLabelWidgetCell cell;
    EXPECT_EQ(cell.colorLabelType(), 0);
    cell.setIntValue(12);
    EXPECT_EQ(cell.intValue(), 7);
    cell.setIntValue(-5);
    EXPECT_EQ(cell.intValue(), -1);
    EXPECT_EQ(cell.stringValue(), QStringLiteral("-1"));
    cell.setDoubleValue(3.9);
    EXPECT_EQ(cell.intValue(), 3);
    cell.setFloatValue(-0.5f);
    EXPECT_EQ(cell.intValue(), 0);
    cell.setStringValue(QStringLiteral(" 6 apples"));
    EXPECT_EQ(cell.intValue(), 6);
    EXPECT_EQ(BRTColorLabelWidgetCell(QStringLiteral("4")).colorLabelType(), 4);
}

// A number far outside the label range (or no number at all) still lands in
// it: past either end it takes that end, and NaN is no value.
TEST(ColorLabelWidgetCellTest, NumbersBeyondAnyIntegerStayInRange)
{
    const struct
    {
        double value;
        int type;
    } cases[] = {{1e10, 7}, {2147483648.0, 7}, {-1e10, -1}, {-2147483649.0, -1}, {std::nan(""), -1},
                 {std::numeric_limits<double>::infinity(), 7}};
    // Each case goes through the double, float and QVariant setters, and all three must give the
    // same type.
    for (const auto &c : cases) {
        BRTColorLabelWidgetCell cell;
        cell.setDoubleValue(c.value);
        EXPECT_EQ(cell.intValue(), c.type) << c.value;
        BRTColorLabelWidgetCell single;
        // The float cast keeps every case past the label range, or NaN, so it shares the expected
        // type with the double setter.
        single.setFloatValue(float(c.value));
        EXPECT_EQ(single.intValue(), c.type) << c.value;
        BRTColorLabelWidgetCell object;
        object.setObjectValue(c.value);
        EXPECT_EQ(object.intValue(), c.type) << c.value;
    }
}

TEST(ColorLabelWidgetCellTest, ObjectValues)
{
    // A list gives a type only when every element converts to the same number. 3, 3.0 and
    // qlonglong(3) agree, but 3 beside "3" does not. An empty list, a null variant or a date gives
    // -1.
    const struct
    {
        QVariant value;
        int type;
    } cases[] = {
        {QVariantList{3, 3}, 3},
        {QVariantList{3, 4}, -1},
        {QVariantList{3, 3.0, qlonglong(3)}, 3},
        {QVariantList{3, QStringLiteral("3")}, -1},
        {QVariantList{QStringLiteral("4"), QStringLiteral("4")}, 4},
        {QVariantList{5}, 5},
        {QVariantList{}, -1},
        {QVariant(), -1},
        {QDateTime::currentDateTime(), -1},
        {QStringLiteral("5"), 5},
        {2.7, 2},
        {99, 7},
    };
    for (const auto &c : cases) {
        BRTColorLabelWidgetCell cell;
        // Starting from 1 means a case expecting -1 proves the setter replaced the old type rather
        // than leaving it.
        cell.setIntValue(1);
        cell.setObjectValue(c.value);
        EXPECT_EQ(cell.colorLabelType(), c.type) << qPrintable(c.value.toString());
    }
    BRTColorLabelWidgetCell cell;
    cell.setIntValue(3);
    EXPECT_EQ(cell.objectValue(), QVariant(3));
    EXPECT_EQ(cell.compare(5), -1);
    EXPECT_EQ(cell.compare(1), 1);
    // The string "3" compares equal to the stored 3, so compare works on the number: -1 against a
    // larger one, 1 against a smaller one.
    EXPECT_EQ(cell.compare(QStringLiteral("3")), 0);
}

TEST(ColorLabelWidgetCellTest, HitTestAndArchive)
{
    const struct
    {
        qreal x;
        int type;
    } cases[] = {{-16, -1}, {-15.9, 0}, {0, 0}, {15.9, 0}, {16, 1}, {31.9, 1}, {100, 6}, {128, 7}, {500, 7}};
    for (const auto &c : cases)
        EXPECT_EQ(BRTColorLabelWidgetCell::typeAtPoint(QPointF(c.x, 8)), c.type) << c.x;

    QCborMap coder;
    BRTColorLabelWidgetCell cell;
    cell.setIntValue(5);
    cell.encodeWithCoder(coder);
    // Decoding the CBOR map into a new cell brings back type 5, and an empty map decodes to 0.
    EXPECT_EQ(BRTColorLabelWidgetCell(coder).colorLabelType(), 5);
    // A stored value is taken as it stands.
    coder.insert(QStringLiteral("_colorLabelType"), 12);
    EXPECT_EQ(BRTColorLabelWidgetCell(coder).colorLabelType(), 12);
    EXPECT_EQ(BRTColorLabelWidgetCell(QCborMap()).colorLabelType(), 0);
}

// Pressing and sliding writes each slot into the bound model at once; past
// the left end the model gets "no label", never "no single value".
TEST(ColorLabelWidgetTest, PressAndSlideWriteIntoTheBoundModel)
{
    LabelledItem item;
    BRTColorLabelWidget widget;
    // The value binding points at the item's label property, so each slot change is written
    // through setLabel.
    widget.bind(QStringLiteral("value"), &item, QStringLiteral("label"));
    int actions = 0;
    QObject::connect(&widget, &BRTColorLabelWidget::action, [&] { ++actions; });
    widget.show();

    // x = 20 lies in slot 1 (20 / 16 = 1.25) and 100 lies in slot 6. -40 is past the left end,
    // where the model gets 0.
    ScreenPress::pressAt(&widget, QPoint(20, 8));
    EXPECT_EQ(item.label(), 1);
    WindowMouse::move(&widget, QPoint(100, 8));
    EXPECT_EQ(item.label(), 6);
    WindowMouse::move(&widget, QPoint(-40, 8));
    EXPECT_EQ(item.label(), 0);
    ScreenPress::releaseAt(&widget, QPoint(-40, 8));
    EXPECT_EQ(widget.colorLabelType(), 0);
    EXPECT_FALSE(item.writes.contains(-1));
    // There is one action per change: the press and the two moves. The release at the point
    // already reached adds none.
    EXPECT_EQ(actions, 3);

    // The model's own changes, -1 included, reach the widget.
    item.setLabel(-1);
    EXPECT_EQ(widget.colorLabelType(), -1);
    item.setLabel(4);
    EXPECT_EQ(widget.colorLabelType(), 4);
    ASSERT_TRUE(widget.infoForBinding(QStringLiteral("value")).has_value());
    // After unbinding, no binding info remains under the name.
    widget.unbind(QStringLiteral("value"));
    EXPECT_FALSE(widget.infoForBinding(QStringLiteral("value")).has_value());
}

TEST(ColorLabelWidgetTest, EnabledFollowsItsBinding)
{
    LabelledItem item;
    BRTColorLabelWidget widget;
    widget.bind(QStringLiteral("enabled"), &item, QStringLiteral("editable"));
    EXPECT_TRUE(widget.isEnabled());
    item.setEditable(false);
    EXPECT_FALSE(widget.isEnabled());
    // Disabling the widget through the binding reaches its cell too.
    EXPECT_FALSE(widget.cell().isEnabled());
}

// The ring marks the chosen slot only while enabled; a disabled strip shows
// its dots faded with grey outlines.
TEST(ColorLabelWidgetTest, EnabledAndDisabledLook)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    parent.setPalette(palette);
    parent.resize(140, 24);
    // 128 x 16 at (4, 4) gives eight 16-pixel slots, so slot n starts at x = 4 + 16 * n.
    auto *widget = new BRTColorLabelWidget(QRect(4, 4, 128, 16), &parent);
    widget->setColorLabelType(3);

    const QImage enabled = parent.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(enabled.scaled(enabled.size() * 4)), QStringLiteral("color-label-enabled.png"));
    widget->setEnabled(false);
    const QImage disabled = parent.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(disabled.scaled(disabled.size() * 4)), QStringLiteral("color-label-disabled.png"));

    // Slot 3's dot centre: the full label colour when enabled, faded onto
    // white when disabled.
    const QColor yellow(235, 219, 65);
    // x = 4 + 48 + 8 = 60 and y = 12 is the centre of slot 3.
    const QColor onDot = enabled.pixelColor(4 + 16 * 3 + 8, 4 + 8);
    EXPECT_NEAR(onDot.red(), yellow.red(), 3);
    EXPECT_NEAR(onDot.blue(), yellow.blue(), 3);
    const QColor faded = disabled.pixelColor(4 + 16 * 3 + 8, 4 + 8);
    // 40 percent of the dot's blue 65 over 60 percent white gives 26 + 153 = 179, allowed to be
    // off by 4.
    EXPECT_NEAR(faded.blue(), int(65 * 0.4 + 255 * 0.6), 4);
    // The ring is drawn on slot 3's edge only when enabled.
    const QColor ringEnabled = enabled.pixelColor(4 + 16 * 3 + 1, 4 + 8);
    const QColor ringDisabled = disabled.pixelColor(4 + 16 * 3 + 1, 4 + 8);
    EXPECT_LT(ringEnabled.red(), 200);
    EXPECT_EQ(ringDisabled, QColor(Qt::white));
}

} // namespace

#include "BRTColorLabelWidgetTest.moc"

// Sits outside the anonymous namespace; the helper's count must be at least 1 for this widget.
TEST(ColorLabelWidgetTest, ItsWindowTakesTheMouse)
{
    BRTColorLabelWidget widget;
    EXPECT_GE(ScreenPress::expectControlTakesTheMouse(&widget, "colour label widget"), 1);
}
