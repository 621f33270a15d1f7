/*
 * Splits a byte range into blocks, cut at each BlockSize multiple and at one extra offset, and
 * hashes each block. Digests come from a memory buffer or from a file read through BlockReader,
 * which reads up to 1 MiB at a time. Callers can skip the digests before a block boundary, or find
 * how far a file still matches stored digests. All of these walk the blocks through forEachBlock,
 * so they all cut blocks the same way.
 */
#include "tabwright/platform/BlockDigests.h"

#include "tabwright/platform/ContentDigest.h"
#include "tabwright/platform/PosixFile.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <vector>

using namespace tabwright;

namespace tabwright {

using BlockDigests::DigestSize;

namespace {

constexpr qint64 ReadSize = 1 << 20;

quint64 digestOf(const char *data, qint64 size)
{
    ContentDigest digest;
    digest.add(data, size);
    return digest.value();
}

void appendDigest(QByteArray *digests, quint64 value)
{
    char bytes[DigestSize];
    qToLittleEndian(value, bytes);
    digests->append(bytes, DigestSize);
}

// The bytes of a file read a large piece at a time, handed out block by
// block: blocks never cross a multiple of BlockSize, nor so the pieces.
class BlockReader
{
public:
    explicit BlockReader(int descriptor) : m_descriptor(descriptor) {}

    // The bytes of [start, end), which must be one block; null when the file
    // has fewer (`error()` then says why, or is 0 at its end).
    const char *block(qint64 start, qint64 end, qint64 readUpTo)
    {
        if (start < m_start || end > m_start + qint64(m_bytes.size())) {
            // The piece runs to the 256th block boundary past start's block, capped at readUpTo.
            // For example, start 5000 gives (1 + 256) × 4096 = 1052672. The max with end makes
            // sure the requested block is always covered.
            const qint64 pieceEnd = std::min(readUpTo, (start / BlockSize + ReadSize / BlockSize) * BlockSize);
            m_start = start;
            m_bytes.resize(size_t(std::max(pieceEnd, end) - start));
            // The buffer is cut down to the count readAt returns, so a short read leaves fewer
            // bytes than the piece asked for.
            m_bytes.resize(size_t(PosixFile::readAt(m_descriptor, m_bytes.data(), qint64(m_bytes.size()), start,
                                                    &m_error)));
        }
        // Null when the bytes read stop before `end`.
        return end <= m_start + qint64(m_bytes.size()) ? m_bytes.data() + (start - m_start) : nullptr;
    }
    int error() const { return m_error; }

private:
    static constexpr qint64 BlockSize = BlockDigests::BlockSize;
    int m_descriptor;
    qint64 m_start = 0;
    std::vector<char> m_bytes;
    int m_error = 0;
};

} // namespace

bool BlockDigests::forEachBlock(qint64 from, qint64 to, qint64 alsoAt,
                                const std::function<bool(qint64 start, qint64 end)> &block)
{
    for (qint64 start = from; start < to;) {
        // For example, from 1000, to 10000 and alsoAt 5000 give [1000,4096), [4096,5000),
        // [5000,8192) and [8192,10000).
        qint64 end = std::min(to, (start / BlockSize + 1) * BlockSize);
        // alsoAt cuts only when it falls strictly inside a block, so it never yields an empty
        // block.
        if (alsoAt > start && alsoAt < end)
            end = alsoAt;
        if (!block(start, end))
            return false;
        start = end;
    }
    return true;
}

QByteArray BlockDigests::ofBytes(const char *data, qint64 from, qint64 size)
{
    QByteArray digests;
    // alsoAt is the range's end, so only BlockSize multiples cut the blocks.
    forEachBlock(from, from + size, from + size, [&](qint64 start, qint64 end) {
        appendDigest(&digests, digestOf(data + (start - from), end - start));
        return true;
    });
    return digests;
}

bool BlockDigests::ofFile(int descriptor, qint64 from, qint64 to, qint64 alsoAt, QByteArray *digests, int *error)
{
    digests->clear();
    BlockReader reader(descriptor);
    const bool whole = forEachBlock(from, to, alsoAt, [&](qint64 start, qint64 end) {
        const char *bytes = reader.block(start, end, to);
        if (bytes)
            appendDigest(digests, digestOf(bytes, end - start));
        return bytes != nullptr;
    });
    if (!whole)
        *error = reader.error() != 0 ? reader.error() : EIO;
    return whole;
}

std::optional<QByteArray> BlockDigests::fromBlockAt(const QByteArray &digests, qint64 from, qint64 alsoAt, qint64 start)
{
    // `start` must be a cut point: from, alsoAt or a BlockSize multiple.
    if (start != from && start != alsoAt && start % BlockSize != 0)
        return std::nullopt;
    qint64 blocks = 0;
    // Counts the blocks before `start`, cut exactly as the digests were, to find how many digests
    // to skip.
    forEachBlock(from, start, alsoAt, [&blocks](qint64, qint64) {
        ++blocks;
        return true;
    });
    if (blocks * DigestSize > digests.size())
        return std::nullopt;
    return digests.mid(blocks * DigestSize);
}

qint64 BlockDigests::endOfMatchingBlocks(int descriptor, qint64 fileSize, qint64 from, qint64 to, qint64 alsoAt,
                                         const QByteArray &digests)
{
    BlockReader reader(descriptor);
    qint64 matched = from;
    qint64 index = 0;
    forEachBlock(from, to, alsoAt, [&](qint64 start, qint64 end) {
        // Stops at a block that would run past the file or that has no digest left.
        if (end > fileSize || (index + 1) * DigestSize > digests.size())
            return false;
        // Reads never go beyond the file or the range.
        const char *bytes = reader.block(start, end, std::min(to, fileSize));
        if (!bytes
            || digestOf(bytes, end - start) != qFromLittleEndian<quint64>(digests.constData() + index * DigestSize))
            return false;
        matched = end;
        ++index;
        return true;
    });
    return matched;
}

} // namespace tabwright
