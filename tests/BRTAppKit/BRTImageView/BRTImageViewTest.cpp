/*
 * Checks how the image view fits a picture into its bounds, how it paints a placeholder or a
 * framed and shadowed picture, and how a click hands the picture to the shared picture taker. Each
 * view is grabbed into an image and single pixels, or counts of grey pixels, are compared, with
 * screenshots saved alongside. ImageWindow shows a view in an active window. Its destructor
 * rejects any open taker sheet and ends the dimming fade, because the taker and the sheet
 * presentation are shared and would otherwise carry a sheet or overlay into the next test.
 */
#include "ActionRecorder.h"
#include "tabwright/BRTAppKit/BRTImageView/BRTImageView.h"
#include "tabwright/platform/BRTPictureTaker.h"
#include "tabwright/platform/BRTPictureTakerDialog.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentation.h"
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentationView.h"
#include "TestSupport.h"
#include "ScreenPress.h"

#include <QApplication>
#include <QBuffer>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

QImage filled(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Encodes the image as PNG in memory; the bytes are written to scratch files, and their first half
// makes a file that must fail to load.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct ImageWindow
{
    QWidget window;
    // Declared after window so the window already exists when the view is made its child; the
    // window then owns and deletes the view.
    BRTImageView *view = new BRTImageView(&window);
    ImageWindow()
    {
        // The view covers 20 to 140 of the window on both axes, so the point (60, 60) that
        // openPicker clicks is the view's centre and window point (60, 30) lies inside the view.
        view->setGeometry(20, 20, 120, 120);
        window.resize(200, 160);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    ~ImageWindow()
    {
        if (BRTPictureTakerDialog *sheet = BRTPictureTaker::pictureTaker()->sheet())
            sheet->reject();
        finishFade();
    }
    BRTSheetPresentationView *overlay() const
    {
        // The const_cast is there only because overlay() is const while the presentation takes a
        // plain window pointer; a null result means the window is not dimmed.
        return BRTSheetPresentation::sharedSheetPresentation()->presentationViewForWindow(const_cast<QWidget *>(&window));
    }
    // Runs a fade to its end at once instead of waiting for it.
    void finishFade() const
    {
        if (BRTSheetPresentationView *dim = overlay())
            if (QPropertyAnimation *fade = dim->runningFade())
                fade->setCurrentTime(fade->totalDuration());
        QApplication::processEvents();
    }
    BRTPictureTakerDialog *openPicker()
    {
        ScreenPress::clickAt(view, QPoint(60, 60));
        return BRTPictureTaker::pictureTaker()->sheet();
    }
};

} // namespace

TEST(BRTImageView, theImageIsScaledToFitAndCentred)
{
    struct Case { QRectF bounds; QSizeF image; QRectF expected; };
    // Worked case: 120 less 8 on each side leaves 104, so a 100 by 50 picture becomes 104 by 52 at
    // y (120 - 52) / 2 = 34; bigger and smaller pictures scale to the same fit. In a 120 by 60
    // box, a 40 by 80 picture fits the 44 high space as 22 wide at x 49. A zero side, or bounds no
    // larger than the insets, give an empty rect.
    const Case cases[] = {
        {{0, 0, 120, 120}, {100, 50}, {8, 34, 104, 52}},
        {{0, 0, 120, 120}, {1000, 500}, {8, 34, 104, 52}},
        {{0, 0, 120, 120}, {10, 10}, {8, 8, 104, 104}},
        {{0, 0, 120, 60}, {40, 80}, {49, 8, 22, 44}},
        {{0, 0, 120, 120}, {0, 50}, {}},
        {{0, 0, 120, 120}, {50, 0}, {}},
        {{0, 0, 12, 12}, {50, 50}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BRTImageView::imageRectForBounds(c.bounds, c.image), c.expected)
            << c.image.width() << "x" << c.image.height();
}

TEST(BRTImageView, withoutAPictureItShowsADashedPlaceholderAndAHint)
{
    BRTImageView view;
    view.resize(120, 120);
    EXPECT_EQ(BRTImageView::defaultInfoText(), "No Image Available");
    const QImage placeholder = view.grab().toImage();
    TestSupport::saveScreenshot(view.grab(), "image-view-placeholder.png");
    // Along the top edge of the dashed frame, grey dashes alternate with gaps.
    int changes = 0;
    // Along row 7, every switch between dark (lightness under 230) and light neighbours is
    // counted; six switches mean at least three dashes.
    for (int x = 21; x < 100; ++x)
        changes += (placeholder.pixelColor(x, 7).lightness() < 230) != (placeholder.pixelColor(x - 1, 7).lightness() < 230);
    EXPECT_GE(changes, 6);
    EXPECT_EQ(placeholder.pixelColor(60, 0), QColor(Qt::white));
    // The hint stands in the middle.
    const auto greyInTheMiddle = [](const QImage &picture) {
        int grey = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 15; x < 105; ++x)
                grey += picture.pixelColor(x, y).lightness() < 230;
        return grey;
    };
    EXPECT_GT(greyInTheMiddle(placeholder), 0);

    view.setInfoText(QStringLiteral("Drop"));
    EXPECT_NE(view.grab().toImage(), placeholder);
    // A null text restores the default hint pixel for pixel, unlike the empty text below.
    view.setInfoText({});
    EXPECT_EQ(view.grab().toImage(), placeholder);
    // An empty hint is a hint: nothing is written.
    view.setInfoText(QStringLiteral(""));
    EXPECT_EQ(greyInTheMiddle(view.grab().toImage()), 0);
    view.setInfoText({});

    // A picture of no width counts as none.
    view.setImage(QImage(0, 10, QImage::Format_ARGB32));
    EXPECT_EQ(view.grab().toImage(), placeholder);
    EXPECT_FALSE(view.shadow());
}

TEST(BRTImageView, aPictureHasAShadowBelowAndAThinGreyFrame)
{
    BRTImageView view;
    view.resize(120, 120);
    view.setImage(filled(100, 50, Qt::red));
    // By the fit test the 100 by 50 picture lands at (8, 34, 104, 52), which gives the rows
    // checked here: 34 is its frame, 35 its first red row, 89 three rows under its bottom edge,
    // and 30 four rows above it.
    const QImage picture = view.grab().toImage();
    TestSupport::saveScreenshot(view.grab(), "image-view-picture.png");
    EXPECT_EQ(picture.pixelColor(60, 60), QColor(Qt::red));
    // The frame is one pixel of light grey on the picture's edge.
    EXPECT_EQ(picture.pixelColor(60, 34), QColor(170, 170, 170));
    EXPECT_EQ(picture.pixelColor(60, 35), QColor(Qt::red));
    // The shadow falls below the picture, not above it.
    EXPECT_LT(picture.pixelColor(60, 34 + 52 + 3).lightness(), 250);
    EXPECT_EQ(picture.pixelColor(60, 34 - 4), QColor(Qt::white));
    ASSERT_TRUE(view.shadow());
    EXPECT_EQ(view.shadow()->shadowOffset(), QPointF(0, -4.479167));
    EXPECT_EQ(view.shadow()->shadowBlurRadius(), 5.520833);

    // A shadow set before the first drawing is used as it is.
    BRTImageView own;
    own.resize(120, 120);
    const Shadow mine(Qt::blue, QPointF(3, 3), 2);
    own.setShadow(mine);
    own.setImage(filled(10, 10, Qt::green));
    own.grab();
    EXPECT_EQ(own.shadow(), mine);
    // With its picture gone, the view draws exactly like a fresh empty view, so the custom shadow
    // draws nothing on its own.
    own.setImage({});
    EXPECT_EQ(own.grab().toImage(), [] {
        BRTImageView empty;
        empty.resize(120, 120);
        return empty.grab().toImage();
    }());
}

TEST(BRTImageView, aClickOpensThePickerOverADimmedWindowAndCancelChangesNothing)
{
    ImageWindow w;
    const QImage start = filled(40, 20, Qt::blue);
    w.view->setImage(start);
    ActionRecorder counter;
    w.view->setTarget(&counter);
    w.view->setAction(ActionRecorder::Action);

    // Only the primary button opens the picker.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // A right or middle click must leave the sheet pointer unchanged, show no sheet and not
        // dim the window.
        BRTPictureTakerDialog *before = BRTPictureTaker::pictureTaker()->sheet();
        ScreenPress::clickAt(w.view, QPoint(60, 60), button);
        EXPECT_EQ(BRTPictureTaker::pictureTaker()->sheet(), before) << button;
        EXPECT_FALSE(before && before->isVisible()) << button;
        EXPECT_FALSE(w.overlay()) << button;
    }

    BRTPictureTakerDialog *sheet = w.openPicker();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->image(), start) << "the shown picture is the taker's input";
    EXPECT_EQ(BRTPictureTaker::pictureTaker()->valueForKey(BRTPictureTaker::allowsEditingKey()), QVariant(true));
    ASSERT_TRUE(w.overlay()) << "the window is dimmed while the picker is open";
    // The fade is finished first so the grab shows the dimming at full strength over the view.
    w.finishFade();
    const QImage dimmed = w.window.grab().toImage();
    TestSupport::saveScreenshot(w.window.grab(), "image-view-dimmed.png");
    EXPECT_LT(dimmed.pixelColor(60, 30).lightness(), 200);

    sheet->reject();
    EXPECT_EQ(w.view->image(), start);
    EXPECT_EQ(counter.count, 0);
    w.finishFade();
    EXPECT_FALSE(w.overlay());
}

