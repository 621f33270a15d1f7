/*
 * Tests the desktop helpers. Mail goes through xdg-email, and the RecordingLauncher keeps each
 * command line in launcher.started so that the exact argument lists can be compared. Autostart
 * entries are handled by BRTLoginItems in a temporary folder. httpIsValid is checked against a
 * LocalServer on loopback that picks its reply from the request path. The file also covers
 * host-name checks in BRTNetwork, and a colour stored in and read back from the standard user
 * defaults.
 */
#include "tabwright/FoundationExtensions/Desktop/BRTNSURLExtension.h"
#include "tabwright/FoundationExtensions/Desktop/BRTNSWorkspaceExtension.h"
#include "CapturedMessages.h"
#include "RecordingLauncher.h"
#include "tabwright/platform/UserDefaults.h"
#include "tabwright/FoundationExtensions/Desktop/ZQAppKitExtensions.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(BRTNSWorkspaceExtension, MailGoesToXdgEmailAsSeparateArguments)
{
    using namespace BRTNSWorkspaceExtension;
    // Each successful mail call below adds one command line to launcher.started, in call order.
    RecordingLauncher launcher({"xdg-email"});
    const QString subject = QStringLiteral("Say \"hi\"; rm -rf ~ $(x) `y`");
    EXPECT_TRUE(emailToSubjectBodyAttachments("ann@example.org", subject, "Line 1\nLine 2",
                                              {"/tmp/my report.csv", "/tmp/b'c.txt"}));
    EXPECT_TRUE(emailToSubjectBodyAttachments(QString(), "Only subject", QString(), {"/tmp/a.csv"}));
    EXPECT_TRUE(emailToSubjectBodyAttachments(QString(), QString(), QString(), {}));
    ASSERT_EQ(launcher.started.size(), 3);
    // Order seen here: --utf8, then --subject and --body, then one --attach before each file, with
    // the mailto: recipient last.
    EXPECT_EQ(launcher.started[0], (QStringList{"/usr/bin/xdg-email", "--utf8", "--subject", subject, "--body",
                                            "Line 1\nLine 2", "--attach", "/tmp/my report.csv", "--attach",
                                            "/tmp/b'c.txt", "mailto:ann@example.org"}));
    // An empty recipient and an empty body drop the mailto: argument and the --body pair entirely.
    EXPECT_EQ(launcher.started[1],
              (QStringList{"/usr/bin/xdg-email", "--utf8", "--subject", "Only subject", "--attach", "/tmp/a.csv"}));
    // xdg-email refuses an empty subject or body; leaving it out gives the
    // same empty one.
    EXPECT_EQ(launcher.started[2], (QStringList{"/usr/bin/xdg-email", "--utf8"}));

    CapturedMessages messages;
    // A nonzero exit code makes the call return false and log the "running" message.
    launcher.exitCode = 3;
    EXPECT_FALSE(emailToSubjectBodyAttachments("ann@example.org", "x", "y", {}));
    EXPECT_TRUE(messages.contains("Error running mail to script: "));
    // With a launcher that lists no program, the call fails with the "compiling" message instead.
    RecordingLauncher missing({});
    EXPECT_FALSE(emailToSubjectBodyAttachments("ann@example.org", "x", "y", {}));
    EXPECT_TRUE(messages.contains("Error compiling mail to script: "));
    setShowsDockIcon(false);  // nothing to change on this desktop
}

// No recipient can add an option, a header or an attachment: it goes as
// one mailto: address with every such character escaped.
TEST(BRTNSWorkspaceExtension, ARecipientAddsNothingToTheCommand)
{
    using namespace BRTNSWorkspaceExtension;
    // Each case pairs a raw recipient with the one final argument it must become.
    const struct
    {
        const char *recipient;
        const char *argument;
    } cases[] = {
        {"--subject", "mailto:--subject"},
        {"-x", "mailto:-x"},
        {"a@b.org?attach=/etc/passwd", "mailto:a@b.org%3Fattach%3D%2Fetc%2Fpasswd"},
        {"a@b.org&bcc=c@d.org", "mailto:a@b.org%26bcc%3Dc@d.org"},
        {"Ann <ann@b.org>", "mailto:Ann%20%3Cann@b.org%3E"},
        {"mailto:x@y.org", "mailto:mailto%3Ax@y.org"},
        {"%41@b.org", "mailto:%2541@b.org"},
    };
    for (const auto &c : cases) {
        // emailArguments returns the list without the program path, which is why --utf8 comes
        // first here.
        const QStringList arguments = emailArguments(c.recipient, "s", {}, {"/tmp/a"});
        EXPECT_EQ(arguments, (QStringList{"--utf8", "--subject", "s", "--attach", "/tmp/a", c.argument})) << c.recipient;
    }
}

