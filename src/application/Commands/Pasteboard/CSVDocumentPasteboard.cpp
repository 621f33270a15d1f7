#include "tabwright/application/Commands/Pasteboard/CSVDocumentPasteboard.h"

#include "tabwright/platform/ClipboardTypes.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Commands/Pasteboard/CSVPasteboardReader.h"
#include "tabwright/application/Document/CSVShownColumnPlacement.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

using namespace tabwright;

using namespace CSVPasteboardFormat;
using CSVDocumentPasteboard::PasteProblem;

namespace {

const QString TableColumnsDescriptionKey = QStringLiteral("tableColumnsDescription");

void nameUndoAction(CSVDocument &document, const char *key)
{
    document.undoManager()->setActionName(localizedString(QLatin1String(key)));
}

QStringView fieldView(const CSVRow &row, qint64 index)
{
    return index < row.size() ? row.at(index) : QStringView();
}

// Writes the fields of `rows` at the storage indexes, in that order.
std::unique_ptr<QMimeData> writeRows(CSVPasteboardWriter &writer, const CSVRowArray &rows, const QList<qint64> &storage)
{
    writer.appendRows(rows.size(), [&](qsizetype index, std::vector<QStringView> &fields) -> std::span<const QStringView> {
        const CSVRow &row = *rows.at(index);
        fields.resize(size_t(storage.size()));
        for (qsizetype q = 0; q < storage.size(); ++q)
            fields[size_t(q)] = fieldView(row, storage.at(q));
        return fields;
    });
    return writer.takeMimeData();
}

void putOnClipboard(std::unique_ptr<QMimeData> data)
{
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
}

// Makes rows of the source rows' fields, and stops once the fields counted
// (those of the rows made, or of their source rows) would be more than
// MaximumPastedFieldCount. A layout lists
// the fields of the row to make, as views of the source's fields or of
// rows that outlive the factory; each row is then copied once, from them.
// An archive is decoded on several threads: each gets a row builder (and
// arena) of its own and counts its fields apart, adding them to the common
// count now and then, so that the threads do not queue for one counter.
class BoundedRowFactory
{
public:
    using Fields = std::vector<QStringView>;
    // Lists the fields of the row made of source row `index`. Called on
    // several threads at once, so it may only read what it shares.
    using Layout = std::function<void(Fields &, qsizetype index, std::span<const QStringView>)>;

    // Which fields count towards the limit.
    enum class Count { SourceFields, MadeFields };

    BoundedRowFactory(Count count, Layout layout) : m_count(count), m_layout(std::move(layout)) {}

    // What `read` answers when it calls a reader with this factory's
    // factories; nothing when the rows made would hold too many fields.
    template<typename Read>
    std::optional<CSVRowArray> read(Read read)
    {
        m_fieldCount = 0;
        std::optional<CSVRowArray> rows = read(factories());
        // The reader is done with the factories, so every field is counted.
        if (exceeded())
            return std::nullopt;
        return rows;
    }

    bool exceeded() const { return m_fieldCount.load(std::memory_order_relaxed) > MaximumPastedFieldCount; }

private:
    // Fields a factory counts before it adds them to the common count; the
    // rows made beyond the limit are dropped with the others.
    static constexpr qint64 kFieldsCountedApart = 1 << 16;

    // What one factory uses alone.
    struct Workspace
    {
        explicit Workspace(std::atomic<qint64> &total) : total(total) {}
        ~Workspace() { total.fetch_add(uncounted, std::memory_order_relaxed); }

        CSVRowBuilder builder{true};
        Fields fields;
        std::atomic<qint64> &total;
        qint64 uncounted = 0;
    };

