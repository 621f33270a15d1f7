// A second start hands its files to the running copy and does not open them
// itself.
#include "RunningInstance.h"

#include "ControllerTestSupport.h"

#include "AppController.h"
#include "DocumentController.h"
#include "TestSupport.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ControllerTestSupport;

namespace {

QString serverName(const char *name)
{
    return QDir(TestSupport::scratchDirectory()).filePath(QString::fromLatin1(name));
}

TEST(RunningInstance, ASecondStartHandsItsFilesToTheFirst)
{
    RunningInstance first(serverName("handover.socket"));
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &RunningInstance::filesReceived, [&](const QStringList &files) { received.append(files); });

    RunningInstance second(serverName("handover.socket"));
    ASSERT_TRUE(second.handOverToRunningCopy({QStringLiteral("/data/a.csv"), QStringLiteral("relative.csv")}));
    ASSERT_TRUE(TestSupport::waitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(received.first(),
              QStringList({QStringLiteral("/data/a.csv"), QFileInfo(QStringLiteral("relative.csv")).absoluteFilePath()}));
}

TEST(RunningInstance, TheFirstStartFindsNobodyAndTakesOverALeftSocket)
{
    const QString name = serverName("left.socket");
    RunningInstance lone(name);
    EXPECT_FALSE(lone.handOverToRunningCopy({QStringLiteral("/data/a.csv")}));
    // A copy that crashed leaves its socket file behind.
    QFile left(name);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    EXPECT_FALSE(lone.handOverToRunningCopy({}));
    EXPECT_TRUE(lone.listen());
    EXPECT_TRUE(lone.isListening());
}

TEST(RunningInstance, OnlyWellFormedListsOfAbsolutePathsAreTaken)
{
    const struct
    {
        const char *name;
        QByteArray message;
        bool taken;
    } cases[] = {
        {"files", RunningInstance::messageForFiles({QStringLiteral("/a.csv")}), true},
        {"no files", RunningInstance::messageForFiles({}), true},
        {"not CBOR", QByteArray("open /etc/passwd"), false},
        {"relative path", QCborMap{{QStringLiteral("open"), QCborArray{QStringLiteral("a.csv")}}}.toCborValue().toCbor(),
         false},
        {"not a list", QCborMap{{QStringLiteral("open"), 3}}.toCborValue().toCbor(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunningInstance::filesOfMessage(c.message).has_value(), c.taken) << c.name;
}

TEST(RunningInstance, TheRunningCopyOpensHandedOverFilesOnce)
{
    resetApplicationState();
    const QString path = TestSupport::writeScratchFile("handed.csv", "a,b\n1,2\n");
    AppController app;
    app.applicationWillFinishLaunching();
    app.documentController()->setWindowMaker(&makeFakeWindow);
    answerAssistantWhenShown({});
    app.openFilesFromAnotherStart({path});
    ASSERT_EQ(app.documentController()->documents().size(), 1);
    EXPECT_EQ(app.documentController()->documents().first()->filePath(), QFileInfo(path).absoluteFilePath());
    // The same file again brings its window up rather than a second copy.
    app.openFilesFromAnotherStart({path});
    EXPECT_EQ(app.documentController()->documents().size(), 1);
    for (CSVDocument *document : app.documentController()->documents())
        document->close();
    QApplication::processEvents();
}

} // namespace
