/*
 * Folds text on two paths. foldCodePoint has ICU case-fold one code point, decompose it to NFD and
 * drop its nonspacing marks. FoldTable runs that once for each of the 65,536 BMP code units and
 * stores all results in one shared string, with an offset and length per unit. appendFolded
 * lowercases ASCII directly, looks up other BMP units in the table and folds surrogate pairs with
 * foldCodePoint on each call. The table is a function-local static, built on the first call to
 * foldTable.
 */
#include "tabwright/application/Commands/SearchFilter/SearchFolding.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <array>
#include <vector>

namespace SearchFolding {

namespace {

// Folds one code point (case, then decomposition, then no marks) into `out`.
void foldCodePoint(UChar32 c, std::u16string &out)
{
    UChar source[2];
    int32_t sourceLength = 0;
    // Writes one UTF-16 unit, or two for a supplementary code point.
    U16_APPEND_UNSAFE(source, sourceLength, c);
    UChar caseFolded[16];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t foldedLength = u_strFoldCase(caseFolded, 16, source, sourceLength, U_FOLD_CASE_DEFAULT, &status);
    // If case folding fails, the code point is kept unfolded.
    if (U_FAILURE(status)) {
        out.append(reinterpret_cast<const char16_t *>(source), size_t(sourceLength));
        return;
    }
    status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status))
        nfd->normalize(icu::UnicodeString(false, caseFolded, foldedLength), decomposed, status);
    // If decomposition fails, the case-folded text is kept undecomposed.
    if (U_FAILURE(status))
        decomposed.setTo(caseFolded, foldedLength);
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 part = decomposed.char32At(i);
        i += U16_LENGTH(part);
        // Drops combining marks: 'é' decomposes into 'e' and U+0301, and only 'e' is kept.
        if (u_charType(part) == U_NON_SPACING_MARK)
            continue;
        UChar units[2];
        int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, part);
        out.append(reinterpret_cast<const char16_t *>(units), size_t(length));
    }
}

// The folding of every BMP code unit: entry = offset << 8 | length.
struct FoldTable
{
    // An entry with offset 1000 and length 2 is stored as 1000 * 256 + 2 = 256002. The length
    // takes the low 8 bits and the offset the upper 24.
    std::array<quint32, 0x10000> entries;
    std::u16string text;

    FoldTable()
    {
        std::u16string folded;
        for (quint32 c = 0; c < 0x10000; ++c) {
            // A lone surrogate cannot be folded on its own, so it maps to itself with length 1.
            // Unpaired surrogates in the input reach these entries.
            if (U16_IS_SURROGATE(c)) {
                entries[c] = quint32(text.size()) << 8 | 1;
                text.push_back(char16_t(c));
                continue;
            }
            folded.clear();
            foldCodePoint(UChar32(c), folded);
            entries[c] = quint32(text.size()) << 8 | quint32(folded.size());
            text += folded;
        }
    }
};

const FoldTable &foldTable()
{
    // A function-local static is initialized exactly once, even with several threads calling at
    // the same time.
    static const FoldTable table;
    return table;
}

} // namespace

void appendFolded(QStringView text, QString &out)
{
    const FoldTable &table = foldTable();
    const qsizetype count = text.size();
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t c = units[i];
        if (c < 0x80) {
            // Only A–Z change, by adding 32: 'Q' (0x51) becomes 'q' (0x71).
            out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c));
            continue;
        }
        // Only a valid pair goes this way, and it allocates a temporary string per pair. A lead
        // unit without a trail falls through to its table entry.
        if (U16_IS_LEAD(c) && i + 1 < count && U16_IS_TRAIL(units[i + 1])) {
            std::u16string folded;
            foldCodePoint(U16_GET_SUPPLEMENTARY(c, units[i + 1]), folded);
            out.append(QStringView(folded.data(), qsizetype(folded.size())));
            ++i;
            continue;
        }
        const quint32 entry = table.entries[c];
        // The entry's high bits give the start in the shared text and its low byte the number of
        // units to copy.
        out.append(QStringView(table.text.data() + (entry >> 8), qsizetype(entry & 0xff)));
    }
}

QString folded(QStringView text)
{
    QString out;
    // A first guess at the size only: folding can grow the text, as 'ß' becomes 'ss'.
    out.reserve(text.size());
    appendFolded(text, out);
    return out;
}

} // namespace SearchFolding
