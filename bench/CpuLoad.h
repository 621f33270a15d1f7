// A load on every core for benchmarks that measure work beside one: CPU
// workers of stress-ng, started when made and stopped when it goes, so that
// no run leaves them behind. The load average, to say what else ran.
#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <cstdio>

namespace BenchSupport {

class CpuLoad
{
public:
    // `workers` CPU workers (none: no load) for at most `seconds`, should
    // the benchmark not live to stop them. isRunning() tells whether they
    // could be started (stress-ng is installed by scripts/packages.sh).
    CpuLoad(int workers, int seconds)
    {
        if (workers <= 0)
            return;
        const QString program = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        if (program.isEmpty()) {
            std::fprintf(stderr, "stress-ng is not installed (scripts/packages.sh installs it)\n");
            return;
        }
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, {QStringLiteral("--cpu"), QString::number(workers), QStringLiteral("--timeout"),
                                   QStringLiteral("%1s").arg(seconds), QStringLiteral("--quiet")});
        if (!m_process.waitForStarted())
            return;
        // The workers take a moment to start and spread over the cores.
        QThread::msleep(1500);
        m_running = m_process.state() == QProcess::Running;
    }
    ~CpuLoad()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate(); // stress-ng stops its workers on SIGTERM
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    CpuLoad(const CpuLoad &) = delete;
    CpuLoad &operator=(const CpuLoad &) = delete;

    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

// The first three fields of /proc/loadavg: the load over 1, 5 and 15 minutes.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? QString::fromLatin1(fields[0] + ' ' + fields[1] + ' ' + fields[2]) : QStringLiteral("?");
}

} // namespace BenchSupport
