#include "CSVReferenceReader.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"
#include "tabwright/platform/StringEncodings.h"

#include <unicode/ubrk.h>
#include <unicode/ucnv.h>

#include <vector>

using namespace BRTCSVAdditions;

namespace CSVReference {
namespace {

struct Decoded
{
    QString text;
    bool failed = false;
};

Decoded decodeAll(const QByteArray &bytes, StringEncoding encoding)
{
    Decoded result;
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(StringEncodings::icuConverterName(encoding).constData(), &status);
    if (U_FAILURE(status)) {
        result.failed = !bytes.isEmpty();
        return result;
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<UChar> out(bytes.size() + 16);
    UChar *target = out.data();
    const char *source = bytes.constData();
    ucnv_toUnicode(converter, &target, out.data() + out.size(), &source, source + bytes.size(), nullptr,
                   true, &status);
    result.failed = U_FAILURE(status);
    // Not fromUtf16(): that one drops a leading byte-order mark.
    result.text = QString(reinterpret_cast<const QChar *>(out.data()), target - out.data());
    ucnv_close(converter);
    return result;
}

void appendClusters(const QString &text, std::vector<QString> &result)
{
    if (text.isEmpty())
        return;
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator *breaker = ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar *>(text.utf16()),
                                        int32_t(text.size()), &status);
    int32_t start = ubrk_first(breaker);
    for (int32_t end = ubrk_next(breaker); end != UBRK_DONE; start = end, end = ubrk_next(breaker))
        result.push_back(text.mid(start, end - start));
    ubrk_close(breaker);
}

// Grapheme clusters, except that the delimiter is a character of its own:
// the text between two delimiters is segmented on its own.
std::vector<QString> characters(const QString &text, char16_t delimiter)
{
    std::vector<QString> result;
    if (QChar::isSurrogate(delimiter)) {
        appendClusters(text, result);
        return result;
    }
    const QStringList segments = text.split(QChar(delimiter));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            result.push_back(QString(QChar(delimiter)));
        appendClusters(segments[i], result);
    }
    return result;
}

char32_t firstCodePoint(const QString &character)
{
    return character.toUcs4().value(0);
}

bool isLineBreak(char32_t c)
{
    return c < 0x10000 && isLineBreak_csv(char16_t(c));
}

class Machine
{
public:
    explicit Machine(const CSVTrace::Options &options)
        : m_options(options)
        , m_delimiter(options.delimiter.at(0).unicode())
    {
    }

    QStringList events{QStringLiteral("S")};

    void handle(const QString &character, char32_t previous)
    {
        const char32_t c = firstCodePoint(character);
        const bool endsLine = isLineBreak(c) && !isLineBreak(previous);
        if (m_state == 0) {
            if (character == u"#") {
                m_state = 3;
                return;
            }
            beginLine();
        }
        if (m_state == 1) {
            if (c == u'"') {
                beginField();
                m_balancedQuotes = false;
            } else if (c == m_delimiter) {
                beginField();
                finishField();
            } else if (c == u'\\') {
                beginField();
                m_balancedEscapes = false;
            } else if (endsLine) {
                if (m_balancedQuotes && m_balancedEscapes) {
                    beginField();
                    finishField();
                    finishLine();
                }
            } else {
                beginField();
            }
        } else if (m_state == 2) {
            if (c == u'"') {
                if (!m_balancedEscapes)
                    m_balancedEscapes = true;
                else
                    m_balancedQuotes = !m_balancedQuotes;
            } else if (c == m_delimiter) {
                if (!m_balancedEscapes) {
                    m_balancedEscapes = true;
                } else if (m_balancedQuotes) {
                    finishField();
                }
            } else if (c == u'\\') {
                m_balancedEscapes = !m_balancedEscapes;
            } else if (endsLine) {
                if (m_balancedQuotes && m_balancedEscapes) {
                    finishField();
                    finishLine();
                }
            } else if (!m_balancedEscapes) {
                m_balancedEscapes = true;
            }
        } else if (m_state == 3) {
            if (endsLine && m_balancedQuotes && m_balancedEscapes)
                m_state = 0;
        }
        if (m_state == 2)
            m_field += character;
    }

    void finishInput()
    {
        if (m_state == 2) {
            finishField();
            finishLine();
        } else if (m_state == 1) {
            beginField();
            finishField();
            finishLine();
        }
    }

private:
    void beginLine()
    {
        ++m_line;
        m_lineFields.clear();
        m_lineHadQuotedField = false;
        events << QStringLiteral("L%1").arg(m_line);
        m_state = 1;
    }

    void beginField()
    {
        m_field.clear();
        m_balancedQuotes = true;
        m_balancedEscapes = true;
        m_state = 2;
    }

    void finishField()
    {
        QString field = m_field;
        trimCharactersInSet_csv(field, isLineBreak_csv);
        if (field.startsWith(u'"') && field.endsWith(u'"')) {
            m_lineHadQuotedField = true;
            if (field.size() == 1)
                field.clear();
            else
                trimString_csv(field, QStringLiteral("\""));
        }
        if (m_options.trimSpaces)
            trimCharactersInSet_csv(field, isWhiteSpace_csv);
        replaceOccurrencesOfStringWithString_csv(field, QStringLiteral("\"\""), QStringLiteral("\""));
        events << QStringLiteral("F:") + CSVTrace::escapeField(field);
        m_lineFields << field;
        m_field.clear();
        m_state = 1;
    }

    void finishLine()
    {
        events << CSVTrace::lineEndEvent(m_line, m_lineFields, m_lineHadQuotedField);
        m_state = 0;
    }

    CSVTrace::Options m_options;
    char16_t m_delimiter;
    int m_state = 0;
    quint64 m_line = 0;
    QString m_field;
    QStringList m_lineFields;
    bool m_lineHadQuotedField = false;
    bool m_balancedQuotes = true;
    bool m_balancedEscapes = true;
};

} // namespace

QString trace(const QByteArray &bytes, const CSVTrace::Options &options)
{
    Decoded decoded = decodeAll(bytes, options.encoding);
    if (options.encoding == StringEncodings::UTF8 && decoded.text.startsWith(QChar(0xFEFF)))
        decoded.text.remove(0, 1);
    Machine machine(options);
    char32_t previous = 0;
    for (const QString &character : characters(decoded.text, options.delimiter.at(0).unicode())) {
        machine.handle(character, previous);
        previous = firstCodePoint(character);
    }
    machine.finishInput();
    if (decoded.failed)
        machine.events << QStringLiteral("X1:unable to interpret current chunk as a string");
    else
        machine.events << QStringLiteral("D");
    return machine.events.join(u'|');
}

} // namespace CSVReference
