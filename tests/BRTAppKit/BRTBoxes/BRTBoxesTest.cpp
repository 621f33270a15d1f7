#include "tabwright/BRTAppKit/BRTBaseView/BRTBaseView.h"
#include "tabwright/BRTAppKit/BRTColorBackgroundView/BRTColorBackgroundView.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"
#include "tabwright/BRTAppKit/BRTRoundedBox/BRTRoundedBox.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace tabwright;

namespace {

// --- Base view ---

QImage circleIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(200, 60, 40));
    return icon;
}

TEST(BaseViewTest, DefaultsAndTextRules)
{
    BRTBaseView view(QRect(0, 0, 400, 300));
    EXPECT_EQ(view.text(), QStringLiteral("No Content"));
    EXPECT_TRUE(view.hasGradient());
    EXPECT_TRUE(view.hasTopLine() && view.hasBottomLine() && view.hasLeftLine() && view.hasRightLine());
    EXPECT_EQ(view.textBoxWidth(), 180);
    EXPECT_TRUE(view.preventDrawingWithSubviews());
    EXPECT_FALSE(view.hasIcon());

    view.setText(QString());
    EXPECT_FALSE(view.hasText());
    EXPECT_TRUE(view.text().isEmpty());
    EXPECT_FALSE(view.text().isNull());

    // An equal text keeps the old attributes; a new one takes those of its
    // first character.
    view.setText(QStringLiteral("Empty"));
    const TextAttributes before = view.textBoxAttributes();
    AttributedString same(QStringLiteral("Empty"), {{TextAttribute::ForegroundColor, QColor(Qt::red)}});
    view.setAttributedText(same);
    EXPECT_EQ(view.textBoxAttributes(), before);
    AttributedString other(QStringLiteral("Other"), {{TextAttribute::ForegroundColor, QColor(Qt::red)}});
    view.setAttributedText(other);
    EXPECT_EQ(view.text(), QStringLiteral("Other"));
    EXPECT_EQ(view.textBoxAttributes().value(TextAttribute::ForegroundColor), QVariant(QColor(Qt::red)));
}

TEST(BaseViewTest, IconAndTextPositions)
{
    BRTBaseView view(QRect(0, 0, 400, 300));
    view.setIcon(circleIcon(64));
    // y up: the icon's lower-left corner at (168, 128), the text box's top
    // 10 points below the icon.
    EXPECT_EQ(view.iconOrigin(QSizeF(400, 300)), QPointF(168, 128));
    const QRectF box = view.textBoxRectForSize(QSizeF(400, 300));
    EXPECT_DOUBLE_EQ(box.y() + box.height(), 128 - 10);
    EXPECT_DOUBLE_EQ(box.x(), (400 - box.width()) / 2);

    // A text wider than the box wraps into several lines.
    view.setText(QStringLiteral("Nothing is selected in the list on the left of this window"));
    const QRectF wrapped = view.calculatedTextBoxRect();
    EXPECT_LE(wrapped.width(), 180);
    EXPECT_GT(wrapped.height(), 2 * QFontMetricsF(BRTBaseView::textFont()).height() - 1);

    // The icon alone is centred without its offset.
    view.setText(QString());
    EXPECT_EQ(view.iconOrigin(QSizeF(400, 300)), QPointF(168, 118));
}

TEST(BaseViewTest, DrawsAndHidesItsPlaceholder)
{
    BRTBaseView view(QRect(0, 0, 400, 300));
    const QImage bare = view.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(bare), QStringLiteral("base-view-text.png"));
    // Grey text in the middle band, its white copy one row lower somewhere.
    bool grey = false;
    for (int y = 130; y < 170 && !grey; ++y)
        for (int x = 130; x < 270 && !grey; ++x)
            grey = bare.pixelColor(x, y).red() < 150;
    EXPECT_TRUE(grey);

    BRTBaseView withIcon(circleIcon(64), QStringLiteral("No Content"));
    withIcon.setGeometry(0, 0, 400, 300);
    const QImage icon = withIcon.grab().toImage();
    TestSupport::saveScreenshot(QPixmap::fromImage(icon), QStringLiteral("base-view-icon.png"));
    // The icon's top-left pixel at (168, 300 - 128 - 64).
    EXPECT_EQ(icon.pixelColor(170, 110), QColor(200, 60, 40));
    EXPECT_NE(icon.pixelColor(170, 106), QColor(200, 60, 40));

    // A subview hides icon and text; the gradient stays.
    auto *child = new QWidget(&withIcon);
    child->setGeometry(0, 0, 1, 1);
    const QImage hidden = withIcon.grab().toImage();
    EXPECT_NE(hidden.pixelColor(170, 110), QColor(200, 60, 40));
    withIcon.setPreventDrawingWithSubviews(false);
    EXPECT_EQ(withIcon.grab().toImage().pixelColor(170, 110), QColor(200, 60, 40));
}

