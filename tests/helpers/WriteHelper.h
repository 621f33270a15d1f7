// The save that tests kill (WriteHelper.cpp) and what tests need of it: what
// it writes, lines of one character, so that a file cut anywhere shows which
// write it is from; and running it until it reaches a point of the write.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>

inline QByteArray linesOf(qint64 length, char fill)
{
    QByteArray bytes(length, fill);
    for (qint64 at = 99; at < length; at += 100)
        bytes[at] = '\n';
    return bytes;
}

#ifdef TABWRIGHT_WRITE_HELPER
// Runs the helper, writing `length` bytes of lines of `fill` over `path`,
// and kills it (as kill -9 would) once it reports `stop`; with "none" it is
// left to finish. False when it did neither in time.
inline bool runWriterKilledAt(const QString &path, qint64 length, char fill, const QString &stop)
{
    QProcess writer;
    writer.start(QStringLiteral(TABWRIGHT_WRITE_HELPER),
                 {path, QString::number(length), QString(QLatin1Char(fill)), stop});
    if (!writer.waitForStarted(10000))
        return false;
    if (stop == QLatin1String("none"))
        return writer.waitForFinished(30000) && writer.exitCode() == 0;
    QByteArray said;
    const QDeadlineTimer deadline(30000);
    while (!said.contains("stopped") && !deadline.hasExpired() && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(100);
        said += writer.readAllStandardOutput();
    }
    writer.kill();
    writer.waitForFinished(10000);
    return said.contains("stopped");
}
#endif
