/*
 * Builds the list of text encodings on offer from a fixed table, keeping only the entries whose
 * ICU converter opens on this machine. It answers lookups by encoding number, Core Foundation
 * value or ICU name. all() filters the table once into a static vector. info(),
 * icuConverterName(), displayName() and encodingForIcuName() search that filtered list, so an
 * encoding whose converter is absent looks unknown to them. encodingForCoreFoundationValue() scans
 * the raw table instead. markedFormOfFileStart() works on bytes alone, fixing a byte order from a
 * leading mark.
 */
#include "tabwright/platform/StringEncodings.h"

#include "tabwright/platform/StringsTable.h"

#include <unicode/ucnv.h>

#include <algorithm>

namespace tabwright {

namespace StringEncodings {
namespace {

// Canonical converter names only: aliases such as "Shift_JIS" can resolve to
// a table that maps 0x5C to the yen sign and silently break backslashes.
// The numbers are stored in settings and presets, so they never change.
// Missing on purpose: the Mac Japanese, Traditional Chinese, Korean and
// Simplified Chinese encodings, which ICU has no converter for, and
// ISO-2022-KR, whose ICU converter cannot write a backslash.
constexpr StringEncoding cf(quint32 value) { return CoreFoundationFlag | value; }

// Each row holds the encoding number, Core Foundation value, ICU converter name, Mac group and
// name key. Rows built with cf() number themselves as the flag plus their own value. Lookups take
// the first matching row, so order matters. For example, "ibm-943_P15A-2003" is named by both
// ShiftJIS and WindowsJapanese, and an ICU name lookup gives ShiftJIS.
const Info kTable[] = {
    // Unicode forms
    {UTF16, 0x0100, "UTF-16", 0x100, "UTF16"},
    {UTF8, 0x08000100, "UTF-8", 0x100, "UTF8"},
    {UTF32, 0x0c000100, "UTF-32", 0x100, "UTF32"},
    {UTF16BigEndian, 0x10000100, "UTF-16BE", 0x100, "UTF16BE"},
    {UTF16LittleEndian, 0x14000100, "UTF-16LE", 0x100, "UTF16LE"},
    {UTF32BigEndian, 0x18000100, "UTF-32BE", 0x100, "UTF32BE"},
    {UTF32LittleEndian, 0x1c000100, "UTF-32LE", 0x100, "UTF32LE"},
    {cf(0x04000100), 0x04000100, "UTF-7", 0x100, "UTF7"},
    // Western
    {ASCII, 0x0600, "US-ASCII", 0, "ASCII"},
    {ISOLatin1, 0x0201, "ISO-8859-1", 0, "ISOLatin1"},
    {WindowsCP1252, 0x0500, "ibm-5348_P100-1997", 0, "WindowsLatin1"},
    {MacOSRoman, 0, "macos-0_2-10.2", 0, "MacOSRoman"},
    {cf(0x020F), 0x020F, "ibm-923_P100-1998", 0, "ISOLatin9"},
    {cf(0x0203), 0x0203, "ibm-913_P100-2000", 0, "ISOLatin3"},
    {cf(0x020A), 0x020A, "iso-8859_10-1998", 0, "ISOLatin6"},
    {cf(0x020E), 0x020E, "iso-8859_14-1998", 39, "ISOLatin8"},
    {cf(0x0400), 0x0400, "ibm-437_P100-1995", 0, "DOSLatinUS"},
    {cf(0x0410), 0x0410, "ibm-850_P100-1995", 0, "DOSLatin1"},
    {cf(0x0415), 0x0415, "ibm-860_P100-1995", 0, "DOSPortuguese"},
    {cf(0x0416), 0x0416, "ibm-861_P100-1995", 37, "DOSIcelandic"},
    {cf(0x0418), 0x0418, "ibm-863_P100-1995", 0, "DOSCanadianFrench"},
    {cf(0x041A), 0x041A, "ibm-865_P100-1995", 0, "DOSNordic"},
    // Central European and Baltic
    {ISOLatin2, 0x0202, "ibm-912_P100-1995", 29, "ISOLatin2"},
    {WindowsCP1250, 0x0501, "ibm-5346_P100-1998", 29, "WindowsLatin2"},
    {cf(0x0412), 0x0412, "ibm-852_P100-1995", 29, "DOSLatin2"},
    {cf(0x001D), 0x001D, "macos-29-10.2", 29, "MacCentralEurRoman"},
    {cf(0x0204), 0x0204, "ibm-914_P100-1995", 29, "ISOLatin4"},
    {cf(0x020D), 0x020D, "ibm-921_P100-1995", 29, "ISOLatin7"},
    {cf(0x0507), 0x0507, "ibm-9449_P100-2002", 29, "WindowsBalticRim"},
    {cf(0x0406), 0x0406, "ibm-775_P100-1996", 29, "DOSBalticRim"},
    // Cyrillic
    {WindowsCP1251, 0x0502, "ibm-5347_P100-1998", 7, "WindowsCyrillic"},
    {cf(0x0205), 0x0205, "ibm-915_P100-1995", 7, "ISOLatinCyrillic"},
    {cf(0x0A02), 0x0A02, "ibm-878_P100-1996", 7, "KOI8R"},
    {cf(0x0A08), 0x0A08, "ibm-1168_P100-2002", 7, "KOI8U"},
    {cf(0x041B), 0x041B, "ibm-866_P100-1995", 7, "DOSRussian"},
    {cf(0x0007), 0x0007, "macos-7_3-10.2", 7, "MacCyrillic"},
    // Greek
    {WindowsCP1253, 0x0503, "ibm-5349_P100-1998", 6, "WindowsGreek"},
    {cf(0x0207), 0x0207, "ibm-9005_X110-2007", 6, "ISOLatinGreek"},
    {cf(0x0405), 0x0405, "ibm-737_P100-1997", 6, "DOSGreek"},
    {cf(0x041C), 0x041C, "ibm-869_P100-1995", 6, "DOSGreek2"},
    {cf(0x0006), 0x0006, "macos-6_2-10.4", 6, "MacGreek"},
    // Turkish
    {WindowsCP1254, 0x0504, "ibm-5350_P100-1998", 35, "WindowsLatin5"},
    {cf(0x0209), 0x0209, "ibm-920_P100-1995", 35, "ISOLatin5"},
    {cf(0x0414), 0x0414, "ibm-857_P100-1995", 35, "DOSTurkish"},
    {cf(0x0023), 0x0023, "macos-35-10.2", 35, "MacTurkish"},
    // Hebrew and Arabic
    {cf(0x0505), 0x0505, "ibm-9447_P100-2002", 5, "WindowsHebrew"},
    {cf(0x0208), 0x0208, "ibm-5012_P100-1999", 5, "ISOLatinHebrew"},
    {cf(0x0417), 0x0417, "ibm-862_P100-1995", 5, "DOSHebrew"},
    {cf(0x0506), 0x0506, "ibm-9448_X100-2005", 4, "WindowsArabic"},
    {cf(0x0206), 0x0206, "ibm-1089_P100-1995", 4, "ISOLatinArabic"},
    // Thai and Vietnamese
    {cf(0x041D), 0x041D, "windows-874-2000", 21, "DOSThai"},
    {cf(0x020B), 0x020B, "iso-8859_11-2001", 21, "ISOLatinThai"},
    {cf(0x0508), 0x0508, "ibm-5354_P100-1998", 30, "WindowsVietnamese"},
    // Japanese
    {ShiftJIS, 0x0A01, "ibm-943_P15A-2003", 1, "ShiftJIS"},
    {WindowsJapanese, 0x0420, "ibm-943_P15A-2003", 1, "DOSJapanese"},
    {JapaneseEUC, 0x0920, "euc-jp-2007", 1, "EUCJP"},
    {ISO2022JP, 0x0820, "ISO_2022,locale=ja,version=0", 1, "ISO2022JP"},
    // Chinese
    {GB18030, 0x0632, "gb18030", 25, "GB18030"},
    {cf(0x0631), 0x0631, "windows-936-2000", 25, "GBK"},
    {cf(0x0930), 0x0930, "ibm-1383_P110-1999", 25, "EUCCN"},
    {cf(0x0A05), 0x0A05, "HZ", 25, "HZGB2312"},
    {cf(0x0A03), 0x0A03, "windows-950-2000", 2, "Big5"},
    {cf(0x0A06), 0x0A06, "ibm-1375_P100-2008", 2, "Big5HKSCS"},
    {cf(0x0931), 0x0931, "euc-tw-2014", 2, "EUCTW"},
    // Korean
    {cf(0x0940), 0x0940, "ibm-970_P110_P110-2006_U2", 3, "EUCKR"},
    {cf(0x0422), 0x0422, "windows-949-2000", 3, "DOSKorean"},
};

// Opens and at once closes a converter, only to learn whether ICU can make it. U_SUCCESS also
// counts ICU warning statuses as success.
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
    // The lambda runs once, on first use; C++ makes that static initialisation thread-safe.
    // Surviving rows keep their table order, so lists built from all() do too.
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
    // A linear search; the pointer it returns points into the static vector and stays valid for
    // the program's life.
    auto it = std::find_if(entries.begin(), entries.end(),
                           [encoding](const Info &entry) { return entry.encoding == encoding; });
    return it == entries.end() ? nullptr : &*it;
}

QByteArray icuConverterName(StringEncoding encoding)
{
    const Info *entry = info(encoding);
    // Empty both for a number the table lacks and for one whose converter did not open here.
    return entry ? QByteArray(entry->icuConverter) : QByteArray();
}

QString displayName(StringEncoding encoding)
{
    const Info *entry = info(encoding);
    // A key missing from the strings table comes back as the key itself, with a warning, through
    // StringsTable::localizedString.
    return entry ? StringsTable::localizedString(QStringLiteral("StringEncodings"), QLatin1String(entry->nameKey))
                 : QString();
}

StringEncoding encodingForCoreFoundationValue(quint32 coreFoundationValue)
{
    // Scans kTable rather than all(), so a value gets its number even when its converter is
    // missing here. For example, 0x0A01 gives ShiftJIS, 0 gives MacOSRoman (whose row has 0), and
    // 0x1234, found in no row, gives 0x80001234.
    for (const Info &entry : kTable) {
        if (entry.coreFoundationValue == coreFoundationValue)
            return entry.encoding;
    }
    return CoreFoundationFlag | coreFoundationValue;
}

StringEncoding encodingForIcuName(const QByteArray &icuName)
{
    // Opening resolves an alias the way decoding would; ambiguous aliases
    // such as "windows-1252" or "Shift_JIS" answer ICU's default converter,
    // which is the one the table names.
    if (icuName.isEmpty())
        return NoEncoding; // ICU would open its default converter
    // If ICU cannot open the name, it is compared against the table just as given.
    QByteArray converterName = icuName;
    UErrorCode status = U_ZERO_ERROR;
    if (UConverter *converter = ucnv_open(icuName.constData(), &status)) {
        UErrorCode nameStatus = U_ZERO_ERROR;
        // ucnv_getName reports the canonical name of the converter actually opened, which is the
        // form the table stores, so any alias ICU accepts can match.
        if (const char *name = ucnv_getName(converter, &nameStatus); U_SUCCESS(nameStatus))
            converterName = name;
        ucnv_close(converter);
    }
    for (const Info &entry : all()) {
        // Compared without regard to case, and against filtered entries only; the first matching
        // row wins.
        if (qstricmp(entry.icuConverter, converterName.constData()) == 0)
            return entry.encoding;
    }
    return NoEncoding;
}

MarkedForm markedFormOfFileStart(QByteArrayView start, StringEncoding encoding)
{
    // Copies the mark out of the view, so the result does not depend on the caller's buffer.
    const auto marked = [](StringEncoding stated, QByteArrayView mark) {
        return MarkedForm{stated, mark.toByteArray()};
    };
    // Either of the two unordered forms accepts all four marks, so the stated form may change
    // width. For example, a UTF16 file starting FF FE 00 00 comes back as UTF32LittleEndian with a
    // four-byte mark. A start shorter than a mark matches nothing.
    if (encoding == UTF16 || encoding == UTF32) {
        // The four-byte UTF-32 little-endian mark begins as UTF-16's does,
        // and wins.
        if (start.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
            return marked(UTF32LittleEndian, start.first(4));
        if (start.startsWith(QByteArrayView("\xFF\xFE", 2)))
            return marked(UTF16LittleEndian, start.first(2));
        if (start.startsWith(QByteArrayView("\xFE\xFF", 2)))
            return marked(UTF16BigEndian, start.first(2));
        // Tested after the two-byte marks with no clash, since it begins with 00 rather than FE or
        // FF.
        if (start.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
            return marked(UTF32BigEndian, start.first(4));
        // No mark: the asked width in big-endian form, with an empty mark.
        return {encoding == UTF16 ? UTF16BigEndian : UTF32BigEndian, {}};
    }
    // UTF-8 keeps UTF8 as its stated form; only the three-byte mark is split off.
    if (encoding == UTF8 && start.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
        return marked(UTF8, start.first(3));
    // Every other encoding, the explicit-endian forms included, comes back unchanged with no mark,
    // so a leading mark is read as text.
    return {encoding, {}};
}

} // namespace StringEncodings

} // namespace tabwright
