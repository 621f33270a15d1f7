#include "tabwright/platform/Document.h"

#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/platform/FileAccess.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/FileReadCheck.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/platform/SafeFileWrite.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"

#include <QCloseEvent>
#include <QScopeGuard>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <new>
#include <set>
#include <vector>

#include <pwd.h>

namespace {

QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

// Numbers of the untitled documents that have shown their name; a number is
// reused once its document is saved or gone.
std::set<int> &untitledNumbersInUse()
{
    static std::set<int> numbers;
    return numbers;
}

bool isSameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo first(a), second(b);
    const QString canonicalFirst = first.canonicalFilePath();
    if (!canonicalFirst.isEmpty() && canonicalFirst == second.canonicalFilePath())
        return true;
    return first.absoluteFilePath() == second.absoluteFilePath();
}

Error fileError(Document::ErrorCode code, const char *key, const QString &path, const QString &cause = {})
{
    const QString name = QFileInfo(path).fileName();
    // One arg() call, so that a "%2" inside the file name stays as it is.
    const QString description = cause.isEmpty() ? text(key).arg(name) : text(key).arg(name, cause);
    return Error(Document::ErrorDomain, code, description);
}

// The login name of `user`, or its number when it has none.
QString ownerName(uid_t user)
{
    std::vector<char> buffer(4096);
    struct passwd entry;
    struct passwd *found = nullptr;
    if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(user);
}

// One watcher serves every document: each one holds a kernel resource.
QFileSystemWatcher &fileWatcher()
{
    static auto *watcher = new QFileSystemWatcher;
    return *watcher;
}

// How many documents watch each path.
QHash<QString, int> &watchCounts()
{
    static QHash<QString, int> counts;
    return counts;
}

// Whether two names lead to one file now.
bool leadToTheSameFile(const QString &one, const QString &other)
{
    const FileIdentity a = FileIdentity::ofFile(one);
    const FileIdentity b = FileIdentity::ofFile(other);
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

// A program that writes a file in several steps fires several changes; the
// file is looked at once they have settled.
constexpr int FileCheckDelayMilliseconds = 300;

} // namespace

Document::Document(QObject *parent)
    : QObject(parent)
    , m_undoManager(new UndoManager(this))
    , m_fileCheckTimer(new QTimer(this))
{
    m_fileCheckTimer->setSingleShot(true);
    m_fileCheckTimer->setInterval(FileCheckDelayMilliseconds);
    connect(m_fileCheckTimer, &QTimer::timeout, this, &Document::checkFileOnDisk);
    connect(&fileWatcher(), &QFileSystemWatcher::fileChanged, this, [this](const QString &path) {
        // The watcher tells one name of a file that has several (a hard
        // link, a symbolic link): a document open under another one of them
        // hears it too.
        if (m_watchedPath.isEmpty() || (path != m_watchedPath && !leadToTheSameFile(path, m_watchedPath)))
            return;
        // A file replaced by a rename drops out of the watcher, and with it
        // the watch every other name of it shared: watched afresh.
        if (QFileInfo::exists(m_watchedPath)) {
            fileWatcher().removePath(m_watchedPath);
            fileWatcher().addPath(m_watchedPath);
        }
        m_fileCheckTimer->start();
    });
    connect(m_undoManager, &UndoManager::didCloseUndoGroup, this, [this] { updateChangeCount(ChangeType::Done); });
    connect(m_undoManager, &UndoManager::didUndoChange, this, [this] { updateChangeCount(ChangeType::Undone); });
    connect(m_undoManager, &UndoManager::didRedoChange, this, [this] { updateChangeCount(ChangeType::Redone); });
}

Document::~Document()
{
    watchFile(QString());
    releaseUntitledNumber();
    for (const QPointer<QWidget> &window : std::as_const(m_windows)) {
        if (window) {
            window->removeEventFilter(this);
            delete window;
        }
    }
}

void Document::setFilePath(const QString &path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    // Where a new name leads is agreed to when the file is opened or saved.
    m_fileLocation.clear();
    if (path.isEmpty())
        watchFile(QString());
    if (!path.isEmpty())
        releaseUntitledNumber();
    updateWindowTitles();
    emit displayNameChanged(displayName());
}

void Document::setFileModificationDate(const QDateTime &date)
{
    agreeWithFile(date, FileIdentity::ofFile(m_filePath));
}

