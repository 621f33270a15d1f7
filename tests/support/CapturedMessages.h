// Collects the Qt log lines written while it lives, from any thread, so tests
// can check the exact texts a call logs. One at a time; the handler that was
// installed before comes back when it goes.
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>

class CapturedMessages
{
public:
    CapturedMessages()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
        s_previous = qInstallMessageHandler(&collect);
    }
    ~CapturedMessages() { qInstallMessageHandler(s_previous); }
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

    // Some line holds `text`.
    bool contains(const QString &text) const
    {
        const QStringList captured = lines();
        return std::any_of(captured.begin(), captured.end(), [&](const QString &line) { return line.contains(text); });
    }

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(message);
    }
    static inline QMutex s_mutex;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};
