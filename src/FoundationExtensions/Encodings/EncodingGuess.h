// Guessing the encoding of a text from a sample of its bytes, as the open
// assistant proposes it: a byte order mark decides, then UTF-8 validity, then
// ICU's charset detection when it is sure enough; UTF-8 on any doubt.
// Stateless; safe from any thread.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace EncodingGuess {

// The most bytes of a file that the guess looks at.
inline constexpr qint64 SampleSize = 1000000;

// Detection candidates below this confidence (0-100) are not trusted.
inline constexpr int MinimumConfidence = 30;

// `sampleIsCut` says the text goes on after the sample, so a multi-byte
// sequence cut at its end does not make UTF-8 invalid.
StringEncoding encodingOfSample(QByteArrayView sample, bool sampleIsCut);

// An encoding ICU's charset detection proposes, with its confidence (0-100).
struct Candidate
{
    StringEncoding encoding;
    int confidence;
};

// Every encoding the detection proposes for `sample` that the encoding
// table can convert, best first; nothing when the detection fails or
// proposes none at all.
std::optional<QList<Candidate>> candidates(QByteArrayView sample);

// True when `bytes` is UTF-8 throughout (no overlong forms, surrogates or
// values above U+10FFFF); with `mayEndCut`, the last sequence may be the
// valid start of a longer one.
bool isValidUtf8(QByteArrayView bytes, bool mayEndCut);

} // namespace EncodingGuess
