// Helpers on widgets: stacking, finding descendants by class, a snapshot
// with the subviews, a per-widget drawing scale, the screen resolution, and
// overlay widgets laid over a sibling with a short fade.
#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSizeF>

class QMetaObject;
class QPainter;
class QWidget;

// A widget that wants to know when it becomes or stops being an overlay
// implements these; other widgets are simply not told.
class BRTOverlayView
{
public:
    virtual ~BRTOverlayView() = default;
    virtual void viewWillBecomeOverlay() {}
    virtual void viewDidBecomeOverlay() {}
    virtual void viewWillResignOverlay() {}
    virtual void viewDidResignOverlay() {}
};

namespace BRTNSViewExtension {

// How an overlay is stacked against the widget it is laid over.
enum class WindowOrderingMode { Below = -1, Out = 0, Above = 1 };

// Stacks the widget over its siblings, keeping their order; nothing
// without a parent.
void bwBringToFront(QWidget &self);

// Fits a shown window to its content after a line in it was shown or
// hidden: a wrapped line's height depends on its width, which the window's
// minimum size does not follow, so the window would keep its size and
// squeeze the controls under the line, or keep the room of a line gone.
void fitWindowToContent(QWidget &window);

// Every descendant widget, depth first in stacking order, each followed by
// its own descendants; only those of `metaObject`'s class or a subclass
// unless it is null. The widget itself is never included.
QList<QWidget *> descendantsKindOfClass(const QWidget &self, const QMetaObject *metaObject);

// A picture of the widget's whole rect with its subviews, of the widget's
// size at the device's pixel ratio. A widget's own coordinates always start
// at its top left, and rendering it is not clipped by a scroll area or by
// where it stands in its window, so what a scroll view has scrolled out of
// sight is in the picture as well.
QImage imageWithSubviews(QWidget &self);

// The size a unit square of the widget's own coordinates has on the window:
// the product of the scales set on it and its ancestors. A scale changes the
// widget's own coordinate space, not its frame (its geometry in pixels): in
// its own units the widget spans its frame divided by the scale, so a
// widget scaled by 0.5 that fills drawingRect() fills its whole frame, and
// a mouse position maps to the spot drawn under it. The library's widgets
// that paint themselves begin painting with applyScale(), map event
// positions with pointFromFrame() and place the children they lay out with
// rectToFrame(). Setting a scale marks the widget (and so its children) for
// display.
QSizeF scale(const QWidget &self);
void setScale(QWidget &self, const QSizeF &size);
void resetScaling(QWidget &self);
// Scales `painter`, just begun on `self`, by the widget's scale(), and
// answers the widget's drawingRect().
QRectF applyScale(QPainter &painter, const QWidget &self);
// The area the widget draws into, in its own units: from the origin, its
// frame's size divided by its scale().
QRectF drawingRect(const QWidget &self);
// Between the widget's frame (pixels from its top left, as events and
// geometry give them) and its own units.
QPointF pointFromFrame(const QWidget &self, QPointF point);
QRectF rectFromFrame(const QWidget &self, const QRectF &rect);
QPointF pointToFrame(const QWidget &self, QPointF point);
// Whole pixels: the smallest pixel rectangle that covers the unit rect.
QRect rectToFrame(const QWidget &self, const QRectF &rect);

// The resolution of the screen the widget's window is on (else the primary
// screen), in dots per inch, and that divided by 72.
QSizeF effectiveScreenResolution(const QWidget &self);
QSizeF effectiveScreenResolutionScaleFactor(const QWidget &self);

// Adds `overlay` to the widget's parent, stacked right above the widget for
// Above and right below it otherwise, fading in over half a second. The
// overlay's hooks run before and right after (not when the fade ends), also
// when the widget has no parent and the overlay goes nowhere.
void addOverlayViewOrdered(QWidget &self, QWidget *overlay, WindowOrderingMode mode);
void addOverlayViewOrderedAttachToMouse(QWidget &self, QWidget *overlay, WindowOrderingMode mode, bool attachToMouse);
// Takes `overlay` out of its parent at once (the caller owns it afterwards),
// with its two hooks; a picture of it fades out where it stood over half a
// second.
void removeOverlayView(QWidget &self, QWidget *overlay);

// The overlay's frame; the empty rect at the origin for none.
QRect adjustedFrameForOverlay(const QWidget &self, const QWidget *overlay);

} // namespace BRTNSViewExtension
