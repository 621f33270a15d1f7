/*
 * Archives a document's presets and row selection into a CBOR map for session restore, and applies
 * them back. Encoding writes the import and export presets, the selection as [location, length]
 * pairs, and the optional DO export preset. For a document with a file, it also stores an
 * export-preset record in the shared restorable store, keyed by the file URL. Restoring applies
 * only the presets whose values decode as maps, and applies the selection only when it fits the
 * current rows.
 */
#include "tabwright/application/Controller/DocumentRestorableState.h"

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"

#include <QCborArray>
#include <QUrl>

using namespace tabwright;

namespace {

const QString ImportPresetKey = QStringLiteral("ImportPreset");
const QString ExportPresetKey = QStringLiteral("ExportPreset");
const QString SelectedRowIndexesKey = QStringLiteral("selectedRowIndexes");
const QString DOExportPresetKey = QStringLiteral("DOExportPreset");

// Null when the key is missing or its value is not a map, so the document keeps its current
// preset.
CSVDocument::PresetPointer presetForKey(const QCborMap &coder, const QString &key)
{
    const QCborValue value = coder.value(key);
    if (!value.isMap())
        return nullptr;
    return std::make_shared<CSVImportExportPreset>(value.toMap());
}

} // namespace

void DocumentRestorableState::encodeRestorableStateWithCoder(CSVDocument &document, QCborMap &coder)
{
    coder.insert(ImportPresetKey, document.importPreset()->archived());
    coder.insert(ExportPresetKey, document.exportPreset()->archived());
    // Without a display, the selection is stored as an empty set.
    const IndexSet selection = document.display() ? document.display()->selectedRowIndexes() : IndexSet();
    coder.insert(SelectedRowIndexesKey, archivedIndexSet(selection));
    if (document.doExportPreset())
        coder.insert(DOExportPresetKey, document.doExportPreset()->archived());

    // An untitled document has no URL to key the store by, so its state goes only into the coder.
    if (document.filePath().isEmpty())
        return;
    if (CSVRestorableDBManager *store = CSVRestorableDBManager::sharedRestorableDBManager()) {
        store->setDataForURL(CSVRestorableRecord::archivedRecordWithExportPreset(*document.exportPreset()),
                             QUrl::fromLocalFile(document.filePath()));
    }
}

void DocumentRestorableState::restoreStateWithCoder(CSVDocument &document, const QCborMap &coder)
{
    if (auto preset = presetForKey(coder, ImportPresetKey))
        document.setImportPreset(preset);
    if (auto preset = presetForKey(coder, ExportPresetKey))
        document.setExportPreset(preset);
    if (auto preset = presetForKey(coder, DOExportPresetKey))
        document.setDoExportPreset(preset);

    // A map with no selection key, or a document with no display, leaves the current selection
    // untouched.
    if (!coder.contains(SelectedRowIndexesKey) || !document.display())
        return;
    const IndexSet selection = indexSetFromArchive(coder.value(SelectedRowIndexesKey));
    // An empty set has no last index (NotFound), which is never below the
    // row count: nothing to apply.
    if (selection.lastIndex() < qint64(document.rowArrays().size()))
        document.display()->selectRowIndexes(selection, false);
}

QCborValue DocumentRestorableState::archivedIndexSet(const IndexSet &indexes)
{
    // Each range becomes a two-integer array; ranges (3,3) and (9,1) give [[3,3],[9,1]].
    QCborArray ranges;
    for (const IndexRange &range : indexes.ranges())
        ranges.append(QCborArray{range.location, range.length});
    return ranges;
}

IndexSet DocumentRestorableState::indexSetFromArchive(const QCborValue &value)
{
    IndexSet indexes;
    // A value that is not an array reads as an empty array, which yields an empty set.
    for (const QCborValue &pair : value.toArray()) {
        const QCborArray range = pair.toArray();
        // A single malformed pair rejects the whole archive instead of restoring part of it.
        if (range.size() != 2 || !range.at(0).isInteger() || !range.at(1).isInteger())
            return {};
        const qint64 location = range.at(0).toInteger();
        const qint64 length = range.at(1).toInteger();
        // Rejects negative starts and empty or negative lengths, and keeps location + length at or
        // below NotFound; the check is written as a subtraction so it cannot overflow itself.
        if (location < 0 || length <= 0 || location > NotFound - length)
            return {};
        indexes.addIndexesInRange({location, length});
    }
    return indexes;
}
