#include "ApplicationDefaults.h"
#include "BRTCSVParser.h"
#include "BRTEncodingManager.h"
#include "CSVDocument.h"
#include "CSVDocumentWindow.h"
#include "CSVImportExportPreset.h"
#include "CSVRulesManager.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// The preset a file named on the command line is read with: its detected
// encoding and separator, the rest from the user's defaults.
CSVImportExportPreset presetForFile(const QString &path)
{
    const UserDefaults *defaults = UserDefaults::standardUserDefaults();
    CSVImportExportPreset preset;
    preset.setStringEncoding(BRTEncodingManager::encodingForFile(path));
    preset.setSeparatorType(BRTCSVParser::autodetectSeparatorForCSVFile(path));
    preset.setLineEndingType(BRTCSVLineEndType(defaults->integerForKey(TBWDefaultLineEndingKey)));
    preset.setFirstRowIsHeader(defaults->boolForKey(TBWDefaultFirstRowIsHeaderKey));
    preset.setTrimSpaces(defaults->boolForKey(TBWDefaultTrimSpacesKey));
    return preset;
}

void showDocument(CSVDocument *document)
{
    QObject::connect(document, &Document::closed, document, &QObject::deleteLater);
    CSVDocumentWindow::makeWindowForDocument(document)->show();
}

// Opens each file in a window of its own, or an untitled document when no
// file is named (the document controller takes this over later).
void openDocuments(const QStringList &paths)
{
    int opened = 0;
    for (const QString &path : paths) {
        Error error;
        std::unique_ptr<CSVDocument> document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(
            path, CSVDocument::DocumentType, presetForFile(path), &error);
        if (!document) {
            QMessageBox::warning(nullptr, QApplication::applicationName(), error.localizedDescription());
            continue;
        }
        showDocument(document.release());
        ++opened;
    }
    if (opened == 0)
        showDocument(new CSVDocument);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Tabwright");
    QApplication::setApplicationName("Tabwright");

    registerApplicationDefaults();
    registerGeneralPreferenceDefaults();
    registerCellColorPreferenceDefaults();
    CSVRulesManager::initialize();
    CSVDocument::setEncodingForFileFunction(&BRTEncodingManager::encodingForFile);

    QStringList paths = QApplication::arguments();
    paths.removeFirst();
    openDocuments(paths);
    return app.exec();
}
