// The compositing operations by the numbers stored files and callers use
// (source-atop is 5), and the QPainter mode that draws each. Plus-darker has
// no QPainter mode; multiply comes closest.
#pragma once

#include <QPainter>

enum class BRTCompositingOperation {
    Clear = 0,
    Copy = 1,
    SourceOver = 2,
    SourceIn = 3,
    SourceOut = 4,
    SourceAtop = 5,
    DestinationOver = 6,
    DestinationIn = 7,
    DestinationOut = 8,
    DestinationAtop = 9,
    XOR = 10,
    PlusDarker = 11,
    Highlight = 12, // draws as source-over
    PlusLighter = 13,
};

QPainter::CompositionMode compositionMode(BRTCompositingOperation operation);
