// How the reader works
//
// Bytes come from the device in chunks of chunkSize and go through one
// streaming decoder; each chunk's decoded text (a "piece") is appended to
// m_text and scanned once for the line end while none is known. m_text holds
// only what is not parsed yet plus the open field, and is compacted before
// reads, so memory stays at a few chunks whatever the file size.
//
// UTF-8, the bulk of all files, is not decoded ahead: its bytes are checked
// and kept in m_bytes, and the steps of "UTF-8 straight from the bytes" below
// read fields from them, decoding each field once into its string. A
// character those steps do not take is decoded into m_text and goes through
// the literal rule there.
//
// The machine walks characters (grapheme clusters, so CR LF and a base letter
// with its marks are one character; the delimiter, though, is always a
// character of its own, whatever its class, and so is the quote where a
// backslash escapes nothing) through states LineNotBegun,
// BetweenFields, InField, Comment and Cancelled. processNextCharacter() is the
// literal rule for one character. Shortcuts take the commonest cases without
// the general classification: runs of characters whose rule is "nothing, keep
// it" (consumeFieldRun) or "nothing, drop it" (skipCommentText), a field that
// begins with a plain character (beginPlainField) and a delimiter or LF/CR
// that ends one (finishFieldAtPlainBreak). They only ever stop on a character
// boundary and send exactly the events the literal rule would. The tests hold
// a character-by-character reference reader and compare the two on random
// text: keep that test passing whenever a shortcut changes.
//
// Why the shortcuts stop where they do: a character of grapheme class Other
// (or a control other than CR) joins nothing that follows it except a mark,
// that is a unit of class Extend, ZWJ or SpacingMark; surrogates are left to
// the break iterator. So such a unit followed by a unit that is no mark is a
// whole character; anything else, or a unit at the end of text not yet
// read, is left to the break iterator. A per-unit table holds these classes
// together with the units the machine reacts to.
//
// Two dialects: in the one this reader was built for, a backslash escapes
// the character after it (and stays in the field); in the common one, as
// most programs write CSV, a backslash is a character like any other. Every
// test for the backslash compares with m_escapeOrQuote, which is the quote
// in the common dialect: each such test stands beside or after one for the
// quote, so it then finds nothing more, and the scans keep their shape and
// speed in both dialects.
//
// Fields are not copied while they are read: the open field is the slice of
// m_text from m_fieldBegin to m_pos, spilled into m_fieldSpill only when a
// compaction would move it.
#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"

#include "tabwright/FoundationExtensions/Strings/AsciiText.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVAdditions.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/FoundationExtensions/CSV/StreamingTextDecoder.h"
#include "tabwright/FoundationExtensions/CSV/Utf8BulkDecoder.h"
#include "tabwright/platform/TextEncoder.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace BRTCSVAdditions;

namespace {

const QString kErrorDomain = QStringLiteral("net.brightmoor.net");
const QString kOpenFailed = QStringLiteral("Unable to open file for reading");
const QString kReadFailed = QStringLiteral("Unable to read from input stream");
const QString kDecodeFailed = QStringLiteral("unable to interpret current chunk as a string");
constexpr qint64 kCodeInput = 1;
constexpr qint64 kCodeCancelled = 3;

constexpr quint64 kDefaultChunkSize = 16384;
// Text kept ahead of the read position before the next read.
constexpr qsizetype kLookahead = 8192;

// Bits of the per-unit table.
constexpr quint8 kStopsOutsideQuotes = 1;  // the machine reacts to it in an unquoted field
constexpr quint8 kStopsInsideQuotes = 2;   // ... inside a quoted stretch
constexpr quint8 kWholeUnit = 4;           // one unit that joins nothing after it but a mark
constexpr quint8 kMayJoinPrevious = 8;     // a mark, or a surrogate whose code point might be one
constexpr quint8 kLineBreak = 16;          // in the line-break set
constexpr quint8 kEndsByteRun = 32;        // a prepend character, a line break or the delimiter

// Makes each pair of quotes in `units`, left to right, one quote; the new
// length.
qsizetype collapseQuotePairs(char16_t *units, qsizetype count)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < count; ++i) {
        units[kept++] = units[i];
        if (units[i] == u'"' && i + 1 < count && units[i + 1] == u'"')
            ++i;
    }
    return kept;
}

// Of a field read in one go, bytes or decoded text: the end of its quoted
// stretch, scanned from `j` just past the opening quote, where `nextStop`
// finds the units to look at. Answers the closing quote (with `j` past it),
// or -1 when the stretch holds an escape (`escape`, the quote when nothing
// escapes) or a unit neither `inside` (the delimiter and line breaks, kept
// as they are) nor passed by `passOther`.
template<typename Unit, typename NextStop, typename Inside, typename PassOther>
Q_ALWAYS_INLINE qsizetype closingQuoteOfStretch(const Unit *s, qsizetype size, qsizetype &j, bool &hasPairs,
                                                char16_t escape, NextStop nextStop, Inside inside,
                                                PassOther passOther)
{
    for (;;) {
        j = nextStop(j);
        if (j >= size)
            return -1;
        const Unit unit = s[j];
        if (unit == Unit('"')) {
            if (j + 1 < size && s[j + 1] == Unit('"')) {
                hasPairs = true;
                j += 2;
                continue;
            }
            // The closing quote: the field must end right after it.
            return j++;
        }
        if (unit == escape)
            return -1;
        if (inside(unit))
            ++j;
        else if (!passOther(j))
            return -1;
    }
}

// Whether a field read in one go ends at `stop`: the delimiter, an LF, or a
// CR whose LF would be in hand. A line break right after another one, or
// one that begins a line, is no empty field.
Q_ALWAYS_INLINE bool wholeFieldEndsAt(char16_t stop, char16_t delimiter, bool followerInHand, bool empty,
                                      bool betweenFields, bool previousIsLineBreak)
{
    const bool endsLine = stop != delimiter;
    const bool ends = !endsLine | (stop == u'\n') | ((stop == u'\r') & followerInHand);
    return ends & (!empty | !endsLine | (betweenFields & !previousIsLineBreak));
}

// First index at or after `from` that is not printable ASCII (U+0020 to
// U+007E) other than the quote, `escape` and `delimiter`; eight units at a
// time where SSE2 is there. Such units are whole characters the field runs
// may take, so the caller's exact loop only starts where this stops.
qsizetype skipPrintableAscii(const char16_t *text, qsizetype from, qsizetype size, char16_t delimiter,
                             char16_t escape)
{
    qsizetype j = from;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi16(short(0x8000 - 0x20));
    const __m128i limit = _mm_set1_epi16(short(-0x8000 + 0x5F));
    const __m128i quote = _mm_set1_epi16(u'"');
    const __m128i backslash = _mm_set1_epi16(short(escape));
    const __m128i separator = _mm_set1_epi16(short(delimiter));
    while (j + 8 <= size) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + j));
        // Units from U+0020 to U+007E land below `limit` once biased.
        const __m128i printable = _mm_cmplt_epi16(_mm_add_epi16(units, bias), limit);
        const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, quote),
                                                          _mm_cmpeq_epi16(units, backslash)),
                                             _mm_cmpeq_epi16(units, separator));
        const unsigned plain = unsigned(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
        if (plain != 0xFFFF)
            return j + std::countr_one(plain) / 2;
        j += 8;
    }
#else
    Q_UNUSED(text);
    Q_UNUSED(size);
    Q_UNUSED(delimiter);
    Q_UNUSED(escape);
#endif
    return j;
}

