// Shared by the benchmarks that work on a document: opens the generated file
// (UTF-8, comma separated) as a document the caller owns; null when it
// cannot be read.
#pragma once

#include "CSVDocument.h"
#include "StringEncodings.h"

#include <QString>

#include <memory>

namespace BenchSupport {

inline std::unique_ptr<CSVDocument> openGeneratedFile(const QString &path)
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    return CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, nullptr);
}

} // namespace BenchSupport
