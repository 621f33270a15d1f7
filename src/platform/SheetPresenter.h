// Sheets: dialogs that are modal to one window only, begun without blocking
// (QDialog::open), so a command can begin one and return. The completion is
// called once, on the main thread, with the code the sheet ended with: the
// code given to endSheet() (by convention the tag of the pressed button,
// 1 = OK), or 0 when the sheet was rejected (Escape, closing its window).
// Beginning makes the dialog a child of the window (the window deletes it at
// the latest); ending a sheet hides it and does not delete it.
#pragma once

#include <QDialogButtonBox>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

class QAbstractButton;
class QDialog;
class QMessageBox;
class QPushButton;
class QWidget;

namespace tabwright {


namespace SheetPresenter {

using DidEnd = std::function<void(qint64 returnCode)>;

// Makes `sheet` modal to `window`'s top-level window (application-modal when
// `window` is null) and shows it, once any alert or sheet already over that
// window has ended (SheetQueue). `didEnd` may be empty.
void beginSheet(QDialog *sheet, QWidget *window, DidEnd didEnd);

// Ends a sheet begun with beginSheet(): hides it, then calls its completion.
void endSheet(QDialog *sheet, qint64 returnCode);

// Pressing `button` ends `sheet` with the button's tag (read when pressed).
void connectEndingButton(QDialog *sheet, QAbstractButton *button);

// Adds a button titled `title`, tagged `tag`, that ends `sheet` with it.
QPushButton *addEndingButton(QDialog *sheet, QDialogButtonBox *box, const QString &title, qint64 tag,
                             QDialogButtonBox::ButtonRole role = QDialogButtonBox::AcceptRole);

struct AlertButton
{
    QString title;
    qint64 tag;
    // This button answers Escape and closing the window: the one that loses
    // nothing, where another button would drop, overwrite or discard data.
    bool escape = false;
};

// A warning alert whose buttons are tagged: the first is the default one
// (Return); the one marked `escape`, else the second (or a single one),
// answers Escape and closing the window. The order on screen follows the
// desktop's button-box style.
QMessageBox *makeAlert(const QString &messageText, const QString &informativeText,
                       const QList<AlertButton> &buttons, QWidget *parent = nullptr);

// Begins an alert from makeAlert() as a sheet: `didEnd` gets the pressed
// button's tag. The alert deletes itself once the completion has run.
void beginAlertSheet(QMessageBox *alert, QWidget *window, DidEnd didEnd);

// Runs `dialog` application-modal until it ends; answers the code a sheet
// would have been given. For the rare callers that must wait.
qint64 runModal(QDialog *dialog);

} // namespace SheetPresenter

} // namespace tabwright
