#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitSubview.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitView.h"
#include "tabwright/BRTAppKit/BRTSplitView/BRTSplitViewController.h"
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbar.h"
#include "tabwright/platform/NotificationCenter.h"

#include "TestSupport.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tabwright;

namespace {

BRTSplitViewToolbarButton *buttonOfWidth(int width, int align)
{
    auto *button = new BRTSplitViewToolbarButton;
    button->setToolbarButtonWidth(width);
    button->setToolbarButtonAlign(align);
    return button;
}

QList<int> buttonXs(const BRTSplitViewToolbar &bar)
{
    QList<int> xs;
    for (const BRTSplitViewToolbarButton *button : bar.items())
        xs.append(button->x());
    return xs;
}

// A bar 200 x 24 filling a window that is not shown yet.
struct BarInWindow
{
    BarInWindow()
    {
        window.resize(200, 24);
        bar = new BRTSplitViewToolbar(&window);
        bar->resize(200, 24);
    }
    QWidget window;
    BRTSplitViewToolbar *bar = nullptr;
};

// Two panes side by side, 200 + 6 + 200, the first with a text and a toolbar
// whose grip sits at its right end.
struct PanesWithToolbar
{
    explicit PanesWithToolbar(Qt::Orientation orientation = Qt::Horizontal, int toolbarPane = 0)
    {
        splitView = new BRTSplitView(orientation, &window);
        splitView->setHandleWidth(6);
        splitView->setDelegate(&controller);
        for (auto *&pane : panes) {
            pane = new BRTSplitSubview;
            splitView->addWidget(pane);
        }
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(splitView);
        window.resize(orientation == Qt::Horizontal ? QSize(406, 160) : QSize(160, 406));
        window.show();
        splitView->setSizes({200, 200});
        content = new QLabel(QStringLiteral("Sources"), panes[toolbarPane]);
        content->setAutoFillBackground(true);
        content->setGeometry(panes[toolbarPane]->rect());
        content->show();
        bar = panes[toolbarPane]->installToolbar();
        for (int image : {BRTSplitViewToolbarButton::Add, BRTSplitViewToolbarButton::Remove,
                          BRTSplitViewToolbarButton::Action}) {
            auto *button = new BRTSplitViewToolbarButton;
            button->setToolbarButtonImage(image);
            bar->addItem(button);
        }
        bar->setDrawDraggingButton(true);
        bar->recalculateItemPositions();
    }

    QWidget window;
    BRTSplitViewController controller;
    BRTSplitView *splitView = nullptr;
    BRTSplitSubview *panes[2] = {};
    QLabel *content = nullptr;
    BRTSplitViewToolbar *bar = nullptr;
};

} // namespace

TEST(BRTSplitViewToolbar, ButtonWidthRule)
{
    const struct {
        double image, title, minimum, width;
    } cases[] = {
        {16, 0, 28, 36}, {16, 40, 28, 86}, {0, 40, 28, 60}, {0, 0, 28, 28}, {16, 0, 50, 50}, {0, 0, 12, 12},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BRTSplitViewToolbarButton::widthForContent(c.image, c.title, c.minimum), c.width)
            << c.image << " " << c.title << " " << c.minimum;

    BRTSplitViewToolbar bar;
    auto *button = new BRTSplitViewToolbarButton;
    button->setToolbarButtonImage(BRTSplitViewToolbarButton::Add);
    bar.addItem(button);
    EXPECT_EQ(button->size(), QSize(36, 23));
    button->setToolbarButtonImage(99); // an unknown number keeps the picture
    EXPECT_EQ(button->toolbarButtonImage(), 99);
    EXPECT_FALSE(button->image().isNull());
}

