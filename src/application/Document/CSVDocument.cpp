#include "tabwright/application/Document/CSVDocument.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVDialectGuess.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/platform/BackgroundRelease.h"
#include "tabwright/application/Document/CSVPieceReading.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Saving/CSVSavePanel.h"
#include "tabwright/application/Document/CSVShownColumnPlacement.h"
#include "tabwright/platform/FileAccess.h"
#include "tabwright/platform/FileReadCheck.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// Delay between the window (or a re-read) and the sheets it raises, so that
// the window is on screen before a sheet attaches to it.
constexpr int kSheetDelayMilliseconds = 100;
// The reader's code for a parse that its delegate cancelled.
constexpr qint64 kReaderCancelledCode = 3;
// Default button of an alert sheet.
constexpr qint64 kDefaultButton = 1;
constexpr qint64 kAlternateButton = 0;

CSVDocument::EncodingForFileFunction &encodingForFileFunction()
{
    static CSVDocument::EncodingForFileFunction function;
    return function;
}

// The first bytes of a file, as many as a byte-order mark takes.
QByteArray startOfFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

StringEncoding encodingForFile(const QString &path)
{
    const CSVDocument::EncodingForFileFunction &function = encodingForFileFunction();
    return function ? function(path) : StringEncodings::UTF8;
}

// The settings a new document takes from the preset it is made with; the
// header switch as given, trimming only where it matters (reading).
void copyPresetSettings(const CSVImportExportPreset &from, CSVImportExportPreset &to, bool firstRowIsHeader,
                        bool withTrimming)
{
    to.setFileSettingsFromPreset(from);
    to.setFirstRowIsHeader(firstRowIsHeader);
    if (withTrimming)
        to.setTrimSpaces(from.trimSpaces());
}

// Below this many, rows are let go of where they are: at once, and as
// tests expect.
constexpr qsizetype kRowsReleasedInBackground = 65536;

// Lets go of rows nobody needs any more without holding up the window.
void releaseRows(CSVRowArray &&rows)
{
    if (rows.size() >= kRowsReleasedInBackground)
        BackgroundRelease::release(std::move(rows));
    else
        rows = CSVRowArray();
}

void releaseColumns(CSVTableColumnArray &&columns)
{
    if (columns.size() >= kRowsReleasedInBackground)
        BackgroundRelease::release(std::move(columns));
    else
        columns = CSVTableColumnArray();
}

} // namespace

// What one parse of a file gave: whether the file could be opened, the rows
// of its lines and why the parse stopped early, if it did; and what the
// reading thread worked out from them.
struct CSVDocument::ReadResult
{
    bool opened = false;
    BRTCSVLineEndType detectedLineEnd = NotFound;
    CSVRowArray rows;
    CSVRowLengths lengths;   // of the rows as read, a header row among them
    std::optional<Error> failure;
    quint64 commentLines = 0;
    // Filled by the work a read is given to finish with.
    CSVRowPointer headerRow;
    CSVTableColumnArray columns;
};

CSVDocument::CSVDocument(QObject *parent)
    : Document(parent)
    , m_importPreset(std::make_shared<CSVImportExportPreset>())
    , m_exportPreset(std::make_shared<CSVImportExportPreset>())
{
    m_rowArrays.append(CSVRow::rowWithEmptyFields(4));
    buildTableViewColumns();
    UndoManager *undo = undoManager();
    for (auto will : {&UndoManager::willUndoChange, &UndoManager::willRedoChange})
        connect(undo, will, this, &CSVDocument::beginReplayHighlight);
    for (auto did : {&UndoManager::didUndoChange, &UndoManager::didRedoChange})
        connect(undo, did, this, &CSVDocument::endReplayHighlight);
    NotificationCenter *center = NotificationCenter::defaultCenter();
    for (const QString &name : {PrefsChangedNotification, CSVRulesManagerRulesDidChanged})
        center->addObserver(this, name, nullptr, [this](const Notification &) { handlePrefsChange(); });
}

CSVDocument::~CSVDocument()
{
    NotificationCenter::defaultCenter()->removeObserver(this);
    // Windows show this document's rows until they go: they must go while
    // the rows still exist, not later in the base class.
    m_display = nullptr;
    const QList<QWidget *> shown = windows();
    for (QWidget *window : shown) {
        removeWindow(window);
        delete window;
    }
}

