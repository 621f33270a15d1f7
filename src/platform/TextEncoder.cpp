/*
 * Wraps an ICU converter opened for one StringEncoding. The constructor leaves the converter null
 * when the encoding has no ICU name or ICU cannot open it, and sets the stop callback so that an
 * unmappable character ends conversion with an error. encode() grows the output until ICU fits
 * and, on failure, records the offending character and its position, then resets the converter.
 */
#include "tabwright/platform/TextEncoder.h"

#include "tabwright/platform/StringEncodings.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>

namespace tabwright {

void TextEncoder::ConverterCloser::operator()(UConverter *converter) const
{
    ucnv_close(converter);
}

TextEncoder::TextEncoder(StringEncoding encoding)
    : m_encoding(encoding)
{
    const QByteArray name = StringEncodings::icuConverterName(encoding);
    if (name.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    m_converter.reset(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status)) {
        m_converter.reset();
        return;
    }
    // Replaces ICU's default callback, which would write a substitute character, so that failures
    // reach encode().
    ucnv_setFromUCallBack(m_converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    // Room for a byte-order mark or an escape sequence on top of the widest
    // character keeps the first guess of the output size good.
    m_maxBytesPerUnit = ucnv_getMaxCharSize(m_converter.get()) + 1;
}

TextEncoder::~TextEncoder() = default;

bool TextEncoder::encode(QStringView text, QByteArray &out, bool flush)
{
    if (!m_converter)
        return false;
    const UChar *const sourceStart = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *source = sourceStart;
    const UChar *sourceEnd = source + text.size();
    qsizetype used = out.size();
    // First guess at the room needed: 10 units of UTF-8 reserve 10 × 4 + 16 = 56 bytes past the
    // existing contents; the 16 leaves room for flushed state even with empty text.
    qsizetype room = text.size() * m_maxBytesPerUnit + 16;
    for (;;) {
        // On a retry, ICU's source and target pointers continue where the last pass stopped, so
        // text already converted is not converted again.
        out.resize(used + room);
        char *target = out.data() + used;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter.get(), &target, out.data() + out.size(), &source, sourceEnd,
                         nullptr, flush, &status);
        used = target - out.data();
        // Source and target have advanced as far as ICU got; the next pass appends after `used`
        // with twice the room.
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            room *= 2;
            continue;
        }
        // Drops the unused room; on failure `out` keeps the bytes written before the bad
        // character.
        out.resize(used);
        if (U_SUCCESS(status))
            return true;
        UChar invalid[4];
        int8_t length = sizeof invalid / sizeof invalid[0];
        UErrorCode invalidStatus = U_ZERO_ERROR;
        // Gives back the UTF-16 units of the character that stopped conversion: one unit, or two
        // for a surrogate pair.
        ucnv_getInvalidUChars(m_converter.get(), invalid, &length, &invalidStatus);
        m_failedCharacter = U_SUCCESS(invalidStatus)
                                ? QString(reinterpret_cast<const QChar *>(invalid), length)
                                : QString();
        // The converter stops just past the character it could not take.
        m_failedPosition = std::max<qsizetype>(0, (source - sourceStart) - m_failedCharacter.size());
        // Clears the error so the encoder can be used again; stream state goes too, so the next
        // encode() starts a new stream.
        ucnv_resetFromUnicode(m_converter.get());
        return false;
    }
}

QString TextEncoder::describeCharacter(const QString &character)
{
    if (character.isEmpty())
        return QStringLiteral("a character");
    // A surrogate pair becomes its one code point; anything else uses its first unit, so a lone
    // surrogate keeps its surrogate value and is caught below.
    const char32_t codePoint = character.size() == 2 && character.at(0).isHighSurrogate()
                                   ? QChar::surrogateToUcs4(character.at(0), character.at(1))
                                   : character.at(0).unicode();
    // At least four upper-case hex digits: 0x4E2D gives "U+4E2D" and 0x1F600 gives "U+1F600".
    const QString code = QStringLiteral("U+%1").arg(quint32(codePoint), 4, 16, QLatin1Char('0')).toUpper();
    if (QChar::isSurrogate(codePoint))
        return QStringLiteral("an unpaired surrogate (%1)").arg(code);
    return QStringLiteral("the character “%1” (%2)").arg(character, code);
}

void TextEncoder::reset()
{
    if (m_converter)
        ucnv_resetFromUnicode(m_converter.get());
}

} // namespace tabwright