TEST(BRTSplitViewToolbar, ThirteenDistinctPictures)
{
    BRTSplitViewToolbar bar;
    bar.resize(13 * 37, 24);
    QSet<QByteArray> pictures;
    for (int number = 1; number <= 13; ++number) {
        auto *button = new BRTSplitViewToolbarButton;
        button->setToolbarButtonImage(number);
        ASSERT_EQ(button->image().size(), QSize(16, 16)) << number;
        pictures.insert(QByteArray(reinterpret_cast<const char *>(button->image().constBits()),
                                   button->image().sizeInBytes()));
        bar.addItem(button);
    }
    EXPECT_EQ(pictures.size(), 13);
    // A titled button: picture, title and 10 pixels around each.
    auto *titled = new BRTSplitViewToolbarButton;
    titled->setToolbarButtonImage(BRTSplitViewToolbarButton::Share);
    titled->setText(QStringLiteral("Share"));
    const double title = QFontMetricsF(BRTSplitViewToolbarButton::titleFont()).horizontalAdvance("Share");
    EXPECT_EQ(titled->widthInToolbar(), int(std::ceil(16 + 30 + title)));
    bar.resize(bar.width() + titled->widthInToolbar() + 1, 24);
    bar.addItem(titled);
    bar.recalculateItemPositions();
    const QImage shot = bar.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(shot.scaled(shot.size() * 2)),
                                QStringLiteral("splitview-toolbar-images.png"));

    // On the bar each picture shows inside its button, and the title beside
    // the last one: pixels well darker than the bezel left of them.
    const auto inkIn = [&](const QRect &area, int bezelX) {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ink += qRed(shot.pixel(x, y)) < qRed(shot.pixel(bezelX, y)) - 40 ? 1 : 0;
        return ink;
    };
    for (BRTSplitViewToolbarButton *button : bar.items()) {
        const QRect picture = button->cell()
                                  .imageRect(button->image(), button->size(), !button->text().isEmpty())
                                  .translated(button->pos());
        EXPECT_GT(inkIn(picture, button->x() + 2), 5) << button->toolbarButtonImage();
    }
    const QRect picture = titled->cell().imageRect(titled->image(), titled->size(), true).translated(titled->pos());
    EXPECT_GT(inkIn(QRect(QPoint(picture.right() + 1, picture.top()), titled->geometry().bottomRight()), titled->x() + 2),
              20);
}

TEST(BRTSplitViewToolbar, LaysButtonsOutWithDelimiterOffsets)
{
    using B = BRTSplitViewToolbarButton;
    const struct {
        const char *name;
        int contentAlign;
        bool delimiters;
        int anchoredEdge;
        QList<std::pair<int, int>> buttons; // width, alignment
        QList<int> xs;
        QList<int> offsets;
        int y;
    } cases[] = {
        {"two left", 0, true, 1, {{36, B::AlignLeft}, {28, B::AlignLeft}}, {0, 37}, {36, 65}, 1},
        {"left and right", 0, true, 1, {{36, B::AlignLeft}, {28, B::AlignRight}}, {0, 172}, {36, 171}, 1},
        {"centred", 1, true, 1, {{30, B::AlignLeft}, {28, B::AlignRight}}, {70, 101}, {69, 100, 129}, 1},
        {"no delimiters", 0, false, 1, {{36, B::AlignLeft}, {28, B::AlignLeft}}, {0, 36}, {36, 64}, 1},
        {"top edge", 0, true, 2, {{36, B::AlignLeft}}, {0}, {36}, 0},
    };
    for (const auto &c : cases) {
        BRTSplitViewToolbar bar;
        bar.resize(200, 24);
        bar.setContentAlign(c.contentAlign);
        bar.setItemDelimiterEnabled(c.delimiters);
        bar.setAnchoredEdge(c.anchoredEdge);
        for (const auto &[width, align] : c.buttons)
            bar.addItem(buttonOfWidth(width, align));
        bar.recalculateItemPositions();
        EXPECT_EQ(buttonXs(bar), c.xs) << c.name;
        EXPECT_EQ(bar.delimiterOffsets(), c.offsets) << c.name;
        EXPECT_EQ(bar.items().first()->y(), c.y) << c.name;
        EXPECT_EQ(bar.items().first()->height(), 23) << c.name;
    }
}

