// The document of the application: the rows of a separated-values file, the
// columns that show them, the presets it was read with and is saved with,
// and the undoable editing primitives through which every change of rows,
// columns and titles goes. It reads files through the CSV reader as its
// delegate and refreshes its window through a CSVDocumentDisplay.
// States: editable, or read-only for good (the user chose so over a file
// with rows of different lengths), or read-only until a complete re-read
// (the last read failed part-way); showing all rows (display mode 1),
// filtered rows (2) or duplicate rows (3).
// Owned like every Document; owns its rows, columns and presets.
//
// Rows are found by identity: the filtered list holds the same row objects
// as rowArrays(). Row indexes given to the primitives index rowArrays();
// column indexes are visible positions in tableColumns(). Fields are read
// with CSVRow::field() (empty beyond a short row's end) and written with
// CSVRow::setField() (pads first); no path touches a field past the end.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVParserDelegate.h"
#include "tabwright/application/Document/CSVFieldEdits.h"
#include "tabwright/application/Presets/CSVImportExportPreset.h"
#include "tabwright/application/Document/CSVReplayHighlight.h"
#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/application/Document/CSVRowLengths.h"
#include "tabwright/application/Document/CSVTableColumn.h"
#include "tabwright/platform/Document.h"
#include "tabwright/platform/IndexSet.h"
#include "tabwright/platform/StringEncodings.h"

#include <QFont>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BRTCSVReadObserver;
class CSVDocumentDisplay;
class QIODevice;
class QMessageBox;
class CSVPresetAccessoryView;

enum CSVDisplayMode : qint64 {
    CSVDisplayModeAllRows = 1,
    CSVDisplayModeFilteredRows = 2,
    CSVDisplayModeDuplicateRows = 3,
};

class CSVDocument : public tabwright::Document, public BRTCSVParserDelegate
{
    Q_OBJECT
public:
    using PresetPointer = std::shared_ptr<CSVImportExportPreset>;
    // Guesses the text encoding of a file; see setEncodingForFileFunction().
    using EncodingForFileFunction = std::function<tabwright::StringEncoding(const QString &path)>;

    // The document type of every file the document reads.
    static inline const QString DocumentType = QStringLiteral("CSVDoc");
    static inline const QString PrefsChangedNotification = QStringLiteral("PrefsChanged");

    // A new, untitled document: one row of four empty fields, four columns
    // titled "1" to "4", fresh presets.
    explicit CSVDocument(QObject *parent = nullptr);
    ~CSVDocument() override;

    // Reads the file at `path` with the preset's settings (the export preset
    // takes all of them but trimming). Null, with the error, when the file
    // cannot be opened at all; a file read only in part opens read-only.
    static std::unique_ptr<CSVDocument> initWithContentsOfURLOfTypeWithPresetError(
        const QString &path, const QString &type, const CSVImportExportPreset &preset, tabwright::Error *error);
    // A document of the given rows (kept, not copied), with no file and no
    // header; the presets take the given preset's settings.
    static std::unique_ptr<CSVDocument> initWithRowsWithPresetError(const CSVRowArray &rows,
                                                                    const CSVImportExportPreset &preset,
                                                                    tabwright::Error *error);

    static bool autosavesInPlace() { return true; }

    // Where reading takes the encoding of a file that has no recorded preset
    // when the import preset is fresh. Until set, files read as UTF-8.
    static void setEncodingForFileFunction(EncodingForFileFunction function);

    // ---- Model

    const CSVRowArray &rowArrays() const { return m_rowArrays; }
    // Replaces the rows without undo or refresh (pasteboard documents).
    void setRowArrays(const CSVRowArray &rows) { m_rowArrays = rows; }
    // The rows shown by the search filter or the duplicate view; none while
    // all rows are shown. Every row of it is also in rowArrays().
    const std::optional<CSVRowArray> &filteredRowArrays() const { return m_filteredRowArrays; }
    void setFilteredRowArrays(std::optional<CSVRowArray> rows)
    {
        m_filteredRowArrays = std::move(rows);
        forgetRowFindResults();
    }
    qint64 displayMode() const { return m_displayMode; }
    void setDisplayMode(qint64 mode) { m_displayMode = mode; }
    // The rows the table shows: the filtered rows, else (display mode back
    // to all rows) rowArrays(). Table row indexes index this list.
    const CSVRowArray &displayRowArrays();

