/*
 * Builds and reads back the record a document keeps in the per-file store. Writing archives one
 * map with the same preset under both keys. Reading picks one key and returns a fresh preset
 * whenever the record is absent, cannot be unarchived, or lacks that entry as a map.
 */
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"

#include "tabwright/platform/KeyedArchive.h"

using namespace tabwright;

namespace {
const QString ImportPresetKey = QStringLiteral("ImportPreset");
const QString ExportPresetKey = QStringLiteral("ExportPreset");
} // namespace

namespace CSVRestorableRecord {

QByteArray archivedRecordWithExportPreset(const CSVImportExportPreset &exportPreset)
{
    QCborMap record;
    record.insert(ImportPresetKey, exportPreset.archived());
    record.insert(ExportPresetKey, exportPreset.archived());
    return KeyedArchive::archivedDataWithRootObject(record);
}

namespace {

CSVImportExportPreset presetFromRecord(const std::optional<QByteArray> &record, const QString &key)
{
    if (!record)
        return {};
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(*record);
    // A missing key yields an undefined value, which is not a map, so this one check also covers
    // an archive without the entry.
    if (!root || !root->value(key).isMap())
        return {};
    return CSVImportExportPreset(root->value(key).toMap());
}

} // namespace

CSVImportExportPreset importPresetFromRecord(const std::optional<QByteArray> &record)
{
    return presetFromRecord(record, ImportPresetKey);
}

CSVImportExportPreset exportPresetFromRecord(const std::optional<QByteArray> &record)
{
    return presetFromRecord(record, ExportPresetKey);
}

} // namespace CSVRestorableRecord
