// A layout manager whose class answers the default line height of a font
// from one shared layout manager: a text storage holding "Here's" with one
// container of 1e7 x 1e7 points and no line padding, measured without
// screen fonts. The shared one is built on the first question and kept for
// the life of the process; main thread only.
#pragma once

#include "tabwright/platform/LayoutManager.h"

class BRTLayoutManager : public tabwright::LayoutManager
{
public:
    static double lineHeightForFont(const QFont &font);

    // How many times the shared layout manager was built (once at most).
    static int sharedBuildCount();
};