// Adding or removing a button lays nothing out: the client lays the bar out
// once its buttons are in.
TEST(BRTSplitViewToolbar, TheClientLaysTheBarOutAfterAddingOrRemoving)
{
    using B = BRTSplitViewToolbarButton;
    BarInWindow f;
    BRTSplitViewToolbar *bar = f.bar;
    B *first = buttonOfWidth(36, B::AlignLeft);
    bar->addItem(first);
    bar->addItem(buttonOfWidth(28, B::AlignRight));
    f.window.show();
    QApplication::processEvents(); // the first drawing lays the bar out
    EXPECT_EQ(buttonXs(*bar), (QList<int>{0, 172}));

    B *added = buttonOfWidth(30, B::AlignLeft);
    bar->addItem(added);
    bar->repaint();
    EXPECT_EQ(added->geometry(), QRect(0, 1, 30, 23)); // waits at the left end, on the bottom edge
    bar->recalculateItemPositions();
    EXPECT_EQ(buttonXs(*bar), (QList<int>{0, 172, 37}));
    EXPECT_EQ(bar->delimiterOffsets(), (QList<int>{36, 171, 67}));

    bar->removeItem(first);
    std::unique_ptr<B> removed(first);
    bar->repaint();
    EXPECT_EQ(buttonXs(*bar), (QList<int>{172, 37}));
    bar->recalculateItemPositions();
    EXPECT_EQ(buttonXs(*bar), (QList<int>{172, 0}));
}

// A removed button belongs to its caller again: it lives on out of the view
// tree and can be added again (add, remove, add the same button, lay out).
TEST(BRTSplitViewToolbar, ARemovedButtonLivesOnAndCanComeBack)
{
    using B = BRTSplitViewToolbarButton;
    BarInWindow f;
    BRTSplitViewToolbar *bar = f.bar;
    f.window.show();
    B *kept = buttonOfWidth(36, B::AlignLeft);
    B *other = buttonOfWidth(28, B::AlignLeft);
    bar->addItem(kept);
    bar->addItem(other);
    bar->removeItem(kept);
    const QPointer<B> alive(kept);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(kept->parentWidget(), nullptr);
    EXPECT_FALSE(kept->isVisible());
    EXPECT_EQ(bar->items(), QList<B *>{other});
    EXPECT_FALSE(bar->containsSubView(kept));

    bar->addItem(kept);
    bar->recalculateItemPositions();
    bar->repaint();
    EXPECT_EQ(bar->items(), (QList<B *>{other, kept}));
    EXPECT_EQ(buttonXs(*bar), (QList<int>{0, 29}));
    EXPECT_EQ(bar->delimiterOffsets(), (QList<int>{28, 65}));
    EXPECT_TRUE(kept->isVisible());

    // Listed twice, removed once: gone from the list entirely.
    bar->addItem(kept);
    bar->removeItem(kept);
    EXPECT_EQ(bar->items(), QList<B *>{other});
    std::unique_ptr<B> owned(kept);

    // A button in the bar but not among its items is taken out all the same.
    auto *stray = new B(bar);
    bar->removeItem(stray);
    std::unique_ptr<B> strayOwned(stray);
    EXPECT_EQ(stray->parentWidget(), nullptr);
    EXPECT_EQ(bar->items(), QList<B *>{other});

    // A button its client deletes leaves the bar; the next layout and
    // drawing go on without it.
    B *doomed = buttonOfWidth(30, B::AlignLeft);
    bar->addItem(doomed);
    bar->addItem(buttonOfWidth(20, B::AlignLeft));
    delete doomed;
    bar->recalculateItemPositions();
    bar->repaint();
    EXPECT_EQ(buttonXs(*bar), (QList<int>{0, 29}));
    EXPECT_EQ(bar->items().size(), 2);
}

