#include "tabwright/platform/DescriptorWriteDevice.h"

#include "tabwright/platform/PosixFile.h"

DescriptorWriteDevice::DescriptorWriteDevice(int descriptor, Observer beforeWrite)
    : m_descriptor(descriptor), m_beforeWrite(std::move(beforeWrite))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 DescriptorWriteDevice::writeData(const char *data, qint64 length)
{
    if (m_beforeWrite)
        m_beforeWrite(m_written, data, length);
    int error = 0;
    if (!PosixFile::writeAll(m_descriptor, data, length, m_written, &error)) {
        m_failure = error;
        setErrorString(qt_error_string(error));
        return -1;
    }
    m_written += length;
    return length;
}
