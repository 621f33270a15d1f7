/*
 * Builds alerts from button titles and starts them with optional permanent suppression. A silenced
 * identifier goes straight to the completion; otherwise a runner is made, attached to the alert as
 * a named child and started on the window or modally. The runner is found again by its object
 * name, and setting a new one deletes the one found there. Every alert built from titles also gets
 * an event filter that turns Escape and the close button into the dismissed code, which the runner
 * later simplifies to -1.
 */
#include "tabwright/FoundationExtensions/Alerts/BRTAlertExtensions.h"

#include "tabwright/FoundationExtensions/Alerts/BRTAlertSheetCompletionHandlerRunner.h"
#include "tabwright/FoundationExtensions/Alerts/BRTAppKitSuppressAlertsAndWarnings.h"
#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UserDefaults.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>

#include <utility>

using namespace tabwright;

namespace {

// Object name that marks the runner among the alert's children; both lookup and attachment rely on
// it.
const QString RunnerName = QStringLiteral("BRTAlertSheetCompletionHandlerRunner");

// Ends an alert built from titles with a code of no button when the user
// presses Escape or closes its window. Without it Escape would press the
// second button, which in this application's confirmations is the one that
// goes ahead ("Yes, remove").
class DismissWithoutAnswer : public QObject
{
public:
    // Parented to the alert, so the filter is destroyed with it.
    explicit DismissWithoutAnswer(QMessageBox *alert)
        : QObject(alert)
    {
        alert->installEventFilter(this);
    }

    // The code the alert ends with; it answers -1 to the completion.
    static constexpr qint64 DismissedReturnCode = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Events still arrive while the alert is being destroyed, when it is
        // no longer a message box.
        auto *alert = qobject_cast<QMessageBox *>(watched);
        if (!alert)
            return false;
        const bool escape = event->type() == QEvent::KeyPress
                         && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        // A close of an alert that is already hidden passes through unchanged.
        const bool closing = event->type() == QEvent::Close && alert->isVisible();
        if (!escape && !closing)
            return false;
        // Ignored and then swallowed by returning true, so the message box neither handles the key
        // nor closes itself; only endSheet ends it.
        event->ignore();
        // Any Escape or close that reaches this filter while endSheet is still running is
        // swallowed without a second endSheet.
        if (!m_ending) {
            m_ending = true;
            SheetPresenter::endSheet(alert, DismissedReturnCode);
            m_ending = false;
        }
        return true;
    }

private:
    bool m_ending = false;
};

QMessageBox *makeAlertFromTitles(const QString &messageText, const QString &defaultButton,
                                 const QString &alternateButton, const QString &otherButton,
                                 const QString &informativeText)
{
    // Tags count up from AlertFirstButtonReturn in the order buttons are appended, skipping null
    // titles: with all three titles the codes are 1000, 1001 and 1002; with a null alternate title
    // the other button gets 1001 and so simplifies to 0.
    QList<SheetPresenter::AlertButton> buttons{{defaultButton, BRTExtensions::AlertFirstButtonReturn}};
    for (const QString &title : {alternateButton, otherButton})
        if (!title.isNull())
            buttons.append({title, BRTExtensions::AlertFirstButtonReturn + buttons.size()});
    QMessageBox *alert = SheetPresenter::makeAlert(messageText, informativeText, buttons);
    // Owned by the alert through its parent, so no pointer to it is kept.
    new DismissWithoutAnswer(alert);
    return alert;
}

} // namespace

