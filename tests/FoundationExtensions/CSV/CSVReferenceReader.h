// A deliberately plain CSV reader for tests: it decodes the whole input at
// once, splits it into grapheme clusters and applies the reader's rules one
// character at a time with ordinary string operations. The real reader must
// give the same trace on every input; no speed, no streaming, no cancelling.
#pragma once

#include "CSVTrace.h"

namespace CSVReference {

QString trace(const QByteArray &bytes, const CSVTrace::Options &options = {});

} // namespace CSVReference
