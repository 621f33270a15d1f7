/*
 * Turns SIGTERM and SIGHUP into the received signal. The constructor makes a nonblocking pipe,
 * watches its read end with a socket notifier and installs a handler that writes each signal's
 * number as one byte to the write end. readPipe then drains the pipe in the event loop. The write
 * end lives in a file-scope variable because the handler can reach no object, and its -1 also
 * marks that no instance holds the handlers.
 */
#include "tabwright/platform/TerminationSignals.h"

#include "tabwright/platform/ProgrammerError.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tabwright {

namespace {

// The pipe's write end, for the handler; -1 while no object lives.
volatile sig_atomic_t writeEnd = -1;

// Runs in signal context, so it only calls write and puts errno back for the code the signal
// interrupted.
void forwardSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe drops the byte: a signal is waiting to be read already.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd, &number, 1);
    errno = savedErrno;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    // SA_RESTART makes system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : TerminationSignals::handledSignals())
        ::sigaction(signal, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (writeEnd != -1)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("only one TerminationSignals may exist at a time"));
    int ends[2];
    // O_NONBLOCK keeps the handler from blocking on a full pipe and lets readPipe's loop end at an
    // empty one; O_CLOEXEC keeps both ends out of child processes.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning().noquote() << QStringLiteral("ERROR: no pipe for SIGTERM and SIGHUP (%1); they end the application at once")
                                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_readEnd = ends[0];
    writeEnd = ends[1];
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    setHandler(forwardSignal);
}

TerminationSignals::~TerminationSignals()
{
    // Negative when the constructor made no pipe; no handler was installed in that case.
    if (m_readEnd < 0)
        return;
    // The handler goes before the pipe it writes to.
    setHandler(SIG_DFL);
    ::close(writeEnd);
    writeEnd = -1;
    ::close(m_readEnd);
}

QList<int> TerminationSignals::handledSignals()
{
    return {SIGTERM, SIGHUP};
}

void TerminationSignals::readPipe()
{
    unsigned char numbers[16];
    // Only the newest byte counts, so a SIGTERM followed quickly by a SIGHUP reports only the
    // SIGHUP. The loop reads until read answers 0 or fails without EINTR (an empty nonblocking
    // pipe), so one notification drains everything.
    int last = 0;
    for (;;) {
        const ssize_t count = ::read(m_readEnd, numbers, sizeof numbers);
        if (count > 0) {
            last = numbers[count - 1];
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    // Zero means nothing was read, so no signal is emitted.
    if (last != 0)
        emit received(last);
}

} // namespace tabwright
