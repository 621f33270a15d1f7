// A write-only device over another that hands every write on until all of it
// is written or the target fails. A file on a full disk first takes part of a
// write without an error, which leaves a writer that gives up at a short write
// with "Unknown error"; going on draws the real cause ("No space left on
// device") from the target, which this device then reports as its own.
#pragma once

#include <QIODevice>

class WholeWriteDevice : public QIODevice
{
public:
    // Opens itself write-only and unbuffered over `target`, which must be
    // open for writing and outlive it.
    explicit WholeWriteDevice(QIODevice *target);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    QIODevice *m_target;
};
