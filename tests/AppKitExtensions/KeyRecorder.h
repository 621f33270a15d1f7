// A parent widget for views under test: it counts the key presses that a
// view passed on, which is where a view's own handling sends keys it has no
// use for.
#pragma once

#include <QKeyEvent>
#include <QWidget>

class KeyRecorder : public QWidget
{
public:
    int keysPassedOn = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++keysPassedOn; }
};
