/*
 * Builds each of the document's alerts as a message box whose texts come by key from the Document
 * strings table, then hands it to openAlert. makeAlert sets the icon, puts the title in the main
 * text and the message in the informative text. Each ask function relabels standard buttons, picks
 * the default and escape buttons, and maps the pressed standard button to its own choice enum.
 * openAlert wires the finished() signal to that mapping, then shows the box through
 * openOverWindow. On a visible window it is queued behind other sheets; otherwise it is shown
 * application-modal.
 */
#include "tabwright/platform/DocumentAlerts.h"

#include "tabwright/platform/SheetQueue.h"
#include "tabwright/platform/StringsTable.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// Every visible word goes through this lookup. Titles then fill their lowest-numbered placeholder
// with the document's name through arg().
QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

// The window-title argument stays empty. The box is a child of `window` and is deleted when it
// closes, so a returned pointer is good only while the box is open.
QMessageBox *makeAlert(QWidget *window, QMessageBox::Icon icon, const QString &title, const QString &message)
{
    auto *box = new QMessageBox(icon, QString(), title, QMessageBox::NoButton, window);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

void openAlert(QMessageBox *box, QWidget *window, std::function<void(QMessageBox::StandardButton)> completion)
{
    // The box is the connection's context, so the connection ends with the box, and the lambda
    // holds the completion by move. Every alert here sets an escape button, so a box closed
    // without a click still maps to its Cancel-like choice.
    QObject::connect(box, &QMessageBox::finished, box, [box, completion = std::move(completion)] {
        // Closing the box any other way counts as its escape button.
        QAbstractButton *clicked = box->clickedButton();
        if (!clicked)
            clicked = box->escapeButton();
        // A completion may be empty, as showError allows by default.
        if (completion)
            completion(box->standardButton(clicked));
    });
    // The box is shown only after the handler is connected, so no answer can arrive before
    // something listens for finished().
    DocumentAlerts::openOverWindow(box, window);
}

} // namespace

void DocumentAlerts::openOverWindow(QDialog *dialog, QWidget *window)
{
    // A null or hidden window takes the second branch. On a shown window SheetQueue decides when
    // the open() call runs, which is how an alert waits for one already over the same window.
    if (window && window->isVisible()) {
        SheetQueue::present(dialog, window, [dialog] { dialog->open(); });
    } else {
        // open() would make it window-modal, which without a shown parent
        // blocks nothing.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
}

QMessageBox *DocumentAlerts::askToSaveChanges(QWidget *window, const QString &displayName,
                                              std::function<void(SaveChangesChoice)> completion)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning, text("SaveChangesTitle").arg(displayName),
                                 text("SaveChangesMessage"));
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(text("SaveChangesSave"));
    box->button(QMessageBox::Discard)->setText(text("SaveChangesDontSave"));
    box->button(QMessageBox::Cancel)->setText(text("Cancel"));
    // Return answers Save; Escape and closing answer Cancel.
    box->setDefaultButton(QMessageBox::Save);
    box->setEscapeButton(QMessageBox::Cancel);
    openAlert(box, window, [completion = std::move(completion)](QMessageBox::StandardButton button) {
        completion(button == QMessageBox::Save      ? SaveChangesChoice::Save
                   : button == QMessageBox::Discard ? SaveChangesChoice::DontSave
                                                    : SaveChangesChoice::Cancel);
    });
    return box;
}

QMessageBox *DocumentAlerts::askToRevert(QWidget *window, const QString &displayName,
                                         std::function<void(bool revert)> completion)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning, text("RevertTitle").arg(displayName),
                                 text("RevertMessage"));
    box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box->button(QMessageBox::Ok)->setText(text("Revert"));
    box->button(QMessageBox::Cancel)->setText(text("Cancel"));
    // Return reverts; only the button relabeled Revert makes the completion true.
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    openAlert(box, window, [completion = std::move(completion)](QMessageBox::StandardButton button) {
        completion(button == QMessageBox::Ok);
    });
    return box;
}

QMessageBox *DocumentAlerts::askAboutChangedFile(QWidget *window, const QString &displayName, const QString &message,
                                                std::function<void(ChangedFileChoice)> completion)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning, text("ChangedOnDiskTitle").arg(displayName),
                                 message.isEmpty() ? text("ChangedOnDiskMessage") : message);
    // Reset serves only as a distinct button for Revert; the mapping below turns it into
    // ChangedFileChoice::Revert.
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Reset | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(text("SaveAnyway"));
    box->button(QMessageBox::Reset)->setText(text("Revert"));
    box->button(QMessageBox::Cancel)->setText(text("Cancel"));
    // Nothing is lost by a slip of the Return key.
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    openAlert(box, window, [completion = std::move(completion)](QMessageBox::StandardButton button) {
        completion(button == QMessageBox::Save    ? ChangedFileChoice::SaveAnyway
                   : button == QMessageBox::Reset ? ChangedFileChoice::Revert
                                                  : ChangedFileChoice::Cancel);
    });
    return box;
}

