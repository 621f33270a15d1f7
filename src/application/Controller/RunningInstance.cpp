#include "tabwright/application/Controller/RunningInstance.h"

#include "tabwright/platform/PrivateFolder.h"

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
#include <QDeadlineTimer>
#include <QtEndian>

using namespace tabwright;

namespace {

const QString OpenKey = QStringLiteral("open");
const QString ReceivedKey = QStringLiteral("received");
const QString GoAheadKey = QStringLiteral("open now");
// Far more than any list of paths; a peer that sends more is not a start of
// this application.
constexpr qint64 kMaximumMessageBytes = 4 * 1024 * 1024;
// Each message: the length of what follows as 4 bytes, big-endian.
constexpr qsizetype kLengthBytes = 4;
// Waiting for a copy that is running but busy; a copy that does not answer
// in this time is taken as gone.
constexpr int kConnectTimeoutMs = 2000;

QByteArray framed(const QByteArray &payload)
{
    QByteArray message(kLengthBytes, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), message.data());
    return message + payload;
}

// The payload of a whole message, which nothing may follow.
RunningInstance::Reading readFrame(const QByteArray &received, QCborMap &payload)
{
    if (received.size() < kLengthBytes)
        return RunningInstance::Reading::Incomplete;
    const qint64 length = qFromBigEndian<quint32>(received.constData());
    if (length > kMaximumMessageBytes || received.size() > kLengthBytes + length)
        return RunningInstance::Reading::Refused;
    if (received.size() < kLengthBytes + length)
        return RunningInstance::Reading::Incomplete;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(received.sliced(kLengthBytes), &error);
    if (error.error != QCborError::NoError || !value.isMap())
        return RunningInstance::Reading::Refused;
    payload = value.toMap();
    return RunningInstance::Reading::Complete;
}

// The answers of the two ends: a number of files under one key.
QByteArray countMessage(const QString &key, qsizetype count)
{
    QCborMap message;
    message.insert(key, qint64(count));
    return framed(message.toCborValue().toCbor());
}

RunningInstance::Reading readCountMessage(const QByteArray &received, const QString &key, qsizetype *count)
{
    QCborMap message;
    const RunningInstance::Reading reading = readFrame(received, message);
    if (reading != RunningInstance::Reading::Complete)
        return reading;
    const QCborValue number = message.value(key);
    if (message.size() != 1 || !number.isInteger() || number.toInteger() < 0)
        return RunningInstance::Reading::Refused;
    if (count)
        *count = qsizetype(number.toInteger());
    return RunningInstance::Reading::Complete;
}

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
    return framed(message.toCborValue().toCbor());
}

RunningInstance::Reading RunningInstance::readMessage(const QByteArray &received, QStringList *files)
{
    QCborMap message;
    const Reading reading = readFrame(received, message);
    if (reading != Reading::Complete)
        return reading;
    const QCborValue paths = message.value(OpenKey);
    if (message.size() != 1 || !paths.isArray())
        return Reading::Refused;
    QStringList taken;
    for (const QCborValue &path : paths.toArray()) {
        // Only absolute paths: the sender's working folder is not ours.
        if (!path.isString() || !QFileInfo(path.toString()).isAbsolute())
            return Reading::Refused;
        taken.append(path.toString());
    }
    if (files)
        *files = taken;
    return Reading::Complete;
}

QByteArray RunningInstance::acknowledgementFor(qsizetype count)
{
    return countMessage(ReceivedKey, count);
}

RunningInstance::Reading RunningInstance::readAcknowledgement(const QByteArray &received, qsizetype *count)
{
    return readCountMessage(received, ReceivedKey, count);
}

QByteArray RunningInstance::goAheadFor(qsizetype count)
{
    return countMessage(GoAheadKey, count);
}

RunningInstance::Reading RunningInstance::readGoAhead(const QByteArray &received, qsizetype *count)
{
    return readCountMessage(received, GoAheadKey, count);
}

RunningInstance::HandOver RunningInstance::handOverToRunningCopy(const QStringList &files)
{
    if (!socketFolderIsPrivate())
        return HandOver::NoRunningCopy;
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kConnectTimeoutMs)) {
        // Still connecting: a copy listens but takes no connection (its
        // queue is full). Refused or missing: nobody listens.
        return socket.state() == QLocalSocket::ConnectingState ? HandOver::NotAcknowledged
                                                               : HandOver::NoRunningCopy;
    }
    // Paths go only to a copy of this user's: anything else listening here
    // is not this application.
    if (!peerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return HandOver::NoRunningCopy;
    }
    // The system takes the connection and the bytes for a copy that is
    // stopped or cannot accept: only its answer says it has the files. It
    // opens them on the go-ahead that follows, so that a copy which answers
    // too late (this start has opened them) drops them.
    const QDeadlineTimer deadline(m_acknowledgementTimeoutMs);
    const auto notTaken = [this, &socket] {
        qWarning().noquote() << QStringLiteral("ERROR: the running copy on %1 did not take the files in time; "
                                               "this start opens them")
                                    .arg(m_serverName);
        socket.abort();
        return HandOver::NotAcknowledged;
    };
    const auto written = [&socket, &deadline] {
        socket.flush();
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
                return false;
        }
        return true;
    };
    socket.write(messageForFiles(files));
    if (!written())
        return notTaken();
    QByteArray answer;
    qsizetype count = 0;
    for (Reading reading = Reading::Incomplete; reading != Reading::Complete;) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return notTaken();
        answer += socket.readAll();
        reading = readAcknowledgement(answer, &count);
        if (reading == Reading::Refused || (reading == Reading::Complete && count != files.size()))
            return notTaken();
    }
    socket.write(goAheadFor(count));
    if (!written())
        return notTaken();
    socket.disconnectFromServer();
    return HandOver::Delivered;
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
        m_pending.insert(socket, PendingHandOver());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { takeMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Gone before the go-ahead: the start opens its files itself.
            m_pending.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0)
            takeMessage(socket);
    }
}

void RunningInstance::takeMessage(QLocalSocket *socket)
{
    const auto pending = m_pending.find(socket);
    if (pending == m_pending.end())
        return;
    pending->received += socket->readAll();
    QStringList files;
    qsizetype count = 0;
    const Reading reading = pending->acknowledged ? readGoAhead(pending->received, &count)
                                                  : readMessage(pending->received, &files);
    if (reading == Reading::Incomplete)
        return;
    if (reading == Reading::Refused || (pending->acknowledged && count != pending->acknowledged->size())) {
        qWarning().noquote() << QStringLiteral("ERROR: ignored a message on %1 that is not a list of files")
                                    .arg(m_serverName);
        m_pending.erase(pending);
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (!pending->acknowledged) {
        pending->acknowledged = files;
        pending->received.clear();
        socket->write(acknowledgementFor(files.size()));
        socket->flush();
        return;
    }
    files = *pending->acknowledged;
    m_pending.erase(pending);
    socket->disconnectFromServer();
    emit filesReceived(files);
}
