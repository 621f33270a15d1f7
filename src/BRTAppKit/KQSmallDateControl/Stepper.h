// A small stepper: two arrows, one above the other, that raise or lower a
// value by its increment within its limits, wrapping round or stopping at
// the ends. A click on an arrow steps once and sends the action; held down
// with auto-repeat on, it keeps stepping until the button is released or
// the pointer leaves that arrow. States: idle, or tracking one arrow.
#pragma once

#include "tabwright/platform/TargetAction.h"

#include <QWidget>

class QTimer;

class Stepper : public QWidget
{
    Q_OBJECT
public:
    enum Arrow { NoArrow, Up, Down };

    explicit Stepper(QWidget *parent = nullptr);

    double value() const { return m_value; }
    int integerValue() const { return int(m_value); }
    // Clamped to the limits.
    void setValue(double value);
    double minValue() const { return m_minValue; }
    void setMinValue(double minValue);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double maxValue);
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    // Stepping past one end continues from the other (on by default).
    bool valueWraps() const { return m_valueWraps; }
    void setValueWraps(bool wraps) { m_valueWraps = wraps; }
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool autorepeat) { m_autorepeat = autorepeat; }

    QObject *target() const { return m_targetAction.target(); }
    void setTarget(QObject *target) { m_targetAction.setTarget(target); }
    QByteArray action() const { return m_targetAction.action(); }
    void setAction(const QByteArray &action) { m_targetAction.setAction(action); }

    // One step up or down, then the action.
    void step(Arrow arrow);
    // The arrow held down, NoArrow when idle.
    Arrow trackedArrow() const { return m_tracked; }
    Arrow arrowAt(const QPointF &point) const;

    QSize sizeHint() const override;

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void repeat();
    void stopTracking();

    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 59;
    double m_increment = 1;
    bool m_valueWraps = true;
    bool m_autorepeat = true;
    Arrow m_tracked = NoArrow;
    bool m_pointerInside = false;
    QTimer *m_repeat;
    tabwright::TargetAction m_targetAction;
};
