/*
 * Runs one alert from start to end: startOnWindow begins it as a sheet or runs it modally, and
 * both paths lead to the end step. The end step stores the suppression when the check box is
 * ticked, then hands the completion a simplified code. The alert is held through a QPointer and
 * owns the runner as its child.
 */
#include "tabwright/FoundationExtensions/Alerts/BRTAlertSheetCompletionHandlerRunner.h"

#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/platform/ProgrammerError.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/UserDefaults.h"

#include <QMessageBox>

#include <utility>

using namespace tabwright;

BRTAlertSheetCompletionHandlerRunner::BRTAlertSheetCompletionHandlerRunner(
    QMessageBox *alert, const QString &suppressAlertIdentifier, qint64 returnCodeOnSuppress,
    BRTExtensions::AlertCompletionHandler completionHandler)
    : m_alert(alert)
    , m_completionHandler(std::move(completionHandler))
    , m_suppressIdentifier(suppressAlertIdentifier)
    , m_suppressReturnCode(returnCodeOnSuppress)
{
}

void BRTAlertSheetCompletionHandlerRunner::startOnWindow(QWidget *window)
{
    QMessageBox *alert = m_alert;
    if (window) {
        // With a window this returns at once and the end step runs later from the sheet's
        // callback.
        SheetPresenter::beginAlertSheet(alert, window, [this, alert](qint64 returnCode) {
            alertDidEndReturnCodeContextInfo(alert, returnCode, nullptr);
        });
        return;
    }
    // runModal blocks until the alert ends; the alert's deletion is deferred past the completion
    // and takes the runner with it.
    const qint64 returnCode = SheetPresenter::runModal(alert);
    alertDidEndReturnCodeContextInfo(alert, returnCode, nullptr);
    alert->deleteLater();
}

void BRTAlertSheetCompletionHandlerRunner::alertDidEndReturnCodeContextInfo(QMessageBox *alert, qint64 returnCode,
                                                                           void *)
{
    // A mismatch raises before any suppression is stored or any completion runs.
    if (alert != m_alert)
        ProgrammerError::raise(InternalInconsistencyException,
                               QStringLiteral("Got a alert different from what I expected -- This should never happen"));
    // The tick silences the identifier whichever button ended the alert.
    if (!m_suppressIdentifier.isEmpty() && BRTExtensions::isSuppressionButtonChecked(alert))
        BRTAppKitSuppressAlertsAndWarnings::setShowStateForAlertWithIdentifier(*UserDefaults::standardUserDefaults(),
                                                                               false, m_suppressIdentifier);
    // exchange empties the stored handler before calling it, so it runs at most once even if the
    // end step is reached again.
    if (m_completionHandler)
        std::exchange(m_completionHandler, {})(alert, simplifiedReturnCode(returnCode));
}

qint64 BRTAlertSheetCompletionHandlerRunner::simplifiedReturnCode(qint64 returnCode)
{
    // Only the first two tags map to 1 and 0; the dismissed code 0 and the third button's 1002
    // both give -1.
    switch (returnCode) {
    case BRTExtensions::AlertFirstButtonReturn:
        return 1;
    case BRTExtensions::AlertSecondButtonReturn:
        return 0;
    default:
        return -1;
    }
}
