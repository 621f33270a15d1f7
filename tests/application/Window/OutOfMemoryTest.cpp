// Running out of memory while reading a file or running a command stops that
// work with a clear alert; the application goes on with its documents.
#include "CSVDocumentWindow.h"

#include "BRTCSVParser.h"
#include "CSVRulesManager.h"
#include "StringEncodings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TABWRIGHT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TABWRIGHT_SANITIZED 1
#endif
#endif

namespace {

std::unique_ptr<CSVDocument> openCommaSeparated(const QString &path, Error *error)
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    return CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType, preset, error);
}

// The address space this process uses now, from the kernel's account.
rlim_t addressSpaceInUse()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return rlim_t(line.mid(7).trimmed().split(' ').first().toULongLong()) * 1024;
    }
    return 0;
}

} // namespace

TEST(OutOfMemory, ReadingAFileTooLargeForTheMemoryLeftFailsWithAClearMessage)
{
#ifdef TABWRIGHT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve far more address space than any limit would leave";
#endif
    // Small rows cost far more in memory than in the file.
    QByteArray rows;
    rows.reserve(48 << 20);
    while (rows.size() < (48 << 20))
        rows += "1,2\n";
    const QString big = TestSupport::writeScratchFile(QStringLiteral("rows.csv"), rows);
    rows.clear();
    rows.squeeze();
    const QString small = TestSupport::writeScratchFile(QStringLiteral("small.csv"), "a,b\n1,2\n");
    ASSERT_FALSE(big.isEmpty());

    // In a child of its own: the limit stays there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            const rlimit previous = limit;
            limit.rlim_cur = addressSpaceInUse() + (256u << 20);
            ::setrlimit(RLIMIT_AS, &limit);
            Error error;
            const std::unique_ptr<CSVDocument> failed = openCommaSeparated(big, &error);
            std::fprintf(stderr, "%s\n", error.localizedDescription().toUtf8().constData());
            const std::unique_ptr<CSVDocument> other = openCommaSeparated(small, nullptr);
            ::setrlimit(RLIMIT_AS, &previous);
            std::exit(!failed && other && other->rowArrays().size() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "Tabwright ran out of memory while reading .rows.csv.\\. The file has not been changed\\.");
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
