#include "BRTNSViewExtension.h"

#include "BRTNSScreenExtension.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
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

void fadeIn(QWidget *overlay)
{
    // A widget shows one effect at a time: one of its own stays, unfaded.
    if (overlay->graphicsEffect())
        return;
    auto *effect = new QGraphicsOpacityEffect(overlay);
    effect->setOpacity(0.0);
    overlay->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(OverlayFadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    QObject::connect(fade, &QPropertyAnimation::finished, overlay, [overlay] { overlay->setGraphicsEffect(nullptr); });
    fade->start();
}

} // namespace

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
    QWidget *parent = self.parentWidget();
    if (!overlay || !parent)
        return;
    auto *hooks = dynamic_cast<BRTOverlayView *>(overlay);
    if (hooks)
        hooks->viewWillBecomeOverlay();
    overlay->setParent(parent);
    overlay->stackUnder(&self);
    if (mode == WindowOrderingMode::Above)
        self.stackUnder(overlay);
    overlay->show();
    fadeIn(overlay);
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
    // A widget taken out of the tree cannot be shown fading away.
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
