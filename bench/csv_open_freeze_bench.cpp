// Whether opening a large file holds the window up: the longest wait of the
// event loop (nothing drawn, no Cancel answered) while a file is opened and
// its window shown, and how long Cancel in the progress window takes to end a
// read. Three cases: a large file of rows x 10 fields (10,000,000 rows, about
// 1.1 GB, by default), a file of one line of empty fields (5,000,000 by
// default) and Cancel pressed at several moments of the large file's read.
// Each case runs in a process of its own, so that what one leaves in memory
// does not slow the next. Run by hand on a release build:
//   QT_QPA_PLATFORM=offscreen ./build/bench/csv_open_freeze_bench [rows [fields [folder]]]
// A file already in the folder is used as it is. With --cold, the large
// file's pages are dropped from the cache before each open and each cancel,
// as at the first open after a start. --cancel-at 1000,3000,5000,8000 (the
// default) names the moments of Cancel, in ms after the open began.
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindow.h"
#include "BenchChild.h"
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Window/CSVTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace tabwright;

namespace {

// The longest gap between two turns of the event loop in each stage (a gap
// counts for the stage it ends in). A 5 ms timer turns as long as the loop
// runs.
class StallWatch
{
public:
    StallWatch()
    {
        m_clock.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { note(); });
        m_timer.start(5);
    }
    void setStage(const char *stage)
    {
        note();
        m_stages.push_back({stage, 0});
    }
    void note()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (!m_stages.empty())
            m_stages.back().second = std::max(m_stages.back().second, (now - m_last) / 1e6);
        m_last = now;
    }
    void report()
    {
        note();
        for (const auto &[stage, longest] : m_stages)
            std::printf("  longest wait of the event loop %-28s %8.1f ms\n", stage, longest);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<std::pair<const char *, double>> m_stages;
};

void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Opens the file and shows its window as the application does, watching
// the event loop all the while.
int openAndShow(const QString &path)
{
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    watch.setStage("reading the file:");
    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    if (!document) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    const double read = clock.nsecsElapsed() / 1e6;
    watch.setStage("making the window:");
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    window->resize(1200, 800);
    watch.setStage("showing the window:");
    window->show();
    QCoreApplication::processEvents();
    window->repaint();
    watch.setStage("after showing it:");
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("  %lld rows x %lld columns; read %.1f ms, shown after %.1f ms in all\n",
                (long long)document->rowArrays().size(), (long long)document->numberOfColumns(), read,
                (clock.nsecsElapsed() / 1e6) - 300);
    // The table's row header takes the rows in steps after the window shows.
    watch.setStage("until the table holds all rows:");
    QElapsedTimer steps;
    steps.start();
    while (window->tableView()->verticalHeader()->count() < document->rowArrays().size() && steps.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("  the table held all rows %.1f ms after the settling\n", steps.nsecsElapsed() / 1e6);
    watch.report();
    std::printf("  peak resident memory %.0f MB\n", BenchSupport::residentMemoryMB().first);
    return 0;
}

// Presses Cancel once the progress window is up and `after` ms of the read
// have passed; prints how long the read took to end from there.
int cancelAfter(const QString &path, int after)
{
    StallWatch watch;
    QElapsedTimer clock;
    clock.start();
    qint64 pressed = -1;
    QTimer presser;
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (clock.elapsed() < after)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<BRTProgressWindow *>(widget);
            if (progress && progress->isVisible() && progress->cancelButton()->isEnabled()) {
                presser.stop();
                pressed = clock.nsecsElapsed();
                progress->cancelButton()->click();
                return;
            }
        }
    });
    presser.start(2);
    watch.setStage("reading the file:");
    const std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    const qint64 ended = clock.nsecsElapsed();
    watch.setStage("after the read:");
    if (pressed < 0) {
        std::printf("  Cancel at %5d ms: the read ended first (%.1f ms)\n", after, ended / 1e6);
        return 0;
    }
    std::printf("  Cancel at %5.0f ms: the read ended %7.1f ms later%s\n", pressed / 1e6, (ended - pressed) / 1e6,
                document ? " (but the document opened)" : "");
    watch.report();
    return 0;
}

QString writeLineOfEmptyFields(const QString &path, int fields)
{
    if (QFile::exists(path))
        return path;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QByteArray(fields - 1, ','));
    file.write("\n");
    return path;
}

// Each case prints its own figures, as they come.
void runChild(const char *self, const QStringList &arguments)
{
    BenchSupport::runChild(QString::fromLocal8Bit(self), arguments, true);
}

int compare(int argc, char **argv)
{
    bool cold = false;
    QStringList positional;
    std::vector<int> cancelMoments{1000, 3000, 5000, 8000};
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--cold") {
            cold = true;
        } else if (QByteArray(argv[i]) == "--cancel-at" && i + 1 < argc) {
            cancelMoments.clear();
            for (const QByteArray &moment : QByteArray(argv[++i]).split(','))
                cancelMoments.push_back(moment.toInt());
        } else
            positional << QString::fromLocal8Bit(argv[i]);
    }
    const int rows = positional.size() > 0 ? positional[0].toInt() : 10000000;
    const int fields = positional.size() > 1 ? positional[1].toInt() : 5000000;
    const QString folder = positional.size() > 2 ? positional[2] : QStringLiteral("/tmp");
    const QString large = folder + QStringLiteral("/freeze-rows-%1.csv").arg(rows);
    const QString wide = folder + QStringLiteral("/freeze-fields-%1.csv").arg(fields);
    if ((!QFile::exists(large) && BenchSupport::generateFile(large, rows) < 0)
        || writeLineOfEmptyFields(wide, fields).isEmpty()) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(folder));
        return 1;
    }
    const QString temperature = cold ? QStringLiteral("cold") : QStringLiteral("warm");

    std::printf("%d rows x 10 fields (%.0f MB), %s cache:\n", rows, QFileInfo(large).size() / 1e6,
                qPrintable(temperature));
    runChild(argv[0], {QStringLiteral("--open"), large, QStringLiteral("0"), temperature});
    std::printf("one line of %d empty fields:\n", fields);
    runChild(argv[0], {QStringLiteral("--open"), wide, QStringLiteral("0")});
    std::printf("Cancel during the read of the %d rows, %s cache:\n", rows, qPrintable(temperature));
    for (const int after : cancelMoments)
        runChild(argv[0], {QStringLiteral("--cancel"), large, QString::number(after), temperature});
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc > 2 && (QByteArray(argv[1]) == "--open" || QByteArray(argv[1]) == "--cancel")) {
        QApplication app(argc, argv);
        registerApplicationDefaults();
        registerCellColorPreferenceDefaults();
        CSVRulesManager::initialize();
        const QString path = QString::fromLocal8Bit(argv[2]);
        if (argc > 4 && QByteArray(argv[4]) == "cold")
            dropFromCache(path);
        return QByteArray(argv[1]) == "--open" ? openAndShow(path) : cancelAfter(path, std::atoi(argv[3]));
    }
    return BenchSupport::reportingChildFailures([&] { return compare(argc, argv); });
}
