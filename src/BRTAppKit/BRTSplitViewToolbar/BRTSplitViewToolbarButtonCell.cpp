/*
 * Keeps one process-wide look for toolbar button bezels and images and paints a button with it.
 * The look is built on first use from the application's present state and then follows
 * focus-window changes, switching between a bright and a dimmed bezel gradient and image opacity.
 * Pressed buttons use a fixed gradient of their own. Each draw call takes a State of pressed and
 * enabled; while pressed, the image and title shift one pixel down.
 */
#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarButtonCell.h"

#include "tabwright/BRTAppKit/BRTSplitViewToolbar/BRTSplitViewToolbarLook.h"
#include "tabwright/platform/Gradient.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWindow>
#include <QPainter>
#include <QWindow>

using namespace tabwright;

namespace {

using BRTSplitViewToolbarLook::grey;
using BRTSplitViewToolbarLook::highlightWithLevel;

struct SharedLook
{
    Gradient normal{grey(0.95), grey(0.75)};
    double imageOpacity = 1.0;
};

Gradient dimmedGradient()
{
    return Gradient(highlightWithLevel(grey(0.95), BRTSplitViewToolbarLook::dimLevel),
                    highlightWithLevel(grey(0.75), BRTSplitViewToolbarLook::dimLevel));
}

// Starts from the application's present state, so the first buttons drawn
// already have a bezel and an image.
SharedLook &sharedLook()
{
    // Initialised once, so the focus-window connection below is also made only once, however many
    // buttons ask.
    static SharedLook look = [] {
        SharedLook initial;
        // Starts dimmed only when the application is inactive and has no focus window; either one
        // alone keeps the bright look.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive && !QGuiApplication::focusWindow()) {
            initial.normal = dimmedGradient();
            initial.imageOpacity = BRTSplitViewToolbarLook::dimLevel;
        }
        // Any window becoming active brightens every button; the application
        // losing its active window dims them all.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *window) {
            // A null window means the application has no focus window left.
            if (window)
                BRTSplitViewToolbarButtonCell::parentWindowDidBecomeKey();
            else
                BRTSplitViewToolbarButtonCell::parentWindowDidResignKey();
        });
        return initial;
    }();
    return look;
}

} // namespace

void BRTSplitViewToolbarButtonCell::parentWindowDidBecomeKey()
{
    // Rebuilt to the same greys the initial look uses, so the bright look matches a freshly
    // started one.
    sharedLook().normal = Gradient(grey(0.95), grey(0.75));
    sharedLook().imageOpacity = 1.0;
}

void BRTSplitViewToolbarButtonCell::parentWindowDidResignKey()
{
    sharedLook().normal = dimmedGradient();
    sharedLook().imageOpacity = BRTSplitViewToolbarLook::dimLevel;
}

const Gradient &BRTSplitViewToolbarButtonCell::normalGradient()
{
    return sharedLook().normal;
}

double BRTSplitViewToolbarButtonCell::imageOpacity()
{
    return sharedLook().imageOpacity;
}

const Gradient &BRTSplitViewToolbarButtonCell::pressedGradient()
{
    // The pressed gradient runs from darker at the top to lighter, the reverse of the normal one,
    // so a held button looks sunk.
    static const Gradient pressed(grey(0.78), grey(0.9));
    return pressed;
}

// The button counts y downwards, so the gradients start along its top edge:
// grey 0.95 at the top as on the bar behind it (0.78 when pressed).
void BRTSplitViewToolbarButtonCell::drawBezelWithFrame(QPainter &painter, const QRect &frame,
                                                      const State &state) const
{
    constexpr qreal topDown = 270;
    (state.highlighted ? pressedGradient() : normalGradient()).drawInRect(painter, frame, topDown);
}

QRect BRTSplitViewToolbarButtonCell::imageRect(const QImage &image, QSize viewSize, bool hasTitle) const
{
    // Integer division centres vertically. A 16-high image in a 23-high button gives y 3, and with
    // no title, a 28-wide button gives x 6.
    const int y = (viewSize.height() - image.height()) / 2;
    int x = 10;
    if (!hasTitle)
        x = (viewSize.width() - image.width()) / 2;
    else if (m_imagePosition == ImageRight)
        x = viewSize.width() - image.width() - 10;
    return QRect(QPoint(x, y), image.size());
}

void BRTSplitViewToolbarButtonCell::drawImage(QPainter &painter, const QImage &image, QSize viewSize, bool hasTitle,
                                             const State &state) const
{
    if (image.isNull())
        return;
    QRect rect = imageRect(image, viewSize, hasTitle);
    double opacity = imageOpacity();
    // A disabled image ignores the shared opacity: it is dimmed only when the cell dims disabled
    // images, and it is never shifted for a press.
    if (!state.enabled)
        opacity = m_imageDimsWhenDisabled ? BRTSplitViewToolbarLook::dimLevel : 1.0;
    else if (state.highlighted)
        rect.translate(0, 1);
    // Saved and restored, so the opacity set here does not carry into the title drawn after it.
    painter.save();
    painter.setOpacity(opacity);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(rect.topLeft(), image);
    painter.restore();
}

QRect BRTSplitViewToolbarButtonCell::drawTitle(QPainter &painter, const QString &title, const QFont &font,
                                              const QRect &frame, const State &state) const
{
    // The title moves down one pixel with the press, as the image does, and the moved frame is
    // what the method answers.
    const QRect rect = state.highlighted ? frame.translated(0, 1) : frame;
    painter.save();
    painter.setFont(font);
    // A white shadow one pixel below the text, then the text.
    painter.setPen(Qt::white);
    painter.drawText(rect.translated(0, 1), Qt::AlignCenter, title);
    // The text colour comes from the application palette's button text, so it follows the platform
    // theme while the shadow stays white.
    painter.setPen(QGuiApplication::palette().color(QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter, title);
    painter.restore();
    return rect;
}
