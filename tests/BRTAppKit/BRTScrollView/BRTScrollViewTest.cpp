#include "tabwright/BRTAppKit/BRTScrollView/BRTScrollView.h"
#include "tabwright/platform/ProgrammerError.h"
#include "ScreenPress.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// A list of 200 x 150 with a one-pixel frame and enough rows to scroll.
struct ScrollScene
{
    ScrollScene()
    {
        list.resize(200, 150);
        list.setFrameStyle(QFrame::Box | QFrame::Plain);
        list.setLineWidth(1);
        for (int row = 0; row < 40; ++row)
            list.addItem(QStringLiteral("Colour rule %1").arg(row + 1));
    }
    QPushButton *button(const QString &text, QSize size = QSize(20, 20))
    {
        auto *button = new QPushButton(text);
        button->resize(size);
        return button;
    }
    // Where a view lies in the list's coordinates, once laid out.
    QRect frameOf(const QWidget *widget)
    {
        list.show();
        QApplication::processEvents();
        return QRect(widget->mapTo(&list, QPoint(0, 0)), widget->size());
    }

    QListWidget list;
    BRTScrollView scrollView{&list};
};

TEST(BRTScrollViewTest, TwoButtonsLeftOfTheHorizontalScrollBarShortenIt)
{
    ScrollScene scene;
    scene.list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QRect bare = scene.frameOf(scene.list.horizontalScrollBar());
    QPushButton *add = scene.button("+");
    QPushButton *remove = scene.button("-");
    scene.scrollView.addViewTo(add, BRTScrollViewSlotHorLeft);
    scene.scrollView.addViewTo(remove, BRTScrollViewSlotHorLeft);
    EXPECT_EQ(scene.scrollView.horLeftSlots(), QList<QWidget *>({add, remove}));

    const QRect bar = scene.frameOf(scene.list.horizontalScrollBar());
    const QRect first = scene.frameOf(add);
    const QRect second = scene.frameOf(remove);
    TestSupport::saveScreenshot(scene.list.grab(), "scrollview-two-buttons.png");
    EXPECT_EQ(first.x(), 1);
    EXPECT_EQ(second.x(), 21);
    EXPECT_EQ(first.width(), 20);
    EXPECT_EQ(first.height(), bar.height());
    EXPECT_EQ(first.y(), bar.y());
    EXPECT_EQ(bar.x(), 41);
    EXPECT_EQ(bare.width() - bar.width(), 40);
    EXPECT_EQ(scene.list.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST(BRTScrollViewTest, RightAndBottomSlotsPutTheFirstViewFarthestOut)
{
    ScrollScene scene;
    QPushButton *a = scene.button("A");
    QPushButton *b = scene.button("B");
    scene.scrollView.addViewTo(a, BRTScrollViewSlotHorRight);
    scene.scrollView.addViewTo(b, BRTScrollViewSlotHorRight);
    EXPECT_GT(scene.frameOf(a).x(), scene.frameOf(b).x());
    EXPECT_EQ(scene.frameOf(b).right() + 1, scene.frameOf(a).x());
    EXPECT_EQ(scene.frameOf(scene.list.horizontalScrollBar()).right() + 1, scene.frameOf(b).x());

    QPushButton *top1 = scene.button("1");
    QPushButton *top2 = scene.button("2");
    QPushButton *low1 = scene.button("3");
    QPushButton *low2 = scene.button("4");
    scene.scrollView.addViewTo(top1, BRTScrollViewSlotVerTop);
    scene.scrollView.addViewTo(top2, BRTScrollViewSlotVerTop);
    scene.scrollView.addViewTo(low1, BRTScrollViewSlotVerBottom);
    scene.scrollView.addViewTo(low2, BRTScrollViewSlotVerBottom);
    const QRect vertical = scene.frameOf(scene.list.verticalScrollBar());
    EXPECT_EQ(scene.frameOf(top1).y(), 1);
    EXPECT_EQ(scene.frameOf(top2).y(), 21);
    EXPECT_EQ(vertical.y(), 41);
    EXPECT_GT(scene.frameOf(low1).y(), scene.frameOf(low2).y());
    EXPECT_EQ(scene.frameOf(low2).y(), vertical.bottom() + 1);
}

TEST(BRTScrollViewTest, BadPositionsRaiseAndChangeNothing)
{
    ScrollScene scene;
    auto *view = new QPushButton("x", &scene.list);
    for (auto call : {&BRTScrollView::addViewTo, &BRTScrollView::removeViewFrom}) {
        try {
            (scene.scrollView.*call)(view, static_cast<BRTScrollViewSlotPosition>(4));
            ADD_FAILURE() << "no exception";
        } catch (const ProgrammerError &error) {
            EXPECT_EQ(error.name(), "not an allowed position");
            EXPECT_EQ(error.reason(), "Scroll view does not support specified slot position");
        }
    }
    EXPECT_EQ(view->parentWidget(), &scene.list);
    for (const auto &slot : {scene.scrollView.horLeftSlots(), scene.scrollView.horRightSlots(),
                             scene.scrollView.verTopSlots(), scene.scrollView.verBottomSlots()})
        EXPECT_TRUE(slot.isEmpty());

    // Removing a view the slot does not hold still takes it out of its parent.
    scene.scrollView.removeViewFrom(view, BRTScrollViewSlotHorRight);
    EXPECT_EQ(view->parentWidget(), nullptr);
    delete view;
}

TEST(BRTScrollViewTest, AHeaderPushesTheContentDownAndKeepsTheScrollPosition)
{
    ScrollScene scene;
    scene.list.show();
    scene.list.verticalScrollBar()->setValue(5);
    const QRect viewport = scene.frameOf(scene.list.viewport());
    const QRect scroller = scene.frameOf(scene.list.verticalScrollBar());

    auto *empty = new QLabel;
    empty->resize(200, 0);
    scene.scrollView.setHeaderView(empty);
    EXPECT_EQ(scene.frameOf(scene.list.viewport()), viewport);

    auto *header = new QLabel("Header");
    header->resize(200, 17);
    scene.scrollView.setHeaderView(header);
    EXPECT_EQ(scene.scrollView.headerView(), header);
    const QRect moved = scene.frameOf(scene.list.viewport());
    EXPECT_EQ(moved.y() - viewport.y(), 17);
    EXPECT_EQ(viewport.bottom(), moved.bottom());
    EXPECT_EQ(scene.frameOf(scene.list.verticalScrollBar()).y() - scroller.y(), 17);
    EXPECT_EQ(scene.frameOf(header), QRect(0, 0, 200, 17));
    EXPECT_EQ(scene.list.verticalScrollBar()->value(), 5);

    auto *corner = new QLabel;
    scene.scrollView.setBottomRightCornerView(corner);
    EXPECT_EQ(scene.scrollView.bottomRightCornerView(), corner);
    EXPECT_EQ(scene.list.cornerWidget(), corner);
}

// Rulers sit against the content: the horizontal one across its top (from
// the vertical ruler's left edge), the vertical one down its left side; a
// header comes above both and moves them down by its height. The scroll bars
// start where the content does: the vertical one at its top, the horizontal
// one at its left edge.
TEST(BRTScrollViewTest, AHeaderPushesTheRulersDownByItsHeight)
{
    const struct {
        int header;
    } cases[] = {{0}, {17}, {30}};
    for (const auto &c : cases) {
        ScrollScene scene;
        scene.list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scene.list.show();
        scene.list.verticalScrollBar()->setValue(5);
        const QRect plain = scene.frameOf(scene.list.viewport());
        auto *horizontal = new QWidget;
        horizontal->setFixedHeight(12);
        auto *vertical = new QWidget;
        vertical->setFixedWidth(30);
        scene.scrollView.setHorizontalRulerView(horizontal);
        scene.scrollView.setVerticalRulerView(vertical);
        auto *header = new QLabel("Header");
        header->resize(200, c.header);
        scene.scrollView.setHeaderView(header);

        const QRect content = scene.frameOf(scene.list.viewport());
        EXPECT_EQ(content, QRect(plain.x() + 30, plain.y() + c.header + 12, plain.width() - 30,
                                 plain.height() - c.header - 12))
            << c.header;
        EXPECT_EQ(scene.frameOf(horizontal), QRect(plain.x(), plain.y() + c.header, plain.width(), 12)) << c.header;
        EXPECT_EQ(scene.frameOf(vertical), QRect(plain.x(), plain.y() + c.header + 12, 30, content.height()))
            << c.header;
        const QRect verticalScroller = scene.frameOf(scene.list.verticalScrollBar());
        EXPECT_EQ(verticalScroller.y(), content.y()) << c.header;
        EXPECT_EQ(verticalScroller.bottom(), content.bottom()) << c.header;
        const QRect horizontalScroller = scene.frameOf(scene.list.horizontalScrollBar());
        EXPECT_EQ(horizontalScroller.x(), content.x()) << c.header;
        EXPECT_EQ(horizontalScroller.right(), content.right()) << c.header;
        EXPECT_EQ(scene.list.verticalScrollBar()->value(), 5);
        if (c.header == 17)
            TestSupport::saveScreenshot(scene.list.grab(), "scrollview-header-and-rulers.png");

        // Without rulers the content takes their room back.
        scene.scrollView.setHorizontalRulerView(nullptr);
        scene.scrollView.setVerticalRulerView(nullptr);
        EXPECT_EQ(scene.frameOf(scene.list.viewport()),
                  QRect(plain.x(), plain.y() + c.header, plain.width(), plain.height() - c.header))
            << c.header;
        EXPECT_EQ(scene.frameOf(scene.list.verticalScrollBar()).y(), plain.y() + c.header) << c.header;
        EXPECT_EQ(scene.frameOf(scene.list.horizontalScrollBar()).x(), plain.x()) << c.header;
    }
}

// Both scroll bars show from the start, whatever the content needs, so the
// slots beside them are always there.
TEST(BRTScrollViewTest, BothScrollBarsShowFromCreation)
{
    QListWidget list;
    list.resize(200, 150);
    list.addItem(QStringLiteral("One short rule"));
    BRTScrollView scrollView(&list);
    list.show();
    QApplication::processEvents();
    EXPECT_TRUE(list.horizontalScrollBar()->isVisible());
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
}

// Views beside the vertical scroll bar keep their own width and height;
// those beside the horizontal one their width, at the bar's height. Each
// layout takes a view's size as it is then, so a view resized later moves
// its neighbours and the scroll bar; one taken out is free of the slot.
TEST(BRTScrollViewTest, SlotViewsKeepTheirOwnSizeAndFollowItsChanges)
{
    ScrollScene scene;
    QPushButton *narrow = scene.button("1", QSize(10, 20));
    QPushButton *wide = scene.button("2", QSize(30, 25));
    scene.scrollView.addViewTo(narrow, BRTScrollViewSlotVerTop);
    scene.scrollView.addViewTo(wide, BRTScrollViewSlotVerTop);
    QRect vertical = scene.frameOf(scene.list.verticalScrollBar());
    EXPECT_EQ(scene.frameOf(narrow), QRect(vertical.x(), 1, 10, 20));
    EXPECT_EQ(scene.frameOf(wide), QRect(vertical.x(), 21, 30, 25));
    EXPECT_EQ(vertical.y(), 46);

    const int bare = scene.frameOf(scene.list.horizontalScrollBar()).width();
    QPushButton *add = scene.button("+");
    QPushButton *remove = scene.button("-");
    scene.scrollView.addViewTo(add, BRTScrollViewSlotHorLeft);
    scene.scrollView.addViewTo(remove, BRTScrollViewSlotHorLeft);
    add->resize(35, 20);
    wide->resize(30, 40);
    const QRect horizontal = scene.frameOf(scene.list.horizontalScrollBar());
    EXPECT_EQ(scene.frameOf(add), QRect(1, horizontal.y(), 35, horizontal.height()));
    EXPECT_EQ(scene.frameOf(remove), QRect(36, horizontal.y(), 20, horizontal.height()));
    EXPECT_EQ(horizontal.x(), 56);
    EXPECT_EQ(bare - horizontal.width(), 55);
    vertical = scene.frameOf(scene.list.verticalScrollBar());
    EXPECT_EQ(scene.frameOf(wide), QRect(vertical.x(), 21, 30, 40));
    EXPECT_EQ(vertical.y(), 61);
    TestSupport::saveScreenshot(scene.list.grab(), "scrollview-own-sizes.png");

    scene.scrollView.removeViewFrom(add, BRTScrollViewSlotHorLeft);
    add->resize(50, 50);
    EXPECT_EQ(add->size(), QSize(50, 50));
    EXPECT_EQ(scene.frameOf(remove).x(), 1);
    delete add;
}

// Removing a view from a slot that does not hold it takes it out of the
// scroll view and changes no list; the next layout does not put it back,
// and once its caller deletes it, it has left its list.
TEST(BRTScrollViewTest, AViewRemovedFromAnotherSlotStaysOutAndMayBeDeleted)
{
    ScrollScene scene;
    const int bare = scene.frameOf(scene.list.horizontalScrollBar()).width();
    QPushButton *add = scene.button("+");
    QPushButton *remove = scene.button("-");
    scene.scrollView.addViewTo(add, BRTScrollViewSlotHorLeft);
    scene.scrollView.addViewTo(remove, BRTScrollViewSlotHorLeft);
    scene.scrollView.removeViewFrom(add, BRTScrollViewSlotHorRight);
    EXPECT_EQ(add->parentWidget(), nullptr);
    EXPECT_EQ(scene.scrollView.horLeftSlots(), QList<QWidget *>({add, remove}));

    scene.scrollView.tile();
    scene.frameOf(&scene.list);
    EXPECT_EQ(add->parentWidget(), nullptr);
    EXPECT_FALSE(add->isVisible());

    delete add;
    scene.scrollView.tile();
    EXPECT_EQ(scene.scrollView.horLeftSlots(), QList<QWidget *>({remove}));
    EXPECT_EQ(scene.frameOf(remove).x(), 1);
    EXPECT_EQ(bare - scene.frameOf(scene.list.horizontalScrollBar()).width(), 20);
}

// A list that keeps room of its own above its content, for a caption.
struct CaptionedList : QListWidget
{
    CaptionedList() { setViewportMargins(0, 12, 0, 0); }
};

// Laying out again leaves the area's own room above the content alone; a
// header adds its height to it and gives it back when it goes.
TEST(BRTScrollViewTest, TilingKeepsTheAreasOwnRoomAboveTheContent)
{
    CaptionedList list;
    list.resize(200, 150);
    BRTScrollView scrollView(&list);
    list.show();
    QApplication::processEvents();
    const QRect viewport = list.viewport()->geometry();
    ASSERT_EQ(viewport.y(), 1 + 12);
    scrollView.tile();
    QApplication::processEvents();
    EXPECT_EQ(list.viewport()->geometry(), viewport);

    auto *header = new QLabel(QStringLiteral("Header"));
    header->resize(200, 17);
    scrollView.setHeaderView(header);
    QApplication::processEvents();
    EXPECT_EQ(list.viewport()->geometry(), viewport.adjusted(0, 17, 0, 0));
    scrollView.setHeaderView(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(list.viewport()->geometry(), viewport);
}

} // namespace

// The placeholders keep the scroll bars' room; the views laid over them are
// what a press there reaches, in every slot and after every layout.
TEST(BRTScrollViewTest, SlotViewsTakeThePressesOverTheirRoom)
{
    ScrollScene scene;
    QList<QPushButton *> buttons;
    int clicks = 0;
    for (BRTScrollViewSlotPosition position : {BRTScrollViewSlotHorLeft, BRTScrollViewSlotHorRight,
                                               BRTScrollViewSlotVerTop, BRTScrollViewSlotVerBottom}) {
        for (int i = 0; i < 2; ++i) {
            QPushButton *button = scene.button(QString::number(position * 2 + i));
            QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
            scene.scrollView.addViewTo(button, position);
            buttons.append(button);
        }
    }
    scene.list.show();
    QApplication::processEvents();
    for (int pass = 0; pass < 2; ++pass) {
        for (QPushButton *button : std::as_const(buttons)) {
            QString why;
            EXPECT_TRUE(ScreenPress::reachable(button, &why)) << button->text().toStdString() << ": " << why.toStdString();
        }
        // Laid out anew: a resize, a header and rulers.
        scene.list.resize(260, 190);
        scene.scrollView.setHeaderView(new QLabel(QStringLiteral("Header")));
        scene.scrollView.headerView()->resize(10, 18);
        scene.scrollView.tile();
        QApplication::processEvents();
    }
    for (QPushButton *button : std::as_const(buttons))
        ScreenPress::click(button);
    EXPECT_EQ(clicks, buttons.size());
}
