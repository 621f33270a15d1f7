// Benchmarks that run each measurement in a process of their own: running
// such a child and reading what it printed. A child that fails (it exits
// with another status than 0, crashes, or prints something else than the
// figures asked for) ends the benchmark with an exception that names the
// child and its reason, so that no failed run ever reads as a figure of 0.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

namespace BenchSupport {

class ChildFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ChildOutput
{
    QByteArray standardOutput;   // empty when it was forwarded
    QByteArray standardError;
};

// Runs `program` with `arguments` and answers what it wrote (its standard
// output goes straight to ours, as it comes, when `forwardOutput`). Its
// standard error is the reason given should it fail, and is otherwise
// passed on to ours once it ended (when `passErrorsOn`).
inline ChildOutput runChildKeepingErrors(const QString &program, const QStringList &arguments,
                                         bool forwardOutput = false, bool passErrorsOn = true)
{
    QProcess child;
    child.setProcessChannelMode(forwardOutput ? QProcess::ForwardedOutputChannel : QProcess::SeparateChannels);
    child.start(program, arguments);
    const QString command = QStringLiteral("%1 %2").arg(program, arguments.join(u' '));
    if (!child.waitForStarted(-1))
        throw ChildFailed(QStringLiteral("%1: cannot start: %2").arg(command, child.errorString()).toStdString());
    child.waitForFinished(-1);
    ChildOutput output{child.readAllStandardOutput(), child.readAllStandardError()};
    const QString errors = QString::fromLocal8Bit(output.standardError.right(2000));
    if (child.exitStatus() == QProcess::CrashExit)
        throw ChildFailed(QStringLiteral("%1: crashed\n%2").arg(command, errors).toStdString());
    if (child.exitCode() != 0)
        throw ChildFailed(
            QStringLiteral("%1: exit status %2\n%3").arg(command).arg(child.exitCode()).arg(errors).toStdString());
    if (passErrorsOn)
        std::fwrite(output.standardError.constData(), 1, size_t(output.standardError.size()), stderr);
    return output;
}

inline QByteArray runChild(const QString &program, const QStringList &arguments, bool forwardOutput = false)
{
    return runChildKeepingErrors(program, arguments, forwardOutput).standardOutput;
}

// The same child run under valgrind's callgrind, which counts the
// instructions of every thread (the machine's own counters are often out
// of reach, in virtual machines say): its output and that count. Some fifty
// times slower than the child alone.
inline std::pair<QByteArray, qint64> runChildCountingInstructions(const QString &program, const QStringList &arguments)
{
    const ChildOutput output = runChildKeepingErrors(
        QStringLiteral("valgrind"),
        QStringList{QStringLiteral("--tool=callgrind"), QStringLiteral("--callgrind-out-file=/dev/null"), program}
            + arguments,
        false, false);
    const qsizetype at = output.standardError.lastIndexOf("Collected : ");
    if (at < 0)
        throw ChildFailed(QStringLiteral("%1 under callgrind: no instruction count").arg(program).toStdString());
    const qsizetype from = at + qsizetype(sizeof "Collected : ") - 1;
    const qsizetype end = output.standardError.indexOf('\n', from);
    return {output.standardOutput, output.standardError.mid(from, end - from).trimmed().toLongLong()};
}

// The child's output as `count` words separated by spaces, or a failure
// that quotes it.
inline QList<QByteArray> childFigures(const QByteArray &output, qsizetype count, const QString &program)
{
    const QList<QByteArray> words = output.trimmed().split(' ');
    if (words.size() != count)
        throw ChildFailed(QStringLiteral("%1: printed \"%2\", not %3 figures")
                              .arg(program, QString::fromLocal8Bit(output.trimmed()))
                              .arg(count)
                              .toStdString());
    return words;
}

// Runs `benchmark` (main's work) and turns a failed child into a message
// on standard error and exit status 1, after every object of the benchmark
// (a load it started, say) has been let go.
template<typename Benchmark>
int reportingChildFailures(Benchmark &&benchmark)
{
    try {
        return benchmark();
    } catch (const ChildFailed &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "a measuring process failed: %s\n", failure.what());
        return 1;
    }
}

} // namespace BenchSupport