    qint64 numberOfColumns() const { return m_numberOfColumns; }
    void setNumberOfColumns(qint64 count) { m_numberOfColumns = count; }
    // The header row taken off the table, or null.
    CSVRowPointer firstRowArray() const { return m_firstRowArray; }
    void setFirstRowArray(const CSVRowPointer &row) { m_firstRowArray = row; }

    // False once the user chose read-only over a damaged file (for good),
    // and while the last read of the file was incomplete.
    bool isEditable() const { return m_isEditable && !m_readIsIncomplete; }
    void setIsEditable(bool editable);
    // The last read stopped early on a read or decoding failure.
    bool readIsIncomplete() const { return m_readIsIncomplete; }
    bool columnMismatch() const { return m_columnMismatch; }
    // Lines the last read of the file skipped as comments ("#" first): they
    // are not rows and saving does not write them.
    quint64 commentLineCount() const { return m_commentLineCount; }
    void setColumnMismatch(bool mismatch) { m_columnMismatch = m_columnMismatch || mismatch; }
    bool undoColumnMoveDontTrack() const { return m_undoColumnMoveDontTrack; }

    PresetPointer importPreset() const { return m_importPreset; }
    void setImportPreset(PresetPointer preset) { m_importPreset = std::move(preset); }
    PresetPointer exportPreset() const { return m_exportPreset; }
    void setExportPreset(PresetPointer preset) { m_exportPreset = std::move(preset); }
    // The export command's preset; null until its first use.
    PresetPointer doExportPreset() const { return m_doExportPreset; }
    void setDoExportPreset(PresetPointer preset) { m_doExportPreset = std::move(preset); }

    // Document attributes; "tableColumnsDescription" describes pasted columns.
    QVariantMap &attributes() { return m_attributes; }
    QFont tableViewFont() const { return m_tableViewFont; }
    void setTableViewFont(const QFont &font) { m_tableViewFont = font; }

    // ---- Find state

    qint64 findReplaceMode() const { return m_findReplaceMode; }
    void setFindReplaceMode(qint64 mode) { m_findReplaceMode = mode; }
    QString oldFindReplaceString() const { return m_oldFindReplaceString; }
    void setOldFindReplaceString(const QString &string) { m_oldFindReplaceString = string; }
    QString findReplaceString() const { return m_findReplaceString; }
    void setFindReplaceString(const QString &string) { m_findReplaceString = string; }
    QString findReplaceReplaceString() const { return m_findReplaceReplaceString; }
    void setFindReplaceReplaceString(const QString &string) { m_findReplaceReplaceString = string; }
    QString findReplaceColumnIdentifier() const { return m_findReplaceColumnIdentifier; }
    void setFindReplaceColumnIdentifier(const QString &identifier) { m_findReplaceColumnIdentifier = identifier; }
    bool findReplaceIgnoreCase() const { return m_findReplaceIgnoreCase; }
    void setFindReplaceIgnoreCase(bool ignoreCase) { m_findReplaceIgnoreCase = ignoreCase; }
    bool findReplaceUseRegex() const { return m_findReplaceUseRegex; }
    void setFindReplaceUseRegex(bool useRegex) { m_findReplaceUseRegex = useRegex; }
    bool findReplaceSelectedRowsOnly() const { return m_findReplaceSelectedRowsOnly; }
    void setFindReplaceSelectedRowsOnly(bool selectedRowsOnly) { m_findReplaceSelectedRowsOnly = selectedRowsOnly; }
    qint64 findReplaceRow() const { return m_findReplaceRow; }
    void setFindReplaceRow(qint64 row)
    {
        m_findReplaceRow = row;
        emit findHitChanged();
    }
    // Null when nothing was found.
    QString findReplaceColumnFoundIdentifier() const { return m_findReplaceColumnFoundIdentifier; }
    void setFindReplaceColumnFoundIdentifier(const QString &identifier) { m_findReplaceColumnFoundIdentifier = identifier; }

    // ---- Find hit lifetime (find and replace)
    // The remembered hit is a position among the rows shown: whenever they
    // change (filter, sort, duplicate view, rows inserted, removed or moved,
    // undo and redo of those) it is forgotten, so that Replace can never
    // write to a row the user was not shown. The selection follows its rows.
    void forgetFindHit();
    bool hasFindHit() const { return m_findReplaceRow != tabwright::NotFound; }
    // The rows shown changed: the hit and the ruler's Find All markers,
    // which are positions among them too, are both forgotten.
    void forgetRowFindResults();
signals:
    // The remembered hit was set or forgotten: menus validate again.
    void findHitChanged();
public:
    // ---- End of find hit lifetime

