// The alerts a document shows over its window: the Save / Don't Save / Cancel
// question before closing, the revert question, the questions about a file
// that changed or moved on disk, the offer of a copy left by an interrupted
// save, and the error alert. Each one
// is window-modal on a shown window (application-modal otherwise), returns at
// once and reports the answer to a completion. The box deletes itself when it
// closes; the returned pointer is for tests and callers that add to it.
#pragma once

#include "tabwright/platform/Error.h"

#include <QString>

#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace DocumentAlerts {

// Shows `dialog` window-modal over `window` when that is on screen, once any
// alert or sheet already over it has ended (SheetQueue), and
// application-modal otherwise (a hidden window cannot carry a sheet). Returns
// at once; the dialog reports through its finished() signal.
void openOverWindow(QDialog *dialog, QWidget *window);

enum class SaveChangesChoice { Save, DontSave, Cancel };

QMessageBox *askToSaveChanges(QWidget *window, const QString &displayName,
                              std::function<void(SaveChangesChoice)> completion);

QMessageBox *askToRevert(QWidget *window, const QString &displayName,
                         std::function<void(bool revert)> completion);

// Another program changed the document's file since it was read or saved.
enum class ChangedFileChoice { SaveAnyway, Revert, Cancel };

// `message` in place of the usual one, when it has more to say.
QMessageBox *askAboutChangedFile(QWidget *window, const QString &displayName, const QString &message,
                                 std::function<void(ChangedFileChoice)> completion);

// The document's name no longer leads to the file it opened (now a link, or
// a link to elsewhere, or nothing): `message` says where it leads; the save
// button carries `saveLabel`. Cancel is the default.
enum class MovedFileChoice { SaveThere, SaveAs, Cancel };

QMessageBox *askAboutMovedFile(QWidget *window, const QString &title, const QString &message,
                               const QString &saveLabel, std::function<void(MovedFileChoice)> completion);

// A write in place was cut off (a killed run) and left the file's previous
// contents in a copy: `title` and `message` say which and what putting it
// back does, whose button carries `putBackLabel` (it puts the contents back
// into the file, beside it when the file was written since, or at its path
// when it is gone); none when empty. `dismissal` adds Keep File (which
// removes the copy: only where a whole file stands to be kept) or Forget
// This Note (which removes the note alone: where the copy is out of reach
// with its folder). Later is the default, and what Escape and the title
// bar's close button answer: nothing is lost by a slip of a key.
enum class InterruptedSaveChoice { PutBack, KeepFile, ForgetNote, Later };
enum class InterruptedSaveDismissal { None, KeepFile, ForgetNote };

QMessageBox *offerInterruptedSave(QWidget *window, const QString &title, const QString &message,
                                  const QString &putBackLabel, InterruptedSaveDismissal dismissal,
                                  std::function<void(InterruptedSaveChoice)> completion);

// A save that cannot go ahead as asked, but can another way: the button
// `otherWayLabel` saves that way; Cancel, the default and the answer of
// Escape or closing, writes nothing.
QMessageBox *offerToSaveAnotherWay(QWidget *window, const QString &title, const QString &message,
                                   const QString &otherWayLabel, std::function<void(bool saveAnotherWay)> completion);

// `title` says what failed; the error's description names the cause.
QMessageBox *showError(QWidget *window, const QString &title, const Error &error,
                       std::function<void()> completion = {});

} // namespace DocumentAlerts