void Document::agreeWithFile(const QDateTime &date, const FileIdentity &identity)
{
    m_fileModificationDate = date;
    m_fileIdentity = identity;
    if (m_fileLocation.isEmpty() && !m_filePath.isEmpty())
        m_fileLocation = FileLocation::whereNameLeads(m_filePath);
    m_changedFileQuestionPending = false;
    m_fileChangedDuringRead = false;
    watchFile(m_filePath);
}

void Document::agreeWithFileAsRead(const FileIdentity &readFrom, bool changedDuringRead)
{
    const QDateTime readTime = QDateTime::fromMSecsSinceEpoch(readFrom.modificationSeconds * 1000
                                                              + readFrom.modificationNanoseconds / 1000000);
    agreeWithFile(readFrom.exists ? readTime : QDateTime(), readFrom);
    // The read has just compared the file with what it read.
    m_fileCheckTimer->stop();
    if (!changedDuringRead)
        return;
    // What was written after the read began is not in the contents, or only
    // in part: a save would write over it. The file is as changed on disk,
    // and the user is asked even where a change would be read again quietly.
    m_fileChangedDuringRead = true;
    const FileState state = fileStateOnDisk();
    if (state != FileState::Changed && state != FileState::Replaced)
        return;
    m_changedFileQuestionPending = true;
    askAboutChangedFileWhenActive();
}

Document::FileState Document::fileStateOnDisk() const
{
    if (m_filePath.isEmpty())
        return FileState::Unchanged;
    if (!m_fileLocation.isEmpty() && FileLocation::whereNameLeads(m_filePath) != m_fileLocation)
        return FileState::LeadsElsewhere;
    const FileIdentity now = FileIdentity::ofFile(m_filePath);
    if (!now.exists)
        return m_fileIdentity.exists ? FileState::Gone : FileState::Unchanged;
    if (now.device != m_fileIdentity.device || now.inode != m_fileIdentity.inode)
        return FileState::Replaced;
    return now == m_fileIdentity ? FileState::Unchanged : FileState::Changed;
}

void Document::watchFile(const QString &path)
{
    QFileSystemWatcher &watcher = fileWatcher();
    if (!m_watchedPath.isEmpty() && --watchCounts()[m_watchedPath] <= 0) {
        watchCounts().remove(m_watchedPath);
        watcher.removePath(m_watchedPath);
    }
    m_watchedPath = path;
    if (path.isEmpty())
        return;
    // Watched afresh: after a save the name points at a new file.
    if (++watchCounts()[path] == 1 || !watcher.files().contains(path)) {
        watcher.removePath(path);
        watcher.addPath(path);
    }
}

void Document::checkFileOnDisk()
{
    if (m_closed)
        return;
    // A read of the file under way looks at it itself when it is over; one
    // of another file (rows inserted) holds the document's state: look again
    // once it is over.
    if (isReadingFile()) {
        m_fileCheckTimer->start();
        return;
    }
    // A name that leads to nothing has nothing to read, and one that leads
    // elsewhere is not read quietly: the next save asks about both.
    const FileState state = fileStateOnDisk();
    if (state != FileState::Changed && state != FileState::Replaced)
        return;
    // Another owner's file in its place is not taken for the user's own
    // without a word: what is typed into it next would be saved into it.
    // Nor is one that changed while it was read: the user is asked about it
    // already, and a file still being written would be read over and over.
    if (!hasUnsavedChanges() && !hasEditInProgress() && !isReplacedByAnotherOwner() && !m_fileChangedDuringRead) {
        Error error;
        if (!revertToContentsOfFile(m_filePath, m_fileType, &error))
            qWarning().noquote() << "Could not read the changed file" << m_filePath << "-"
                                 << error.localizedDescription();
        return;
    }
    m_changedFileQuestionPending = true;
    askAboutChangedFileWhenActive();
}

bool Document::isReplacedByAnotherOwner() const
{
    return fileStateOnDisk() == FileState::Replaced && FileIdentity::ofFile(m_filePath).owner != m_fileIdentity.owner;
}

void Document::askAboutChangedFileWhenActive()
{
    if (!m_changedFileQuestionPending || m_askingAboutChangedFile)
        return;
    const QList<QWidget *> shown = windows();
    if (std::none_of(shown.begin(), shown.end(), [](QWidget *window) { return window->isActiveWindow(); }))
        return;
    m_changedFileQuestionPending = false;
    const QByteArray location = FileLocation::whereNameLeads(m_filePath);
    resolveChangedFile([guard = QPointer<Document>(this), location](bool saveAnyway) {
        if (guard && saveAnyway)
            guard->saveOverOwnFile(location, {});
    });
}