// The grapheme bits of every basic-plane unit, from ICU's own property data,
// so they agree with the break iterator.
const std::vector<quint8> &graphemeUnitClasses()
{
    static const std::vector<quint8> classes = [] {
        std::vector<quint8> table(0x10000, 0);
        for (UChar32 unit = 0; unit < 0x10000; ++unit) {
            if (U_IS_SURROGATE(unit)) {
                table[unit] = kMayJoinPrevious;
                continue;
            }
            switch (u_getIntPropertyValue(unit, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
            case U_GCB_OTHER:
            case U_GCB_CONTROL:
            case U_GCB_LF:
                table[unit] = kWholeUnit;
                break;
            case U_GCB_EXTEND:
            case U_GCB_ZWJ:
            case U_GCB_SPACING_MARK:
                table[unit] = kMayJoinPrevious;
                break;
            case U_GCB_PREPEND:
                table[unit] = kEndsByteRun;
                break;
            default:
                break;
            }
        }
        return table;
    }();
    return classes;
}

// Per first byte of a UTF-8 character: whether a prepend character or a
// line break begins with it, whatever the delimiter. The basic plane's
// characters of each first byte come from the table; past it, every first
// byte is looked at.
std::array<bool, 256> leadsOfCharactersEndingRuns()
{
    static const std::array<bool, 256> leads = [] {
        const std::vector<quint8> &classes = graphemeUnitClasses();
        const auto endsRun = [&classes](char32_t codePoint) {
            return (classes[codePoint] & kEndsByteRun) || (codePoint < 0x10000 && isLineBreak_csv(char16_t(codePoint)));
        };
        std::array<bool, 256> table;
        table.fill(true);
        for (int lead = 0xC2; lead < 0xF0; ++lead) {
            const char32_t first = lead < 0xE0 ? char32_t(lead & 0x1F) << 6 : char32_t(lead & 0x0F) << 12;
            const char32_t count = lead < 0xE0 ? 0x40 : 0x1000;
            bool mayEnd = false;
            for (char32_t codePoint = first; codePoint < first + count && !mayEnd; ++codePoint)
                mayEnd = endsRun(codePoint);
            table[size_t(lead)] = mayEnd;
        }
        return table;
    }();
    return leads;
}

Error openError()
{
    return Error(kErrorDomain, kCodeInput, kOpenFailed);
}

bool openForReading(QIODevice &device)
{
    if (device.isOpen())
        return device.isReadable();
    return device.open(QIODevice::ReadOnly);
}

// The text as bytes in `encoding`. When a character has no form there, the
// open error carries an underlying error that names it.
std::optional<QByteArray> encodeString(const QString &string, StringEncoding encoding, Error *error)
{
    TextEncoder encoder(encoding);
    QByteArray bytes;
    if (encoder.encode(string, bytes, true))
        return bytes;
    if (!encoder.isValid()) {
        reportError(error, openError());
        return std::nullopt;
    }
    const QString reason = QStringLiteral("The text holds %1, which the encoding “%2” cannot represent.")
                               .arg(TextEncoder::describeCharacter(encoder.failedCharacter()),
                                    StringEncodings::displayName(encoding));
    reportError(error, Error(kErrorDomain, kCodeInput, kOpenFailed,
                             std::make_shared<const Error>(kErrorDomain, kCodeInput, reason)));
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------
// Making a reader

BRTCSVParser::BRTCSVParser(std::unique_ptr<QIODevice> stream, StringEncoding encoding)
    : m_stream(std::move(stream))
    , m_fileEncoding(encoding)
    , m_fileEncodingIntern(encoding)
{
    rebuildUnitClasses();
}

BRTCSVParser::~BRTCSVParser()
{
    if (m_breaker)
        ubrk_close(m_breaker);
    if (m_stream)
        m_stream->close();
}

std::unique_ptr<BRTCSVParser> BRTCSVParser::initWithStreamEncodingError(std::unique_ptr<QIODevice> stream,
                                                                        StringEncoding encoding,
                                                                        Error *error)
{
    if (!stream || !openForReading(*stream)) {
        reportError(error, openError());
        return nullptr;
    }
    return std::unique_ptr<BRTCSVParser>(new BRTCSVParser(std::move(stream), encoding));
}

std::unique_ptr<BRTCSVParser> BRTCSVParser::initWithContentsOfCSVFileEncodingError(const QString &path,
                                                                                   StringEncoding encoding,
                                                                                   Error *error)
{
    auto parser = initWithStreamEncodingError(std::make_unique<QFile>(path), encoding, error);
    if (parser)
        parser->m_csvFile = path;
    return parser;
}

std::unique_ptr<BRTCSVParser> BRTCSVParser::initWithCSVStringEncodingError(const QString &string,
                                                                           StringEncoding encoding,
                                                                           Error *error)
{
    const std::optional<QByteArray> bytes = encodeString(string, encoding, error);
    if (!bytes)
        return nullptr;
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(*bytes);
    return initWithStreamEncodingError(std::move(buffer), encoding, error);
}

BRTCSVSeparatorType BRTCSVParser::autodetectSeparatorForCSVFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NotFound;
    return autodetectSeparatorForCSVData(file.read(SeparatorDetectionLength));
}

BRTCSVSeparatorType BRTCSVParser::autodetectSeparatorForCSVData(QByteArrayView data)
{
    for (const char byte : data.first(std::min(data.size(), SeparatorDetectionLength))) {
        switch (byte) {
        case '\0':
        case '\n':
        case '\r':
            return NotFound;
        case ',':
            return BRTCSVSeparatorComma;
        case ';':
            return BRTCSVSeparatorSemicolon;
        case '\t':
            return BRTCSVSeparatorTab;
        default:
            break;
        }
    }
    return NotFound;
}

// ---------------------------------------------------------------------------
// Settings

void BRTCSVParser::setDelimiter(const QString &delimiter)
{
    if (m_hasStarted)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("You cannot set a delimiter after parsing has started"));
    const bool refused = delimiter.size() != 1 || isLineBreak_csv(delimiter.at(0).unicode())
        || delimiter.at(0) == u'#' || delimiter.at(0) == u'"' || delimiter.at(0) == u'\\';
    if (refused)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("%1 cannot be used as a delimiter").arg(delimiter));
    if (delimiter == m_delimiter)
        return;
    m_delimiter = delimiter;
    m_delimiterCharacter = delimiter.at(0).unicode();
    rebuildUnitClasses();
}

void BRTCSVParser::setBackslashEscapes(bool backslashEscapes)
{
    if (m_hasStarted)
        ProgrammerError::raise(InvalidArgumentException,
                               QStringLiteral("You cannot change the escaping after parsing has started"));
    if (backslashEscapes == m_backslashEscapes)
        return;
    m_backslashEscapes = backslashEscapes;
    m_escapeOrQuote = backslashEscapes ? u'\\' : u'"';
    rebuildUnitClasses();
}

void BRTCSVParser::setSeparatorType(BRTCSVSeparatorType separatorType)
{
    if (const std::optional<char16_t> delimiter = BRTCSVDelimiterOfSeparatorType(separatorType))
        setDelimiter(QString(QChar(*delimiter)));
}

BRTCSVSeparatorType BRTCSVParser::separatorType() const
{
    if (m_delimiter == u",")
        return BRTCSVSeparatorComma;
    if (m_delimiter == u";")
        return BRTCSVSeparatorSemicolon;
    if (m_delimiter == u"\t")
        return BRTCSVSeparatorTab;
    return NotFound;
}

void BRTCSVParser::setByteRange(qint64 begin, qint64 end, bool last)
{
    m_rangeBegin = begin;
    m_rangeEnd = end;
    m_rangeIsLast = last;
}

void BRTCSVParser::setEncoding(StringEncoding encoding)
{
    m_fileEncoding = encoding;
    m_fileEncodingIntern = encoding;
}

void BRTCSVParser::rebuildUnitClasses()
{
    m_escapeOrQuoteBytes.fill(uchar(m_escapeOrQuote));
    m_escapeOrQuoteUnits.fill(m_escapeOrQuote);
    m_unitClasses = graphemeUnitClasses();
    for (char16_t unit : lineBreakUnits_csv)
        m_unitClasses[unit] |= kStopsOutsideQuotes | kLineBreak;
    m_unitClasses[u'"'] |= kStopsOutsideQuotes | kStopsInsideQuotes;
    if (m_backslashEscapes)
        m_unitClasses[u'\\'] |= kStopsOutsideQuotes | kStopsInsideQuotes;
    // CR may pair with the LF after it, so no run ever holds one.
    m_unitClasses[u'\r'] |= kStopsInsideQuotes;
    m_unitClasses[m_delimiterCharacter] |= kStopsOutsideQuotes | kEndsByteRun;
    for (char16_t unit : lineBreakUnits_csv)
        m_unitClasses[unit] |= kEndsByteRun;
    // The delimiter is a character of its own whatever its class: nothing
    // joins it, and it joins nothing.
    if (!QChar::isSurrogate(m_delimiterCharacter)) {
        m_unitClasses[m_delimiterCharacter] |= kWholeUnit;
        m_unitClasses[m_delimiterCharacter] &= quint8(~kMayJoinPrevious);
    }
    // A delimiter beyond ASCII ends a byte run too.
    m_leadMayEndRun = leadsOfCharactersEndingRuns();
    if (m_delimiterCharacter >= 0x80) {
        const char16_t unit = m_delimiterCharacter;
        m_leadMayEndRun[unit < 0x800 ? 0xC0 | (unit >> 6) : 0xE0 | (unit >> 12)] = true;
    }
    // Well-formed text has no 0xC0 or 0xC1; the four-byte first bytes are
    // all marked.
    m_markedLeadCount = 0;
    for (int lead = 0xC2; lead < 0xF0 && m_markedLeadCount >= 0; ++lead) {
        if (!m_leadMayEndRun[size_t(lead)])
            continue;
        if (m_markedLeadCount == kMaxMarkedLeads)
            m_markedLeadCount = -1;
        else
            m_markedLeads[size_t(m_markedLeadCount++)] = uchar(lead);
    }
    rebuildStopRanges();
}

// A scan for whole fields of decoded text looks at the quote, the
// backslash, the line feed to CR and the delimiter; beyond ASCII at the
// units that end a byte run whatever the delimiter, and the surrogates,
// kept as ranges of units (the few of them lie in fewer ranges), and at a
// delimiter beyond ASCII. No run may end at a unit below ASCII's end but
// those, or no field is taken so.
void BRTCSVParser::rebuildStopRanges()
{
    struct Ranges
    {
        std::array<UnitRange, kMaxStopRanges> ranges{};
        int count = 0;   // -1: too many
    };
    static const Ranges base = [] {
        const std::vector<quint8> &classes = graphemeUnitClasses();
        Ranges result;
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            if ((classes[unit] & kEndsByteRun) && !(unit >= 0x0A && unit <= 0x0D))
                result.count = -1;
        }
        for (char32_t unit = 0x80; unit < 0x10000 && result.count >= 0; ++unit) {
            if (!(classes[unit] & kEndsByteRun) && !isLineBreak_csv(char16_t(unit)) && !QChar::isSurrogate(unit))
                continue;
            if (result.count > 0) {
                UnitRange &last = result.ranges[size_t(result.count - 1)];
                if (char32_t(last.first) + last.count == unit) {
                    ++last.count;
                    continue;
                }
            }
            if (result.count == kMaxStopRanges)
                result.count = -1;
            else
                result.ranges[size_t(result.count++)] = UnitRange{char16_t(unit), 1};
        }
        return result;
    }();
    m_stopRanges = base.ranges;
    m_stopRangeCount = QChar::isSurrogate(m_delimiterCharacter) ? -1 : base.count;
    const char16_t delimiter = m_delimiterCharacter;
    const auto holdsDelimiter = [delimiter](UnitRange range) {
        return char16_t(delimiter - range.first) < range.count;
    };
    const bool inBase =
        std::any_of(m_stopRanges.begin(), m_stopRanges.begin() + std::max(0, m_stopRangeCount), holdsDelimiter);
    if (m_stopRangeCount < 0 || delimiter < 0x80 || inBase)
        return;
    if (m_stopRangeCount == kMaxStopRanges)
        m_stopRangeCount = -1;
    else
        m_stopRanges[size_t(m_stopRangeCount++)] = UnitRange{delimiter, 1};
}

