#include "tabwright/application/Controller/AppController.h"

#include "tabwright/application/Controller/AboutBox.h"
#include "tabwright/platform/AlertWidth.h"
#include "tabwright/application/Controller/ApplicationCommands.h"
#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTCrashReporter.h"
#include "tabwright/BRTAppKit/BRTFeedbackProvider/BRTFeedbackProvider.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTPreferenceWindowController.h"
#include "tabwright/BRTAppKit/BRTPreferenceWindowController/BRTWindow.h"
#include "tabwright/application/Preferences/CellColorPrefPanel.h"
#include "tabwright/platform/DamagedFile.h"
#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/application/Preferences/GeneralPreferencePanel.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/ColourRules/CSVRulesManager.h"
#include "tabwright/application/Controller/DocumentController.h"
#include "tabwright/application/Controller/DocumentControllerCommands.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

// How soon files handed over while a dialog is up are tried again.
constexpr int kHandOverRetryMs = 250;

} // namespace

AppController::AppController(QObject *parent) : QObject(parent)
{
    registerApplicationDefaults();
    CSVRestorableDBManager::sharedRestorableDBManager();
    // Files without a recorded preset are read in the encoding guessed here.
    CSVDocument::setEncodingForFileFunction(&BRTEncodingManager::encodingForFile);
}


AppController::~AppController()
{
    delete m_aboutBoxWindow;
}

void AppController::applicationWillFinishLaunching()
{
    // Registers the rule list and colours before the colour pane reads them.
    CSVRulesManager::initialize();
    if (m_documentController)
        return;
    // The colour dialogs of the colour wells always offer opacity.
    // The preferences window lives as long as the process; a later
    // controller of the same process (tests make several) shares it.
    m_preferenceWindowController =
        BRTPreferenceWindowController::initWithAutosaveNameWindowStyleMask(TabwrightPreferenceWindowAutosaveName, 7);
    if (!m_preferenceWindowController)
        m_preferenceWindowController = BRTPreferenceWindowController::sharedPreferenceWindowController();
    GeneralPreferencePanel::registerViews();
    CellColorPrefPanel::registerViews();
    m_preferenceWindowController->addPaneWithIdentifier(
        BRTPreferencePanel::initWithNibNameAndIndentifier<GeneralPreferencePanel>(GeneralPreferencePanelNib,
                                                                                  GeneralPreferencePanelIdentifier),
        GeneralPreferencePanelIdentifier);
    m_preferenceWindowController->addPaneWithIdentifier(
        BRTPreferencePanel::initWithNibNameAndIndentifier<CellColorPrefPanel>(CellColorPrefPanelNib,
                                                                              CellColorPrefPanelIdentifier),
        CellColorPrefPanelIdentifier);

    m_documentController = new DocumentController(this);
    m_documentController->setWindowMaker([this](CSVDocument *document) -> QWidget * {
        CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(document);
        installDocumentControllerCommands(*window, *this);
        installApplicationCommands(*window, *this);
        window->updateActionStates();
        return window;
    });
}

void AppController::openDocumentsAtLaunch(const QStringList &files, LastSession lastSession)
{
    // Off the GUI thread: a file a note may be of waits for its answer
    // (putting a copy back changes what is read); the others open at once.
    m_documentController->checkInterruptedSavesInBackground(files);
    // Beside a copy that runs, the session is that copy's.
    m_documentController->setRecordsSession(lastSession == LastSession::Restore);
    // The session is always recorded; the user decides whether it comes back.
    const bool reopen = lastSession == LastSession::Restore
                        && UserDefaults::standardUserDefaults()->boolForKey(TBWDefaultOpenLastEditedDocumentKey);
    qsizetype opened = reopen ? m_documentController->restoreDocumentsOfLastSession() : 0;
    for (const QString &file : files) {
        if (m_documentController->openDocumentWithContentsOfURL(file))
            ++opened;
    }
    // Files that wait for the answers about interrupted saves open after them.
    opened += m_documentController->waitingForInterruptedSavesCount();
    if (opened == 0 && m_documentController->documents().isEmpty() && applicationShouldOpenUntitledFile())
        m_documentController->newDocument();
}

void AppController::applicationDidFinishLaunching()
{
    BRTCrashReporter::checkForCrash();
    tellAboutDamagedFiles();
}

QMessageBox *AppController::tellAboutDamagedFiles()
{
    const QStringList copies = DamagedFile::takeCopiesToTell();
    if (copies.isEmpty())
        return nullptr;
    auto *alert = new QMessageBox(QMessageBox::Warning, localizedString(QStringLiteral("LSADamagedFilesTitle")),
                                  localizedString(QStringLiteral("LSADamagedFilesTitle")), QMessageBox::Ok);
    alert->setInformativeText(localizedString(QStringLiteral("LSADamagedFilesMsg"))
                                  .arg(copies.join(QLatin1Char('\n'))));
    alert->button(QMessageBox::Ok)->setText(localizedString(QStringLiteral("LSADamagedFilesOK")));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Told, not asked: the documents stay usable while it shows.
    alert->setWindowModality(Qt::NonModal);
    alert->show();
    return alert;
}

