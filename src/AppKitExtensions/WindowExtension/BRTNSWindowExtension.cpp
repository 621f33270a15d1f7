/*
 * Turns one top-level window over to another. flipWithArguments centres the target on the source,
 * photographs both into a FlipWindow covering their grown frames, and hides the source. An eased
 * QVariantAnimation then drives the flip window's progress from 0 to 1. NSWindowFlipperDelegate
 * adopts that animation and, once it stops for any reason, closes the flip window, brings up the
 * target and deletes itself. The keys held at the start, read through a replaceable source,
 * stretch the duration.
 */
#include "tabwright/AppKitExtensions/WindowExtension/BRTNSWindowExtension.h"

#include "tabwright/AppKitExtensions/WindowExtension/FlipWindow.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QLayout>
#include <QVariantAnimation>

using namespace tabwright;

namespace {

BRTNSWindowExtension::ModifierSource &modifierSource()
{
    static BRTNSWindowExtension::ModifierSource source;
    return source;
}

// An empty source falls back to the keyboard's live state.
Qt::KeyboardModifiers heldModifiers()
{
    return modifierSource() ? modifierSource()() : QGuiApplication::queryKeyboardModifiers();
}

// The ease-in-ease-out timing curve of layer animations.
QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

// A window's client area as a picture, and where it stands on screen. A
// hidden window is laid out first, so it shows what it will show.
QImage photograph(QWidget *window)
{
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
    return window->grab().toImage();
}

QRect screenRect(const QWidget *window)
{
    // The client area's top-left on screen, which the frame does not include.
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

QRect grownFrame(const QWidget *window)
{
    const int m = BRTNSWindowExtension::FlipMargin;
    // Grown by 100 on each side, so a 400×300 frame becomes 600×500 and the turning picture has
    // room to swing.
    return window->frameGeometry().adjusted(-m, -m, m, m);
}

} // namespace

NSWindowFlipperDelegate::NSWindowFlipperDelegate(QWidget *fromWindow, QWidget *toWindow, FlipWindow *flipWindow,
                                                 QVariantAnimation *animation)
    : m_fromWindow(fromWindow)
    , m_toWindow(toWindow)
    , m_flipWindow(flipWindow)
    , m_animation(animation)
{
    // Parenting makes the delegate's deletion take the animation with it.
    m_animation->setParent(this);
    // Stopped covers both a finished run and one stopped early.
    connect(m_animation, &QAbstractAnimation::stateChanged, this,
            [this](QAbstractAnimation::State state, QAbstractAnimation::State) {
                if (state == QAbstractAnimation::Stopped)
                    animationDidStopFinished(m_animation->currentTime() >= m_animation->duration());
            });
    // A flip window closed from outside ends the flip as well.
    connect(m_flipWindow, &FlipWindow::closed, m_animation, &QAbstractAnimation::stop);
}

NSWindowFlipperDelegate::~NSWindowFlipperDelegate() = default;

void NSWindowFlipperDelegate::animationDidStopFinished(bool)
{
    // The end runs once, even if the animation stops again afterwards.
    if (m_ended)
        return;
    m_ended = true;
    if (m_flipWindow) {
        // Disconnected first so that closing does not stop the animation from within its own end.
        disconnect(m_flipWindow, nullptr, m_animation, nullptr);
        m_flipWindow->close();
    }
    if (m_toWindow) {
        // Undoes the zero opacity set when the flip began.
        m_toWindow->setWindowOpacity(1.0);
        m_toWindow->show();
        m_toWindow->raise();
        m_toWindow->activateWindow();
    }
    // Deferred, since this runs inside the animation's own signal and the animation dies with the
    // delegate.
    deleteLater();
}

namespace BRTNSWindowExtension {

QPointF midpoint(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    return QPointF(frame.x() + frame.width() * 0.5, frame.y() + frame.height() * 0.5);
}

void setMidpoint(QWidget *window, const QPointF &point)
{
    // Without a frame yet, the centre is taken on the client area.
    if (!window->isVisible()) {
        // A hidden window has no frame yet: centre its client area, which
        // the frame then surrounds.
        QRect geometry = window->geometry();
        geometry.moveTopLeft(QPointF(point.x() - geometry.width() * 0.5, point.y() - geometry.height() * 0.5).toPoint());
        window->setGeometry(geometry);
        return;
    }
    const QRect frame = window->frameGeometry();
    window->move(QPointF(point.x() - frame.width() * 0.5, point.y() - frame.height() * 0.5).toPoint());
    // Repainted at once so the moved window shows its new place before the next event pass.
    window->repaint();
}

void flipToWindowWithDurationShadowed(QWidget *self, QWidget *toWindow, double duration, bool shadowed)
{
    flipWithArguments(self, FlipArguments(toWindow, duration, shadowed));
}

void flipToWindowAdjustWindowFrameWithDurationShadowed(QWidget *self, QWidget *toWindow, bool adjust,
                                                       double duration, bool shadowed)
{
    // Taking the source's size, and then its centre, puts the target exactly where the source
    // stood.
    if (adjust)
        toWindow->setGeometry(self->geometry());
    flipToWindowWithDurationShadowed(self, toWindow, duration, shadowed);
}

double effectiveDuration(double duration, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ShiftModifier))
        return duration;
    // A 0.5 second flip lasts 1 second with Shift and 4 seconds with Shift and Control.
    return modifiers & Qt::ControlModifier ? duration * 8 : duration * 2;
}

void setModifierSource(ModifierSource source)
{
    modifierSource() = std::move(source);
}

NSWindowFlipperDelegate *flipWithArguments(QWidget *self, const FlipArguments &arguments)
{
    QWidget *target = arguments.toWindow();
    // Centring comes before the photographs so that the target's picture sits where the target
    // will appear.
    setMidpoint(target, midpoint(self));

    auto *flipWindow = new FlipWindow(grownFrame(self).united(grownFrame(target)));
    const QPoint origin = flipWindow->geometry().topLeft();
    FlipFrameRenderer &renderer = flipWindow->renderer();
    // Screen rectangles are moved into the flip window's coordinates, whose origin is its
    // top-left.
    renderer.setSource(photograph(self), screenRect(self).translated(-origin));
    renderer.setTarget(photograph(target), screenRect(target).translated(-origin));
    if (arguments.shadowed())
        renderer.setShadow(Shadow(QColor::fromRgbF(0, 0, 0, double(0.4f)), QPointF(0.0, -22.5), 14.0));

    // The flip window first, then the source away: the picture takes the
    // window's place without a gap.
    flipWindow->show();
    flipWindow->raise();
    self->hide();
    // The target stays transparent until the end restores its opacity.
    target->setWindowOpacity(0.0);

    auto *animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(easeInEaseOut());
    // Seconds become whole milliseconds, so 0.25 s with Shift gives 500.
    animation->setDuration(int(std::lround(effectiveDuration(arguments.duration(), heldModifiers()) * 1000)));
    QObject::connect(animation, &QVariantAnimation::valueChanged, flipWindow,
                     [flipWindow](const QVariant &value) { flipWindow->setProgress(value.toReal()); });
    // Made before start so the delegate hears every stop, including an early one.
    auto *delegate = new NSWindowFlipperDelegate(self, target, flipWindow, animation);
    animation->start();
    return delegate;
}

} // namespace BRTNSWindowExtension
