// Shared by the benchmarks: the generated test file (rows x 10 fields, about
// 114 bytes per row of UTF-8, mostly plain ASCII as exports have it, with
// quoted fields holding the delimiter, line breaks and doubled quotes, and
// non-ASCII text) and the process's resident memory.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

namespace BenchSupport {

// `phrase` repeated and cut to `size` characters: a sample text.
inline QString repeatedText(const QString &phrase, qsizetype size)
{
    QString text;
    while (text.size() < size)
        text += phrase;
    text.truncate(size);
    return text;
}

// Peak and current resident memory in MB, from /proc.
// The fastest of `runs` runs of `work`, in milliseconds.
inline double bestMilliseconds(const std::function<void()> &work, int runs = 20)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

// CPU time this thread has spent, in milliseconds: what work costs however
// busy the machine is with other work.
inline double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU time of the whole process (every thread, user and system), in
// seconds: what an open on several threads costs in all.
inline std::pair<double, double> processUserAndSystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

inline double processCpuSeconds()
{
    const auto [user, system] = processUserAndSystemSeconds();
    return user + system;
}

// `runs` runs of `work` in thread CPU milliseconds, fastest first; `prepare`,
// when given, runs untimed before each run.
inline std::vector<double> sortedThreadCpuRuns(const std::function<void()> &work, int runs = 20,
                                               const std::function<void()> &prepare = {})
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        const double start = threadCpuMilliseconds();
        work();
        times.push_back(threadCpuMilliseconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times;
}

// The fastest of `runs` runs in thread CPU time.
inline double bestThreadCpuMilliseconds(const std::function<void()> &work, int runs = 20)
{
    return sortedThreadCpuRuns(work, runs).front();
}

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

// Field texts with their weights: mostly plain ASCII as exports have it,
// with quoted fields holding the delimiter, line breaks and doubled quotes,
// and non-ASCII names.
struct SampleField
{
    const char *text;
    int weight;
};
inline const SampleField kFields[] = {
    {"4711", 8}, {"1234.56", 8}, {"2026-12-14", 8}, {"Anna", 6}, {"Smith", 6},
    {"anna.smith@example.com", 6}, {"AB-12345-X", 6}, {"true", 4}, {"Customer since 2019", 5},
    {"Main Street 12", 5}, {"", 3}, {"Delivered to the back door as requested", 4},
    {"\"Smith, John\"", 6}, {"\"12,5\"", 4}, {"\"line one\nline two\"", 3}, {"\"say \"\"hi\"\"\"", 2},
    {"Müller", 3}, {"São Paulo", 3}, {"Zürich", 2}, {"東京都", 2}, {"Ελλάδα", 1}, {"naïve café", 2},
};

inline const char *pickField(unsigned random)
{
    int total = 0;
    for (const SampleField &field : kFields)
        total += field.weight;
    int pick = int(random % unsigned(total));
    for (const SampleField &field : kFields) {
        if (pick < field.weight)
            return field.text;
        pick -= field.weight;
    }
    return "";
}

// Writes rows x 10 fields made by `field(row, column, random)` in batches,
// so generating costs little memory; answers the size, or -1 when the file
// cannot be written.
template<typename MakeField>
qint64 writeGeneratedFile(const QString &path, int rows, MakeField field)
{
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
            batch += field(row, column, seed >> 16);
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

inline qint64 generateFile(const QString &path, int rows)
{
    return writeGeneratedFile(path, rows, [](int row, int column, unsigned random) {
        return column == 0 ? QByteArray::number(row) : QByteArray(pickField(random));
    });
}

// Rows of ten plain ASCII fields without quotes or non-ASCII text, about
// the size of the generated file: the reader's best case.
inline qint64 generatePlainAsciiFile(const QString &path, int rows)
{
    return writeGeneratedFile(path, rows, [](int, int, unsigned random) {
        QByteArray text = pickField(random);
        text.replace('"', "");
        text.replace('\n', ' ');
        if (text.contains(',') || std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
            text = "plain";
        return text;
    });
}

// Rows of ten fields of Greek, Chinese and Cyrillic words (one or two a
// field, spaces between them), without quotes: text beyond ASCII as most
// of the world's files hold it.
inline const char *const kNonAsciiWords[] = {
    "Αθήνα", "θάλασσα", "ελευθερία", "Ελλάδα", "πόλη", "ουρανός", "φίλος", "καλημέρα",
    "東京都", "北京", "上海市", "数据", "表格", "学生", "中华人民共和国", "图书馆",
    "Москва", "Россия", "улица", "книга", "привет", "работа", "Санкт-Петербург", "университет",
};

inline qint64 generateNonAsciiFile(const QString &path, int rows)
{
    return writeGeneratedFile(path, rows, [](int, int, unsigned random) {
        constexpr unsigned wordCount = sizeof kNonAsciiWords / sizeof *kNonAsciiWords;
        QByteArray text;
        const unsigned words = 1 + random % 2;
        for (unsigned word = 0; word < words; ++word) {
            if (word)
                text += ' ';
            random = random * 1103515245u + 12345u;
            text += kNonAsciiWords[(random >> 16) % wordCount];
        }
        return text;
    });
}

// A file given on the command line is used as it is; otherwise the generated
// one is written. Answers its size, or -1 when it cannot be written.
inline qint64 existingOrGeneratedFile(const QString &path, int rows)
{
    return QFile::exists(path) ? QFile(path).size() : generateFile(path, rows);
}

// The command line's [rows [file]]: the file (generated in `folder` when no
// path is given, or when the one given does not exist) and its row count.
// The path is empty when the file cannot be written.
inline std::pair<QString, int> benchFile(int argc, char **argv, const QString &folder)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString path = argc > 2 ? QString::fromLocal8Bit(argv[2]) : folder + QStringLiteral("/bench.csv");
    return {existingOrGeneratedFile(path, rows) < 0 ? QString() : path, rows};
}

} // namespace BenchSupport
