/*
 * Drives the preferences window controller through sample panes and checks how it creates panes,
 * orders and drags toolbar items, switches panes (hook order and animated resize), keeps a single
 * shared controller, zooms, shows a size grip, remembers its frame and groups the overview by
 * category. Each test builds a fresh TestPreferenceWindowController. The panes and delegate from
 * SamplePanes.h write every hook they receive into paneLog(), and the tests compare that log
 * against exact sequences. SetUp runs first so that the sample view is registered and no stored
 * frame, toolbar order or log entry carries over from an earlier test. Mouse input either goes
 * straight to a widget through sendMouse or is a real on-screen click through ScreenPress.
 */
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPrefPaneIconView.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceToolbar.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"
#include "CapturedMessages.h"
#include "tabwright/platform/ProgrammerError.h"
#include "SamplePanes.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QTest>
#include <QApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QSizeGrip>
#include <QToolBar>
#include <gtest/gtest.h>

#include <algorithm>

using namespace tabwright;

namespace {

// Every controller in these tests shares this autosave name, so the stored frame ("NSWindow Frame
// TestPreferenceWindow") and the toolbar order written by one controller are read back by the next
// one built within the same test.
const QString AutosaveName = QStringLiteral("TestPreferenceWindow");

// Delivers the event synchronously to the widget without going through the window system, so the
// next line can check the result without waiting.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at)
{
    // A release reports no buttons still held, while press and move report the left one. The
    // event's own button is the left one in every case, so a press, moves and a release read as
    // one left-button drag.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class PreferenceWindowTest : public ::testing::Test
{
protected:
    // Views must be registered before any pane is made, because make() builds the view at once.
    // Resetting the defaults drops frames and toolbar orders saved by earlier tests.
    void SetUp() override
    {
        SamplePane::registerViews();
        UserDefaults::standardUserDefaults()->resetAll();
        paneLog().clear();
    }

    // A controller of a window of style 7 with a short pane "A" and a tall
    // pane "Tall", added in that order.
    std::unique_ptr<TestPreferenceWindowController> makeController()
    {
        auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 7);
        controller->addPaneWithIdentifier(SamplePane::make("A"), "A");
        controller->addPaneWithIdentifier(SamplePane::make("Tall", true), "Tall");
        // The log is cleared after the panes are built so that each test sees only the hooks its
        // own steps cause, not the creation entries checked in PanesAreMadeInTwoPhases.
        paneLog().clear();
        return controller;
    }
};

TEST_F(PreferenceWindowTest, PanesAreMadeInTwoPhases)
{
    auto pane = SamplePane::make("A");
    // "view built" comes after "init" and already reads "registered". This shows that init(),
    // which registers that default, runs before the view is built, and that viewDidLoad follows
    // the view.
    EXPECT_EQ(paneLog(), QStringList({"init", "view built, default registered", "viewDidLoad A"}));
    EXPECT_EQ(pane->identifier(), "A");
    EXPECT_EQ(pane->sortOrder(), 0u);
    // The qualified call reaches the base class's view directly, skipping SamplePane's override,
    // which logs and may return null.
    ASSERT_NE(pane->BRTPreferencePanel::mainView(), nullptr);
    EXPECT_EQ(pane->categoryDisplayName(), pane->category());

    try {
        // No view is available under "Missing.nib", so creation throws instead of handing back a
        // pane without a view.
        BRTPreferencePanel::initWithNibNameAndIndentifier<SamplePane>("Missing.nib", "M");
        FAIL() << "no exception";
    } catch (const ProgrammerError &error) {
        EXPECT_EQ(error.name(), "View initialization failed");
        EXPECT_EQ(error.reason(), "Missing.nib: Could not load views resources!");
    }
}

TEST_F(PreferenceWindowTest, AddingOrderIsToolbarOrderAndTheFirstPaneIsShown)
{
    auto controller = makeController();
    // A second pane under an existing identifier is refused, and the first pane stays in place, as
    // the label check shows.
    EXPECT_FALSE(controller->addPaneWithIdentifier(SamplePane::make("Other"), "A"));
    EXPECT_EQ(controller->prefPaneWithIdentifier("A")->label(), "A label");
    EXPECT_EQ(controller->validPrefPaneIdentifiers(), QStringList({"A", "Tall"}));

    BRTWindow *window = controller->window();
    auto *toolbar = window->findChild<BRTPreferenceToolbar *>("BRTPPToolbar");
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"A", "Tall"}));
    EXPECT_TRUE(toolbar->itemWithIdentifier("A")->isChecked());
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("A"));
    EXPECT_EQ(window->windowTitle(), "A label");
    EXPECT_EQ(window->centralWidget(), controller->prefPaneWithIdentifier("A")->mainView());
    // The central widget keeps the 420x160 size the sample view gives itself in
    // SamplePane::registerViews.
    EXPECT_EQ(window->centralWidget()->size(), QSize(420, 160));

    // A pane added once the toolbar stands gets no item.
    EXPECT_TRUE(controller->addPaneWithIdentifier(SamplePane::make("Late"), "Late"));
    // The toolbar items were fixed when window() built the toolbar, so "Late" is stored but has no
    // button.
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"A", "Tall"}));

    RecordingDelegate delegate;
    delegate.refused = "Vetoed";
    // From here on, shouldLoadPreferencePane turns down "Vetoed", so adding it returns false and
    // the pane is not stored at all.
    controller->setDelegate(&delegate);
    EXPECT_FALSE(controller->addPaneWithIdentifier(SamplePane::make("Vetoed"), "Vetoed"));
    EXPECT_EQ(controller->prefPaneWithIdentifier("Vetoed"), nullptr);
}