TEST(BRTImageView, okTakesThePickedFileAndSendsTheAction)
{
    ImageWindow w;
    ActionRecorder counter;
    w.view->setTarget(&counter);
    w.view->setAction(ActionRecorder::Action);
    const QString good = TestSupport::writeScratchFile("picked.png", pngBytes(filled(30, 60, Qt::darkGreen)));
    const QByteArray whole = pngBytes(filled(300, 300, Qt::yellow));
    // Half a valid PNG, a text file named .png and a missing path are the three loads that must
    // fail.
    const QString cut = TestSupport::writeScratchFile("cut.png", whole.left(whole.size() / 2));
    const QString text = TestSupport::writeScratchFile("notes.png", "just some words");

    BRTPictureTakerDialog *sheet = w.openPicker();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->okButton()->isEnabled()) << "nothing to take yet";
    for (const QString &bad : {cut, text, QStringLiteral("/nonexistent/x.png")}) {
        EXPECT_FALSE(sheet->loadFile(bad)) << bad.toStdString();
        EXPECT_TRUE(sheet->errorText().contains(QFileInfo(bad).fileName()));
        EXPECT_TRUE(sheet->image().isNull());
    }
    // A dropped picture file is taken.
    QMimeData dragged;
    dragged.setUrls({QUrl::fromLocalFile(good)});
    // The drag is simulated by sending enter and drop events straight to the sheet; the enter must
    // be accepted before the drop counts.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sheet, &drop);
    EXPECT_EQ(sheet->image().size(), QSize(30, 60));
    EXPECT_TRUE(sheet->errorText().isEmpty());
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    TestSupport::saveScreenshot(sheet->grab(), "picture-taker.png");
    ScreenPress::click(sheet->okButton());
    EXPECT_EQ(w.view->image().size(), QSize(30, 60));
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(counter.sender, w.view);
    w.finishFade();
    EXPECT_FALSE(w.overlay());

    // Without a target the picture is still taken.
    w.view->setTarget(nullptr);
    sheet = w.openPicker();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->image().size(), QSize(30, 60));
    ASSERT_TRUE(sheet->loadFile(TestSupport::writeScratchFile("second.png", pngBytes(filled(8, 8, Qt::cyan)))));
    ScreenPress::click(sheet->okButton());
    EXPECT_EQ(w.view->image().size(), QSize(8, 8));
    EXPECT_EQ(counter.count, 1);
}

// The view in its window, and the picker it opens over it.
TEST(BRTImageView, itsWindowAndThePickerTakeTheMouse)
{
    ImageWindow w;
    w.view->setImage(filled(80, 60, Qt::darkGreen));
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(&w.window, "image view"), 1);
    ASSERT_TRUE(ScreenPress::click(w.view));
    BRTPictureTakerDialog *picker = BRTPictureTaker::pictureTaker()->sheet();
    // The sheet is waited for until visible before it is probed for the mouse.
    ASSERT_TRUE(picker && TestSupport::waitFor([picker] { return picker->isVisible(); }));
    EXPECT_GE(ScreenPress::expectWindowTakesTheMouse(picker, "picture picker"), 2);
}