void Document::resolveChangedFile(std::function<void(bool saveAnyway)> completion)
{
    m_askingAboutChangedFile = true;
    // Another owner's file in its place is worth a word: the save would
    // hand the table to them.
    QString message;
    if (isReplacedByAnotherOwner())
        message = text("ReplacedByOtherOwnerMessage").arg(ownerName(FileIdentity::ofFile(m_filePath).owner));
    else if (m_fileChangedDuringRead)
        message = text("ChangedWhileReadMessage");
    DocumentAlerts::askAboutChangedFile(
        windowForSheet(), displayName(), message,
        [guard = QPointer<Document>(this), completion = std::move(completion)](DocumentAlerts::ChangedFileChoice choice) {
            if (!guard)
                return;
            guard->m_askingAboutChangedFile = false;
            if (choice == DocumentAlerts::ChangedFileChoice::Revert) {
                Error error;
                if (!guard->revertToContentsOfFile(guard->filePath(), guard->fileType(), &error))
                    guard->presentError(text("RevertFailedTitle").arg(guard->displayName()), error);
            }
            completion(choice == DocumentAlerts::ChangedFileChoice::SaveAnyway);
        });
}

QString Document::displayName() const
{
    if (!m_filePath.isEmpty())
        return QFileInfo(m_filePath).fileName();
    if (m_untitledNumber == 0) {
        std::set<int> &inUse = untitledNumbersInUse();
        int number = 1;
        while (inUse.count(number))
            ++number;
        inUse.insert(number);
        m_untitledNumber = number;
    }
    return m_untitledNumber == 1 ? text("Untitled") : text("UntitledNumbered").arg(m_untitledNumber);
}

void Document::releaseUntitledNumber() const
{
    if (m_untitledNumber != 0)
        untitledNumbersInUse().erase(m_untitledNumber);
    m_untitledNumber = 0;
}

void Document::updateChangeCount(ChangeType change)
{
    switch (change) {
    case ChangeType::Done:
        if (m_changeCount < 0)
            m_savedStateUnreachable = true;
        ++m_changeCount;
        break;
    case ChangeType::Undone:
        --m_changeCount;
        break;
    case ChangeType::Redone:
        ++m_changeCount;
        break;
    case ChangeType::Cleared:
        m_changeCount = 0;
        m_savedStateUnreachable = false;
        break;
    }
    updateEditedState();
}

bool Document::isDocumentEdited() const
{
    return hasUnsavedChanges();
}

bool Document::hasUnsavedChanges() const
{
    return m_changeCount != 0 || m_savedStateUnreachable;
}

void Document::updateEditedState()
{
    const bool edited = isDocumentEdited();
    if (edited == m_shownEdited)
        return;
    m_shownEdited = edited;
    for (QWidget *window : windows())
        window->setWindowModified(edited);
    emit documentEditedChanged(edited);
}

void Document::commitPendingEdits()
{
    // The committed text is a step of its own, counted before anything
    // looks at the change count.
    if (commitEditing())
        m_undoManager->closeEventGroup();
}

void Document::addWindow(QWidget *window)
{
    if (!window || windows().contains(window))
        return;
    m_windows.append(window);
    window->installEventFilter(this);
    window->setWindowTitle(windowTitle());
    window->setWindowModified(m_shownEdited);
}

void Document::removeWindow(QWidget *window)
{
    m_windows.removeAll(window);
    if (window)
        window->removeEventFilter(this);
}

QList<QWidget *> Document::windows() const
{
    QList<QWidget *> alive;
    for (const QPointer<QWidget> &window : m_windows) {
        if (window)
            alive.append(window);
    }
    return alive;
}

QWidget *Document::windowForSheet() const
{
    const QList<QWidget *> alive = windows();
    return alive.isEmpty() ? nullptr : alive.first();
}

QString Document::windowTitle() const
{
    // "[*]" is where Qt shows the edited mark; one that is part of the name
    // is doubled so that it shows as written.
    QString name = displayName();
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return name + QStringLiteral("[*]");
}

void Document::updateWindowTitles()
{
    const QString title = windowTitle();
    for (QWidget *window : windows())
        window->setWindowTitle(title);
}

