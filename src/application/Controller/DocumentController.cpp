#include "tabwright/application/Controller/DocumentController.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/application/Document/CSVDocumentDisplay.h"
#include "tabwright/platform/DocumentAlerts.h"
#include "tabwright/application/Controller/DocumentRestorableState.h"
#include "tabwright/platform/FileAccess.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/application/Controller/LastClosedWindowFrame.h"
#include "tabwright/platform/NotificationCenter.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/application/OpenAssistant/OpenAssistant.h"
#include "tabwright/application/Controller/RecentDocuments.h"
#include "tabwright/application/Controller/RestorableSession.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/UndoManager.h"
#include "tabwright/platform/UserDefaults.h"
#include "tabwright/application/Controller/WindowPlacement.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace {

DocumentController *sharedController = nullptr;

// Window state is written this long after its last change, so that a run of
// selection changes costs one write.
constexpr int RestorableStateDelayMs = 500;

// How often a file that waited for the answers about interrupted saves
// looks again whether a dialog still waits for the user.
constexpr int WaitingOpenRetryMs = 100;

QString absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

bool showsSheet(const CSVDocument *document)
{
    for (QWidget *window : document->windows()) {
        const QList<QDialog *> dialogs = window->findChildren<QDialog *>(Qt::FindDirectChildrenOnly);
        if (std::any_of(dialogs.begin(), dialogs.end(), [](const QDialog *dialog) { return dialog->isVisible(); }))
            return true;
    }
    return false;
}

// Waits, in a loop of its own, until `box` is answered or gone.
std::function<void()> &beforeInterruptedSavesCheckHook()
{
    static std::function<void()> hook;
    return hook;
}

void waitUntilClosed(QMessageBox *box)
{
    QEventLoop closed;
    QObject::connect(box, &QDialog::finished, &closed, &QEventLoop::quit);
    QObject::connect(box, &QObject::destroyed, &closed, &QEventLoop::quit);
    closed.exec();
}

// What `work` answers, run on a thread of its own. What ends within a
// moment (a note of a small file) is waited for as it is; beyond, the
// windows go on drawing and answering while an event loop of its own waits.
template <typename Result>
Result offThread(const std::function<Result()> &work)
{
    constexpr int MomentMs = 250;
    Result result{};
    std::unique_ptr<QThread> thread(QThread::create([&result, &work] { result = work(); }));
    QEventLoop done;
    QObject::connect(thread.get(), &QThread::finished, &done, &QEventLoop::quit);
    thread->start();
    if (!thread->wait(QDeadlineTimer(MomentMs)))
        done.exec();
    thread->wait();
    return result;
}

} // namespace

DocumentController::DocumentController(QObject *parent) : QObject(parent)
{
    if (!sharedController)
        sharedController = this;
    m_restorableStateTimer = new QTimer(this);
    m_restorableStateTimer->setSingleShot(true);
    m_restorableStateTimer->setInterval(RestorableStateDelayMs);
    connect(m_restorableStateTimer, &QTimer::timeout, this, &DocumentController::saveRestorableState);

    NotificationCenter::defaultCenter()->addObserver(this, CSVDocument::PrefsChangedNotification, nullptr,
                                                     [this](const Notification &) { handlePrefsChange(); });
    handlePrefsChange();
}

DocumentController::~DocumentController()
{
    // Documents that go with the controller are not closed by the user: the
    // recorded session stays as it is.
    m_terminating = true;
    NotificationCenter::defaultCenter()->removeObserver(this);
    for (const auto &document : m_documents)
        disconnect(document.get(), nullptr, this, nullptr);
    m_documents.clear();
    if (sharedController == this)
        sharedController = nullptr;
    if (m_interruptedSavesCheck) {
        m_interruptedSavesCheck->wait();
        delete m_interruptedSavesCheck;
    }
}

DocumentController *DocumentController::sharedDocumentController()
{
    return sharedController;
}

// ---------------------------------------------------------------------------
// Documents

