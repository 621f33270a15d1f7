// The target of a control's action in tests: counts the calls of its action
// "actionSent" and keeps the last sender.
#pragma once

#include <QObject>

class ActionRecorder : public QObject
{
    Q_OBJECT
public:
    static constexpr char Action[] = "actionSent";

    int count = 0;
    QObject *sender = nullptr;

public slots:
    void actionSent(QObject *from)
    {
        ++count;
        sender = from;
    }
};