    // ---- Display

    CSVDocumentDisplay *display() const { return m_display; }
    void setDisplay(CSVDocumentDisplay *display) { m_display = display; }
    // Called by the window once it is set up and shown: 0.1 s later shows the
    // incomplete-read alert or, with rows of different lengths, the
    // mismatch sheet.
    void windowDidLoad();

    // The table columns in visible order.
    const CSVTableColumnArray &tableColumns() const { return m_tableColumns; }
    // One column per storage index 0 ..< numberOfColumns(): from the pasted
    // column descriptions when there are some, else titled by the header
    // row's field or by the 1-based number; no undo.
    void buildTableViewColumns();
    // The table reports a column it moved (the user dragged it): mirrored in
    // tableColumns() and undoable, unless the move came from the primitive.
    void tableViewColumnDidMove(qint64 oldColumn, qint64 newColumn);

    // ---- Queries

    // The shown rows at the table's selected indexes, in ascending order.
    CSVRowArray selectedRows();
    // The selected table columns in visible order.
    CSVTableColumnArray selectedColumns() const;
    // The storage indexes that `columns` show, in their order; a column that
    // shows no field (the row title) has none and is left out.
    static QList<qint64> storageIndexesOfColumns(const CSVTableColumnArray &columns);
    qint64 numberOfSelectedRows() const;
    qint64 numberOfSelectedColumns() const;
    // Visible position of the column with that identifier, or NotFound.
    qint64 indexOfColumnWithIdentifier(const QString &identifier) const;
    tabwright::IndexSet displayIndexesOfRows(const CSVRowArray &rows) const; // where these rows are shown

    // ---- Resets

    void resetTableViewMarker();
    void resetFindResults();
    // With text in the search field: empties it, shows all rows again and
    // forgets find results.
    void resetSearchField();
    // Leaves the filtered or duplicate view (no undo).
    void showAllRows();
    // Fonts and cell colours changed: reload the table.
    void handlePrefsChange();

    // ---- Reading

    bool readFromFile(const QString &path, const QString &type, tabwright::Error *error) override;

    // ---- Saving and exporting

    // Writes the rows with the export preset (see writeToDeviceWithExportPreset()).
    // Save and Save As write every row, whatever the preset's selected-rows
    // switch says: only an export writes a part of the document.
    bool writeToFile(QIODevice &device, const QString &type, tabwright::Error *error) override;
    // Writes the document to `path` with `preset`, through a temporary that
    // replaces the file only when the whole write succeeded. The document's
    // file, name and edited state stay as they are. A failure names its
    // cause (for a character the encoding lacks: the row and the encoding).
    bool writeToURLOfTypeErrorWithExportPreset(const QString &path, const QString &type, tabwright::Error *error,
                                               const CSVImportExportPreset &preset);
    // The write itself: the shown columns in visible order, a line of column
    // titles first when the preset asks for it, then all rows in storage
    // order (also while filtered) or, with the preset's selected-rows switch
    // and at least one selected row, the selected rows in shown order. A
    // field beyond a short row's end is written empty; the row stays short.
    bool writeToDeviceWithExportPreset(QIODevice &device, const CSVImportExportPreset &preset, tabwright::Error *error);
    // A save refused because cells end in an escape (CSVUnwritableCells) is
    // offered again with plain backslashes; any other failure shows as the
    // base shows it.
    void presentError(const QString &title, const tabwright::Error &error) override;

    // Edited only while editable: a read-only document is never saved or
    // asked about on closing. Text typed into an open cell editor counts as
    // an edit; an editor only opened does not.
    bool isDocumentEdited() const override;
    // Also while rows of another file are read in.
    bool isReadingFile() const override;
    // Save panels and the close question dim the window while they show.
    void runModalSavePanelForSaveOperation(SaveOperation operation,
                                           std::function<void(bool didSave)> completion) override;
    void canCloseDocument(std::function<void(bool shouldClose)> completion) override;
    // Adds the save accessory view showing the export preset.
    bool prepareSavePanel(QFileDialog *savePanel) override;
    // The accessory of the save panel that is open, or null.
    CSVPresetAccessoryView *saveAccessorView() const;
    // Copies the save accessory's controls into the options of the save the
    // panel is open for; they become the export preset only once that save
    // is done, and go with a cancelled panel.
    void saveAccessoryViewChanged();
    // Reads the file again; forgets the undo history and leaves the filtered
    // and duplicate views. What Save writes is again what the file holds:
    // the export preset takes the file's settings back.
    bool revertToContentsOfFile(const QString &path, const QString &type, tabwright::Error *error) override;
    // Appends the rows of another file as one undoable step, its fields in
    // the shown columns in shown order and the rest in new columns, as a
    // paste of the same text places them; every row is padded to the new
    // width. A file that cannot be read completely adds nothing and says so;
    // nor does one written to while it was read, which is offered to be read
    // again.
    void insertRowsFromURLWithPreset(const QString &path, const CSVImportExportPreset &preset);
    // Reads the document's file again with `encoding`; asks first when the
    // document has unsaved changes.
    void reopenWithEncoding(tabwright::StringEncoding encoding);