std::unique_ptr<CSVDocument> CSVDocument::initWithContentsOfURLOfTypeWithPresetError(
    const QString &path, const QString &type, const CSVImportExportPreset &preset, Error *error)
{
    auto document = std::make_unique<CSVDocument>();
    copyPresetSettings(preset, *document->m_importPreset, preset.firstRowIsHeader(), true);
    copyPresetSettings(preset, *document->m_exportPreset, preset.firstRowIsHeader(), false);
    if (!document->openFile(path, type, error))
        return nullptr;
    return document;
}

std::unique_ptr<CSVDocument> CSVDocument::initWithRowsWithPresetError(const CSVRowArray &rows,
                                                                      const CSVImportExportPreset &preset, Error *)
{
    auto document = std::make_unique<CSVDocument>();
    copyPresetSettings(preset, *document->m_importPreset, false, true);
    copyPresetSettings(preset, *document->m_exportPreset, false, false);
    document->m_rowArrays = rows;
    document->m_numberOfColumns = CSVRowLengths::of(rows).longest;
    document->buildTableViewColumns();
    return document;
}

void CSVDocument::setEncodingForFileFunction(EncodingForFileFunction function)
{
    encodingForFileFunction() = std::move(function);
}

// ---------------------------------------------------------------------------
// Model

const CSVRowArray &CSVDocument::displayRowArrays()
{
    if (m_filteredRowArrays)
        return *m_filteredRowArrays;
    m_displayMode = CSVDisplayModeAllRows;
    return m_rowArrays;
}

void CSVDocument::setIsEditable(bool editable)
{
    m_isEditable = editable;
    setReadOnly(!isEditable());
    updateEditedState();
    if (m_display)
        m_display->updateUI();
}

void CSVDocument::setReadIsIncomplete(bool incomplete)
{
    m_readIsIncomplete = incomplete;
    // Never written over the file it could not read completely.
    setReadOnly(!isEditable());
    updateEditedState();
}

void CSVDocument::windowDidLoad()
{
    scheduleAlerts(true);
}

void CSVDocument::buildTableViewColumns()
{
    setTableColumns(tableColumnsFor(m_numberOfColumns, m_firstRowArray, columnDescriptions()));
}

QVariantList CSVDocument::columnDescriptions() const
{
    return m_attributes.value(QStringLiteral("tableColumnsDescription")).toList();
}

CSVTableColumnArray CSVDocument::tableColumnsFor(qint64 count, const CSVRowPointer &titles,
                                                 const QVariantList &descriptions)
{
    CSVTableColumnArray columns = CSVTableColumn::numberedColumnsForStorageIndexes(count);
    for (qint64 index = 0; index < count; ++index) {
        CSVTableColumn &column = *columns.at(index);
        if (index < descriptions.size()) {
            const QVariantMap description = descriptions.at(index).toMap();
            column.setTitle(description.value(QStringLiteral("name")).toString());
            column.setWidth(description.value(QStringLiteral("width")).toDouble());
            column.setContentAlignment(description.value(QStringLiteral("contentAlignment")).toLongLong());
        } else if (titles && index < titles->size()) {
            column.setTitle(titles->field(index));
        }
    }
    return columns;
}

void CSVDocument::setTableColumns(CSVTableColumnArray columns)
{
    std::swap(m_tableColumns, columns);
    releaseColumns(std::move(columns));
    if (m_display) {
        m_display->columnsReloaded();
        m_display->buildAndSetSearchMenu();
    }
}

// ---------------------------------------------------------------------------
// Queries

CSVRowArray CSVDocument::selectedRows()
{
    CSVRowArray rows;
    if (!m_display)
        return rows;
    const CSVRowArray &shown = displayRowArrays();
    const IndexSet selection = m_display->selectedRowIndexes();
    rows.reserve(selection.count());
    for (qint64 index : selection) {
        if (index < shown.size())
            rows.append(shown.at(index));
    }
    return rows;
}

CSVTableColumnArray CSVDocument::selectedColumns() const
{
    CSVTableColumnArray columns;
    if (!m_display)
        return columns;
    for (qint64 index : m_display->selectedColumnIndexes()) {
        if (index < m_tableColumns.size())
            columns.append(m_tableColumns.at(index));
    }
    return columns;
}

