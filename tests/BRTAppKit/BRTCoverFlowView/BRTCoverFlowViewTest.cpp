#include "CoverFlowFixture.h"
#include "ScreenPress.h"
#include "WindowMouse.h"

#include "tabwright/BRTAppKit/BRTViewController/BRTViewController.h"
#include "CapturedMessages.h"
#include "tabwright/platform/Foundation.h"

#include <QBuffer>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSemaphore>
#include <QThread>
#include <QWheelEvent>

#include <atomic>

using namespace tabwright;

namespace {

int brightness(QRgb pixel)
{
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

// Whether `pixel` leans towards `colour` (its strongest channel wins).
bool looksLike(QRgb pixel, const QColor &colour)
{
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    if (brightness(pixel) < 20)
        return false;
    const QColor c = colour.toRgb();
    const auto order = [](int x, int y, int z) { return x >= y && x >= z ? 0 : y >= z ? 1 : 2; };
    return order(r, g, b) == order(c.red(), c.green(), c.blue());
}

} // namespace

using BRTCoverFlowLayout = CoverFlowFixture;

TEST_F(BRTCoverFlowLayout, SelectedItemStandsLargeInTheMiddle)
{
    EXPECT_EQ(view.itemSize(), QSizeF(252, 180));
    // The item area reaches 0.75 item heights below the view.
    EXPECT_EQ(view.containerRect(), QRectF(QPointF(10, 10), QPointF(590, 435)));
    view.setContent(colouredContent());
    select(2);
    const QRectF selected = view.rectForItemAtIndex(2);
    EXPECT_NEAR(selected.width(), 252 * 1.3125, 1e-6);
    EXPECT_NEAR(selected.center().x(), 300, 1e-6);
    EXPECT_NEAR(selected.center().y(), 435 - 1.5 * 180, 1e-6);
    // Side items are narrower, overlap the selection and step outwards.
    const QRectF left = view.rectForItemAtIndex(1), right = view.rectForItemAtIndex(3);
    EXPECT_LT(left.width(), selected.width());
    EXPECT_NEAR(left.center().x() + right.center().x(), 600, 1e-6);
    EXPECT_LT(view.rectForItemAtIndex(0).left(), left.left());
    EXPECT_EQ(view.rectForItemAtIndex(5), QRectF());
    EXPECT_EQ(view.rectForItemAtIndex(-1), QRectF());

    // Hit testing: the selection wins where it overlaps its neighbours.
    EXPECT_EQ(view.indexOfItemAtPoint(QPointF(selected.left() + 2, selected.center().y())), 2);
    EXPECT_EQ(view.indexOfItemAtPoint(QPointF(left.left() + 2, left.center().y())), 1);
    EXPECT_EQ(view.indexOfItemAtPoint(QPointF(300, 5)), NotFound);
}

// The view counts y from its bottom edge: the hidden scroller stands 10
// above it from the start, and stays there as the view grows, until it is
// shown.
TEST_F(BRTCoverFlowLayout, TheHiddenScrollerStandsAboveTheBottomEdge)
{
    BRTCoverFlowView fresh;
    EXPECT_EQ(fresh.scroller()->geometry(), QRect(10, fresh.height() - 10 - 16, 400, 16));
    EXPECT_FALSE(fresh.scroller()->isVisible());
    EXPECT_EQ(view.scroller()->geometry(), QRect(10, 300 - 10 - 16, 400, 16));
    view.resize(600, 420);
    EXPECT_EQ(view.scroller()->geometry(), QRect(10, 420 - 10 - 16, 400, 16));
    view.setShowsScrollbar(true);
    view.setShowsScrollbar(false);
    view.resize(600, 300);
    EXPECT_EQ(view.scroller()->geometry(), QRect(80, 300 - 20 - 16, 440, 16));
}

TEST_F(BRTCoverFlowLayout, ScrollbarAndAccessoryTakeRoomBelowTheRow)
{
    view.setShowsScrollbar(true);
    EXPECT_TRUE(view.scroller()->isVisible());
    EXPECT_EQ(view.scroller()->geometry(), QRect(80, 300 - 20 - 16, 440, 16));
    EXPECT_EQ(view.itemSize(), QSizeF(207, 148));

    BRTViewController controller;
    controller.view()->resize(101, 30);
    view.setAccessoryController(&controller);
    EXPECT_EQ(controller.view()->parentWidget(), &view);
    EXPECT_EQ(controller.view()->geometry(), QRect(249, 300 - 52 - 30, 101, 30));
    EXPECT_EQ(view.itemSize(), QSizeF(165, 118));

    view.setAutoresizesItems(false);
    view.setItemSize(QSizeF(0, -5));
    EXPECT_EQ(view.itemSize(), QSizeF(140, 100));
    view.setAccessoryController(nullptr);
    EXPECT_EQ(controller.view()->parentWidget(), nullptr);
}

TEST_F(BRTCoverFlowLayout, FivePicturesWithReflectionsAndFades)
{
    view.resize(1000, 380);
    view.setContent(colouredContent());
    ASSERT_TRUE(waitForPictures());
    select(2);
    const QImage shot = picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(shot), "cover-flow-five-pictures.png");

