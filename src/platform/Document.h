// The base of every document: its file (path, type, modification date), its
// undo manager and the change count that tells whether it differs from that
// file, the title and edited mark of its windows, and the save, save as, save
// a copy, revert and close flows. Subclasses read and write the contents.
// States: untitled or attached to a file; clean or edited; read-only or not;
// closed once close() has run. Owned by whoever opened it; owns its undo
// manager and the windows added to it.
#pragma once

#include "tabwright/platform/Error.h"
#include "tabwright/platform/FileIdentity.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QIODevice;
class QTimer;
class QWidget;
class UndoManager;

class Document : public QObject
{
    Q_OBJECT
public:
    enum class ChangeType { Done, Undone, Redone, Cleared };
    enum class SaveOperation { Save, SaveAs, SaveTo };
    enum ErrorCode { FileReadError = 1, FileWriteError = 2, ReadOnlyDocumentError = 3 };
    // The user stopped a read: nothing went wrong, and nothing is shown.
    static constexpr qint64 ReadCancelledError = 10;
    static bool isReadCancelled(const Error &error)
    {
        return error.domain() == ErrorDomain && error.code() == ReadCancelledError;
    }
    static inline const QString ErrorDomain = QStringLiteral("DocumentErrorDomain");

    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    // The file; an empty path means untitled.
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    QString fileType() const { return m_fileType; }
    void setFileType(const QString &type) { m_fileType = type; }
    QDateTime fileModificationDate() const { return m_fileModificationDate; }
    // Set whenever the document and its file agree (saved); also remembers
    // the file's identity as it is now for the check below. A read agrees
    // with the file as it was when the read began instead.
    // Where the name leads is remembered only when the file is opened or
    // saved: what a revert read through a new link is not agreed to.
    void setFileModificationDate(const QDateTime &date);
    // What became of the file since the document last read or wrote it.
    enum class FileState {
        Unchanged,
        // The same file, written by another program.
        Changed,
        // Another file in its place (as editors save), at the same name.
        Replaced,
        // The name now leads elsewhere: a link put in its place, or a link
        // that was there now points to another file.
        LeadsElsewhere,
        // Nothing has the name any more.
        Gone,
    };
    FileState fileStateOnDisk() const;
    bool fileChangedOnDisk() const { return fileStateOnDisk() != FileState::Unchanged; }
    // What the file watcher runs once a change has settled: a document without
    // unsaved changes (an open cell edit counts as one) reads the file again
    // quietly; one with changes asks Save Anyway / Revert / Cancel when its
    // window is next active. A name that now leads elsewhere, or to nothing,
    // waits for the next save, which asks. A read under way checks the file
    // itself as it ends: a file that changed while it was read is asked
    // about, never read again quietly, as the document may hold only part of
    // what it holds.
    void checkFileOnDisk();
    // While the document's contents are being read (a long read runs on a
    // pool thread, with timers still firing) nothing saves it.
    virtual bool isReadingFile() const { return m_readsUnderWay > 0; }
    // The file's name, or "Untitled", "Untitled 2"... numbered among the
    // untitled documents that are open.
    virtual QString displayName() const;

    // A read-only document is never written over its own file: Save becomes
    // Save As, and saving to that file is refused.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Its steps drive the change count (done, undone, redone).
    UndoManager *undoManager() const { return m_undoManager; }

    // Done, Undone, Redone move the count away from or back to the state of
    // the file; Cleared says the document now matches its file.
    void updateChangeCount(ChangeType change);
    virtual bool isDocumentEdited() const;
    // Changes since the last save, whether or not the document counts them as
    // edited: closing still asks about them, so no change is lost silently.
    bool hasUnsavedChanges() const;
    // Brings the edited mark up to date; for subclasses whose
    // isDocumentEdited() also depends on their own state.
    void updateEditedState();
    // Ends any edit still open in a window (a cell being typed into) so that
    // it becomes a change of the document before the document is saved,
    // reverted or closed. Every File command runs it first.
    void commitPendingEdits();

    // Windows get the display name as title with the edited mark; closing the
    // last of them asks about unsaved changes first. The document deletes
    // them when it closes or is destroyed.
    void addWindow(QWidget *window);
    void removeWindow(QWidget *window);
    QList<QWidget *> windows() const;
    // The window that alerts and save panels attach to; null without one.
    QWidget *windowForSheet() const;

    // Contents, implemented by the subclass. writeToFile() writes into
    // `device`, open for writing on the way to the target (see
    // SafeFileWrite): the target changes only when everything was written
    // and reached the disk; answering false (or a failed write, even one
    // the writer overlooked) keeps the target as it was.
    virtual bool readFromFile(const QString &path, const QString &type, Error *error) = 0;
    virtual bool writeToFile(QIODevice &device, const QString &type, Error *error) = 0;

    // Reads the file and, on success, makes it the document's file.
    bool openFile(const QString &path, const QString &type, Error *error);
    // Save and Save As: on success the path becomes the document's file and
    // the document is clean. Failure leaves the file on disk and the
    // document's state untouched.
    bool saveToPath(const QString &path, const QString &type, Error *error);
    // Save a copy or export: writes, changing neither file nor edited state.
    bool saveACopy(const QString &path, const QString &type, Error *error);
    // Reads the file again and forgets the undo history, which refers to the
    // contents that were replaced.
    virtual bool revertToContentsOfFile(const QString &path, const QString &type, Error *error);
    // Whether the file changed while the contents were last read from it;
    // until the document and its file agree again.
    bool fileChangedDuringRead() const { return m_fileChangedDuringRead; }