    // The sheet over rows of different lengths: repair or read-only. Worded
    // for the rows just inserted from another file when `ofInsertedRows`.
    void showColumnMismatchAlert(bool ofInsertedRows = false);
    // The sheet over lines read as comments: read-only or continue (then the
    // mismatch sheet, when `thenMismatchSheet` and the rows need it).
    void showCommentLinesAlert(bool thenMismatchSheet);
    // Pads every row shorter than numberOfColumns() with empty fields; no undo.
    void fixRows();
    // Appends an empty field to every row (a new column); no undo.
    void appendEmptyFieldToEveryRow();

    // Reader delegate.
    void parserDidStartDocument(BRTCSVParser *parser, const QString &csvFile) override;
    void parserDidStartLine(BRTCSVParser *parser, quint64 line) override;
    void parserDidReadField(BRTCSVParser *parser, const QString &field) override;
    void parserDidReadFieldView(BRTCSVParser *parser, QStringView field) override;
    void parserDidReadFieldBuffer(BRTCSVParser *parser, BRTCSVTextBuffer &field) override;
    void parserDidEndLine(BRTCSVParser *parser, quint64 line) override;
    void parserDidEndDocument(BRTCSVParser *parser, const QString &csvFile) override;
    void parserDidFailWithError(BRTCSVParser *parser, const tabwright::Error &error) override;

    // ---- Undoable primitives. Each registers its exact opposite, carries
    // the action name over to undo and redo, changes the model and
    // refreshes the display; the caller names the action afterwards.

    void removeCSVRow(const CSVRowPointer &row);
    void removeCSVRowsAtIndexes(const tabwright::IndexSet &indexes);
    void removeCSVRowsInRange(tabwright::IndexRange range);
    void replaceCSVRowWithCSVRow(const CSVRowPointer &oldRow, const CSVRowPointer &newRow);
    void insertCSVRowAtIndex(const CSVRowPointer &row, qint64 index);
    void insertCSVRowsAtIndex(const CSVRowArray &rows, qint64 index);
    void insertCSVRowsAtIndexes(const CSVRowArray &rows, const tabwright::IndexSet &indexes);
    // insertCSVRowsAtIndex for many rows, given `merged`: the document's rows
    // with `rows` already laid in at `index` (off the interface thread). The
    // lists are swapped, not copied, and the replaced one goes on the work
    // pool.
    void insertCSVRowsAtIndexMerged(const CSVRowArray &rows, qint64 index, CSVRowArray merged);
    void removeTableColumn(const CSVTableColumnPointer &column);
    void insertTableColumnAtIndex(const CSVTableColumnPointer &column, qint64 index);
    // Batch forms, one undo record and one refresh each: `columns` shown
    // from visible `index` on (selected, the first scrolled to, unless the
    // caller selects itself),
    // and columns taken off the table (those not shown are passed over).
    void insertTableColumnsAtIndex(const CSVTableColumnArray &columns, qint64 index, bool selectAndScroll = true);
    void removeTableColumns(const CSVTableColumnArray &columns);
    void quietInsertTableColumnAtIndex(const CSVTableColumnPointer &column, qint64 index);
    void moveTableColumnFromIndexToIndex(qint64 from, qint64 to);
    void tableColumnSetTitle(const CSVTableColumnPointer &column, const QString &title);
    void setStringValueToRowArrayWithColumn(const QString &value, const CSVRowPointer &row, qint64 column);
    void setRowsArrayUndoable(const CSVRowArray &rows);

