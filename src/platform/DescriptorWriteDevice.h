// A write-only device over a file open at a descriptor: each write goes to
// the file at the device's position through PosixFile, which keeps the
// system's cause when it fails, and is told first to an observer when one
// is given (a write in place notes what it is about to write), which may
// refuse it. Writes told to an observer are gathered to a good size first,
// as each costs it a record; writeGathered() writes what is left. The
// descriptor stays the caller's.
#pragma once

#include <QIODevice>
#include <QString>

#include <functional>
#include <vector>

namespace tabwright {

class DescriptorWriteDevice : public QIODevice
{
public:
    // False with `*reason` set when the write must not go on.
    using Observer = std::function<bool(qint64 offset, const char *data, qint64 size, QString *reason)>;

    // Opens itself write-only and unbuffered, writing from the file's start.
    explicit DescriptorWriteDevice(int descriptor, Observer beforeWrite = {});

    bool isSequential() const override { return true; }
    int descriptor() const { return m_descriptor; }
    // Writes what was gathered; false when that fails.
    bool writeGathered();
    // Bytes that reached the file.
    qint64 written() const { return m_written; }
    // The system's error number of the last failed write (or refused one);
    // 0 when none failed.
    int failure() const { return m_failure; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override;

private:
    bool writeThrough(const char *data, qint64 length);

    int m_descriptor;
    Observer m_beforeWrite;
    std::vector<char> m_gathered;
    qint64 m_written = 0;
    int m_failure = 0;
};

} // namespace tabwright
