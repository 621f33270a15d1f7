// The document's side of Save, Save As and closing: the save accessory view
// that edits the export preset, the dimming of the window while a save
// panel or the close question shows, and the edited state, which a
// read-only document never has.
#include "tabwright/application/Document/CSVDocument.h"

#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/application/Saving/CSVPresetAccessoryView.h"
#include "tabwright/application/Saving/CSVSavePanel.h"
#include "tabwright/application/Saving/CSVUnwritableCells.h"
#include "tabwright/platform/StringsTable.h"

#include <QFileDialog>
#include <QScopeGuard>

bool CSVDocument::isDocumentEdited() const
{
    // Text typed into a cell that is still open is a change all the same.
    return isEditable() && (Document::isDocumentEdited() || hasEditInProgress());
}

bool CSVDocument::isReadingFile() const
{
    return m_readingFile || Document::isReadingFile();
}

bool CSVDocument::commitEditing()
{
    return m_display && m_display->commitEditing();
}

bool CSVDocument::hasEditInProgress() const
{
    // An editor only opened, with nothing typed, changes nothing yet.
    return m_display && m_display->hasTypedTextInCell();
}

CSVPresetAccessoryView *CSVDocument::saveAccessorView() const
{
    return m_saveAccessorView;
}

bool CSVDocument::prepareSavePanel(QFileDialog *savePanel)
{
    CSVSavePanel::configureSavePanel(savePanel);
    m_savePanelPreset = *m_exportPreset;
    auto *view = new CSVPresetAccessoryView(CSVPresetAccessoryView::Kind::Save);
    view->showPreset(*m_savePanelPreset);
    CSVSavePanel::setAccessoryView(savePanel, view);
    connect(view, &CSVPresetAccessoryView::changed, this, &CSVDocument::saveAccessoryViewChanged);
    m_saveAccessorView = view;
    return true;
}

void CSVDocument::saveAccessoryViewChanged()
{
    if (m_saveAccessorView && m_savePanelPreset)
        m_saveAccessorView->copyToPreset(*m_savePanelPreset);
}

void CSVDocument::runModalSavePanelForSaveOperation(SaveOperation operation,
                                                    std::function<void(bool didSave)> completion)
{
    std::function<void()> undim = CSVSavePanel::dimWindowForSheet(windowForSheet());
    Document::runModalSavePanelForSaveOperation(operation, [this, undim, completion](bool didSave) {
        // Saved or not, the panel's options are done with.
        m_savePanelPreset.reset();
        undim();
        if (completion)
            completion(didSave);
    });
}

bool CSVDocument::saveFromSavePanel(SaveOperation operation, const QString &path, Error *error)
{
    if (!m_savePanelPreset)
        return Document::saveFromSavePanel(operation, path, error);
    // Written with the panel's options; Save As keeps them once the file
    // is written (see didWriteDocumentFile()), a copy never does.
    const CSVImportExportPreset chosen = *std::exchange(m_savePanelPreset, std::nullopt);
    const CSVImportExportPreset *previous = std::exchange(m_presetOfWrite, &chosen);
    const auto restore = qScopeGuard([this, previous] { m_presetOfWrite = previous; });
    Error failure;
    const bool saved = Document::saveFromSavePanel(operation, path, &failure);
    m_savePanelWriteWithPlainBackslashes = nullptr;
    if (!saved && CSVUnwritableCells::ofRefusal(failure)) {
        CSVImportExportPreset plain = chosen;
        plain.setBackslashEscapes(false);
        m_savePanelWriteWithPlainBackslashes = [this, operation, path, plain] {
            m_savePanelPreset = plain;
            Error error;
            if (!saveFromSavePanel(operation, path, &error))
                Document::presentError(
                    localizedString(QStringLiteral("SaveFailedTitle"), QStringLiteral("Document")).arg(displayName()),
                    error);
        };
    }
    if (!saved)
        reportError(error, failure);
    return saved;
}

void CSVDocument::presentError(const QString &title, const Error &error)
{
    const std::optional<CSVUnwritableCells> cells = CSVUnwritableCells::ofRefusal(error);
    if (!cells) {
        Document::presentError(title, error);
        return;
    }
    // A refused Save writes the document's own file again; one from a
    // panel, the file the panel chose, with its options.
    std::function<void()> savePlain = std::exchange(m_savePanelWriteWithPlainBackslashes, nullptr);
    if (!savePlain) {
        // The setting is the document's once the file is written with it.
        savePlain = [this] {
            m_exportPreset->setBackslashEscapes(false);
            saveDocument([guard = QPointer<CSVDocument>(this)](bool didSave) {
                if (guard && !didSave)
                    guard->m_exportPreset->setBackslashEscapes(true);
            });
        };
    }
    CSVUnwritableCells::offerToSaveWithPlainBackslashes(
        windowForSheet(), displayName(), *cells,
        [guard = QPointer<CSVDocument>(this), savePlain = std::move(savePlain)](bool plain) {
            if (guard && plain)
                savePlain();
        });
}

void CSVDocument::didWriteDocumentFile()
{
    const CSVImportExportPreset &written = m_presetOfWrite ? *m_presetOfWrite : *m_exportPreset;
    if (&written != m_exportPreset.get())
        m_exportPreset->setFileSettingsFromPreset(written);
    m_importPreset->setFileSettingsFromPreset(written);
}

void CSVDocument::canCloseDocument(std::function<void(bool shouldClose)> completion)
{
    // Nothing to ask: no sheet, so nothing to dim. A read-only document does
    // not count as edited, but changes made before it became read-only are
    // still asked about (Save then goes to Save As).
    commitPendingEdits();
    if (!hasUnsavedChanges()) {
        completion(true);
        return;
    }
    std::function<void()> undim = CSVSavePanel::dimWindowForSheet(windowForSheet());
    Document::canCloseDocument([undim, completion](bool shouldClose) {
        undim();
        completion(shouldClose);
    });
}
