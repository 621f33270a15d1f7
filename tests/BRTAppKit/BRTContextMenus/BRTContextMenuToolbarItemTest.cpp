/*
 * Google Test cases with Qt widgets for the context-menu toolbar item, the grey background
 * window's colour, the view controller's load hooks, and a drawing check of the context-menu
 * widgets. The toolbar item tests cover image sizes per toolbar icon size, enabling through a
 * toolbar delegate or a target, and sharing of one menu. Small QObject classes act as delegates
 * and action targets; their Q_INVOKABLE methods can be found by name, and are attached through the
 * toolbar's dynamic "delegate" property or through setTarget and setAction. ToolbarFixture builds
 * a toolbar holding one item with a 48-point image; each toolbar test changes some state and then
 * calls validate() before reading the item.
 */
#include "tabwright/BRTAppKit/BRTContainerBox/BRTContainerBox.h"
#include "tabwright/BRTAppKit/BRTContextMenuButton/BRTContextMenuButton.h"
#include "ScreenPress.h"
#include "tabwright/BRTAppKit/BRTContextMenuToolbarItem/BRTContextMenuToolbarItem.h"
#include "tabwright/BRTAppKit/BRTDelayedPopUpButton/BRTDelayedPopUpButton.h"
#include "tabwright/BRTAppKit/BRTGreyBackgroundWindow/BRTGreyBackgroundWindow.h"
#include "tabwright/BRTAppKit/BRTViewController/BRTViewController.h"
#include "tabwright/platform/SystemColors.h"
#include "TestSupport.h"

#include <QTest>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolBar>
#include <gtest/gtest.h>

#include <memory>

namespace {

// 48 is larger than both icon sizes used below, so the 32- and 24-point images the tests check can
// only come from scaling this square down.
QImage squareImage(QColor colour)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A toolbar delegate answering only validateToolbarItem.
class ToolbarItemValidator : public QObject
{
    Q_OBJECT
public:
    // Read by validateToolbarItem; validateUserInterfaceItem answers the opposite, so the item's
    // enabled state shows which of the two methods it consulted.
    bool answer = false;
    Q_INVOKABLE bool validateToolbarItem(QAction *) { return answer; }
    Q_INVOKABLE bool validateUserInterfaceItem(QAction *) { return !answer; }
};

// A toolbar delegate answering only validateUserInterfaceItem.
class InterfaceItemValidator : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE bool validateUserInterfaceItem(QAction *) { return false; }
};

// An action target.
class Target : public QObject
{
    Q_OBJECT
public:
    // Set to whatever object invoked showActions, so a test can check that the item passed itself
    // as the sender.
    QObject *sender = nullptr;
    Q_INVOKABLE void showActions(QObject *from) { sender = from; }
};

struct ToolbarFixture
{
    // The toolbar is declared before the item pointer, so it already exists when the item is
    // created with it as parent, and destroying the toolbar then deletes the item.
    QToolBar toolbar;
    BRTContextMenuToolbarItem *item = new BRTContextMenuToolbarItem("actions", &toolbar);
    ToolbarFixture()
    {
        item->setImage(squareImage(Qt::darkBlue));
        toolbar.addAction(item);
    }
};

} // namespace

TEST(ContextMenuToolbarItem, ShowsTheImageThatFitsTheToolbarSize)
{
    ToolbarFixture f;
    // Before any validation the item offers a 32-point regular image and a 24-point small one, and
    // its popup cell is 32 square.
    EXPECT_EQ(f.item->regularImage().size(), QSize(32, 32));
    EXPECT_EQ(f.item->smallImage().size(), QSize(24, 24));
    EXPECT_EQ(f.item->popupCell()->size(), QSize(32, 32));

    f.toolbar.setIconSize(QSize(24, 24));
    // validate() picks the image for the toolbar's current icon size, so each check reads the
    // image only after calling it.
    f.item->validate();
    EXPECT_EQ(f.item->image().size(), QSize(24, 24));
    f.toolbar.setIconSize(QSize(32, 32));
    f.item->validate();
    EXPECT_EQ(f.item->image().size(), QSize(32, 32));
}