QList<CSVDocument *> DocumentController::documents() const
{
    QList<CSVDocument *> open;
    for (const auto &document : m_documents) {
        if (!document->isClosed())
            open.append(document.get());
    }
    return open;
}

CSVDocument *DocumentController::addDocument(std::unique_ptr<CSVDocument> document)
{
    CSVDocument *added = document.get();
    m_documents.push_back(std::move(document));
    connect(added, &Document::closed, this, [this, added] { documentClosed(added); });
    connect(added, &Document::displayNameChanged, this, &DocumentController::invalidateRestorableState);
    // A file the document was saved to under a new name is one the user
    // will want to open again.
    connect(added, &Document::displayNameChanged, this, [added] {
        if (!added->filePath().isEmpty())
            RecentDocuments::noteNewRecentDocumentPath(absolutePath(added->filePath()));
    });
    connect(added, &Document::documentEditedChanged, this, &DocumentController::invalidateRestorableState);
    invalidateRestorableState();
    return added;
}

CSVDocument *DocumentController::currentDocument() const
{
    if (CSVDocument *document = documentForWindow(QApplication::activeWindow()))
        return document;
    if (m_lastMainDocument && !m_lastMainDocument->isClosed())
        return m_lastMainDocument;
    return nullptr;
}

CSVDocument *DocumentController::documentForPath(const QString &path) const
{
    const QString wanted = absolutePath(path);
    for (CSVDocument *document : documents()) {
        if (!document->filePath().isEmpty() && absolutePath(document->filePath()) == wanted)
            return document;
    }
    return nullptr;
}

CSVDocument *DocumentController::documentForWindow(const QWidget *window) const
{
    if (!window)
        return nullptr;
    const QWidget *topLevel = window->window();
    for (CSVDocument *document : documents()) {
        if (document->windows().contains(const_cast<QWidget *>(topLevel)))
            return document;
    }
    return nullptr;
}

void DocumentController::showDocument(CSVDocument *document, const QByteArray &windowGeometry)
{
    if (!document)
        return;
    makeWindowOf(document, windowGeometry);
    for (QWidget *window : document->windows()) {
        // Brought back from the dock as well, keeping a maximised frame.
        if (window->isMinimized())
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        window->show();
        window->raise();
        window->activateWindow();
    }
    // An alert that waits for an answer (say, that a file given at the start
    // could not be read) stays in front of a window shown after it, which it
    // blocks: without that the user would see only a window that ignores them.
    if (QWidget *waiting = QApplication::activeModalWidget();
        waiting && waiting->windowModality() == Qt::ApplicationModal && !document->windows().contains(waiting)) {
        waiting->raise();
        waiting->activateWindow();
    }
    m_lastMainDocument = document;
}

void DocumentController::makeWindowOf(CSVDocument *document, const QByteArray &windowGeometry)
{
    if (document->windows().isEmpty() && m_windowMaker) {
        if (QWidget *window = m_windowMaker(document)) {
            document->addWindow(window);
            window->installEventFilter(this);
            if ((windowGeometry.isEmpty() || !window->restoreGeometry(windowGeometry))
                && !LastClosedWindowFrame::applyTo(window))
                WindowPlacement::placeNewWindow(window, lastPlacedWindow());
            m_lastPlacedWindow = window;
            m_windowOfDocument.insert(document, window);
        }
    }
}

QWidget *DocumentController::lastPlacedWindow() const
{
    if (m_lastPlacedWindow && m_lastPlacedWindow->isVisible())
        return m_lastPlacedWindow;
    return currentWindow();
}

bool DocumentController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::WindowActivate) {
        if (CSVDocument *document = documentForWindow(qobject_cast<QWidget *>(watched)))
            m_lastMainDocument = document;
    }
    // A window's frame is part of the session.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isVisible())
        invalidateRestorableState();
    return QObject::eventFilter(watched, event);
}