QList<qint64> CSVDocument::storageIndexesOfColumns(const CSVTableColumnArray &columns)
{
    QList<qint64> indexes;
    indexes.reserve(columns.size());
    for (const CSVTableColumnPointer &column : columns) {
        const qint64 index = column->storageIndex();
        if (index != NotFound)
            indexes.append(index);
    }
    return indexes;
}

qint64 CSVDocument::numberOfSelectedRows() const
{
    return m_display ? m_display->selectedRowIndexes().count() : 0;
}

qint64 CSVDocument::numberOfSelectedColumns() const
{
    return m_display ? m_display->selectedColumnIndexes().count() : 0;
}

qint64 CSVDocument::indexOfColumnWithIdentifier(const QString &identifier) const
{
    for (qsizetype i = 0; i < m_tableColumns.size(); ++i) {
        if (m_tableColumns.at(i)->identifier() == identifier)
            return i;
    }
    return NotFound;
}

// ---------------------------------------------------------------------------
// Resets

void CSVDocument::resetTableViewMarker()
{
    if (!m_display)
        return;
    m_display->removeAllRulerMarkers();
    m_display->setMarkedColumn(NotFound);
    m_display->selectRowIndexes(IndexSet(), false);
}

void CSVDocument::resetFindResults()
{
    resetTableViewMarker();
    forgetFindHit();
}

void CSVDocument::forgetFindHit()
{
    const bool hadHit = hasFindHit();
    m_findReplaceRow = NotFound;
    m_findReplaceColumnFoundIdentifier = QString();
    if (hadHit)
        emit findHitChanged();
}

void CSVDocument::forgetRowFindResults()
{
    forgetFindHit();
    if (m_display)
        m_display->removeAllRulerMarkers();
}

void CSVDocument::resetSearchField()
{
    if (!m_display || m_display->searchFieldString().isEmpty())
        return;
    m_display->setSearchFieldString(QString());
    if (m_displayMode == CSVDisplayModeFilteredRows)
        showAllRows();
    resetFindResults();
}

void CSVDocument::showAllRows()
{
    if (!m_filteredRowArrays && m_displayMode == CSVDisplayModeAllRows)
        return;
    m_filteredRowArrays.reset();
    m_displayMode = CSVDisplayModeAllRows;
    forgetRowFindResults();
    if (m_display) {
        m_display->reloadData();
        m_display->rulerNeedsDisplay();
        m_display->updateUI();
    }
}

void CSVDocument::handlePrefsChange()
{
    if (m_display)
        m_display->reloadData();
}

// ---------------------------------------------------------------------------
// Reading

void CSVDocument::parserDidStartDocument(BRTCSVParser *, const QString &)
{
    m_importedRowContent.clear();
}

void CSVDocument::parserDidStartLine(BRTCSVParser *, quint64)
{
    m_importedRowContent.clear();
}

void CSVDocument::parserDidReadField(BRTCSVParser *parser, const QString &field)
{
    parserDidReadFieldView(parser, field);
}

void CSVDocument::parserDidReadFieldView(BRTCSVParser *, QStringView field)
{
    m_importedRowContent.appendField(field);
}

void CSVDocument::parserDidReadFieldBuffer(BRTCSVParser *, BRTCSVTextBuffer &field)
{
    m_importedRowContent.appendField(field);
}

void CSVDocument::parserDidEndLine(BRTCSVParser *parser, quint64)
{
    // A blank line is no row; `""` alone on a line is one.
    if (!m_importedRowContent.isBlankLine() || parser->lineHadQuotedField()) {
        m_importedLengths.note(m_importedRowContent.fieldCount());
        m_importedContent.append(m_importedRowContent.makeRow());
    }
    m_importedRowContent.clear();
}

void CSVDocument::parserDidEndDocument(BRTCSVParser *, const QString &)
{
    m_importedRowContent.clear();
}

void CSVDocument::parserDidFailWithError(BRTCSVParser *, const Error &error)
{
    qWarning().noquote() << QStringLiteral("ERROR: %1 (%2 %3)")
                                .arg(error.localizedDescription(), error.domain())
                                .arg(error.code());
    m_importedRowContent.clear();
    // A cancelled parse keeps what it read; any other failure means the
    // rows are not the whole file.
    if (error.code() != kReaderCancelledCode)
        m_readError = error;
}

