// Quits asked for from outside the windows (SIGTERM or SIGHUP: a logout, a
// closed terminal, `kill`). Each runs as File > Quit does: the questions
// about unsaved changes first, and a Cancel keeps the application running.
// A request waits while a dialog waits for an answer, a menu is open or an
// inner event loop runs (a file being read, say), as File > Quit cannot be
// chosen then either; requests that come meanwhile make one quit, and those
// that come while that quit's own questions are up make none. Made by main()
// over the application's controller, which must outlive it, before the
// launch opens anything: a signal during the launch waits for its end.
#pragma once

#include <QObject>
#include <QTimer>

#include <optional>

class AppController;
namespace tabwright { class TerminationSignals; }

class TerminationRequests : public QObject
{
    Q_OBJECT
public:
    explicit TerminationRequests(AppController &controller, QObject *parent = nullptr);
    ~TerminationRequests() override;

    // Called just before the application's event loop runs: from then on a
    // request is carried out as soon as the user is free.
    void startAnswering();
    // What a signal does: the quit now, or once nothing waits for the user.
    void requestTermination();
    // A request waits for the user to finish with a dialog or menu.
    bool isWaiting() const { return m_waiting; }

private:
    bool userIsBusy() const;
    void terminateWhenFree();

    AppController &m_controller;
    tabwright::TerminationSignals *m_signals = nullptr;
    QTimer m_retry;
    // The level of the event loop that runs the application; none before
    // startAnswering().
    std::optional<int> m_mainLoopLevel;
    bool m_waiting = false;
    bool m_reviewing = false;
};
