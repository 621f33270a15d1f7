// Answers the alert a report gets when there is no address to send it to:
// once it is up, keeps its title, a picture and its buttons' texts, presses
// the button titled `button` and, when a save panel follows, saves to
// `savePath` (or cancels the panel when that is empty). Polls, so it never
// blocks the event loop the alert runs.
#pragma once

#include "TestSupport.h"
#include "ScreenPress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

class NoAddressAlertAnswerer
{
public:
    NoAddressAlertAnswerer(QString button, QString savePath, QString screenshot = {})
        : m_button(std::move(button))
        , m_savePath(std::move(savePath))
        , m_screenshot(std::move(screenshot))
    {
        QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer->start(5);
    }
    ~NoAddressAlertAnswerer() { delete m_timer.data(); }
    NoAddressAlertAnswerer(const NoAddressAlertAnswerer &) = delete;
    NoAddressAlertAnswerer &operator=(const NoAddressAlertAnswerer &) = delete;

    QString title;
    QString informativeText;
    QStringList buttons;
    bool panelShown = false;

private:
    void poll()
    {
        if (title.isEmpty()) {
            QMessageBox *alert = TestSupport::visibleAlert();
            if (!alert)
                return;
            title = alert->windowTitle();
            informativeText = alert->informativeText();
            for (QAbstractButton *each : alert->buttons())
                buttons << each->text();
            if (!m_screenshot.isEmpty())
                TestSupport::saveScreenshot(alert->grab(), m_screenshot);
            for (QAbstractButton *each : alert->buttons())
                if (each->text() == m_button) {
                    ScreenPress::click(each);
                    return;
                }
            alert->reject();
            return;
        }
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *panel = qobject_cast<QFileDialog *>(widget);
            if (!panel || !panel->isVisible())
                continue;
            panelShown = true;
            m_timer->stop();
            if (m_savePath.isEmpty()) {
                panel->reject();
                return;
            }
            panel->selectFile(m_savePath);
            static_cast<QDialog *>(panel)->accept(); // as its Save button does
            return;
        }
    }

    QString m_button;
    QString m_savePath;
    QString m_screenshot;
    QPointer<QTimer> m_timer = new QTimer;
};
