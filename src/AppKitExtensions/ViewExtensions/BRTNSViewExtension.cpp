#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSScreenExtension.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

namespace BRTNSViewExtension {

namespace {

const char *const ScaleProperty = "BRTUnitSquareScale";
constexpr int OverlayFadeMilliseconds = 500;

void collectDescendants(const QWidget &widget, const QMetaObject *metaObject, QList<QWidget *> &found)
{
    for (QObject *child : widget.children()) {
        auto *view = qobject_cast<QWidget *>(child);
        if (!view)
            continue;
        if (!metaObject || view->metaObject()->inherits(metaObject))
            found.append(view);
        collectDescendants(*view, metaObject, found);
    }
}

QSizeF ownScale(const QWidget &widget)
{
    const QVariant value = widget.property(ScaleProperty);
    return value.isValid() ? value.toSizeF() : QSizeF(1.0, 1.0);
}

// Fades `widget` between two opacities over half a second through an
// opacity effect of its own; the effect holds the animation.
QPropertyAnimation *fade(QWidget *widget, qreal from, qreal to)
{
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(from);
    widget->setGraphicsEffect(effect);
    auto *animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(OverlayFadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->start();
    return animation;
}

void fadeIn(QWidget *overlay)
{
    // A widget shows one effect at a time: one of its own stays, unfaded.
    if (overlay->graphicsEffect())
        return;
    QPropertyAnimation *animation = fade(overlay, 0.0, 1.0);
    const QPointer<QGraphicsEffect> effect = overlay->graphicsEffect();
    // The effect, and the animation with it, goes on the next turn: not while
    // the animation still reports its end.
    QObject::connect(
        animation, &QPropertyAnimation::finished, overlay,
        [overlay, effect] {
            if (effect && overlay->graphicsEffect() == effect)
                overlay->setGraphicsEffect(nullptr);
        },
        Qt::QueuedConnection);
}

// A removed overlay leaves its parent at once (it is its caller's again), so
// a picture of it takes its place and fades out, letting clicks through,
// then goes.
void fadeOutPictureOf(QWidget *overlay)
{
    QWidget *parent = overlay->parentWidget();
    if (!parent || !overlay->isVisibleTo(parent))
        return;
    auto *picture = new QLabel(parent);
    picture->setPixmap(overlay->grab());
    picture->setGeometry(overlay->geometry());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->stackUnder(overlay);
    picture->show();
    QPropertyAnimation *animation = fade(picture, 1.0, 0.0);
    QObject::connect(animation, &QPropertyAnimation::finished, picture, &QObject::deleteLater);
}

} // namespace

void fitWindowToContent(QWidget &window)
{
    if (!window.isVisible())
        return;
    // The layout learns of the line now, not at the next pass of events.
    if (QLayout *layout = window.layout())
        layout->activate();
    window.adjustSize();
}

void bwBringToFront(QWidget &self)
{
    if (self.parentWidget())
        self.raise();
}

QList<QWidget *> descendantsKindOfClass(const QWidget &self, const QMetaObject *metaObject)
{
    QList<QWidget *> found;
    collectDescendants(self, metaObject, found);
    return found;
}

QImage imageWithSubviews(QWidget &self)
{
    return self.grab().toImage();
}

QSizeF scale(const QWidget &self)
{
    QSizeF total(1.0, 1.0);
    for (const QWidget *widget = &self; widget; widget = widget->parentWidget()) {
        const QSizeF own = ownScale(*widget);
        total = QSizeF(total.width() * own.width(), total.height() * own.height());
    }
    return total;
}

namespace {

// What the ancestors' scales make of a unit square of `self`.
QSizeF inheritedScale(const QWidget &self)
{
    return self.parentWidget() ? scale(*self.parentWidget()) : QSizeF(1.0, 1.0);
}

// The widget and its descendants now span other units: each hears of it as
// of a resize to its own size, so those that lay out their children in their
// own units do so again.
void setOwnScale(QWidget &self, const QSizeF &own)
{
    self.setProperty(ScaleProperty, own);
    QList<QWidget *> widgets{&self};
    widgets += self.findChildren<QWidget *>();
    for (QWidget *widget : std::as_const(widgets)) {
        QResizeEvent resize(widget->size(), widget->size());
        QCoreApplication::sendEvent(widget, &resize);
    }
    self.update();
}

} // namespace

// Resetting first, then scaling, leaves the unit square at `size` on the
// window, whatever scale the widget had.
void setScale(QWidget &self, const QSizeF &size)
{
    const QSizeF inherited = inheritedScale(self);
    setOwnScale(self, QSizeF(size.width() / inherited.width(), size.height() / inherited.height()));
}

void resetScaling(QWidget &self)
{
    const QSizeF inherited = inheritedScale(self);
    setOwnScale(self, QSizeF(1.0 / inherited.width(), 1.0 / inherited.height()));
}

QRectF applyScale(QPainter &painter, const QWidget &self)
{
    const QSizeF factor = scale(self);
    if (factor != QSizeF(1.0, 1.0))
        painter.scale(factor.width(), factor.height());
    return drawingRect(self);
}

QRectF drawingRect(const QWidget &self)
{
    return rectFromFrame(self, QRectF(self.rect()));
}

QPointF pointFromFrame(const QWidget &self, QPointF point)
{
    const QSizeF factor = scale(self);
    return QPointF(point.x() / factor.width(), point.y() / factor.height());
}

QRectF rectFromFrame(const QWidget &self, const QRectF &rect)
{
    const QSizeF factor = scale(self);
    return QRectF(pointFromFrame(self, rect.topLeft()),
                  QSizeF(rect.width() / factor.width(), rect.height() / factor.height()));
}

QPointF pointToFrame(const QWidget &self, QPointF point)
{
    const QSizeF factor = scale(self);
    return QPointF(point.x() * factor.width(), point.y() * factor.height());
}

QRect rectToFrame(const QWidget &self, const QRectF &rect)
{
    const QSizeF factor = scale(self);
    return QRectF(pointToFrame(self, rect.topLeft()), QSizeF(rect.width() * factor.width(), rect.height() * factor.height()))
        .toAlignedRect();
}

QSizeF effectiveScreenResolution(const QWidget &self)
{
    const QScreen *screen = self.window()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {BRTExtension::BaseResolution, BRTExtension::BaseResolution};
    return BRTExtension::effectiveScreenResolution(*screen);
}

QSizeF effectiveScreenResolutionScaleFactor(const QWidget &self)
{
    return effectiveScreenResolution(self) / BRTExtension::BaseResolution;
}

void addOverlayViewOrdered(QWidget &self, QWidget *overlay, WindowOrderingMode mode)
{
    if (!overlay)
        return;
    auto *hooks = dynamic_cast<BRTOverlayView *>(overlay);
    if (hooks)
        hooks->viewWillBecomeOverlay();
    // A receiver without a parent has nowhere to put the overlay; the hooks
    // run all the same.
    if (QWidget *parent = self.parentWidget()) {
        overlay->setParent(parent);
        overlay->stackUnder(&self);
        if (mode == WindowOrderingMode::Above)
            self.stackUnder(overlay);
        overlay->show();
        fadeIn(overlay);
    }
    if (hooks)
        hooks->viewDidBecomeOverlay();
}

void addOverlayViewOrderedAttachToMouse(QWidget &self, QWidget *overlay, WindowOrderingMode mode, bool)
{
    addOverlayViewOrdered(self, overlay, mode);
}

void removeOverlayView(QWidget &, QWidget *overlay)
{
    if (!overlay)
        return;
    auto *hooks = dynamic_cast<BRTOverlayView *>(overlay);
    if (hooks)
        hooks->viewWillResignOverlay();
    fadeOutPictureOf(overlay);
    overlay->hide();
    overlay->setParent(nullptr);
    if (hooks)
        hooks->viewDidResignOverlay();
}

QRect adjustedFrameForOverlay(const QWidget &, const QWidget *overlay)
{
    return overlay ? overlay->geometry() : QRect();
}

} // namespace BRTNSViewExtension