// An icon larger than the view shows unscaled and only as much of it as the
// view is large, taken from the icon's lower-left corner and placed where
// the whole icon would be centred.
TEST(BaseViewTest, AnIconLargerThanTheViewIsCutToTheViewsSize)
{
    BRTBaseView view(QRect(0, 0, 100, 80));
    QImage icon(120, 120, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(200, 60, 40));
    view.setIcon(icon);
    view.setText(QString());
    // Centred, y up: the icon's lower-left corner at (-10, -20); the part
    // drawn, 100 x 80, reaches x 90 and y up 60, that is row 20 from the top.
    const QImage picture = view.grab().toImage();
    const QColor iconColour(200, 60, 40);
    const struct {
        QPoint at;
        bool icon;
    } cases[] = {
        {{50, 50}, true}, {{5, 50}, true}, {{89, 21}, true}, {{50, 79}, true},
        {{95, 50}, false}, {{50, 10}, false}, {{92, 15}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(picture.pixelColor(c.at) == iconColour, c.icon) << c.at.x() << "," << c.at.y();
}

// Decoded from the box's archive, the view has no text, no attributes and
// no sizes of its own: it draws the box alone.
TEST(BaseViewTest, DecodedFromAnArchiveItDrawsOnlyTheBox)
{
    BRTBaseView made(QRect(0, 0, 200, 100));
    QCborMap coder;
    made.encodeWithCoder(coder);
    BRTBaseView decoded(coder);
    decoded.setGeometry(0, 0, 200, 100);
    EXPECT_FALSE(decoded.hasText());
    EXPECT_TRUE(decoded.textBoxAttributes().isEmpty());
    EXPECT_EQ(decoded.textBoxWidth(), 0);
    EXPECT_EQ(decoded.iconVerticalOffset(), 0);
    EXPECT_EQ(decoded.iconTextMargin(), 0);
    EXPECT_FALSE(decoded.preventDrawingWithSubviews());
    EXPECT_TRUE(decoded.hasGradient());

    BRTContainerBox box(coder);
    box.setGeometry(0, 0, 200, 100);
    EXPECT_EQ(decoded.grab().toImage(), box.grab().toImage());
}

TEST(BaseViewTest, SlideInFrames)
{
    QWidget parent;
    BRTBaseView view(QRect(10, 20, 300, 200), &parent);
    QWidget child;
    child.resize(50, 40);
    EXPECT_EQ(view.frameForViewWithAnimationEffect(&child, BRTBaseView::Right), QRectF(310, 0, 50, 40));
    EXPECT_EQ(view.frameForViewWithAnimationEffect(&child, BRTBaseView::Left), QRectF(-290, 0, 50, 40));
    // The child is smaller than the receiver, so its own height decides where
    // its edges meet the receiver's.
    EXPECT_EQ(view.frameForViewWithAnimationEffect(&child, BRTBaseView::Top), QRectF(0, -20, 50, 40));
    EXPECT_EQ(view.frameForViewWithAnimationEffect(&child, BRTBaseView::Bottom), QRectF(0, 380, 50, 40));
    EXPECT_EQ(view.frameForViewWithAnimationEffect(&child, 9), QRectF(0, 0, 50, 40));
    bool called = false;
    view.pushChildViewWithAnimationEffectUsingCompletionHandler(&child, 3, [&] { called = true; });
    view.popChildViewWithAnimationEffectUsingCompletionHandler(3, [&] { called = true; });
    EXPECT_FALSE(called);
}

// --- Rounded box ---

TEST(RoundedBoxTest, OutlineAndTitleGeometry)
{
    BRTRoundedBox box(QRect(0, 0, 200, 100));
    box.setTitle(QStringLiteral("Files"));
    const QRectF r = box.outlineRect(QSizeF(200, 100));
    EXPECT_EQ(r, QRectF(1.5, 1.5, 198, 98));
    const BezierPath outline = BRTRoundedBox::outlinePathWithinRect(r);
    EXPECT_EQ(outline.bounds(), QRectF(1, 1, 198, 98));

    const QRectF tr = box.titleRect(QSizeF(200, 100));
    EXPECT_EQ(tr.x(), 6);
    const BezierPath tab = box.titlePathWithinRectCornerRadiusTitleRect(r, 4, tr);
    // From x 1 to trunc(TR.w + 10); the tab's bottom leaves the title in the
    // middle of its height.
    const QRectF bounds = tab.bounds();
    EXPECT_EQ(bounds.left(), 1);
    EXPECT_EQ(bounds.right(), std::trunc(1 + tr.width() + 2 * (tr.x() - r.x())));
    EXPECT_EQ(bounds.bottom(), 99);
    EXPECT_EQ(bounds.top(), std::trunc(tr.y() - (99 - (tr.y() + tr.height()))));

    // A long title (or the setting) makes a full bar.
    box.setTitle(QString(60, u'W'));
    const QRectF longTitle = box.titleRect(QSizeF(200, 100));
    EXPECT_EQ(longTitle.width(), 200 - 12);
    EXPECT_EQ(box.titlePathWithinRectCornerRadiusTitleRect(r, 4, longTitle).bounds().right(), r.x() + r.width());
    box.setTitle(QStringLiteral("Files"));
    box.setDrawsFullTitleBar(true);
    EXPECT_EQ(box.titlePathWithinRectCornerRadiusTitleRect(r, 4, tr).bounds().right(), r.x() + r.width());
}

TEST(RoundedBoxTest, Pictures)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::white);
    window.setPalette(palette);
    window.resize(640, 110);
    auto *shortTitle = new BRTRoundedBox(QRect(5, 5, 200, 100), &window);
    shortTitle->setTitle(QStringLiteral("Files"));
    auto *longTitle = new BRTRoundedBox(QRect(215, 5, 200, 100), &window);
    longTitle->setTitle(QStringLiteral("A title far too long to fit into a tab of this box"));
    auto *selected = new BRTRoundedBox(QRect(425, 5, 200, 100), &window);
    selected->setTitle(QStringLiteral("Selected"));
    selected->setSelected(true);
    new QLabel(QStringLiteral("Content"), selected->contentView());
    TestSupport::saveWindowScreenshot(&window, QStringLiteral("rounded-boxes.png"));

    const QImage picture = shortTitle->grab().toImage();
    const QColor face = picture.pixelColor(100, 60);
    EXPECT_NEAR(face.red(), 230, 2);
    // The grey border on the left edge; the tab in the border colour.
    EXPECT_LT(picture.pixelColor(1, 60).red(), 180);
    EXPECT_LT(picture.pixelColor(10, 4).red(), 180);
    // Right of the short tab, the face.
    EXPECT_NEAR(picture.pixelColor(150, 8).red(), 230, 2);
    // The long title's bar runs across the whole top.
    EXPECT_LT(longTitle->grab().toImage().pixelColor(190, 8).red(), 180);
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(selected->grab().toImage().pixelColor(10, 3).rgb() == highlight.rgb()
                  || selected->grab().toImage().pixelColor(1, 60).rgb() == highlight.rgb(),
              true);
}

