// A second start hands its files to the running copy and does not open them
// itself, unless that copy does not acknowledge them.
#include "tabwright/application/Controller/RunningInstance.h"

#include "ControllerTestSupport.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/platform/PrivateFolder.h"
#include "TestSupport.h"

#include <QCborArray>
#include <QCborMap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QtEndian>

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace tabwright;

using namespace ControllerTestSupport;
using HandOver = RunningInstance::HandOver;
using Reading = RunningInstance::Reading;

namespace {

// Puts each socket under the test's scratch directory so that names from different tests do not
// meet.
QString serverName(const char *name)
{
    return QDir(TestSupport::scratchDirectory()).filePath(QString::fromLatin1(name));
}

// The hand-over of `start` on a thread of its own, as another process would
// run it, while this thread's event loop serves the running copy.
HandOver handOverWhileServing(RunningInstance &start, const QStringList &files)
{
    // handOverToRunningCopy blocks while it waits for answers, so it runs on a thread of its own.
    // The lambda captures by reference, and those references stay valid because this function does
    // not return before result.get().
    std::future<HandOver> result = std::async(std::launch::async, [&] { return start.handOverToRunningCopy(files); });
    // Polls without blocking and pumps this thread's events for up to 10 ms at a time. This lets
    // the listening instance on this thread accept, read and answer; a plain get() here would keep
    // the listener from ever serving.
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

TEST(RunningInstance, ASecondStartHandsItsFilesToTheFirst)
{
    // The first copy listens, and each filesReceived emission is recorded as one list.
    RunningInstance first(serverName("handover.socket"));
    ASSERT_TRUE(first.listen());
    QList<QStringList> received;
    QObject::connect(&first, &RunningInstance::filesReceived, [&](const QStringList &files) { received.append(files); });

    RunningInstance second(serverName("handover.socket"));
    // "relative.csv" is sent as given and arrives as its absolute path under the current
    // directory, as the check below expects.
    EXPECT_EQ(handOverWhileServing(second, {QStringLiteral("/data/a.csv"), QStringLiteral("relative.csv")}),
              HandOver::Delivered);
    // Opened on the go-ahead, which the copy reads once the start has gone.
    ASSERT_TRUE(TestSupport::waitFor([&] { return received.count() == 1; }));
    EXPECT_EQ(received.first(),
              QStringList({QStringLiteral("/data/a.csv"), QFileInfo(QStringLiteral("relative.csv")).absoluteFilePath()}));
}

TEST(RunningInstance, TheFirstStartFindsNobodyAndTakesOverALeftSocket)
{
    const QString name = serverName("left.socket");
    RunningInstance lone(name);
    // With nothing listening under the name, the hand-over reports that no copy runs.
    EXPECT_EQ(lone.handOverToRunningCopy({QStringLiteral("/data/a.csv")}), HandOver::NoRunningCopy);
    // A copy that crashed leaves its socket file behind.
    QFile left(name);
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    // An empty file where the socket would be is still no running copy, and listen then succeeds
    // on that name.
    EXPECT_EQ(lone.handOverToRunningCopy({}), HandOver::NoRunningCopy);
    EXPECT_TRUE(lone.listen());
    EXPECT_TRUE(lone.isListening());
}

QString scratchFolder(const char *name, QFile::Permissions permissions)
{
    // The folder is made first, parents included, and its permissions are set afterwards, so its
    // mode is exactly the one given.
    const QString path = QDir(TestSupport::scratchDirectory()).filePath(QString::fromLatin1(name));
    QDir().mkpath(path);
    QFile::setPermissions(path, permissions);
    return path;
}

constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

TEST(RunningInstance, TheSocketFolderIsOnlyEverOneOfTheUsersOwn)
{
    // me + 1 is a user id other than the current one, so the same private folder counts as another
    // user's.
    const uint me = PrivateFolder::currentUser();
    const QString open = scratchFolder("open", OwnerOnly | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
    const QString groupWritable = scratchFolder("group", OwnerOnly | QFile::WriteGroup | QFile::ExeGroup);
    const QString mine = scratchFolder("mine", OwnerOnly);
    const QString link = QDir(TestSupport::scratchDirectory()).filePath(QStringLiteral("link"));
    // A link whose target alone would pass.
    QFile::link(mine, link);
    const QString missing = QDir(TestSupport::scratchDirectory()).filePath(QStringLiteral("missing"));
    const QString plainFile = TestSupport::writeScratchFile("plain", "x");
    // Each case gives a path, the user the folder must belong to, and whether ensure gives back a
    // value.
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
    // The missing folder was created by ensure with no group or other bits. The open folder still
    // has its world-write bit, so refusing a folder leaves its mode as it was.
    EXPECT_EQ(QFileInfo(missing).permissions() & groupAndOthers, QFile::Permissions());
    EXPECT_NE(QFileInfo(open).permissions() & QFile::WriteOther, QFile::Permissions());

    // The runtime folder is used when private; otherwise the user's own folder
    // in the temporary folder, and nothing when that one is not private.
    const QString temporary = scratchFolder("tmp", OwnerOnly | QFile::ReadOther | QFile::ExeOther | QFile::WriteOther);
    EXPECT_EQ(RunningInstance::socketFolder(mine, temporary, me), mine);
    // The runtime folder is open to others, so the result is "tabwright-" and the user id under
    // the temporary folder, made private to that user.
    const QString fallback = RunningInstance::socketFolder(open, temporary, me);
    EXPECT_EQ(fallback, QDir(temporary).filePath(QStringLiteral("tabwright-%1").arg(me)));
    EXPECT_TRUE(PrivateFolder::isPrivate(fallback, me));
    // An empty runtime path goes to the fallback too, and the id passed in decides both the
    // fallback's name and the owner it must have.
    EXPECT_TRUE(RunningInstance::socketFolder(QString(), temporary, me + 1).isEmpty())
        << "a fallback folder of another owner";
    // Giving the existing fallback group write makes it no longer private. It is then refused
    // rather than repaired, so a fallback made earlier is checked as well.
    QFile::setPermissions(fallback, OwnerOnly | QFile::WriteGroup);
    EXPECT_TRUE(RunningInstance::socketFolder(open, temporary, me).isEmpty()) << "a fallback folder of wrong mode";
}

TEST(RunningInstance, AListenerInAFolderOpenToOthersGetsNothing)
{
    // Somebody else's listener where the socket would be: the start keeps its
    // files and goes on alone, and does not listen there either.
    const QString open = scratchFolder("shared", OwnerOnly | QFile::WriteOther | QFile::ExeOther);
    // The socket path lies in a folder that others can write to.
    const QString name = QDir(open).filePath(QStringLiteral("tabwright.socket"));
    QLocalServer foreign;
    ASSERT_TRUE(foreign.listen(name));
    RunningInstance start(name);
    EXPECT_EQ(start.handOverToRunningCopy({QStringLiteral("/data/secret.csv")}), HandOver::NoRunningCopy);
    EXPECT_FALSE(start.listen());
    // After events run, the foreign server still has no pending connection, so the file list never
    // left this process.
    QApplication::processEvents();
    EXPECT_FALSE(foreign.hasPendingConnections());
    EXPECT_EQ(RunningInstance(QString()).handOverToRunningCopy({}), HandOver::NoRunningCopy) << "no socket at all";
}

TEST(RunningInstance, FilesPassOnlyBetweenCopiesOfTheSameUser)
{
    const uint me = PrivateFolder::currentUser();
    // Makes a peer-user reader that reports the same user for any socket descriptor.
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
        // The start's reader reports the listener as another user, so the start hands over
        // nothing. An empty optional, an unknown user, is treated the same.
        start.setPeerUserReader(runsAs(me + 1));
        EXPECT_EQ(handOverWhileServing(start, {QStringLiteral("/data/secret.csv")}), HandOver::NoRunningCopy);
        start.setPeerUserReader([](qintptr) { return std::optional<uint>(); });
        EXPECT_EQ(handOverWhileServing(start, {QStringLiteral("/data/secret.csv")}), HandOver::NoRunningCopy)
            << "peer unknown";
        // Gives any stray delivery time to arrive before checking that nothing was received.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents();
        EXPECT_TRUE(received.isEmpty());
        start.setPeerUserReader(runsAs(me));
        EXPECT_EQ(handOverWhileServing(start, {QStringLiteral("/data/mine.csv")}), HandOver::Delivered);
        ASSERT_TRUE(TestSupport::waitFor([&] { return received.count() == 1; }));
        EXPECT_EQ(received.first(), QStringList{QStringLiteral("/data/mine.csv")});
    }
    // The running copy checks who sends.
    {
        const QString name = serverName("peer-sender.socket");
        RunningInstance listener(name);
        // Here the listener's reader reports the sender as another user. A plain socket sends a
        // well-formed list, and the listener drops the connection without emitting filesReceived.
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

TEST(RunningInstance, OnlyWholeWellFormedListsOfAbsolutePathsAreTaken)
{
    const QByteArray files = RunningInstance::messageForFiles({QStringLiteral("/a.csv")});
    // Builds a message by hand: a four-byte big-endian length, then that many payload bytes. This
    // is used for CBOR payloads that messageForFiles never makes.
    const auto framed = [](const QByteArray &payload) {
        QByteArray length(4, Qt::Uninitialized);
        qToBigEndian(quint32(payload.size()), length.data());
        return length + payload;
    };
    // Incomplete for a prefix of a well-formed list. Refused once the bytes can no longer become
    // one: extra bytes, a non-CBOR payload, a relative path, an "open" value that is not an array,
    // or another kind of message.
    const struct
    {
        const char *name;
        QByteArray message;
        Reading reading;
    } cases[] = {
        {"files", files, Reading::Complete},
        {"no files", RunningInstance::messageForFiles({}), Reading::Complete},
        {"nothing yet", QByteArray(), Reading::Incomplete},
        {"part of the length", files.first(2), Reading::Incomplete},
        {"part of the list", files.chopped(1), Reading::Incomplete},
        {"more after the list", files + '\0', Reading::Refused},
        {"a length beyond any list", QByteArray("\x7f\xff\xff\xff"), Reading::Refused},
        {"not CBOR", QByteArray("open /etc/passwd"), Reading::Refused},
        {"relative path", framed(QCborMap{{QStringLiteral("open"), QCborArray{QStringLiteral("a.csv")}}}.toCborValue().toCbor()),
         Reading::Refused},
        {"not a list", framed(QCborMap{{QStringLiteral("open"), 3}}.toCborValue().toCbor()), Reading::Refused},
        {"an acknowledgement", RunningInstance::acknowledgementFor(1), Reading::Refused},
        {"a go-ahead", RunningInstance::goAheadFor(1), Reading::Refused},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RunningInstance::readMessage(c.message), c.reading) << c.name;
    QStringList read;
    // On Complete, the second argument receives the paths from the list.
    ASSERT_EQ(RunningInstance::readMessage(files, &read), Reading::Complete);
    EXPECT_EQ(read, QStringList{QStringLiteral("/a.csv")});
}

// The system takes the connection and the list for a copy that is stopped,
// hung or out of file descriptors: without its acknowledgement the start
// opens the files itself, in about the time it waits, and never hangs.
TEST(RunningInstance, FilesNotAcknowledgedInTimeStayWithTheStart)
{
    const struct
    {
        const char *name;
        // What the running copy does with what it is sent; null: it is
        // stopped, and the system alone takes the connection.
        std::function<void(QLocalSocket *)> answer;
    } cases[] = {
        {"stopped", nullptr},
        {"takes it and reads, but never answers", [](QLocalSocket *socket) { socket->readAll(); }},
        {"closes it", [](QLocalSocket *socket) { socket->abort(); }},
        {"acknowledges fewer files", [](QLocalSocket *socket) { socket->write(RunningInstance::acknowledgementFor(1)); }},
        {"answers something else", [](QLocalSocket *socket) { socket->write(RunningInstance::messageForFiles({})); }},
    };
    // Each case waits the whole 300 ms before giving up, which keeps the five cases short.
    constexpr int kTimeoutMs = 300;
    for (const auto &c : cases) {
        const QString name = serverName("silent.socket");
        // Removes a socket file left by the previous case under the same name, so listen succeeds
        // every time.
        QLocalServer::removeServer(name);
        QLocalServer copy;
        ASSERT_TRUE(copy.listen(name)) << c.name;
        if (c.answer) {
            // The server reads nothing by itself; each accepted socket runs the case's answer
            // whenever data arrives on it.
            QObject::connect(&copy, &QLocalServer::newConnection, [&copy, &c] {
                while (QLocalSocket *socket = copy.nextPendingConnection()) {
                    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, &c] { c.answer(socket); });
                }
            });
        }
        RunningInstance start(name);
        start.setAcknowledgementTimeout(kTimeoutMs);
        // Two files, so the acknowledgementFor(1) of "acknowledges fewer files" does not match the
        // list sent.
        const QStringList files{QStringLiteral("/data/a.csv"), QStringLiteral("/data/b.csv")};
        // A stopped copy runs no event loop at all.
        EXPECT_EQ(c.answer ? handOverWhileServing(start, files) : start.handOverToRunningCopy(files),
                  HandOver::NotAcknowledged)
            << c.name;
    }
}

// The running copy opens handed-over files only on the start's go-ahead:
// a start that gave up waiting (and opens them itself) leaves it nothing.
TEST(RunningInstance, TheRunningCopyOpensNothingWithoutTheGoAhead)
{
    const QString name = serverName("go-ahead.socket");
    RunningInstance copy(name);
    ASSERT_TRUE(copy.listen());
    QList<QStringList> received;
    QObject::connect(&copy, &RunningInstance::filesReceived, [&](const QStringList &files) { received.append(files); });
    // The one-file list every case sends first; goAheadFor(2) therefore names a different count.
    const QByteArray list = RunningInstance::messageForFiles({QStringLiteral("/data/a.csv")});
    const struct
    {
        const char *name;
        // What the start sends after the acknowledgement; null: it has gone
        // before the copy read the list.
        std::optional<QByteArray> afterAcknowledgement;
        bool opened;
    } cases[] = {
        {"gone before the list was read", std::nullopt, false},
        {"gone after the acknowledgement", QByteArray(), false},
        {"a go-ahead for other files", RunningInstance::goAheadFor(2), false},
        {"the list again", list, false},
        {"the go-ahead", RunningInstance::goAheadFor(1), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        QLocalSocket start;
        start.connectToServer(name);
        ASSERT_TRUE(start.waitForConnected(2000));
        start.write(list);
        start.flush();
        // Reads until a whole acknowledgement has come, then sends the case's bytes. An empty
        // QByteArray sends nothing, which is the same as leaving right after the acknowledgement.
        if (c.afterAcknowledgement) {
            QByteArray answer;
            ASSERT_TRUE(TestSupport::waitFor([&] {
                answer += start.readAll();
                return RunningInstance::readAcknowledgement(answer) == Reading::Complete;
            }));
            start.write(*c.afterAcknowledgement);
            start.flush();
            // Waits long only where an opening is expected; 200 ms otherwise bounds the time spent
            // seeing nothing happen.
            TestSupport::waitFor([&] { return !received.isEmpty(); }, c.opened ? 10000 : 200);
        }
        start.abort();
        // Checked again after the start has gone, so an emission set off by the disconnect is
        // counted too.
        TestSupport::waitFor([&] { return !received.isEmpty(); }, c.opened ? 10000 : 200);
        EXPECT_EQ(received.size(), c.opened ? 1 : 0);
    }
}

// A start beside a copy that did not answer opens its own files, but
// neither takes back nor records the session: that copy holds it.
TEST(RunningInstance, AStartBesideASilentCopyLeavesItTheSession)
{
    resetApplicationState();
    const QString kept = TestSupport::writeScratchFile("session-kept.csv", "a,b\n");
    const QString own = TestSupport::writeScratchFile("beside.csv", "c,d\n");
    // The saved session names another file, which a start told to restore the last session would
    // reopen.
    RestorableSession().save({{QFileInfo(kept).absoluteFilePath(), QCborMap(), QByteArray()}});
    UserDefaults::standardUserDefaults()->setBoolForKey(true, TBWDefaultOpenLastEditedDocumentKey);
    AppController app;
    app.applicationWillFinishLaunching();
    app.documentController()->setWindowMaker(&makeFakeWindow);
    answerAssistantWhenShown({});
    // LeaveToRunningCopy: only the start's own file is opened, and the saved session is not taken
    // back.
    app.openDocumentsAtLaunch({own}, AppController::LastSession::LeaveToRunningCopy);
    ASSERT_EQ(app.documentController()->documents().size(), 1);
    EXPECT_EQ(app.documentController()->documents().first()->filePath(), QFileInfo(own).absoluteFilePath());
    // Saving the restorable state afterwards must not replace the session that the silent copy
    // holds.
    app.documentController()->saveRestorableState();
    const QList<RestorableSession::Entry> session = RestorableSession().load();
    ASSERT_EQ(session.size(), 1);
    EXPECT_EQ(session.first().path, QFileInfo(kept).absoluteFilePath());
    for (CSVDocument *document : app.documentController()->documents())
        document->close();
    QApplication::processEvents();
}

TEST(RunningInstance, TheRunningCopyOpensHandedOverFilesOnce)
{
    resetApplicationState();
    const QString path = TestSupport::writeScratchFile("handed.csv", "a,b\n1,2\n");
    AppController app;
    app.applicationWillFinishLaunching();
    app.documentController()->setWindowMaker(&makeFakeWindow);
    answerAssistantWhenShown({});
    // Files handed over by another start are opened as if this copy had been asked to open them.
    app.openFilesFromAnotherStart({path});
    ASSERT_EQ(app.documentController()->documents().size(), 1);
    EXPECT_EQ(app.documentController()->documents().first()->filePath(), QFileInfo(path).absoluteFilePath());
    // The same file again brings its window up rather than a second copy.
    app.openFilesFromAnotherStart({path});
    // The same path again adds no document.
    EXPECT_EQ(app.documentController()->documents().size(), 1);
    for (CSVDocument *document : app.documentController()->documents())
        document->close();
    QApplication::processEvents();
}

} // namespace
