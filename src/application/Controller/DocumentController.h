// The application's document controller: keeps the open documents, opens
// files through the open assistant, makes new documents (untitled, from the
// selected rows of another), runs the import assistant, saves edited
// documents on the autosave timer, asks about unsaved changes before the
// application quits, and saves and restores the documents of the last run
// without the assistant. States: running, or terminating (closing every
// document for a quit). Owned by the AppController; owns its documents.
#pragma once

#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Controller/RestorableSession.h"
#include "tabwright/platform/Error.h"
#include "tabwright/platform/InterruptedWrites.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;
class QTimer;
class QWidget;

class DocumentController : public QObject
{
    Q_OBJECT
public:
    // Makes (and hands to the document) the window that shows a document;
    // answers it unshown, or null when documents get no window (tests).
    using WindowMaker = std::function<QWidget *(CSVDocument *document)>;
    // The open panel: the files the user chose, none when cancelled.
    using OpenPanel = std::function<QStringList(QWidget *parent, const QString &title)>;

    // Observes "PrefsChanged" and arms the autosave timer. The first
    // controller made becomes the shared one.
    explicit DocumentController(QObject *parent = nullptr);
    ~DocumentController() override;
    static DocumentController *sharedDocumentController();

    void setWindowMaker(WindowMaker maker) { m_windowMaker = std::move(maker); }
    void setOpenPanel(OpenPanel panel) { m_openPanel = std::move(panel); }

    // ---- Documents

    QList<CSVDocument *> documents() const;
    // Takes the document over; it leaves the list (and is deleted) once closed.
    CSVDocument *addDocument(std::unique_ptr<CSVDocument> document);
    // The document of the active window, else of the document window that
    // was active last; null without documents.
    CSVDocument *currentDocument() const;
    CSVDocument *documentForPath(const QString &path) const;
    CSVDocument *documentForWindow(const QWidget *window) const;
    // Makes the document's window (once) and shows it in front, restored
    // when it was minimised. A new
    // window takes `windowGeometry` (QWidget::saveGeometry()) when given and
    // valid, else the frame of the window closed last (once), else it is
    // cascaded from the last new window inside the screen.
    void showDocument(CSVDocument *document, const QByteArray &windowGeometry = {});

    // ---- Opening

    // The open assistant on the file, then a document read with the preset
    // the user confirmed; null and OpenAssistant::cancelledError() when the
    // user cancelled, null and the read's error when the file cannot be read.
    std::unique_ptr<CSVDocument> makeDocumentWithContentsOfURLOfTypeError(const QString &path, const QString &type,
                                                                          Error *error);
    // Opens a file as the user asked for it (Open…, Open Recent, the command
    // line): an open document of that file is brought to the front, any
    // other goes through the assistant. Failures are shown, a cancel is not.
    // The new window takes the place of an untitled one that was the only
    // window and never used, which closes.
    CSVDocument *openDocumentWithContentsOfURL(const QString &path);
    // File > Open…: the open panel, then each chosen file.
    void openDocument();
    // File > New: an untitled document, shown.
    CSVDocument *newDocument();
    // File > Import…: the import assistant on a chosen file, whose rows are
    // then appended to `document`.
    void insertDocument(CSVDocument *document);
    // A new document of copies of the selected rows of `document` (the
    // fields of its shown columns, in their order), read with its import
    // preset.
    CSVDocument *newDocumentFromSelection(CSVDocument *document);
    // Whether "newDocumentFromSelection" and "insertDocument" are enabled for
    // `document`; true for every other action.
    bool validateAction(const QString &actionName, CSVDocument *document) const;

    // Shows a failure over `window`; a cancelled assistant shows nothing.
    void presentError(const QString &title, const Error &error, QWidget *window);

    // ---- Autosave

    // Re-arms the autosave timer from TBWDefaultAutoSaveTimeKey (minutes,
    // 0 or less: off).
    void handlePrefsChange();
    // The running autosave timer, or null while autosaving is off.
    const QTimer *autosaveTimer() const { return m_autosaveTimer; }
    // Saves every document that has a file, unsaved changes and may be
    // written over that file, and shows no sheet at the moment. Read-only
    // and untitled documents are never saved behind the user's back.
    void autosaveDoTimer();

    // ---- Interrupted saves

