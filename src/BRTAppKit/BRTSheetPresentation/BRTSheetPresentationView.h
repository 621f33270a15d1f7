// The translucent black overlay that dims a window's content while a sheet is
// up. A child of the content widget it covers, it follows that widget's size,
// lets every click through and fades its opacity in or out. Owned by the
// content widget; the sheet presentation service adds and removes it.
#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;

class BRTSheetPresentationView : public QWidget
{
    Q_OBJECT
public:
    // Covers `content` and sits above its other children, fully transparent
    // until faded in.
    explicit BRTSheetPresentationView(QWidget *content);

    // Starts a fade to full or no opacity from wherever the overlay is now,
    // replacing a fade in progress (which then neither ends nor stops).
    // Answers the running animation; it deletes itself when done.
    QPropertyAnimation *fadeTo(qreal opacity, int durationMs);
    QPropertyAnimation *runningFade() const { return m_fade; }
    qreal opacity() const;

    static QColor fillColor();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGraphicsOpacityEffect *m_opacity;
    QPointer<QPropertyAnimation> m_fade;
};
