// A second start hands its files to the running copy and does not open them
// itself.
#include "RunningInstance.h"

#include "ControllerTestSupport.h"

#include "AppController.h"
#include "DocumentController.h"
#include "PrivateFolder.h"
#include "TestSupport.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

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

QString scratchFolder(const char *name, QFile::Permissions permissions)
{
    const QString path = QDir(TestSupport::scratchDirectory()).filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    QFile::setPermissions(path, permissions);
    return path;
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

TEST(RunningInstance, TheSocketFolderIsOnlyEverOneOfTheUsersOwn)
{
    const uint me = PrivateFolder::currentUser();
    const QString open = scratchFolder("open", OwnerOnly | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
    const QString groupWritable = scratchFolder("group", OwnerOnly | QFile::WriteGroup | QFile::ExeGroup);
    const QString mine = scratchFolder("mine", OwnerOnly);
    const QString link = QDir(TestSupport::scratchDirectory()).filePath(QStringLiteral("link"));
    QFile::link(mine, link);
    const QString missing = QDir(TestSupport::scratchDirectory()).filePath(QStringLiteral("missing"));
    const QString plainFile = TestSupport::writeScratchFile("plain", "x");
    const struct
    {
        const char *name;
        QString path;
        uint user;
        bool taken;
    } cases[] = {
        {"private and mine", mine, me, true},
        {"made when missing", missing, me, true},
        {"another user's", mine, me + 1, false},
        {"open to everybody", open, me, false},
        {"open to the group", groupWritable, me, false},
        {"a link to a private folder", link, me, false},
        {"a file", plainFile, me, false},
        {"no path", QString(), me, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrivateFolder::ensure(c.path, c.user).has_value(), c.taken) << c.name;
    // Made with the owner's rights alone, and never opened up.
    const QFile::Permissions groupAndOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                              | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(missing).permissions() & groupAndOthers, QFile::Permissions());
    EXPECT_NE(QFileInfo(open).permissions() & QFile::WriteOther, QFile::Permissions());

    // The runtime folder is used when private; otherwise the user's own folder
    // in the temporary folder, and nothing when that one is not private.
    const QString temporary = scratchFolder("tmp", OwnerOnly | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
    EXPECT_EQ(RunningInstance::socketFolder(mine, temporary, me), mine);
    const QString fallback = RunningInstance::socketFolder(open, temporary, me);
    EXPECT_EQ(fallback, QDir(temporary).filePath(QStringLiteral("tabwright-%1").arg(me)));
    EXPECT_TRUE(PrivateFolder::isPrivate(fallback, me));
    EXPECT_TRUE(RunningInstance::socketFolder(QString(), temporary, me + 1).isEmpty())
        << "a fallback folder of another owner";
    QFile::setPermissions(fallback, OwnerOnly | QFile::WriteGroup);
    EXPECT_TRUE(RunningInstance::socketFolder(open, temporary, me).isEmpty()) << "a fallback folder of wrong mode";
}

TEST(RunningInstance, AListenerInAFolderOpenToOthersGetsNothing)
{
    // Somebody else's listener where the socket would be: the start keeps its
    // files and goes on alone, and does not listen there either.
    const QString open = scratchFolder("shared", OwnerOnly | QFile::WriteOther | QFile::ExeOther);
    const QString name = QDir(open).filePath(QStringLiteral("tabwright.socket"));
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(name));
    RunningInstance start(name);
    EXPECT_FALSE(start.handOverToRunningCopy({QStringLiteral("/data/secret.csv")}));
    EXPECT_FALSE(start.listen());
    QApplication::processEvents();
    EXPECT_FALSE(foreign.hasPendingConnections());
    EXPECT_FALSE(RunningInstance(QString()).handOverToRunningCopy({})) << "no socket at all";
}

TEST(RunningInstance, FilesPassOnlyBetweenCopiesOfTheSameUser)
{
    const uint me = PrivateFolder::currentUser();
    auto runsAs = [](uint user) { return [user](qintptr) { return std::optional<uint>(user); }; };
    // The starting copy checks who listens.
    {
        const QString name = serverName("peer-listener.socket");
        RunningInstance listener(name);
        ASSERT_TRUE(listener.listen());
        QList<QStringList> received;
        QObject::connect(&listener, &RunningInstance::filesReceived,
                         [&](const QStringList &files) { received.append(files); });
        RunningInstance start(name);
        start.setPeerUserReader(runsAs(me + 1));
        EXPECT_FALSE(start.handOverToRunningCopy({QStringLiteral("/data/secret.csv")}));
        start.setPeerUserReader([](qintptr) { return std::optional<uint>(); });
        EXPECT_FALSE(start.handOverToRunningCopy({QStringLiteral("/data/secret.csv")})) << "peer unknown";
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(received.isEmpty());
        start.setPeerUserReader(runsAs(me));
        EXPECT_TRUE(start.handOverToRunningCopy({QStringLiteral("/data/mine.csv")}));
        ASSERT_TRUE(TestSupport::waitFor([&] { return received.count() == 1; }));
        EXPECT_EQ(received.first(), QStringList{QStringLiteral("/data/mine.csv")});
    }
    // The running copy checks who sends.
    {
        const QString name = serverName("peer-sender.socket");
        RunningInstance listener(name);
        listener.setPeerUserReader(runsAs(me + 1));
        ASSERT_TRUE(listener.listen());
        bool received = false;
        QObject::connect(&listener, &RunningInstance::filesReceived, [&] { received = true; });
        QLocalSocket sender;
        sender.connectToServer(name);
        ASSERT_TRUE(sender.waitForConnected(2000));
        sender.write(RunningInstance::messageForFiles({QStringLiteral("/etc/shadow")}));
        sender.flush();
        EXPECT_TRUE(TestSupport::waitFor([&] { return sender.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_FALSE(received);
    }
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