// The layout stands the buttons on the bar's bottom edge, or one point above
// it at the top edge, in a bar of any height; setting the edge puts what is
// in the bar there, however often it is set.
TEST(BRTSplitViewToolbar, AnchoringNeverLetsTheItemsDrift)
{
    using B = BRTSplitViewToolbarButton;
    for (int height : {24, 30}) {
        BRTSplitViewToolbar bar;
        bar.resize(200, height);
        bar.show();
        B *button = buttonOfWidth(36, B::AlignLeft);
        bar.addItem(button);
        bar.setDrawDraggingButton(true); // outside a split view, at the bottom: a grip
        ASSERT_NE(bar.draggingHandler(), nullptr);
        const int onBottom = height - 23;
        EXPECT_EQ(button->geometry(), QRect(0, onBottom, 36, 23)) << height; // added
        bar.recalculateItemPositions();
        EXPECT_EQ(button->geometry(), QRect(0, onBottom, 36, 23)) << height; // laid out: the same place
        EXPECT_EQ(bar.draggingHandler()->geometry(), QRect(180, 0, 20, height)) << height;

        for (int edge : {2, 1, 2, 1, 2, 2}) {
            bar.setAnchoredEdge(edge);
            const int raised = edge == BRTSplitViewToolbar::AnchoredTop ? 1 : 0;
            EXPECT_EQ(button->y(), onBottom - raised) << height << " edge " << edge;
            EXPECT_EQ(bar.draggingHandler()->y(), -raised) << height << " edge " << edge;
        }
        bar.recalculateItemPositions();
        EXPECT_EQ(button->y(), onBottom - 1) << height;
        TestSupport::saveScreenshot(bar.grab().scaled(bar.size() * 3),
                                    QStringLiteral("splitview-toolbar-top-%1.png").arg(height));
        bar.resize(240, height);
        EXPECT_EQ(button->y(), onBottom - 1) << height;
        EXPECT_EQ(bar.draggingHandler()->geometry(), QRect(220, -1, 20, height)) << height;
        bar.setAnchoredEdge(BRTSplitViewToolbar::AnchoredBottom);
        bar.recalculateItemPositions();
        EXPECT_EQ(button->y(), onBottom) << height;
    }
}

TEST(BRTSplitViewToolbar, GripReservesRoomAtItsEnd)
{
    PanesWithToolbar f;
    f.bar->removeAllItems();
    f.bar->setDrawDraggingButton(false);
    f.bar->setDrawDraggingButton(true);
    f.bar->addItem(buttonOfWidth(28, BRTSplitViewToolbarButton::AlignRight));
    f.bar->recalculateItemPositions();
    ASSERT_NE(f.bar->draggingHandler(), nullptr);
    EXPECT_TRUE(f.bar->draggingHandler()->isVertical());
    EXPECT_EQ(f.bar->draggingHandler()->geometry(), QRect(180, 0, 20, 24));
    EXPECT_EQ(buttonXs(*f.bar), QList<int>{155}); // 200 - 17 - 28
    EXPECT_EQ(f.bar->delimiterOffsets(), QList<int>{154});

    f.bar->setDrawDraggingButtonOnRight(false);
    EXPECT_EQ(f.bar->draggingHandler()->geometry(), QRect(0, 0, 20, 24));
}

TEST(BRTSplitViewToolbar, GripIsMadeOnceAndGoesWithTheItems)
{
    BRTSplitViewToolbar bar;
    bar.resize(200, 24);
    bar.setDrawDraggingButton(true);
    bar.setDrawDraggingButton(true);
    EXPECT_EQ(bar.findChildren<BRTSplitViewToolbarDraggingHandle *>().size(), 1);
    EXPECT_FALSE(bar.draggingHandler()->isVertical()); // outside a split view: horizontal
    bar.setDrawDraggingButton(false);
    EXPECT_EQ(bar.draggingHandler(), nullptr);

    bar.setDrawDraggingButton(true);
    bar.addItem(buttonOfWidth(28, 0));
    bar.removeAllItems();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.items().isEmpty());
    EXPECT_EQ(bar.draggingHandler(), nullptr);
    EXPECT_TRUE(bar.drawDraggingButton());

    // Under horizontal dividers a bar at the top of its pane gets no grip.
    BRTSplitViewToolbar top;
    top.setAnchoredEdge(BRTSplitViewToolbar::AnchoredTop);
    top.setDrawDraggingButton(true);
    EXPECT_EQ(top.draggingHandler(), nullptr);
}

TEST(BRTSplitViewToolbar, InstalledAtThePaneBottomAndKeptThere)
{
    BRTSplitSubview pane;
    pane.resize(300, 400);
    auto *content = new QWidget(&pane);
    content->setGeometry(0, 0, 300, 400);
    BRTSplitViewToolbar *bar = pane.installToolbar();
    EXPECT_EQ(pane.toolbar(), bar);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 300, 376));
    EXPECT_EQ(bar->geometry(), QRect(0, 376, 300, 24));

    pane.resize(320, 500);
    QResizeEvent resize(QSize(320, 500), QSize(300, 400));
    QApplication::sendEvent(&pane, &resize);
    EXPECT_EQ(content->geometry(), QRect(0, 0, 320, 476));
    EXPECT_EQ(bar->geometry(), QRect(0, 476, 320, 24));
}