    // Batches with the result of calling the primitive once per element in
    // order (same rows, same undo and redo results, one undo record), at
    // the cost of one pass over the rows instead of one per element.
    void removeCSVRows(const CSVRowArray &rows);
    // replaceCSVRowWithCSVRow() for each pair of the two lists, in order.
    void replaceCSVRowsWithCSVRows(const CSVRowArray &oldRows, const CSVRowArray &newRows);
    void setStringValues(const CSVFieldEdits &edits);

protected:
    bool commitEditing() override;
    bool hasEditInProgress() const override;
    bool saveFromSavePanel(SaveOperation operation, const QString &path, tabwright::Error *error) override;
    // The file holds what was written: a later Revert reads it as written.
    void didWriteDocumentFile() override;
    // Where a backslash escapes, a cell that ends in an escape would not read
    // back as it is: nothing is written, and the refusal names the first such
    // cell and how many there are.
    bool canWriteContents(tabwright::Error *error) override;

private:
    struct ReadResult;

    template<typename Use>
    void useLinesOfWrite(const CSVImportExportPreset &preset, Use &&use);

    // Reads on a pool thread, with the progress window past a second; a
    // cancelled read opens nothing and reports Document::ReadCancelledError.
    // `finish` (may be empty) runs on the reading thread after a read that
    // opened the file, under the same progress.
    ReadResult readRows(const QString &path, const CSVImportExportPreset &preset, tabwright::Error *error,
                        const std::function<void(ReadResult &)> &finish = {});
    // The preset the write under way uses, as writeToFile() applies it.
    CSVImportExportPreset presetOfWrite() const;
    ReadResult readRowsWatched(const QString &path, const CSVImportExportPreset &preset, tabwright::Error *error,
                               BRTCSVReadObserver *observer);
    void takePresetsFromStoreOrDetection(const QString &path);
    // The columns buildTableViewColumns() makes, on any thread: for
    // storage indexes 0 ..< count, titled by `titles` (may be null).
    static CSVTableColumnArray tableColumnsFor(qint64 count, const CSVRowPointer &titles,
                                              const QVariantList &descriptions);
    QVariantList columnDescriptions() const;
    // Shows `columns` in place of the table's columns (no undo).
    void setTableColumns(CSVTableColumnArray columns);
    void setReadIsIncomplete(bool incomplete);
    void finishReread();
    void performReopenWithEncoding(tabwright::StringEncoding encoding);
    void scheduleAlerts(bool mismatchSheet);
    void showIncompleteReadAlert(const QString &titleKey, const QString &messageKey, tabwright::StringEncoding encoding);
    // Read Again inserts the rows of the file at `path` anew.
    void showChangedDuringInsertAlert(const QString &path, const CSVImportExportPreset &preset);
    // Begins `alert` as a sheet on the document window, which is dimmed
    // until it ends; `didEnd` (may be empty) hears the pressed button's code.
    void beginDimmedAlertSheet(QMessageBox *alert, std::function<void(qint64 code)> didEnd);

    // Undo plumbing.
    void registerUndo(std::function<void()> action);
    void applyFieldChanges(const CSVFieldEdits &changes);
    // Pads rows that come back into the table to numberOfColumns() fields
    // when columns were added since they left it.
    void fillOutReturningRows(const CSVRowArray &rows, qint64 widthWhenTheyLeft);
    void reinsertRemovedRows(const CSVRowArray &rows, const tabwright::IndexSet &indexes, const CSVRowArray &removalOrder,
                             qint64 scrollIndex);
    void insertTableColumn(const CSVTableColumnPointer &column, qint64 index, bool selectAndScroll);
    // Undo and redo highlight what they brought back or changed.
    void beginReplayHighlight();
    void endReplayHighlight();

    // Display plumbing: positions among the shown rows.
    bool isFiltered() const { return m_filteredRowArrays.has_value(); }
    qint64 displayIndexOfRow(const CSVRowPointer &row) const;
    qint64 storageIndexOfRow(const CSVRowPointer &row) const;
    // Removes rows from the filtered list by identity; their former positions.
    tabwright::IndexSet removeRowsFromFilteredList(const CSVRowArray &rows);
    void refreshAfterRemovingRows(const tabwright::IndexSet &displayIndexes, bool clearSelection);
    void refreshAfterInsertingRows(const CSVRowArray &rows, const tabwright::IndexSet &storageIndexes, qint64 scrollIndex);
    // Rows whose fields changed are told to the display once per turn of
    // the event loop.
    void refreshChangedRows(const CSVRowArray &rows);
    void refreshChangedFields(const CSVFieldEdits &changes);
    void scheduleChangedRowsFlush();
    void flushChangedRows();

