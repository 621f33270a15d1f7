#include "tabwright/application/Document/CSVLikelyCuts.h"

#include "tabwright/platform/PosixFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace CSVLikelyCuts {

namespace {

// The end of the quoted field whose opening quote is at `quote`: right
// after its closing quote (doubled quotes stand for one), or null when the
// line ends first or holds an escape (`escape`, the quote when nothing
// escapes).
const uchar *quotedFieldEnd(const uchar *quote, const uchar *end, uchar escape)
{
    for (const uchar *at = quote + 1; at < end; ++at) {
        if (*at == escape && escape != '"')
            return nullptr;
        if (*at == '"') {
            if (at + 1 < end && at[1] == '"')
                ++at;
            else
                return at + 1;
        }
    }
    return nullptr;
}

// How many delimiters stand between the fields of the line [begin, end)
// (its line feed not included), or -1 when the line is not tidy. A tidy
// line leaves the state after its line feed as it was before the line,
// should no quoted stretch be open there: no escape, every quote in a
// field quoted whole (a quote right after the line's start or a delimiter,
// the closing one right before a delimiter or the line's end), and a last
// character that ends no escape and is no line break (one CR before the
// line feed is part of it): a printable ASCII one or a tab.
int delimitersInTidyLine(const uchar *begin, const uchar *end, uchar delimiter, uchar escape)
{
    if (end > begin && end[-1] == '\r')
        --end;
    if (end == begin)
        return -1;
    const uchar last = end[-1];
    if (last != '\t' && (last < 0x20 || last >= 0x7F))
        return -1;
    int delimiters = 0;
    bool atFieldStart = true;
    for (const uchar *at = begin; at < end;) {
        if (*at == escape && escape != '"')
            return -1;
        if (*at == '"') {
            if (!atFieldStart)
                return -1;
            at = quotedFieldEnd(at, end, escape);
            if (!at || (at < end && *at != delimiter))
                return -1;
            atFieldStart = false;
            continue;
        }
        atFieldStart = *at == delimiter;
        delimiters += atFieldStart;
        ++at;
    }
    return delimiters;
}

// The place right after the first line feed in bytes [0, size), themselves
// at `offset` in the file, that ends a tidy line followed by another with
// as many delimiters (one at least: lines of a quoted note seldom hold the
// same number), or -1. The text before the first line feed is part of a
// line begun earlier.
qint64 likelyCutIn(const uchar *data, qint64 size, qint64 offset, uchar delimiter, uchar escape)
{
    const uchar *end = data + size;
    const auto nextLineFeed = [end](const uchar *from) {
        const void *found = std::memchr(from, '\n', size_t(end - from));
        return found ? static_cast<const uchar *>(found) : nullptr;
    };
    const uchar *first = nextLineFeed(data);
    if (!first)
        return -1;
    const uchar *lineStart = first + 1;
    int previous = -1;
    for (const uchar *lineFeed = nextLineFeed(lineStart); lineFeed; lineFeed = nextLineFeed(lineStart)) {
        const int delimiters = delimitersInTidyLine(lineStart, lineFeed, delimiter, escape);
        if (delimiters > 0 && delimiters == previous)
            return offset + (lineStart - data);
        previous = delimiters;
        lineStart = lineFeed + 1;
    }
    return -1;
}

} // namespace

// The byte that escapes the one after it, or the quote when none does.
uchar escapeOf(bool backslashEscapes)
{
    return backslashEscapes ? '\\' : '"';
}

qint64 likelyCutFrom(QByteArrayView bytes, qint64 from, char delimiter, bool backslashEscapes)
{
    const qint64 begin = std::clamp<qint64>(from, 0, bytes.size());
    const qint64 end = std::min<qint64>(bytes.size(), begin + kLookAhead);
    return likelyCutIn(reinterpret_cast<const uchar *>(bytes.data()) + begin, end - begin, begin, uchar(delimiter),
                       escapeOf(backslashEscapes));
}

std::optional<std::vector<qint64>> likelyCutsInFile(const QString &path, int pieces, char delimiter,
                                                    bool backslashEscapes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.isSequential())
        return std::nullopt;
    const qint64 size = file.size();
    std::vector<qint64> cuts;
    QByteArray window;
    for (int k = 1; k < pieces; ++k) {
        const qint64 begin = std::max<qint64>(size * k / pieces, cuts.empty() ? 0 : cuts.back());
        const qint64 end = std::min(size, begin + kLookAhead);
        if (begin >= end)
            break;
        window.resize(end - begin);
        int error = 0;
        if (PosixFile::readAt(file.handle(), window.data(), end - begin, begin, &error) != end - begin)
            return std::nullopt;
        const auto *bytes = reinterpret_cast<const uchar *>(window.constData());
        const qint64 cut = likelyCutIn(bytes, end - begin, begin, uchar(delimiter), escapeOf(backslashEscapes));
        if (cut > 0 && cut < size)
            cuts.push_back(cut);
    }
    return cuts;
}

} // namespace CSVLikelyCuts
