// The open assistant's preview of a 100 MB file whose second field opens a
// quote that is never closed: only the file's head is read and parsed,
// whatever follows. Prints the best of 20 previews in wall time (reading
// included). Run by hand on a release build: ./build/bench/open_preview_bench
#include "BenchSupport.h"
#include "tabwright/application/OpenAssistant/CSVPreviewReader.h"
#include "tabwright/application/OpenAssistant/CSVPreviewSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace tabwright;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("unclosed-quote.csv"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("id,text\n1,\"never closed ");
        const QByteArray block = QByteArray(1 << 20, 'x') + ",\r\n";
        for (int megabyte = 0; megabyte < 100; ++megabyte)
            file.write(block);
    }
    qsizetype rows = 0;
    const double best = BenchSupport::bestMilliseconds([&] {
        rows = CSVPreviewReader::readPreview(CSVPreviewSource(path), {}).rows.size();
    });
    std::printf("preview of a 100 MB file with an unclosed quote: %.2f ms (best of 20), %lld rows\n", best,
                static_cast<long long>(rows));
    return 0;
}
