#include "RunningInstance.h"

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
    : QObject(parent), m_serverName(std::move(serverName))
{
}

RunningInstance::~RunningInstance() = default;

QString RunningInstance::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString name = QCoreApplication::applicationName().toLower();
    if (name.isEmpty())
        name = QStringLiteral("tabwright");
    return QDir(folder).filePath(name + QStringLiteral(".socket"));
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
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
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