TEST_F(PreferenceWindowTest, TheBlankFirstContentGoesWhenAPaneIsShown)
{
    // Top-level widgets are recorded before the controller exists, so that the new BRTWindow can
    // be picked out afterwards.
    const QWidgetList before = QApplication::topLevelWidgets();
    auto controller = makeController();
    // makeController has not yet called window(), so this still catches the window's first, blank
    // central widget. QPointer turns null when that widget is deleted.
    QPointer<QWidget> blank;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<BRTWindow *>(widget); window && !before.contains(window))
            blank = window->centralWidget();
    ASSERT_NE(blank, nullptr);
    // The first call to window() shows pane A, which replaces the blank view; the next check
    // expects the blank view to be gone.
    EXPECT_EQ(controller->window()->centralWidget(), controller->prefPaneWithIdentifier("A")->mainView());
    EXPECT_TRUE(blank.isNull()) << "the window's first, blank view is left over";
}

TEST_F(PreferenceWindowTest, SwitchingPanesSendsTheHooksInOrderAndKeepsTheTopEdge)
{
    auto controller = makeController();
    RecordingDelegate delegate;
    controller->setDelegate(&delegate);
    BRTWindow *window = controller->window();
    window->show();
    TestSupport::saveScreenshot(window->grab(), "prefs-1-first-pane.png");
    const QRect before = window->geometry();
    // In front first, as it is when the user reaches its toolbar.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
    // Entries caused by activation, such as panelDidBecomeMain, are cleared so that the switch
    // sequence below can be compared exactly.
    paneLog().clear();

    auto *toolbar = window->findChild<BRTPreferenceToolbar *>();
    // A real on-screen click on the toolbar button, rather than selectPaneWithIdentifier, so the
    // path from the toolbar item is covered.
    ScreenPress::click(toolbar->widgetForAction(toolbar->itemWithIdentifier("Tall")));
    // The new pane's view is fetched first. Then come the old pane's willUnselect, the delegate's
    // and the new pane's willSelect, the delegate's and the old pane's didUnselect, and the new
    // pane's didSelect last.
    EXPECT_EQ(paneLog(), QStringList({"Tall.loadMainView", "Tall.mainView", "A.willUnselect",
                                      "delegate.willSelect Tall", "Tall.willSelect", "delegate.didUnselect A",
                                      "A.didUnselect", "Tall.didSelect"}));
    EXPECT_EQ(window->windowTitle(), "Tall label");
    EXPECT_EQ(window->centralWidget(), controller->prefPaneWithIdentifier("Tall")->mainView());
    EXPECT_TRUE(toolbar->itemWithIdentifier("Tall")->isChecked());
    // The shown window grows in steps, its top-left corner staying put.
    EXPECT_TRUE(controller->isAnimatingResize());
    // Right after the click the animation is still running, so the height has moved by less than
    // the full 160 (320 minus 160) it will reach.
    EXPECT_LT(window->height() - before.height(), 320 - 160);
    QList<int> heights;
    // Records each new height seen while polling, for up to five seconds; at least two distinct,
    // ascending values show a stepped, growing resize.
    EXPECT_TRUE(TestSupport::waitFor([&] {
        if (heights.isEmpty() || heights.last() != window->height())
            heights << window->height();
        EXPECT_EQ(window->geometry().topLeft(), before.topLeft());
        return !controller->isAnimatingResize();
    }, 5000));
    EXPECT_GE(heights.size(), 2) << "the height changed in steps";
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end()));
    EXPECT_EQ(window->geometry().topLeft(), before.topLeft());
    // The final growth is exactly the 160-pixel difference between the two pane views, so the
    // window's chrome around the content keeps its size.
    EXPECT_EQ(window->height() - before.height(), 320 - 160);
    EXPECT_EQ(window->minimumSize(), window->maximumSize()); // style 7 is not resizable
    TestSupport::saveScreenshot(window->grab(), "prefs-2-second-pane.png");

    paneLog().clear();
    // Selecting the pane already shown succeeds without sending a single hook.
    EXPECT_TRUE(controller->selectPaneWithIdentifier("Tall"));
    EXPECT_TRUE(paneLog().isEmpty());
    EXPECT_FALSE(controller->selectPaneWithIdentifier("Nothing"));
}

