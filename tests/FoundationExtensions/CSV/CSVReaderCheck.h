// Holds the events of one run of a CSV reader to those of the reference
// reader. Shared by the reader's fuzz target and the test that makes sure
// this check still catches a wrong reader.
#pragma once

#include "CSVTrace.h"

namespace CSVReaderCheck {

// Empty when `events`, which a reader gave for `input` read with `options`,
// agree with the reference; else what differs. A run that was cancelled
// must end in the cancel after a prefix of the reference's events.
QString differenceFromReference(const QByteArray &input, const CSVTrace::Options &options,
                                const QStringList &events, bool cancelled);

} // namespace CSVReaderCheck
