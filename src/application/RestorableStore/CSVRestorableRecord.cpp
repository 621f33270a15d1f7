#include "CSVRestorableRecord.h"

#include "KeyedArchive.h"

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

CSVImportExportPreset importPresetFromRecord(const std::optional<QByteArray> &record)
{
    if (!record)
        return {};
    const std::optional<QCborMap> root = KeyedArchive::unarchivedRootObject(*record);
    if (!root || !root->value(ImportPresetKey).isMap())
        return {};
    return CSVImportExportPreset(root->value(ImportPresetKey).toMap());
}

} // namespace CSVRestorableRecord
