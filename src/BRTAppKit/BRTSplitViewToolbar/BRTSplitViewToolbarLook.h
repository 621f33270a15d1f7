// Colours and pictures the pane toolbar's parts share. A dimmed colour is
// the colour blended 42 % toward white, as the toolbar shows it in a window
// that is not active.
#pragma once

#include <QColor>
#include <QImage>

class QWidget;

namespace BRTSplitViewToolbarLook {

inline constexpr double dimLevel = 0.42;

QColor grey(double white, double alpha = 1.0);
// `colour` blended toward white by `level` (0 keeps it, 1 gives white).
QColor highlightWithLevel(const QColor &colour, double level);
// `colour` as a toolbar part of `widget` shows it: dimmed unless the
// widget's window is active.
QColor forWindowOf(const QWidget *widget, const QColor &colour);

// The monochrome 16 x 16 picture of a toolbar button image number (1 to 13);
// a null image for any other number.
QImage buttonImage(int number);

} // namespace BRTSplitViewToolbarLook
