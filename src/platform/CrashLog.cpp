/*
 * Records fatal signals in a crash file. installHandler does all the allocating work up front: it
 * formats the file path and the header into static buffers, loads the unwinder, sets the alternate
 * stack and registers handleCrash. handleCrash then uses only open/write/backtrace on those
 * buffers. It writes the header, the signal's number and name and the frames, and then raises the
 * signal again. The folder functions only build paths from the standard data location and the
 * bundle name.
 */
#include "tabwright/platform/CrashLog.h"

#include "tabwright/platform/InfoDictionary.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace tabwright {

namespace {

// installHandler registers exactly these signals, and signalName names each of them.
constexpr int HandledSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler writes, prepared while it is still safe to allocate.
char crashFilePath[4096];
// A header longer than this buffer is cut to its length at install.
char header[2048];
size_t headerLength = 0;
// SA_ONSTACK runs the handler here, so it can still run when the crash came from an exhausted
// thread stack.
alignas(16) char alternateStack[64 * 1024];

const char *signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// write() may write only part of the text, so it is called again on the rest; on an error or a
// zero write it gives up, since a handler has nothing else it can do.
void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void writeText(int fd, const char *text)
{
    writeAll(fd, text, std::strlen(text));
}

// Builds the digits from the end of a local buffer with no allocation or formatting library.
// Signal 11 gives '1', then '1', and writes "11".
void writeNumber(int fd, long value)
{
    char digits[24];
    int i = sizeof digits;
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0UL - unsigned(value) : unsigned(value);
    do {
        digits[--i] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude && i > 1);
    if (negative)
        digits[--i] = '-';
    writeAll(fd, digits + i, sizeof digits - size_t(i));
}

void handleCrash(int signal)
{
    // If the file cannot be opened, nothing is written, but the signal is still raised below. A
    // newly created file gets mode 0600.
    const int fd = ::open(crashFilePath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeAll(fd, header, headerLength);
        writeText(fd, "Crashed with signal ");
        writeNumber(fd, signal);
        writeText(fd, " (");
        writeText(fd, signalName(signal));
        writeText(fd, ")\n\nBacktrace:\n");
        void *frames[128];
        // At most 128 frames; backtrace_symbols_fd writes them straight to the file without
        // allocating a symbol array.
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    // The handler was reset on entry: the signal now ends the process as usual.
    ::raise(signal);
}

} // namespace

QString CrashLog::diagnosticsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/')
        + InfoDictionary::stringForKey(InfoDictionary::BundleName);
}

QString CrashLog::crashReportsFolder()
{
    return diagnosticsFolder() + QStringLiteral("/CrashReports");
}

QString CrashLog::crashFileName(const QString &executable, const QDateTime &launchTime, qint64 pid)
{
    // The first arg() fills %1 and %2 in one pass, and the pid then fills %3.
    return QStringLiteral("%1_%2_%3.crash").arg(executable, launchTime.toString(QStringLiteral("yyyy-MM-dd-HHmmss"))).arg(pid);
}

void CrashLog::installHandler(const QString &folder)
{
    QDir().mkpath(folder);
    const QDateTime launch = QDateTime::currentDateTime();
    const QString executable = InfoDictionary::executableName();
    // encodeName gives the 8-bit file-system form that open() in the handler needs.
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(crashFileName(executable, launch, ::getpid())));
    // The four strings go in one arg() call, so a '%' inside one of them is not taken as a later
    // placeholder.
    const QByteArray text = QStringLiteral("Process: %1 [%2]\nVersion: %3 (%4)\nLaunch Time: %5\nOS Version: %6\n")
                                .arg(executable)
                                .arg(::getpid())
                                .arg(InfoDictionary::stringForKey(InfoDictionary::BundleShortVersionString),
                                     InfoDictionary::stringForKey(InfoDictionary::BundleVersion),
                                     launch.toString(Qt::ISODate), QSysInfo::prettyProductName())
                                .toUtf8();
    // qstrncpy always ends with a NUL; a path that does not fit is cut short.
    qstrncpy(crashFilePath, path.constData(), sizeof crashFilePath);
    headerLength = std::min(size_t(text.size()), sizeof header);
    std::memcpy(header, text.constData(), headerLength);

    // Loads the unwinder now: the first backtrace() may allocate.
    void *warmUp[4];
    ::backtrace(warmUp, 4);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_handler = handleCrash;
    // SA_RESETHAND puts back the default action on entry, so the raise() at the end, or a second
    // fault inside the handler, ends the process.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : HandledSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace tabwright
