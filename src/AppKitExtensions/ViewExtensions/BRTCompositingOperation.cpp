/*
 * Maps each stored compositing operation to the QPainter composition mode that draws it, one case
 * per enumerator.
 */
#include "tabwright/AppKitExtensions/ViewExtensions/BRTCompositingOperation.h"

QPainter::CompositionMode compositionMode(BRTCompositingOperation operation)
{
    switch (operation) {
    case BRTCompositingOperation::Clear: return QPainter::CompositionMode_Clear;
    // Copy replaces the destination pixel, its alpha included, which is QPainter's Source mode
    // rather than source-over.
    case BRTCompositingOperation::Copy: return QPainter::CompositionMode_Source;
    case BRTCompositingOperation::SourceOver: return QPainter::CompositionMode_SourceOver;
    case BRTCompositingOperation::SourceIn: return QPainter::CompositionMode_SourceIn;
    case BRTCompositingOperation::SourceOut: return QPainter::CompositionMode_SourceOut;
    case BRTCompositingOperation::SourceAtop: return QPainter::CompositionMode_SourceAtop;
    case BRTCompositingOperation::DestinationOver: return QPainter::CompositionMode_DestinationOver;
    case BRTCompositingOperation::DestinationIn: return QPainter::CompositionMode_DestinationIn;
    case BRTCompositingOperation::DestinationOut: return QPainter::CompositionMode_DestinationOut;
    case BRTCompositingOperation::DestinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case BRTCompositingOperation::XOR: return QPainter::CompositionMode_Xor;
    case BRTCompositingOperation::PlusDarker: return QPainter::CompositionMode_Multiply;
    case BRTCompositingOperation::Highlight: return QPainter::CompositionMode_SourceOver;
    // Plus adds the colour and alpha of source and destination, so overlapping drawing brightens
    // towards white.
    case BRTCompositingOperation::PlusLighter: return QPainter::CompositionMode_Plus;
    }
    // Reached only by a value that names no enumerator; such a value draws as ordinary
    // source-over.
    return QPainter::CompositionMode_SourceOver;
}