    // Each factory readies memory for the rows of its bytes of clipboard
    // data: filling fresh pages costs a bulk paste more than decoding does,
    // and most of all when threads each ask the system for pages as they
    // go. Rows take about twice their UTF-8 bytes (UTF-16 text, a 4-byte end
    // per field, a header per row), so twice the size rarely maps too much;
    // what is left over goes back with the factory.
    CSVPasteboardReader::RowFactories factories()
    {
        return [this](qsizetype sourceBytes) -> CSVPasteboardReader::RowFactory {
            auto workspace = std::make_shared<Workspace>(m_fieldCount);
            workspace->builder.prepareArena(size_t(sourceBytes) * 2);
            return [count = m_count, layout = &m_layout, workspace = std::move(workspace)](
                       qsizetype index, std::span<const QStringView> fields) -> CSVRowPointer {
                Workspace &own = *workspace;
                own.fields.clear();
                (*layout)(own.fields, index, fields);
                const size_t counted = count == Count::MadeFields ? own.fields.size() : fields.size();
                own.uncounted += std::max<qint64>(qint64(counted), 1);
                if (own.uncounted >= kFieldsCountedApart) {
                    own.total.fetch_add(own.uncounted, std::memory_order_relaxed);
                    own.uncounted = 0;
                }
                if (own.total.load(std::memory_order_relaxed) + own.uncounted > MaximumPastedFieldCount)
                    return {};
                return own.builder.makeRowOfFields(own.fields);
            };
        };
    }

    Count m_count;
    Layout m_layout;
    // Apart from what every thread reads.
    alignas(64) std::atomic<qint64> m_fieldCount{0};
};

void setProblem(PasteProblem *problem, PasteProblem value)
{
    if (problem)
        *problem = value;
}

PasteProblem problemOf(CSVPasteboardReader::Refusal refusal)
{
    return refusal == CSVPasteboardReader::Refusal::TooLarge ? PasteProblem::TooLarge : PasteProblem::Damaged;
}

bool offersText(const QMimeData &data)
{
    return data.hasFormat(TabularTextType) || data.hasFormat(StringType) || data.hasText();
}

// The rows of the rows archive, else of the text. An archive that fails its
// checks counts as absent. Data of a type on offer is never empty: empty, it
// did not come (another program's clipboard that Qt stopped waiting for).
std::optional<CSVRowArray> rowsOfMimeData(const QMimeData &data, BoundedRowFactory &rows,
                                          PasteProblem *problem = nullptr)
{
    const bool hasArchive = data.hasFormat(TabwrightRowsPBoardType);
    CSVPasteboardReader::Refusal refusal = CSVPasteboardReader::Refusal::Damaged;
    bool archiveNotHandedOver = false;
    if (hasArchive) {
        const QByteArray archive = data.data(TabwrightRowsPBoardType);
        archiveNotHandedOver = archive.isEmpty();
        if (auto archived = rows.read([&archive, &refusal](const CSVPasteboardReader::RowFactories &factories) {
                return CSVPasteboardReader::rowsFromRowsArchive(archive, factories, &refusal);
            }))
            return archived;
        if (rows.exceeded()) {
            setProblem(problem, PasteProblem::TooLarge);
            return std::nullopt;
        }
    }
    const QByteArray text = CSVPasteboardReader::textOfMimeData(data);
    if (text.isEmpty() && (offersText(data) || archiveNotHandedOver)) {
        setProblem(problem, PasteProblem::NotHandedOver);
        return std::nullopt;
    }
    if (text.isNull()) {
        setProblem(problem, hasArchive ? problemOf(refusal) : PasteProblem::NothingToPaste);
        return std::nullopt;
    }
    std::optional<CSVRowArray> read = rows.read([&text](const CSVPasteboardReader::RowFactories &factories) {
        return CSVPasteboardReader::rowsFromText(text, factories);
    });
    // Text has no form to break: it fails only by its size.
    if (!read)
        setProblem(problem, PasteProblem::TooLarge);
    else if (read->isEmpty())
        setProblem(problem, PasteProblem::NothingToPaste);
    return read;
}

// The columns archive when it passes its checks and its fields, `rowCount`
// rows of them (at least its own), stay within MaximumPastedFieldCount.
std::optional<CSVPasteboardReader::ColumnsArchive> columnsOfMimeData(const QMimeData &data, qsizetype rowCount = 0,
                                                                    PasteProblem *problem = nullptr)
{
    if (!data.hasFormat(TabwrightColumnsPBoardType)) {
        setProblem(problem, PasteProblem::NothingToPaste);
        return std::nullopt;
    }
    CSVPasteboardReader::Refusal refusal = CSVPasteboardReader::Refusal::Damaged;
    const QByteArray bytes = data.data(TabwrightColumnsPBoardType);
    auto archive = CSVPasteboardReader::ColumnsArchive::fromData(bytes, &refusal);
    if (!archive) {
        setProblem(problem, bytes.isEmpty() ? PasteProblem::NotHandedOver : problemOf(refusal));
        return std::nullopt;
    }
    if (qint64(archive->columns().size()) * std::max(rowCount, archive->rowCount()) > MaximumPastedFieldCount) {
        setProblem(problem, PasteProblem::TooLarge);
        return std::nullopt;
    }
    return archive;
}

void appendAllFields(BoundedRowFactory::Fields &row, qsizetype, std::span<const QStringView> fields)
{
    row.assign(fields.begin(), fields.end());
}

// The storage index of the row of `rows` that stands first in the table.
qint64 lowestStorageIndex(const CSVRowArray &table, const CSVRowArray &rows)
{
    QSet<const CSVRow *> wanted;
    wanted.reserve(rows.size());
    for (const CSVRowPointer &row : rows)
        wanted.insert(row.data());
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (wanted.contains(table.at(i).data()))
            return i;
    }
    return NotFound;
}