// ---------------------------------------------------------------------------
// Parsing

void BRTCSVParser::cancelParsing()
{
    m_state = State::Cancelled;
    m_error = Error(kErrorDomain, kCodeCancelled);
    m_needsRestart = true;
}

void BRTCSVParser::resetParseState()
{
    m_error.reset();
    m_chunkSize = kDefaultChunkSize;
    m_balancedQuotes = true;
    m_balancedEscapes = true;
    m_encodingError = false;
    m_detectedLineEnd = NotFound;
    m_currentLine = 0;
    m_commentLineCount = 0;
    m_endOfStreamReached = false;
    m_state = State::LineNotBegun;
    m_fieldSpill.release();
}

void BRTCSVParser::startOver()
{
    resetParseState();
    if (m_stream)
        m_stream->close();
    m_stream.reset();
    if (m_csvFile.isNull())
        return;
    auto file = std::make_unique<QFile>(m_csvFile);
    if (!file->open(QIODevice::ReadOnly)) {
        // The file went away between parses: say so instead of reporting an
        // empty document as if it were the file's content.
        m_error = openError();
        return;
    }
    m_stream = std::move(file);
}

void BRTCSVParser::parse()
{
    if (m_needsRestart)
        startOver();
    m_needsRestart = true;

    m_text.clear();
    m_pos = 0;
    m_bytes.clear();
    m_bytePos = 0;
    m_maskBlock = -1;
    m_windowStart = m_windowEnd = 0;
    m_fieldBegin = 0;
    m_previousIsLineBreak = false;
    m_inputError.reset();
    m_inputFinal = !m_stream || m_error.has_value();
    m_endOfStreamReached = m_endOfStreamReached || !m_stream;
    m_byteOrderMarkChecked = false;
    m_endedAfterLineBreak = false;
    if (m_rangeEnd >= 0 && !m_inputFinal) {
        if (!m_stream->seek(m_rangeBegin))
            failInput(Error(kErrorDomain, kCodeInput, kReadFailed));
        m_rangeLeft = m_rangeEnd - m_rangeBegin;
        if (m_rangeBegin > 0) {
            // As right after the line feed before the piece; a mark is only
            // looked for at the start of the file, the line end only there.
            m_previousIsLineBreak = true;
            m_byteOrderMarkChecked = true;
            m_detectedLineEnd = BRTCSVLineEndLF;
        }
    }
    m_sniffedBytes.clear();
    if (!m_inputFinal)
        readByteOrderMark();
    m_decoder = std::make_unique<StreamingTextDecoder>(
        StringEncodings::icuConverterName(m_fileEncodingIntern));
    m_byteMode = m_decoder->isUtf8();
    if (!m_sniffedBytes.isEmpty()) {
        extractStringFromBytes(m_sniffedBytes.constData(), m_sniffedBytes.size());
        m_sniffedBytes.clear();
    }

    m_hasStarted = true;
    // A delegate that throws out of an event must not leave the delimiter locked.
    const auto unlock = qScopeGuard([this] { m_hasStarted = false; });
    if (m_delegate)
        m_delegate->parserDidStartDocument(this, m_csvFile);
    if (!m_error) {
        if (m_byteMode)
            runByteLoop();
        else
            runParseLoop();
    }
    if (!m_error && m_inputError)
        m_error = m_inputError;
    // Whatever the delegate does inside the last event, the parse is over.
    const std::optional<Error> outcome = m_error;
    if (m_delegate) {
        if (outcome)
            m_delegate->parserDidFailWithError(this, *outcome);
        else
            m_delegate->parserDidEndDocument(this, m_csvFile);
    }
    m_decoder.reset();
    m_text.clear();
    m_text.squeeze();
    m_bytes.clear();
    m_bytes.squeeze();
    m_fieldSpill.release();
    m_fieldText.release();
}

// Only the Unicode requests without a byte order look for a mark; the mark
// picks the byte order and is not part of the text.
void BRTCSVParser::readByteOrderMark()
{
    if (m_fileEncoding != StringEncodings::UTF16 && m_fileEncoding != StringEncodings::UTF32)
        return;
    // A mark can be four bytes long: read until four are in hand, so that a
    // small chunk size cannot hide it.
    while (m_sniffedBytes.size() < 4 && !m_endOfStreamReached && !m_inputFinal) {
        if (readBytes(m_sniffedBytes, m_sniffedBytes.size()) < 0)
            break;
    }
    const StringEncodings::MarkedForm form = StringEncodings::markedFormOfFileStart(m_sniffedBytes, m_fileEncoding);
    // Without a mark the encoding stays as asked.
    if (!form.mark.isEmpty())
        m_fileEncodingIntern = form.stated;
    const qsizetype markLength = form.mark.size();
    m_sniffedBytes.remove(0, markLength);
}

// One read of up to chunkSize bytes into `buffer` from `at` on, which ends
// right after them: the number of bytes, or -1 after a failure, which is
// kept in m_inputError. The buffer grows with what the device gives, so a
// chunk size far beyond the input holds only the input.
qint64 BRTCSVParser::readBytes(QByteArray &buffer, qsizetype at)
{
    constexpr qint64 FirstRoom = qint64(1) << 24;
    qint64 count = -1;
    qint64 wanted = qint64(std::clamp<quint64>(m_chunkSize, 1, quint64(std::numeric_limits<qint64>::max())));
    if (m_rangeEnd >= 0) {
        wanted = std::min(wanted, m_rangeLeft);
        if (wanted == 0) {
            m_endOfStreamReached = true;
            buffer.resize(at);
            return 0;
        }
    }
    if (m_readObserver && m_readObserver->parserShouldStop()) {
        failInput(Error(kErrorDomain, kCodeCancelled));
        buffer.resize(at);
        return -1;
    }
    qint64 room = std::min(wanted, FirstRoom);
    buffer.resize(at + room);
    const auto cut = qScopeGuard([&] {
        buffer.resize(at + std::max<qint64>(count, 0));
        if (m_readObserver && count > 0)
            m_readObserver->parserDidReadBytes(count);
    });
    try {
        count = m_stream->read(buffer.data() + at, room);
        while (count == 0 && m_stream->isSequential() && !m_stream->atEnd()
               && m_stream->waitForReadyRead(-1))
            count = m_stream->read(buffer.data() + at, room);
        // A device that filled the room may have more, up to the chunk size;
        // a failure after some bytes is met again by the next read.
        while (count == room && room < wanted) {
            const qint64 more = std::min(wanted - room, room);
            buffer.resize(at + room + more);
            const qint64 got = m_stream->read(buffer.data() + at + room, more);
            if (got <= 0)
                break;
            count += got;
            room += more;
        }
    } catch (const std::exception &exception) {
        const QString reason = QString::fromLocal8Bit(exception.what());
        failInput(Error(kErrorDomain, kCodeInput, reason,
                        std::make_shared<Error>(QStringLiteral("std::exception"), 0, reason)));
        return -1;
    }
    if (count < 0) {
        std::shared_ptr<Error> cause;
        if (!m_stream->errorString().isEmpty())
            cause = std::make_shared<Error>(QStringLiteral("QIODevice"), 0, m_stream->errorString());
        failInput(Error(kErrorDomain, kCodeInput, kReadFailed, cause));
        return -1;
    }
    // A device that gives nothing without being at its end would otherwise
    // be asked forever.
    if (m_rangeEnd >= 0)
        m_rangeLeft -= count;
    if (m_stream->atEnd() || count == 0 || (m_rangeEnd >= 0 && m_rangeLeft == 0))
        m_endOfStreamReached = true;
    return count;
}

void BRTCSVParser::failInput(const Error &error)
{
    if (!m_inputError)
        m_inputError = error;
    m_inputFinal = true;
}

// The flag is set as soon as bytes fail to decode, even when the delegate
// cancels before the reading reaches them: a preview that stops early still
// learns that the encoding does not fit.
void BRTCSVParser::failDecoding()
{
    if (!m_inputError)
        m_encodingError = true;
    failInput(Error(kErrorDomain, kCodeInput, kDecodeFailed));
}

void BRTCSVParser::readNextChunk()
{
    if (m_inputFinal)
        return;
    if (m_byteMode) {
        compactBytes();
        readUtf8Bytes();
    } else {
        compactText();
        if (const qint64 count = readBytes(m_readBuffer, 0); count >= 0)
            extractStringFromBytes(m_readBuffer.constData(), count);
    }
    if (m_endOfStreamReached && !m_inputFinal) {
        const qsizetype pieceStart = m_text.size();
        if (m_decoder->finish(m_text) != StreamingTextDecoder::Status::Decoded)
            failDecoding();
        detectLineEnd(m_text.constData() + pieceStart, m_text.size() - pieceStart);
        m_inputFinal = true;
    }
}

