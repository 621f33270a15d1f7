/*
 * Paints a 40% black fill and scales it with an opacity effect, so the visible dimming runs from
 * none to 40% as fadeTo animates the effect between 0 and 1. Only one fade is kept at a time.
 */
#include "tabwright/BRTAppKit/BRTSheetPresentation/BRTSheetPresentationView.h"

#include "tabwright/AppKitExtensions/ViewExtensions/BRTNSViewExtension.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>

BRTSheetPresentationView::BRTSheetPresentationView(QWidget *content)
    : QWidget(content)
    , m_opacity(new QGraphicsOpacityEffect(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Zero before show, so the overlay does not flash before its fade-in.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    setGeometry(content->rect());
    content->installEventFilter(this);
    raise();
    show();
}

QPropertyAnimation *BRTSheetPresentationView::fadeTo(qreal opacity, int durationMs)
{
    if (m_fade) {
        // Disconnected first, so whoever listened to the old fade, such as a pending removal,
        // hears nothing of it.
        m_fade->disconnect();
        m_fade->stop();
        m_fade->deleteLater();
    }
    m_fade = new QPropertyAnimation(m_opacity, "opacity", this);
    m_fade->setDuration(durationMs);
    // Starting from the current value keeps a reversal smooth: at 0.3, a fade to 1 runs from 0.3
    // to 1 over the full duration.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(opacity);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
    return m_fade;
}

qreal BRTSheetPresentationView::opacity() const
{
    return m_opacity->opacity();
}

QColor BRTSheetPresentationView::fillColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.4f);
}

void BRTSheetPresentationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(BRTNSViewExtension::applyScale(painter, *this), fillColor());
}

bool BRTSheetPresentationView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
