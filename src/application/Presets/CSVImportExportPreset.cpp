/*
 * Holds one set of CSV import and export settings and turns it into a CBOR keyed map and back. The
 * decoding constructor takes each field's current value as the fallback for a missing key, and
 * presetWithArchivedData gives a default preset when the data does not unarchive. File settings
 * are set through storeSetting, while the selected-rows switch is assigned directly.
 * setFileSettingsFromPreset copies file settings from another preset and leaves trimming and the
 * selected-rows switch as they are.
 */
#include "tabwright/application/Presets/CSVImportExportPreset.h"

#include "tabwright/platform/KeyedArchive.h"

namespace {
// These strings are the keys inside stored archives; changing one leaves older archives' values
// unread.
const QString SeparatorTypeKey = QStringLiteral("aSeparatorType");
const QString StringEncodingKey = QStringLiteral("aStringEncoding");
const QString LineEndingTypeKey = QStringLiteral("aLineEndingType");
const QString FirstRowIsHeaderKey = QStringLiteral("firstRowIsHeader");
const QString TrimSpacesKey = QStringLiteral("trimSpaces");
const QString ExportSelectedRowsOnlyKey = QStringLiteral("exportSelectedRowsOnly");
const QString BackslashEscapesKey = QStringLiteral("backslashEscapes");
} // namespace

CSVImportExportPreset::CSVImportExportPreset() = default;

CSVImportExportPreset::CSVImportExportPreset(BRTCSVSeparatorType separatorType,
                                             StringEncoding stringEncoding,
                                             BRTCSVLineEndType lineEndingType,
                                             bool firstRowIsHeader)
{
    // Set through the setters, as the decoding constructor does, so each value passes through
    // storeSetting.
    setSeparatorType(separatorType);
    setStringEncoding(stringEncoding);
    setLineEndingType(lineEndingType);
    setFirstRowIsHeader(firstRowIsHeader);
}

CSVImportExportPreset::CSVImportExportPreset(const QCborMap &coder)
{
    using namespace KeyedArchive;
    // Each fallback is the member's current value, so a missing key keeps that setting as it was.
    setSeparatorType(decodeInt64ForKey(coder, SeparatorTypeKey, m_separatorType));
    setStringEncoding(decodeUInt64ForKey(coder, StringEncodingKey, m_stringEncoding));
    setLineEndingType(decodeInt64ForKey(coder, LineEndingTypeKey, m_lineEndingType));
    setFirstRowIsHeader(decodeBoolForKey(coder, FirstRowIsHeaderKey, m_firstRowIsHeader));
    setTrimSpaces(decodeBoolForKey(coder, TrimSpacesKey, m_trimSpaces));
    setBackslashEscapes(decodeBoolForKey(coder, BackslashEscapesKey, m_backslashEscapes));
    // The setter runs only when the key is stored; otherwise the member stays untouched.
    if (containsValueForKey(coder, ExportSelectedRowsOnlyKey))
        setExportSelectedRowsOnly(decodeBoolForKey(coder, ExportSelectedRowsOnlyKey, m_exportSelectedRowsOnly));
    // Set last, after every setter has run.
    m_onlyInitilized = false;
}

void CSVImportExportPreset::encodeWithCoder(QCborMap &coder) const
{
    using namespace KeyedArchive;
    encodeInt64ForKey(coder, SeparatorTypeKey, m_separatorType);
    // The encoding is stored unsigned and the two type values signed, matching how the decoding
    // constructor reads them.
    encodeUInt64ForKey(coder, StringEncodingKey, m_stringEncoding);
    encodeInt64ForKey(coder, LineEndingTypeKey, m_lineEndingType);
    encodeBoolForKey(coder, FirstRowIsHeaderKey, m_firstRowIsHeader);
    encodeBoolForKey(coder, TrimSpacesKey, m_trimSpaces);
    encodeBoolForKey(coder, ExportSelectedRowsOnlyKey, m_exportSelectedRowsOnly);
    encodeBoolForKey(coder, BackslashEscapesKey, m_backslashEscapes);
}

QCborMap CSVImportExportPreset::archived() const
{
    QCborMap coder;
    encodeWithCoder(coder);
    return coder;
}

QByteArray CSVImportExportPreset::archivedData() const
{
    // The map becomes the archive's root object, which unarchivedRootObject reads back.
    return KeyedArchive::archivedDataWithRootObject(archived());
}

CSVImportExportPreset CSVImportExportPreset::presetWithArchivedData(const QByteArray &data)
{
    const std::optional<QCborMap> coder = KeyedArchive::unarchivedRootObject(data);
    // Data that does not unarchive yields a default preset rather than an error.
    return coder ? CSVImportExportPreset(*coder) : CSVImportExportPreset();
}

void CSVImportExportPreset::setSeparatorType(BRTCSVSeparatorType separatorType)
{
    storeSetting(m_separatorType, separatorType);
}

void CSVImportExportPreset::setStringEncoding(StringEncoding stringEncoding)
{
    storeSetting(m_stringEncoding, stringEncoding);
}

void CSVImportExportPreset::setLineEndingType(BRTCSVLineEndType lineEndingType)
{
    storeSetting(m_lineEndingType, lineEndingType);
}

void CSVImportExportPreset::setFirstRowIsHeader(bool firstRowIsHeader)
{
    storeSetting(m_firstRowIsHeader, firstRowIsHeader);
}

void CSVImportExportPreset::setTrimSpaces(bool trimSpaces)
{
    storeSetting(m_trimSpaces, trimSpaces);
}

void CSVImportExportPreset::setForceQuotes(bool forceQuotes)
{
    storeSetting(m_forceQuotes, forceQuotes);
}

void CSVImportExportPreset::setBackslashEscapes(bool backslashEscapes)
{
    storeSetting(m_backslashEscapes, backslashEscapes);
}

void CSVImportExportPreset::setExportSelectedRowsOnly(bool exportSelectedRowsOnly)
{
    // Assigned directly, not through storeSetting as the other setters are.
    m_exportSelectedRowsOnly = exportSelectedRowsOnly;
}

void CSVImportExportPreset::setFileSettingsFromPreset(const CSVImportExportPreset &preset)
{
    // Copies encoding, separator, line ending, header row, forced quotes and backslash escapes;
    // trimming and the selected-rows switch stay as they were.
    setStringEncoding(preset.stringEncoding());
    setSeparatorType(preset.separatorType());
    setLineEndingType(preset.lineEndingType());
    setFirstRowIsHeader(preset.firstRowIsHeader());
    setForceQuotes(preset.forceQuotes());
    setBackslashEscapes(preset.backslashEscapes());
}