CSVDocument::ReadResult CSVDocument::readRows(const QString &path, const CSVImportExportPreset &preset, Error *error,
                                              const std::function<void(ReadResult &)> &finish)
{
    ReadResult result;
    if (!FileAccess::checkReadableRegularFile(path, error))
        return result;
    // The reader delegate's state is this document's: a read that starts
    // while one is under way (a change on disk noticed meanwhile) waits for
    // a later turn.
    if (m_readingFile) {
        reportError(error, Error(Document::ErrorDomain, Document::ReadCancelledError));
        return result;
    }
    m_readingFile = true;
    const auto reading = qScopeGuard([this] { m_readingFile = false; });
    const bool finished = CSVReadProgress::run(
        QFileInfo(path).fileName(), QFileInfo(path).size(), [&](BRTCSVReadObserver *observer) {
            result = readRowsWatched(path, preset, error, observer);
            if (finish && result.opened && !(observer && observer->parserShouldStop()))
                finish(result);
        });
    if (!finished) {
        reportError(error, Error(Document::ErrorDomain, Document::ReadCancelledError));
        releaseRows(std::move(result.rows));
        releaseColumns(std::move(result.columns));
        return ReadResult();
    }
    return result;
}

CSVDocument::ReadResult CSVDocument::readRowsWatched(const QString &path, const CSVImportExportPreset &preset,
                                                     Error *error, BRTCSVReadObserver *observer)
{
    ReadResult result;
    // A large UTF-8 file is read in pieces on every core when it can be cut.
    if (preset.stringEncoding() == StringEncodings::UTF8) {
        if (std::optional<CSVPieceReading::Result> read =
                CSVPieceReading::readRows(path, {preset.separatorType(), preset.trimSpaces(), preset.backslashEscapes()},
                                          {}, observer)) {
            result.opened = !read->cancelled;
            result.rows = std::move(read->rows);
            result.lengths = read->lengths;
            result.failure = std::move(read->failure);
            result.detectedLineEnd = read->detectedLineEnd;
            result.commentLines = read->commentLines;
            return result;
        }
        if (observer)
            observer->readingStartsOver();
    }
    Error openError;
    std::unique_ptr<BRTCSVParser> parser =
        BRTCSVParser::initWithContentsOfCSVFileEncodingError(path, preset.stringEncoding(), &openError);
    if (!parser) {
        qWarning().noquote() << QStringLiteral("ERROR: %1").arg(openError.localizedDescription());
        // Worded as the document base words a failed read, so that an insert
        // names the file just as an open does.
        const QString message = localizedString(QStringLiteral("ReadFailedMessage"), QStringLiteral("Document"))
                                    .arg(QFileInfo(path).fileName());
        reportError(error, Error(Document::ErrorDomain, Document::FileReadError, message,
                                 std::make_shared<Error>(openError)));
        return result;
    }
    parser->setParserDelegate(this);
    parser->setSeparatorType(preset.separatorType());
    parser->setTrimSpaces(preset.trimSpaces());
    parser->setBackslashEscapes(preset.backslashEscapes());
    parser->setReadObserver(observer);
    m_importedContent = CSVRowArray();
    m_importedLengths = CSVRowLengths();
    m_readError.reset();
    parser->parse();
    m_importedRowContent.releaseArena();
    result.opened = true;
    result.commentLines = parser->commentLineCount();
    result.detectedLineEnd = parser->detectedLineEnd();
    result.rows = std::move(m_importedContent);
    result.lengths = m_importedLengths;
    result.failure = std::move(m_readError);
    m_importedContent = CSVRowArray();
    m_readError.reset();
    return result;
}

void CSVDocument::takePresetsFromStoreOrDetection(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager();
    const std::optional<QByteArray> record = store ? store->dataForURL(url) : std::nullopt;
    const CSVImportExportPreset storedImport = CSVRestorableRecord::importPresetFromRecord(record);
    const CSVImportExportPreset storedExport = CSVRestorableRecord::exportPresetFromRecord(record);
    // A record naming an encoding without a converter here (written by a
    // build with other converters, or damaged) would open nothing or save
    // nothing: the file is then taken as a new one.
    const auto usable = [](const CSVImportExportPreset &preset) {
        return !preset.onlyInitilized() && StringEncodings::info(preset.stringEncoding());
    };
    if (usable(storedImport) && usable(storedExport)) {
        m_importPreset = std::make_shared<CSVImportExportPreset>(storedImport);
        m_exportPreset = std::make_shared<CSVImportExportPreset>(storedExport);
        return;
    }
    const StringEncoding encoding = encodingForFile(path);
    const BRTCSVSeparatorType separator = BRTCSVParser::autodetectSeparatorForCSVFile(path);
    const bool backslashEscapes = BRTCSVDialectGuess::backslashEscapesInFile(path, encoding, separator, true);
    for (CSVImportExportPreset *preset : {m_importPreset.get(), m_exportPreset.get()}) {
        preset->setStringEncoding(encoding);
        preset->setSeparatorType(separator);
        preset->setBackslashEscapes(backslashEscapes);
        preset->setLineEndingType(NotFound); // the read below finds it
    }
}