QMessageBox *DocumentAlerts::askAboutMovedFile(QWidget *window, const QString &title, const QString &message,
                                              const QString &saveLabel,
                                              std::function<void(MovedFileChoice)> completion)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning, title, message);
    // SaveAll stands for Save As, while Save carries the caller's label.
    box->setStandardButtons(QMessageBox::Save | QMessageBox::SaveAll | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(saveLabel);
    box->button(QMessageBox::SaveAll)->setText(text("SaveAs"));
    box->button(QMessageBox::Cancel)->setText(text("Cancel"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    openAlert(box, window, [completion = std::move(completion)](QMessageBox::StandardButton button) {
        completion(button == QMessageBox::Save      ? MovedFileChoice::SaveThere
                   : button == QMessageBox::SaveAll ? MovedFileChoice::SaveAs
                                                    : MovedFileChoice::Cancel);
    });
    return box;
}

QMessageBox *DocumentAlerts::offerInterruptedSave(QWidget *window, const QString &title, const QString &message,
                                                 const QString &putBackLabel, InterruptedSaveDismissal dismissal,
                                                 std::function<void(InterruptedSaveChoice)> completion)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning, title, message);
    const bool dismisses = dismissal != InterruptedSaveDismissal::None;
    // The buttons follow the inputs. An empty putBackLabel with dismissal None leaves only Cancel,
    // shown as Later. A label with KeepFile gives Save with that label, Discard labeled Keep File,
    // and Later.
    box->setStandardButtons((putBackLabel.isEmpty() ? QMessageBox::NoButton : QMessageBox::Save)
                            | (dismisses ? QMessageBox::Discard : QMessageBox::NoButton) | QMessageBox::Cancel);
    if (!putBackLabel.isEmpty())
        box->button(QMessageBox::Save)->setText(putBackLabel);
    if (dismisses)
        box->button(QMessageBox::Discard)
            ->setText(text(dismissal == InterruptedSaveDismissal::KeepFile ? "KeepFile" : "ForgetNote"));
    box->button(QMessageBox::Cancel)->setText(text("Later"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    // The paths are long: they may be selected and copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Discard's answer is fixed here from dismissal. With None it would be ForgetNote, but then no
    // Discard button exists, so that value is never returned.
    const InterruptedSaveChoice dismissed = dismissal == InterruptedSaveDismissal::KeepFile
                                                ? InterruptedSaveChoice::KeepFile
                                                : InterruptedSaveChoice::ForgetNote;
    openAlert(box, window, [completion = std::move(completion), dismissed](QMessageBox::StandardButton button) {
        completion(button == QMessageBox::Save      ? InterruptedSaveChoice::PutBack
                   : button == QMessageBox::Discard ? dismissed
                                                    : InterruptedSaveChoice::Later);
    });
    return box;
}

QMessageBox *DocumentAlerts::offerToSaveAnotherWay(QWidget *window, const QString &title, const QString &message,
                                                  const QString &otherWayLabel,
                                                  std::function<void(bool saveAnotherWay)> completion)
{
    QMessageBox *box = makeAlert(window, QMessageBox::Warning, title, message);
    // Only the caller-labeled Save button yields true; Cancel, Escape and closing yield false.
    box->setStandardButtons(QMessageBox::Save | QMessageBox::Cancel);
    box->button(QMessageBox::Save)->setText(otherWayLabel);
    box->button(QMessageBox::Cancel)->setText(text("Cancel"));
    box->setDefaultButton(QMessageBox::Cancel);
    box->setEscapeButton(QMessageBox::Cancel);
    openAlert(box, window, [completion = std::move(completion)](QMessageBox::StandardButton button) {
        completion(button == QMessageBox::Save);
    });
    return box;
}

QMessageBox *DocumentAlerts::showError(QWidget *window, const QString &title, const Error &error,
                                       std::function<void()> completion)
{
    // The error's localizedDescription is the informative text under `title`. OK is the only
    // button and also the escape button, so the completion runs however the box is dismissed, with
    // no answer to pass.
    QMessageBox *box = makeAlert(window, QMessageBox::Critical, title, error.localizedDescription());
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(text("OK"));
    box->setEscapeButton(QMessageBox::Ok);
    openAlert(box, window, [completion = std::move(completion)](QMessageBox::StandardButton) {
        if (completion)
            completion();
    });
    return box;
}