    // Offers, one after the other, the copies that saves in place cut off
    // by an earlier run (or a copy that stopped) left: Put Back (into the
    // file; beside it when it was written since; at its path when it is
    // gone), Keep File (only where a whole file stands to be kept), Forget
    // This Note (only where the copy is out of reach with its folder: the
    // note alone goes) or Later (not asked again until the next start). A
    // note naming no copy the application made is said to be not valid and
    // goes alone. The notes are checked on the calling thread.
    void offerInterruptedSaves();
    // The same at start, and at each later start handed over to this copy:
    // the notes are checked on a thread of their own (a large note or file
    // takes long to read), so the first window shows at once; what the
    // check finds is offered as above once it ends, and then
    // interruptedSavesCheckedAtStart() is emitted. Until then a file that a
    // note may be of waits on its own for those answers, and opens after
    // them; the others open at once. `files` are where a file that moved
    // may be now, beside the open, recent and restored ones. Nothing while
    // a check or its offers are under way (they are brought to the front).
    void checkInterruptedSavesInBackground(const QStringList &files = {});
    // Until the files that waited for its answers have opened too.
    bool isCheckingInterruptedSaves() const
    {
        return m_checkingInterruptedSaves || !m_waitingForInterruptedSaves.isEmpty();
    }
    // Files that wait for the check's answers before they open.
    qsizetype waitingForInterruptedSavesCount() const { return m_waitingForInterruptedSaves.size(); }
    // Runs on the checking thread before the check (tests hold it there).
    static void setBeforeInterruptedSavesCheckHook(std::function<void()> hook);

    // ---- Quitting and restoring

    // Asks each edited document Save / Don't Save / Cancel in turn; when none
    // was cancelled, records the open documents for the next start and
    // closes every document. `completion` learns whether all were closed.
    void reviewUnsavedDocumentsThenClose(std::function<void(bool closedAll)> completion);
    // Writes the open documents with a file, with their window state, for
    // the next start (also done shortly after any change of that state).
    void saveRestorableState();
    // Tells the controller that a document's window state changed.
    void invalidateRestorableState();
    // A start beside another copy that runs (without answering) records no
    // session: the last run's documents are that copy's to keep.
    void setRecordsSession(bool records) { m_recordsSession = records; }
    // Opens again, without the assistant, the documents of the last run whose
    // files still exist, with their presets and selections; answers how many
    // (those still to come included). The first few come back at once, the
    // others one per turn of the event loop, behind the windows in front,
    // so a large session is usable while it comes back.
    qsizetype restoreDocumentsOfLastSession();
    // Documents of the last run still to be restored.
    qsizetype pendingRestoreCount() const { return m_pendingRestores.size(); }
    static constexpr qsizetype RestoredAtOnce = 8;

private:
    // Makes and places the document's window when it has none.
    void makeWindowOf(CSVDocument *document, const QByteArray &windowGeometry);
    bool restoreEntry(const RestorableSession::Entry &entry, bool behindOthers);
    void restoreNextPending();
    void documentClosed(CSVDocument *document);
    // The paths open documents (and those still to be restored) go by.
    QStringList filePathsInUse() const;
    // The only open document when it is untitled, unchanged and has one
    // window with nothing going on in it; else null.
    CSVDocument *untouchedOnlyUntitledDocument() const;
    // `closedWindow` stands for the window of a document that closed.
    void writeSession(const QList<CSVDocument *> &documents, const QWidget *closedWindow = nullptr);
    bool shouldAutosave(CSVDocument *document) const;
    // Before the file `path` leads to is read: the offers above for it,
    // its notes read and compared off this thread; or, while the check at
    // start runs, it waits for that check's answers (false), and `read`
    // runs once they are given.
    bool answerInterruptedSavesOf(const QString &path, std::function<void()> read);
    void openFilesThatWaited();
    // `files` and the files open, recent or of the last session.
    QStringList knownFiles(const QStringList &files) const;
    void offerInterruptedSave(const InterruptedWrite &write);
    void offerInterruptedSaves(const QList<InterruptedWrite> &found);
    QStringList runOpenPanel(const QString &titleKey);
    QWidget *currentWindow() const;
    // The window a new one is cascaded from: the last new one while shown,
    // else the current document's.
    QWidget *lastPlacedWindow() const;
    void reviewNext(QList<QPointer<CSVDocument>> pending, std::function<void(bool)> completion);

    std::vector<std::unique_ptr<CSVDocument>> m_documents;
    QPointer<CSVDocument> m_lastMainDocument;
    QPointer<QWidget> m_lastPlacedWindow;
    // Each document's window, still there while the document closes (the
    // document lets go of it first) for its frame to be kept.
    QHash<const CSVDocument *, QPointer<QWidget>> m_windowOfDocument;
    WindowMaker m_windowMaker;
    OpenPanel m_openPanel;
    QTimer *m_autosaveTimer = nullptr;
    QTimer *m_restorableStateTimer = nullptr;
    bool m_terminating = false;
    bool m_recordsSession = true;
    // Restored later; still part of the session until then.
    QList<RestorableSession::Entry> m_pendingRestores;
    // Notes of interrupted saves the user left for later, with the file as
    // each was found at.
    QSet<QString> m_interruptedSavesLeftForLater;
    // The check at start, while it runs; it stays "checking" until what it
    // found has been offered.
    QThread *m_interruptedSavesCheck = nullptr;
    bool m_checkingInterruptedSaves = false;
    QList<std::function<void()>> m_waitingForInterruptedSaves;

signals:
    void interruptedSavesCheckedAtStart();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
