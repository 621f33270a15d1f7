/*
 * Tests for the action context menu, which holds menu items and pops them up for a view. They also
 * cover two buttons: one that acts on mouse down and picks its image by type, and one that opens a
 * menu below itself on press. popUpPosition finds where a menu appeared by queuing a zero-delay
 * timer that records and closes the active popup while the menu runs. Window gives each test a
 * shown window with a child view at a known place. click sends synthetic left-button events, and
 * Counter counts signal emissions.
 */
#include "tabwright/BRTAppKit/BRTActionContextMenu/BRTActionContextMenu.h"
#include "tabwright/BRTAppKit/BRTContextMenuButton/BRTContextMenuButton.h"
#include "tabwright/BRTAppKit/BRTDelayedPopUpButton/BRTDelayedPopUpButton.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

namespace {

// Runs `show`, which pops a menu up synchronously, and answers where on the
// screen the menu appeared (nothing when no menu appeared).
template<typename Show>
std::optional<QPoint> popUpPosition(Show show)
{
    std::optional<QPoint> position;
    // Queued before show: the popup keeps show from returning until it closes, so the timer fires
    // inside its event loop, notes the popup's top-left and closes it.
    QTimer::singleShot(0, [&position] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            position = popup->geometry().topLeft();
            TestSupport::saveScreenshot(popup->grab(), "context-menu-popup.png");
            popup->close();
        }
    });
    show();
    // Runs the queued timer when show put up no popup, so it cannot fire during a later call.
    QApplication::processEvents();
    return position;
}

struct Window
{
    QWidget window;
    QWidget *view = new QWidget(&window);
    Window()
    {
        window.setGeometry(120, 90, 400, 300);
        view->setGeometry(60, 40, 100, 50);
        window.show();
        // Waits up to 3 seconds for the window to be shown, so tests map positions on a visible
        // window.
        QDeadlineTimer deadline(3000);
        while (!window.isVisible() && !deadline.hasExpired())
            QApplication::processEvents();
    }
};

void click(QWidget *widget, QEvent::Type type, QPoint at = {4, 4})
{
    // The release carries no held buttons, as after a real release; press and move hold the left
    // button.
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Counts the emissions of a signal.
struct Counter
{
    int count = 0;
    template<typename Sender, typename Signal>
    Counter(Sender *sender, Signal signal)
    {
        // The sender is the context, so the connection ends with the sender; the Counter must
        // outlive every emission it counts.
        QObject::connect(sender, signal, sender, [this] { ++count; });
    }
};

} // namespace

TEST(ActionContextMenu, ItemsAreAddedAndRemoved)
{
    BRTActionContextMenu menu;
    menu.removeAllItems(); // empty: nothing happens
    EXPECT_TRUE(menu.menu()->actions().isEmpty());

    menu.addMenuItem(new QAction("Sort"));
    menu.addSeparatorItem();
    menu.addMenuItem(new QAction("Fit Width"));
    // menu() answers a menu holding these items in order, the separator included.
    const auto copy = menu.menu();
    ASSERT_EQ(copy->actions().size(), 3);
    EXPECT_EQ(copy->actions()[0]->text(), "Sort");
    EXPECT_TRUE(copy->actions()[1]->isSeparator());
    EXPECT_EQ(copy->actions()[2]->text(), "Fit Width");

    menu.removeAllItems();
    EXPECT_TRUE(menu.menu()->actions().isEmpty());
}

TEST(ActionContextMenu, MenuAnswersACopyThatActsLikeTheOriginal)
{
    BRTActionContextMenu menu;
    auto *sort = new QAction("Sort");
    sort->setProperty("tag", 4);
    sort->setEnabled(false);
    menu.addMenuItem(sort);
    auto submenu = std::make_unique<QMenu>("More");
    submenu->addAction("Inner");
    auto held = std::make_unique<QMenu>();
    held->addAction(sort);
    held->addMenu(submenu.get());
    sort->setParent(held.get());
    // The held menu becomes the parent of both the action and the submenu before setMenu takes it
    // over.
    submenu.release()->setParent(held.get(), Qt::Popup);
    menu.setMenu(std::move(held));

    auto copy = menu.menu();
    ASSERT_EQ(copy->actions().size(), 2);
    QAction *sortCopy = copy->actions()[0];
    // The copy holds new actions that carry over the enabled state, the tag property and the
    // submenu's items.
    EXPECT_NE(sortCopy, sort);
    EXPECT_FALSE(sortCopy->isEnabled());
    EXPECT_EQ(sortCopy->property("tag").toInt(), 4);
    ASSERT_NE(copy->actions()[1]->menu(), nullptr);
    EXPECT_EQ(copy->actions()[1]->menu()->actions()[0]->text(), "Inner");

    Counter triggered(sort, &QAction::triggered);
    // Triggering the copy reaches the original only while the original is enabled, whatever the
    // copy's own state.
    sortCopy->setEnabled(true);
    sortCopy->trigger();
    EXPECT_EQ(triggered.count, 0) << "the original is disabled";
    sort->setEnabled(true);
    sortCopy->trigger();
    EXPECT_EQ(triggered.count, 1);

    copy->addAction("Added to the copy");
    sortCopy->setText("Changed in the copy");
    // Changes made to a copy do not reach the menu the object holds.
    EXPECT_EQ(menu.menu()->actions().size(), 2);
    EXPECT_EQ(menu.menu()->actions()[0]->text(), "Sort");
}