bool CSVDocument::readFromFile(const QString &path, const QString &, Error *error)
{
    if (m_importPreset->onlyInitilized())
        takePresetsFromStoreOrDetection(path);
    // The header row and the columns are made on the reading thread too,
    // under its progress: a line of millions of fields makes millions of
    // columns.
    const bool hasHeader = m_importPreset->firstRowIsHeader();
    const QVariantList descriptions = columnDescriptions();
    ReadResult result = readRows(path, *m_importPreset, error, [hasHeader, &descriptions](ReadResult &read) {
        if (hasHeader && !read.rows.isEmpty())
            read.headerRow = read.rows.takeFirst();
        read.columns = tableColumnsFor(read.lengths.longest, read.headerRow, descriptions);
    });
    if (!result.opened)
        return false;
    m_fileTextForm = FileTextForm{m_importPreset->stringEncoding(),
                                  StringEncodings::markedFormOfFileStart(startOfFile(path),
                                                                         m_importPreset->stringEncoding())};
    // A first line longer than the assistant's preview leaves the line ending
    // unknown there; saving must write back the one the file uses.
    for (CSVImportExportPreset *preset : {m_importPreset.get(), m_exportPreset.get()}) {
        if (preset->lineEndingType() == NotFound && result.detectedLineEnd != NotFound)
            preset->setLineEndingType(result.detectedLineEnd);
    }

    m_commentLineCount = result.commentLines;
    m_commentSheetPending = m_commentLineCount > 0;
    // A header row still counts here, for the longest and the shortest row.
    m_numberOfColumns = result.lengths.longest;
    // A file without any row (empty, or only blank lines) is offered the
    // same repair or read-only choice as one whose rows differ in length.
    if (!result.lengths.hasRows || result.lengths.differ())
        m_columnMismatch = true;
    m_firstRowArray = std::move(result.headerRow);
    std::swap(m_rowArrays, result.rows);
    releaseRows(std::move(result.rows));
    // The filtered and duplicate views showed rows of the old contents.
    m_filteredRowArrays.reset();
    m_displayMode = CSVDisplayModeAllRows;
    setReadIsIncomplete(result.failure.has_value());
    setTableColumns(std::move(result.columns));
    return true;
}

bool CSVDocument::revertToContentsOfFile(const QString &path, const QString &type, Error *error)
{
    resetSearchField();
    showAllRows();
    // The base reads the file and forgets the undo history, whose records
    // name rows and columns of the old contents.
    if (!Document::revertToContentsOfFile(path, type, error))
        return false;
    m_exportPreset->setFileSettingsFromPreset(*m_importPreset);
    finishReread();
    scheduleAlerts(true);
    return true;
}

void CSVDocument::finishReread()
{
    forgetRowFindResults();
    if (!m_display)
        return;
    m_display->reloadData();
    // The rows read are others: nothing stays highlighted, and the current
    // cell keeps its place.
    m_display->selectRowIndexes(IndexSet(), false);
    m_display->rulerNeedsDisplay();
    m_display->updateUI();
}

void CSVDocument::reopenWithEncoding(StringEncoding encoding)
{
    if (filePath().isEmpty())
        return;
    if (!isDocumentEdited()) {
        performReopenWithEncoding(encoding);
        return;
    }
    QWidget *window = windowForSheet();
    QMessageBox *alert = SheetPresenter::makeAlert(
        localizedString(QStringLiteral("LSAReopenDiscardChangesTitle")).arg(displayName()),
        localizedString(QStringLiteral("LSAReopenDiscardChangesMsg")),
        {{localizedString(QStringLiteral("LSAReopenDiscardChanges")), kDefaultButton},
         {localizedString(QStringLiteral("LSAReopenCancel")), kAlternateButton}},
        window);
    beginDimmedAlertSheet(alert, [guard = QPointer<CSVDocument>(this), encoding](qint64 code) {
        if (guard && code == kDefaultButton)
            guard->performReopenWithEncoding(encoding);
    });
}