TEST(ContextMenuToolbarItem, IsEnabledByTheToolbarDelegateOrItsTarget)
{
    ToolbarFixture f;
    InterfaceItemValidator interfaceOnly;
    ToolbarItemValidator both;
    QObject silent;
    Target target;

    // "validateToolbarItem wins" appears twice so that both answers are tried; since the other
    // method answers the opposite, either row fails if the item asked validateUserInterfaceItem
    // instead.
    const struct { QObject *delegate; bool answer; bool expected; const char *what; } cases[] = {
        {&silent, false, true, "a delegate with neither method leaves the item enabled"},
        {&both, false, false, "validateToolbarItem wins"},
        {&both, true, true, "validateToolbarItem wins"},
        {&interfaceOnly, false, false, "else validateUserInterfaceItem"},
    };
    for (const auto &c : cases) {
        // Starting each case from the opposite of the expected state means a case passes only if
        // validate() actually changed isEnabled.
        f.item->setEnabled(!c.expected);
        both.answer = c.answer;
        f.toolbar.setProperty("delegate", QVariant::fromValue<QObject *>(c.delegate));
        f.item->validate();
        EXPECT_EQ(f.item->isEnabled(), c.expected) << c.what;
    }

    // Without a delegate, the target decides by having the action.
    f.toolbar.setProperty("delegate", QVariant());
    f.item->setTarget(&target);
    // Target has no hideActions method, so validation disables the item; naming showActions, which
    // it does have, enables it.
    f.item->setAction("hideActions");
    f.item->validate();
    EXPECT_FALSE(f.item->isEnabled());
    f.item->setAction("showActions");
    f.item->validate();
    EXPECT_TRUE(f.item->isEnabled());

    f.toolbar.show();
    QTest::qWaitForWindowExposed(&f.toolbar);
    ScreenPress::click(f.item->popupCell());
    EXPECT_EQ(target.sender, f.item) << "the action goes to the target with the item as sender";
}

TEST(ContextMenuToolbarItem, MenuGoesToTheButtonAndTheMenuForm)
{
    ToolbarFixture f;
    f.item->setLabel("Actions");
    f.item->setToolTip("More actions");
    QMenu menu;
    menu.addAction("First");
    // One menu is expected in three places: on the item, on its popup cell, and on the menu-form
    // action. That action also takes the item's label as its text, and the tool tip goes to the
    // popup cell.
    f.item->setMenu(&menu);
    EXPECT_EQ(f.item->menu(), &menu);
    EXPECT_EQ(f.item->popupCell()->menu(), &menu);
    ASSERT_NE(f.item->menuFormRepresentation(), nullptr);
    EXPECT_EQ(f.item->menuFormRepresentation()->text(), "Actions");
    EXPECT_EQ(f.item->menuFormRepresentation()->menu(), &menu);
    EXPECT_EQ(f.item->popupCell()->toolTip(), "More actions");
}

// The control highlight is one colour wherever it is asked for: the grey
// window, a container box's background and a pressed themed control.
TEST(GreyBackgroundWindow, FillsWithTheControlHighlightGrey)
{
    BRTGreyBackgroundWindow window;
    window.resize(60, 40);
    const QColor grey = systemColor(SystemColor::ControlHighlight);
    const QPalette palette = QGuiApplication::palette();
    // If the palette gave Midlight and Light the same colour, matching Midlight below would not
    // show which role the control highlight uses.
    ASSERT_NE(palette.color(QPalette::Midlight), palette.color(QPalette::Light));
    EXPECT_EQ(grey, palette.color(QPalette::Midlight));
    EXPECT_NE(grey, systemColor(SystemColor::ControlBackground));
    EXPECT_EQ(window.palette().color(QPalette::Window), grey);
    // Samples the middle of the 60 x 40 window and compares RGB only, so alpha plays no part.
    EXPECT_EQ(window.grab().toImage().pixelColor(30, 20).rgb(), grey.rgb());
    EXPECT_EQ(BRTContainerBox(QRect(0, 0, 10, 10)).backgroundColor(), grey);
}