bool Document::readContents(const QString &path, const QString &type, Error *error, FileIdentity *readFrom,
                            bool *changedDuringRead)
{
    ++m_readsUnderWay;
    const auto reading = qScopeGuard([this] { --m_readsUnderWay; });
    const FileReadCheck check(path);
    Error readError;
    try {
        if (readFromFile(path, type, &readError)) {
            *readFrom = check.atStart();
            *changedDuringRead = check.changedSinceStart();
            return true;
        }
    } catch (const std::bad_alloc &) {
        // What was read so far is gone with the unwinding: the document
        // keeps its contents and the application its other documents.
        reportError(error, fileError(FileReadError, "OutOfMemoryReadingMessage", path));
        return false;
    }
    if (readError.localizedDescription().isEmpty() && !isReadCancelled(readError))
        readError = fileError(FileReadError, "ReadFailedMessage", path);
    reportError(error, readError);
    return false;
}

bool Document::openFile(const QString &path, const QString &type, Error *error)
{
    FileIdentity readFrom;
    bool changedDuringRead = false;
    if (!readContents(path, type, error, &readFrom, &changedDuringRead))
        return false;
    setFileType(type);
    setFilePath(path);
    m_fileLocation = FileLocation::whereNameLeads(path);
    agreeWithFileAsRead(readFrom, changedDuringRead);
    return true;
}

bool Document::writeSafely(const QString &path, const QString &type, Error *error,
                           const std::optional<QByteArray> &expectedLocation)
{
    // The contents are being replaced by what is read: what would be written
    // is neither the old nor the new.
    if (isReadingFile()) {
        reportError(error, Error(ErrorDomain, FileWriteError, text("ReadInProgressMessage").arg(displayName())));
        return false;
    }
    if (!canWriteContents(error))
        return false;
    // Any failure leaves the file on disk as it was.
    SafeFileWrite write(path);
    if (expectedLocation)
        write.setExpectedLocation(*expectedLocation);
    Error writeError;
    SafeFileWrite::Outcome outcome;
    try {
        outcome = write.write([this, &type](QIODevice &device,
                                            Error *contentsError) { return writeToFile(device, type, contentsError); },
                              &writeError);
    } catch (const std::bad_alloc &) {
        reportError(error, write.fileUnchanged()
                               ? fileError(FileWriteError, "OutOfMemorySavingMessage", path)
                               : fileError(FileWriteError, "OutOfMemorySavingKeptMessage", path, write.failureReason()));
        return false;
    }
    switch (outcome) {
    case SafeFileWrite::Outcome::Written:
        return true;
    case SafeFileWrite::Outcome::LocationChanged:
        reportError(error, fileError(FileWriteError, "LocationChangedMessage", path, write.failureReason()));
        return false;
    case SafeFileWrite::Outcome::OpenFailed:
        // A folder the user may not write to is the likely cause: name it.
        if (FileAccess::checkWritableFolderFor(path, error))
            reportError(error, fileError(FileWriteError, "WriteFailedMessage", path, write.failureReason()));
        return false;
    case SafeFileWrite::Outcome::ContentsFailed:
        if (writeError.localizedDescription().isEmpty())
            writeError = fileError(FileWriteError, "WriteFailedUnknownMessage", path);
        reportError(error, writeError);
        return false;
    case SafeFileWrite::Outcome::WriteFailed:
        reportError(error, fileError(FileWriteError, write.fileUnchanged() ? "WriteFailedUnchangedMessage" : "WriteFailedMessage",
                                     path, write.failureReason()));
        return false;
    }
    return false;
}

bool Document::saveToPath(const QString &path, const QString &type, Error *error)
{
    return saveToPathLeadingTo(path, type, error, std::nullopt);
}

bool Document::saveToPathLeadingTo(const QString &path, const QString &type, Error *error,
                                   const std::optional<QByteArray> &expectedLocation)
{
    if (m_readOnly && isSameFile(path, m_filePath)) {
        reportError(error, Error(ErrorDomain, ReadOnlyDocumentError, text("SaveReadOnlyMessage")));
        return false;
    }
    // What was changed this turn belongs to what is written now, so it must
    // be a step of its own before the change count is cleared.
    m_undoManager->closeEventGroup();
    if (!writeSafely(path, type, error, expectedLocation))
        return false;
    setFileType(type);
    setFilePath(path);
    // Where the user chose, or agreed, to write.
    m_fileLocation = FileLocation::whereNameLeads(path);
    setFileModificationDate(QFileInfo(path).lastModified());
    // The file is now one the user chose to write.
    m_readOnly = false;
    didWriteDocumentFile();
    updateChangeCount(ChangeType::Cleared);
    return true;
}

