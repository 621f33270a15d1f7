/*
 * Reads a screen's physical size and pixel count, through a replaceable function held in a
 * function-local static or else from QScreen, and turns them into dots per inch, with 72 each way
 * when either physical length is zero.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSScreenExtension.h"

#include <QGuiApplication>
#include <QScreen>

namespace BRTExtension {

namespace {

std::function<DisplayMetrics(const QScreen &)> &metricsSource()
{
    static std::function<DisplayMetrics(const QScreen &)> source;
    return source;
}

} // namespace

DisplayMetrics displayMetrics(const QScreen &screen)
{
    if (metricsSource())
        return metricsSource()(screen);
    // Geometry is in device-independent units, so it is multiplied by the pixel ratio: a 1440×900
    // screen at ratio 2 counts 2880×1800 pixels.
    const QSizeF pixels = QSizeF(screen.geometry().size()) * screen.devicePixelRatio();
    return {screen.physicalSize(), pixels.toSize()};
}

void setDisplayMetricsSource(std::function<DisplayMetrics(const QScreen &)> source)
{
    metricsSource() = std::move(source);
}

quint32 displayID(const QScreen &screen)
{
    // A screen missing from the list gives -1 from indexOf, which becomes 0xFFFFFFFF here.
    return quint32(QGuiApplication::screens().indexOf(&screen));
}

QSizeF resolutionOfDisplay(const DisplayMetrics &metrics)
{
    if (metrics.millimetres.width() == 0.0 || metrics.millimetres.height() == 0.0)
        return {BaseResolution, BaseResolution};
    // Pixels over inches: 2880 pixels across 338.7 mm (about 13.3 inches) give about 216 dots per
    // inch.
    return {metrics.pixels.width() / (metrics.millimetres.width() / MillimetresPerInch),
            metrics.pixels.height() / (metrics.millimetres.height() / MillimetresPerInch)};
}

QSizeF effectiveScreenResolution(const QScreen &screen)
{
    return resolutionOfDisplay(displayMetrics(screen));
}

QSizeF effectiveScreenResolutionScaleFactor(const QScreen &screen)
{
    // 216 dots per inch give a factor of 3.
    return effectiveScreenResolution(screen) / BaseResolution;
}

} // namespace BRTExtension