void DocumentController::documentClosed(CSVDocument *document)
{
    const QPointer<QWidget> window = m_windowOfDocument.take(document);
    if (!m_terminating) {
        LastClosedWindowFrame::remember(window);
        if (documents().isEmpty()) {
            // The last window closing ends the application: keep it for the
            // next start as a quit would, with its frame.
            writeSession({document}, window);
        } else {
            invalidateRestorableState();
        }
    }
    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                    [document](const auto &each) { return each.get() == document; });
    if (found == m_documents.end())
        return;
    // Deleted later: the document is still inside its own closed() signal.
    found->release();
    m_documents.erase(found);
    disconnect(document, nullptr, this, nullptr);
    document->deleteLater();
}

// ---------------------------------------------------------------------------
// Opening

std::unique_ptr<CSVDocument> DocumentController::makeDocumentWithContentsOfURLOfTypeError(const QString &path,
                                                                                          const QString &type,
                                                                                          Error *error)
{
    const std::optional<CSVImportExportPreset> preset = OpenAssistant::runOpenAssistant(path, currentWindow(), error);
    if (!preset)
        return nullptr;
    return CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, type, *preset, error);
}

CSVDocument *DocumentController::openDocumentWithContentsOfURL(const QString &path)
{
    const QString title = localizedString(QStringLiteral("LSAOpenFailedTitle")).arg(QFileInfo(path).fileName());
    // A name that is not valid UTF-8 came as text that no longer names it.
    const QString openable = FileLocation::openablePath(path, filePathsInUse());
    const QString filePath = openable.isEmpty() ? absolutePath(path) : openable;
    if (CSVDocument *open = documentForPath(filePath)) {
        showDocument(open);
        return open;
    }
    Error error;
    if (!FileAccess::checkReadableRegularFile(filePath, &error)) {
        presentError(title, error, currentWindow());
        return nullptr;
    }
    if (!answerInterruptedSavesOf(filePath, [this, path] { openDocumentWithContentsOfURL(path); }))
        return nullptr;
    std::unique_ptr<CSVDocument> document =
        makeDocumentWithContentsOfURLOfTypeError(filePath, CSVDocument::DocumentType, &error);
    if (!document) {
        presentError(title, error, currentWindow());
        return nullptr;
    }
    RecentDocuments::noteNewRecentDocumentPath(filePath);
    // An untitled window nobody used gives way to the file, in its place.
    CSVDocument *replaced = untouchedOnlyUntitledDocument();
    const QWidget *replacedWindow = replaced ? replaced->windows().value(0) : nullptr;
    CSVDocument *added = addDocument(std::move(document));
    showDocument(added, replacedWindow ? replacedWindow->saveGeometry() : QByteArray());
    if (replaced)
        replaced->close();
    return added;
}

QStringList DocumentController::filePathsInUse() const
{
    QStringList paths;
    for (const CSVDocument *document : documents())
        paths.append(document->filePath());
    for (const RestorableSession::Entry &entry : m_pendingRestores)
        paths.append(entry.path);
    return paths;
}

CSVDocument *DocumentController::untouchedOnlyUntitledDocument() const
{
    const QList<CSVDocument *> open = documents();
    if (open.size() != 1)
        return nullptr;
    CSVDocument *document = open.first();
    const bool untouched = document->filePath().isEmpty() && !document->hasUnsavedChanges()
                           && !document->undoManager()->canUndo() && !document->undoManager()->canRedo()
                           && !(document->display() && document->display()->isEditingCell()) && !showsSheet(document);
    return untouched && document->windows().size() == 1 ? document : nullptr;
}

void DocumentController::openDocument()
{
    for (const QString &path : runOpenPanel(QStringLiteral("LSOpenPanelTitle")))
        openDocumentWithContentsOfURL(path);
}

CSVDocument *DocumentController::newDocument()
{
    CSVDocument *document = addDocument(std::make_unique<CSVDocument>());
    showDocument(document);
    return document;
}

