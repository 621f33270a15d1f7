// A write-only device over another that hands every write on until all of it
// is written or the target fails. A file on a full disk first takes part of a
// write without an error, which leaves a writer that gives up at a short write
// with "Unknown error"; going on draws the real cause ("No space left on
// device") from the target, which this device then reports as its own.
// It also counts every byte it was asked to write, so that what reached the
// file can be compared with what the writer meant to write, even when the
// writer overlooked a failure.
#pragma once

#include <QIODevice>

namespace tabwright {

class WholeWriteDevice : public QIODevice
{
public:
    // Opens itself write-only and unbuffered over `target`, which must be
    // open for writing and outlive it.
    explicit WholeWriteDevice(QIODevice *target);

    bool isSequential() const override { return true; }
    // Bytes asked to be written, failed writes included.
    qint64 requestedBytes() const { return m_requested; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    QIODevice *m_target;
    qint64 m_requested = 0;
};

} // namespace tabwright