// --- Colour background view ---

TEST(ColorBackgroundViewTest, SteppedRows)
{
    const QColor start = QColor::fromRgbF(0.802f, 0.802f, 0.802f);
    const QColor end = QColor::fromRgbF(0.92f, 0.92f, 0.92f);
    const QList<QColor> rows = BRTColorBackgroundView::steppedGradientColors(start, end, 100);
    ASSERT_EQ(rows.size(), 100);
    // The running value in single precision, one step per row.
    float running = start.redF();
    const float step = float((double(end.redF()) - double(running)) / 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_NEAR(rows[i].redF(), running, 1.0 / 65535) << i; // QColor keeps 16 bits
        running += step;
    }
    EXPECT_LT(rows.last().redF(), end.redF());
    EXPECT_TRUE(BRTColorBackgroundView::steppedGradientColors(start, end, 0.5).isEmpty());
    EXPECT_EQ(BRTColorBackgroundView::steppedGradientColors(start, end, 10.7).size(), 10);
}

// A window of the size filled with pure blue, to tell a view's drawing apart.
void makeBlueWindow(QWidget &window, int size)
{
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    window.setPalette(palette);
    window.resize(size, size);
}

TEST(ColorBackgroundViewTest, BlendedPicture)
{
    QWidget window;
    makeBlueWindow(window, 120);
    auto *view = new BRTColorBackgroundView(QRect(10, 10, 100, 100), &window);
    view->setBlended(true);
    TestSupport::saveWindowScreenshot(&window, QStringLiteral("color-background-blended.png"));
    const QImage picture = view->grab().toImage();
    // Grey 0.8 lightened by 1 % at the bottom row, by almost 60 % at the top.
    EXPECT_NEAR(picture.pixelColor(50, 99).red(), std::lround((0.8 * 0.99 + 0.01) * 255), 1);
    EXPECT_NEAR(picture.pixelColor(50, 0).red(), std::lround((0.8 * 0.4 + 0.6) * 255), 2);
    EXPECT_GT(picture.pixelColor(50, 0).red(), picture.pixelColor(50, 50).red());

    view->setBlended(false);
    EXPECT_EQ(view->grab().toImage().pixelColor(50, 0).red(), std::lround(0.8 * 255));
}

