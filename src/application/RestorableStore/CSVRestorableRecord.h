// The record a document keeps in the per-file store: a keyed archive of the
// presets "ImportPreset" and "ExportPreset". Both entries hold the preset the
// file was written with, so a later read takes exactly those settings.
#pragma once

#include "tabwright/application/Presets/CSVImportExportPreset.h"

#include <QByteArray>

#include <optional>

namespace CSVRestorableRecord {

// The record of a file last written with `exportPreset`.
QByteArray archivedRecordWithExportPreset(const CSVImportExportPreset &exportPreset);

// The preset to read a file with, from its record's "ImportPreset"; a fresh
// preset when there is no record or it cannot be decoded, so that the
// reader detects instead.
CSVImportExportPreset importPresetFromRecord(const std::optional<QByteArray> &record);
// The preset to write the file with, from the record's "ExportPreset"; fresh
// in the same cases.
CSVImportExportPreset exportPresetFromRecord(const std::optional<QByteArray> &record);

} // namespace CSVRestorableRecord