void DocumentController::insertDocument(CSVDocument *document)
{
    if (!validateAction(QStringLiteral("insertDocument"), document))
        return;
    const QStringList paths = runOpenPanel(QStringLiteral("LSImportPanelTitle"));
    if (paths.isEmpty())
        return;
    const QString openable = FileLocation::openablePath(paths.last(), filePathsInUse());
    const QString path = openable.isEmpty() ? paths.last() : openable;
    // Refused before the assistant reads it: a pipe would block it for good.
    if (Error error; !FileAccess::checkReadableRegularFile(path, &error)) {
        presentError(localizedString(QStringLiteral("LSAInsertReadErrorTitle")).arg(document->displayName()), error,
                     document->windowForSheet());
        return;
    }
    const QPointer<CSVDocument> target(document);
    const std::optional<CSVImportExportPreset> preset =
        OpenAssistant::runImportAssistant(path, document->windowForSheet());
    if (preset && target && !target->isClosed())
        target->insertRowsFromURLWithPreset(path, *preset);
}

CSVDocument *DocumentController::newDocumentFromSelection(CSVDocument *document)
{
    if (!validateAction(QStringLiteral("newDocumentFromSelection"), document))
        return nullptr;
    // The columns shown, in their order, as a save writes them: removed
    // columns stay behind.
    const QList<qint64> shown = CSVDocument::storageIndexesOfColumns(document->tableColumns());
    CSVRowArray copies;
    for (const CSVRowPointer &row : document->selectedRows()) {
        QStringList fields;
        fields.reserve(shown.size());
        for (const qint64 index : shown)
            fields.append(row->field(index));
        copies.append(CSVRow::rowWithFields(fields));
    }
    Error error;
    std::unique_ptr<CSVDocument> made =
        CSVDocument::initWithRowsWithPresetError(copies, *document->importPreset(), &error);
    if (!made) {
        presentError(localizedString(QStringLiteral("LSANewFromSelectionFailedTitle")), error,
                     document->windowForSheet());
        return nullptr;
    }
    // Rows that exist nowhere but in this window: closing it asks, as for a
    // document made from the pasteboard.
    made->updateChangeCount(Document::ChangeType::Done);
    CSVDocument *added = addDocument(std::move(made));
    showDocument(added);
    return added;
}

bool DocumentController::validateAction(const QString &actionName, CSVDocument *document) const
{
    if (actionName == QLatin1String("newDocumentFromSelection"))
        return document && !document->isClosed() && document->numberOfSelectedRows() > 0;
    if (actionName == QLatin1String("insertDocument"))
        return document && !document->isClosed() && document->isEditable();
    return true;
}

void DocumentController::presentError(const QString &title, const Error &error, QWidget *window)
{
    if (OpenAssistant::isCancelledError(error) || Document::isReadCancelled(error))
        return;
    DocumentAlerts::showError(window, title, error);
}

QStringList DocumentController::runOpenPanel(const QString &titleKey)
{
    const QString title = localizedString(titleKey);
    if (m_openPanel)
        return m_openPanel(currentWindow(), title);
    QString folder;
    if (CSVDocument *document = currentDocument(); document && !document->filePath().isEmpty())
        folder = QFileInfo(document->filePath()).absolutePath();
    else if (const QStringList recent = RecentDocuments::recentDocumentPaths(); !recent.isEmpty())
        folder = QFileInfo(recent.first()).absolutePath();
    return QFileDialog::getOpenFileNames(currentWindow(), title, folder,
                                         localizedString(QStringLiteral("LSOpenPanelFilter")));
}

QWidget *DocumentController::currentWindow() const
{
    CSVDocument *document = currentDocument();
    return document ? document->windowForSheet() : nullptr;
}

// ---------------------------------------------------------------------------
// Autosave