void BRTCSVParser::extractStringFromBytes(const char *bytes, qsizetype size)
{
    const qsizetype pieceStart = m_text.size();
    if (m_decoder->decode(bytes, size, m_text) != StreamingTextDecoder::Status::Decoded)
        failDecoding();
    if (!m_byteOrderMarkChecked && m_text.size() > pieceStart) {
        m_byteOrderMarkChecked = true;
        // The writer never puts a mark in front of UTF-8, but other programs
        // do; it is not part of the first field.
        if (m_fileEncodingIntern == StringEncodings::UTF8 && m_text.at(pieceStart) == QChar(0xFEFF))
            m_text.remove(pieceStart, 1);
    }
    detectLineEnd(m_text.constData() + pieceStart, m_text.size() - pieceStart);
}

// The UTF-8 form of reading and extractStringFromBytes(): the bytes are
// read straight into m_bytes, behind the character the last read cut off,
// and kept as far as they are well-formed whole characters.
void BRTCSVParser::readUtf8Bytes()
{
    const qsizetype pieceStart = m_bytes.size();
    char held[4];
    const qsizetype heldCount = m_decoder->takeHeldBytes(held);
    const qint64 count = readBytes(m_bytes, pieceStart + heldCount);
    if (count < 0) {
        m_bytes.resize(pieceStart);
        return;
    }
    std::copy_n(held, heldCount, m_bytes.data() + pieceStart);
    qsizetype valid = 0;
    const StreamingTextDecoder::Status status =
        m_decoder->validateInPlace(m_bytes.constData() + pieceStart, heldCount + count, valid);
    m_bytes.resize(pieceStart + valid);
    if (status != StreamingTextDecoder::Status::Decoded)
        failDecoding();
    if (!m_byteOrderMarkChecked && valid > 0) {
        m_byteOrderMarkChecked = true;
        if (m_bytes.mid(pieceStart, 3) == "\xEF\xBB\xBF")
            m_bytes.remove(pieceStart, 3);
    }
    detectLineEnd(m_bytes.constData() + pieceStart, m_bytes.size() - pieceStart);
    m_maskBlock = -1;
}

// The first CR or LF decides; a CR counts as CR LF when any LF follows it
// in the same piece.
template<typename Unit>
void BRTCSVParser::detectLineEnd(const Unit *piece, qsizetype size)
{
    if (m_detectedLineEnd != NotFound)
        return;
    BRTCSVLineEndType found = NotFound;
    for (qsizetype i = 0; i < size; ++i) {
        const auto unit = piece[i];
        if (unit == u'\r' && found == NotFound) {
            found = BRTCSVLineEndCR;
        } else if (unit == u'\n') {
            found = found == BRTCSVLineEndCR ? BRTCSVLineEndCRLF : BRTCSVLineEndLF;
            break;
        }
    }
    m_detectedLineEnd = found;
}

// Drops the parsed text before m_pos once it is at least half of the buffer.
// The part of the open field that lies there moves to m_fieldSpill.
void BRTCSVParser::compactText()
{
    if (m_pos == 0 || m_pos < m_text.size() / 2)
        return;
    if (m_state == State::InField) {
        m_fieldSpill.append(m_text.constData() + m_fieldBegin, m_pos - m_fieldBegin);
        m_fieldBegin = 0;
    }
    m_text.remove(0, m_pos);
    m_pos = 0;
}

// Drops the parsed bytes once they are at least half of the buffer; the
// window keeps its own bytes.
void BRTCSVParser::compactBytes()
{
    const qsizetype parsed = m_text.isEmpty() ? m_bytePos : std::min(m_bytePos, m_windowStart);
    if (parsed == 0 || parsed < m_bytes.size() / 2)
        return;
    // Moved by hand: the buffer keeps its room at the end for the next read.
    char *bytes = m_bytes.data();
    std::memmove(bytes, bytes + parsed, m_bytes.size() - parsed);
    m_bytes.truncate(m_bytes.size() - parsed);
    m_maskBlock = -1;
    m_bytePos -= parsed;
    m_windowStart -= parsed;
    m_windowEnd -= parsed;
}

void BRTCSVParser::fillText(qsizetype wanted)
{
    while (!textFinal() && m_text.size() - m_pos < wanted) {
        if (m_byteMode)
            extendWindow(std::max<qsizetype>(wanted, m_windowEnd - m_windowStart));
        else
            readNextChunk();
    }
}

// No more text will come into m_text.
bool BRTCSVParser::textFinal() const
{
    return m_inputFinal && (!m_byteMode || m_windowEnd == m_bytes.size());
}

// End of the character that starts at m_pos; reads on while the character
// might go on past the text in hand. The delimiter is a character of its
// own: the text between two delimiters is segmented as if it stood alone.
qsizetype BRTCSVParser::characterEnd()
{
    const bool delimiterBreaks = !QChar::isSurrogate(m_delimiterCharacter);
    // Where a backslash escapes nothing the quote is a character of its own
    // too, as for every program that writes such files: a character that
    // would join it (a prepend one before it, marks after it) does not hide it.
    const bool quoteBreaks = !m_backslashEscapes;
    qsizetype span = 64;
    for (;;) {
        const QChar *text = m_text.constData();
        const qsizetype size = m_text.size();
        const char16_t unit = text[m_pos].unicode();
        if ((delimiterBreaks && unit == m_delimiterCharacter) || (quoteBreaks && unit == u'"'))
            return m_pos + 1;
        if (m_pos + 1 == size && textFinal())
            return size;
        if (m_pos + 1 < size) {
            const char16_t next = text[m_pos + 1].unicode();
            if (unit == u'\r')
                return next == u'\n' ? m_pos + 2 : m_pos + 1;
            if ((m_unitClasses[unit] & kWholeUnit) && !(m_unitClasses[next] & kMayJoinPrevious))
                return m_pos + 1;
            // Segment up to the next delimiter (or quote), looking no further
            // than `span` units: a boundary before that point stands whatever
            // follows it.
            qsizetype limit = std::min(size, m_pos + span);
            bool limitIsBoundary = limit == size && textFinal();
            const auto breaksAlone = [&](QChar c) {
                return (delimiterBreaks && c == QChar(m_delimiterCharacter)) || (quoteBreaks && c == u'"');
            };
            const QChar *found = std::find_if(text + m_pos + 1, text + limit, breaksAlone);
            if (found != text + limit) {
                limit = found - text;
                limitIsBoundary = true;
            }
            const qsizetype end = breakAfter(limit);
            if (end < limit || limitIsBoundary)
                return end;
            if (limit < size) {
                span *= 2;
                continue;
            }
        }
        // The character reaches the end of the text in hand: read more,
        // twice as much each time, so that one enormous character costs
        // linear time.
        const qsizetype held = m_text.size() - m_pos;
        fillText(2 * held + 1);
        span = std::max(span, 2 * held + 2);
    }
}

// The first grapheme boundary after m_pos in m_text[m_pos, limit) taken alone.
qsizetype BRTCSVParser::breakAfter(qsizetype limit)
{
    UErrorCode status = U_ZERO_ERROR;
    if (!m_breaker)
        m_breaker = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    ubrk_setText(m_breaker, reinterpret_cast<const UChar *>(m_text.utf16()) + m_pos, int32_t(limit - m_pos),
                 &status);
    const int32_t end = ubrk_following(m_breaker, 0);
    if (U_FAILURE(status) || end <= 0)
        return m_pos + 1;
    return m_pos + end;
}

void BRTCSVParser::runParseLoop()
{
    while (m_state != State::Cancelled) {
        if (m_text.size() - m_pos < kLookahead)
            fillText(kLookahead);
        if (m_pos >= m_text.size())
            break;
        switch (m_state) {
        case State::Comment:
            if (skipCommentText())
                continue;
            break;
        case State::LineNotBegun:
        case State::BetweenFields:
            if (simpleFieldsFromText())
                continue;
            if (!beginPlainField())
                break;
            if (m_state == State::Cancelled)
                continue;
            [[fallthrough]];   // the field just begun: go on with its run
        case State::InField:
            if (m_balancedEscapes) {
                const bool advanced = consumeFieldRun();
                if (m_balancedQuotes && finishFieldAtPlainBreak())
                    continue;
                if (advanced)
                    continue;
            }
            break;
        case State::Cancelled:
            continue;
        }
        processNextCharacter();
    }
    finishOpenLine();
}

// ---------------------------------------------------------------------------
// Whole fields of decoded text
//
// The text's form of simpleFieldsFromBytes(): field after field, text up to
// the delimiter or LF/CR, or one quoted stretch ended by them right after its
// closing quote, handed over as a view of m_text (copied only to make
// doubled quotes single). The scan stops at the quote, the backslash, the
// delimiter, LF to CR and the units beyond ASCII that end a byte run, and
// passes a surrogate pair unless its character is a prepend one; anything
// else unusual is left to the steps after this one. Where the fields end is
// a character boundary for the reasons given for the byte steps below.

bool BRTCSVParser::simpleFieldsFromText()
{
    if (m_stopRangeCount < 0)
        return false;
    return m_trimSpaces ? simpleFieldsFromTextOf<true>() : simpleFieldsFromTextOf<false>();
}

