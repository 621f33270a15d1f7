// The save that tests kill (WriteHelper.cpp) and what tests need of it: what
// it writes, lines of one character, so that a file cut anywhere shows which
// write it is from; and running it until it reaches a point of the write.
#pragma once

#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/WriteNote.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

inline QByteArray linesOf(qint64 length, char fill)
{
    QByteArray bytes(length, fill);
    for (qint64 at = 99; at < length; at += 100)
        bytes[at] = '\n';
    return bytes;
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

// Runs the helper over `path` and kills it once it reports `stop`; with
// "none" it is left to finish. False when it did neither in time.
inline bool runWriterKilledAt(const QString &path, qint64 length, char fill, const QString &stop)
{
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