TEST(ViewController, LoadsTheViewOnceBetweenItsHooks)
{
    // Records each hook in order; createView still calls the base class so that a real widget
    // comes back.
    struct Recorder : BRTViewController
    {
        QStringList steps;
        void viewWillLoad() override { steps << "will"; }
        QWidget *createView() override
        {
            steps << "create";
            return BRTViewController::createView();
        }
        void viewDidLoad() override { steps << (isViewLoaded() ? "did, loaded" : "did, not loaded"); }
    } controller;
    EXPECT_FALSE(controller.isViewLoaded());
    QWidget *view = controller.view();
    // A second view() call must return the same widget, and the step list shows the hooks ran only
    // once.
    EXPECT_EQ(controller.view(), view);
    EXPECT_EQ(controller.steps, QStringList({"will", "create", "did, loaded"}));
}

// Builds the buttons and the toolbar item in a grey window and checks that
// they draw; the picture is kept when there is a screenshot folder.
TEST(ContextMenuWidgets, Draw)
{
    BRTGreyBackgroundWindow window;
    auto *layout = new QHBoxLayout(&window);
    for (int type : {0, 1, 2, 3}) {
        auto *button = new BRTContextMenuButton(&window);
        button->setType(type);
        layout->addWidget(button);
    }
    auto *popUp = new BRTDelayedPopUpButton("Actions", &window);
    QMenu menu;
    menu.addAction("First");
    popUp->setMenu(&menu);
    layout->addWidget(popUp);
    auto *toolbar = new QToolBar(&window);
    auto *item = new BRTContextMenuToolbarItem("actions", toolbar);
    QImage image = squareImage(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(40, 90, 160));
        painter.setPen(Qt::NoPen);
        // The disc's colour (40, 90, 160) is what the blue count at the end looks for inside the
        // toolbar.
        painter.drawEllipse(QRectF(6, 6, 36, 36));
    }
    item->setImage(image);
    toolbar->addAction(item);
    toolbar->setIconSize(QSize(32, 32));
    layout->addWidget(toolbar);
    window.resize(320, 60);
    window.show();
    // Processing events lets layout and painting happen before the window is grabbed.
    QApplication::processEvents();

    const QImage picture = window.grab().toImage();
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(picture), "context-menu-widgets.png"));
    EXPECT_TRUE(TestSupport::saveScreenshot(QPixmap::fromImage(picture.scaled(picture.size() * 3)),
                                            "context-menu-widgets-x3.png"));

    // The dark glyphs of the first button and the blue of the toolbar image.
    auto countPixels = [&](const QRect &area, auto predicate) {
        // Bounds are inclusive because QRect's right() and bottom() name the last column and row.
        // The areas are widget geometries relative to the window, which match the coordinates of
        // the grabbed picture.
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += predicate(picture.pixelColor(x, y)) ? 1 : 0;
        return count;
    };
    const QRect firstButton = layout->itemAt(0)->widget()->geometry();
    // Counts pixels with a value under 100; more than 20 of them show the first button drew dark
    // glyphs on the grey.
    EXPECT_GT(countPixels(firstButton, [](QColor c) { return c.value() < 100; }), 20);
    const QRect toolbarArea = toolbar->geometry();
    // Blue over 140 with red under 80 fits the disc's colour but not an even grey; more than 300
    // such pixels show the image was drawn.
    EXPECT_GT(countPixels(toolbarArea, [](QColor c) { return c.blue() > 140 && c.red() < 80; }), 300);
}

#include "BRTContextMenuToolbarItemTest.moc"