TEST_F(PreferenceWindowTest, APaneWithoutViewIsRefused)
{
    auto controller = makeController();
    BRTWindow *window = controller->window();
    // From now on, mainView() on Tall logs and returns null.
    static_cast<SamplePane *>(controller->prefPaneWithIdentifier("Tall"))->m_noView = true;
    CapturedMessages messages;
    EXPECT_FALSE(controller->selectPaneWithIdentifier("Tall"));
    // CapturedMessages collects what is logged while it lives; the refusal is reported with the
    // pane's identifier in quotes.
    EXPECT_TRUE(messages.contains("Preference Pane \"Tall\" has no view"));
    EXPECT_EQ(window->windowTitle(), "A label");
    // The refused switch leaves the title and the active pane as they were.
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("A"));
}

// One controller for the process: while one exists the initialisers answer
// none; the first made is the shared one and stays.
TEST_F(PreferenceWindowTest, TheFirstControllerIsSharedAndActivationReachesThePane)
{
    auto controller = makeController();
    EXPECT_EQ(BRTPreferenceWindowController::sharedPreferenceWindowController(), controller.get());
    // The refusal holds whatever name or style mask the initialiser is given.
    EXPECT_EQ(BRTPreferenceWindowController::initWithAutosaveNameWindowStyleMask("Other", 3), nullptr);
    EXPECT_EQ(BRTPreferenceWindowController::initWithAutosaveName("Other"), nullptr);
    EXPECT_EQ(BRTPreferenceWindowController::sharedPreferenceWindowController(), controller.get());

    BRTWindow *window = controller->window();
    window->show();
    window->activateWindow();
    // The window system may take a while to activate the window, so the test waits up to ten
    // seconds for the pane to be told it became main.
    EXPECT_TRUE(TestSupport::waitFor([] { return paneLog().contains("A.panelDidBecomeMain"); }, 10000));
    window->close();

    // With none left, the initialiser makes the shared controller, with its
    // window, for the rest of the process.
    controller.reset();
    BRTPreferenceWindowController *made =
        BRTPreferenceWindowController::initWithAutosaveNameWindowStyleMask("Made", 7);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(BRTPreferenceWindowController::sharedPreferenceWindowController(), made);
    EXPECT_EQ(made->autosaveName(), "Made");
    ASSERT_NE(made->window(), nullptr);
    // The made window carries the style mask passed to the initialiser.
    EXPECT_EQ(made->window()->styleMask(), 7u);
    EXPECT_EQ(BRTPreferenceWindowController::initWithAutosaveName("Again"), nullptr);
}