void AppController::showPreferences()
{
    if (!m_preferenceWindowController)
        return;
    QWidget *window = m_preferenceWindowController->window();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void AppController::showAboutBox()
{
    if (!m_aboutBoxWindow)
        m_aboutBoxWindow = new AboutBox;
    m_aboutBoxWindow->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = m_aboutBoxWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_aboutBoxWindow->move(frame.topLeft());
    }
    m_aboutBoxWindow->show();
    m_aboutBoxWindow->raise();
    m_aboutBoxWindow->activateWindow();
}

void AppController::showSendFeedbackDialog()
{
    BRTFeedbackProvider::showFeedbackProviderDialog();
}

QString AppController::webLink()
{
    return localizedString(QStringLiteral("LSLink"), QStringLiteral("Localizable")).trimmed();
}

std::function<bool(const QUrl &)> &AppController::urlOpener()
{
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return opener;
}

void AppController::visitURL()
{
    const QUrl url(webLink());
    if (!url.isValid() || url.isEmpty() || urlOpener()(url))
        return;
    const QString title = localizedString(QStringLiteral("LSANoBrowserTitle"));
    auto *alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, QApplication::activeWindow());
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    alert->setInformativeText(localizedString(QStringLiteral("LSANoBrowserMsg")).arg(url.toString()));
    alert->setDefaultButton(alert->addButton(localizedString(QStringLiteral("LSANoBrowserOK")), QMessageBox::AcceptRole));
    AlertWidth::fitToTitle(*alert);
    // The address can be selected and copied into a browser by hand.
    for (QLabel *label : alert->findChildren<QLabel *>())
        if (label->text().contains(url.toString()))
            label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    DocumentAlerts::openOverWindow(alert, alert->parentWidget());
}

void AppController::openFilesFromAnotherStart(const QStringList &files)
{
    // A start like any other: what waits of interrupted saves is offered
    // again, and the files it was given may be where a moved file is now.
    if (m_documentController)
        m_documentController->checkInterruptedSavesInBackground(files);
    m_handedOverFiles += files;
    m_frontRequested = m_frontRequested || files.isEmpty();
    openHandedOverFiles();
}

void AppController::openHandedOverFiles()
{
    if (!m_documentController)
        return;
    // An open assistant or alert waits for the user: the files come after it
    // rather than stacking a second dialog on it.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(kHandOverRetryMs, this, &AppController::openHandedOverFiles);
        return;
    }
    while (!m_handedOverFiles.isEmpty()) {
        m_documentController->openDocumentWithContentsOfURL(m_handedOverFiles.takeFirst());
        if (QApplication::activeModalWidget() && !m_handedOverFiles.isEmpty()) {
            QTimer::singleShot(kHandOverRetryMs, this, &AppController::openHandedOverFiles);
            return;
        }
    }
    if (!std::exchange(m_frontRequested, false))
        return;
    if (CSVDocument *document = m_documentController->currentDocument())
        m_documentController->showDocument(document);
    else
        m_documentController->newDocument();
}

bool AppController::applicationShouldOpenUntitledFile() const
{
    return UserDefaults::standardUserDefaults()->boolForKey(TBWDefaultOpenEmptyDocumentKey);
}

void AppController::buildReopenWithEncodingMenu(QMenu *menu, CSVDocument *document)
{
    const QPointer<CSVDocument> target(document);
    // The list is already in BRTEncodingCompare order, Unicode forms first,
    // and holds only encodings with a converter and a name.
    for (const StringEncoding encoding : BRTEncodingManager::allAvailableStringEncodings()) {
        QAction *item = menu->addAction(StringEncodings::displayName(encoding));
        item->setData(QVariant::fromValue<quint64>(encoding));
        connect(item, &QAction::triggered, this, [this, encoding, target, document] {
            if (!document || target)
                reopenWithEncoding(encoding, target);
        });
    }
}

void AppController::reopenWithEncoding(StringEncoding encoding, CSVDocument *document)
{
    if (!document && m_documentController)
        document = m_documentController->currentDocument();
    if (validateReopenWithEncoding(document))
        document->reopenWithEncoding(encoding);
}

bool AppController::validateReopenWithEncoding(CSVDocument *document) const
{
    if (!document && m_documentController)
        document = m_documentController->currentDocument();
    return document && !document->isClosed() && !document->filePath().isEmpty();
}

void AppController::terminate(std::function<void(bool quitting)> reviewed)
{
    if (!m_documentController) {
        if (reviewed)
            reviewed(true);
        QApplication::quit();
        return;
    }
    m_documentController->reviewUnsavedDocumentsThenClose([reviewed = std::move(reviewed)](bool closedAll) {
        if (reviewed)
            reviewed(closedAll);
        if (closedAll)
            QApplication::quit();
    });
}
