#include "tabwright/BRTAppKit/BRTColorLabelWidget/BRTColorLabelWidget.h"
#include "ScreenPress.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTTSegmentedControl/BRTTSegmentedControl.h"

#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace tabwright;

namespace {

// Controls whose parts have a fixed size in their own units: a scale makes
// those parts more or fewer pixels wide, and a click at the pixel where a
// part is drawn reaches that part.
TEST(ScaledControls, AClickReachesThePartDrawnUnderIt)
{
    const auto segments = [](QWidget &parent) {
        auto *control = new BRTTSegmentedControl(&parent);
        control->setGeometry(10, 10, 180, 24);
        control->setThemeKey(QStringLiteral("BRTFlatDarkTheme"));
        control->cell().setSegmentCount(3);
        for (int i = 0; i < 3; ++i)
            control->cell().setWidthForSegment(60, i);
        control->cell().setSelectedSegment(0);
        return control;
    };
    const auto selectedSegment = [](QWidget *control) {
        return int(static_cast<BRTTSegmentedControl *>(control)->cell().selectedSegment());
    };
    const auto labels = [](QWidget &parent) { return new BRTColorLabelWidget(QRect(10, 10, 128, 16), &parent); };
    const auto chosenLabel = [](QWidget *widget) {
        return static_cast<BRTColorLabelWidget *>(widget)->colorLabelType();
    };
    const struct {
        const char *name;
        double scale;
        std::function<QWidget *(QWidget &)> make;
        QPoint pixel; // in the control's frame
        std::function<int(QWidget *)> chosen;
        int expected;
    } cases[] = {
        // Segments 60 units wide: 30 pixels at half scale, 120 at double.
        {"segments halved", 0.5, segments, {75, 12}, selectedSegment, 2},
        {"segments doubled", 2, segments, {150, 12}, selectedSegment, 1},
        // Label slots 16 units wide: 8 pixels at half scale, 32 at double.
        {"labels halved", 0.5, labels, {44, 8}, chosenLabel, 5},
        {"labels doubled", 2, labels, {112, 8}, chosenLabel, 3},
    };
    for (const auto &c : cases) {
        QWidget window;
        window.resize(220, 60);
        QWidget *control = c.make(window);
        BRTNSViewExtension::setScale(*control, QSizeF(c.scale, c.scale));
        window.show();
        ScreenPress::clickAt(control, c.pixel);
        EXPECT_EQ(c.chosen(control), c.expected) << c.name;
    }
}

} // namespace
