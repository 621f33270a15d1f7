#include "CSVSavingCommands.h"

#include "CSVDocumentWindow.h"
#include "CSVExportCommand.h"
#include "StringsTable.h"

void installSavingCommands(CSVDocumentWindow &window)
{
    window.addCommand(QStringLiteral("File"), QStringLiteral("exportDocument"),
                      localizedString(QStringLiteral("LSMenuExport")),
                      [&window](qint64) { CSVExportCommand::exportDocument(window.document(), &window); }, 0,
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}
