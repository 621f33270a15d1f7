/*
 * Checks the layout and mouse handling of BRTPrefPaneIconView. IconViewScene makes one icon per
 * title, with identifiers "0", "1" and so on and an optional category. Each icon's target is a
 * ClickRecorder with the "clicked" selector, so the titles of the icons whose action fired can be
 * read back. Mouse events are built by hand and sent straight to the view without showing it. Only
 * the last test shows a window and uses a real screen press. The sizes checked come from the label
 * font's metrics, so the expected numbers are computed from the same font.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIconView.h"
#include "ScreenPress.h"
#include "SamplePanes.h"

#include <QTest>
#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cmath>

using namespace tabwright;

namespace {

struct IconViewScene
{
    explicit IconViewScene(const QStringList &titles, const QStringList &categories = {})
    {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            auto *icon = new BRTPrefPaneIcon(QString::number(i), QImage(), titles[i]);
            icon->setCategory(categories.value(i));
            icon->setTarget(&recorder);
            icon->setSelector("clicked");
            view.addIcon(icon);
        }
    }
    // Label width and height from the view's own label font, so the expectations follow whatever
    // font the platform gives.
    float labelWidth(const QString &title) const { return float(QFontMetricsF(view.labelFont()).horizontalAdvance(title)); }
    float labelHeight() const { return float(QFontMetricsF(view.labelFont()).height()); }
    void mouse(QEvent::Type type, const QPointF &at, Qt::MouseButton button = Qt::LeftButton)
    {
        // A release reports no buttons held, and a press reports only the pressed button.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
    void click(const QPointF &down, const QPointF &up, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, down, button);
        mouse(QEvent::MouseButtonRelease, up, button);
    }

    ClickRecorder recorder;
    BRTPrefPaneIconView view;
};

TEST(PrefPaneIconViewTest, ShortTitlesInSevenColumnsMakeOneRow)
{
    IconViewScene scene({"A", "B"});
    // Labels no wider than 32 keep the base layout: 36 per column and 12 of padding.
    ASSERT_LE(scene.labelWidth("A"), 32.0f);
    ASSERT_LE(scene.labelWidth("B"), 32.0f);
    EXPECT_FLOAT_EQ(scene.view.iconSpacing(), 36.0f);
    EXPECT_FLOAT_EQ(scene.view.horizontalPadding(), 12.0f);
    EXPECT_FLOAT_EQ(scene.view.iconHeight(), scene.labelHeight() + 46.0f);
    // The frame adds 2 + 3 + 6 + 6 = 17 to one row's height. The width 264 is 12 + 7 × 36, which
    // matches the one-column width of 36 + 12 checked further down.
    const float height = scene.view.iconHeight() + 2 + 3 + 6 + 6;
    EXPECT_EQ(scene.view.frame(), QRect(0, 0, 264, qRound(height)));
    // Icons keep a 32 x 32 picture, whatever they were given.
    EXPECT_EQ(scene.view.icons().first()->image().size(), QSize(32, 32));
}

TEST(PrefPaneIconViewTest, AWideFirstTitleWidensThePaddingAndAnEighthIconStartsARow)
{
    const QString wide = QStringLiteral("A rather wide caption");
    IconViewScene scene({wide, "b", "c", "d", "e", "f", "g", "h"});
    const float lw = scene.labelWidth(wide);
    ASSERT_GT(lw, 64.0f);
    // A label wider than 64 drives both values. For a width of 100, padding is (100 − 32) / 2 + 12
    // = 46 and spacing is (100 + 32) / 2 + 4 = 70.
    EXPECT_FLOAT_EQ(scene.view.horizontalPadding(), (lw - 32.0f) * 0.5f + 12.0f);
    EXPECT_FLOAT_EQ(scene.view.iconSpacing(), (std::ceil(lw) + 32.0f) * 0.5f + 4.0f);

    const QRectF first = scene.view.imageFrameForIconInCategoryWithIndexAtIndex(0, 0);
    // Index 7 is the eighth icon, so with seven columns it wraps to the start of a second row,
    // exactly one icon height lower.
    const QRectF eighth = scene.view.imageFrameForIconInCategoryWithIndexAtIndex(0, 7);
    EXPECT_FLOAT_EQ(eighth.x(), first.x());
    EXPECT_FLOAT_EQ(eighth.y() - first.y(), scene.view.iconHeight());
    EXPECT_EQ(scene.view.frame().height(), qRound(2 * scene.view.iconHeight() + 17));

    // A click on the eighth icon sends its action, not its neighbour's.
    scene.click(eighth.center(), eighth.center());
    EXPECT_EQ(scene.recorder.titles, QStringList({"h"}));
    const QRectF label = scene.view.labelFrameForIconInCategoryWithIndexAtIndex(0, 7);
    // A click on the label counts as a click on its icon, so "h" fires again.
    scene.click(label.center(), label.center());
    EXPECT_EQ(scene.recorder.titles, QStringList({"h", "h"}));
}

TEST(PrefPaneIconViewTest, AReleaseAwayFromThePressedIconSendsNothing)
{
    IconViewScene scene({"a", "b"});
    const QRectF icon = scene.view.imageFrameForIconInCategoryWithIndexAtIndex(0, 0);
    scene.mouse(QEvent::MouseButtonPress, icon.center());
    ASSERT_NE(scene.view.selectedIcon(), nullptr);
    // Releasing away from the pressed icon clears the selection without sending the action.
    scene.mouse(QEvent::MouseButtonRelease, QPointF(1, 1));
    EXPECT_EQ(scene.view.selectedIcon(), nullptr);
    EXPECT_TRUE(scene.recorder.titles.isEmpty());
    EXPECT_EQ(scene.view.iconAtCategoryIndexIconIndex(QPointF(1, 1)), nullptr);
}

TEST(PrefPaneIconViewTest, OnlyThePrimaryButtonSelectsAndSends)
{
    IconViewScene scene({"a", "b"});
    const QRectF icon = scene.view.imageFrameForIconInCategoryWithIndexAtIndex(0, 1);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        scene.mouse(QEvent::MouseButtonPress, icon.center(), button);
        EXPECT_EQ(scene.view.selectedIcon(), nullptr) << button;
        scene.mouse(QEvent::MouseButtonRelease, icon.center(), button);
    }
    EXPECT_TRUE(scene.recorder.titles.isEmpty());
    // A right release while the primary button holds an icon leaves it held.
    scene.mouse(QEvent::MouseButtonPress, icon.center());
    scene.mouse(QEvent::MouseButtonRelease, icon.center(), Qt::RightButton);
    EXPECT_NE(scene.view.selectedIcon(), nullptr);
    scene.mouse(QEvent::MouseButtonRelease, icon.center());
    EXPECT_EQ(scene.recorder.titles, QStringList({"b"}));
}

TEST(PrefPaneIconViewTest, CategoryOrderPutsNamedGroupsFirst)
{
    IconViewScene scene({"x", "y", "z", "w"}, {"C", "B", "A", "B"});
    scene.view.setSortByCategory(true);
    // Named categories come first. The rest follow in the order they first appear here, C before
    // A. Within a category icons go by title, so w comes before y even though y was added first.
    scene.view.setCategorySortOrder(QStringList({"B"}));
    QStringList order;
    for (const auto &group : scene.view.iconListList())
        for (const BRTPrefPaneIcon *icon : group)
            order << icon->category() + ":" + icon->title();
    EXPECT_EQ(order, QStringList({"B:w", "B:y", "C:x", "A:z"}));
    EXPECT_GT(scene.view.captionHeight(), 0.0f);

    // With no order given, categories sort by name: A, B, C.
    scene.view.setCategorySortOrder(std::nullopt); // by name
    EXPECT_EQ(scene.view.iconListList().first().first()->category(), "A");

    qsizetype category = -1, index = -1;
    // Category 1 is now B, whose first icon is w. The hit test reports the category and icon index
    // through its out-parameters.
    const QRectF w = scene.view.imageFrameForIconInCategoryWithIndexAtIndex(1, 0);
    EXPECT_EQ(scene.view.iconAtCategoryIndexIconIndex(w.center(), &category, &index)->title(), "w");
    EXPECT_EQ(std::pair(category, index), std::pair(qsizetype(1), qsizetype(0)));
}

TEST(PrefPaneIconViewTest, ColumnChangesKeepPendingWorkAndZeroColumnsCountAsOne)
{
    IconViewScene scene({"a"});
    EXPECT_EQ(scene.view.frame().width(), 264);
    scene.view.addIcon(new BRTPrefPaneIcon("1", QImage(), "b"));
    // Setting the column count must keep an icon added just before it; both icons are still
    // listed.
    scene.view.setColumns(7);
    EXPECT_EQ(scene.view.iconListList().first().size(), 2);
    // Zero columns are laid out as one column: one column wide, 36 + 12, and two rows tall for the
    // two icons.
    scene.view.setColumns(0);
    EXPECT_EQ(scene.view.frame().width(), 36 + 12);
    EXPECT_EQ(scene.view.frame().height(), qRound(2 * scene.view.iconHeight() + 17));
}

} // namespace

TEST(PrefPaneIconViewTest, ItsWindowTakesTheMouse)
{
    IconViewScene scene({QStringLiteral("General"), QStringLiteral("Colours")});
    // The view is sized to its own frame and shown, and the test waits until the window is exposed
    // before a real press is tried.
    scene.view.resize(scene.view.frame().size());
    scene.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.view));
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&scene.view, "pane icons"), 1);
}