TEST(BRTSplitViewToolbar, GripGivesItsDividerAGrabStripAndDragsIt)
{
    PanesWithToolbar f;
    EXPECT_EQ(f.bar->dividerIndexNearestToHandle(), 0);
    EXPECT_FALSE(f.bar->isInLastSubview());
    const QRect strip = *f.controller.splitViewAdditionalEffectiveRectOfDividerAtIndex(f.splitView, 0);
    EXPECT_EQ(strip, QRect(185, 160 - 24, 15, 24));

    BRTSplitViewToolbarDraggingHandle *grip = f.bar->draggingHandler();
    const QPoint start = grip->rect().center() + QPoint(3, 0);
    // The pointer in the window's terms, which stay put while the grip goes
    // along with the divider.
    const QPoint pointer = grip->mapTo(&f.window, start);
    ScreenPress::pressAt(grip, start);
    WindowMouse::move(&f.window, pointer + QPoint(50, 0));
    ScreenPress::releaseAt(&f.window, pointer + QPoint(50, 0));
    EXPECT_EQ(f.splitView->sizes(), (QList<int>{250, 150}));
    // A right click during the drag leaves it going.
    const QPoint moved = grip->rect().center() + QPoint(3, 0);
    WindowMouse::press(grip, Qt::LeftButton, moved);
    WindowMouse::press(grip, Qt::RightButton, moved);
    WindowMouse::release(grip, Qt::RightButton, moved);
    WindowMouse::move(grip, moved + QPoint(-30, 0));
    // The grip went along with the divider: the pointer is over `moved` again.
    WindowMouse::release(grip, Qt::LeftButton, moved);
    EXPECT_EQ(f.splitView->sizes(), (QList<int>{220, 180}));

    // Without its grip the bar gives the divider nothing.
    f.bar->setDrawDraggingButton(false);
    EXPECT_EQ(*f.controller.splitViewAdditionalEffectiveRectOfDividerAtIndex(f.splitView, 0), QRect());
}

TEST(BRTSplitViewToolbar, EnableAndDisablePostNotifications)
{
    QStringList heard;
    QObject observer;
    for (const QString &name : {ToolbarItemsEnableNotification, ToolbarItemsDisableNotification})
        NotificationCenter::defaultCenter()->addObserver(&observer, name, nullptr,
                                                         [&](const Notification &n) { heard.append(n.name); });
    BRTSplitViewToolbar bar;
    bar.enable();
    bar.disable();
    EXPECT_EQ(heard, (QStringList{"ToolbarItemsEnableNotification", "ToolbarItemsDisableNotification"}));
}

TEST(BRTSplitViewToolbar, InjectedSplitViewIsTheNotificationsSender)
{
    BRTSplitViewToolbar bar;
    EXPECT_EQ(bar.enclosingSplitView(), nullptr);
    const QString name = QStringLiteral("TestSplitViewReady");
    NotificationCenter::defaultCenter()->addObserver(&bar, name, nullptr,
                                                     [&bar](const Notification &n) { bar.injectEnclosingSplitView(n); });
    BRTSplitView first, second;
    NotificationCenter::defaultCenter()->postNotificationName(name, static_cast<const BRTSplitView *>(&first));
    EXPECT_EQ(bar.enclosingSplitView(), &first);
    NotificationCenter::defaultCenter()->postNotificationName(name, static_cast<const BRTSplitView *>(&second));
    EXPECT_EQ(bar.enclosingSplitView(), &second);
}

TEST(BRTSplitViewToolbar, DimsInAnInactiveWindow)
{
    PanesWithToolbar f;
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(TestSupport::waitFor([&] { return f.window.isActiveWindow(); }, 10000));
    QImage active = f.window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(active), QStringLiteral("splitview-toolbar-active.png"));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(TestSupport::waitFor([&] { return !f.window.isActiveWindow(); }, 10000));
    QImage inactive = f.window.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(inactive), QStringLiteral("splitview-toolbar-inactive.png"));

    // The edge line over the bar: grey 0.5, dimmed to 0.71 in the inactive window.
    const QPoint edge = f.bar->mapTo(&f.window, QPoint(100, 0));
    EXPECT_NEAR(qRed(active.pixel(edge)), 128, 2);
    EXPECT_NEAR(qRed(inactive.pixel(edge)), 181, 2);
    // The grip's middle line is darker than the bar beside it.
    const QPoint line = f.bar->draggingHandler()->mapTo(&f.window, QPoint(20 - 10, 12));
    EXPECT_LT(qRed(active.pixel(line)), qRed(active.pixel(line + QPoint(2, 0))) - 40);
}

