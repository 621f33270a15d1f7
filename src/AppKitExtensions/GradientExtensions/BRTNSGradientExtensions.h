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

const tabwright::Gradient *glassBarGradient();
const tabwright::Gradient *grayBarGradient();
const tabwright::Gradient *lightGrayBarGradient();
const tabwright::Gradient *blueBarGradient();
const tabwright::Gradient *controlWindowBarGradient();
// Transparent at both ends, opaque grey in the middle.
const tabwright::Gradient *highlightedButtonGradient();
// The same stops as highlightedButtonGradient(), another object.
const tabwright::Gradient *selectedButtonGradient();

// Codes 0 grey bar, 1 blue bar, 2 glass bar, 3 control window bar, 100 light
// grey bar, 200 highlighted button, 201 selected button; null for any other.
const tabwright::Gradient *gradientByType(GradientType type);
// As gradientByType(), except that code 0 gives the light grey bar.
const tabwright::Gradient *inactiveGradientByType(GradientType type);

} // namespace BRTNSGradientExtensions
