// The save that tests kill (WriteHelper.cpp) and what tests need of it: what
// it writes, lines of one character, so that a file cut anywhere shows which
// write it is from; and running it until it reaches a point of the write.
#pragma once

#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/WriteNote.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

inline QByteArray linesOf(qint64 length, char fill)
{
    QByteArray bytes(length, fill);
    for (qint64 at = 99; at < length; at += 100)
        bytes[at] = '\n';
    return bytes;
}

// Writes `contents` to `device` as the table's writer hands them over, in
// pieces of 64 KiB, calling `halfway` once half of them are handed over;
// false when a write or `halfway` fails.
inline bool writeInPieces(QIODevice &device, const QByteArray &contents, const std::function<bool()> &halfway)
{
    constexpr qint64 Piece = 64 << 10;
    const qint64 half = contents.size() / 2;
    for (qint64 at = 0; at < contents.size();) {
        if (at == half && !halfway())
            return false;
        const qint64 size = std::min(Piece, (at < half ? half : contents.size()) - at);
        if (device.write(contents.constData() + at, size) != size)
            return false;
        at += size;
    }
    return true;
}

// The notes in the application's folder of writes to the file `path` leads
// to, whoever holds them: what is left of those writes.
inline QStringList notesOfWritesTo(const QString &path)
{
    const QByteArray location = FileLocation::whereNameLeads(path);
    const QDir folder(InterruptedWrites::folder());
    QStringList notes;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const std::optional<WriteNote> note = WriteNote::fromBytes(file.readAll());
        if (note && note->file == location)
            notes.append(name);
    }
    return notes;
}

#ifdef TABWRIGHT_WRITE_HELPER
#include "tabwright/platform/SafeFileWrite.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <unistd.h>

// The helper writing `length` bytes of lines of `fill` over a file (or
// putting one back), held where it reports `stop` (a step of the write,
// "halfway" or "torn-N"), alive, as a running copy in the middle of a save,
// until it is killed (as kill -9 would), at the latest when this goes.
class StoppedWriter
{
public:
    // False when it did not get there in time.
    bool start(const QString &path, qint64 length, char fill, const QString &stop)
    {
        return start({path, QString::number(length), QString(QLatin1Char(fill)), stop});
    }
    bool start(const QStringList &arguments)
    {
        m_process.start(QStringLiteral(TABWRIGHT_WRITE_HELPER), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QByteArray said;
        const QDeadlineTimer deadline(30000);
        while (!said.contains("stopped") && !deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            said += m_process.readAllStandardOutput();
        }
        return said.contains("stopped");
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    ~StoppedWriter() { kill(); }

private:
    QProcess m_process;
};

#ifdef TW_THREAD_SANITIZER
// The thread sanitizer cannot follow a started process (TestSupport.h), so
// what a kill halfway leaves is made in this process: the write goes on to
// its end while its note, its copy (under a second name) and the file's
// bytes are kept as they stand halfway, and each is then put back so.
inline bool cutOffHalfwayInThisProcess(const QString &path, qint64 length, char fill)
{
    const QByteArray contents = linesOf(length, fill);
    QString notePath;
    QByteArray note, file, copy;
    SafeFileWrite write(path);
    const SafeFileWrite::Outcome outcome = write.write(
        [&](QIODevice &device, Error *) {
            return writeInPieces(device, contents, [&] {
                const QStringList notes = notesOfWritesTo(path);
                notePath = QDir(InterruptedWrites::folder()).filePath(notes.value(0));
                QFile noteFile(notePath);
                if (notes.size() != 1 || !noteFile.open(QIODevice::ReadOnly))
                    return false;
                note = noteFile.readAll();
                copy = WriteNote::fromBytes(note).value_or(WriteNote()).copy;
                QFile written(path);
                if (copy.isEmpty() || ::link(copy.constData(), (copy + '~').constData()) != 0
                    || !written.open(QIODevice::ReadOnly))
                    return false;
                file = written.readAll();
                return true;
            });
        },
        nullptr);
    if (outcome != SafeFileWrite::Outcome::Written || ::rename((copy + '~').constData(), copy.constData()) != 0)
        return false;
    QFile noteFile(notePath);
    // In place, as the kill left it: the file keeps its inode and links.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
    const bool restored = descriptor >= 0 && ::write(descriptor, file.constData(), size_t(file.size())) == file.size();
    if (descriptor >= 0)
        ::close(descriptor);
    return restored && noteFile.open(QIODevice::WriteOnly) && noteFile.write(note) == note.size();
}
#endif

// Runs the helper over `path` and kills it once it reports `stop`; with
// "none" it is left to finish. False when it did neither in time.
inline bool runWriterKilledAt(const QString &path, qint64 length, char fill, const QString &stop)
{
#ifdef TW_THREAD_SANITIZER
    if (stop == QLatin1String("halfway"))
        return cutOffHalfwayInThisProcess(path, length, fill);
#endif
    if (stop == QLatin1String("none")) {
        QProcess writer;
        writer.start(QStringLiteral(TABWRIGHT_WRITE_HELPER),
                     {path, QString::number(length), QString(QLatin1Char(fill)), stop});
        return writer.waitForFinished(30000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
    }
    StoppedWriter writer;
    return writer.start(path, length, fill, stop);
}

// Runs the helper putting back the copy of the interrupted save of `path`
// and kills it once it reports `stop` ("noted" or "part-written"). False
// when it did not get there in time.
inline bool runPutBackKilledAt(const QString &path, const QString &stop)
{
    StoppedWriter putBack;
    return putBack.start({QStringLiteral("--put-back"), path, stop});
}
#endif
