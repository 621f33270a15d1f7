// The application's controller: registers the defaults and opens the
// per-file preset store when it is made, sets up the document controller
// while launching, opens the documents at start (those of the last run, the
// files named on the command line, else an untitled one when the user wants
// it), offers the reopen-with-encoding menu and quits after asking about
// unsaved changes. One per process, made by main(); owns the document
// controller.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QObject>
#include <QStringList>

#include <functional>

class AboutBox;
class BRTPreferenceWindowController;
class CSVDocument;
class DocumentController;
class QMenu;
class QMessageBox;
class QUrl;

// The autosave name of the shared preferences window.
inline const QString TabwrightPreferenceWindowAutosaveName = QStringLiteral("TabwrightPreferenceWindowController");

class AppController : public QObject
{
    Q_OBJECT
public:
    // Registers the reading and find defaults and opens the per-file store.
    explicit AppController(QObject *parent = nullptr);
    ~AppController() override;

    // Makes the shared preferences window with the general and the cell
    // colour panes (whose making registers their defaults), then the document
    // controller.
    void applicationWillFinishLaunching();
    // Whether a start takes back the documents of the last run: not when
    // another copy runs (without answering), which holds them.
    enum class LastSession { Restore, LeaveToRunningCopy };
    // Opens the documents of the last run (when the user wants the last
    // edited documents back), then `files` (each through the open
    // assistant); with none of either, an untitled document when
    // applicationShouldOpenUntitledFile(). The notes of interrupted saves
    // are checked meanwhile, and what they hold is offered when the check
    // ends; a file one of them may be of is opened after that.
    void openDocumentsAtLaunch(const QStringList &files, LastSession lastSession = LastSession::Restore);
    // Offers to send the report of a crash of the last run, and tells once
    // about files of the application's own (preferences, window state,
    // preset store) that were found damaged and set aside.
    void applicationDidFinishLaunching();
    // The alert naming the set-aside copies not told yet; null when none.
    QMessageBox *tellAboutDamagedFiles();
    // Files that a later start of the application handed over: opened as the
    // command line's are, once no dialog is waiting for an answer. With
    // none, the current document window comes to the front (a new document
    // when there is none).
    void openFilesFromAnotherStart(const QStringList &files);

    bool applicationShouldOpenUntitledFile() const;

    DocumentController *documentController() const { return m_documentController; }

    // Fills `menu` with one item per available encoding (Unicode forms
    // first), titled with its name and tagged (QAction::data) with it; a
    // triggered item sends its encoding to reopenWithEncoding().
    void buildReopenWithEncodingMenu(QMenu *menu, CSVDocument *document = nullptr);
    // Reads the document (the current one when null) again with `encoding`.
    void reopenWithEncoding(StringEncoding encoding, CSVDocument *document = nullptr);
    // Reopening needs a document with a file.
    bool validateReopenWithEncoding(CSVDocument *document = nullptr) const;

    BRTPreferenceWindowController *preferenceWindowController() const { return m_preferenceWindowController; }
    // Edit > Preferences…: the preferences window, in front.
    void showPreferences();
    // Help > About Tabwright: the about box (made once), centred.
    void showAboutBox();
    AboutBox *aboutBoxWindow() const { return m_aboutBoxWindow; }
    // Help > Send Feedback…
    void showSendFeedbackDialog();
    // Help > Tabwright Website: the address of "LSLink"; nothing when empty.
    // When no browser can be started an alert says so and shows the address,
    // selectable; it is answered (and deleted) later.
    void visitURL();
    static QString webLink();
    // What opens an address in the desktop's browser; true when one started.
    // Tests replace it.
    static std::function<bool(const QUrl &)> &urlOpener();

    // File > Quit: asks about unsaved changes, records the open documents
    // for the next start and quits; a Cancel keeps everything open.
    // `reviewed` hears whether the quit goes ahead once the questions are
    // answered.
    void terminate(std::function<void(bool quitting)> reviewed = {});

private:
    void openHandedOverFiles();

    DocumentController *m_documentController = nullptr;
    BRTPreferenceWindowController *m_preferenceWindowController = nullptr;
    AboutBox *m_aboutBoxWindow = nullptr;
    QStringList m_handedOverFiles;
    bool m_frontRequested = false;
};