    const QRectF selected = view.rectForItemAtIndex(2);
    EXPECT_TRUE(looksLike(shot.pixel(selected.center().toPoint()), fiveColours().at(2)));
    EXPECT_GT(brightness(shot.pixel(selected.center().toPoint())), 190);
    // The neighbours show their own colours where the selection leaves them.
    const QRectF left = view.rectForItemAtIndex(1);
    EXPECT_TRUE(looksLike(shot.pixel(sidePoint(1).toPoint()), fiveColours().at(1)));
    EXPECT_TRUE(looksLike(shot.pixel(sidePoint(3).toPoint()), fiveColours().at(3)));
    // The reflection starts at about 40 % and darkens downwards.
    const int centreX = int(selected.center().x());
    const int join = int(selected.bottom()) + 3;
    const int full = brightness(shot.pixel(centreX, int(selected.center().y())));
    const int nearJoin = brightness(shot.pixel(centreX, join));
    EXPECT_NEAR(nearJoin, 0.4 * full, 0.08 * full);
    EXPECT_LT(brightness(shot.pixel(centreX, shot.height() - 2)), nearJoin);

    // After a resize the reflections come back once remade in the background.
    view.resize(900, 340);
    const auto reflectionShown = [this] {
        const QRectF item = view.rectForItemAtIndex(2);
        const QImage now = picture();
        const int inItem = brightness(now.pixel(item.center().toPoint()));
        const int below = brightness(now.pixel(int(item.center().x()), int(item.bottom()) + 3));
        return inItem > 190 && std::abs(below - 0.4 * inItem) < 0.08 * inItem;
    };
    EXPECT_TRUE(TestSupport::waitFor(reflectionShown));
    // Black at the far left, fading in.
    EXPECT_LT(brightness(shot.pixel(12, int(left.center().y()))), 12);
    EXPECT_EQ(shot.pixel(500, 4), qRgb(0, 0, 0));
}

TEST_F(BRTCoverFlowLayout, PlaceholderForItemsWithoutPicture)
{
    view.setContent({QVariant()});
    TestSupport::waitFor([this] { return !view.imageLoader() || view.itemStates().size() == 1; });
    QApplication::processEvents();
    const QImage placeholder = view.placeholderPicture();
    EXPECT_EQ(placeholder.size(), QSize(840, 600));
    // Light strip on top, dark strip below, blue-grey icon in the middle.
    EXPECT_EQ(qRed(placeholder.pixel(420, 2)), qRound(0.3 * 255));
    EXPECT_EQ(qRed(placeholder.pixel(420, 597)), qRound(0.1 * 255));
    const QRgb icon = placeholder.pixel(420, 300);
    EXPECT_GT(qBlue(icon), qRed(icon));
    EXPECT_GT(qBlue(icon), 50);
    TestSupport::saveScreenshot(QPixmap::fromImage(placeholder), "cover-flow-placeholder-picture.png");
    const QImage shot = picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(shot), "cover-flow-placeholder.png");
    EXPECT_FALSE(view.itemStates().at(0).hasImage);
    EXPECT_GT(qBlue(shot.pixel(view.rectForItemAtIndex(0).center().toPoint())), 40);
}