void DocumentController::handlePrefsChange()
{
    const qint64 minutes = UserDefaults::standardUserDefaults()->integerForKey(TBWDefaultAutoSaveTimeKey);
    const float seconds = float(minutes) * 60.0f;
    delete m_autosaveTimer;
    m_autosaveTimer = nullptr;
    if (!(seconds > 0))
        return;
    m_autosaveTimer = new QTimer(this);
    m_autosaveTimer->setInterval(int(std::min<double>(double(seconds) * 1000.0, INT_MAX)));
    connect(m_autosaveTimer, &QTimer::timeout, this, &DocumentController::autosaveDoTimer);
    m_autosaveTimer->start();
}

bool DocumentController::shouldAutosave(CSVDocument *document) const
{
    // Edited implies editable, and a document is read-only only while it is
    // not editable.
    // Not while a cell is being typed into (saving would end the editor under
    // the user's hands; the next round saves it), and a file another program
    // changed waits for the user's answer at the next save.
    // Nor while its file is being read: the read replaces what would be
    // written, and the file would then hold what the user discarded.
    return !document->isClosed() && !document->filePath().isEmpty() && document->isDocumentEdited()
           && !document->isReadingFile() && !showsSheet(document)
           && !(document->display() && document->display()->isEditingCell()) && !document->fileChangedOnDisk();
}

void DocumentController::autosaveDoTimer()
{
    for (CSVDocument *document : documents()) {
        if (shouldAutosave(document))
            document->saveDocument();
    }
}

// ---------------------------------------------------------------------------
// Interrupted saves

void DocumentController::offerInterruptedSaves()
{
    offerInterruptedSaves(InterruptedWrites::pending(knownFiles({})));
}

void DocumentController::offerInterruptedSaves(const QList<InterruptedWrite> &found)
{
    for (const InterruptedWrite &write : found)
        offerInterruptedSave(write);
}

void DocumentController::setBeforeInterruptedSavesCheckHook(std::function<void()> hook)
{
    beforeInterruptedSavesCheckHook() = std::move(hook);
}

QStringList DocumentController::knownFiles(const QStringList &files) const
{
    // Where a file that moved since a save of it was cut off may be now.
    QStringList known = files;
    known += filePathsInUse();
    known += RecentDocuments::recentDocumentPaths();
    for (const RestorableSession::Entry &entry : RestorableSession().load())
        known.append(entry.path);
    known.removeDuplicates();
    return known;
}

void DocumentController::checkInterruptedSavesInBackground(const QStringList &files)
{
    // A start handed over while offers wait for answers finds them on
    // screen; the notes left for later are offered at the next check.
    if (m_checkingInterruptedSaves) {
        if (QWidget *waiting = QApplication::activeModalWidget()) {
            waiting->raise();
            waiting->activateWindow();
        }
        return;
    }
    m_checkingInterruptedSaves = true;
    // Each start offers again what was left for later.
    m_interruptedSavesLeftForLater.clear();
    auto found = std::make_shared<QList<InterruptedWrite>>();
    m_interruptedSavesCheck =
        QThread::create([found, known = knownFiles(files), hook = beforeInterruptedSavesCheckHook()] {
            if (hook)
                hook();
            *found = InterruptedWrites::pending(known);
        });
    connect(m_interruptedSavesCheck, &QThread::finished, this, [this, found] {
        m_interruptedSavesCheck->wait();
        delete std::exchange(m_interruptedSavesCheck, nullptr);
        offerInterruptedSaves(*found);
        m_checkingInterruptedSaves = false;
        openFilesThatWaited();
    });
    m_interruptedSavesCheck->start();
}

void DocumentController::openFilesThatWaited()
{
    // The files that waited for those answers, each as it was asked for,
    // one dialog at a time: none is stacked on an assistant or alert that
    // waits for the user (a file no note was of, opened meanwhile).
    while (!m_waitingForInterruptedSaves.isEmpty()) {
        if (QApplication::activeModalWidget()) {
            QTimer::singleShot(WaitingOpenRetryMs, this, &DocumentController::openFilesThatWaited);
            return;
        }
        m_waitingForInterruptedSaves.takeFirst()();
    }
    emit interruptedSavesCheckedAtStart();
}

