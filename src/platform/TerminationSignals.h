// SIGTERM and SIGHUP as a Qt signal in the event loop, so that the
// application can end as its own Quit ends it (asking about unsaved changes)
// rather than at once. The handler only writes the signal's number into a
// pipe, which is safe in a signal handler; a socket notifier reads it on the
// thread that made the object. Fatal signals stay with CrashLog. One at a
// time per process (signal handlers are process-wide): while it lives the
// two signals are caught, afterwards they take their usual course again.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace tabwright {


class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // SIGTERM and SIGHUP.
    static QList<int> handledSignals();

signals:
    // One of the handled signals came (several quick ones may come as one).
    void received(int signal);

private:
    void readPipe();

    int m_readEnd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tabwright