// Bit k: unit block + k of `text`, which ends at `size`, is one the scan
// must look at.
quint32 BRTCSVParser::textStopMask(const char16_t *text, qsizetype block, qsizetype size) const
{
    const char16_t *units = text + block;
#if defined(__SSE2__)
    if (size - block >= 32) {
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_load_si128(reinterpret_cast<const __m128i *>(m_escapeOrQuoteUnits.data()));
        const __m128i separator = _mm_set1_epi16(short(m_delimiterCharacter < 0x80 ? m_delimiterCharacter : u'"'));
        // A unit is in [first, first + count) when, moved by 0x8000 - first,
        // it lies below count - 0x8000 as a signed number.
        const auto inRange = [](__m128i x, __m128i shift, __m128i limit) {
            return _mm_cmplt_epi16(_mm_add_epi16(x, shift), limit);
        };
        const __m128i breakShift = _mm_set1_epi16(short(0x8000 - 0x0A));
        const __m128i breakLimit = _mm_set1_epi16(short(4 - 0x8000));
        __m128i parts[4];
        __m128i stops[4];
        for (int part = 0; part < 4; ++part) {
            parts[part] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + 8 * part));
            stops[part] = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi16(parts[part], quote), _mm_cmpeq_epi16(parts[part], backslash)),
                _mm_or_si128(_mm_cmpeq_epi16(parts[part], separator), inRange(parts[part], breakShift, breakLimit)));
        }
        for (int k = 0; k < m_stopRangeCount; ++k) {
            const UnitRange range = m_stopRanges[size_t(k)];
            const __m128i shift = _mm_set1_epi16(short(0x8000 - range.first));
            const __m128i limit = _mm_set1_epi16(short(range.count - 0x8000));
            for (int part = 0; part < 4; ++part)
                stops[part] = _mm_or_si128(stops[part], inRange(parts[part], shift, limit));
        }
        const quint32 low = unsigned(_mm_movemask_epi8(_mm_packs_epi16(stops[0], stops[1])));
        const quint32 high = unsigned(_mm_movemask_epi8(_mm_packs_epi16(stops[2], stops[3])));
        return low | (high << 16);
    }
#endif
    quint32 mask = 0;
    const qsizetype count = std::min<qsizetype>(size - block, 32);
    for (qsizetype k = 0; k < count; ++k) {
        const char16_t unit = units[k];
        if ((m_unitClasses[unit] & kEndsByteRun) || unit == u'"' || unit == m_escapeOrQuote || QChar::isSurrogate(unit))
            mask |= quint32(1) << k;
    }
    return mask;
}

template<bool TrimSpaces>
bool BRTCSVParser::simpleFieldsFromTextOf()
{
    const auto *t = reinterpret_cast<const char16_t *>(m_text.constData());
    const qsizetype size = m_text.size();
    const bool final = textFinal();
    const char16_t delimiter = m_delimiterCharacter;
    qsizetype block = -1;
    quint32 mask = 0;
    // The first unit at or after `from` the scan must look at, or `size`.
    const auto nextStop = [&](qsizetype from) {
        qsizetype base = from & ~qsizetype(31);
        if (base != block) {
            if (base >= size)
                return size;
            block = base;
            mask = textStopMask(t, base, size);
        }
        quint32 bits = mask & (~quint32(0) << (from - base));
        while (!bits) {
            base += 32;
            if (base >= size)
                return size;
            block = base;
            mask = textStopMask(t, base, size);
            bits = mask;
        }
        return base + std::countr_zero(bits);
    };
    // Past the pair of surrogates at `j` when its character ends no run;
    // false for a lone surrogate, a pair cut by the end of the text and the
    // rest.
    const auto passPair = [&](qsizetype &j) {
        if (!QChar::isHighSurrogate(t[j]) || j + 1 >= size || !QChar::isLowSurrogate(t[j + 1])
            || endsByteRun(QChar::surrogateToUcs4(t[j], t[j + 1])))
            return false;
        j += 2;
        return true;
    };
    const auto isLineFeedToReturn = [](char16_t unit) { return unit >= 0x0A && unit <= 0x0D; };
    qsizetype at = m_pos;
    bool advanced = false;
    while ((m_state == State::BetweenFields || m_state == State::LineNotBegun) && at < size) {
        const char16_t first = t[at];
        if (first == u'#' && m_state == State::LineNotBegun)
            break;
        const bool quoted = first == u'"';
        qsizetype textBegin = at;
        qsizetype textEnd = -1;
        bool hasPairs = false;
        qsizetype j = at;
        // The end of the field, giving up on anything unusual.
        if (!quoted) {
            for (;;) {
                j = nextStop(j);
                if (j >= size || t[j] == delimiter || isLineFeedToReturn(t[j]))
                    break;
                if (t[j] == u'"' || t[j] == m_escapeOrQuote || !passPair(j)) {
                    j = size;
                    break;
                }
            }
            if (j >= size)
                break;
            textEnd = j;
        } else {
            ++textBegin;
            j = textBegin;
            const auto inside = [&](char16_t unit) { return unit == delimiter || isLineFeedToReturn(unit); };
            textEnd = closingQuoteOfStretch(t, size, j, hasPairs, m_escapeOrQuote, nextStop, inside, passPair);
            if (textEnd < 0 || j >= size)
                break;
        }
        const char16_t stop = t[j];
        const bool endsLine = stop != delimiter;
        if (!wholeFieldEndsAt(stop, delimiter, (j + 1 < size) | final, j == at, m_state == State::BetweenFields,
                              m_previousIsLineBreak))
            break;
        advanced = true;
        if (!beginLineForField())
            break;
        qsizetype b = textBegin;
        qsizetype e = textEnd;
        if (TrimSpaces)
            trimRange_csv(reinterpret_cast<const QChar *>(t), b, e, isWhiteSpace_csv);
        QStringView field(t + b, e - b);
        if (hasPairs) {
            char16_t *out = fieldTextOfSize(e - b);
            std::copy_n(t + b, e - b, out);
            field = QStringView(out, collapseQuotePairs(out, e - b));
        }
        if (quoted)
            m_lineHadQuotedField = true;
        at = j + 1 + qsizetype(stop == u'\r' && j + 1 < size && t[j + 1] == u'\n');
        m_pos = at;
        m_previousIsLineBreak = endsLine;
        sendWholeField(field, endsLine);
    }
    return advanced;
}

// ---------------------------------------------------------------------------
// UTF-8 straight from the bytes
//
// The steps below take the commonest characters without decoding them to
// UTF-16 first: whole fields, plain or in one quoted stretch, found from a
// mask of the bytes that matter in each 64-byte block (which only names the
// first byte of a character beyond ASCII); runs of field text (decoded once,
// into the field), a delimiter or LF/CR that ends a field, and the first
// character of a field. Everything else goes through the literal rule on a
// small decoded window.
// Why the steps stop where they do: an ASCII character, a line break, the
// delimiter and a prepend character always begin a character of their own
// unless a prepend character stands before them, and the runs never take a
// prepend character; so every place where a step hands over is a character
// boundary. Inside a run, which characters join each other does not matter:
// each of them is kept and changes nothing.

namespace {

// Whether a character that ends a run, or a unit after which the next one
// must be looked at, is a character of its own: the byte after it is ASCII,
// or the input ends there.
inline bool asciiFollows(const uchar *s, qsizetype at, qsizetype size, bool inputFinal)
{
    return at < size ? s[at] < 0x80 : inputFinal;
}

inline char32_t decodeUtf8At(const uchar *s, qsizetype at, int &length)
{
    const uchar lead = s[at];
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t codePoint = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (s[at + k] & 0x3F);
    return codePoint;
}

} // namespace

bool BRTCSVParser::endsByteRun(char32_t codePoint) const
{
    if (codePoint < 0x10000)
        return m_unitClasses[codePoint] & kEndsByteRun;
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_PREPEND;
}

// Whether the non-ASCII character at `at` ends a byte run; its length in
// `length`.
Q_ALWAYS_INLINE bool BRTCSVParser::characterEndsByteRun(const uchar *s, qsizetype at, int &length) const
{
    const uchar lead = s[at];
    if (!m_leadMayEndRun[lead]) {
        length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        return false;
    }
    return endsByteRun(decodeUtf8At(s, at, length));
}

// The first byte at or after `from` that is a quote, a backslash, the
// delimiter, a line break or the first of a non-ASCII character, or the end
// of the bytes. The mask of
// a 64-byte block is made once and serves every step within it.
Q_ALWAYS_INLINE qsizetype BRTCSVParser::nextSpecialByte(qsizetype from)
{
    const qsizetype size = m_bytes.size();
    qsizetype block = from & ~qsizetype(63);
    if (block != m_maskBlock) {
        if (from >= size)
            return size;
        m_maskBlock = block;
        m_masks = byteMasks(block);
    }
    quint64 bits = m_masks.special & (~quint64(0) << (from - block));
    while (!bits) {
        block += 64;
        if (block >= size)
            return size;
        m_maskBlock = block;
        m_masks = byteMasks(block);
        bits = m_masks.special;
    }
    return block + std::countr_zero(bits);
}

// The finished field's buffer, of `size` units to be written, with room
// for whole blocks of sixteen past the end.
Q_ALWAYS_INLINE char16_t *BRTCSVParser::fieldTextOfSize(qsizetype size)
{
    m_fieldText.clear();
    char16_t *out = m_fieldText.reserveAtEnd(size + 32);
    m_fieldText.commit(size);
    return out;
}

// `length` ASCII bytes, of `available` bytes at `s`, into `out`, which has
// room for 32 units past them.
Q_ALWAYS_INLINE void BRTCSVParser::widenField(const uchar *s, qsizetype length, qsizetype available, char16_t *out)
{
#if defined(__SSE2__)
    // Whole blocks of sixteen when the bytes have room for them: the buffer
    // has, and the units past the field do not count. Most fields take two
    // blocks or fewer, written without a loop.
    if (length <= 32 && available >= 32) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), _mm_unpackhi_epi8(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), _mm_unpacklo_epi8(high, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 24), _mm_unpackhi_epi8(high, zero));
        return;
    }
#endif
    Q_UNUSED(available);
    AsciiText::widen(reinterpret_cast<const char *>(s), length, out);
}

