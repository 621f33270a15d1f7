#include "RunningInstance.h"

#include "PrivateFolder.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

const QString OpenKey = QStringLiteral("open");
// Far more than any list of paths; a peer that sends more is not a start of
// this application.
constexpr qint64 kMaximumMessageBytes = 4 * 1024 * 1024;
// Waiting for a copy that is running but busy; a copy that does not answer
// in this time is taken as gone.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;

} // namespace

RunningInstance::RunningInstance(QString serverName, QObject *parent)
    : QObject(parent),
      m_serverName(std::move(serverName)),
      m_user(PrivateFolder::currentUser()),
      m_peerUser(&PrivateFolder::peerUser)
{
}

RunningInstance::~RunningInstance() = default;

QString RunningInstance::defaultServerName()
{
    QString name = QCoreApplication::applicationName().toLower();
    if (name.isEmpty())
        name = QStringLiteral("tabwright");
    const QString folder = socketFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                        QDir::tempPath(), PrivateFolder::currentUser());
    if (folder.isEmpty()) {
        qWarning().noquote() << QStringLiteral("ERROR: no private folder for the socket of the running copy; "
                                               "this start stands alone");
        return QString();
    }
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
}

QString RunningInstance::socketFolder(const QString &runtimeFolder, const QString &temporaryFolder, uint user)
{
    if (std::optional<QString> folder = PrivateFolder::ensure(runtimeFolder, user))
        return *folder;
    // The temporary folder is shared by every user: our own folder in it,
    // never one somebody else made or may write to.
    const QString fallback = QDir(temporaryFolder).filePath(QStringLiteral("tabwright-%1").arg(user));
    return PrivateFolder::ensure(fallback, user).value_or(QString());
}

bool RunningInstance::socketFolderIsPrivate() const
{
    if (m_serverName.isEmpty())
        return false;
    if (PrivateFolder::isPrivate(QFileInfo(m_serverName).absolutePath(), m_user))
        return true;
    qWarning().noquote() << QStringLiteral("ERROR: the folder of %1 is open to other users; not used")
                                .arg(m_serverName);
    return false;
}

bool RunningInstance::peerIsThisUser(qintptr socketDescriptor) const
{
    const std::optional<uint> peer = m_peerUser(socketDescriptor);
    if (peer == m_user)
        return true;
    qWarning().noquote() << QStringLiteral("ERROR: the other end of %1 runs as another user; nothing exchanged")
                                .arg(m_serverName);
    return false;
}

QByteArray RunningInstance::messageForFiles(const QStringList &files)
{
    QCborArray paths;
    for (const QString &file : files)
        paths.append(QFileInfo(file).absoluteFilePath());
    QCborMap message;
    message.insert(OpenKey, paths);
    return message.toCborValue().toCbor();
}

std::optional<QStringList> RunningInstance::filesOfMessage(const QByteArray &message)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(message, &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return std::nullopt;
    const QCborValue paths = value.toMap().value(OpenKey);
    if (!paths.isArray())
        return std::nullopt;
    QStringList files;
    for (const QCborValue &path : paths.toArray()) {
        // Only absolute paths: the sender's working folder is not ours.
        if (!path.isString() || !QFileInfo(path.toString()).isAbsolute())
            return std::nullopt;
        files.append(path.toString());
    }
    return files;
}

bool RunningInstance::handOverToRunningCopy(const QStringList &files)
{
    if (!socketFolderIsPrivate())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    // Paths go only to a copy of this user's: anything else listening here
    // is not this application.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    socket.write(messageForFiles(files));
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(kWriteTimeoutMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteTimeoutMs);
    return true;
}

bool RunningInstance::listen()
{
    if (m_server)
        return m_server->isListening();
    if (!socketFolderIsPrivate())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // Nobody answered before we got here, so the socket is one that a
        // copy which did not end cleanly left behind.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            qWarning().noquote() << QStringLiteral("ERROR: cannot listen for other starts on %1: %2")
                                        .arg(m_serverName, m_server->errorString());
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, &RunningInstance::acceptConnections);
    return true;
}

bool RunningInstance::isListening() const
{
    return m_server && m_server->isListening();
}

void RunningInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_received.insert(socket, QByteArray());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QByteArray &received = m_received[socket];
            received += socket->readAll();
            if (received.size() > kMaximumMessageBytes) {
                received = QByteArray();
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { readMessage(socket); });
    }
}

void RunningInstance::readMessage(QLocalSocket *socket)
{
    const QByteArray message = m_received.take(socket) + socket->readAll();
    socket->deleteLater();
    if (const std::optional<QStringList> files = filesOfMessage(message))
        emit filesReceived(*files);
    else
        qWarning().noquote() << QStringLiteral("ERROR: ignored a message on %1 that is not a list of files")
                                    .arg(m_serverName);
}
