// A write-only device that counts what it is given and keeps nothing: the
// benchmarks time a writer apart from where its bytes go.
#pragma once

#include <QIODevice>

namespace BenchSupport {

class NullDevice : public QIODevice
{
public:
    NullDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    qint64 bytes = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 length) override
    {
        bytes += length;
        return length;
    }
};

} // namespace BenchSupport
