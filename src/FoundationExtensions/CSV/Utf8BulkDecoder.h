// UTF-8 to UTF-16 for a reader that holds well-formed text in a buffer with
// bytes after it: sixteen bytes at a time, each step decoding up to eight
// characters of one, two and three bytes in any order with two byte
// shuffles, picked from a table by where the characters end. Text beyond
// ASCII mixes lengths within a word and between words; one character at a
// time, every change of length costs a mispredicted branch.
#pragma once

#include <QtGlobal>

namespace Utf8BulkDecoder {

// Decodes `size` bytes of well-formed UTF-8 that end on a character boundary
// into `out`, which has room for `size` + 16 units; answers the units
// written. The `readable` bytes from `bytes` on (at least `size`) may all be
// read: the bytes after the text do not change what it decodes to.
qsizetype decode(const char *bytes, qsizetype size, qsizetype readable, char16_t *out);

// decode() itself, as picked for this processor: a reader that decodes
// field after field calls it without a test each time.
using Function = qsizetype (*)(const char *bytes, qsizetype size, qsizetype readable, char16_t *out);
Function function();

// Whether this processor takes the shuffle steps (SSSE3); without them
// decode() goes one run of characters at a time.
bool shuffles();

} // namespace Utf8BulkDecoder
