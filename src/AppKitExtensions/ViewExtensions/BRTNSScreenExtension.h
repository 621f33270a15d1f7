// What a screen tells about itself: its display number (its place among the
// application's screens) and its physical resolution in dots per inch, with
// 72 dots per inch whenever the screen does not know its size. The physical
// size and the pixel count are read through a replaceable source, so that a
// test can stand in any screen.
#pragma once

#include <QSize>
#include <QSizeF>

#include <functional>

class QScreen;

namespace BRTExtension {

// What a display reports: its size in millimetres (0 when unknown) and its
// device pixels.
struct DisplayMetrics
{
    QSizeF millimetres;
    QSize pixels;
};

// The metrics of a screen, as QScreen gives them: its physical size, and its
// geometry times its device pixel ratio.
DisplayMetrics displayMetrics(const QScreen &screen);

// Replaces where the metrics come from; an empty function restores QScreen.
void setDisplayMetricsSource(std::function<DisplayMetrics(const QScreen &)> source);

inline constexpr double BaseResolution = 72.0;
inline constexpr double MillimetresPerInch = 25.4;

// The index of the screen in QGuiApplication::screens().
quint32 displayID(const QScreen &screen);

// Pixels per inch each way; (72, 72) when either physical length is 0.
QSizeF effectiveScreenResolution(const QScreen &screen);
QSizeF effectiveScreenResolutionScaleFactor(const QScreen &screen);

// The resolution of given metrics, by the same rule.
QSizeF resolutionOfDisplay(const DisplayMetrics &metrics);

} // namespace BRTExtension