// A new placeholder icon shows from the next rendering of the placeholder,
// which loading from an interface file asks for once the view is built.
TEST_F(BRTCoverFlowLayout, AwakingFromAnInterfaceFileRendersThePlaceholderAgain)
{
    const auto iconShown = [this] {
        const QRgb middle = view.placeholderPicture().pixel(420, 300);
        return qBlue(middle) > qRed(middle) + 8;
    };
    ASSERT_TRUE(iconShown());
    QImage none(16, 16, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    view.setPlaceholderIcon(none);
    EXPECT_TRUE(iconShown()) << "not before the next rendering";
    view.awakeFromNib();
    EXPECT_FALSE(iconShown());
}

using BRTCoverFlowContent = CoverFlowFixture;

// Setting a content equal to the one held changes nothing and tells no one;
// the first content, even an empty one, is a change.
TEST_F(BRTCoverFlowContent, AnEqualContentChangesNothing)
{
    BRTCoverFlowView fresh;
    QSignalSpy selections(&fresh, &BRTCoverFlowView::selectionIndexChanged);
    QSignalSpy contents(&fresh, &BRTCoverFlowView::contentChanged);
    const QVariantList three = colouredContent(3);
    const struct
    {
        const char *what;
        QVariantList content;
        int told;
    } steps[] = {
        {"the first content, empty", {}, 1},
        {"empty again", {}, 0},
        {"three pictures", three, 1},
        {"the same three", three, 0},
        {"empty", {}, 1},
    };
    for (const auto &step : steps) {
        selections.clear();
        contents.clear();
        fresh.setContent(step.content);
        EXPECT_EQ(contents.size(), step.told) << step.what;
        EXPECT_EQ(selections.size(), step.told) << step.what;
    }
}

TEST_F(BRTCoverFlowContent, ObjectsThatStayKeepTheirItems)
{
    const QVariantList abcd = colouredContent(4);
    view.setContent(abcd.mid(0, 3));
    ASSERT_TRUE(waitForPictures());
    const qint64 bKey = view.itemStateAtIndex(1).picture.cacheKey();
    view.setContent(abcd.mid(1, 3));
    const auto items = view.itemStates();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).object, abcd.at(1));
    EXPECT_EQ(items.at(0).index, 0);
    EXPECT_EQ(items.at(1).index, 1);
    EXPECT_EQ(items.at(2).object, abcd.at(3));
    EXPECT_EQ(items.at(2).index, 2);
    EXPECT_FALSE(items.at(2).hasImage);
    EXPECT_TRUE(items.at(0).hasImage);
    EXPECT_EQ(items.at(0).picture.cacheKey(), bKey);
    EXPECT_EQ(view.scroller()->numberOfIncrements(), 2u);
    EXPECT_TRUE(waitForPictures());
}

TEST_F(BRTCoverFlowContent, TheStoredSelectionIsAppliedAgainWithAnAnimation)
{
    const QVariantList abcd = colouredContent(4);
    view.setContent(abcd);
    select(1);
    const QRectF front = view.rectForItemAtIndex(1);
    // b leaves the front: the stored index 1 now names c, which slides there.
    view.setContent(abcd.mid(1));
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.lastAnimationDuration(), 700);
    EXPECT_NE(view.rectForItemAtIndex(1), front);
    view.finishAnimation();
    EXPECT_NEAR(view.rectForItemAtIndex(1).center().x(), front.center().x(), 0.01);
    EXPECT_NEAR(view.rectForItemAtIndex(1).width(), front.width(), 0.01);

    // A new size places the subviews and applies the selection the same way.
    view.resize(700, 300);
    QApplication::processEvents();
    EXPECT_TRUE(view.isAnimating());
    view.finishAnimation();
    EXPECT_NEAR(view.rectForItemAtIndex(1).center().x(), 350, 0.01);
}

