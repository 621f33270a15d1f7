// Shared by the benchmarks: the generated test file (rows x 10 fields, about
// 92 bytes per row of UTF-8 with quoted fields, line breaks inside quotes and
// non-ASCII text) and the process's resident memory.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace BenchSupport {

// Peak and current resident memory in MB, from /proc.
inline std::pair<double, double> residentMemoryMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    double peak = 0;
    double current = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            peak = std::stod(line.substr(6)) / 1024.0;
        else if (line.rfind("VmRSS:", 0) == 0)
            current = std::stod(line.substr(6)) / 1024.0;
    }
    return {peak, current};
}

// Writes the file in batches, so generating it costs little memory; answers
// its size, or -1 when it cannot be written.
inline qint64 generateFile(const QString &path, int rows)
{
    static const char *const fields[] = {
        "12345", "Anna", "\"Smith, John\"", "2026-12-14", "Müller", "\"line one\nline two\"",
        "São Paulo", "3.14159", "東京都", "\"say \"\"hi\"\"\"", "naïve café", "ok", "\"\"",
        "zürich", "42", "\"a,b,c\"", "Ελλάδα", "true", "x",
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    QByteArray batch;
    unsigned seed = 12345;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 10; ++column) {
            seed = seed * 1103515245u + 12345u;
            if (column)
                batch += ',';
            batch += fields[(seed >> 16) % std::size(fields)];
            if (column == 0)
                batch += QByteArray::number(row);
        }
        batch += '\n';
        if (batch.size() > (1 << 20)) {
            file.write(batch);
            batch.clear();
        }
    }
    file.write(batch);
    return file.size();
}

} // namespace BenchSupport
