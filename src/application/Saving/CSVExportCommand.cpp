/*
 * Runs the Export command: a self-deleting save panel with a preset accessory view whose choices
 * go into a copy of the document's export-command preset. View changes reach the copy through
 * exportAccessoryViewChanged(). Accepting the panel schedules writeExport() after a short delay.
 * Only a written file stores the copy back as the command's preset, so a cancelled or failed
 * export leaves it unchanged. A write refused because of cells that backslash escapes cannot write
 * is offered again with plain backslashes, which re-enters writeExport().
 */
#include "tabwright/application/Saving/CSVExportCommand.h"

#include "tabwright/FoundationExtensions/ObjectExtensions/BRTPerformBlock.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Saving/CSVPresetAccessoryView.h"
#include "tabwright/application/Saving/CSVSavePanel.h"
#include "tabwright/application/Saving/CSVUnwritableCells.h"
#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/platform/StringsTable.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcExport, "tabwright.export")

constexpr double kWriteDelay = 0.1;

QString text(const char *key)
{
    return localizedString(QString::fromLatin1(key));
}

// Used only for logging; trimming and backslash escapes are not shown.
QString describePreset(const CSVImportExportPreset &preset)
{
    return QStringLiteral("<CSVImportExportPreset separatorType=%1 stringEncoding=%2 lineEndingType=%3 "
                          "firstRowIsHeader=%4 forceQuotes=%5 exportSelectedRowsOnly=%6>")
        .arg(preset.separatorType())
        .arg(preset.stringEncoding())
        .arg(preset.lineEndingType())
        .arg(int(preset.firstRowIsHeader()))
        .arg(int(preset.forceQuotes()))
        .arg(int(preset.exportSelectedRowsOnly()));
}

// The export-command preset, made on first use from the export preset's
// five settings with the selected-rows switch off.
CSVDocument::PresetPointer exportCommandPreset(CSVDocument *document)
{
    // The command's preset lives on the document, so only the first export seeds it; later exports
    // reuse what the last successful one stored.
    if (!document->doExportPreset()) {
        auto preset = std::make_shared<CSVImportExportPreset>();
        // This touches the new preset; exportSelectedRowsOnly keeps its default false, since
        // setFileSettingsFromPreset leaves it alone.
        preset->setFileSettingsFromPreset(*document->exportPreset());
        document->setDoExportPreset(preset);
    }
    return document->doExportPreset();
}

// Writes with the options chosen in the panel; they become the command's
// preset once the file is written. Cells that backslash escapes would not
// write as they are stop the export, which is offered again with plain
// backslashes.
void writeExport(CSVDocument *document, const QString &path, QWidget *window, const CSVImportExportPreset &chosen)
{
    qCInfo(lcExport).noquote() << QStringLiteral("separatorType: %1").arg(chosen.separatorType());
    Error error;
    if (!document->writeToURLOfTypeErrorWithExportPreset(path, CSVDocument::DocumentType, &error, chosen)) {
        if (const std::optional<CSVUnwritableCells> cells = CSVUnwritableCells::ofRefusal(error)) {
            // Only backslashEscapes differs on the retry; every other choice, including selected
            // rows, is kept.
            CSVImportExportPreset plain = chosen;
            plain.setBackslashEscapes(false);
            CSVUnwritableCells::offerToSaveWithPlainBackslashes(
                window, document->displayName(), *cells,
                [document = QPointer<CSVDocument>(document), path, window = QPointer<QWidget>(window),
                 plain](bool savePlain) {
                    // The guards make the answer do nothing once the document is gone; a destroyed
                    // window reaches the retry as null.
                    if (document && savePlain)
                        writeExport(document, path, window, plain);
                });
            // The offer stands in for an error alert, and the command's preset stays as it was.
            return;
        }
        // Like a refusal, any other failure returns before the assignment below, so only a written
        // file updates the command's preset.
        DocumentAlerts::showError(window, text("ExportFailedTitle").arg(document->displayName()), error);
        return;
    }
    *exportCommandPreset(document) = chosen;
}

} // namespace

namespace CSVExportCommand {

QFileDialog *exportDocument(CSVDocument *document, QWidget *window)
{
    const CSVDocument::PresetPointer preset = exportCommandPreset(document);

    auto *panel = new QFileDialog(window);
    // The panel deletes itself once closed; the finished handler still reads its focus and
    // selection first.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    CSVSavePanel::configureSavePanel(panel);
    panel->setWindowTitle(text("ExportPanelTitle"));
    panel->setLabelText(QFileDialog::Accept, text("ExportButtonTitle"));
    // The panel opens in the document's folder; the name is the user's to give.
    const QString ownFile = document->filePath();
    // An untitled document has no path, so the panel opens in the home folder; a document at
    // /data/a.csv opens it in /data.
    panel->setDirectory(ownFile.isEmpty() ? QDir::homePath() : QFileInfo(ownFile).absolutePath());

    // The options of this export alone: a cancelled panel leaves the
    // command's preset as it was.
    auto chosen = std::make_shared<CSVImportExportPreset>(*preset);
    auto *view = new CSVPresetAccessoryView(CSVPresetAccessoryView::Kind::Export);
    view->showPreset(*chosen);
    // The switch is enabled only while rows are selected, and its state is taken from the copy.
    view->setSelectedRowsAvailable(document->numberOfSelectedRows() > 0, chosen->exportSelectedRowsOnly());
    CSVSavePanel::setAccessoryView(panel, view);
    // The document is the connection's context, so copying stops once the document is destroyed.
    QObject::connect(view, &CSVPresetAccessoryView::changed, document,
                     [chosen, view] { exportAccessoryViewChanged(*chosen, view); });

    const std::function<void()> undim = CSVSavePanel::dimWindowForSheet(window);
    QObject::connect(panel, &QDialog::finished, document,
                     [document, panel, undim, chosen, window = QPointer<QWidget>(window)](int result) {
                         // A field still being edited commits its value.
                         if (QWidget *focus = panel->focusWidget())
                             focus->clearFocus();
                         const QString path = panel->selectedFiles().value(0);
                         // An accepted panel with no file selected gives an empty path and is
                         // treated like a cancel.
                         if (result != QDialog::Accepted || path.isEmpty()) {
                             undim();
                             return;
                         }
                         // The write runs after kWriteDelay with the document as target; `chosen`
                         // is held by shared pointer, so it outlives the panel.
                         BRTNSObject_Extension::performBlockAfterDelay(
                             document,
                             [path, undim, window, chosen](CSVDocument *target) {
                                 writeExport(target, path, window, *chosen);
                                 // Undimming follows writeExport's return, whether it wrote,
                                 // showed an error or offered plain backslashes.
                                 undim();
                             },
                             kWriteDelay);
                     });
    DocumentAlerts::openOverWindow(panel, window);
    return panel;
}

void exportAccessoryViewChanged(CSVImportExportPreset &preset, const CSVPresetAccessoryView *view)
{
    // Logs the preset before the view is copied in, then the separator it received next to the
    // pop-up's tag, so the two can be compared.
    qCInfo(lcExport).noquote() << QStringLiteral("exportAccessoryViewChanged: %1").arg(describePreset(preset));
    view->copyToPreset(preset);
    qCInfo(lcExport).noquote() << QStringLiteral("separatorType: %1").arg(preset.separatorType());
    qCInfo(lcExport).noquote()
        << QStringLiteral("exportAccessorSeparatorPopup tag: %1").arg(PresetPopUps::selectedTag(view->separatorPopup()));
}

} // namespace CSVExportCommand
