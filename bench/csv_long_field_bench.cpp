// The memory a file of one very long field costs: a file of one line holding
// a single field of the given size (2048 MB by default) is opened as a
// document and shown in its window, in a process of its own; printed are the
// seconds and the peak resident memory over the file's size. Three shapes: a
// plain field, a quoted one with doubled quotes inside, and a line of a few
// short fields around the long one. Run by hand on a release build (it
// needs memory of about three times the size):
//   QT_QPA_PLATFORM=offscreen ./build/bench/csv_long_field_bench [MB [folder]]
// The file is written to the folder (/tmp by default) and removed after.
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "BenchChild.h"
#include "BenchDocument.h"
#include "BenchSupport.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace tabwright;

namespace {

// `megabytes` of the field in the given shape, written a megabyte at a time.
bool writeFile(const QString &path, qint64 megabytes, const QByteArray &shape)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const bool quoted = shape == "quoted";
    if (shape == "among")
        file.write("first,second,");
    if (quoted)
        file.write("\"");
    QByteArray block(1 << 20, 'x');
    if (quoted) {
        for (qsizetype i = 0; i + 1 < block.size(); i += 4096)
            block[i] = block[i + 1] = '"';
    }
    for (qint64 i = 0; i < megabytes; ++i) {
        if (file.write(block) != block.size())
            return false;
    }
    if (quoted)
        file.write("\"");
    if (shape == "among")
        file.write(",last");
    file.write("\n");
    return true;
}

int measure(const QString &path)
{
    const double before = BenchSupport::residentMemoryMB().second;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<CSVDocument> document = BenchSupport::openGeneratedFile(path);
    if (!document || document->rowArrays().isEmpty()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    window->show();
    QCoreApplication::processEvents();
    window->repaint();
    const double seconds = clock.nsecsElapsed() / 1e9;
    qsizetype longest = 0;
    for (qsizetype i = 0; i < document->rowArrays().first()->size(); ++i)
        longest = std::max(longest, document->rowArrays().first()->at(i).size());
    std::printf("%.2f %.1f %.1f %lld\n", seconds, before, BenchSupport::residentMemoryMB().first,
                (long long)longest);
    return 0;
}

// Each shape opened in a process of its own.
int measureShapes(int argc, char **argv)
{
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 2048;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/tmp");
    const QString path = folder + QStringLiteral("/long-field.csv");
    for (const char *shape : {"plain", "quoted", "among"}) {
        if (!writeFile(path, megabytes, shape)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const double fileMB = QFile(path).size() / 1048576.0;
        const QString self = QString::fromLocal8Bit(argv[0]);
        const auto removeFile = qScopeGuard([&path] { QFile::remove(path); });
        const QList<QByteArray> fields =
            BenchSupport::childFigures(BenchSupport::runChild(self, {QStringLiteral("--measure"), path}), 4, self);
        const double peakGrowth = fields[2].toDouble() - fields[1].toDouble();
        std::printf("%-7s %7.0f MB: %6.2f s, peak resident memory %7.0f MB over the start, %.2f x the file "
                    "(longest field %lld characters)\n",
                    shape, fileMB, fields[0].toDouble(), peakGrowth, peakGrowth / fileMB,
                    fields[3].toLongLong());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc > 2 && QByteArray(argv[1]) == "--measure") {
        QApplication app(argc, argv);
        registerApplicationDefaults();
        registerCellColorPreferenceDefaults();
        CSVRulesManager::initialize();
        return measure(QString::fromLocal8Bit(argv[2]));
    }
    return BenchSupport::reportingChildFailures([&] { return measureShapes(argc, argv); });
}