// The panes can be handed over as a whole: selection then knows only the new
// ones, the toolbar stays as it was built, and the active pane lives on.
TEST_F(PreferenceWindowTest, PanesReplacedAsAWholeKeepTheActiveOne)
{
    auto controller = makeController();
    // window() is called so that pane A is active and shown before the dictionary is swapped.
    controller->window();
    // Copy of the dictionary taken before the swap; it has both panes, and A's entry is the active
    // pane.
    const BRTPreferenceWindowController::PaneDictionary before = controller->prefPanes();
    EXPECT_EQ(QStringList(before.keys()).size(), 2);
    EXPECT_EQ(before.value("A").get(), controller->activePane());

    BRTPreferenceWindowController::PaneDictionary replaced;
    replaced.insert("B", std::shared_ptr<BRTPrefPaneProtocol>(SamplePane::make("B", true)));
    controller->setPrefPanes(replaced);
    replaced.insert("C", std::shared_ptr<BRTPrefPaneProtocol>(SamplePane::make("C")));
    EXPECT_EQ(controller->prefPanes().keys(), QStringList({"B"})) << "the dictionary is the controller's own copy";
    // A can no longer be found by identifier, yet it is still reported as the active pane.
    EXPECT_EQ(controller->prefPaneWithIdentifier("A"), nullptr);
    ASSERT_NE(controller->activePane(), nullptr);
    EXPECT_EQ(controller->activePane()->identifier(), "A"); // still there, still shown
    EXPECT_EQ(controller->window()->centralWidget(), controller->activePane()->mainView());
    // The toolbar keeps the items it was built with, even though neither of them is in the new
    // dictionary.
    EXPECT_EQ(controller->window()->findChild<BRTPreferenceToolbar *>()->itemIdentifiers(),
              QStringList({"A", "Tall"}));

    paneLog().clear();
    EXPECT_TRUE(controller->selectPaneWithIdentifier("B"));
    EXPECT_TRUE(paneLog().contains("A.didUnselect"));
    EXPECT_EQ(controller->activePane()->identifier(), "B");
    // A can no longer be selected, because lookups go through the new dictionary only.
    EXPECT_FALSE(controller->selectPaneWithIdentifier("A"));
}

// A pane's size limits are the whole window's, toolbar included.
TEST_F(PreferenceWindowTest, APanesSizeLimitsAreTheWindows)
{
    auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 15);
    auto pane = SamplePane::make("A");
    pane->m_minSize = QSizeF(300, 150);
    pane->m_maxSize = QSizeF(900, 700);
    controller->addPaneWithIdentifier(std::move(pane), "A");
    BRTWindow *window = controller->window();
    EXPECT_EQ(window->minimumSize(), QSize(300, 150));
    EXPECT_EQ(window->maximumSize(), QSize(900, 700));
    // The starting size comes from the 420x160 content through frameForContentSize, while the
    // pane's limits set the minimum and maximum sizes.
    EXPECT_EQ(window->size(), controller->frameForContentSize(QSizeF(420, 160)).size());
}

