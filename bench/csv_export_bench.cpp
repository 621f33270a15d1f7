// Times the CSV writer on a million generated rows (run by hand):
//   build/bench/csv_export_bench [rows]
#include "BRTCSVExport.h"
#include "StringEncodings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A first argument that is not a number gives 0 rows.
    const qsizetype rowCount = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1'000'000;
    QList<QStringList> rows;
    rows.reserve(rowCount);
    for (qsizetype i = 0; i < rowCount; ++i) {
        // Each row carries inner quotes, an empty field, a semicolon inside a field and a
        // non-ASCII letter. Column three repeats every 977 rows.
        rows.append({QString::number(i), QStringLiteral("Müller"), QStringLiteral("Main Street %1").arg(i % 977),
                     QStringLiteral("said \"hi\""), QString(), QStringLiteral("12.50"), QStringLiteral("x;y"),
                     QStringLiteral("end")});
    }
    QTextStream out(stdout);
    // The same rows are written once per encoding into a fresh in-memory buffer. The size is
    // printed in whole MiB, rounded down by integer division.
    for (StringEncoding encoding : {StringEncodings::UTF8, StringEncodings::UTF16, StringEncodings::WindowsCP1252}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        BRTCSVExport writer(&buffer);
        writer.setEncoding(encoding);
        QElapsedTimer timer;
        timer.start();
        Error error;
        const bool ok = writer.writeRows(rows, &error);
        out << StringEncodings::displayName(encoding) << ": " << (ok ? "ok" : "failed") << ", "
            << buffer.size() / (1024 * 1024) << " MiB in " << timer.elapsed() << " ms\n";
    }
    return 0;
}
