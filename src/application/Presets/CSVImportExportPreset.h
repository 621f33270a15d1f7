// The settings of one read or one write of a separated-values file. A preset
// is fresh (`onlyInitilized()`) from construction until one of its seven
// settings is set, then touched for good. Documents share presets through
// std::shared_ptr and edit them in place; the preset owns nothing.
#pragma once

#include "tabwright/FoundationExtensions/CSV/BRTCSVTypes.h"
#include "tabwright/platform/Foundation.h"
#include "tabwright/platform/StringEncodings.h"

#include <QByteArray>
#include <QCborMap>

class CSVImportExportPreset
{
public:
    // Every setting at its default (comma, UTF-8, CR LF, backslash escapes,
    // the other switches off); fresh.
    CSVImportExportPreset();

    // The four values given, the other switches off; touched.
    CSVImportExportPreset(BRTCSVSeparatorType separatorType, StringEncoding stringEncoding,
                          BRTCSVLineEndType lineEndingType, bool firstRowIsHeader);

    // Decodes the keyed archive written by encodeWithCoder(); touched whatever
    // the map holds. Missing or mistyped values keep their defaults: such an
    // archive is a damaged one, and an encoding decoded as 0 would name none,
    // so the file could not be read at all.
    explicit CSVImportExportPreset(const QCborMap &coder);

    // Archives the settings. forceQuotes is deliberately not archived: a
    // restored preset never forces quotes.
    void encodeWithCoder(QCborMap &coder) const;
    QCborMap archived() const;

    // The archive as bytes, and back. Bytes that are not an archive give a
    // fresh preset, which readers take as "no settings known".
    QByteArray archivedData() const;
    static CSVImportExportPreset presetWithArchivedData(const QByteArray &data);

    BRTCSVSeparatorType separatorType() const { return m_separatorType; }
    void setSeparatorType(BRTCSVSeparatorType separatorType);

    StringEncoding stringEncoding() const { return m_stringEncoding; }
    void setStringEncoding(StringEncoding stringEncoding);

    BRTCSVLineEndType lineEndingType() const { return m_lineEndingType; }
    void setLineEndingType(BRTCSVLineEndType lineEndingType);

    bool firstRowIsHeader() const { return m_firstRowIsHeader; }
    void setFirstRowIsHeader(bool firstRowIsHeader);

    bool trimSpaces() const { return m_trimSpaces; }
    void setTrimSpaces(bool trimSpaces);

    bool forceQuotes() const { return m_forceQuotes; }
    void setForceQuotes(bool forceQuotes);

    // Reading and writing: whether a backslash escapes the character after
    // it (how files were always read here) or is an ordinary character, as
    // in files written the common way (RFC 4180). An archive without the
    // value is of a file read the first way.
    bool backslashEscapes() const { return m_backslashEscapes; }
    void setBackslashEscapes(bool backslashEscapes);

    // Takes the six settings that shape a written file (encoding, separator,
    // line ending, header switch, forced quotes, backslash escapes) from
    // `preset`; trimming and the selected-rows switch stay as they are.
    // Touches the preset.
    void setFileSettingsFromPreset(const CSVImportExportPreset &preset);

    // True until any setter but setExportSelectedRowsOnly() has run, even one
    // that stored the value already held.
    bool onlyInitilized() const { return m_onlyInitilized; }

    bool exportSelectedRowsOnly() const { return m_exportSelectedRowsOnly; }
    void setExportSelectedRowsOnly(bool exportSelectedRowsOnly);

private:
    // Stores one of the seven settings; any of them touches the preset.
    template <typename T>
    void storeSetting(T &field, T value)
    {
        field = value;
        m_onlyInitilized = false;
    }

    BRTCSVSeparatorType m_separatorType = BRTCSVSeparatorComma;
    StringEncoding m_stringEncoding = StringEncodings::UTF8;
    BRTCSVLineEndType m_lineEndingType = BRTCSVLineEndCRLF;
    bool m_firstRowIsHeader = false;
    bool m_trimSpaces = false;
    bool m_forceQuotes = false;
    bool m_backslashEscapes = true;
    bool m_onlyInitilized = true;
    bool m_exportSelectedRowsOnly = false;
};