    // The commands of the File menu. Failures are shown in an alert; the
    // completion (if any) learns whether the document was written.
    void saveDocument(std::function<void(bool didSave)> completion = {});
    void saveDocumentAs(std::function<void(bool didSave)> completion = {});
    void saveDocumentTo(std::function<void(bool didSave)> completion = {});
    void revertDocumentToSaved();
    // Asks Save / Don't Save / Cancel when edited, saving on Save.
    virtual void canCloseDocument(std::function<void(bool shouldClose)> completion);
    // canCloseDocument(), then close() when allowed.
    void performClose();
    // Closes and deletes the windows and emits closed(); asks nothing.
    void close();
    bool isClosed() const { return m_closed; }

    // The save panel of Save As and Save a Copy, window-modal on the
    // document's window. Subclasses override to wrap it (dimming, say).
    virtual void runModalSavePanelForSaveOperation(SaveOperation operation,
                                                   std::function<void(bool didSave)> completion);
    // Lets a subclass add name filters or an accessory widget; answering
    // false cancels the save.
    virtual bool prepareSavePanel(QFileDialog *savePanel);
    // Shows a failure in an alert over the document's window.
    virtual void presentError(const QString &title, const Error &error);

signals:
    void documentEditedChanged(bool edited);
    void displayNameChanged(const QString &displayName);
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Commits an edit that a window still holds open; true when there was
    // one. The base has none.
    virtual bool commitEditing() { return false; }
    // Whether a window holds such an edit open: text typed but not yet a
    // change of the document, which a quiet reload would throw away.
    virtual bool hasEditInProgress() const { return false; }
    // The save panel was accepted: Save As or Save a Copy to `path`. A
    // subclass whose panel chose options for that write alone applies them
    // around it.
    virtual bool saveFromSavePanel(SaveOperation operation, const QString &path, Error *error);
    // The document's own file now holds what writeToFile() wrote (Save,
    // Save As); not called for a copy.
    virtual void didWriteDocumentFile() {}
    // Asked before a save or a copy writes anything: false, with the reason
    // in `error`, stops it while every file is as it was. The base can
    // write anything it holds.
    virtual bool canWriteContents(Error *error)
    {
        Q_UNUSED(error);
        return true;
    }
    // Reads the document's own file into it again (with other settings,
    // say), as a revert does but leaving the undo history to the caller.
    bool readOwnFileAgain(Error *error);

private:
    // readFromFile() with an error that always names the file; running out
    // of memory while reading is such an error too. On success `readFrom` is
    // the file as the read began, and `changedDuringRead` says whether it
    // changed before the read was over.
    bool readContents(const QString &path, const QString &type, Error *error, FileIdentity *readFrom,
                      bool *changedDuringRead);
    // The document and its file agree as `identity` says (with its time).
    void agreeWithFile(const QDateTime &date, const FileIdentity &identity);
    // The contents are the file's as the read began; a file changed during
    // the read is asked about when a window of the document is active.
    void agreeWithFileAsRead(const FileIdentity &readFrom, bool changedDuringRead);
    // Writes to `path`; with `expectedLocation`, only while the name leads there.
    bool writeSafely(const QString &path, const QString &type, Error *error,
                     const std::optional<QByteArray> &expectedLocation = std::nullopt);
    bool saveToPathLeadingTo(const QString &path, const QString &type, Error *error,
                             const std::optional<QByteArray> &expectedLocation);
    // Saves over the document's own file, which the name must still lead to
    // at `location` (where the user agreed to write).
    void saveOverOwnFile(const QByteArray &location, std::function<void(bool didSave)> completion);
    // Asks about a file that another program changed; Revert reads it
    // again. The completion learns whether to save over it anyway.
    void resolveChangedFile(std::function<void(bool saveAnyway)> completion);
    // Asks about a name that leads elsewhere now, or to nothing, naming
    // where; saves there, runs Save As or cancels as the user answers.
    void resolveMovedFile(FileState state, const QByteArray &leadsTo, std::function<void(bool didSave)> completion);
    void askAboutChangedFileWhenActive();
    // Another file in its place, of another owner than the one opened.
    bool isReplacedByAnotherOwner() const;
    void watchFile(const QString &path);
    void presentSaveError(const Error &error);
    QString windowTitle() const;
    void updateWindowTitles();
    void releaseUntitledNumber() const;

    UndoManager *m_undoManager;
    QString m_filePath;
    QString m_fileType;
    QDateTime m_fileModificationDate;
    FileIdentity m_fileIdentity;
    // Where the name led when the file was opened or saved.
    QByteArray m_fileLocation;
    int m_readsUnderWay = 0;
    QString m_watchedPath;
    QTimer *m_fileCheckTimer = nullptr;
    // A change on disk waits for the window to become active to be asked.
    bool m_changedFileQuestionPending = false;
    bool m_askingAboutChangedFile = false;
    bool m_fileChangedDuringRead = false;
    bool m_readOnly = false;
    qint64 m_changeCount = 0;
    // Set when a change was made while behind the saved state: the saved
    // state was on the redo stack that the change discarded.
    bool m_savedStateUnreachable = false;
    bool m_shownEdited = false;
    bool m_closed = false;
    bool m_closing = false;
    mutable int m_untitledNumber = 0;
    QList<QPointer<QWidget>> m_windows;
};
