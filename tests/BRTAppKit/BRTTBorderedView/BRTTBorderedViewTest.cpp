#include "tabwright/BRTAppKit/BRTTBorderedView/BRTTBorderedView.h"
#include "tabwright/BRTAppKit/BRTTButton/BRTTButton.h"
#include "tabwright/platform/KeyValueCoding.h"
#include "tabwright/platform/KeyValueValues.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSet>
#include <gtest/gtest.h>

#include <cmath>

using namespace tabwright;

namespace {

class Document : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant locked READ locked WRITE setLocked NOTIFY lockedChanged)

public:
    QVariant locked() const { return m_locked; }
    void setLocked(const QVariant &locked)
    {
        m_locked = locked;
        emit lockedChanged();
    }

signals:
    void lockedChanged();

private:
    QVariant m_locked = false;
};

int grey(double level)
{
    return int(std::lround(level * 255));
}

// A view of 120 x 30 in a window painted pure blue, so that whatever the
// view leaves unpainted shows.
struct BorderedScene
{
    explicit BorderedScene(const QString &theme)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 255));
        window.setPalette(palette);
        window.resize(140, 50);
        view = new BRTTBorderedView(QRect(10, 10, 120, 30), &window);
        view->setThemeKey(theme);
    }
    QImage picture() { return window.grab().toImage().copy(10, 10, 120, 30); }

    QWidget window;
    BRTTBorderedView *view;
};

TEST(TBorderedViewTest, FollowsTheWindowsActivationWhenAsked)
{
    BorderedScene scene(QStringLiteral("BRTGrayTheme"));
    scene.view->setRespectWindowState(true);
    QWidget other;
    scene.window.show();
    other.show();
    QApplication::setActiveWindow(&scene.window);
    EXPECT_EQ(scene.view->stateMask(), 0u);
    // Each switch reaches the view, which repaints.
    struct ActivationCounter : QObject
    {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate;
            return false;
        }
    } counter;
    scene.view->installEventFilter(&counter);
    // The gray bar (0.678 along the bottom) while active, the light gray bar
    // (0.821) while another window is active.
    EXPECT_NEAR(scene.picture().pixelColor(60, 29).red(), grey(0.678), 3);
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(scene.view->stateMask(), ThemeState::WindowInactive);
    EXPECT_GE(counter.count, 1);
    EXPECT_NEAR(scene.picture().pixelColor(60, 29).red(), grey(0.821), 3);
    scene.view->setRespectWindowState(false);
    EXPECT_EQ(scene.view->stateMask(), 0u);
}

