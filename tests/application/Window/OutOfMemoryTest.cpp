// Running out of memory while reading a file or running a command stops that
// work with a clear alert; the application goes on with its documents.
#include "CSVDocumentWindow.h"

#include "BRTCSVParser.h"
#include "CSVReadProgress.h"
#include "CSVRulesManager.h"
#include "ProcessMemory.h"
#include "StringEncodings.h"
#include "TestSupport.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <sys/resource.h>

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

} // namespace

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
        "Tabwright ran out of memory while reading .rows.csv.\\. The file has not been changed\\.");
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
                // The progress window stays away: Qt draws large areas on
                // threads of a pool of its own, which, when no thread can
                // be made, waits for ever for the one it asked for.
                CSVReadProgress::setTiming({CSVReadProgress::timing().minimumBytes, 600000});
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
            "opened " + std::to_string(kManyRows) + " rows|ran out of memory while reading .rows.csv.");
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
