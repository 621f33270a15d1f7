// Collects the Qt log lines written while it lives, so tests can check the
// exact texts a call logs. One at a time; main-thread logging only.
#pragma once

#include <QStringList>
#include <QtGlobal>

class CapturedMessages
{
public:
    CapturedMessages() { s_current = this; s_previous = qInstallMessageHandler(&collect); }
    ~CapturedMessages() { qInstallMessageHandler(s_previous); s_current = nullptr; }
    CapturedMessages(const CapturedMessages &) = delete;
    CapturedMessages &operator=(const CapturedMessages &) = delete;

    QStringList lines;

private:
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_current->lines.append(message);
    }
    static inline CapturedMessages *s_current = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};
