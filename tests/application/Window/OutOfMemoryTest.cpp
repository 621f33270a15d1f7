// Running out of memory while reading a file or running a command stops that
// work with a clear alert; the application goes on with its documents.
#include "tabwright/application/Window/CSVDocumentWindow.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVParser.h"
#include "tabwright/FoundationExtensions/CSV/BRTCSVTextBuffer.h"
#include "tabwright/BRTAppKit/BRTProgressWindowController/BRTProgressWindowController.h"
#include "tabwright/application/Document/CSVBulkMemory.h"
#include "tabwright/application/Document/CSVPieceRowList.h"
#include "tabwright/application/Document/CSVReadProgress.h"
#include "tabwright/application/Document/CSVRow.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/platform/CheckedReserve.h"
#include "ProcessMemory.h"
#include "tabwright/platform/StringEncodings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <list>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace tabwright;

namespace {

std::unique_ptr<CSVDocument> openCommaSeparated(const QString &path, Error *error)
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    return CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, error);
}

// 48 MB of rows "1,2": small rows cost far more in memory than in the file.
constexpr qsizetype kManyRows = (48 << 20) / 4;
QString writeManySmallRows()
{
    QByteArray rows;
    rows.reserve(kManyRows * 4);
    while (rows.size() < kManyRows * 4)
        rows += "1,2\n";
    return TestSupport::writeScratchFile(QStringLiteral("rows.csv"), rows);
}

// Calls `takeSome` until it fails three times in a row; what it took stays
// taken. `afterFailure` tells it that the last call failed.
void takeAllMemory(const std::function<void(bool afterFailure)> &takeSome)
{
    bool failed = false;
    for (int failures = 0; failures < 3;) {
        try {
            takeSome(failed);
            failed = false;
            failures = 0;
        } catch (const std::bad_alloc &) {
            failed = true;
            ++failures;
        }
    }
}

// A large gradient drawn into `image` (made beforehand, as a window's
// backing store is), which Qt's raster engine splits over the threads of
// its pool and waits for: whether it was drawn.
bool drawsAGradient(QImage &image)
{
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    const QColor nearTheEnd = image.pixelColor(image.width() / 2, image.height() - 10);
    return nearTheEnd.alpha() == 255 && nearTheEnd.blue() > 200 && nearTheEnd.red() < 50;
}

bool startsAThread()
{
    static std::atomic<bool> ran;
    ran = false;
    QThread *thread = QThread::create([] { ran = true; });
    thread->start();
    if (!thread->wait(TestSupport::kWaitMilliseconds))
        return false; // left as it is: the child ends
    delete thread;
    return ran;
}

// Waits for a step of the child; one that never comes ends the child with a
// message, which the test shows.
void awaitStep(std::future<void> step, const char *what)
{
    if (step.wait_for(std::chrono::milliseconds(TestSupport::kLongWaitMilliseconds)) == std::future_status::ready)
        return;
    std::fprintf(stderr, "%s did not come within %d ms\n", what, TestSupport::kLongWaitMilliseconds);
    std::_Exit(2);
}

// Runs `fill` on a thread of its own, as long work runs, which holds what
// it took while the interface thread runs `check`: its answer. The thread is
// made first, then `before` runs, then `fill`, which calls `whileHeld` once
// it has taken what it can.
using Fill = std::function<void(const std::function<void()> &whileHeld)>;
bool checkWhileHeld(const std::function<void()> &before, const Fill &fill, const std::function<bool()> &check)
{
    std::promise<void> ready;
    std::promise<void> filled;
    std::promise<void> checked;
    std::thread work([&] {
        awaitStep(ready.get_future(), "the go-ahead to fill");
        fill([&] {
            filled.set_value();
            awaitStep(checked.get_future(), "the end of the check");
        });
    });
    before();
    ready.set_value();
    awaitStep(filled.get_future(), "the end of the fill");
    const bool passed = check();
    checked.set_value();
    work.join();
    return passed;
}

