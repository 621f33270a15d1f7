// Help paths: thin guides drawn in whole device pixels, whatever the scale
// of the painter, so that a one-pixel line stays one crisp pixel.
#include "tabwright/AppKitExtensions/BezierPath/BRTNSBezierPathExtension.h"

#include <QPainter>

using namespace tabwright;

namespace BRTNSBezierPathExtension {

namespace {

enum class HelpPathDrawing { Stroke, Fill };

void drawAsHelpPath(const BezierPath &self, QPainter &painter, HelpPathDrawing drawing,
                    double width, bool antiAliasing)
{
    // The device transform includes the device pixel ratio, so the snapped
    // copy is in device pixels; drawing it under the inverse of what lies
    // between world and device maps it one to one.
    const QTransform world = painter.worldTransform();
    const QTransform device = painter.deviceTransform();
    painter.setWorldTransform(device.inverted() * world);
    if (!antiAliasing)
        painter.setRenderHint(QPainter::Antialiasing, false);
    BezierPath copy = self.transformed(device);
    BRTNSBezierPathExtensionPrivat::_normalizeBezierPath(copy);
    if (drawing == HelpPathDrawing::Stroke) {
        copy.setLineWidth(width);
        copy.stroke(painter);
    } else {
        copy.fill(painter);
    }
    // On again, not back to what it was: callers rely on antialiased drawing
    // after a help path.
    if (!antiAliasing)
        painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setWorldTransform(world);
}

} // namespace

void strokeAsHelpPath(const BezierPath &self, QPainter &painter)
{
    strokeAsHelpPathWithLineWidthAntiAliasing(self, painter, 0.0, false);
}

void fillAsHelpPath(const BezierPath &self, QPainter &painter)
{
    fillAsHelpPathWithAntiAliasing(self, painter, false);
}

void strokeAsHelpPathWithLineWidthAntiAliasing(const BezierPath &self, QPainter &painter,
                                               double width, bool antiAliasing)
{
    drawAsHelpPath(self, painter, HelpPathDrawing::Stroke, width, antiAliasing);
}

void fillAsHelpPathWithAntiAliasing(const BezierPath &self, QPainter &painter, bool antiAliasing)
{
    drawAsHelpPath(self, painter, HelpPathDrawing::Fill, 0.0, antiAliasing);
}

} // namespace BRTNSBezierPathExtension
