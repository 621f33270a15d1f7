// One running copy of the application per user. The first copy listens on a
// local socket in the user's runtime folder; a later start hands the files
// it was given to that copy and ends, so that two copies never hold the same
// file and only the first restores the last session. The socket is open to
// the user alone: it lives in a folder only the user may enter, and each end
// checks that the other runs as the same user before it sends or takes
// anything. What comes through it is only a list of paths, opened as the
// command line's files would be. States: not started, listening (the first
// copy), or handed over. Owned by main().
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class RunningInstance : public QObject
{
    Q_OBJECT
public:
    // `serverName` is the socket's path; the default is per user and
    // application, in the runtime folder. Empty (no private folder to be
    // had): this start neither hands over nor listens.
    explicit RunningInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~RunningInstance() override;

    static QString defaultServerName();
    // The private folder for the socket: the runtime folder when it is
    // private, else "tabwright-<user>" in the temporary folder, made private
    // if missing; empty when neither is the user's alone.
    static QString socketFolder(const QString &runtimeFolder, const QString &temporaryFolder, uint user);

    // Who the other end of a connection runs as (from the system by
    // default); replaceable so that a foreign peer can be played in tests.
    using PeerUserReader = std::function<std::optional<uint>(qintptr socketDescriptor)>;
    void setPeerUserReader(PeerUserReader reader) { m_peerUser = std::move(reader); }

    // Sends `files` (made absolute here) to a copy that is already running;
    // false when none answers, and this start is the first.
    bool handOverToRunningCopy(const QStringList &files);
    // Becomes the copy that later starts hand their files to. A socket left
    // behind by a copy that ended without closing it is taken over.
    bool listen();
    bool isListening() const;

    // The encoded hand-over message and its reading (empty: not a message).
    static QByteArray messageForFiles(const QStringList &files);
    static std::optional<QStringList> filesOfMessage(const QByteArray &message);

signals:
    // Another start asked for these files (possibly none: it wants the
    // running copy in front).
    void filesReceived(const QStringList &files);

private:
    bool socketFolderIsPrivate() const;
    bool peerIsThisUser(qintptr socketDescriptor) const;
    void acceptConnections();
    void readMessage(QLocalSocket *socket);

    QString m_serverName;
    uint m_user;
    PeerUserReader m_peerUser;
    QLocalServer *m_server = nullptr;
    // What each connected start has sent so far.
    QHash<QLocalSocket *, QByteArray> m_received;
};
