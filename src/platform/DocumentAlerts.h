// The alerts a document shows over its window: the Save / Don't Save / Cancel
// question before closing, the revert question and the error alert. Each one
// is window-modal on a shown window (application-modal otherwise), returns at
// once and reports the answer to a completion. The box deletes itself when it
// closes; the returned pointer is for tests and callers that add to it.
#pragma once

#include "Error.h"

#include <QString>

#include <functional>

class QDialog;
class QMessageBox;
class QWidget;

namespace DocumentAlerts {

// Shows `dialog` window-modal over `window` when that is on screen, and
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

QMessageBox *askAboutChangedFile(QWidget *window, const QString &displayName,
                                 std::function<void(ChangedFileChoice)> completion);

// `title` says what failed; the error's description names the cause.
QMessageBox *showError(QWidget *window, const QString &title, const Error &error,
                       std::function<void()> completion = {});

} // namespace DocumentAlerts
