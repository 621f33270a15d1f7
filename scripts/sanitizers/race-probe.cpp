// Races written to be found: each must be reported by the thread sanitizer
// with the test programs' filter for Qt's own races linked in
// (scripts/sanitize.sh --tsan builds and runs every case before the suites).
//
//   race-probe --list   the cases, one a line: the name, then the frame
//                       its report must show, where there is one
//   race-probe CASE     runs one case
//
// Every case races on memory of ours, or with our own code, where Qt's code
// makes one or both of the accesses. A race wholly inside Qt cannot be
// written here: the probe's threads and whatever they allocate are its own.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryFile>
#include <QThreadPool>

#include <sys/mman.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr int rounds = 200;
constexpr qsizetype blockSize = 4096;

// Starts `first` and `second` on two threads at once.
template<typename First, typename Second>
void race(First first, Second second)
{
    std::atomic<int> ready{0};
    auto start = [&ready] {
        ++ready;
        while (ready.load() < 2) {
        }
    };
    std::thread one([&] { start(); first(); });
    std::thread two([&] { start(); second(); });
    one.join();
    two.join();
}

// A buffer of ours written on one thread while Qt's QByteArray::append
// copies it on another.
int bufferOfOursCopiedByQt(int, char **)
{
    std::vector<char> buffer(blockSize, 'a');
    QByteArray copy;
    race(
        [&] {
            for (int round = 0; round < rounds; ++round)
                for (std::size_t i = 0; i < buffer.size(); i += 64)
                    buffer[i] = char('a' + round % 26);
        },
        [&] {
            for (int round = 0; round < rounds; ++round) {
                copy.clear();
                copy.append(buffer.data(), qsizetype(buffer.size()));
            }
        });
    return copy.size() == blockSize ? 0 : 1;
}

// A block our code maps (as the row arena is), read into by QFile::read on
// one thread while another copies it into a QByteArray: both accesses are
// Qt's, and the report names no heap block.
int mappedBlockReadAndCopied(int, char **)
{
    QTemporaryFile file;
    if (!file.open() || file.write(QByteArray(blockSize, 'm')) != blockSize || !file.flush())
        return 1;
    void *mapped = mmap(nullptr, blockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return 1;
    char *block = static_cast<char *>(mapped);
    QFile reader(file.fileName());
    if (!reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 1;
    QByteArray copy;
    race(
        [&] {
            for (int round = 0; round < rounds; ++round) {
                reader.seek(0);
                reader.read(block, blockSize);
            }
        },
        [&] {
            for (int round = 0; round < rounds; ++round)
                copy = QByteArray(block, blockSize);
        });
    munmap(mapped, blockSize);
    return copy.size() == blockSize ? 0 : 1;
}

// One QString changed with setNum on one thread and copied on another. The
// copies are kept a while, so that setNum mostly finds the text shared and
// makes a new one, which the next copy takes up. The threads may miss each
// other: three tries.
int stringChangedWhileCopied(int, char **)
{
    QString number = QStringLiteral("0");
    std::optional<QString> copies[4]; // made by the copy constructor, inline in our code
    qsizetype total = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        race(
            [&] {
                for (int round = 0; round < 500 * rounds; ++round)
                    number.setNum(round * 1000003);
            },
            [&] {
                for (int round = 0; round < 500 * rounds; ++round) {
                    total += copies[round % 4].emplace(number).size();
                }
            });
    }
    return total > 0 ? 0 : 1;
}

// A QByteArray one thread of ours grows (Qt moves its block, freeing the
// old one) after another copied from its data, with nothing ordering the
// two: the report names no block, and Qt makes both accesses.
int bytesFreedAfterAnUnorderedCopy(int, char **)
{
    QByteArray bytes(blockSize, 'f');
    const char *data = bytes.constData();
    QByteArray copy;
    // Relaxed: the flag orders nothing the sanitizer could take for a lock.
    std::atomic<bool> copied{false};
    race(
        [&] {
            copy = QByteArray(data, blockSize);
            copied.store(true, std::memory_order_relaxed);
        },
        [&] {
            while (!copied.load(std::memory_order_relaxed)) {
            }
            bytes.reserve(4 * blockSize);
        });
    return copy.size() == blockSize ? 0 : 1;
}

// Emits what it filled.
class Filler : public QObject
{
    Q_OBJECT

signals:
    void filled(const QByteArray &bytes);
};

// A worker fills a QByteArray and emits QByteArray::fromRawData of it to the
// main thread, queued, while it fills it again; the main thread copies what
// it was handed.
int rawDataHandedOverWhileRefilled(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    Filler filler;
    QObject receiver;
    QByteArray received;
    // Relaxed: the counts order nothing the sanitizer could take for a lock.
    std::atomic<int> copied{0};
    std::atomic<bool> done{false};
    QObject::connect(
        &filler, &Filler::filled, &receiver,
        [&](const QByteArray &bytes) {
            received = QByteArray(bytes.constData(), bytes.size());
            copied.fetch_add(1, std::memory_order_relaxed);
        },
        Qt::QueuedConnection);
    QByteArray buffer;
    std::thread worker([&] {
        buffer = QByteArray(blockSize, '\0');
        const auto fill = [&buffer](int round) {
            buffer.replace(0, blockSize, QByteArray(blockSize, char('a' + round % 26)));
        };
        for (int round = 0; round < rounds; ++round) {
            fill(round);
            emit filler.filled(QByteArray::fromRawData(buffer.constData(), buffer.size()));
        }
        // Fills on while the main thread copies the last ones.
        for (int round = 0; copied.load(std::memory_order_relaxed) < rounds; ++round)
            fill(round);
        done.store(true, std::memory_order_relaxed);
    });
    while (!done.load(std::memory_order_relaxed))
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    worker.join();
    return received.size() == blockSize ? 0 : 1;
}

} // namespace

