// Where a new document window goes: inside the screen's available area (no
// panel or dock covers it), the first one centred, each further one cascaded
// down and right from the last, starting again at the area's corner when the
// next step would leave the area. Frames are outer frames (the window
// manager's decoration included). Stateless.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// The step from one cascaded window to the next.
constexpr int CascadeStep = 24;

// The frame of a new window of `frameSize` in `available`, after the window
// whose frame is `previous` (null: none).
QRect cascadedFrame(const QRect &previous, QSize frameSize, const QRect &available);

// Places `window` (not shown yet) as cascadedFrame() says, after
// `previous` (null: none), on the screen of `previous` or the primary one;
// a window is made smaller to leave a tenth of the area free.
void placeNewWindow(QWidget *window, const QWidget *previous);

} // namespace WindowPlacement