// A scale changes a view's own units, not its frame: the view draws into its
// frame divided by the scale, so a view that fills its bounds fills its whole
// frame whatever the scale set on it or on an ancestor.
TEST(ColorBackgroundViewTest, FillsItsWholeFrameAtAnyScale)
{
    struct Case
    {
        const char *name;
        QSizeF windowScale;
        std::optional<QSizeF> viewScale; // none: the view's own scale is left alone
        bool resetView;
    } cases[] = {
        {"the view halved", {1, 1}, QSizeF(0.5, 0.5), false},
        {"the view doubled", {1, 1}, QSizeF(2, 2), false},
        {"the window halved in width", {0.5, 1}, std::nullopt, false},
        {"the view back to the window's scale", {0.5, 1}, std::nullopt, true},
    };
    for (const Case &c : cases) {
        QWidget window;
        makeBlueWindow(window, 110);
        auto *view = new BRTColorBackgroundView(QRect(5, 5, 100, 100), &window);
        view->setBackgroundColor(QColor(255, 0, 0));
        BRTNSViewExtension::setScale(window, c.windowScale);
        if (c.viewScale)
            BRTNSViewExtension::setScale(*view, *c.viewScale);
        if (c.resetView)
            BRTNSViewExtension::resetScaling(*view);
        const QImage picture = window.grab().toImage();
        EXPECT_EQ(view->geometry(), QRect(5, 5, 100, 100)) << c.name;
        for (const QPoint corner : {QPoint(5, 5), QPoint(104, 5), QPoint(5, 104), QPoint(104, 104), QPoint(55, 55)})
            EXPECT_EQ(picture.pixelColor(corner), QColor(255, 0, 0)) << c.name << " at " << corner.x() << "," << corner.y();
        EXPECT_EQ(picture.pixelColor(2, 2), QColor(0, 0, 255)) << c.name;
    }
}

