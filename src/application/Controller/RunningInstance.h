// One running copy of the application per user. The first copy listens on a
// local socket in the user's runtime folder; a later start hands the files
// it was given to that copy and ends, so that two copies never hold the same
// file and only the first restores the last session. The socket is open to
// the user alone: it lives in a folder only the user may enter, and each end
// checks that the other runs as the same user before it sends or takes
// anything. What comes through it is only a list of paths, opened as the
// command line's files would be, each message preceded by its length. The
// running copy acknowledges the list with how many paths it holds, and opens
// them once the start, having read that in time, gives the go-ahead. A copy
// that takes the connection but does not answer in time (stopped, out of
// file descriptors, hung) leaves the later start to open its files itself,
// and drops them should it answer later. States: not started, listening
// (the first copy), or handed over. Owned by main().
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

    enum class HandOver {
        // The running copy took the files: this start ends.
        Delivered,
        // No copy runs (or none of this user's): this start is the first.
        NoRunningCopy,
        // A copy runs but did not acknowledge the files: this start opens
        // them itself and leaves the socket and the session to that copy.
        NotAcknowledged,
    };
    // Sends `files` (made absolute here) to a copy that is already running
    // and waits for its acknowledgement, 2 s at most from the connection.
    HandOver handOverToRunningCopy(const QStringList &files);
    // The wait for the acknowledgement; shorter in tests.
    void setAcknowledgementTimeout(int milliseconds) { m_acknowledgementTimeoutMs = milliseconds; }
    // Becomes the copy that later starts hand their files to. A socket left
    // behind by a copy that ended without closing it is taken over.
    bool listen();
    bool isListening() const;

    // The hand-over message as sent (its length, then the list) and its
    // reading: nothing while it is incomplete or when it is no such message.
    static QByteArray messageForFiles(const QStringList &files);
    enum class Reading { Incomplete, Complete, Refused };
    static Reading readMessage(const QByteArray &received, QStringList *files = nullptr);
    // The running copy's answer to a list of `count` paths, the start's
    // go-ahead that follows, and their reading.
    static QByteArray acknowledgementFor(qsizetype count);
    static Reading readAcknowledgement(const QByteArray &received, qsizetype *count = nullptr);
    static QByteArray goAheadFor(qsizetype count);
    static Reading readGoAhead(const QByteArray &received, qsizetype *count = nullptr);

signals:
    // Another start asked for these files (possibly none: it wants the
    // running copy in front).
    void filesReceived(const QStringList &files);

private:
    bool socketFolderIsPrivate() const;
    bool peerIsThisUser(qintptr socketDescriptor) const;
    void acceptConnections();
    void takeMessage(QLocalSocket *socket);

    QString m_serverName;
    uint m_user;
    int m_acknowledgementTimeoutMs = 2000;
    PeerUserReader m_peerUser;
    QLocalServer *m_server = nullptr;
    struct PendingHandOver
    {
        // What the start has sent and this copy not read yet.
        QByteArray received;
        // The list acknowledged, waiting for the go-ahead.
        std::optional<QStringList> acknowledged;
    };
    QHash<QLocalSocket *, PendingHandOver> m_pending;
};
