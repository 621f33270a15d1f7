// The export command: a save panel over the document window with the export
// accessory view, then a write of the document to the chosen file with the
// options chosen there, 0.1 s after the panel closed; once written they are
// the document's export-command preset (created from the export preset on
// first use), which the next panel shows. The document's own file, name and
// edited state are never touched. Free functions; the panel deletes itself
// when it closes.
#pragma once

class CSVDocument;
class CSVImportExportPreset;
class CSVPresetAccessoryView;
class QFileDialog;
class QWidget;

namespace CSVExportCommand {

// Opens the export panel window-modal over `window` (dimmed meanwhile) and
// answers it, already shown. Cancelling writes nothing; a failed write is
// shown in an alert over `window` and leaves any file there as it was.
QFileDialog *exportDocument(CSVDocument *document, QWidget *window);

// Copies the export accessory's controls into `preset`, the options of the
// export the panel is open for (the selected-rows box included). They
// become the document's export-command preset once that export is written.
void exportAccessoryViewChanged(CSVImportExportPreset &preset, const CSVPresetAccessoryView *view);

} // namespace CSVExportCommand
