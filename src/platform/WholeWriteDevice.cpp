/*
 * Forwards each write to the target, looping over partial writes until every byte is taken or the
 * target fails.
 */
#include "tabwright/platform/WholeWriteDevice.h"

namespace tabwright {

WholeWriteDevice::WholeWriteDevice(QIODevice *target) : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 WholeWriteDevice::writeData(const char *data, qint64 length)
{
    // Counted before writing, so a write that fails still adds to requestedBytes().
    m_requested += length;
    qint64 written = 0;
    while (written < length) {
        const qint64 step = m_target->write(data + written, length - written);
        // A zero step makes no progress, so it fails like an error, carrying the target's reason.
        if (step <= 0) {
            setErrorString(m_target->errorString());
            return -1;
        }
        written += step;
    }
    return written;
}

} // namespace tabwright