TEST(ActionContextMenu, PopsUpAtTheGivenWindowPositionOrTheViewCentre)
{
    Window w;
    BRTActionContextMenu menu;
    menu.addMenuItem(new QAction("Sort"));

    const auto atPoint = popUpPosition([&] { menu.showContextMenuForViewAtWindowPosition(w.view, QPointF(30, 25)); });
    ASSERT_TRUE(atPoint.has_value());
    // The point is read in the window's coordinates, not the view's.
    EXPECT_EQ(*atPoint, w.window.mapToGlobal(QPoint(30, 25)));

    const auto atCentre = popUpPosition([&] { menu.showContextMenuForView(w.view); });
    ASSERT_TRUE(atCentre.has_value());
    // Without a point, the menu opens at the view's centre: (60 + 50, 40 + 25) in the window.
    EXPECT_EQ(*atCentre, w.window.mapToGlobal(QPoint(60 + 50, 40 + 25)));

    menu.removeAllItems();
    EXPECT_FALSE(popUpPosition([&] { menu.showContextMenuForView(w.view); }).has_value())
        << "an empty menu shows nothing";
}

TEST(ContextMenuButton, TypeChoosesImageAndBorder)
{
    BRTContextMenuButton button;
    EXPECT_EQ(button.imageName(), "BRTButtonMiniAddAction");
    const struct { int type; const char *image; bool bordered; } cases[] = {
        {0, "BRTButtonMiniAction", true},
        {1, "BRTButtonMiniAddAction", true},
        {2, "BRTButtonMiniAddPlusScrollbar", false},
        {3, "", false},
        {-1, "", false},
    };
    for (const auto &c : cases) {
        button.setType(c.type);
        EXPECT_EQ(button.imageName(), c.image) << c.type;
        EXPECT_EQ(button.icon().isNull(), QString(c.image).isEmpty()) << c.type;
        // Types 3 and -1 give no image and a null icon, so the border and the pixmap are checked
        // only where a name exists.
        if (*c.image) {
            EXPECT_EQ(button.isBordered(), c.bordered) << c.type;
            EXPECT_FALSE(button.icon().pixmap(16, 16).isNull()) << "resource " << c.image;
        }
    }
}

TEST(ContextMenuButton, ActsOnMouseDownOnly)
{
    BRTContextMenuButton button;
    Counter clicked(&button, &QAbstractButton::clicked);
    click(&button, QEvent::MouseButtonPress);
    EXPECT_EQ(clicked.count, 1) << "at once, before release";
    // Moving off the button and releasing emits nothing more and leaves the button up.
    click(&button, QEvent::MouseMove, {40, 40});
    click(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicked.count, 1);
    EXPECT_FALSE(button.isDown());
}

TEST(DelayedPopUpButton, OpensItsMenuUnderItselfOnPress)
{
    Window w;
    BRTDelayedPopUpButton button("Actions", &w.window);
    button.setGeometry(50, 20, 32, 32);
    button.show();
    // The button sits at (50, 20), so (51, 57.5) is one past its left edge and 5.5 below its
    // bottom at 52. The popup lands at y 58.
    EXPECT_EQ(BRTDelayedPopUpButton::menuPositionForFrameInView(button.rect(), &button), QPointF(51, 57.5));

    Counter clicked(&button, &QAbstractButton::clicked);
    click(&button, QEvent::MouseButtonPress);
    click(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicked.count, 1) << "without a menu: a plain button";

    QMenu menu;
    menu.addAction("First");
    button.setMenu(&menu);
    // With a menu set, the press alone opens it below the button.
    const auto position = popUpPosition([&] { click(&button, QEvent::MouseButtonPress); });
    ASSERT_TRUE(position.has_value());
    EXPECT_EQ(*position, w.window.mapToGlobal(QPoint(51, 58)));
    click(&button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicked.count, 1) << "opening the menu sends no action";
}

TEST(ContextMenuButton, ItsWindowTakesTheMouse)
{
    Window w;
    auto *delayed = new BRTDelayedPopUpButton("Actions", &w.window);
    delayed->setGeometry(50, 200, 32, 32);
    auto *button = new BRTContextMenuButton(&w.window);
    button->move(100, 200);
    delayed->show();
    button->show();
    // The helper's count must cover both buttons.
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&w.window, "context menu buttons"), 2);
}