void BRTExtensions::brtBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(
    QMessageBox *self, QWidget *window, const QString &suppressAlertIdentifier, qint64 returnCodeOnSuppress,
    AlertCompletionHandler completionHandler)
{
    // Suppression applies only with a non-empty identifier.
    if (!suppressAlertIdentifier.isEmpty()) {
        // The check box is added before the show test, so even a skipped alert carries it when the
        // completion sees it.
        suppressionButton(self);
        if (!BRTAppKitSuppressAlertsAndWarnings::shouldShowAlertWithIdentifier(
                *UserDefaults::standardUserDefaults(), suppressAlertIdentifier)) {
            // The suppressed path passes returnCodeOnSuppress unchanged, not simplified, and calls
            // the completion before returning.
            if (completionHandler)
                completionHandler(self, returnCodeOnSuppress);
            // Deferred deletion keeps the alert valid for the rest of the current event handling;
            // no runner is made for it.
            self->deleteLater();
            return;
        }
    }
    // From here the runner holds the completion; once attached it is a child of the alert and is
    // deleted with it.
    auto *runner = new BRTAlertSheetCompletionHandlerRunner(self, suppressAlertIdentifier, returnCodeOnSuppress,
                                                            std::move(completionHandler));
    setMyBRTAlertSheetCompletionHandlerRunner(self, runner);
    runner->startOnWindow(window);
}

BRTAlertSheetCompletionHandlerRunner *BRTExtensions::myBRTAlertSheetCompletionHandlerRunner(const QMessageBox *self)
{
    // Only direct children are searched, matched by the runner's object name.
    return self->findChild<BRTAlertSheetCompletionHandlerRunner *>(RunnerName, Qt::FindDirectChildrenOnly);
}

void BRTExtensions::setMyBRTAlertSheetCompletionHandlerRunner(QMessageBox *self,
                                                             BRTAlertSheetCompletionHandlerRunner *runner)
{
    // Setting a runner deletes the one already attached, unless it is the same one; a null runner
    // only removes the existing one.
    if (BRTAlertSheetCompletionHandlerRunner *previous = myBRTAlertSheetCompletionHandlerRunner(self);
        previous && previous != runner)
        delete previous;
    if (runner) {
        runner->setObjectName(RunnerName);
        // Reparenting hands ownership to the alert.
        runner->setParent(self);
    }
}

QCheckBox *BRTExtensions::suppressionButton(QMessageBox *self)
{
    // Made once and then reused; its title comes from the strings table under BRTAlertExtensions.
    if (!self->checkBox())
        self->setCheckBox(new QCheckBox(
            StringsTable::localizedString(QStringLiteral("BRTAlertExtensions"), QStringLiteral("SuppressionButtonTitle"))));
    return self->checkBox();
}

bool BRTExtensions::isSuppressionButtonChecked(const QMessageBox *self)
{
    // False when no check box was ever added, so an alert without one never counts as suppressed.
    return self->checkBox() && self->checkBox()->isChecked();
}

void BRTBeginAlertSheet(const QString &messageText, const QString &defaultButton, const QString &alternateButton,
                        const QString &otherButton, QWidget *window, const QString &suppressAlertIdentifier,
                        qint64 returnCodeOnSuppress, BRTExtensions::AlertCompletionHandler completionHandler,
                        const QString &informativeText)
{
    QMessageBox *alert = makeAlertFromTitles(messageText, defaultButton, alternateButton, otherButton, informativeText);
    BRTExtensions::brtBeginSheetModalForWindowSuppressAlertIdentifierReturnCodeOnSuppressCompletionHandler(
        alert, window, suppressAlertIdentifier, returnCodeOnSuppress, std::move(completionHandler));
}

void BRTBeginAlert(const QString &messageText, const QString &defaultButton, const QString &alternateButton,
                   const QString &otherButton, const QString &suppressAlertIdentifier, qint64 returnCodeOnSuppress,
                   BRTExtensions::AlertCompletionHandler completionHandler, const QString &informativeText)
{
    // A null window makes the runner use runModal, so the completion has run before this returns.
    BRTBeginAlertSheet(messageText, defaultButton, alternateButton, otherButton, nullptr, suppressAlertIdentifier,
                       returnCodeOnSuppress, std::move(completionHandler), informativeText);
}
