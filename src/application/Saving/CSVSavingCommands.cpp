/*
 * Adds the Export item, on Ctrl+Shift+E, to a window's File menu; its handler ignores the tag and
 * exports the window's current document over that window.
 */
#include "tabwright/application/Saving/CSVSavingCommands.h"

#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/Saving/CSVExportCommand.h"
#include "tabwright/platform/StringsTable.h"

using namespace tabwright;

void installSavingCommands(CSVDocumentWindow &window)
{
    window.addCommand(QStringLiteral("File"), QStringLiteral("exportDocument"),
                      localizedString(QStringLiteral("LSMenuExport")),
                      [&window](qint64) { CSVExportCommand::exportDocument(window.document(), &window); }, 0,
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}
