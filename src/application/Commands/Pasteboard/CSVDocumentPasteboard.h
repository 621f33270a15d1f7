// Copy and paste of whole rows and whole columns between documents and with
// other programs, over the system clipboard: an extension of CSVDocument
// kept as free functions whose first parameter is the document. Copies
// write the application's own archive of the rows or columns with their
// tab-separated text (CSVPasteboardFormat); pastes read the archive, or any
// text, and change the document through its undoable primitives as one
// named undo step. Clipboard data is outside input: what fails a check is
// ignored, and a paste that brings nothing changes nothing.
// The functions taking a QMimeData work on any data (tests, drops); the
// others on the general clipboard. Main thread only; no state of its own.
#pragma once

#include <memory>

class CSVDocument;
class QMimeData;

namespace CSVDocumentPasteboard {

// The clipboard's current data; null when it holds none.
const QMimeData *generalPasteboardData();

// Whether rows can be pasted: not while the columns type is offered; else
// when the rows type, tab-separated text or plain text is.
bool isRowsDataOnPasteboardAvailable(const QMimeData *data);
bool isRowsDataOnPasteboardAvailable();
bool isColumnsDataOnPasteboardAvailable(const QMimeData *data);
bool isColumnsDataOnPasteboardAvailable();

// ---- Copy

// The selected rows (ascending table order) with one field per table column
// in visible order; fields beyond a short row's end read as empty.
std::unique_ptr<QMimeData> mimeDataForSelectedRows(CSVDocument &self);
// The selected columns (visible order) with their titles, widths and
// alignments, and their fields of every row in storage order (also the
// rows a filter hides).
std::unique_ptr<QMimeData> mimeDataForSelectedColumns(CSVDocument &self);
void writeSelectedRowsToPasteboard(CSVDocument &self);
void writeSelectedColumnsToPasteboard(CSVDocument &self);

// ---- Paste. Each answers whether the document changed; a document that
// is not editable never does. Why a paste changed nothing goes to `problem`
// when given.

// NotHandedOver: the clipboard offered data of a type but gave none of it,
// as when the program holding it does not hand a very large text over
// within the few seconds the system clipboard waits.
enum class PasteProblem { None, NothingToPaste, TooLarge, Damaged, NotHandedOver };

// Source field q goes to the storage index of visible column q (missing
// ones empty); fields beyond the visible columns go to new columns added
// after the last one, titled with their number. With rows selected the new
// rows take the place of the selected rows, starting where the first of
// them stood in storage; else they are appended. One undo step named
// "LSUDPasteRows" takes back the rows and the new columns.
bool insertRowsFromMimeData(CSVDocument &self, const QMimeData &data, PasteProblem *problem = nullptr);
bool insertRowsFromPasteboard(CSVDocument &self);
// New columns with the copied titles, widths and alignments, after the last
// column or in place of the selected columns; their fields fill the rows
// from the top in storage order, and missing rows are appended. Undo name
// "LSUDPasteColumns".
bool insertColumnsFromMimeData(CSVDocument &self, const QMimeData &data, PasteProblem *problem = nullptr);
bool insertColumnsFromPasteboard(CSVDocument &self);
bool isInsertRowsFromPasteboardPossible(const CSVDocument &self);
bool isInsertColumnsFromPasteboardPossible(const CSVDocument &self);

// ---- New document

// Fills a new document from the data, first match wins: the columns
// archive (rows plus column descriptions), the rows archive, the text; else
// no rows. Short rows are padded, and the document counts as changed.
void setRowsFromMimeData(CSVDocument &self, const QMimeData *data);
// A new untitled document filled from the clipboard; why it has no rows
// goes to `problem` when given.
std::unique_ptr<CSVDocument> initWithDataFromGeneralPasteboard(PasteProblem *problem = nullptr);
// Tells the user, over the document's window, why the clipboard gave nothing.
void showPasteProblem(CSVDocument &self, PasteProblem problem);

// ---- The table's Edit commands

// Copy and cut need an editable document with rows or columns selected;
// paste an editable document and rows or columns on the clipboard.
bool validateCopyOrCut(const CSVDocument &self);
bool validatePaste(const CSVDocument &self);
// The selected rows if there are any, else the selected columns.
void copy(CSVDocument &self);
// Copies, then removes the copied rows (undo name "LSUDCutRows") or, once
// the columns are on the clipboard, the copied columns ("LSUDCutColumns").
void cut(CSVDocument &self);
// Rows when rows can be pasted, else columns; a paste that changes nothing
// says why in an alert over the document's window.
void paste(CSVDocument &self);

} // namespace CSVDocumentPasteboard