TEST(BRTLoginItems, AutostartEntryRoundTrips)
{
    QTemporaryDir home;
    const QString folder = home.path() + "/config/autostart";
    // The path holds a space, quotes, $, % and a backslash, which are the characters the Exec
    // escaping has to handle.
    const QString program = home.path() + "/My Apps/tab \"wright\" $HOME 100%/run\\it";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(program).path()));
    QFile(program).open(QIODevice::WriteOnly);

    const BRTLoginItems items(folder, program, "Tabwright");
    EXPECT_FALSE(items.isRegistered());
    ASSERT_TRUE(items.add());
    EXPECT_TRUE(items.isRegistered());
    QFile entry(folder + "/Tabwright.desktop");
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\nType=Application\nName=Tabwright\n"));
    // This is the expected file text, after C++ unescaping. The path sits in double quotes. Each
    // quote and $ gets a backslash that is itself doubled (\\" and \\$), a backslash becomes four,
    // and % becomes %%.
    EXPECT_TRUE(text.contains("Exec=\"" + home.path() + "/My Apps/tab \\\\\"wright\\\\\" \\\\$HOME 100%%/run\\\\\\\\it\"\n"))
        << text.toStdString();
    entry.close();

    // Another program's entry is neither seen as ours nor removed.
    QFile other(folder + "/other.desktop");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/other --flag\n");
    other.close();
    // isRegistered matches any entry in the folder whose Exec starts with the program, even with
    // arguments after it. "/usr/bin/another" is not matched by "/usr/bin/other --flag".
    EXPECT_FALSE(BRTLoginItems(folder, "/usr/bin/another", "x").isRegistered());
    EXPECT_TRUE(BRTLoginItems(folder, "/usr/bin/other", "x").isRegistered());

    items.remove();
    EXPECT_FALSE(items.isRegistered());
    EXPECT_FALSE(QFile::exists(folder + "/Tabwright.desktop"));
    EXPECT_TRUE(QFile::exists(folder + "/other.desktop"));

    // programOfExecValue has to undo execValueForProgram exactly, even for the awkward path above.
    EXPECT_EQ(BRTLoginItems::programOfExecValue(BRTLoginItems::execValueForProgram(program)), program);
    EXPECT_TRUE(BRTLoginItems::userAutostartFolder().endsWith("/autostart"));
}

// A local HTTP server whose answer depends on the path.
class LocalServer : public QObject
{
public:
    LocalServer()
    {
        // The server listens on any free loopback port; url() reads the chosen port back through
        // serverPort().
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The loop drains every pending connection. Each socket is parented to this object, so
            // it is freed with the server.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
            }
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

private:
    static void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        // For "GET /ok HTTP/1.1", split(' ') gives "/ok" at index 1. value(1) gives an empty array
        // when there is no second word, and that path falls to the silent case.
        const QByteArray path = request.split(' ').value(1);
        const QByteArray status = path == "/ok"        ? "200 OK"
                                  : path == "/405"     ? "405 Method Not Allowed"
                                  : path == "/missing" ? "404 Not Found"
                                  : path == "/moved"   ? "301 Moved Permanently"
                                                       : QByteArray();
        // An unknown path gets no reply and the socket stays open, so the client waits until its
        // own time-out runs out.
        if (status.isEmpty())
            return;  // silent
        // Every reply carries Location: /ok. The test expects /moved to count as invalid anyway,
        // so the 301 is not accepted through its redirect.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Length: 0\r\nLocation: /ok\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
};

TEST(BRTNSURLExtension, HttpIsValidAnswersForOkAndMethodNotAllowed)
{
    LocalServer server;
    struct Case { const char *path; bool valid; };
    // Only 200 and 405 count as valid answers. A 404 and a 301 do not.
    const Case cases[] = {{"/ok", true}, {"/405", true}, {"/missing", false}, {"/moved", false}};
    for (const Case &c : cases)
        EXPECT_EQ(BRTNSURLExtension::httpIsValid(server.url(c.path)), c.valid) << c.path;
    // A server that never answers gives NO once the time-out is over.
    EXPECT_FALSE(BRTNSURLExtension::httpIsValid(server.url("/silent"), 200));
    // Port 1 on loopback is expected to refuse the connection, which must give false.
    EXPECT_FALSE(BRTNSURLExtension::httpIsValid(QUrl("http://127.0.0.1:1/closed")));
    // A non-HTTP scheme gives false.
    EXPECT_FALSE(BRTNSURLExtension::httpIsValid(QUrl("file:///etc/hostname")));
}

TEST(BRTNetwork, MalformedHostsAreNeverReachable)
{
    // These hosts are malformed: an empty name, a space, a leading hyphen, an empty label, and an
    // underscore. checkIfSiteReachable rejects them whatever the network state.
    for (const char *host : {"", "bad host", "-lead.example", "a..b", "exa_mple.org"})
        EXPECT_FALSE(BRTNetwork::checkIfSiteReachable(QString::fromUtf8(host))) << host;
    // IPv4, IPv6, localhost and a non-ASCII label all pass isValidHostName.
    for (const char *host : {"example.org", "localhost", "127.0.0.1", "::1", "bücher.example"})
        EXPECT_TRUE(BRTNetwork::isValidHostName(QString::fromUtf8(host))) << host;
    BRTNetwork::checkIfSiteReachable("example.org");  // answers from local state; must not hang or crash
}

TEST(ZQAppKitExtensions, ColourRoundTripThroughTheDefaults)
{
    UserDefaults &defaults = *UserDefaults::standardUserDefaults();
    const QColor colour = QColor::fromRgbF(0.25f, 0.5f, 1.0f, 0.5f);
    ZQAppKitExtensions::setColorForKey(defaults, colour, "TestColour");
    const QColor read = ZQAppKitExtensions::colorForKey(defaults, "TestColour");
    // The colours are compared through rgba(), the 8-bit channel values, rather than as
    // floating-point components.
    EXPECT_EQ(read.rgba(), colour.rgba());
    EXPECT_FALSE(ZQAppKitExtensions::colorForKey(defaults, "NoSuchColour").isValid());
    // Data under the key that is not a colour reads back as an invalid QColor.
    defaults.setObjectForKey(QByteArray("not a colour"), "TestColour");
    EXPECT_FALSE(ZQAppKitExtensions::colorForKey(defaults, "TestColour").isValid());
    // Storing an invalid colour removes the key, so objectForKey returns an invalid QVariant.
    ZQAppKitExtensions::setColorForKey(defaults, QColor(), "TestColour");
    EXPECT_FALSE(defaults.objectForKey("TestColour").isValid());
}

} // namespace