void CSVDocument::performReopenWithEncoding(StringEncoding encoding)
{
    // An open cell editor belongs to the contents being replaced: its text
    // is unchanged or the user chose to discard it, and written later it
    // would land in the file's rows read anew.
    if (m_display)
        m_display->discardEditing();
    resetSearchField();
    showAllRows();
    const StringEncoding importEncoding = m_importPreset->stringEncoding();
    const StringEncoding exportEncoding = m_exportPreset->stringEncoding();
    m_importPreset->setStringEncoding(encoding);
    m_exportPreset->setStringEncoding(encoding);
    Error error;
    if (!readOwnFileAgain(&error)) {
        m_importPreset->setStringEncoding(importEncoding);
        m_exportPreset->setStringEncoding(exportEncoding);
        presentError(localizedString(QStringLiteral("LSAReopenFailedTitle")).arg(displayName()), error);
        return;
    }
    // The contents are the file's again, and so is what Save writes; the old
    // history names rows that are gone.
    m_exportPreset->setFileSettingsFromPreset(*m_importPreset);
    undoManager()->removeAllActions();
    updateChangeCount(ChangeType::Cleared);
    finishReread();
    scheduleAlerts(false);
}

void CSVDocument::insertRowsFromURLWithPreset(const QString &path, const CSVImportExportPreset &preset)
{
    resetSearchField();
    Error error;
    const FileReadCheck check(path);
    ReadResult result = readRows(path, preset, &error);
    if (result.opened && check.changedSinceStart()) {
        // Rows of a file still being written may stop short, or in the
        // middle of a row.
        releaseRows(std::move(result.rows));
        showChangedDuringInsertAlert(path, preset);
        return;
    }
    if (!result.opened) {
        // Another encoding cannot help a file that does not open.
        presentError(localizedString(QStringLiteral("LSAInsertReadErrorTitle")).arg(displayName()), error);
        return;
    }
    if (result.failure) {
        // Rows that are only part of the file would be taken for all of it.
        showIncompleteReadAlert(QStringLiteral("LSAInsertReadErrorTitle"), QStringLiteral("LSAInsertReadErrorMsg"),
                                preset.stringEncoding());
        return;
    }
    // The fields line up with the columns as shown, as when the same text
    // is pasted: a removed column takes none, a moved one takes its own.
    insertPlacedRowsAtIndex(CSVShownColumnPlacement(*this).placedRows(result.rows), m_rowArrays.size());
    if (m_rowArrays.isEmpty())
        m_columnMismatch = true;
    if (m_columnMismatch)
        QTimer::singleShot(kSheetDelayMilliseconds, this, [this] { showColumnMismatchAlert(true); });
}

void CSVDocument::scheduleAlerts(bool mismatchSheet)
{
    // A document that is read-only already cannot lose the comment lines.
    const auto commentSheetDue = [this] { return m_commentSheetPending && isEditable(); };
    if (!m_readIsIncomplete && !commentSheetDue() && !(mismatchSheet && m_columnMismatch))
        return;
    QTimer::singleShot(kSheetDelayMilliseconds, this, [this, mismatchSheet, commentSheetDue] {
        if (m_readIsIncomplete)
            showIncompleteReadAlert(QStringLiteral("LSAIncompleteReadTitle"), QStringLiteral("LSAIncompleteReadMsg"),
                                    m_importPreset->stringEncoding());
        else if (commentSheetDue())
            showCommentLinesAlert(mismatchSheet);
        else if (mismatchSheet && m_columnMismatch)
            showColumnMismatchAlert();
    });
}

