// Confirmations the user may silence for good. An alert begun here runs as a
// sheet on a window (application-modal without one), shows the "do not show
// again" check box when it has a suppression identifier, and is skipped
// entirely once the user has silenced that identifier. The completion gets a
// simplified code: 1 for the first button, 0 for the second, -1 otherwise.
// The alert is handed over: it deletes itself once its completion has run.
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class BRTAlertSheetCompletionHandlerRunner;
class QCheckBox;
class QMessageBox;
class QWidget;

namespace BRTExtensions {

// Codes an alert's buttons end it with (the tag of each button), in the
// order they were added.
inline constexpr qint64 AlertFirstButtonReturn = 1000;
inline constexpr qint64 AlertSecondButtonReturn = 1001;
inline constexpr qint64 AlertThirdButtonReturn = 1002;

// Called with the alert (alive until the call returns) and the simplified
// code; may be empty.
using AlertCompletionHandler = std::function<void(QMessageBox *alert, qint64 returnCode)>;

// A null `window` runs the alert application-modal: the completion has run
// when this returns. So has it when `suppressAlertIdentifier` was silenced:
// then it gets `returnCodeOnSuppress` and the alert never shows. An empty
// identifier means the alert cannot be silenced.
void brtBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(
    QMessageBox *self, QWidget *window, const QString &suppressAlertIdentifier, qint64 returnCodeOnSuppress,
    AlertCompletionHandler completionHandler);

// The runner that carries the alert from its start to its end, if begun.
BRTAlertSheetCompletionHandlerRunner *myBRTAlertSheetCompletionHandlerRunner(const QMessageBox *self);
// The alert takes ownership of the runner.
void setMyBRTAlertSheetCompletionHandlerRunner(QMessageBox *self, BRTAlertSheetCompletionHandlerRunner *runner);

// The "do not show this message again" check box, made on first use.
QCheckBox *suppressionButton(QMessageBox *self);
// Whether the alert shows the suppression check box and it is ticked.
bool isSuppressionButtonChecked(const QMessageBox *self);

} // namespace BRTExtensions

// Builds an alert from texts and begins it as above: `defaultButton` first,
// then `alternateButton` and `otherButton` when they are not null. A null
// `informativeText` shows none; it is shown as given, never used as a format.
// Escape and the window's close button press none of the buttons: they end
// the alert with -1.
void BRTBeginAlertSheet(const QString &messageText, const QString &defaultButton, const QString &alternateButton,
                        const QString &otherButton, QWidget *window, const QString &suppressAlertIdentifier,
                        qint64 returnCodeOnSuppress, BRTExtensions::AlertCompletionHandler completionHandler,
                        const QString &informativeText = QString());

// The same without a window: the alert runs application-modal.
void BRTBeginAlert(const QString &messageText, const QString &defaultButton, const QString &alternateButton,
                   const QString &otherButton, const QString &suppressAlertIdentifier, qint64 returnCodeOnSuppress,
                   BRTExtensions::AlertCompletionHandler completionHandler,
                   const QString &informativeText = QString());
