#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSColorExtension.h"

#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <cmath>

namespace BRTExtension {

QColor disabledColor(const QColor &self)
{
    QColor color = self;
    color.setAlphaF(self.alphaF() * 0.5f);
    return color;
}

void bwDrawPixelThickLineAtPositionWithInsetInRectInViewHorizontalFlip(const QColor &self, QPainter &painter,
                                                                       qint64 position, qint64 inset, const QRectF &rect,
                                                                       const QWidget *view, bool horizontal,
                                                                       bool flip)
{
    // Snap the rect to whole window pixels, then move it by half a pixel so
    // that a line along it falls on pixel centres (window y grows downward).
    // The view's own units are its pixels divided by its scale. Without a
    // view the rect is the empty one at the origin, moved the same way.
    QRectF inWindow;
    QPointF origin;
    if (view) {
        origin = view->mapTo(view->window(), QPoint(0, 0));
        const QSizeF factor = BRTNSViewExtension::scale(*view);
        inWindow = QRectF(QRectF(BRTNSViewExtension::pointToFrame(*view, rect.topLeft()) + origin,
                                 QSizeF(rect.width() * factor.width(), rect.height() * factor.height()))
                              .toAlignedRect());
    }
    inWindow.translate(horizontal ? QPointF(0, 0.5) : QPointF(0.5, 0));
    const QSizeF windowSize = inWindow.size();
    const QRectF snapped = view ? BRTNSViewExtension::rectFromFrame(*view, inWindow.translated(-origin)) : inWindow;
    // Positions count whole points: the scale factor is taken as 1 whatever
    // the screen, so the bars keep their layout on high-density screens. The
    // aligned window rect has whole sides, so counting from the far side
    // stays whole; it is done in doubles, where no position can overflow.
    const double extent = horizontal ? windowSize.height() : windowSize.width();
    const double along = flip ? extent - double(position) - 1 : double(position);
    const double margin = double(inset);

    QLineF line;
    if (horizontal)
        line = QLineF(snapped.x() + margin, snapped.y() + along, snapped.x() + snapped.width() - margin,
                      snapped.y() + along);
    else
        line = QLineF(snapped.x() + along, snapped.y() + margin, snapped.x() + along,
                      snapped.y() + snapped.height() - margin);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Butt ends: the line covers its length and no more, so an inset
    // shortens both ends alike.
    painter.setPen(QPen(self, 0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(line);
    painter.restore();
}

QColor CGColor(const QColor &self)
{
    return self.isValid() ? self.toRgb() : QColor();
}

bool isTransparent(const QColor &self)
{
    return self.alphaF() == 0.0f;
}

QImage colorImageWithSize(const QColor &self, const QSizeF &size)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRectF area(QPointF(0, 0), size);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, self);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::NoBrush);
    if (isTransparent(self))
        painter.drawPath(BRTNSBezierPathExtension::bezierPathWith45CrossInRect(area.adjusted(0, 0, -1, -1)).toPainterPath());
    // An aliased one-pixel pen covers the pixels right and below its path,
    // so this rect frames the picture inside its edges.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    return image;
}

QColor blendedColorWithFractionOfColor(const QColor &self, float fraction, const QColor &other)
{
    const QColor a = self.toRgb();
    const QColor b = other.toRgb();
    const auto mix = [fraction](float x, float y) { return x * (1 - fraction) + y * fraction; };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

} // namespace BRTExtension
