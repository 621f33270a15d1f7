// Window helpers: a window's midpoint, and the flip that turns one
// top-level window over like a card to show another on its back.
//
// The flip photographs both windows (client areas; the frame belongs to the
// window manager) and turns the pictures in perspective on one frameless,
// translucent flip window covering both frames grown by 100 pixels. The
// source is hidden at once; the target stays hidden until the end (window
// alpha needs a compositor), when the flip window closes and the target is
// shown, raised and activated. Without a compositor the flip window's
// transparent margin shows black.
#pragma once

#include "tabwright/AppKitExtensions/WindowExtension/FlipWindow.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The parameters of one flip.
class FlipArguments
{
public:
    FlipArguments(QWidget *toWindow, double flipDuration, bool shadowed)
        : m_toWindow(toWindow)
        , m_duration(flipDuration)
        , m_shadowed(shadowed)
    {
    }
    QWidget *toWindow() const { return m_toWindow; } // not owned
    double duration() const { return m_duration; }   // seconds
    bool shadowed() const { return m_shadowed; }

private:
    QWidget *m_toWindow;
    double m_duration;
    bool m_shadowed;
};

// Ends a flip when its animation stops, finished or not: closes the flip
// window and shows the target, once. Lives exactly as long as the flip and
// deletes itself afterwards; owns the animation.
class NSWindowFlipperDelegate : public QObject
{
    Q_OBJECT

public:
    NSWindowFlipperDelegate(QWidget *fromWindow, QWidget *toWindow, FlipWindow *flipWindow,
                            QVariantAnimation *animation);
    ~NSWindowFlipperDelegate() override;

    QWidget *fromWindow() const { return m_fromWindow; }
    QWidget *toWindow() const { return m_toWindow; }
    FlipWindow *flipWindow() const { return m_flipWindow; }
    QVariantAnimation *animation() const { return m_animation; }

    void animationDidStopFinished(bool finished);

private:
    QPointer<QWidget> m_fromWindow;
    QPointer<QWidget> m_toWindow;
    QPointer<FlipWindow> m_flipWindow;
    QVariantAnimation *m_animation;
    bool m_ended = false;
};

namespace BRTNSWindowExtension {

// Margin of the flip window around each window's frame.
inline constexpr int FlipMargin = 100;

// The centre of the window's frame.
QPointF midpoint(const QWidget *window);
// Moves the window, keeping its size, so that its frame's centre is `point`,
// and repaints it at once.
void setMidpoint(QWidget *window, const QPointF &point);

void flipToWindowWithDurationShadowed(QWidget *self, QWidget *toWindow, double duration, bool shadowed);
// With `adjust`, the target first takes the source's geometry.
void flipToWindowAdjustWindowFrameWithDurationShadowed(QWidget *self, QWidget *toWindow, bool adjust,
                                                       double duration, bool shadowed);
// Starts the flip and returns once its animation runs; the answer is the
// flip's end handler, valid until the flip ends.
NSWindowFlipperDelegate *flipWithArguments(QWidget *self, const FlipArguments &arguments);

// The duration the held keys make of `duration`: twice with Shift, eight
// times with Shift and Control; Control alone changes nothing.
double effectiveDuration(double duration, Qt::KeyboardModifiers modifiers);

// Where the flip reads the keys held when it starts: by default the
// keyboard's current state. Tests replace it; an empty function restores it.
using ModifierSource = std::function<Qt::KeyboardModifiers()>;
void setModifierSource(ModifierSource source);

} // namespace BRTNSWindowExtension