TEST_F(BRTCoverFlowContent, EqualObjectsAreCountedBothWays)
{
    const QVariant a = solidPicture(Qt::red), b = solidPicture(Qt::blue);
    // Entering together, each gets an item; both stand at the first's place.
    view.setContent({a, a, b});
    auto items = view.itemStates();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).index, 0);
    EXPECT_EQ(items.at(1).index, 0);
    EXPECT_EQ(items.at(2).index, 2);
    // Fewer equal objects left: the surplus item goes.
    view.setContent({a, b});
    EXPECT_EQ(view.itemStates().size(), 2);
    // One more equal to a shown one gets none of its own.
    view.setContent({a, b, a});
    EXPECT_EQ(view.itemStates().size(), 2);
    view.setContent({b});
    items = view.itemStates();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).object, b);
}

TEST_F(BRTCoverFlowContent, SelectionPastAShrunkContentStaysStored)
{
    const QVariantList abcd = colouredContent(4);
    view.setContent(abcd.mid(0, 3));
    select(2);
    view.setContent({abcd.at(3)});
    EXPECT_EQ(view.selectionIndex(), 2);
    EXPECT_FALSE(view.selectedObject().isValid());
    TestSupport::pressKey(&view, Qt::Key_Right);
    EXPECT_EQ(view.selectionIndex(), 0);
    EXPECT_EQ(view.selectedObject(), abcd.at(3));

    view.setContent({});
    EXPECT_EQ(view.scroller()->numberOfIncrements(), 0u);
    EXPECT_FALSE(view.selectedObject().isValid());
    TestSupport::pressKey(&view, Qt::Key_Left);
    EXPECT_EQ(view.selectionIndex(), 0);
    EXPECT_EQ(view.indexOfItemAtPoint(QPointF(300, 150)), NotFound);
}

TEST_F(BRTCoverFlowContent, ForeignObjectIsLogged)
{
    view.setContent(colouredContent(3));
    CapturedMessages messages;
    view.setSelectedObject(solidPicture(Qt::white));
    EXPECT_EQ(messages.lines(),
              QStringList{"[BRTCoverFlowView setSelectedObject:] -- The view does not contain the specified object."});
    view.setSelectedObject(view.content().at(2));
    EXPECT_EQ(view.selectionIndex(), 2);
}

using BRTCoverFlowLoading = CoverFlowFixture;