// The fields of `row`, padded with as many empty fields as `pasted` has
// and to `base`, with those of `pasted` at base, base + 1, ...
void appendFieldsWithPastedAt(BoundedRowFactory::Fields &made, const CSVRow &row, qint64 base,
                              std::span<const QStringView> pasted)
{
    const qsizetype width = qsizetype(pasted.size());
    const qsizetype count = std::max<qsizetype>(row.size(), base) + width;
    for (qsizetype field = 0; field < count; ++field) {
        if (field >= base && field < base + width)
            made.push_back(pasted[field - base]);
        else
            made.push_back(fieldView(row, field));
    }
}

// What a new document takes from the clipboard.
struct DocumentContents
{
    CSVRowArray rows;
    QVariantList columnDescriptions;
    PasteProblem problem = PasteProblem::None; // why there are no rows
};

DocumentContents documentContentsOfMimeData(const QMimeData *data)
{
    DocumentContents contents;
    if (!data) {
        contents.problem = PasteProblem::NothingToPaste;
        return contents;
    }
    BoundedRowFactory factory(BoundedRowFactory::Count::SourceFields, appendAllFields);
    PasteProblem columnsProblem = PasteProblem::None;
    if (auto archive = columnsOfMimeData(*data, 0, &columnsProblem)) {
        std::optional<CSVRowArray> rows = factory.read([&archive](const CSVPasteboardReader::RowFactories &factories) {
            return archive->rows(factories);
        });
        if (!rows) {
            contents.problem = factory.exceeded() ? PasteProblem::TooLarge : PasteProblem::Damaged;
            return contents;
        }
        contents.rows = std::move(*rows);
        for (const CSVColumnDescription &column : archive->columns())
            contents.columnDescriptions.append(column.variantMap());
        return contents;
    }
    std::optional<CSVRowArray> rows = rowsOfMimeData(*data, factory, &contents.problem);
    // Nothing else to read: a refused columns archive is the reason.
    if ((!rows || rows->isEmpty()) && contents.problem == PasteProblem::NothingToPaste
        && columnsProblem != PasteProblem::NothingToPaste)
        contents.problem = columnsProblem;
    if (!rows)
        return contents;
    // Rows of unequal length are padded to the longest: refuse text whose
    // padding alone would be too much to hold.
    qint64 longest = 0;
    for (const CSVRowPointer &row : std::as_const(*rows))
        longest = std::max<qint64>(longest, row->size());
    if (longest * rows->size() <= MaximumPastedFieldCount)
        contents.rows = std::move(*rows);
    else
        contents.problem = PasteProblem::TooLarge;
    return contents;
}

