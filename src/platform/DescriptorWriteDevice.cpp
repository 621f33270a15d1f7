/*
 * Writes each piece to the descriptor at the offset m_written, which only grows after a successful
 * write, and asks the observer first when one is given. With an observer, small writes collect
 * until they reach GatherSize (4096 bytes); writeGathered() must be called after the last write to
 * send the rest. A failure stores its errno (EIO when refused) and an error string.
 */
#include "tabwright/platform/DescriptorWriteDevice.h"

#include "tabwright/platform/PosixFile.h"

#include <cerrno>

namespace tabwright {

namespace {

// A block: what a record costs stays small beside what it announces.
constexpr qint64 GatherSize = 4 << 10;

} // namespace

DescriptorWriteDevice::DescriptorWriteDevice(int descriptor, Observer beforeWrite)
    : m_descriptor(descriptor), m_beforeWrite(std::move(beforeWrite))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool DescriptorWriteDevice::writeThrough(const char *data, qint64 length)
{
    if (m_beforeWrite) {
        QString reason;
        if (!m_beforeWrite(m_written, data, length, &reason)) {
            m_failure = EIO;
            setErrorString(reason);
            return false;
        }
    }
    int error = 0;
    if (!PosixFile::writeAll(m_descriptor, data, length, m_written, &error)) {
        m_failure = error;
        setErrorString(qt_error_string(error));
        return false;
    }
    m_written += length;
    return true;
}

bool DescriptorWriteDevice::writeGathered()
{
    if (m_gathered.empty())
        return true;
    const bool written = writeThrough(m_gathered.data(), qint64(m_gathered.size()));
    // Cleared even on failure, so failed bytes are never sent twice.
    m_gathered.clear();
    return written;
}

qint64 DescriptorWriteDevice::writeData(const char *data, qint64 length)
{
    // A large write skips gathering only when nothing waits, so bytes keep their order on disk.
    if (!m_beforeWrite || (m_gathered.empty() && length >= GatherSize))
        return writeThrough(data, length) ? length : -1;
    m_gathered.insert(m_gathered.end(), data, data + length);
    if (qint64(m_gathered.size()) >= GatherSize && !writeGathered())
        return -1;
    return length;
}

} // namespace tabwright