bool DocumentController::answerInterruptedSavesOf(const QString &path, std::function<void()> read)
{
    // Told from the notes' headers alone.
    if (!InterruptedWrites::anyNoteNames(path))
        return true;
    // The check at start answers for every note: a file one may be of
    // waits for its end on its own, while the others open at once.
    if (m_checkingInterruptedSaves) {
        m_waitingForInterruptedSaves.append(std::move(read));
        return false;
    }
    // Read and compared off this thread: a note and its file may be large.
    for (const InterruptedWrite &write : offThread<QList<InterruptedWrite>>(
             [path] { return InterruptedWrites::pendingFor(path); }))
        offerInterruptedSave(write);
    return true;
}

void DocumentController::offerInterruptedSave(const InterruptedWrite &write)
{
    // Left for later as it was found: the same note found at the file's new
    // place is offered again.
    const QString asFound = write.note + QChar(u'\0') + QFile::decodeName(write.file);
    if (m_interruptedSavesLeftForLater.contains(asFound))
        return;
    const QString table = QStringLiteral("Document");
    const auto text = [&table](const char *key) { return StringsTable::localizedString(table, QLatin1String(key)); };
    const QString file = FileLocation::shown(write.file);
    const QString copy = FileLocation::shown(write.copy);
    switch (write.finding) {
    case InterruptedWrite::Finding::NotValid: {
        // Nothing of the user's is touched for a note nobody can vouch for.
        const QString note = QDir::toNativeSeparators(write.note);
        offThread<bool>([&write] { return InterruptedWrites::dropNote(write); });
        waitUntilClosed(DocumentAlerts::showError(
            currentWindow(), text("InvalidNoteTitle"),
            Error(Document::ErrorDomain, Document::FileWriteError,
                  text("InvalidNoteMessage").arg(note, copy, file, write.problem))));
        return;
    }
    case InterruptedWrite::Finding::Unreadable: {
        QString message = text("UnreadableNoteMessage").arg(QDir::toNativeSeparators(write.note));
        const QString spokenOf = !write.file.isEmpty() && !write.copy.isEmpty()
                                     ? text("UnreadableNoteFileAndCopy").arg(file, copy)
                                 : !write.file.isEmpty() ? text("UnreadableNoteFile").arg(file)
                                 : !write.copy.isEmpty() ? text("UnreadableNoteCopy").arg(copy)
                                                         : QString();
        if (!spokenOf.isEmpty())
            message += QLatin1String("\n\n") + spokenOf;
        waitUntilClosed(DocumentAlerts::showError(currentWindow(), text("UnreadableNoteTitle"),
                                                  Error(Document::ErrorDomain, Document::FileWriteError, message)));
        return;
    }
    default:
        break;
    }
    // A file written since keeps its contents: the old ones go beside it. A
    // file nowhere to be found may only get them back at its path; one
    // whose folder went with the copy, only be named.
    const bool beside = write.finding == InterruptedWrite::Finding::ChangedSince
                        || write.finding == InterruptedWrite::Finding::Unconfirmed;
    const QByteArray besidePath = beside ? InterruptedWrites::besidePath(write) : QByteArray();
    QString title, message, putBackLabel;
    switch (write.finding) {
    case InterruptedWrite::Finding::FolderGone:
        title = text("FolderGoneTitle").arg(file);
        message = text("FolderGoneMessage").arg(file, copy, QFile::decodeName(PosixFile::nameOf(write.copy)));
        break;
    case InterruptedWrite::Finding::FileGone:
        title = text("FileGoneTitle").arg(file);
        message = text("FileGoneMessage").arg(file, copy);
        putBackLabel = text("PutBack");
        break;
    case InterruptedWrite::Finding::Interrupted:
        title = text("InterruptedSaveTitle").arg(file);
        message = text("InterruptedSaveMessage").arg(file, copy);
        putBackLabel = text("PutBack");
        break;
    default: {
        const bool changed = write.finding == InterruptedWrite::Finding::ChangedSince;
        title = text(changed ? "InterruptedSaveChangedTitle" : "InterruptedSaveUnconfirmedTitle").arg(file);
        message = text(changed ? "InterruptedSaveChangedMessage" : "InterruptedSaveUnconfirmedMessage")
                      .arg(file, copy, FileLocation::shown(besidePath));
        putBackLabel = text("PutBackBeside");
        break;
    }
    }
    // A file gone, or its folder, is named where it was noted.
    if (!write.notedFile.isEmpty() && write.notedFile != write.file)
        message += QLatin1String("\n\n") + text("FoundElsewhereNote").arg(FileLocation::shown(write.notedFile));
    // Answered before the file is read: Put Back changes what is read.
    DocumentAlerts::InterruptedSaveChoice choice = DocumentAlerts::InterruptedSaveChoice::Later;
    waitUntilClosed(DocumentAlerts::offerInterruptedSave(
        currentWindow(), title, message, putBackLabel,
        write.mayKeepFile()     ? DocumentAlerts::InterruptedSaveDismissal::KeepFile
        : write.mayForgetNote() ? DocumentAlerts::InterruptedSaveDismissal::ForgetNote
                                : DocumentAlerts::InterruptedSaveDismissal::None,
        [&choice](DocumentAlerts::InterruptedSaveChoice answer) { choice = answer; }));
    // Another running copy may have answered first: then nothing was done
    // here, and the copy it named may be gone.
    bool taken = false;
    QString reason;
    switch (choice) {
    case DocumentAlerts::InterruptedSaveChoice::PutBack:
        if (!offThread<bool>([&] {
                return beside ? InterruptedWrites::putBackBeside(write, besidePath, &reason, &taken)
                              : InterruptedWrites::putBack(write, &reason, &taken);
            })
            && !taken)
            DocumentAlerts::showError(currentWindow(), text("PutBackFailedTitle").arg(file),
                                      Error(Document::ErrorDomain, Document::FileWriteError,
                                            text("PutBackFailedMessage").arg(reason, copy)));
        break;
    case DocumentAlerts::InterruptedSaveChoice::KeepFile:
        if (!offThread<bool>([&] { return InterruptedWrites::discard(write, &reason, &taken); }) && !taken) {
            DocumentAlerts::showError(currentWindow(), text("KeepFileFailedTitle").arg(file),
                                      Error(Document::ErrorDomain, Document::FileWriteError,
                                            text("PutBackFailedMessage").arg(reason, copy)));
            m_interruptedSavesLeftForLater.insert(asFound);
        }
        break;
    case DocumentAlerts::InterruptedSaveChoice::ForgetNote:
        // The note alone goes: the copy, out of reach, is not touched.
        offThread<bool>([&] { return InterruptedWrites::dropNote(write, &taken); });
        break;
    case DocumentAlerts::InterruptedSaveChoice::Later:
        m_interruptedSavesLeftForLater.insert(asFound);
        break;
    }
    if (taken)
        DocumentAlerts::showError(currentWindow(), text("NoteTakenTitle").arg(file),
                                  Error(Document::ErrorDomain, Document::FileWriteError, text("NoteTakenMessage")));
}