TEST_F(PreferenceWindowTest, ADroppedIdentifierMovesItsToolbarItemAndTheOrderIsKept)
{
    // The same builder is run twice, so the second controller differs from the first only in what
    // it reads back under the shared autosave name.
    const auto build = [] {
        auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 7);
        // The configuration pane puts the Show All item in front, which is why the expected order
        // starts with it.
        controller->setUsesConfigurationPane(true);
        for (const QString identifier : {"Fonts", "Cells", "Rules"})
            controller->addPaneWithIdentifier(SamplePane::make(identifier), identifier);
        return controller;
    };
    auto controller = build();
    BRTWindow *window = controller->window();
    window->show();
    QApplication::processEvents();
    auto *toolbar = window->findChild<BRTPreferenceToolbar *>();
    // The drop point is the centre of the Fonts button in toolbar coordinates, the coordinates of
    // events sent to the toolbar.
    const QPoint onFonts = toolbar->widgetForAction(toolbar->itemWithIdentifier("Fonts"))->geometry().center();
    QMimeData data;
    // The payload names the item to move under the toolbar-item identifier type. The toolbar has
    // to accept the enter event before the drop is sent.
    data.setData(ToolbarItemIdentifierPboardType, "Rules");
    QDragEnterEvent enter(onFonts, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(toolbar, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(onFonts, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(toolbar, &drop);
    // Rules dropped on Fonts takes Fonts' place and pushes Fonts and Cells one step to the right.
    const QStringList moved({"BRTPPToolbarShowAll", "Rules", "Fonts", "Cells"});
    EXPECT_EQ(toolbar->itemIdentifiers(), moved);

    // The first controller is ended before the rebuild, so the second one starts from nothing but
    // the stored order.
    controller.reset();
    auto again = build();
    EXPECT_EQ(again->window()->findChild<BRTPreferenceToolbar *>()->itemIdentifiers(), moved);
}

// With the overview item the toolbar is customised by dragging its items at
// any time: an item dragged along the toolbar lands where it is let go, never
// before the first movable place (after Show All and its separator), and the
// order is kept; a click still selects. Without it nothing moves.
TEST_F(PreferenceWindowTest, ToolbarItemsAreDraggedIntoPlaceFromTheThirdOn)
{
    const auto build = [](bool configurable) {
        auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 7);
        controller->setUsesConfigurationPane(configurable);
        for (const QString identifier : {"Fonts", "Cells", "Rules"})
            controller->addPaneWithIdentifier(SamplePane::make(identifier), identifier);
        return controller;
    };
    // Presses at the button's centre, moves halfway and then onto the target, and releases there.
    // Every event goes to the pressed button, so the target is mapped from toolbar coordinates
    // into the button's.
    const auto drag = [](BRTPreferenceToolbar *toolbar, const QString &item, const QPoint &to) {
        QWidget *button = toolbar->widgetForAction(toolbar->itemWithIdentifier(item));
        const QPoint from = button->rect().center();
        sendMouse(button, QEvent::MouseButtonPress, from);
        const QPoint target = button->mapFrom(toolbar, to);
        sendMouse(button, QEvent::MouseMove, (from + target) / 2);
        sendMouse(button, QEvent::MouseMove, target);
        sendMouse(button, QEvent::MouseButtonRelease, target);
    };
    const auto centreOf = [](BRTPreferenceToolbar *toolbar, const QString &item) {
        return toolbar->widgetForAction(toolbar->itemWithIdentifier(item))->geometry().center();
    };

    auto controller = build(true);
    BRTWindow *window = controller->window();
    window->show();
    QApplication::processEvents();
    auto *toolbar = window->findChild<BRTPreferenceToolbar *>();
    EXPECT_TRUE(toolbar->customizesAlwaysOnClickAndDrag());
    EXPECT_EQ(toolbar->firstMoveableItemIndex(), 2);
    const QString showAll = BRTPPToolbarShowAllIdentifier;
    // Each case starts from the order the one before left. Rules onto Fonts gives Show All, Rules,
    // Fonts, Cells. Rules past the end moves it last. Cells dropped on Show All lands at index 2,
    // ahead of Fonts. Dragging Show All changes nothing.
    const struct
    {
        const char *item;
        const char *onto; // null: past the last item
        QStringList order;
    } cases[] = {
        {"Rules", "Fonts", {showAll, "Rules", "Fonts", "Cells"}},
        {"Rules", nullptr, {showAll, "Fonts", "Cells", "Rules"}},
        {"Cells", "BRTPPToolbarShowAll", {showAll, "Cells", "Fonts", "Rules"}}, // not before the first movable place
        {"BRTPPToolbarShowAll", nullptr, {showAll, "Cells", "Fonts", "Rules"}}, // Show All does not move
    };
    for (const auto &c : cases) {
        // The last action's widget is looked up again on each round, because every drag may change
        // which item is last.
        const QWidget *last = toolbar->widgetForAction(toolbar->actions().constLast());
        // The past-the-end target lies one button width to the right of the last widget's centre.
        const QPoint to = c.onto ? centreOf(toolbar, c.onto) : last->geometry().center() + QPoint(last->width(), 0);
        drag(toolbar, c.item, to);
        EXPECT_EQ(toolbar->itemIdentifiers(), c.order) << c.item << " onto " << (c.onto ? c.onto : "the end");
    }
    // Show All comes first: the overview shows, and no drag selected a pane.
    EXPECT_EQ(controller->activePane(), nullptr);
    // The overview is still the central widget, since no drag selected a pane.
    EXPECT_EQ(window->centralWidget(), controller->iconView());

    // A click without moving selects.
    QWidget *rules = toolbar->widgetForAction(toolbar->itemWithIdentifier("Rules"));
    // A press and release at the same point, with no move in between, count as a click.
    sendMouse(rules, QEvent::MouseButtonPress, rules->rect().center());
    sendMouse(rules, QEvent::MouseButtonRelease, rules->rect().center());
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("Rules"));

    controller.reset();
    // A new controller under the same name comes back with the order left by the last case.
    EXPECT_EQ(build(true)->window()->findChild<BRTPreferenceToolbar *>()->itemIdentifiers(),
              QStringList({showAll, "Cells", "Fonts", "Rules"}));

    // Without the configuration pane there is no Show All item, and the same drag leaves the order
    // as the panes were added.
    auto fixed = build(false);
    fixed->window()->show();
    QApplication::processEvents();
    auto *fixedToolbar = fixed->window()->findChild<BRTPreferenceToolbar *>();
    EXPECT_FALSE(fixedToolbar->allowsUserCustomization());
    EXPECT_FALSE(fixedToolbar->customizesAlwaysOnClickAndDrag());
    drag(fixedToolbar, "Rules", centreOf(fixedToolbar, "Fonts"));
    EXPECT_EQ(fixedToolbar->itemIdentifiers(), QStringList({"Fonts", "Cells", "Rules"}));
}