Q_ALWAYS_INLINE void BRTCSVParser::sendFieldText()
{
    if (m_delegate)
        m_delegate->parserDidReadFieldView(this, QStringView(m_fieldText.data(), m_fieldText.size()));
}

void BRTCSVParser::runByteLoop()
{
    while (m_state != State::Cancelled) {
        if (m_bytes.size() - m_bytePos < kLookahead && !m_inputFinal) {
            while (!m_inputFinal && m_bytes.size() - m_bytePos < kLookahead)
                readNextChunk();
        }
        if (m_bytePos >= m_bytes.size())
            break;
        if (simpleFieldsFromBytes() || byteStep())
            continue;
        openWindow();
        processNextCharacter();
        closeWindow();
    }
    if (!m_rangeIsLast && !m_inputError && m_state != State::Cancelled) {
        m_endedAfterLineBreak = m_state == State::LineNotBegun && m_balancedQuotes && m_balancedEscapes
                                && m_previousIsLineBreak;
        return;   // the rest of the line is the next piece's
    }
    finishOpenLine();
}

// Before a field read in one go: its line begins when none is; false when
// the delegate cancelled there.
Q_ALWAYS_INLINE bool BRTCSVParser::beginLineForField()
{
    if (m_state != State::LineNotBegun)
        return true;
    beginCurrentLine();
    return m_state != State::Cancelled;
}

// A field read in one go goes out as the literal rule sends it, and with it
// the line that its line break ends. Between fields no quoted stretch or
// escape is open, as the literal rule leaves it: nothing else changes.
Q_ALWAYS_INLINE void BRTCSVParser::sendWholeField(QStringView field, bool endsLine)
{
    if (m_delegate)
        m_delegate->parserDidReadFieldView(this, field);
    if (endsLine)
        finishCurrentLine();
}

// The commonest of all, field after field: text without quotes or
// backslashes up to the delimiter or a line end, the field as it stands (the
// empty field between two delimiters or before a line end too), or one
// quoted stretch (with doubled quotes inside) and nothing else, ended by the
// delimiter or a line end right after its closing quote. When spaces are
// trimmed, only fields without quotes, of ASCII text. Anything else, and a
// field whose end is not in the bytes yet, is left to the steps after this
// one. The scan's state stays in registers between the fields, and the
// branches follow the bytes' kinds as far as they can be foreseen (most
// fields are unquoted, most end at the delimiter).
bool BRTCSVParser::simpleFieldsFromBytes()
{
    return m_trimSpaces ? simpleFieldsFromBytesOf<true>() : simpleFieldsFromBytesOf<false>();
}

template<bool TrimSpaces>
bool BRTCSVParser::simpleFieldsFromBytesOf()
{
    const auto *s = reinterpret_cast<const uchar *>(m_bytes.constData());
    const qsizetype size = m_bytes.size();
    // An ASCII delimiter as a byte; otherwise one no scan stops at.
    const uchar delimiter = m_delimiterCharacter < 0x80 ? uchar(m_delimiterCharacter) : 0x80;
    qsizetype at = m_bytePos;
    qsizetype block = m_maskBlock;
    quint64 mask = m_masks.special;
    quint64 nonAsciiMask = m_masks.nonAscii;
    // Bytes beyond ASCII that the scans below passed over since it was last
    // cleared: a field's text is widened when it holds none, decoded else.
    quint64 passedNonAscii = 0;
    // The first special byte at or after `from`, or `size`: nextSpecialByte()
    // with its block and masks kept in locals, which stay in registers
    // through this loop (calling the member costs a few per cent of the read).
    const auto nextSpecial = [&](qsizetype from) {
        qsizetype base = from & ~qsizetype(63);
        if (base != block) {
            if (base >= size)
                return size;
            block = base;
            const ByteMasks masks = byteMasks(base);
            mask = masks.special;
            nonAsciiMask = masks.nonAscii;
        }
        quint64 from_here = ~quint64(0) << (from - base);
        quint64 bits = mask & from_here;
        while (!bits) {
            passedNonAscii |= nonAsciiMask & from_here;
            from_here = ~quint64(0);
            base += 64;
            if (base >= size)
                return size;
            block = base;
            const ByteMasks masks = byteMasks(base);
            mask = masks.special;
            nonAsciiMask = masks.nonAscii;
            bits = mask;
        }
        const int offset = std::countr_zero(bits);
        passedNonAscii |= nonAsciiMask & from_here & ((quint64(1) << offset) - 1);
        return base + offset;
    };
    const Utf8BulkDecoder::Function decode = Utf8BulkDecoder::function();
    // Every field taken here lies in the bytes from `at` on: its text's
    // buffer has room for all of them (and 32 units past them) at once.
    m_fieldText.clear();
    char16_t *const out = m_fieldText.reserveAtEnd(size - at + 32);
    bool advanced = false;
    while (m_state == State::BetweenFields || m_state == State::LineNotBegun) {
        if (!TrimSpaces && m_state == State::BetweenFields) {
            // Within a line most fields are ASCII text up to the delimiter,
            // and are taken by this loop alone.
            const qsizetype from = at;
            for (;;) {
                passedNonAscii = 0;
                const qsizetype j = nextSpecial(at);
                if (j >= size || s[j] != delimiter)
                    break;
                qsizetype length = j - at;
                if (!passedNonAscii)
                    widenField(s + at, length, size - at, out);
                else
                    length = decode(reinterpret_cast<const char *>(s + at), length, size - at, out);
                const QStringView field(out, length);
                at = j + 1;
                if (m_delegate)
                    m_delegate->parserDidReadFieldView(this, field);
                if (m_state != State::BetweenFields)
                    break;
            }
            if (at != from) {
                advanced = true;
                m_previousIsLineBreak = false;
                if (m_state != State::BetweenFields)
                    break;
            }
        }
        const uchar first = s[at];
        if (first == u'#' && m_state == State::LineNotBegun)
            break;
        const bool quoted = first == u'"';
        qsizetype textBegin = at;
        qsizetype textEnd = -1;
        bool ascii = true;
        bool hasPairs = false;
        qsizetype j = at;
        passedNonAscii = 0;
        // The end of the field, giving up on anything unusual.
        if (!quoted) {
            for (;;) {
                j = nextSpecial(j);
                if (j >= size || s[j] < 0x80)
                    break;
                int length = 0;
                if (characterEndsByteRun(s, j, length)) {
                    j = size;
                    break;
                }
                ascii = false;
                j += length;
            }
            if (j >= size || s[j] == u'"' || s[j] == m_escapeOrQuote)
                break;
            textEnd = j;   // at the delimiter or a line break
        } else {
            if (TrimSpaces)
                break;
            ++textBegin;
            j = textBegin;
            // The delimiter and line breaks are the special bytes below 0x80
            // other than the quote and the backslash.
            textEnd = closingQuoteOfStretch(s, size, j, hasPairs, m_escapeOrQuote, nextSpecial,
                                            [](uchar b) { return b < 0x80; },
                                            [&](qsizetype &k) {
                                                int length = 0;
                                                if (characterEndsByteRun(s, k, length))
                                                    return false;
                                                ascii = false;
                                                k += length;
                                                return true;
                                            });
            if (textEnd < 0 || j >= size)
                break;
        }
        const uchar stop = s[j];
        const bool endsLine = stop != delimiter;
        if (!wholeFieldEndsAt(stop, delimiter, (j + 1 < size) | m_inputFinal, j == at, m_state == State::BetweenFields,
                              m_previousIsLineBreak))
            break;
        ascii = ascii && !passedNonAscii;
        if (TrimSpaces && ascii) {
            while (textBegin < textEnd && isWhiteSpace_csv(s[textBegin]))
                ++textBegin;
            while (textEnd > textBegin && isWhiteSpace_csv(s[textEnd - 1]))
                --textEnd;
        }
        advanced = true;
        if (!beginLineForField())
            break;
        qsizetype length = textEnd - textBegin;
        const char16_t *text = out;
        if (ascii & !hasPairs) {
            widenField(s + textBegin, length, size - textBegin, out);
        } else {
            length = decode(reinterpret_cast<const char *>(s + textBegin), length, size - textBegin, out);
            if (hasPairs)
                length = collapseQuotePairs(out, length);
            if (TrimSpaces) {
                // White space beyond ASCII is trimmed from the field's text.
                qsizetype b = 0;
                trimRange_csv(reinterpret_cast<const QChar *>(out), b, length, isWhiteSpace_csv);
                text += b;
                length -= b;
            }
        }
        if (quoted)
            m_lineHadQuotedField = true;
        at = j + 1 + qsizetype((stop == u'\r') & (s[j + 1] == u'\n'));
        m_previousIsLineBreak = endsLine;
        sendWholeField(QStringView(text, length), endsLine);
    }
    m_bytePos = at;
    m_maskBlock = block;
    m_masks = {mask, nonAsciiMask};
    return advanced;
}

bool BRTCSVParser::byteStep()
{
    const auto *s = reinterpret_cast<const uchar *>(m_bytes.constData());
    const qsizetype size = m_bytes.size();
    switch (m_state) {
    case State::InField:
        return m_balancedEscapes && stepInFieldFromBytes(s, size);
    case State::LineNotBegun:
    case State::BetweenFields:
        return beginFieldFromBytes(s, size);
    case State::Comment: {
        // Dropped up to the first line break, which the literal rule takes.
        qsizetype j = m_bytePos;
        while ((j = nextSpecialByte(j)) < size) {
            const uchar b = s[j];
            if (b < 0x80) {
                if (b >= 0x0A && b <= 0x0D)
                    break;
                ++j;
                continue;
            }
            int length = 0;
            const char32_t codePoint = decodeUtf8At(s, j, length);
            if (codePoint < 0x10000 && isLineBreak_csv(char16_t(codePoint)))
                break;
            j += length;
        }
        if (j == m_bytePos)
            return false;
        m_previousIsLineBreak = false;
        m_bytePos = j;
        return true;
    }
    case State::Cancelled:
        break;
    }
    return false;
}