bool Document::saveACopy(const QString &path, const QString &type, Error *error)
{
    return writeSafely(path, type, error);
}

bool Document::revertToContentsOfFile(const QString &path, const QString &type, Error *error)
{
    FileIdentity readFrom;
    bool changedDuringRead = false;
    if (!readContents(path, type, error, &readFrom, &changedDuringRead))
        return false;
    m_undoManager->removeAllActions();
    updateChangeCount(ChangeType::Cleared);
    agreeWithFileAsRead(readFrom, changedDuringRead);
    return true;
}

bool Document::readOwnFileAgain(Error *error)
{
    FileIdentity readFrom;
    bool changedDuringRead = false;
    if (!readContents(m_filePath, m_fileType, error, &readFrom, &changedDuringRead))
        return false;
    agreeWithFileAsRead(readFrom, changedDuringRead);
    return true;
}

void Document::saveDocument(std::function<void(bool didSave)> completion)
{
    commitPendingEdits();
    if (m_filePath.isEmpty() || m_readOnly) {
        runModalSavePanelForSaveOperation(SaveOperation::SaveAs, std::move(completion));
        return;
    }
    const QByteArray leadsTo = FileLocation::whereNameLeads(m_filePath);
    switch (const FileState state = fileStateOnDisk()) {
    case FileState::Unchanged:
        saveOverOwnFile(leadsTo, std::move(completion));
        return;
    case FileState::Changed:
    case FileState::Replaced:
        // Another program wrote the file: overwriting it silently would
        // lose its version.
        resolveChangedFile([guard = QPointer<Document>(this), leadsTo, completion](bool saveAnyway) {
            if (guard && saveAnyway)
                guard->saveOverOwnFile(leadsTo, completion);
            else if (completion)
                completion(false);
        });
        return;
    case FileState::LeadsElsewhere:
    case FileState::Gone:
        resolveMovedFile(state, leadsTo, std::move(completion));
        return;
    }
}

void Document::resolveMovedFile(FileState state, const QByteArray &leadsTo,
                                std::function<void(bool didSave)> completion)
{
    const QString shownTarget = FileLocation::shown(leadsTo);
    QString title = text("NameMovedTitle").arg(displayName());
    QString message;
    QString saveLabel = text("SaveThere");
    if (state == FileState::Gone) {
        title = text("GoneFromDiskTitle").arg(displayName());
        message = text("GoneFromDiskMessage").arg(FileLocation::shown(PosixFile::folderOf(leadsTo)));
        saveLabel = text("SaveAgain");
    } else if (FileLocation::isLink(m_filePath)) {
        message = text(FileIdentity::ofFile(m_filePath).exists ? "NowALinkMessage" : "NowALinkToNothingMessage")
                      .arg(shownTarget);
    } else {
        message = text("NowElsewhereMessage").arg(shownTarget, FileLocation::shown(m_fileLocation));
    }
    DocumentAlerts::askAboutMovedFile(
        windowForSheet(), title, message, saveLabel,
        [guard = QPointer<Document>(this), leadsTo, completion](DocumentAlerts::MovedFileChoice choice) {
            if (!guard)
                return;
            switch (choice) {
            case DocumentAlerts::MovedFileChoice::SaveThere:
                guard->saveOverOwnFile(leadsTo, completion);
                break;
            case DocumentAlerts::MovedFileChoice::SaveAs:
                guard->saveDocumentAs(completion);
                break;
            case DocumentAlerts::MovedFileChoice::Cancel:
                if (completion)
                    completion(false);
                break;
            }
        });
}

void Document::saveOverOwnFile(const QByteArray &location, std::function<void(bool didSave)> completion)
{
    // Save Anyway after a change on disk writes what was being typed too.
    commitPendingEdits();
    Error error;
    const bool saved = saveToPathLeadingTo(m_filePath, m_fileType, &error, location);
    if (!saved)
        presentSaveError(error);
    if (completion)
        completion(saved);
}