// Pictures are kept no larger than their items need; when the view grows,
// a picture kept small is decoded again at the new size, from an image or
// from encoded bytes alike.
TEST_F(BRTCoverFlowLoading, AGrownViewDecodesThePictureAgain)
{
    QImage large(3000, 1000, QImage::Format_RGB32);
    large.fill(QColor(30, 140, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    large.save(&buffer, "PNG");
    view.setContent({QVariant(large), QVariant(png)});
    ASSERT_TRUE(waitForPictures());
    const int small = view.itemStateAtIndex(0).picture.height();
    EXPECT_LT(small, 1000);
    EXPECT_EQ(view.itemStateAtIndex(1).picture.height(), small);

    view.resize(1800, 900);
    const auto grown = [&] {
        return view.itemStateAtIndex(0).picture.height() > small && view.itemStateAtIndex(1).picture.height() > small
               && view.itemStateAtIndex(0).hasImage && view.itemStateAtIndex(1).hasImage;
    };
    EXPECT_TRUE(TestSupport::waitFor(grown));
    EXPECT_LE(view.itemStateAtIndex(0).picture.height(), 1000);
}

TEST_F(BRTCoverFlowLoading, BlockedDecoderKeepsTheItemWithoutPicture)
{
    QSemaphore release;
    std::atomic<bool> onMainThread{true};
    QThread *main = QThread::currentThread();
    view.imageLoader()->setDecoder([&](const QByteArray &bytes, QSize maximum) {
        onMainThread = QThread::currentThread() == main;
        TestSupport::passGate(release);
        return BRTCoverFlowImageLoader::decode(bytes, maximum);
    });
    view.setContent({pngBytes(solidPicture(Qt::green))});
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(view.itemStates().at(0).hasImage);
    release.release();
    ASSERT_TRUE(waitForPictures());
    EXPECT_FALSE(onMainThread);
    // Decoded pictures are kept at most twice the item height.
    EXPECT_EQ(view.itemStates().at(0).picture.size(), QSize(80, 60));
}

TEST_F(BRTCoverFlowLoading, ValuesThatGiveNoPicture)
{
    int decoded = 0;
    view.imageLoader()->setDecoder([&](const QByteArray &bytes, QSize maximum) {
        ++decoded;
        return BRTCoverFlowImageLoader::decode(bytes, maximum);
    });
    const QByteArray good = pngBytes(solidPicture(Qt::yellow, QSize(1024, 768)));
    view.setContent({good, QByteArray("not a picture"), QString("text")});
    TestSupport::waitFor([&] { return view.itemStates().at(0).hasImage; });
    ASSERT_TRUE(view.imageLoader()->waitForDone(TestSupport::kWaitMilliseconds));
    QApplication::processEvents();
    const auto items = view.itemStates();
    EXPECT_TRUE(items.at(0).hasImage);
    EXPECT_EQ(items.at(0).picture.size(), QSize(480, 360));
    EXPECT_FALSE(items.at(1).hasImage); // undecodable: the placeholder
    EXPECT_TRUE(items.at(1).picture.isNull());
    EXPECT_FALSE(items.at(2).hasImage); // another kind: nothing loaded
    EXPECT_EQ(decoded, 2);

    // The same array again loads nothing; the same key path reloads all.
    view.setContent(view.content());
    ASSERT_TRUE(view.imageLoader()->waitForDone(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(decoded, 2);
    view.setImageKeyPath(QString());
    ASSERT_TRUE(view.imageLoader()->waitForDone(TestSupport::kWaitMilliseconds));
    EXPECT_EQ(decoded, 4);
}

using BRTCoverFlowInput = CoverFlowFixture;

TEST_F(BRTCoverFlowInput, ClicksKeysAndWheel)
{
    view.setContent(colouredContent());
    select(2);
    // A click on a side item selects it; on black nothing changes.
    click(sidePoint(1));
    EXPECT_EQ(view.selectionIndex(), 1);
    click(QPointF(300, 5));
    EXPECT_EQ(view.selectionIndex(), 1);
    click(view.rectForItemAtIndex(1).center());
    EXPECT_EQ(view.selectionIndex(), 1);

    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.selectionIndex(), 2);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(view.selectionIndex(), 0);

    const auto wheel = [this](QPoint angle) {
        QWheelEvent event(QPointF(300, 150), view.mapToGlobal(QPointF(300, 150)), QPoint(), angle,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    };
    select(2);
    wheel(QPoint(-120, 36)); // vertical 0.3 is too small: horizontal -1 wins
    EXPECT_EQ(view.selectionIndex(), 3);
    wheel(QPoint(120, 60)); // vertical 0.5 decides
    EXPECT_EQ(view.selectionIndex(), 2);
    wheel(QPoint(0, -30)); // a touchpad's small steps add up
    EXPECT_EQ(view.selectionIndex(), 2);
    wheel(QPoint(0, -30));
    EXPECT_EQ(view.selectionIndex(), 3);
}

TEST_F(BRTCoverFlowInput, ReturnAndDoubleClickSendTheAction)
{
    view.setContent(colouredContent());
    select(2);
    ActionTarget target;
    // Without a target Return goes on to the parent.
    QKeyEvent unhandled(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&view, &unhandled);
    EXPECT_FALSE(unhandled.isAccepted());

    view.setTarget(&target);
    view.setAction("open");
    QKeyEvent handled(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&view, &handled);
    EXPECT_TRUE(handled.isAccepted());
    EXPECT_EQ(target.selections, QList<qint64>{2});
    EXPECT_EQ(target.sender, &view);

    // A double-click on item 3: the first click selects it, the second
    // sends the action and then selects it again.
    const QPoint side = sidePoint(3).toPoint();
    ScreenPress::doubleClickAt(&view, side);
    view.finishAnimation();
    EXPECT_EQ(target.selections, (QList<qint64>{2, 3}));
    EXPECT_EQ(view.selectionIndex(), 3);
    // A third click is a plain click.
    ScreenPress::clickAt(&view, side);
    EXPECT_EQ(target.selections.size(), 2);
}

// Only the main Return key and the left button act: the keypad's Enter
// goes on to the parent, other buttons select nothing.
TEST_F(BRTCoverFlowInput, OnlyReturnAndTheLeftButtonAct)
{
    view.setContent(colouredContent());
    select(2);
    ActionTarget target;
    view.setTarget(&target);
    view.setAction("open");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::sendEvent(&view, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_TRUE(target.selections.isEmpty());

    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        ScreenPress::doubleClickAt(&view, sidePoint(3).toPoint(), button);
        EXPECT_EQ(view.selectionIndex(), 2) << button;
    }
    EXPECT_TRUE(target.selections.isEmpty());
    ScreenPress::clickAt(&view, sidePoint(3).toPoint());
    EXPECT_EQ(view.selectionIndex(), 3);
}

TEST_F(BRTCoverFlowInput, ScrollerMovesTheSelection)
{
    view.setShowsScrollbar(true);
    view.setContent(colouredContent());
    select(2);
    ASSERT_TRUE(waitForPictures());
    BRTCoverFlowScroller *scroller = view.scroller();
    EXPECT_EQ(scroller->integerValue(), 2);
    ScreenPress::clickAt(scroller, QPoint(10, 8));
    EXPECT_EQ(view.selectionIndex(), 1);
    ScreenPress::clickAt(scroller, QPoint(scroller->width() - 10, 8));
    EXPECT_EQ(view.selectionIndex(), 2);
    const QPoint knob = scroller->rectForPart(BRTCoverFlowScroller::Knob).center().toPoint();
    ScreenPress::pressAt(scroller, knob);
    WindowMouse::move(scroller, knob + QPoint(400, 0));
    ScreenPress::releaseAt(scroller, knob + QPoint(400, 0));
    EXPECT_EQ(view.selectionIndex(), 4);
    view.finishAnimation();
    // The last picture stands in the middle, and the scroller shows it.
    const QImage shot = picture();
    TestSupport::saveScreenshot(QPixmap::fromImage(shot), "cover-flow-with-scroller.png");
    EXPECT_TRUE(looksLike(shot.pixel(view.rectForItemAtIndex(4).center().toPoint()), fiveColours().at(4)));
    EXPECT_EQ(scroller->integerValue(), 4);
}

TEST_F(BRTCoverFlowInput, ShiftSlowsTheAnimationDown)
{
    view.setContent(colouredContent());
    select(0);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(view.isAnimating());
    EXPECT_EQ(view.lastAnimationDuration(), 700);
    // Mid-way, a new selection takes over from where the items are shown.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view.lastAnimationDuration(), 2100);
    view.finishAnimation();
    EXPECT_EQ(view.selectionIndex(), 2);
    EXPECT_FALSE(view.isAnimating());
}

namespace {

// Takes the keys the view passes on and shows what it represents.
class KeyTakingController : public BRTViewController
{
public:
    QList<int> keys;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            keys.append(static_cast<QKeyEvent *>(event)->key());
            return true;
        }
        return BRTViewController::event(event);
    }
};

} // namespace

TEST_F(BRTCoverFlowInput, AccessoryFollowsTheSelectionAndTakesKeys)
{
    view.setContent(colouredContent());
    KeyTakingController controller;
    // A strip below the row, as an accessory is; one as large as the view
    // would leave the items no room to be pressed.
    controller.view()->resize(101, 30);
    view.setAccessoryController(&controller);
    view.finishAnimation();
    EXPECT_EQ(controller.representedObject(), view.content().at(0));
    click(sidePoint(1));
    EXPECT_EQ(controller.representedObject(), view.content().at(1));
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_EQ(controller.keys, QList<int>{Qt::Key_A});
    view.setAccessoryController(nullptr);
    click(sidePoint(2));
    EXPECT_EQ(view.selectionIndex(), 2);
    EXPECT_EQ(controller.representedObject(), view.content().at(1));
}


using BRTCoverFlowBindings = CoverFlowFixture;

TEST_F(BRTCoverFlowBindings, ExposesContentAndSelectionIndex)
{
    EXPECT_EQ(BRTBindingTable::exposedBindings(&BRTCoverFlowView::staticMetaObject),
              (QStringList{"content", "selectionIndex"}));
}

TEST_F(BRTCoverFlowBindings, BoundSelectionFollowsAClickThroughTheModel)
{
    SelectionDocument document;
    document.state()->setItems(colouredContent());
    view.bind("content", &document, "state.items");
    EXPECT_EQ(view.content().size(), 5);
    view.bind("selectionIndex", &document, "state.selection");
    document.state()->setSelection(2);
    view.finishAnimation();
    EXPECT_EQ(view.selectionIndex(), 2);

    click(sidePoint(1));
    EXPECT_EQ(document.state()->selection(), 1);
    EXPECT_EQ(view.selectionIndex(), 1);
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(document.state()->selection(), 2);
    EXPECT_EQ(view.selectionIndex(), 2);

    // The model's content changes and the view follows; requests on an empty
    // content push -1.
    document.state()->setItems({});
    EXPECT_TRUE(view.itemStates().isEmpty());
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(document.state()->selection(), -1);
}

TEST_F(BRTCoverFlowBindings, EitherSideMayGoFirst)
{
    {
        auto document = std::make_unique<SelectionDocument>();
        BRTCoverFlowView other;
        other.bind("selectionIndex", document.get(), "state.selection");
        document.reset();
        TestSupport::pressKey(&other, Qt::Key_Right);
    }
    SelectionDocument document;
    {
        BRTCoverFlowView other;
        other.bind("selectionIndex", &document, "state.selection");
        other.bind("content", &document, "state.items");
    }
    document.state()->setSelection(3);
    document.state()->setItems(colouredContent(2));
    SUCCEED();
}

TEST_F(BRTCoverFlowLoading, ChangedPictureReloadsOnlyItsItem)
{
    PictureHolder red(solidPicture(Qt::red)), blue(solidPicture(Qt::blue));
    view.setImageKeyPath("picture");
    view.setContent({QVariant::fromValue<QObject *>(&red), QVariant::fromValue<QObject *>(&blue)});
    ASSERT_TRUE(waitForPictures());
    const qint64 blueKey = view.itemStateAtIndex(1).picture.cacheKey();

    blue.setPicture(QImage()); // nothing: the placeholder
    ASSERT_TRUE(view.imageLoader()->waitForDone(TestSupport::kWaitMilliseconds));
    QApplication::processEvents();
    EXPECT_TRUE(view.itemStateAtIndex(1).picture.isNull());
    EXPECT_TRUE(view.itemStateAtIndex(0).hasImage);

    red.setPicture(solidPicture(Qt::green));
    EXPECT_FALSE(view.itemStateAtIndex(0).hasImage); // until its load has run
    ASSERT_TRUE(TestSupport::waitFor([&] { return view.itemStateAtIndex(0).hasImage; }));
    EXPECT_EQ(qGreen(view.itemStateAtIndex(0).picture.pixel(1, 1)), 255);
    EXPECT_NE(view.itemStateAtIndex(1).picture.cacheKey(), blueKey);

    // Objects without the key show the placeholder and are not watched.
    view.setImageKeyPath("noSuchKey");
    ASSERT_TRUE(view.imageLoader()->waitForDone(TestSupport::kWaitMilliseconds));
    QApplication::processEvents();
    EXPECT_FALSE(view.itemStateAtIndex(0).hasImage);
}

// The view with pictures, its scroller shown and an accessory below the row.
TEST_F(BRTCoverFlowLayout, ItsWindowTakesTheMouse)
{
    view.setContent(colouredContent());
    view.setShowsScrollbar(true);
    BRTViewController controller;
    auto *button = new QPushButton(QStringLiteral("Accessory"), controller.view());
    button->resize(101, 30);
    controller.view()->resize(101, 30);
    view.setAccessoryController(&controller);
    ASSERT_TRUE(waitForPictures());
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&view, "cover flow"), 3);
    view.setAccessoryController(nullptr);
}