void applyDocumentContents(CSVDocument &self, DocumentContents contents)
{
    qsizetype shortest = contents.rows.isEmpty() ? 0 : contents.rows.first()->size();
    qsizetype longest = shortest;
    for (const CSVRowPointer &row : std::as_const(contents.rows)) {
        shortest = std::min(shortest, row->size());
        longest = std::max(longest, row->size());
    }
    self.setRowArrays(contents.rows);
    self.setNumberOfColumns(longest);
    if (contents.columnDescriptions.isEmpty())
        self.attributes().remove(TableColumnsDescriptionKey);
    else
        self.attributes().insert(TableColumnsDescriptionKey, contents.columnDescriptions);
    if (contents.rows.isEmpty() || shortest != longest)
        self.fixRows();
    self.buildTableViewColumns();
    self.updateChangeCount(Document::ChangeType::Done);
}

} // namespace

namespace CSVDocumentPasteboard {

const QMimeData *generalPasteboardData()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

bool isRowsDataOnPasteboardAvailable(const QMimeData *data)
{
    if (!data || data->hasFormat(TabwrightColumnsPBoardType))
        return false;
    return data->hasFormat(TabwrightRowsPBoardType) || data->hasFormat(TabularTextType) || data->hasText();
}

// Asked by menu validation: the clipboard's types as last read.
bool isRowsDataOnPasteboardAvailable()
{
    if (ClipboardTypes::hasFormat(TabwrightColumnsPBoardType))
        return false;
    return ClipboardTypes::hasFormat(TabwrightRowsPBoardType) || ClipboardTypes::hasFormat(TabularTextType)
           || ClipboardTypes::hasText();
}

bool isColumnsDataOnPasteboardAvailable(const QMimeData *data)
{
    return data && data->hasFormat(TabwrightColumnsPBoardType);
}

bool isColumnsDataOnPasteboardAvailable()
{
    return ClipboardTypes::hasFormat(TabwrightColumnsPBoardType);
}

// ---------------------------------------------------------------------------
// Copy

std::unique_ptr<QMimeData> mimeDataForSelectedRows(CSVDocument &self)
{
    CSVPasteboardWriter writer;
    return writeRows(writer, self.selectedRows(), CSVDocument::storageIndexesOfColumns(self.tableColumns()));
}

std::unique_ptr<QMimeData> mimeDataForSelectedColumns(CSVDocument &self)
{
    QList<qint64> storage;
    QList<CSVColumnDescription> descriptions;
    for (const CSVTableColumnPointer &column : self.selectedColumns()) {
        const qint64 index = column->storageIndex();
        if (index == NotFound)
            continue;
        storage.append(index);
        descriptions.append(CSVColumnDescription::ofColumn(*column));
    }
    CSVPasteboardWriter writer(descriptions);
    return writeRows(writer, self.rowArrays(), storage);
}

void writeSelectedRowsToPasteboard(CSVDocument &self)
{
    putOnClipboard(mimeDataForSelectedRows(self));
}

void writeSelectedColumnsToPasteboard(CSVDocument &self)
{
    putOnClipboard(mimeDataForSelectedColumns(self));
}

// ---------------------------------------------------------------------------
// Paste

bool insertRowsFromMimeData(CSVDocument &self, const QMimeData &data, PasteProblem *problem)
{
    if (!self.isEditable())
        return false;
    const CSVShownColumnPlacement placement(self);
    BoundedRowFactory factory(BoundedRowFactory::Count::MadeFields,
                              [&placement](BoundedRowFactory::Fields &row, qsizetype,
                                           std::span<const QStringView> fields) { placement.place(row, fields); });
    const std::optional<CSVRowArray> rows = rowsOfMimeData(data, factory, problem);
    if (!rows || rows->isEmpty())
        return false;

    const CSVRowArray selected = self.selectedRows();
    qint64 position = selected.isEmpty() ? NotFound : lowestStorageIndex(self.rowArrays(), selected);
    if (position == NotFound)
        position = self.rowArrays().size();
    // The rows below `position` are the only ones to go, so it stays put.
    self.removeCSVRows(selected);
    self.insertPlacedRowsAtIndex(*rows, position);
    nameUndoAction(self, "LSUDPasteRows");
    return true;
}

bool insertRowsFromPasteboard(CSVDocument &self)
{
    const QMimeData *data = generalPasteboardData();
    return data && insertRowsFromMimeData(self, *data);
}

bool insertColumnsFromMimeData(CSVDocument &self, const QMimeData &data, PasteProblem *problem)
{
    if (!self.isEditable())
        return false;
    const qsizetype existingRows = self.rowArrays().size();
    const std::optional<CSVPasteboardReader::ColumnsArchive> archive = columnsOfMimeData(data, existingRows, problem);
    if (!archive)
        return false;
    const qsizetype count = archive->columns().size();

    // The pasted fields fill the rows from the top in storage order: the
    // rows there get copies holding them, and rows the document lacks are
    // appended with them. They are made before the document changes, so a
    // paste that fails changes nothing. The new storage indexes follow the
    // last one (removing the selected columns keeps the storage as it is).
    const qint64 base = self.numberOfColumns();
    const qsizetype replaced = std::min(existingRows, archive->rowCount());
    const CSVRowArray oldRows = self.rowArrays().mid(0, replaced);
    const CSVRowPointer emptyRow = CSVRow::rowWithEmptyFields(0);
    BoundedRowFactory factory(BoundedRowFactory::Count::SourceFields, [&](BoundedRowFactory::Fields &row, qsizetype index, std::span<const QStringView> fields) {
        appendFieldsWithPastedAt(row, index < replaced ? *oldRows.at(index) : *emptyRow, base, fields);
    });
    std::optional<CSVRowArray> pasted = factory.read([&archive](const CSVPasteboardReader::RowFactories &factories) {
        return archive->rows(factories);
    });
    if (!pasted) {
        setProblem(problem, factory.exceeded() ? PasteProblem::TooLarge : PasteProblem::Damaged);
        return false;
    }

    const CSVTableColumnArray selected = self.selectedColumns();
    const qint64 position = selected.isEmpty() ? self.tableColumns().size() : self.tableColumns().indexOf(selected.first());
    self.removeTableColumns(selected);

    // The new storage indexes are added as when a column is added.
    CSVTableColumnArray columns;
    for (qsizetype j = 0; j < count; ++j) {
        const CSVColumnDescription &description = archive->columns().at(j);
        columns.append(CSVTableColumn::tableColumnWithNameIdentifierWidthContentAlignment(
            description.name, QString(), description.width, description.contentAlignment));
    }
    self.insertStorageColumnsAtIndex(columns, position);

    // The replaced rows go in one undo record.
    const CSVRowArray appended = pasted->mid(replaced);
    pasted->resize(replaced);
    if (!appended.isEmpty())
        self.insertCSVRowsAtIndex(appended, self.rowArrays().size());
    if (!pasted->isEmpty())
        self.replaceCSVRowsWithCSVRows(oldRows, *pasted);
    nameUndoAction(self, "LSUDPasteColumns");
    return true;
}

bool insertColumnsFromPasteboard(CSVDocument &self)
{
    const QMimeData *data = generalPasteboardData();
    return data && insertColumnsFromMimeData(self, *data);
}

bool isInsertRowsFromPasteboardPossible(const CSVDocument &)
{
    return isRowsDataOnPasteboardAvailable();
}

bool isInsertColumnsFromPasteboardPossible(const CSVDocument &)
{
    return isColumnsDataOnPasteboardAvailable();
}

void showPasteProblem(CSVDocument &self, PasteProblem problem)
{
    QString message;
    switch (problem) {
    case PasteProblem::None:
        return;
    case PasteProblem::NothingToPaste:
        message = localizedString(QStringLiteral("LSAPasteNothingMsg"));
        break;
    case PasteProblem::TooLarge:
        message = localizedString(QStringLiteral("LSAPasteTooLargeMsg"))
                      .arg(QLocale().toString(MaximumPastedFieldCount), QLocale().toString(MaximumPastedRowLength),
                           QLocale().toString(MaximumColumnCount));
        break;
    case PasteProblem::Damaged:
        message = localizedString(QStringLiteral("LSAPasteDamagedMsg"));
        break;
    case PasteProblem::NotHandedOver:
        message = localizedString(QStringLiteral("LSAPasteNotHandedOverMsg"));
        break;
    }
    self.presentError(localizedString(QStringLiteral("LSAPasteFailedTitle")),
                      Error(QStringLiteral("TabwrightPasteErrorDomain"), qint64(problem), message));
}

// ---------------------------------------------------------------------------
// New document

void setRowsFromMimeData(CSVDocument &self, const QMimeData *data)
{
    applyDocumentContents(self, documentContentsOfMimeData(data));
}

std::unique_ptr<CSVDocument> initWithDataFromGeneralPasteboard(PasteProblem *problem)
{
    DocumentContents contents = documentContentsOfMimeData(generalPasteboardData());
    setProblem(problem, contents.problem);
    std::unique_ptr<CSVDocument> document =
        CSVDocument::initWithRowsWithPresetError(contents.rows, CSVImportExportPreset(), nullptr);
    if (document)
        applyDocumentContents(*document, std::move(contents));
    return document;
}

// ---------------------------------------------------------------------------
// Edit commands

bool validateCopyOrCut(const CSVDocument &self)
{
    return self.isEditable() && (self.numberOfSelectedRows() > 0 || self.numberOfSelectedColumns() > 0);
}

bool validatePaste(const CSVDocument &self)
{
    return self.isEditable() && (isInsertRowsFromPasteboardPossible(self) || isInsertColumnsFromPasteboardPossible(self));
}

void copy(CSVDocument &self)
{
    if (self.numberOfSelectedRows() > 0)
        writeSelectedRowsToPasteboard(self);
    else if (self.numberOfSelectedColumns() > 0)
        writeSelectedColumnsToPasteboard(self);
}

void cut(CSVDocument &self)
{
    if (!self.isEditable())
        return;
    copy(self);
    const CSVRowArray rows = self.selectedRows();
    if (!rows.isEmpty()) {
        self.removeCSVRows(rows);
        nameUndoAction(self, "LSUDCutRows");
        return;
    }
    const CSVTableColumnArray columns = self.selectedColumns();
    if (columns.isEmpty() || !isInsertColumnsFromPasteboardPossible(self))
        return;
    self.removeTableColumns(columns);
    nameUndoAction(self, "LSUDCutColumns");
}

void paste(CSVDocument &self)
{
    const QMimeData *data = generalPasteboardData();
    if (!data || !self.isEditable())
        return;
    PasteProblem problem = PasteProblem::None;
    if (isRowsDataOnPasteboardAvailable(data))
        insertRowsFromMimeData(self, *data, &problem);
    else if (isColumnsDataOnPasteboardAvailable(data))
        insertColumnsFromMimeData(self, *data, &problem);
    if (problem != PasteProblem::None)
        showPasteProblem(self, problem);
}

} // namespace CSVDocumentPasteboard