TEST_F(PreferenceWindowTest, ClosingAndQuittingUnselectButKeepThePane)
{
    auto controller = makeController();
    BRTWindow *window = controller->window();
    window->show();
    paneLog().clear();
    // Ctrl+W closes the window.
    TestSupport::pressKey(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    // Closing sends the active pane only the unselect pair; the pane still counts as active
    // afterwards.
    EXPECT_EQ(paneLog(), QStringList({"A.willUnselect", "A.didUnselect"}));
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("A"));
}

// Zooming a resizable window (the title bar's maximise button) takes it to
// the frame the active pane's standard size asks for, not the whole screen,
// and zooming again brings the user's frame back; with a pane that gives no
// standard size, the window stays as it is.
TEST_F(PreferenceWindowTest, ZoomingTakesTheActivePanesStandardSize)
{
    auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 15);
    auto pane = SamplePane::make("A");
    pane->m_standardSize = QSizeF(500, 260);
    controller->addPaneWithIdentifier(std::move(pane), "A");
    controller->addPaneWithIdentifier(SamplePane::make("Tall", true), "Tall");
    BRTWindow *window = controller->window();
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    const QRect user = window->geometry();
    // The frame around A's 500x260 standard size.
    const QRect standard = controller->frameForContentSize(QSizeF(500, 260));
    // If the two frames were equal, zooming in and back out could not be told apart, so the test
    // stops here.
    ASSERT_NE(standard, user);
    EXPECT_EQ(controller->windowWillUseStandardFrame(), standard);

    // A maximise request goes through the window state. The wait succeeds only when the window
    // ends up unmaximised at exactly the expected frame, meaning the request was turned into a
    // zoom.
    const auto zoomAndWait = [window](const QRect &expected) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return TestSupport::waitFor([&] { return !window->isMaximized() && window->geometry() == expected; }, 2000);
    };
    EXPECT_TRUE(zoomAndWait(standard)) << "zoomed to " << window->geometry().width() << "x"
                                       << window->geometry().height();
    EXPECT_EQ(window->centralWidget()->size(), QSize(500, 260));
    TestSupport::saveScreenshot(window->grab(), "prefs-4-zoomed.png");
    EXPECT_TRUE(zoomAndWait(user));

    // Tall gives no standard size (respondsTo answers false), so the standard frame is its current
    // frame and zooming leaves the window where it is.
    controller->selectPaneWithIdentifier("Tall");
    const QRect tall = window->geometry();
    EXPECT_EQ(controller->windowWillUseStandardFrame(), tall);
    EXPECT_TRUE(zoomAndWait(tall));
    // The window was not stretched to the screen's available area.
    EXPECT_NE(window->size(), window->screen()->availableGeometry().size());
}