TEST(BRTSplitViewToolbar, GripDragsAlongEitherSplit)
{
    const struct {
        Qt::Orientation orientation;
        int pane;
        bool onRight;
        QRect strip;
        QPoint drag;
        QList<int> sizes;
    } cases[] = {
        // In the last pane the grip moves the divider before it.
        {Qt::Horizontal, 1, false, QRect(206, 136, 15, 24), {-40, 0}, {160, 240}},
        // Horizontal dividers: the bar at the bottom of the upper pane.
        {Qt::Vertical, 0, true, QRect(145, 176, 15, 24), {0, 30}, {230, 170}},
    };
    for (const auto &c : cases) {
        PanesWithToolbar f(c.orientation, c.pane);
        f.bar->setDrawDraggingButtonOnRight(c.onRight);
        EXPECT_EQ(f.bar->isInLastSubview(), c.pane == 1);
        EXPECT_EQ(f.bar->dividerIndexNearestToHandle(), 0);
        EXPECT_EQ(f.bar->draggingHandler()->isVertical(), c.orientation == Qt::Horizontal);
        EXPECT_EQ(*f.controller.splitViewAdditionalEffectiveRectOfDividerAtIndex(f.splitView, 0), c.strip);
        BRTSplitViewToolbarDraggingHandle *grip = f.bar->draggingHandler();
        const QPoint start = grip->mapFrom(f.splitView, c.strip.center());
        const QPoint pointer = grip->mapTo(&f.window, start);
        ScreenPress::pressAt(grip, start);
        WindowMouse::move(&f.window, pointer + c.drag);
        ScreenPress::releaseAt(&f.window, pointer + c.drag);
        EXPECT_EQ(f.splitView->sizes(), c.sizes) << c.orientation;
    }
}

// A button's bezel runs from grey 0.95 along its top edge to 0.75 along its
// bottom, as the bar behind it does; pressed, from 0.78 at the top to 0.9.
TEST(BRTSplitViewToolbar, ButtonGradientsStartAtTheTop)
{
    PanesWithToolbar f;
    BRTSplitViewToolbarButton *button = f.bar->items().first();
    ASSERT_EQ(button->size(), QSize(36, 23));
    const struct
    {
        bool pressed;
        int row;
        double grey;
    } cases[] = {
        {false, 0, 0.95}, {false, 22, 0.75}, {true, 0, 0.78}, {true, 22, 0.9},
    };
    for (const auto &c : cases) {
        button->setDown(c.pressed);
        const QImage image = button->grab().toImage();
        EXPECT_NEAR(image.pixelColor(2, c.row).red(), c.grey * 255, 4) << c.pressed << " row " << c.row;
    }
    button->setDown(false);
    // The bar beside the button: lighter above, darker below.
    const QImage bar = f.bar->grab().toImage();
    const int x = f.bar->width() / 2;
    EXPECT_GT(qRed(bar.pixel(x, 2)), qRed(bar.pixel(x, 22)));
}

// A bar starts with a zero frame, whatever holds it, until its client
// places it; installToolbar() puts it along the pane's bottom.
TEST(BRTSplitViewToolbar, ANewBarHasAZeroFrame)
{
    QWidget pane;
    pane.resize(300, 400);
    BRTSplitViewToolbar bar(&pane);
    EXPECT_EQ(bar.geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(bar.toolbarHeight(), 24);
    BRTSplitSubview splitPane;
    splitPane.resize(300, 400);
    EXPECT_EQ(splitPane.installToolbar()->geometry(), QRect(0, 376, 300, 24));
}

// The bar's buttons over the pane's content, in either orientation.
TEST(BRTSplitViewToolbar, ItsWindowTakesTheMouse)
{
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        PanesWithToolbar scene(orientation);
        EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&scene.window, "split view toolbar"), 5);
    }
}