// ---------------------------------------------------------------------------
// Quitting and restoring

void DocumentController::reviewUnsavedDocumentsThenClose(std::function<void(bool closedAll)> completion)
{
    QList<QPointer<CSVDocument>> pending;
    for (CSVDocument *document : documents())
        pending.append(document);
    reviewNext(std::move(pending), std::move(completion));
}

void DocumentController::reviewNext(QList<QPointer<CSVDocument>> pending, std::function<void(bool)> completion)
{
    while (!pending.isEmpty() && (!pending.first() || pending.first()->isClosed()))
        pending.removeFirst();
    if (pending.isEmpty()) {
        // Recorded after the questions: a Save may have named an untitled one.
        saveRestorableState();
        m_pendingRestores.clear();
        // The window in front is the one the next start's new window takes
        // the place of.
        LastClosedWindowFrame::remember(currentWindow());
        m_terminating = true;
        for (CSVDocument *document : documents())
            document->close();
        m_terminating = false;
        if (completion)
            completion(true);
        return;
    }
    CSVDocument *document = pending.takeFirst();
    document->commitPendingEdits();
    if (document->hasUnsavedChanges())
        showDocument(document);
    document->canCloseDocument([this, pending, completion](bool shouldClose) {
        if (!shouldClose) {
            if (completion)
                completion(false);
            return;
        }
        reviewNext(pending, completion);
    });
}

