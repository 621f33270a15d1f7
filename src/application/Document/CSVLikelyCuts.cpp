#include "tabwright/application/Document/CSVLikelyCuts.h"

#include "tabwright/platform/PosixFile.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace CSVLikelyCuts {

namespace {

// How many delimiters the line [begin, end) (its line feed not included)
// holds, or -1 when it tells more of the state after its line feed than
// the state before the line: a quote or a backslash in it, or a line not
// ended by its line feed. That needs a last character that is no line
// break (one CR before the line feed is part of it) and no escape: a
// printable ASCII one or a tab.
int delimitersInPlainLine(const uchar *begin, const uchar *end, uchar delimiter)
{
    if (end > begin && end[-1] == '\r')
        --end;
    if (end == begin)
        return -1;
    const uchar last = end[-1];
    if (last != '\t' && (last < 0x20 || last >= 0x7F))
        return -1;
    int delimiters = 0;
    for (const uchar *at = begin; at < end; ++at) {
        if (*at == '"' || *at == '\\')
            return -1;
        delimiters += *at == delimiter;
    }
    return delimiters;
}

// The place right after the first line feed in bytes [0, size), themselves
// at `offset` in the file, that ends a plain line followed by another with
// as many delimiters (one at least: lines of a quoted note seldom hold the
// same number), or -1. The text before the first line feed is part of a
// line begun earlier.
qint64 likelyCutIn(const uchar *data, qint64 size, qint64 offset, uchar delimiter)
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
        const int delimiters = delimitersInPlainLine(lineStart, lineFeed, delimiter);
        if (delimiters > 0 && delimiters == previous)
            return offset + (lineStart - data);
        previous = delimiters;
        lineStart = lineFeed + 1;
    }
    return -1;
}

} // namespace

qint64 likelyCutFrom(QByteArrayView bytes, qint64 from, char delimiter)
{
    const qint64 begin = std::clamp<qint64>(from, 0, bytes.size());
    const qint64 end = std::min<qint64>(bytes.size(), begin + kLookAhead);
    return likelyCutIn(reinterpret_cast<const uchar *>(bytes.data()) + begin, end - begin, begin, uchar(delimiter));
}

std::optional<std::vector<qint64>> likelyCutsInFile(const QString &path, int pieces, char delimiter)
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
        const qint64 cut = likelyCutIn(reinterpret_cast<const uchar *>(window.constData()), end - begin, begin, uchar(delimiter));
        if (cut > 0 && cut < size)
            cuts.push_back(cut);
    }
    return cuts;
}

} // namespace CSVLikelyCuts