void CSVDocument::showCommentLinesAlert(bool thenMismatchSheet)
{
    m_commentSheetPending = false;
    QWidget *window = windowForSheet();
    const QString title = m_commentLineCount == 1
                              ? localizedString(QStringLiteral("LSACommentLineTitle")).arg(displayName())
                              : localizedString(QStringLiteral("LSACommentLinesTitle"))
                                    .arg(displayName(), QString::number(m_commentLineCount));
    QMessageBox *alert = SheetPresenter::makeAlert(
        title, localizedString(QStringLiteral("LSACommentLinesMsg")),
        // Backing out must not take the answer that loses the lines on
        // the next save.
        {{localizedString(QStringLiteral("LSACommentLinesReadOnly")), kDefaultButton, true},
         {localizedString(QStringLiteral("LSACommentLinesContinue")), kAlternateButton}},
        window);
    beginDimmedAlertSheet(alert, [guard = QPointer<CSVDocument>(this), thenMismatchSheet](qint64 code) {
        if (!guard)
            return;
        if (code == kDefaultButton) {
            guard->setIsEditable(false);
            return;
        }
        // The next sheet attaches once this one is gone.
        if (thenMismatchSheet && guard->m_columnMismatch)
            QTimer::singleShot(0, guard, [guard] {
                if (guard)
                    guard->showColumnMismatchAlert();
            });
    });
}

void CSVDocument::showIncompleteReadAlert(const QString &titleKey, const QString &messageKey, StringEncoding encoding)
{
    QWidget *window = windowForSheet();
    QString encodingName = StringEncodings::displayName(encoding);
    if (encodingName.isEmpty())
        encodingName = QStringLiteral("0x%1").arg(encoding, 0, 16);
    QMessageBox *alert = SheetPresenter::makeAlert(localizedString(titleKey).arg(displayName()),
                                                   localizedString(messageKey).arg(encodingName),
                                                   {{localizedString(QStringLiteral("LSAIncompleteReadOK")), kDefaultButton}},
                                                   window);
    beginDimmedAlertSheet(alert, {});
}

void CSVDocument::showChangedDuringInsertAlert(const QString &path, const CSVImportExportPreset &preset)
{
    QMessageBox *alert = SheetPresenter::makeAlert(
        localizedString(QStringLiteral("LSAInsertChangedTitle")).arg(QFileInfo(path).fileName(), displayName()),
        localizedString(QStringLiteral("LSAInsertChangedMsg")),
        {{localizedString(QStringLiteral("LSAInsertChangedReadAgain")), kDefaultButton},
         {localizedString(QStringLiteral("LSAInsertChangedCancel")), kAlternateButton}},
        windowForSheet());
    beginDimmedAlertSheet(alert, [guard = QPointer<CSVDocument>(this), path, preset](qint64 code) {
        if (guard && code == kDefaultButton)
            guard->insertRowsFromURLWithPreset(path, preset);
    });
}

void CSVDocument::showColumnMismatchAlert(bool ofInsertedRows)
{
    QWidget *window = windowForSheet();
    QMessageBox *alert = SheetPresenter::makeAlert(
        localizedString(ofInsertedRows ? QStringLiteral("LSAImportDataErrorTitle") : QStringLiteral("LSADataErrorTitle")),
        localizedString(ofInsertedRows ? QStringLiteral("LSAImportDataErrorMsg") : QStringLiteral("LSADataErrorMsg")),
        {{localizedString(QStringLiteral("LSAOpenFixIt")), kDefaultButton},
         {localizedString(ofInsertedRows ? QStringLiteral("LSAImportReadOnly") : QStringLiteral("LSAOpenReadOnly")),
          kAlternateButton}},
        window);
    beginDimmedAlertSheet(alert, [guard = QPointer<CSVDocument>(this)](qint64 code) {
        if (!guard)
            return;
        if (code == kDefaultButton) {
            guard->updateChangeCount(ChangeType::Done);
            guard->fixRows();
        } else {
            guard->setIsEditable(false);
        }
    });
}

void CSVDocument::beginDimmedAlertSheet(QMessageBox *alert, std::function<void(qint64 code)> didEnd)
{
    // The window is dimmed while the sheet shows; the dimming goes before
    // the answer is acted on.
    QWidget *window = windowForSheet();
    std::function<void()> undim = CSVSavePanel::dimWindowForSheet(window);
    SheetPresenter::beginAlertSheet(alert, window, [undim, didEnd = std::move(didEnd)](qint64 code) {
        undim();
        if (didEnd)
            didEnd(code);
    });
}

void CSVDocument::fixRows()
{
    for (const CSVRowPointer &row : std::as_const(m_rowArrays)) {
        if (row->size() < m_numberOfColumns)
            row->padToSize(m_numberOfColumns);
    }
    if (m_display)
        m_display->reloadData();
}

void CSVDocument::appendEmptyFieldToEveryRow()
{
    appendEmptyFieldsToEveryRow(1);
}