void DocumentController::saveRestorableState()
{
    writeSession(documents());
}

void DocumentController::writeSession(const QList<CSVDocument *> &documents, const QWidget *closedWindow)
{
    m_restorableStateTimer->stop();
    QList<RestorableSession::Entry> entries;
    for (CSVDocument *document : documents) {
        if (document->filePath().isEmpty())
            continue;
        QCborMap state;
        DocumentRestorableState::encodeRestorableStateWithCoder(*document, state);
        const QWidget *window = document->windows().isEmpty() ? closedWindow : document->windows().first();
        entries.append({absolutePath(document->filePath()), state, window ? window->saveGeometry() : QByteArray()});
    }
    // Not back yet, but still the user's: a quit meanwhile keeps them.
    entries += m_pendingRestores;
    if (m_recordsSession)
        RestorableSession().save(entries);
}

void DocumentController::invalidateRestorableState()
{
    // While a session comes back, it is written once at the end rather
    // than after every window (each write goes over every document).
    if (!m_terminating && m_pendingRestores.isEmpty())
        m_restorableStateTimer->start();
}

qsizetype DocumentController::restoreDocumentsOfLastSession()
{
    m_pendingRestores.clear();
    for (const RestorableSession::Entry &entry : RestorableSession().load()) {
        if (QFileInfo(entry.path).isFile() && !documentForPath(entry.path))
            m_pendingRestores.append(entry);
    }
    const qsizetype wanted = m_pendingRestores.size();
    qsizetype failed = 0;
    for (qsizetype n = 0; n < RestoredAtOnce && !m_pendingRestores.isEmpty(); ++n) {
        if (!restoreEntry(m_pendingRestores.takeFirst(), false))
            ++failed;
    }
    if (!m_pendingRestores.isEmpty())
        QTimer::singleShot(0, this, &DocumentController::restoreNextPending);
    return wanted - failed;
}

void DocumentController::restoreNextPending()
{
    if (m_pendingRestores.isEmpty() || m_terminating)
        return;
    restoreEntry(m_pendingRestores.takeFirst(), true);
    if (!m_pendingRestores.isEmpty())
        QTimer::singleShot(0, this, &DocumentController::restoreNextPending);
    else
        invalidateRestorableState();
}

bool DocumentController::restoreEntry(const RestorableSession::Entry &entry, bool behindOthers)
{
    if (!QFileInfo(entry.path).isFile() || documentForPath(entry.path))
        return false;
    if (!answerInterruptedSavesOf(entry.path, [this, entry] { restoreEntry(entry, true); }))
        return true;
    auto document = std::make_unique<CSVDocument>();
    Error error;
    if (!document->openFile(entry.path, CSVDocument::DocumentType, &error)) {
        qWarning().noquote() << "Could not restore" << entry.path << "-" << error.localizedDescription();
        return false;
    }
    CSVDocument *added = addDocument(std::move(document));
    if (behindOthers) {
        // It comes back while the user works: it takes neither the focus nor
        // the front.
        makeWindowOf(added, entry.windowGeometry);
        for (QWidget *window : added->windows()) {
            window->setAttribute(Qt::WA_ShowWithoutActivating);
            window->show();
            window->lower();
        }
    } else {
        showDocument(added, entry.windowGeometry);
    }
    DocumentRestorableState::restoreStateWithCoder(*added, entry.state);
    return true;
}