TEST(TBorderedViewTest, IsActiveBindingThroughTheNegation)
{
    Document document;
    BRTTBorderedView view;
    EXPECT_TRUE(view.isActive());
    EXPECT_FALSE(view.infoForBinding(QStringLiteral("isActive")).has_value());

    BRTBindingOptions options;
    options.valueTransformerName = NegateBooleanTransformerName;
    document.setLocked(true);
    view.bind(QStringLiteral("isActive"), &document, QStringLiteral("locked"), options);
    EXPECT_FALSE(view.isActive());
    EXPECT_EQ(view.stateMask(), ThemeState::WindowInactive);
    document.setLocked(false);
    EXPECT_TRUE(view.isActive());
    // No selection: inactive; a text: ignored.
    document.setLocked(KeyValue::noSelection());
    EXPECT_FALSE(view.isActive());
    document.setLocked(0);
    EXPECT_TRUE(view.isActive());
    document.setLocked(QStringLiteral("yes"));
    EXPECT_TRUE(view.isActive());

    const std::optional<BRTBindingInfo> info = view.infoForBinding(QStringLiteral("isActive"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->observedObject, &document);
    EXPECT_EQ(info->observedKeyPath, QStringLiteral("locked"));
    view.unbind(QStringLiteral("isActive"));
    EXPECT_FALSE(view.infoForBinding(QStringLiteral("isActive")).has_value());
    document.setLocked(true);
    EXPECT_TRUE(view.isActive());
}

// A model that announces its changes itself, with their kind.
class AnnouncingModel : public KeyValueObservable
{
public:
    bool hasCustomKey(const QString &key) const override { return key == QLatin1String("flag"); }
    QVariant customValueForKey(const QString &) const override { return flag; }
    void announce(const QVariant &value, KeyValueChange::Kind kind)
    {
        flag = value;
        KeyValueChange change;
        change.kind = kind;
        change.newValue = value;
        emit keyValueChanged(QStringLiteral("flag"), change);
    }
    QVariant flag = true;
};

// Only a setting of the bound value changes the look; another kind of
// change under the key is ignored, even when the value it leaves differs.
TEST(TBorderedViewTest, OnlyASettingOfTheBoundValueCounts)
{
    AnnouncingModel model;
    BRTTBorderedView view;
    view.bind(QStringLiteral("isActive"), &model, QStringLiteral("flag"));
    EXPECT_TRUE(view.isActive());
    const struct {
        KeyValueChange::Kind kind;
        bool value, activeAfter;
    } steps[] = {
        {KeyValueChange::Setting, false, false},    {KeyValueChange::Insertion, true, false},
        {KeyValueChange::Removal, true, false},     {KeyValueChange::Replacement, true, false},
        {KeyValueChange::Setting, false, false},    {KeyValueChange::Setting, true, true},
    };
    for (const auto &step : steps) {
        model.announce(step.value, step.kind);
        EXPECT_EQ(view.isActive(), step.activeAfter) << step.kind << " " << step.value;
    }
}

TEST(TBorderedViewTest, BindingEndsWithTheView)
{
    Document document;
    {
        BRTTBorderedView view;
        view.bind(QStringLiteral("isActive"), &document, QStringLiteral("locked"));
        // Bound again: the first observation ends.
        view.bind(QStringLiteral("isActive"), &document, QStringLiteral("locked"));
        document.setLocked(true);
        EXPECT_TRUE(view.isActive());
    }
    document.setLocked(false); // no view left to call
    document.setLocked(true);
    SUCCEED();
}

// Path style 2 rounds the top corners. With the top side, the rounded
// outline is stroked and no straight top line is drawn; with the bottom
// side only, a straight line runs along the bottom row.
TEST(TBorderedViewTest, SidesAndShapes)
{
    BorderedScene scene(QStringLiteral("BRTWhiteTheme"));
    scene.view->setPathStyle(BRTTBorderedView::TopRoundedPath);
    scene.view->setBorderSides(ThemeBorderSide::Bottom);
    QImage picture = scene.picture();
    EXPECT_EQ(picture.pixelColor(0, 0), QColor(0, 0, 255)); // rounded corner
    EXPECT_EQ(picture.pixelColor(60, 15), QColor(Qt::white));
    EXPECT_LT(picture.pixelColor(60, 29).red(), 250);
    EXPECT_GT(picture.pixelColor(60, 0).red(), 250);

    scene.view->setBorderSides(ThemeBorderSide::Top);
    picture = scene.picture();
    EXPECT_LT(picture.pixelColor(60, 0).red(), 250);
    EXPECT_EQ(picture.pixelColor(60, 29), QColor(Qt::white));
    EXPECT_LT(picture.pixelColor(0, 20).red(), 250); // the outline runs down both sides, open at the bottom

    // Border style 3 draws no border at all.
    scene.view->setBorderSides(ThemeBorderSide::Top | ThemeBorderSide::Bottom | ThemeBorderSide::Left);
    scene.view->setBorderStyle(3);
    picture = scene.picture();
    EXPECT_EQ(picture.pixelColor(60, 0), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(60, 29), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(0, 20), QColor(Qt::white));

    // Straight sides on the plain rectangle.
    scene.view->setPathStyle(BRTTBorderedView::RectPath);
    scene.view->setBorderStyle(BRTTBorderedView::StrokeBorder);
    scene.view->setBorderSides(ThemeBorderSide::Left);
    picture = scene.picture();
    EXPECT_LT(picture.pixelColor(0, 15).red(), 250);
    EXPECT_EQ(picture.pixelColor(1, 15), QColor(Qt::white));
}

TEST(TBorderedViewTest, CustomGradientFadesFromLeftToRight)
{
    BorderedScene scene(QStringLiteral("BRTWhiteTheme"));
    scene.view->setActiveBackgroundGradient(Gradient(QColor(255, 0, 0), QColor(255, 0, 0)));
    const QImage picture = scene.picture();
    // Red over the black fade on the left; the window's blue on the right.
    EXPECT_GT(picture.pixelColor(0, 15).red(), 240);
    EXPECT_LT(picture.pixelColor(0, 15).blue(), 20);
    EXPECT_GT(picture.pixelColor(119, 15).blue(), 200);
}

TEST(TBorderedViewTest, DarkThemeHandsItsStyleToControlsInside)
{
    BRTTBorderedView view;
    view.setThemeKey(QStringLiteral("BRTHUDTheme"));
    auto *box = new QWidget;
    auto *button = new BRTTButton(box);
    EXPECT_EQ(button->backgroundStyle(), int(BackgroundStyle::Light));
    box->setParent(&view);
    EXPECT_EQ(button->backgroundStyle(), int(BackgroundStyle::Dark));
    // A control made with the view as its parent is announced before it is
    // whole; it takes the dark style as the event loop runs, before it paints.
    auto *direct = new BRTTButton(&view);
    QCoreApplication::processEvents();
    EXPECT_EQ(direct->backgroundStyle(), int(BackgroundStyle::Dark));

    BRTTBorderedView light;
    light.setThemeKey(QStringLiteral("BRTGrayTheme"));
    auto *other = new BRTTButton(&light);
    light.show();
    EXPECT_EQ(other->backgroundStyle(), int(BackgroundStyle::Light));
}

// Only the theme key comes back from an archive; the decoded view shows the
// inactive look until it is made active or bound.
TEST(TBorderedViewTest, ArchiveKeepsOnlyTheThemeKeyAndStartsInactive)
{
    BRTTBorderedView view;
    view.setThemeKey(QStringLiteral("BRTGrayTheme"));
    view.setBorderSides(5);
    QCborMap coder;
    view.encodeWithCoder(coder);

    BorderedScene scene(QString{});
    delete scene.view;
    scene.view = new BRTTBorderedView(coder, &scene.window);
    scene.view->setGeometry(10, 10, 120, 30);
    EXPECT_EQ(scene.view->themeKey(), QStringLiteral("BRTGrayTheme"));
    EXPECT_EQ(scene.view->borderSides(), 0u);
    EXPECT_FALSE(scene.view->isActive());
    EXPECT_EQ(scene.view->stateMask(), ThemeState::WindowInactive);
    // The light gray bar (0.821 along the bottom), not the gray bar (0.678).
    EXPECT_NEAR(scene.picture().pixelColor(60, 29).red(), grey(0.821), 3);
    TestSupport::saveScreenshot(QPixmap::fromImage(scene.picture()), "bordered-view-decoded.png");

    scene.view->setActive(true);
    EXPECT_NEAR(scene.picture().pixelColor(60, 29).red(), grey(0.678), 3);

    Document document;
    document.setLocked(true);
    const BRTTBorderedView unset(coder);
    EXPECT_FALSE(unset.isActive());
    BRTTBorderedView bound(coder);
    bound.bind(QStringLiteral("isActive"), &document, QStringLiteral("locked"));
    EXPECT_TRUE(bound.isActive());
    EXPECT_TRUE(BRTTBorderedView(QCborMap()).themeKey().isEmpty());
}

// One view per theme and path style, all four sides stroked. Each view is
// painted inside its shape, the window shows through exactly the rounded
// corners, every side carries a line that a view without sides lacks, and
// the themes look different from one another.
TEST(TBorderedViewTest, EveryThemeAndPathStyle)
{
    const QStringList themes = {QStringLiteral("BRTGrayTheme"),  QStringLiteral("BRTGlassTheme"),
                                QStringLiteral("BRTLightGrayTheme"), QStringLiteral("BRTWhiteTheme"),
                                QStringLiteral("BRTFlatDarkTheme"), QStringLiteral("BRTHUDTheme")};
    const QColor windowColour(120, 140, 170);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, windowColour);
    window.setPalette(palette);
    auto *grid = new QGridLayout(&window);
    QList<QList<BRTTBorderedView *>> views;
    for (int row = 0; row < themes.size(); ++row) {
        grid->addWidget(new QLabel(themes[row]), row, 0);
        views.append(QList<BRTTBorderedView *>());
        for (int style = 0; style < 4; ++style) {
            auto *view = new BRTTBorderedView;
            view->setThemeKey(themes[row]);
            view->setPathStyle(quint64(style));
            view->setBorderSides(15);
            view->setFixedSize(90, 28);
            grid->addWidget(view, row, style + 1);
            views.last().append(view);
        }
    }
    TestSupport::saveWindowScreenshot(&window, QStringLiteral("bordered-views.png"));
    const QImage picture = window.grab().toImage();

    // Which corners are rounded (top left, bottom left), by path style.
    const struct {
        bool topRounded, bottomRounded;
    } corners[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    const auto at = [&](const BRTTBorderedView *view, int x, int y) {
        return picture.pixelColor(view->mapTo(&window, QPoint(x, y)));
    };
    QSet<QRgb> centres;
    for (int row = 0; row < themes.size(); ++row) {
        for (int style = 0; style < 4; ++style) {
            const BRTTBorderedView *view = views[row][style];
            const QString where = themes[row] + " " + QString::number(style);
            EXPECT_NE(at(view, 45, 14), windowColour) << where.toStdString();
            EXPECT_EQ(at(view, 0, 0) == windowColour, corners[style].topRounded) << where.toStdString();
            EXPECT_EQ(at(view, 0, 27) == windowColour, corners[style].bottomRounded) << where.toStdString();
        }
        centres.insert(at(views[row][0], 45, 14).rgb());

        // The same view without sides: only the edges change.
        BorderedScene bare(themes[row]);
        BorderedScene sided(themes[row]);
        sided.view->setBorderSides(15);
        const QImage without = bare.picture(), with = sided.picture();
        EXPECT_EQ(with.pixelColor(60, 15), without.pixelColor(60, 15)) << themes[row].toStdString();
        for (const QPoint edge : {QPoint(60, 0), QPoint(60, 29), QPoint(0, 15), QPoint(119, 15)})
            EXPECT_NE(with.pixelColor(edge), without.pixelColor(edge))
                << themes[row].toStdString() << " " << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(centres.size(), themes.size()) << "every theme has a look of its own";
}

} // namespace

#include "BRTTBorderedViewTest.moc"