// Line start or between fields: the delimiter, a quote, a backslash or a
// plain character that begins a field; line breaks, "#" and the rest go to
// the literal rule.
bool BRTCSVParser::beginFieldFromBytes(const uchar *s, qsizetype size)
{
    const qsizetype at = m_bytePos;
    const uchar b = s[at];
    qsizetype length = 1;
    if (b >= 0x80) {
        int codeLength = 0;
        if (characterEndsByteRun(s, at, codeLength))
            return false;
        length = codeLength;
    } else if ((b >= 0x0A && b <= 0x0D) || (b == u'#' && m_state == State::LineNotBegun)) {
        return false;
    } else if ((b == u'"' || b == m_escapeOrQuote) && !asciiFollows(s, at + 1, size, m_inputFinal)) {
        return false;
    }
    if (m_state == State::LineNotBegun) {
        beginCurrentLine();
        if (m_state == State::Cancelled)
            return true;
    }
    m_previousIsLineBreak = false;
    m_bytePos = at + length;
    beginCurrentField(0);
    if (b < 0x80 && b == m_delimiterCharacter) {
        finishCurrentField(0);
        return true;
    }
    if (b == u'"')
        m_balancedQuotes = false;
    else if (b == m_escapeOrQuote)
        m_balancedEscapes = false;
    m_fieldSpill.commit(StreamingTextDecoder::decodeValidUtf8(reinterpret_cast<const char *>(s + at), length,
                                                              m_fieldSpill.reserveAtEnd(length)));
    return true;
}

// In a field with no escape pending: a run of text, or the quote, backslash,
// delimiter or LF/CR that stopped it.
bool BRTCSVParser::stepInFieldFromBytes(const uchar *s, qsizetype size)
{
    const qsizetype at = m_bytePos;
    const qsizetype end = scanFieldRun(s, at, size);
    if (end > at) {
        m_fieldSpill.commit(Utf8BulkDecoder::decode(reinterpret_cast<const char *>(s + at), end - at, size - at,
                                                    m_fieldSpill.reserveAtEnd(end - at + 16)));
        const uchar last = s[end - 1];
        m_previousIsLineBreak = last >= 0x0A && last <= 0x0D;
        m_bytePos = end;
        return true;
    }
    const uchar b = s[at];
    if (b >= 0x80)
        return false;
    if (b == m_delimiterCharacter) {   // only outside quotes: inside, runs take it
        m_previousIsLineBreak = false;
        m_bytePos = at + 1;
        finishCurrentField(0);
        return true;
    }
    if (b == u'\n' || b == u'\r') {   // outside quotes, as above
        if (m_previousIsLineBreak || (b == u'\r' && at + 1 >= size && !m_inputFinal))
            return false;
        m_previousIsLineBreak = true;
        m_bytePos = (b == u'\r' && at + 1 < size && s[at + 1] == u'\n') ? at + 2 : at + 1;
        finishCurrentField(0);
        finishCurrentLine();
        return true;
    }
    if ((b != u'"' && b != m_escapeOrQuote) || !asciiFollows(s, at + 1, size, m_inputFinal))
        return false;
    if (b == u'"') {
        if (previousFieldUnitIsQuote(0))
            m_fieldHasQuotePair = true;
        m_balancedQuotes = !m_balancedQuotes;
    } else {
        m_balancedEscapes = false;
    }
    m_previousIsLineBreak = false;
    m_bytePos = at + 1;
    m_fieldSpill.append(char16_t(b));
    return true;
}

// End of the run of field text from `from`: the first quote or backslash,
// outside quotes also the first delimiter or line break, and any character
// that ends a byte run.
qsizetype BRTCSVParser::scanFieldRun(const uchar *s, qsizetype from, qsizetype size)
{
    const bool quoted = !m_balancedQuotes;
    qsizetype j = from;
    for (;;) {
        j = nextSpecialByte(j);
        if (j >= size)
            return size;
        const uchar b = s[j];
        if (b < 0x80) {
            if (b == u'"' || b == m_escapeOrQuote)
                return j;
            if (!quoted)
                return j;   // the delimiter or a line break
            ++j;
            continue;
        }
        int length = 0;
        if (characterEndsByteRun(s, j, length))
            return j;
        j += length;
    }
}

BRTCSVParser::ByteMasks BRTCSVParser::byteMasks(qsizetype block) const
{
    const auto *s = reinterpret_cast<const uchar *>(m_bytes.constData()) + block;
    const qsizetype available = m_bytes.size() - block;
    // An ASCII delimiter counts; a delimiter beyond ASCII is found with the
    // other characters that may end a run, by its first byte (the bytes after
    // it in a character, 0x80 to 0xBF, are passed over with it). Characters
    // no run ends at are not marked: a run goes through them unlooked at.
    const uchar delimiter = m_delimiterCharacter < 0x80 ? uchar(m_delimiterCharacter) : uchar(u'"');
    const auto marks = [&](uchar b) {
        return (b >= 0xC0 && m_leadMayEndRun[b]) || (b >= 0x0A && b <= 0x0D) || b == u'"' || b == m_escapeOrQuote
               || b == delimiter;
    };
    ByteMasks masks;
#if defined(__SSE2__)
    if (available >= 64) {
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_load_si128(reinterpret_cast<const __m128i *>(m_escapeOrQuoteBytes.data()));
        const __m128i separator = _mm_set1_epi8(char(delimiter));
        // Line breaks 0x0A to 0x0D are the bytes that land below -0x80 + 4
        // once shifted by -0x0A - 0x80.
        const __m128i shift = _mm_set1_epi8(char(-0x0A - 0x80));
        const __m128i breakLimit = _mm_set1_epi8(char(-0x80 + 4));
        __m128i parts[4];
        for (int part = 0; part < 4; ++part) {
            parts[part] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * part));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(parts[part], quote), _mm_cmpeq_epi8(parts[part], backslash)),
                             _mm_or_si128(_mm_cmpeq_epi8(parts[part], separator),
                                          _mm_cmplt_epi8(_mm_add_epi8(parts[part], shift), breakLimit)));
            masks.special |= quint64(unsigned(_mm_movemask_epi8(special))) << (16 * part);
            masks.nonAscii |= quint64(unsigned(_mm_movemask_epi8(parts[part]))) << (16 * part);
        }
        if (!masks.nonAscii)
            return masks;
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = parts[part];
            __m128i leads;
            if (m_markedLeadCount < 0) {
                // The first bytes have their two top bits set, the second one
                // the top bit of the byte added to itself.
                leads = _mm_and_si128(bytes, _mm_add_epi8(bytes, bytes));
            } else {
                const __m128i high = _mm_set1_epi8(char(0xF0));
                leads = _mm_cmpeq_epi8(_mm_and_si128(bytes, high), high);
                for (int k = 0; k < m_markedLeadCount; ++k)
                    leads = _mm_or_si128(leads, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(m_markedLeads[size_t(k)]))));
            }
            masks.special |= quint64(unsigned(_mm_movemask_epi8(leads))) << (16 * part);
        }
        return masks;
    }
#endif
    const qsizetype count = std::min<qsizetype>(available, 64);
    for (qsizetype i = 0; i < count; ++i) {
        if (marks(s[i]))
            masks.special |= quint64(1) << i;
        if (s[i] >= 0x80)
            masks.nonAscii |= quint64(1) << i;
    }
    return masks;
}

// The literal rule runs on text decoded from m_bytePos on; the bytes stay
// where they are.
void BRTCSVParser::openWindow()
{
    m_text.resize(0);
    m_pos = 0;
    m_fieldBegin = 0;
    m_windowStart = m_windowEnd = m_bytePos;
    extendWindow(64);
}

// Decodes at least `bytes` more bytes into the window, reading when all are
// decoded.
void BRTCSVParser::extendWindow(qsizetype bytes)
{
    if (m_windowEnd == m_bytes.size()) {
        if (m_inputFinal)
            return;
        readNextChunk();
    }
    qsizetype end = std::min(m_bytes.size(), m_windowEnd + std::max<qsizetype>(bytes, 4));
    while (end < m_bytes.size() && (uchar(m_bytes.at(end)) & 0xC0) == 0x80)
        ++end;
    StreamingTextDecoder::appendValidUtf8(m_bytes.constData() + m_windowEnd, end - m_windowEnd, m_text);
    m_windowEnd = end;
}

// Back to the bytes after the character the literal rule took; the part of
// the open field that lies in the window moves into the field.
void BRTCSVParser::closeWindow()
{
    qsizetype bytes = 0;
    const QChar *text = m_text.constData();
    for (qsizetype i = 0; i < m_pos; ++i) {
        const char16_t unit = text[i].unicode();
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : QChar::isSurrogate(unit) ? 2 : 3;
    }
    m_bytePos = m_windowStart + bytes;
    if (m_state == State::InField) {
        m_fieldSpill.append(text + m_fieldBegin, m_pos - m_fieldBegin);
        m_fieldBegin = 0;
    }
    m_text.resize(0);
    m_pos = 0;
    m_windowStart = m_windowEnd = m_bytePos;
}