// Outside the unnamed namespace, so that a report's frame reads as the name.
int writtenArray[64];

static int sumOfWrittenArray()
{
    int sum = 0;
    for (int value : writtenArray)
        sum += value;
    return sum;
}

static int firstByteOf(const QImage &image)
{
    return image.constBits()[0];
}

namespace {

// A thread of ours writes our global array, then renames a QObject (Qt
// emits objectNameChanged, which nobody listens to); the main thread reads
// the array in a queued call posted before the thread started. No emit
// orders the write with that call.
int arrayWrittenThenObjectRenamed(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QObject named;
    int sum = -1;
    QMetaObject::invokeMethod(&application, [&sum] { sum = sumOfWrittenArray(); }, Qt::QueuedConnection);
    // Relaxed: the flag orders nothing the sanitizer could take for a lock.
    std::atomic<bool> renamed{false};
    std::thread writer([&] {
        for (int &value : writtenArray)
            value = 1;
        named.setObjectName(QStringLiteral("written"));
        renamed.store(true, std::memory_order_relaxed);
    });
    while (!renamed.load(std::memory_order_relaxed))
        std::this_thread::yield();
    QCoreApplication::processEvents();
    writer.join();
    return sum >= 0 ? 0 : 1;
}

// A picture made and painted by Qt on a job of ours on Qt's global pool
// (QtConcurrent::run's thread), handed to the main thread through a
// relaxed pointer, which orders nothing.
class PaintedOnThePool
{
public:
    PaintedOnThePool()
    {
        QThreadPool::globalInstance()->start([this] {
            auto *image = new QImage(64, 64, QImage::Format_ARGB32);
            QPainter painter(image);
            painter.fillRect(image->rect(), Qt::red);
            painter.end();
            painted.store(image, std::memory_order_relaxed);
        });
    }
    ~PaintedOnThePool()
    {
        QThreadPool::globalInstance()->waitForDone();
        delete painted.load(std::memory_order_relaxed);
    }
    const QImage *image() const { return painted.load(std::memory_order_relaxed); }

private:
    std::atomic<QImage *> painted{nullptr};
};

// Reads the first byte of the picture in a timer's event, once it is there.
class PictureTimer : public QObject
{
public:
    explicit PictureTimer(const PaintedOnThePool &pool) : pool(pool) { startTimer(1); }
    int firstByte = -1;

protected:
    void timerEvent(QTimerEvent *) override
    {
        if (const QImage *image = pool.image(); image && firstByte < 0) {
            firstByte = firstByteOf(*image);
            QCoreApplication::quit();
        }
    }

private:
    const PaintedOnThePool &pool;
};

int pictureFromThePoolReadOnATimer(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    PaintedOnThePool pool;
    PictureTimer timer(pool);
    QCoreApplication::exec();
    return timer.firstByte >= 0 ? 0 : 1;
}

// The same picture read in a queued functor, posted again until it is there.
int pictureFromThePoolReadInAQueuedCall(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    PaintedOnThePool pool;
    int firstByte = -1;
    std::function<void()> look = [&] {
        if (const QImage *image = pool.image()) {
            firstByte = firstByteOf(*image);
            QCoreApplication::quit();
        } else {
            QMetaObject::invokeMethod(&application, look, Qt::QueuedConnection);
        }
    };
    QMetaObject::invokeMethod(&application, look, Qt::QueuedConnection);
    QCoreApplication::exec();
    return firstByte >= 0 ? 0 : 1;
}

struct Case
{
    const char *name;
    int (*run)(int, char **);
    // A frame of one racing access, where the case may also show other
    // races (a queued call shows Qt's hand-over of its event).
    const char *frame;
};

constexpr Case cases[] = {
    {"buffer-of-ours-copied-by-qt", bufferOfOursCopiedByQt, ""},
    {"mapped-block-read-and-copied", mappedBlockReadAndCopied, "QFSFileEngine::read"},
    {"string-changed-while-copied", stringChangedWhileCopied, ""},
    {"raw-data-handed-over-while-refilled", rawDataHandedOverWhileRefilled, "QByteArray::replace"},
    {"bytes-freed-after-an-unordered-copy", bytesFreedAfterAnUnorderedCopy, "QArrayData::reallocateUnaligned"},
    {"array-written-then-object-renamed", arrayWrittenThenObjectRenamed, "sumOfWrittenArray"},
    {"picture-from-the-pool-read-on-a-timer", pictureFromThePoolReadOnATimer, "firstByteOf"},
    {"picture-from-the-pool-read-in-a-queued-call", pictureFromThePoolReadInAQueuedCall, "firstByteOf"},
};

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case &probe : cases)
            std::printf("%s %s\n", probe.name, probe.frame);
        return 0;
    }
    for (const Case &probe : cases)
        if (argc == 2 && std::strcmp(argv[1], probe.name) == 0)
            return probe.run(argc, argv);
    std::fprintf(stderr, "usage: %s --list | CASE\n", argv[0]);
    return 2;
}

#include "race-probe.moc"