// setCanResize shows or hides the size grip in the window's bottom right
// corner, which resizes the window when dragged.
TEST_F(PreferenceWindowTest, CanResizeShowsTheSizeGrip)
{
    auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 15);
    controller->addPaneWithIdentifier(SamplePane::make("A"), "A");
    BRTWindow *window = controller->window();
    window->show();
    QApplication::processEvents();
    // The grip exists while hidden; only its visibility follows setCanResize.
    auto *grip = window->findChild<QSizeGrip *>();
    ASSERT_NE(grip, nullptr);
    EXPECT_FALSE(window->canResize());
    EXPECT_FALSE(grip->isVisible());
    const QImage without = window->grab().toImage();

    window->setCanResize(true);
    EXPECT_TRUE(window->canResize());
    EXPECT_TRUE(grip->isVisible());
    EXPECT_EQ(grip->geometry().bottomRight(), window->rect().bottomRight());
    const QImage with = window->grab().toImage();
    TestSupport::saveScreenshot(window->grab(), "prefs-5-size-grip.png");
    // The grip's area differs between grabs taken with and without it, so the grip is actually
    // drawn, not just flagged visible.
    EXPECT_NE(with.copy(grip->geometry()), without.copy(grip->geometry()));

    const QSize before = window->size();
    const QPoint from = grip->rect().center();
    // Dragging the grip by (40, 30) grows the window by exactly that amount, and the grip follows
    // the bottom-right corner.
    sendMouse(grip, QEvent::MouseButtonPress, from);
    sendMouse(grip, QEvent::MouseMove, from + QPoint(40, 30));
    sendMouse(grip, QEvent::MouseButtonRelease, from + QPoint(40, 30));
    QApplication::processEvents();
    EXPECT_EQ(window->size(), before + QSize(40, 30));
    EXPECT_EQ(grip->geometry().bottomRight(), window->rect().bottomRight());

    window->setCanResize(false);
    EXPECT_FALSE(window->canResize());
    EXPECT_FALSE(grip->isVisible());
}

TEST_F(PreferenceWindowTest, TheRememberedTopLeftCornerIsKept)
{
    // Stored frame whose first two fields are the top-left (100, 200), as the next check shows.
    UserDefaults::standardUserDefaults()->setObjectForKey("100 200 400 300 0 0 800 600",
                                                          "NSWindow Frame " + AutosaveName);
    auto controller = makeController();
    BRTWindow *window = controller->window();
    EXPECT_EQ(window->geometry().topLeft(), QPoint(100, 200));
    // The pane's own 160 decides the content height, whatever the stored value's other fields
    // hold.
    EXPECT_EQ(window->centralWidget()->height(), 160);

    // Moving writes the place down; a new window comes back there.
    window->show();
    // Moving the shown window writes its new top-left into the same key, as the first two fields.
    window->move(130, 140);
    QCoreApplication::processEvents();
    const QStringList saved =
        UserDefaults::standardUserDefaults()->stringForKey("NSWindow Frame " + AutosaveName).split(' ');
    ASSERT_GE(saved.size(), 4);
    EXPECT_EQ(QPoint(saved[0].toInt(), saved[1].toInt()), window->geometry().topLeft());
    const QPoint place = window->geometry().topLeft();
    controller.reset();
    // A new controller under the same name opens at the written place.
    auto again = makeController();
    EXPECT_EQ(again->window()->geometry().topLeft(), place);
}

TEST_F(PreferenceWindowTest, AnUnusableRememberedFrameCentresTheWindow)
{
    // Three unusable values: too few fields, a corner far off any screen, and non-numbers. Each
    // must lead to a centred window.
    for (const QString &value : {QString("100 200 400"), QString("-9000 -9000 400 300"), QString("a b c d")}) {
        UserDefaults::standardUserDefaults()->setObjectForKey(value, "NSWindow Frame " + AutosaveName);
        auto controller = makeController();
        BRTWindow *window = controller->window();
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        // Up to two pixels of slack allow for rounding when the window is centred.
        EXPECT_LE((window->geometry().center() - centre).manhattanLength(), 2) << value.toStdString();
    }
}

