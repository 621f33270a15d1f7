// A one-purpose HTTP server for tests, on 127.0.0.1 only, in a thread of its
// own: it keeps every request it gets (head and body, raw) and answers each
// with the canned answer it was made with, or not at all.
#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

#include <atomic>

// The listening socket and every client socket live inside run() on this thread's event loop. The
// test thread sees only m_port, which is atomic, and the counters and requests, which are guarded
// by m_mutex.
class LoopbackHttpServer : public QThread
{
public:
    enum class Answer { Ok200, NoContent204, Error500, Silent };

    explicit LoopbackHttpServer(Answer answer)
        : m_answer(answer)
    {
        start();
        // passGate is handed m_ready, which run() releases only after the port is stored and the
        // connection handler is connected.
        TestSupport::passGate(m_ready);
    }
    ~LoopbackHttpServer() override { stop(); }

    // quit() ends exec() in run(), which destroys the stack-held QTcpServer and closes the port. A
    // timed wait turns a stuck thread into a test failure instead of a hang.
    void stop()
    {
        quit();
        if (!wait(TestSupport::kWaitMilliseconds))
            ADD_FAILURE() << "the server's thread did not end";
    }

    quint16 port() const { return m_port; }
    QUrl url(const QString &path = QStringLiteral("/report")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port.load()).arg(path));
    }
    int connectionCount() const
    {
        QMutexLocker lock(&m_mutex);
        return m_connections;
    }
    // Returns a copy taken under the lock, so the caller can read it while the server thread keeps
    // appending.
    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }
    // The head of request `i` (up to the empty line) and its body.
    QByteArray head(int i = 0) const
    {
        const QByteArray request = requests().value(i);
        // value() yields an empty array for a missing index. Otherwise, for "POST / HTTP/1.1\r\nA:
        // b\r\n\r\nxy" the head is "POST / HTTP/1.1\r\nA: b" and body() gives "xy".
        return request.left(request.indexOf("\r\n\r\n"));
    }
    QByteArray body(int i = 0) const
    {
        const QByteArray request = requests().value(i);
        return request.mid(request.indexOf("\r\n\r\n") + 4);
    }

protected:
    void run() override
    {
        // port 0 lets the system choose a free port, which is read back into m_port.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            // One signal may announce several connections, so all pending ones are drained.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                {
                    QMutexLocker lock(&m_mutex);
                    ++m_connections;
                }
                // The buffer is heap-held per socket and deleted when the socket is destroyed.
                // Sockets are children of the server, so that happens at the latest when run()
                // ends.
                auto *received = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    const qsizetype headEnd = received->indexOf("\r\n\r\n");
                    // Until the blank line after the head has arrived, more data is awaited.
                    if (headEnd < 0)
                        return;
                    qsizetype length = 0;
                    // Lines keep their '\r', which trimmed() removes. mid(15) skips
                    // "content-length:". With no such header the length stays 0 and the request is
                    // complete at the head's end.
                    for (const QByteArray &line : received->left(headEnd).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    // For example, headEnd 100 and length 20 need 124 bytes before the request is
                    // stored.
                    if (received->size() < headEnd + 4 + length)
                        return;
                    {
                        QMutexLocker lock(&m_mutex);
                        m_requests.append(*received);
                    }
                    respond(socket);
                });
                QObject::connect(socket, &QObject::destroyed, [received] { delete received; });
            }
        });
        m_ready.release();
        exec();
    }

private:
    // Silent returns before disconnecting, so the connection stays open and the client never gets
    // an answer. Every other answer closes the connection, making each one carry a single answer.
    void respond(QTcpSocket *socket)
    {
        switch (m_answer) {
        case Answer::Ok200:
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nOK");
            break;
        case Answer::NoContent204:
            socket->write("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
            break;
        case Answer::Error500:
            socket->write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 5\r\nConnection: close\r\n\r\nerror");
            break;
        case Answer::Silent:
            return;
        }
        socket->disconnectFromHost();
    }

    const Answer m_answer;
    // Written on the server thread and read on the test thread, hence atomic.
    std::atomic<quint16> m_port{0}; // set on the server's thread
    QSemaphore m_ready;
    mutable QMutex m_mutex;
    // This and m_requests are touched from both threads and only under m_mutex.
    int m_connections = 0;
    QList<QByteArray> m_requests;
};
