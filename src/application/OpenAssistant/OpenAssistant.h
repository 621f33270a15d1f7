// Running the open and import assistants for the document controller: each
// shows an OpenAssistantWindow modally on one file and answers the read
// preset the user confirmed. Stateless; the window lives only for one run.
#pragma once

#include "tabwright/application/Presets/CSVImportExportPreset.h"
#include "tabwright/platform/Error.h"

#include <QString>

#include <optional>

class QWidget;

namespace OpenAssistant {

inline const QString ErrorDomain = QStringLiteral("OpenAssistantErrorDomain");
enum ErrorCode { UserCancelledError = 1 };

// What a cancelled open assistant reports; callers show nothing for it.
tabwright::Error cancelledError();
bool isCancelledError(const tabwright::Error &error);

// Opening a file: on OK stores the choices as the user's defaults and answers
// the preset to read the file with (its line end is the one found in the
// file); on Cancel answers nothing and cancelledError() in `error`.
std::optional<CSVImportExportPreset> runOpenAssistant(const QString &path, QWidget *parent, tabwright::Error *error);

// Importing a file's rows into a document: the same choices, titled as an
// import; the user's defaults are left as they are.
std::optional<CSVImportExportPreset> runImportAssistant(const QString &path, QWidget *parent);

} // namespace OpenAssistant
