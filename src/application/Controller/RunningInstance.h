// One running copy of the application per user. The first copy listens on a
// local socket in the user's runtime folder; a later start hands the files
// it was given to that copy and ends, so that two copies never hold the same
// file and only the first restores the last session. The socket is open to
// the user alone; what comes through it is only a list of paths, opened as
// the command line's files would be. States: not started, listening (the
// first copy), or handed over. Owned by main().
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QLocalServer;
class QLocalSocket;

class RunningInstance : public QObject
{
    Q_OBJECT
public:
    // `serverName` is the socket's path; the default is per user and
    // application, in the runtime folder.
    explicit RunningInstance(QString serverName = defaultServerName(), QObject *parent = nullptr);
    ~RunningInstance() override;

    static QString defaultServerName();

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
    void acceptConnections();
    void readMessage(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    // What each connected start has sent so far.
    QHash<QLocalSocket *, QByteArray> m_received;
};
