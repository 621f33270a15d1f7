// The restorable state of a document's window: its presets and the rows
// selected in its table, under the keys "ImportPreset", "ExportPreset",
// "selectedRowIndexes" and, once the export command has a preset,
// "DOExportPreset". Saving the state also records the export preset in the
// per-file store, so that the next read of the file without the assistant
// takes the settings it was written with. Stateless.
#pragma once

#include "tabwright/platform/IndexSet.h"

#include <QCborMap>
#include <QCborValue>

class CSVDocument;

namespace DocumentRestorableState {

// Writes the window-state keys into `coder` and the record of the document's
// file into the per-file store (nothing is recorded for an untitled one).
void encodeRestorableStateWithCoder(CSVDocument &document, QCborMap &coder);

// Takes the presets back and selects the stored rows, unless a stored index
// lies beyond the document's rows (then the selection is left as it is).
void restoreStateWithCoder(CSVDocument &document, const QCborMap &coder);

// An index set as a list of [location, length] pairs, so that a million
// selected rows cost one pair; anything malformed decodes as empty.
QCborValue archivedIndexSet(const tabwright::IndexSet &indexes);
tabwright::IndexSet indexSetFromArchive(const QCborValue &value);

} // namespace DocumentRestorableState
