// Times the entity conversions over a 10 MB text and the launch crash check
// over a folder of 100 crash logs (with a 5 MB log and console log, of which
// only the last megabyte is read).
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTCrashReporter.h"
#include "tabwright/FoundationExtensions/Strings/BRTMutableStringExtension.h"
#include "tabwright/FoundationExtensions/Strings/BRTNSStringExtension.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace tabwright;

namespace {
// CPU time of this thread in ms: what the work costs, whatever else runs.
double cpuMilliseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Converts seconds and nanoseconds to milliseconds: for example, 2 s and 500,000 ns give 2000
    // + 0.5 = 2000.5 ms.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // Points the config home at the temporary folder before QApplication starts, so the defaults
    // written below land there and not in the user's own settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QString text;
    // Mixes the markup characters <, >, ", & and ' with non-ASCII UTF-8 sequences, so every
    // conversion has characters to replace.
    const QString piece = QString::fromUtf8("Caf\xC3\xA9 <b>\"A & B\"</b> \xE2\x82\xAC 5 it's \xF0\x9F\x98\x80\n");
    // Appends whole pieces until the text reaches 10 × 1024 × 1024 UTF-16 units; the total may
    // overshoot by less than one piece.
    while (text.size() < 10 * 1024 * 1024)
        text += piece;
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuMilliseconds();
    // Prints the wall time since the timer's last restart and the CPU time since the previous lap,
    // then moves the CPU mark forward.
    const auto lap = [&](const char *what) {
        const double now = cpuMilliseconds();
        std::printf("%s: %lld ms wall, %.0f ms CPU\n", what, qlonglong(timer.restart()), now - cpu);
        cpu = now;
    };
    const QString html = BRTNSStringExtension::stringByConvertCharactersToHTML(text);
    lap("HTML entities of 10 M units");
    const QString xml = BRTNSStringExtension::stringByConvertCharactersToXML(text);
    lap("XML entities");
    const QString back = BRTNSStringExtension::stringByConvertXMLToChars(xml);
    // Compares the decoded text with the original to show whether the XML conversion round-trips
    // exactly.
    lap(back == text ? "XML entities back (round trip exact)" : "XML entities back (round trip BROKEN)");

    const QString folder = home.path() + "/CrashReports";
    QDir().mkpath(folder);
    const QByteArray big(5 * 1024 * 1024, 'x');
    for (int i = 0; i < 100; ++i) {
        // File names run from bench_000 to bench_099, zero-padded to three digits so they sort as
        // text in numeric order.
        QFile file(QStringLiteral("%1/bench_%2.crash").arg(folder).arg(i, 3, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        // Only the last file is large: 5 MB of filler, then a separator and a short final report
        // after it.
        file.write(i == 99 ? big + "\n\n**********\n\nlast report" : QByteArray("report"));
    }
    QFile log(home.path() + "/console.log");
    log.open(QIODevice::WriteOnly);
    log.write(big + "\nbench[1]: line\n");
    log.close();
    BRTCrashReporter::setSearchLocation({folder, home.path() + "/console.log", QStringLiteral("bench")});
    UserDefaults::standardUserDefaults()->setDoubleForKey(4e9, BRTCrashReporter::LastCrashReportDateKey); // nothing to ask
    // Restarts the timer after the files are written, so only the crash check itself is timed.
    timer.restart();
    BRTCrashReporter::checkForCrash();
    const qint64 check = timer.nsecsElapsed();
    timer.restart();
    // Reads the last crash report and the console log together; the printed size is their combined
    // length.
    const QString report = BRTCrashReporter::lastCrashReport() + BRTCrashReporter::consoleLog();
    std::printf("launch check over 100 crash logs: %.2f ms; report and log read: %.2f ms (%lld units)\n",
                check / 1e6, timer.nsecsElapsed() / 1e6, qlonglong(report.size()));
    return 0;
}