// A field that begins with a plain one-unit character: what the literal rule
// does for it (begin the line when none is begun, begin the field, keep the
// character), without the general classification.
Q_ALWAYS_INLINE bool BRTCSVParser::beginPlainField()
{
    if (m_pos + 1 >= m_text.size())
        return false;
    const QChar *text = m_text.constData();
    const char16_t unit = text[m_pos].unicode();
    const quint8 classes = m_unitClasses[unit];
    if ((classes & (kStopsOutsideQuotes | kWholeUnit)) != kWholeUnit
        || (m_unitClasses[text[m_pos + 1].unicode()] & kMayJoinPrevious))
        return false;
    if (m_state == State::LineNotBegun) {
        if (unit == u'#')
            return false;
        beginCurrentLine();
        if (m_state == State::Cancelled)
            return true;
    }
    beginCurrentField(m_pos);
    m_previousIsLineBreak = false;
    ++m_pos;
    return true;
}

// Outside quotes with no escape pending: a delimiter or an LF or CR that
// ends the field, done without the general classification.
Q_ALWAYS_INLINE bool BRTCSVParser::finishFieldAtPlainBreak()
{
    const qsizetype size = m_text.size();
    if (m_pos + 1 >= size)
        return false;
    const QChar *text = m_text.constData();
    const char16_t unit = text[m_pos].unicode();
    const qsizetype start = m_pos;
    if (unit == m_delimiterCharacter) {
        if (!(m_unitClasses[unit] & kWholeUnit) || (m_unitClasses[text[m_pos + 1].unicode()] & kMayJoinPrevious))
            return false;
        m_previousIsLineBreak = false;
        m_pos = start + 1;
        finishCurrentField(start);
        return true;
    }
    if ((unit != u'\n' && unit != u'\r') || m_previousIsLineBreak)
        return false;
    m_previousIsLineBreak = true;
    m_pos = (unit == u'\r' && text[start + 1] == u'\n') ? start + 2 : start + 1;
    finishCurrentField(start);
    finishCurrentLine();
    return true;
}

// In a field with no escape pending, plain characters only join the field:
// take a run of them at once. Stops before anything the machine reacts to
// and gives back a last unit that might begin a longer character.
Q_ALWAYS_INLINE bool BRTCSVParser::consumeFieldRun()
{
    const quint8 stops = m_balancedQuotes ? kStopsOutsideQuotes : kStopsInsideQuotes;
    const QChar *text = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype j = skipPrintableAscii(reinterpret_cast<const char16_t *>(text), m_pos, size,
                                     m_balancedQuotes ? m_delimiterCharacter : u'"', m_escapeOrQuote);
    while (j < size) {
        const char16_t unit = text[j].unicode();
        if ((m_unitClasses[unit] & (stops | kWholeUnit)) != kWholeUnit)
            break;
        ++j;
    }
    if (j < size ? (m_unitClasses[text[j].unicode()] & kMayJoinPrevious) : !m_inputFinal)
        --j;
    if (j <= m_pos)
        return false;
    m_previousIsLineBreak = m_unitClasses[text[j - 1].unicode()] & kLineBreak;
    m_pos = j;
    return true;
}

// A comment line is dropped up to its first line break, which is a
// character of its own (it never follows a CR here).
Q_ALWAYS_INLINE bool BRTCSVParser::skipCommentText()
{
    const QChar *text = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype j = m_pos;
    while (j < size && !(m_unitClasses[text[j].unicode()] & kLineBreak))
        ++j;
    if (j == m_pos)
        return false;
    m_previousIsLineBreak = false;
    m_pos = j;
    return true;
}

// The literal rule for the character at m_pos, classified by its first unit.
void BRTCSVParser::processNextCharacter()
{
    const qsizetype end = characterEnd();
    const qsizetype start = m_pos;   // characterEnd() may have compacted the text
    const qsizetype length = end - start;
    // Classified by its first code point: a surrogate pair never matches
    // a delimiter made of one of its halves.
    char32_t c = m_text.at(start).unicode();
    if (QChar::isHighSurrogate(c) && length > 1 && m_text.at(start + 1).isLowSurrogate())
        c = QChar::surrogateToUcs4(char16_t(c), m_text.at(start + 1).unicode());
    const bool isLineBreak = c < 0x10000 && isLineBreak_csv(char16_t(c));
    const bool endsLine = isLineBreak && !m_previousIsLineBreak;
    m_previousIsLineBreak = isLineBreak;
    m_pos = end;

    if (m_state == State::LineNotBegun) {
        if (length == 1 && c == u'#') {
            m_state = State::Comment;
            ++m_commentLineCount;
            return;
        }
        beginCurrentLine();
    }

    switch (m_state) {
    case State::BetweenFields:
        if (c == u'"') {
            beginCurrentField(start);
            m_balancedQuotes = false;
        } else if (c == m_delimiterCharacter) {
            beginCurrentField(start);
            finishCurrentField(start);
        } else if (c == m_escapeOrQuote) {
            beginCurrentField(start);
            m_balancedEscapes = false;
        } else if (endsLine) {
            if (m_balancedQuotes && m_balancedEscapes) {
                beginCurrentField(start);
                finishCurrentField(start);
                finishCurrentLine();
            }
        } else {
            beginCurrentField(start);
        }
        break;
    case State::InField:
        if (c == u'"') {
            if (previousFieldUnitIsQuote(start))
                m_fieldHasQuotePair = true;
            if (!m_balancedEscapes)
                m_balancedEscapes = true;
            else
                m_balancedQuotes = !m_balancedQuotes;
        } else if (c == m_delimiterCharacter) {
            if (!m_balancedEscapes) {
                m_balancedEscapes = true;
            } else if (m_balancedQuotes) {
                finishCurrentField(start);
            }
        } else if (c == m_escapeOrQuote) {
            m_balancedEscapes = !m_balancedEscapes;
        } else if (endsLine) {
            if (m_balancedQuotes && m_balancedEscapes) {
                finishCurrentField(start);
                finishCurrentLine();
            }
        } else if (!m_balancedEscapes) {
            m_balancedEscapes = true;
        }
        break;
    case State::Comment:
        if (endsLine && m_balancedQuotes && m_balancedEscapes)
            m_state = State::LineNotBegun;
        break;
    case State::LineNotBegun:
    case State::Cancelled:
        break;
    }
}

// After the last character: the line in progress is completed, unless the
// delegate cancelled.
void BRTCSVParser::finishOpenLine()
{
    if (m_state == State::InField) {
        finishCurrentField(m_pos);
        finishCurrentLine();
    } else if (m_state == State::BetweenFields) {
        beginCurrentField(m_pos);
        finishCurrentField(m_pos);
        finishCurrentLine();
    }
}

void BRTCSVParser::beginCurrentLine()
{
    ++m_currentLine;
    m_lineHadQuotedField = false;
    m_state = State::BetweenFields;
    if (m_delegate)
        m_delegate->parserDidStartLine(this, m_currentLine);
}

void BRTCSVParser::beginCurrentField(qsizetype at)
{
    m_fieldBegin = at;
    m_fieldSpill.clear();
    m_fieldHasQuotePair = false;
    m_balancedQuotes = true;
    m_balancedEscapes = true;
    if (m_state != State::Cancelled)
        m_state = State::InField;
}

// Line breaks off both ends, then one pair of enclosing quotes, then white
// space when asked, then each doubled quote made single.
void BRTCSVParser::finishCurrentField(qsizetype end)
{
    const QChar *text = m_text.constData() + m_fieldBegin;
    qsizetype length = end - m_fieldBegin;
    if (!m_fieldSpill.isEmpty()) {
        m_fieldSpill.append(text, length);
        text = m_fieldSpill.data();
        length = m_fieldSpill.size();
    }
    const bool spilled = !m_fieldSpill.isEmpty();
    qsizetype b = 0;
    qsizetype e = length;
    trimRange_csv(text, b, e, [this](char16_t unit) { return bool(m_unitClasses[unit] & kLineBreak); });
    if (e > b && text[b] == u'"' && text[e - 1] == u'"') {
        m_lineHadQuotedField = true;
        // A lone quote (an opened, empty quoted stretch) is the empty field.
        if (e - b == 1) {
            b = e;
        } else {
            ++b;
            --e;
        }
    }
    if (m_trimSpaces)
        trimRange_csv(text, b, e, isWhiteSpace_csv);
    if (spilled) {
        // Finished where it lies and handed over as it is: a long field is
        // never copied again.
        m_fieldSpill.truncate(e);
        m_fieldSpill.dropFront(b);
        if (m_fieldHasQuotePair)
            m_fieldSpill.truncate(collapseQuotePairs(m_fieldSpill.units(), m_fieldSpill.size()));
        if (m_state != State::Cancelled)
            m_state = State::BetweenFields;
        if (m_delegate)
            m_delegate->parserDidReadFieldBuffer(this, m_fieldSpill);
        m_fieldSpill.clear();
        return;
    }
    char16_t *out = fieldTextOfSize(e - b);
    std::copy_n(reinterpret_cast<const char16_t *>(text) + b, e - b, out);
    if (m_fieldHasQuotePair)
        m_fieldText.truncate(collapseQuotePairs(out, e - b));
    if (m_state != State::Cancelled)
        m_state = State::BetweenFields;
    sendFieldText();
}

// Whether the unit before `at` belongs to the open field and is a quote:
// only then can the field hold a doubled quote.
bool BRTCSVParser::previousFieldUnitIsQuote(qsizetype at) const
{
    if (at > m_fieldBegin)
        return m_text.at(at - 1) == u'"';
    return !m_fieldSpill.isEmpty() && m_fieldSpill.back() == u'"';
}

void BRTCSVParser::finishCurrentLine()
{
    if (m_state != State::Cancelled)
        m_state = State::LineNotBegun;
    if (m_delegate)
        m_delegate->parserDidEndLine(this, m_currentLine);
}