TEST(ColorBackgroundViewTest, ArchiveKeepsColourAndFlag)
{
    BRTColorBackgroundView view;
    view.setBackgroundColor(QColor(10, 20, 30));
    view.setBlended(true);
    QCborMap coder;
    view.encodeWithCoder(coder);
    const BRTColorBackgroundView decoded(coder);
    EXPECT_EQ(decoded.backgroundColor().toRgb(), QColor(10, 20, 30));
    EXPECT_TRUE(decoded.blended());

    // An archive of the older name recording version 1 held no flag.
    ArchiveClassVersions::setVersionForClassName(coder, QStringLiteral("PVNColorBackgroundView"), 1);
    EXPECT_FALSE(BRTColorBackgroundView(coder).blended());
    EXPECT_EQ(BRTColorBackgroundView(coder).backgroundColor().toRgb(), QColor(10, 20, 30));
    ArchiveClassVersions::setVersionForClassName(coder, QStringLiteral("PVNColorBackgroundView"), 2);
    EXPECT_TRUE(BRTColorBackgroundView(coder).blended());

    QCborMap malformed;
    malformed.insert(QStringLiteral("_bgColor"), QStringLiteral("red"));
    malformed.insert(QStringLiteral("_blended"), 3);
    const BRTColorBackgroundView fromMalformed(malformed);
    EXPECT_FALSE(fromMalformed.backgroundColor().isValid()) << "a value that is not a colour is no colour";
    EXPECT_FALSE(fromMalformed.blended());

    const BRTColorBackgroundView empty{QCborMap()};
    EXPECT_FALSE(empty.backgroundColor().isValid());
    EXPECT_FALSE(empty.blended());
    EXPECT_EQ(BRTColorBackgroundView::inspectorClassName(), QStringLiteral("PVNColorBackgroundViewInspector"));
}

// The keyed archive records the class's version; the sequential one holds
// the class's name and version, the colour and the flag as one signed char,
// and reads the flag under the same version rule.
TEST(ColorBackgroundViewTest, SequentialArchiveAndClassVersion)
{
    QCborMap keyed;
    BRTColorBackgroundView().encodeWithCoder(keyed);
    EXPECT_EQ(ArchiveClassVersions::versionForClassName(keyed, QStringLiteral("BRTColorBackgroundView")),
              BRTColorBackgroundView::classVersion);

    const QColor colours[] = {QColor(10, 20, 30), QColor::fromRgbF(1.5f, -0.25f, 0.5f, 0.75f), QColor()};
    for (const QColor &colour : colours) {
        for (const bool blended : {false, true}) {
            BRTColorBackgroundView view;
            view.setBackgroundColor(colour);
            view.setBlended(blended);
            QByteArray bytes;
            {
                QDataStream out(&bytes, QIODevice::WriteOnly);
                view.encodeWithCoder(out);
            }
            QDataStream in(bytes);
            const BRTColorBackgroundView decoded(in);
            EXPECT_EQ(decoded.backgroundColor(), colour);
            EXPECT_EQ(decoded.blended(), blended);
            EXPECT_TRUE(in.atEnd());
            EXPECT_EQ(bytes.back(), blended ? '\x01' : '\x00') << "the flag is the last byte";
        }
    }

    // Archives of the older name: version 1 held no flag, version 2 did.
    for (const qint64 version : {1, 2}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QStringLiteral("PVNColorBackgroundView") << version << QColor(1, 2, 3);
        if (version >= 2)
            out << qint8(1);
        QDataStream in(bytes);
        const BRTColorBackgroundView decoded(in);
        EXPECT_EQ(decoded.backgroundColor(), QColor(1, 2, 3));
        EXPECT_EQ(decoded.blended(), version >= 2);
        EXPECT_TRUE(in.atEnd());
    }

    // Cut short or of another class: no colour, the flag off.
    QByteArray whole;
    {
        QDataStream out(&whole, QIODevice::WriteOnly);
        BRTColorBackgroundView view;
        view.setBlended(true);
        view.encodeWithCoder(out);
    }
    for (const QByteArray &bytes : {whole.left(whole.size() - 1), whole.left(8), QByteArray()}) {
        QDataStream in(bytes);
        const BRTColorBackgroundView decoded(in);
        EXPECT_FALSE(decoded.blended());
        EXPECT_EQ(decoded.backgroundColor().isValid(), bytes.size() == whole.size() - 1);
    }
    QByteArray other;
    {
        QDataStream out(&other, QIODevice::WriteOnly);
        out << QStringLiteral("SomeOtherView") << qint64(1) << QColor(1, 2, 3);
    }
    QDataStream in(other);
    EXPECT_FALSE(BRTColorBackgroundView(in).backgroundColor().isValid());
}

} // namespace
