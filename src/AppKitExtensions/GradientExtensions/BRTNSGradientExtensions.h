// The preset gradients of bars and buttons, and their lookup by type code.
// Each preset is built on its first request and the same object is handed
// out for the rest of the process: callers neither own nor change it.
// Main thread only (drawing code), like every other drawing helper.
#pragma once

#include "tabwright/platform/Gradient.h"

#include <QtGlobal>

// The code a theme asks for a bar gradient by.
using GradientType = quint64;

namespace BRTNSGradientExtensions {

const Gradient *glassBarGradient();
const Gradient *grayBarGradient();
const Gradient *lightGrayBarGradient();
const Gradient *blueBarGradient();
const Gradient *controlWindowBarGradient();
// Transparent at both ends, opaque grey in the middle.
const Gradient *highlightedButtonGradient();
// The same stops as highlightedButtonGradient(), another object.
const Gradient *selectedButtonGradient();

// Codes 0 grey bar, 1 blue bar, 2 glass bar, 3 control window bar, 100 light
// grey bar, 200 highlighted button, 201 selected button; null for any other.
const Gradient *gradientByType(GradientType type);
// As gradientByType(), except that code 0 gives the light grey bar.
const Gradient *inactiveGradientByType(GradientType type);

} // namespace BRTNSGradientExtensions