TEST_F(PreferenceWindowTest, TheOverviewShowsAllPanesByCategory)
{
    auto controller = std::make_unique<TestPreferenceWindowController>(AutosaveName, 7);
    controller->setUsesConfigurationPane(true);
    RecordingDelegate delegate;
    // Category display names come from the delegate, and they decide the order of the overview's
    // groups.
    delegate.names = {{"general", "General settings"}, {"colours", "Colours"}};
    controller->setDelegate(&delegate);
    const QList<std::pair<QString, QString>> panes = {
        {"Fonts", "general"}, {"Cells", "colours"}, {"Startup", "general"}, {"Rules", "colours"}};
    for (const auto &[identifier, category] : panes) {
        // The colours panes are tall, which gives their icons the blue that the pressed-pixel
        // check starts from.
        auto pane = SamplePane::make(identifier, category == "colours");
        pane->setCategory(category);
        controller->addPaneWithIdentifier(std::move(pane), identifier);
    }
    // Sorting by category regroups the overview only; the toolbar below keeps the adding order
    // after Show All.
    controller->setSortByCategory(true);
    BRTWindow *window = controller->window();
    auto *toolbar = window->findChild<BRTPreferenceToolbar *>();
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"BRTPPToolbarShowAll", "Fonts", "Cells", "Startup", "Rules"}));
    EXPECT_TRUE(toolbar->allowsUserCustomization());
    // With the configuration pane the window opens on the overview, titled "Preferences", with no
    // active pane.
    EXPECT_EQ(window->centralWidget(), controller->iconView());
    EXPECT_EQ(window->windowTitle(), "Preferences");
    EXPECT_EQ(controller->activePane(), nullptr);

    BRTPrefPaneIconView *overview = controller->iconView();
    const auto groups = overview->iconListList();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].first()->category(), "colours"); // "Colours" before "General settings"
    // Two groups of one row each, with their captions.
    EXPECT_EQ(window->centralWidget()->height(),
              qRound(2 * overview->iconHeight() + 11 + (overview->captionHeight() + 6) * 2));

    window->show();
    // Index (0, 1) is the second icon of the first group. The colours group holds Cells and then
    // Rules, so this is Rules.
    const QPointF onRules = overview->imageFrameForIconInCategoryWithIndexAtIndex(0, 1).center();
    // The press only selects the icon; the pane switch waits for the release.
    sendMouse(overview, QEvent::MouseButtonPress, onRules.toPoint());
    EXPECT_EQ(overview->selectedIcon()->title(), "Rules label");
    TestSupport::saveScreenshot(window->grab(), "prefs-3-overview-pressed.png");
    const QImage pressed = overview->grab().toImage();
    const QPoint pixel = overview->imageFrameForIconInCategoryWithIndexAtIndex(0, 1).center().toPoint();
    // (40, 90, 200) less 77 on every channel, to no less than 0.
    EXPECT_EQ(pressed.pixelColor(pixel), QColor(0, 13, 123));
    sendMouse(overview, QEvent::MouseButtonRelease, onRules.toPoint());
    EXPECT_EQ(controller->activePane(), controller->prefPaneWithIdentifier("Rules"));
    EXPECT_EQ(window->windowTitle(), "Rules label");

    // selectIconViewPane puts the overview back as the central widget.
    EXPECT_TRUE(controller->selectIconViewPane());
    EXPECT_EQ(window->centralWidget(), overview);
}

} // namespace

// The window with each pane: its toolbar's pane buttons and the pane.
TEST_F(PreferenceWindowTest, ItsWindowTakesTheMouseWithEachPane)
{
    auto controller = makeController();
    BRTWindow *window = controller->window();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Each pane is selected, then the test waits for the resize animation to end so the window is
    // still before its on-screen mouse check.
    for (const char *pane : {"A", "Tall"}) {
        ASSERT_TRUE(controller->selectPaneWithIdentifier(QString::fromLatin1(pane)));
        ASSERT_TRUE(TestSupport::waitFor([&] { return !controller->isAnimatingResize(); }, 5000));
        // The helper's count for this window must be at least 2.
        EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(window, QStringLiteral("preferences: ") + pane), 2);
    }
    window->close();
}