    CSVRowArray m_rowArrays;
    std::optional<CSVRowArray> m_filteredRowArrays;
    qint64 m_displayMode = CSVDisplayModeAllRows;
    qint64 m_numberOfColumns = 4;
    CSVRowPointer m_firstRowArray;
    bool m_isEditable = true;
    bool m_readIsIncomplete = false;
    bool m_columnMismatch = false;
    quint64 m_commentLineCount = 0;
    // The comment sheet is still to be shown for the last read.
    bool m_commentSheetPending = false;
    bool m_undoColumnMoveDontTrack = false;
    PresetPointer m_importPreset;
    PresetPointer m_exportPreset;
    PresetPointer m_doExportPreset;
    // How the file's text was laid out when it was last read: the encoding
    // asked for, its byte order and the mark in front of it. A save in that
    // same encoding keeps both; the user choosing another drops them.
    struct FileTextForm
    {
        tabwright::StringEncoding asked;
        tabwright::StringEncodings::MarkedForm form;
    };
    std::optional<FileTextForm> m_fileTextForm;
    QVariantMap m_attributes;
    QFont m_tableViewFont;
    CSVTableColumnArray m_tableColumns;
    CSVDocumentDisplay *m_display = nullptr;
    QPointer<CSVPresetAccessoryView> m_saveAccessorView;
    // The preset of the write under way when it is not the export preset.
    const CSVImportExportPreset *m_presetOfWrite = nullptr;
    // Whether that write is an export, the one write that may leave rows out.
    bool m_writeIsExport = false;
    // The options of the save panel that is open.
    std::optional<CSVImportExportPreset> m_savePanelPreset;
    // The save from a panel that was just refused for cells ending in an
    // escape, done again with plain backslashes.
    std::function<void()> m_savePanelWriteWithPlainBackslashes;
    CSVReplayHighlight m_replayHighlight;
    CSVRowArray m_pendingChangedRows;
    // A bulk write changed most shown rows: all of them are told as changed.
    bool m_allShownRowsChanged = false;
    bool m_changedRowsFlushScheduled = false;

    // Reader delegate state.
    CSVRowArray m_importedContent;
    CSVRowLengths m_importedLengths;
    CSVRowBuilder m_importedRowContent{true};
    std::optional<tabwright::Error> m_readError;
    bool m_readingFile = false;

    qint64 m_findReplaceMode = tabwright::NotFound;
    QString m_oldFindReplaceString = QStringLiteral("");
    QString m_findReplaceString = QStringLiteral("");
    QString m_findReplaceReplaceString = QStringLiteral("");
    QString m_findReplaceColumnIdentifier = QStringLiteral("");
    bool m_findReplaceIgnoreCase = false;
    bool m_findReplaceUseRegex = false;
    bool m_findReplaceSelectedRowsOnly = false;
    qint64 m_findReplaceRow = tabwright::NotFound;
    QString m_findReplaceColumnFoundIdentifier;

    // ---- Row, column and column content commands (kept together) ----
public:
    // Makes `count` new storage columns: every row first gets its missing
    // fields up to numberOfColumns(), then `count` empty ones, in one pass
    // and without undo; numberOfColumns() is left for the caller to raise.
    void appendEmptyFieldsToEveryRow(qint64 count);
    // Adds one storage column per table column given, from numberOfColumns()
    // up, and shows them from visible `position` on: the rows get their
    // empty fields (no undo), each column the identifier of its storage
    // index (its insertion is undoable, and selects it when `select`), and
    // numberOfColumns() grows.
    void insertStorageColumnsAtIndex(const CSVTableColumnArray &columns, qint64 position, bool select = true);
    // Inserts rows of fields placed by a CSVShownColumnPlacement at storage
    // index `position`: fields beyond numberOfColumns() get new columns
    // after the last shown one, and every row is padded to the new width.
    // Undo takes back the rows and the new columns.
    void insertPlacedRowsAtIndex(const CSVRowArray &rows, qint64 position);
    // Turns the line of column titles on saving on or off, undoably (in the
    // undo step of the change that calls for it).
    void setSavesColumnTitles(bool on);
    // tableColumnSetTitle(), and a title that changed turns on the line of
    // column titles on saving, in the same undo step.
    void tableColumnSetSavedTitle(const CSVTableColumnPointer &column, const QString &title);
    // ---- end of row, column and column content commands ----
};
