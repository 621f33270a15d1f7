#include "StringEncodings.h"

#include <unicode/ucnv.h>

#include <algorithm>

namespace StringEncodings {
namespace {

// Canonical converter names only: aliases such as "Shift_JIS" can resolve to
// a table that maps 0x5C to the yen sign and silently break backslashes.
const Info kTable[] = {
    {UTF16, 0x0100, "UTF-16", 0x100, "UTF16"},
    {UTF8, 0x08000100, "UTF-8", 0x100, "UTF8"},
    {UTF32, 0x0c000100, "UTF-32", 0x100, "UTF32"},
    {UTF16BigEndian, 0x10000100, "UTF-16BE", 0x100, "UTF16BE"},
    {UTF16LittleEndian, 0x14000100, "UTF-16LE", 0x100, "UTF16LE"},
    {UTF32BigEndian, 0x18000100, "UTF-32BE", 0x100, "UTF32BE"},
    {UTF32LittleEndian, 0x1c000100, "UTF-32LE", 0x100, "UTF32LE"},
    {ASCII, 0x0600, "US-ASCII", 0, "ASCII"},
    {ISOLatin1, 0x0201, "ISO-8859-1", 0, "ISOLatin1"},
    {WindowsCP1252, 0x0500, "ibm-5348_P100-1997", 0, "WindowsLatin1"},
    {MacOSRoman, 0, "macos-0_2-10.2", 0, "MacOSRoman"},
    {ShiftJIS, 0x0A01, "ibm-943_P15A-2003", 1, "ShiftJIS"},
    {GB18030, 0x0632, "gb18030", 25, "GB18030"},
};

bool converterOpens(const char *name)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(name, &status);
    if (converter)
        ucnv_close(converter);
    return U_SUCCESS(status);
}

} // namespace

const std::vector<Info> &all()
{
    static const std::vector<Info> table = [] {
        std::vector<Info> entries;
        for (const Info &entry : kTable) {
            if (converterOpens(entry.icuConverter))
                entries.push_back(entry);
        }
        return entries;
    }();
    return table;
}

const Info *info(StringEncoding encoding)
{
    const auto &entries = all();
    auto it = std::find_if(entries.begin(), entries.end(),
                           [encoding](const Info &entry) { return entry.encoding == encoding; });
    return it == entries.end() ? nullptr : &*it;
}

QByteArray icuConverterName(StringEncoding encoding)
{
    const Info *entry = info(encoding);
    return entry ? QByteArray(entry->icuConverter) : QByteArray();
}

StringEncoding encodingForIcuName(const QByteArray &icuName)
{
    UErrorCode status = U_ZERO_ERROR;
    const char *canonical = ucnv_getCanonicalName(icuName.constData(), "", &status);
    if (U_FAILURE(status) || !canonical)
        canonical = icuName.constData();
    for (const Info &entry : all()) {
        UErrorCode entryStatus = U_ZERO_ERROR;
        const char *entryCanonical = ucnv_getCanonicalName(entry.icuConverter, "", &entryStatus);
        if (qstricmp(entry.icuConverter, canonical) == 0
            || (entryCanonical && qstricmp(entryCanonical, canonical) == 0))
            return entry.encoding;
    }
    return NoEncoding;
}

} // namespace StringEncodings
