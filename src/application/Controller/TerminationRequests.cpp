#include "tabwright/application/Controller/TerminationRequests.h"

#include "tabwright/application/Controller/AppController.h"
#include "tabwright/platform/TerminationSignals.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QThread>

using namespace tabwright;

namespace {

// How soon a waiting request looks again.
constexpr int kRetryMs = 250;

} // namespace

TerminationRequests::TerminationRequests(AppController &controller, QObject *parent)
    : QObject(parent),
      m_controller(controller),
      m_signals(new TerminationSignals(this))
{
    connect(m_signals, &TerminationSignals::received, this, [this](int signal) {
        qInfo().noquote() << QStringLiteral("Signal %1: quitting as File > Quit does").arg(signal);
        requestTermination();
    });
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &TerminationRequests::terminateWhenFree);
}

TerminationRequests::~TerminationRequests() = default;

void TerminationRequests::startAnswering()
{
    // Called outside any event loop; the application's runs one level up.
    m_mainLoopLevel = QThread::currentThread()->loopLevel() + 1;
    // A request of the launch runs in that loop: a quit now, before it
    // runs, would not end it.
    if (m_waiting)
        QTimer::singleShot(0, this, &TerminationRequests::terminateWhenFree);
}

void TerminationRequests::requestTermination()
{
    // The quit already under way has its questions up: it is the answer.
    if (m_reviewing && userIsBusy())
        return;
    m_waiting = true;
    terminateWhenFree();
}

bool TerminationRequests::userIsBusy() const
{
    // Before the application's loop runs, every loop is an inner one of the
    // launch (an open assistant, a file being read).
    return !m_mainLoopLevel || QThread::currentThread()->loopLevel() > *m_mainLoopLevel
           || QApplication::activeModalWidget() || QApplication::activePopupWidget();
}

void TerminationRequests::terminateWhenFree()
{
    if (!m_waiting)
        return;
    if (userIsBusy()) {
        m_retry.start();
        return;
    }
    m_waiting = false;
    m_reviewing = true;
    m_controller.terminate([guard = QPointer<TerminationRequests>(this)](bool) {
        if (guard)
            guard->m_reviewing = false;
    });
}
