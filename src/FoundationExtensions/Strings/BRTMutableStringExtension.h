// Entity conversion in place. Encoding writes each character's entity once
// (inserted text is never looked at again); decoding reads each entity once,
// left to right, so it undoes XMLEntities exactly ("&amp;lt;" gives "&lt;").
#pragma once

#include <QString>

namespace BRTMutableStringExtension {

// Line feed "<br>", " & < > as entities, U+00A0 to U+00FF by their HTML 4
// names, other characters from U+0100 up to U+FFEF (and every character
// beyond the basic plane) as one decimal reference each.
void HTMLEntities(QString &self);
// " & ' < > as their five XML entities.
void XMLEntities(QString &self);
// The five XML entities back to their characters.
void XMLEntitiesToChars(QString &self);

} // namespace BRTMutableStringExtension
