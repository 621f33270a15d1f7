// Carries one suppressible alert from its start to its end: remembers the
// completion and the suppression identifier, starts the alert on a window or
// application-modal, and at the end stores the suppression and calls the
// completion. A child of the alert it runs, so it lives exactly as long.
#pragma once

#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"

#include <QObject>
#include <QPointer>

class QMessageBox;

class BRTAlertSheetCompletionHandlerRunner : public QObject
{
public:
    BRTAlertSheetCompletionHandlerRunner(QMessageBox *alert, const QString &suppressAlertIdentifier,
                                         qint64 returnCodeOnSuppress,
                                         BRTExtensions::AlertCompletionHandler completionHandler);

    QMessageBox *alert() const { return m_alert; }
    QString suppressIdentifier() const { return m_suppressIdentifier; }
    qint64 suppressReturnCode() const { return m_suppressReturnCode; }

    // A null window runs the alert application-modal and ends it before
    // returning.
    void startOnWindow(QWidget *window);

    // The end step: `alert` must be the runner's own (else a programmer
    // error); `returnCode` is the tag of the button that ended it.
    void alertDidEndReturnCodeContextInfo(QMessageBox *alert, qint64 returnCode, void *contextInfo);

    // 1000 -> 1, 1001 -> 0, anything else -> -1.
    static qint64 simplifiedReturnCode(qint64 returnCode);

private:
    QPointer<QMessageBox> m_alert;
    BRTExtensions::AlertCompletionHandler m_completionHandler;
    QString m_suppressIdentifier;
    qint64 m_suppressReturnCode;
};