// In a child of its own, with `headroomBytes` of address space left:
// whether the interface thread draws (and, with `newThread`, starts a
// thread) while `fill` holds what it could take after `before`. A drawing
// that waits for ever ends the child instead of the test run (the bound is
// far above any real wait, and below the watchdog's limit of one test).
void expectTheInterfaceDrawsWhileHeld(size_t headroomBytes, const std::function<void()> &before, const Fill &fill,
                                      bool newThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(2 * TestSupport::kLongWaitMilliseconds / 1000);
            ProcessMemory::limitAddressSpace(headroomBytes);
            QImage image(1000, 800, QImage::Format_ARGB32_Premultiplied);
            const bool draws = !image.isNull() && checkWhileHeld(before, fill, [&] {
                return (!newThread || startsAThread()) && drawsAGradient(image);
            });
            std::_Exit(draws ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The default stack of a new thread.
size_t threadStackBytes()
{
    size_t bytes = size_t(8) << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &bytes);
        pthread_attr_destroy(&attributes);
    }
    return bytes;
}

} // namespace

// However long work runs the address space out through the application's
// large allocations (rows of a read and their lists, long rows, reserved
// lists, long fields, bulk edits), it stops short of the room the
// interface thread needs to go on drawing and to start threads.
TEST(OutOfMemory, LargeAllocationsLeaveTheInterfaceRoomToDraw)
{
    if (ProcessMemory::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit would leave";
    const QString longField(100000, QLatin1Char('x'));
    const QString megabyte(1 << 19, QLatin1Char('y'));
    const struct
    {
        const char *name;
        Fill fill;
    } cases[] = {
        {"rows of a read", [](const auto &whileHeld) {
             CSVPieceRowList rows;
             CSVRowBuilder row(true);
             takeAllMemory([&](bool) {
                 for (int i = 0; i < 10000; ++i) {
                     row.clear();
                     row.appendField(u"1");
                     row.appendField(u"2");
                     rows.append(row.makeRow());
                 }
             });
             whileHeld();
         }},
        {"long rows", [&longField](const auto &whileHeld) {
             std::list<CSVRowPointer> rows;
             takeAllMemory([&](bool) { rows.push_back(CSVRow::rowWithFields({QStringView(longField)})); });
             whileHeld();
         }},
        {"reserved lists", [](const auto &whileHeld) {
             std::list<QList<qint64>> lists;
             takeAllMemory([&](bool) { CheckedReserve::reserve(lists.emplace_back(), 1 << 17); });
             whileHeld();
         }},
        {"long fields", [&megabyte](const auto &whileHeld) {
             std::list<BRTCSVTextBuffer> fields(1);
             takeAllMemory([&](bool afterFailure) {
                 if (afterFailure)
                     fields.emplace_back();
                 fields.back().append(megabyte);
             });
             whileHeld();
         }},
        {"bulk edits", [](const auto &whileHeld) {
             std::list<CSVBulkMemory> edits;
             takeAllMemory([&](bool) { edits.emplace_back().reserve(size_t(1) << 20, 0); });
             whileHeld();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        expectTheInterfaceDrawsWhileHeld(size_t(256) << 20, [] {}, c.fill, true);
    }
}

// Long work under a progress window has Qt's drawing threads made as it is
// set up: its window goes on drawing even when, later, something else takes
// the address space (here everything but less than a thread's stack).
TEST(OutOfMemory, DrawingNeedsNoNewThreadOnceLongWorkIsSetUp)
{
    if (ProcessMemory::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit would leave";
    // The limit leaves room for the threads of both pools and their heaps;
    // what is left the work takes (without touching it).
    std::unique_ptr<BRTProgressWindowController> progress;
    expectTheInterfaceDrawsWhileHeld(
        size_t(1) << 30, [&progress] { progress = std::make_unique<BRTProgressWindowController>(); },
        [](const auto &whileHeld) {
            std::vector<std::pair<void *, size_t>> taken;
            taken.reserve(4096);
            for (size_t size = size_t(1) << 30; size >= size_t(1) << 16;) {
                void *mapped = ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
                if (mapped == MAP_FAILED)
                    size /= 2;
                else
                    taken.emplace_back(mapped, size);
            }
            // Room for drawing, but none for a new thread.
            const size_t room = threadStackBytes() / 2;
            for (auto &[at, size] : taken) {
                if (size >= room) {
                    ::munmap(at, room);
                    at = static_cast<char *>(at) + room;
                    size -= room;
                    break;
                }
            }
            whileHeld();
            for (const auto &[at, size] : taken)
                ::munmap(at, size);
        },
        false);
}

TEST(OutOfMemory, ReadingAFileTooLargeForTheMemoryLeftFailsWithAClearMessage)
{
    if (ProcessMemory::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit would leave";
    const QString big = writeManySmallRows();
    const QString small = TestSupport::writeScratchFile(QStringLiteral("small.csv"), "a,b\n1,2\n");
    ASSERT_FALSE(big.isEmpty());

    // In a child of its own: the limit stays there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const rlimit previous = ProcessMemory::limitAddressSpace(256u << 20);
            Error error;
            const std::unique_ptr<CSVDocument> failed = openCommaSeparated(big, &error);
            std::fprintf(stderr, "%s\n", error.localizedDescription().toUtf8().constData());
            const std::unique_ptr<CSVDocument> other = openCommaSeparated(small, nullptr);
            ::setrlimit(RLIMIT_AS, &previous);
            std::exit(!failed && other && other->rowArrays().size() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "Tabwright ran out of memory while reading “rows\\.csv”\\. The file has not been changed\\.");
}

TEST(OutOfMemory, UnderAnyLimitAReadOpensTheWholeFileOrSaysItRanOutOfMemory)
{
    if (ProcessMemory::kSanitizedBuild)
        GTEST_SKIP() << "the sanitizers reserve far more address space than any limit would leave";
    const QString big = writeManySmallRows();
    ASSERT_FALSE(big.isEmpty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // From too little for the rows, through enough for the rows but not for
    // joining the pieces' lists, to enough for all.
    for (const quint64 headroom : {160, 320, 448, 512, 576, 2048}) {
        SCOPED_TRACE(headroom);
        EXPECT_EXIT(
            {
                // The progress window shows from the start, so that it
                // draws while the memory runs out.
                CSVReadProgress::setTiming({CSVReadProgress::timing().minimumBytes, 0});
                ProcessMemory::limitAddressSpace(headroom << 20);
                Error error;
                const std::unique_ptr<CSVDocument> document = openCommaSeparated(big, &error);
                if (document)
                    std::fprintf(stderr, "opened %lld rows\n", (long long)document->rowArrays().size());
                else
                    std::fprintf(stderr, "%s\n", error.localizedDescription().toUtf8().constData());
                std::fflush(stderr);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0),
            "opened " + std::to_string(kManyRows) + " rows|ran out of memory while reading “rows\\.csv”");
    }
}

TEST(OutOfMemory, ACommandThatRunsOutOfMemoryIsStoppedWithAnAlert)
{
    CSVRulesManager::initialize();
    const QString path = TestSupport::writeScratchFile(QStringLiteral("command.csv"), "a,b\n1,2\n");
    std::unique_ptr<CSVDocument> document = openCommaSeparated(path, nullptr);
    ASSERT_TRUE(document);
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document.get());
    window->show();
    // A command whose work cannot get the memory it needs, as a paste of a
    // huge clipboard would.
    window->setActionHandler(QStringLiteral("paste"), [](qint64) { throw std::bad_alloc(); });
    window->performAction(QStringLiteral("paste"));

    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Tabwright ran out of memory.");
    EXPECT_EQ(alert->informativeText(),
              "Tabwright ran out of memory while running “Paste” in “command.csv”. The command was stopped before it "
              "finished. Your other documents are not affected.");
    TestSupport::saveScreenshot(TestSupport::grabSheetOverWindow(alert), QStringLiteral("out-of-memory-command.png"));
    TestSupport::closeAlerts();
    EXPECT_FALSE(document->isClosed());
    EXPECT_EQ(document->rowArrays().size(), 2);
}