void Document::saveDocumentAs(std::function<void(bool didSave)> completion)
{
    commitPendingEdits();
    runModalSavePanelForSaveOperation(SaveOperation::SaveAs, std::move(completion));
}

void Document::saveDocumentTo(std::function<void(bool didSave)> completion)
{
    commitPendingEdits();
    runModalSavePanelForSaveOperation(SaveOperation::SaveTo, std::move(completion));
}

void Document::revertDocumentToSaved()
{
    commitPendingEdits();
    if (m_filePath.isEmpty())
        return;
    DocumentAlerts::askToRevert(windowForSheet(), displayName(), [guard = QPointer<Document>(this)](bool revert) {
        if (!guard || !revert)
            return;
        Error error;
        if (!guard->revertToContentsOfFile(guard->filePath(), guard->fileType(), &error))
            guard->presentError(text("RevertFailedTitle").arg(guard->displayName()), error);
    });
}

void Document::canCloseDocument(std::function<void(bool shouldClose)> completion)
{
    commitPendingEdits();
    if (!hasUnsavedChanges()) {
        completion(true);
        return;
    }
    DocumentAlerts::askToSaveChanges(
        windowForSheet(), displayName(),
        [guard = QPointer<Document>(this), completion](DocumentAlerts::SaveChangesChoice choice) {
            if (!guard)
                return;
            switch (choice) {
            case DocumentAlerts::SaveChangesChoice::Save:
                guard->saveDocument(completion);
                break;
            case DocumentAlerts::SaveChangesChoice::DontSave:
                completion(true);
                break;
            case DocumentAlerts::SaveChangesChoice::Cancel:
                completion(false);
                break;
            }
        });
}

void Document::performClose()
{
    canCloseDocument([guard = QPointer<Document>(this)](bool shouldClose) {
        if (guard && shouldClose)
            guard->close();
    });
}

void Document::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_closing = true;
    for (QWidget *window : windows()) {
        window->close();
        window->removeEventFilter(this);
        window->deleteLater();
    }
    m_windows.clear();
    m_closing = false;
    emit closed();
}

void Document::runModalSavePanelForSaveOperation(SaveOperation operation,
                                                 std::function<void(bool didSave)> completion)
{
    QWidget *window = windowForSheet();
    auto *panel = new QFileDialog(window);
    // Qt's own dialog, so that subclasses can add an accessory widget.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The folder the file is in, also when its name is a link from elsewhere.
    panel->setDirectory(m_filePath.isEmpty()       ? QDir::homePath()
                        : m_fileLocation.isEmpty() ? QFileInfo(m_filePath).absolutePath()
                                                   : FileLocation::shown(PosixFile::folderOf(m_fileLocation)));
    panel->selectFile(displayName());
    if (!prepareSavePanel(panel)) {
        delete panel;
        if (completion)
            completion(false);
        return;
    }
    connect(panel, &QDialog::finished, this, [this, panel, operation, completion](int result) {
        bool saved = false;
        const QString path = panel->selectedFiles().value(0);
        if (result == QDialog::Accepted && !path.isEmpty()) {
            Error error;
            saved = saveFromSavePanel(operation, path, &error);
            if (!saved)
                presentSaveError(error);
        }
        if (completion)
            completion(saved);
    });
    DocumentAlerts::openOverWindow(panel, window);
}

bool Document::prepareSavePanel(QFileDialog *)
{
    return true;
}

bool Document::saveFromSavePanel(SaveOperation operation, const QString &path, Error *error)
{
    return operation == SaveOperation::SaveTo ? saveACopy(path, m_fileType, error) : saveToPath(path, m_fileType, error);
}

void Document::presentError(const QString &title, const Error &error)
{
    if (isReadCancelled(error))
        return;
    DocumentAlerts::showError(windowForSheet(), title, error);
}

void Document::presentSaveError(const Error &error)
{
    presentError(text("SaveFailedTitle").arg(displayName()), error);
}

bool Document::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && m_changedFileQuestionPending)
        QTimer::singleShot(0, this, &Document::askAboutChangedFileWhenActive);
    if (event->type() != QEvent::Close || m_closing)
        return QObject::eventFilter(watched, event);
    auto *window = qobject_cast<QWidget *>(watched);
    if (windows().size() > 1) {
        // Another window still shows the document.
        removeWindow(window);
        window->deleteLater();
        return false;
    }
    event->ignore();
    performClose();
    return true;
}
