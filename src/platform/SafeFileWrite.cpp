#include "tabwright/platform/SafeFileWrite.h"

#include "tabwright/platform/DescriptorWriteDevice.h"
#include "tabwright/platform/FileLocation.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/WholeWriteDevice.h"
#include "tabwright/platform/WriteNote.h"
#include "tabwright/platform/WorkPool.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tabwright {

using PosixFile::Descriptor;

struct SafeFileWrite::Target
{
    QByteArray location;
    bool exists = false;
    struct stat status
    {
    };
};

namespace {

std::function<void(SafeFileWrite::Step)> stepHook;

void reached(SafeFileWrite::Step step)
{
    if (stepHook)
        stepHook(step);
}

QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("Document"), QLatin1String(key));
}

QString systemReason(int error)
{
    return qt_error_string(error);
}

// Replacing a large file frees its blocks in the rename that replaces it, a
// good part of saving a big document. A handle held on the old file over the
// rename leaves that work to the handle's closing, which a pool thread does.
class ReplacedFileHandle
{
public:
    explicit ReplacedFileHandle(const QByteArray &path)
        : m_descriptor(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~ReplacedFileHandle()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    ReplacedFileHandle(const ReplacedFileHandle &) = delete;
    ReplacedFileHandle &operator=(const ReplacedFileHandle &) = delete;

    void closeInBackground()
    {
        if (m_descriptor < 0)
            return;
        try {
            WorkPool::instance()->start([descriptor = m_descriptor] { ::close(descriptor); });
        } catch (const std::bad_alloc &) {
            ::close(m_descriptor);
        }
        m_descriptor = -1;
    }

private:
    int m_descriptor;
};

// A file made for this write that goes unless it was handed on.
class MadeFile
{
public:
    ~MadeFile()
    {
        if (!path.isEmpty())
            PosixFile::remove(path);
    }
    void keep() { path.clear(); }

    Descriptor descriptor;
    QByteArray path;
};

bool isOwnGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = std::max(::getgroups(count, groups.data()), 0);
    return std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether a new file made by this process may be given the owner and group
// of `original`.
bool canTakeOverOwnership(const struct stat &original)
{
    return ::geteuid() == 0 || (original.st_uid == ::geteuid() && isOwnGroup(original.st_gid));
}

// The extended attributes a user may set on a file of their own.
bool isUserAttribute(const char *name)
{
    return std::strncmp(name, "user.", 5) == 0;
}

void copyUserAttributes(const QByteArray &from, int toDescriptor)
{
    const ssize_t listSize = ::listxattr(from.constData(), nullptr, 0);
    if (listSize <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(listSize));
    const ssize_t got = ::listxattr(from.constData(), names.data(), names.size());
    for (ssize_t at = 0; at < got; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char *name = names.data() + at;
        if (!isUserAttribute(name))
            continue;
        const ssize_t valueSize = ::getxattr(from.constData(), name, nullptr, 0);
        if (valueSize < 0)
            continue;
        std::vector<char> value(static_cast<size_t>(valueSize));
        const ssize_t read = ::getxattr(from.constData(), name, value.data(), value.size());
        if (read < 0 || ::fsetxattr(toDescriptor, name, value.data(), size_t(read), 0) != 0)
            qWarning().noquote() << "Could not keep the attribute" << name << "of" << FileLocation::shown(from) << "-"
                                 << systemReason(errno);
    }
}

// Gives the new file at `descriptor` what the replaced one had besides its
// contents.
void keepOwnershipModeAndAttributes(int descriptor, const QByteArray &original, const struct stat &status)
{
    const uid_t owner = ::geteuid() == 0 ? status.st_uid : uid_t(-1);
    if (::fchown(descriptor, owner, status.st_gid) != 0)
        qWarning().noquote() << "Could not keep the group of" << FileLocation::shown(original) << "-"
                             << systemReason(errno);
    // Changing the owner clears set-id bits; the mode is set after it.
    if (::fchmod(descriptor, status.st_mode & 07777) != 0)
        qWarning().noquote() << "Could not keep the mode of" << FileLocation::shown(original) << "-"
                             << systemReason(errno);
    copyUserAttributes(original, descriptor);
}

// Why a write in place stops: its note could not be written, in the
// system's words.
QString noteFailure(const char *key, int error)
{
    return text(key).arg(FileLocation::shown(QFile::encodeName(InterruptedWrites::folder())), systemReason(error));
}

// Checks that everything handed to `device` reached `file` and is on the
// disk. A file written in place (with its `note`) first loses what lay
// beyond the new end, once the note says so.
bool finishWriting(const DescriptorWriteDevice &file, const WholeWriteDevice &device, WriteNoteFile *note,
                   QString *reason)
{
    if (file.failure() != 0) {
        *reason = file.errorString();
        return false;
    }
    const qint64 requested = device.requestedBytes();
    if (file.written() != requested) {
        *reason = text("ShortWriteReason").arg(QString::number(file.written()), QString::number(requested));
        return false;
    }
    const int descriptor = file.descriptor();
    int error = 0;
    if (note) {
        if (!note->aboutToCut(&error)) {
            *reason = noteFailure("NoteRecordFailedReason", error);
            return false;
        }
        if (!PosixFile::truncate(descriptor, requested, &error)) {
            *reason = systemReason(error);
            return false;
        }
    }
    struct stat status;
    if (::fstat(descriptor, &status) != 0) {
        *reason = systemReason(errno);
        return false;
    }
    if (status.st_size != requested) {
        *reason = text("ShortWriteReason").arg(QString::number(status.st_size), QString::number(requested));
        return false;
    }
    // A file system that allocates late reports a full disk only here.
    if (!PosixFile::sync(descriptor, &error)) {
        *reason = systemReason(error);
        return false;
    }
    return true;
}

// The contents written into the file open at `descriptor` from its start,
// checked and synced; false with `reason` set unless the writer failed on
// its own terms (then `*contentsFailed`). A write in place tells its `note`
// what it writes before it does, and stops where that cannot be noted.
bool writeContents(int descriptor, WriteNoteFile *note, const SafeFileWrite::Contents &contents,
                   Error *contentsError, bool *contentsFailed, QString *reason)
{
    DescriptorWriteDevice::Observer beforeWrite;
    if (note)
        beforeWrite = [note](qint64 offset, const char *data, qint64 size, QString *refusal) {
            int error = 0;
            if (note->aboutToWrite(offset, data, size, &error))
                return true;
            *refusal = noteFailure("NoteRecordFailedReason", error);
            return false;
        };
    DescriptorWriteDevice file(descriptor, std::move(beforeWrite));
    WholeWriteDevice device(&file);
    if (!contents(device, contentsError)) {
        *contentsFailed = true;
        return false;
    }
    file.writeGathered();
    reached(SafeFileWrite::Step::ContentsWritten);
    return finishWriting(file, device, note, reason);
}

} // namespace

SafeFileWrite::SafeFileWrite(QString path) : m_path(std::move(path)) {}

void SafeFileWrite::setStepHook(std::function<void(Step)> hook)
{
    stepHook = std::move(hook);
}

SafeFileWrite::Outcome SafeFileWrite::write(const Contents &contents, Error *contentsError)
{
    m_failureReason.clear();
    m_wroteInPlace = false;
    m_fileUnchanged = true;
    // A link is written through: its target is the file that is kept.
    Target target;
    target.location = FileLocation::whereNameLeads(m_path);
    if (m_expectedLocation && *m_expectedLocation != target.location) {
        m_failureReason = FileLocation::shown(target.location);
        return Outcome::LocationChanged;
    }
    target.exists = ::lstat(target.location.constData(), &target.status) == 0;
    if (target.exists && !S_ISREG(target.status.st_mode)) {
        m_failureReason = systemReason(S_ISDIR(target.status.st_mode) ? EISDIR : S_ISLNK(target.status.st_mode) ? ELOOP : EINVAL);
        return Outcome::OpenFailed;
    }
    if (target.exists && ::faccessat(AT_FDCWD, target.location.constData(), W_OK, AT_EACCESS) != 0) {
        m_failureReason = systemReason(errno);
        return Outcome::OpenFailed;
    }
    const bool keepsFileInPlace =
        target.exists && (target.status.st_nlink > 1 || !canTakeOverOwnership(target.status));
    if (keepsFileInPlace)
        return writeInPlace(target, contents, contentsError);
    return writeReplacing(target, contents, contentsError);
}

SafeFileWrite::Outcome SafeFileWrite::writeReplacing(const Target &target, const Contents &contents,
                                                     Error *contentsError)
{
    // The contents go to a temporary beside the target, which replaces the
    // target in one rename once they are on the disk.
    // It is named only once its contents are on the disk (where the file
    // system can make a file without a name), so a run killed before that
    // leaves nothing behind.
    const QByteArray folder = PosixFile::folderOf(target.location);
    const QByteArray temporaryName = PosixFile::besideName(PosixFile::nameOf(target.location), "saving");
    MadeFile temporary;
    int error = 0;
    temporary.descriptor.reset(PosixFile::createUnnamed(folder, 0666, &error));
    if (!temporary.descriptor.isOpen())
        temporary.descriptor.reset(PosixFile::createExclusively(folder, temporaryName, 0666, &temporary.path, &error));
    if (!temporary.descriptor.isOpen()) {
        m_failureReason = systemReason(error);
        return Outcome::OpenFailed;
    }
    if (target.exists)
        keepOwnershipModeAndAttributes(temporary.descriptor.get(), target.location, target.status);
    reached(Step::TemporaryMade);
    bool contentsFailed = false;
    if (!writeContents(temporary.descriptor.get(), nullptr, contents, contentsError, &contentsFailed,
                       &m_failureReason))
        return contentsFailed ? Outcome::ContentsFailed : Outcome::WriteFailed;
    reached(Step::Synced);
    if (temporary.path.isEmpty()
        && !PosixFile::giveName(temporary.descriptor.get(), folder, temporaryName, &temporary.path, &error)) {
        m_failureReason = systemReason(error);
        return Outcome::WriteFailed;
    }
    ReplacedFileHandle replaced(target.location);
    if (!PosixFile::rename(temporary.path, target.location, &error)) {
        m_failureReason = systemReason(error);
        return Outcome::WriteFailed;
    }
    temporary.keep();
    replaced.closeInBackground();
    PosixFile::syncFolder(folder);
    return Outcome::Written;
}

SafeFileWrite::Outcome SafeFileWrite::writeInPlace(const Target &target, const Contents &contents,
                                                   Error *contentsError)
{
    Descriptor file(::open(target.location.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0) {
        m_failureReason = systemReason(errno);
        return Outcome::OpenFailed;
    }
    // Taken now: putting the file back must not need memory a failed write
    // may have run out of.
    std::vector<char> buffer(1 << 20);

    // The copy lies beside the file where the folder allows, else in the
    // application's folder. It gets its name only once it is whole and on
    // the disk and noted under that name (where the file system can make a
    // file without one), so a run killed before leaves nothing behind but a
    // note of a copy that is not there, which goes at the next start; it
    // is noted before the file is touched, so that it outlives a run killed
    // after that.
    MadeFile copy;
    int error = 0;
    const QByteArray copyName = PosixFile::besideName(PosixFile::nameOf(target.location), "kept");
    QByteArray copyFolder;
    for (const QByteArray &folder :
         {PosixFile::folderOf(target.location), QFile::encodeName(InterruptedWrites::folder())}) {
        if (folder != PosixFile::folderOf(target.location) && !QDir().mkpath(QFile::decodeName(folder)))
            break;
        error = 0;
        copy.descriptor.reset(PosixFile::createUnnamed(folder, 0600, &error));
        if (!copy.descriptor.isOpen())
            copy.descriptor.reset(PosixFile::createExclusively(folder, copyName, 0600, &copy.path, &error));
        if (copy.descriptor.isOpen()) {
            copyFolder = folder;
            break;
        }
    }
    if (copy.descriptor.isOpen())
        reached(Step::CopyMade);
    if (copy.descriptor.isOpen() && PosixFile::copyAll(file.get(), copy.descriptor.get(), buffer, &error))
        PosixFile::sync(copy.descriptor.get(), &error);
    const bool madeNamed = !copy.path.isEmpty();
    std::unique_ptr<WriteNoteFile> note;
    for (int attempt = 0; copy.descriptor.isOpen() && error == 0; ++attempt) {
        const QByteArray path = madeNamed ? copy.path : PosixFile::freeName(copyFolder, copyName);
        // Without its note nothing would offer the copy after a kill: the
        // file is not touched then, and the copy goes.
        note = InterruptedWrites::note(target.location, status, path, copy.descriptor.get(), &error);
        if (!note) {
            m_failureReason = noteFailure("NoteNotMadeReason", error);
            return Outcome::OpenFailed;
        }
        if (madeNamed || PosixFile::giveNameAt(copy.descriptor.get(), path, &error)) {
            copy.path = path;
            break;
        }
        // The name was taken meanwhile.
        note->abandon();
        note.reset();
        if (error == EEXIST && attempt < 100)
            error = 0;
    }
    if (!note) {
        m_failureReason = text("CopyAsideFailedReason").arg(systemReason(error));
        return Outcome::OpenFailed;
    }
    PosixFile::syncFolder(PosixFile::folderOf(copy.path));
    reached(Step::CopiedAside);

    m_wroteInPlace = true;
    bool written = false;
    bool contentsFailed = false;
    // The copy goes once the write is over, with its note.
    const auto forgetCopy = [&] {
        note->forget(copy.path);
        copy.keep();
    };
    const auto putBack = [&](QString *reason) {
        // Nothing was written to the file: rewriting it would only change
        // its modification time, and could fail.
        if (!note->announcedAny()) {
            forgetCopy();
            return true;
        }
        int putBackError = 0;
        if (PosixFile::copyAll(copy.descriptor.get(), file.get(), buffer, &putBackError)
            && PosixFile::truncate(file.get(), status.st_size, &putBackError)) {
            // Its times too, so that the document (or a program that goes
            // by them) takes it for the same file and not one changed by
            // another program. Only the owner may set them: others see the
            // time of the put back.
            const struct timespec times[2] = {status.st_atim, status.st_mtim};
            ::futimens(file.get(), times);
            PosixFile::sync(file.get(), &putBackError);
        }
        if (putBackError == 0) {
            forgetCopy();
            return true;
        }
        *reason = systemReason(putBackError);
        // The file is damaged after all: the copy stays, and so does its note.
        copy.keep();
        m_fileUnchanged = false;
        qWarning().noquote() << "Could not put back" << FileLocation::shown(target.location) << "from"
                             << FileLocation::shown(copy.path) << "-" << *reason;
        return false;
    };
    try {
        written = writeContents(file.get(), note.get(), contents, contentsError, &contentsFailed, &m_failureReason);
    } catch (...) {
        QString ignored;
        putBack(&ignored);
        if (!m_fileUnchanged)
            m_failureReason = text("OriginalKeptAsideReason").arg(FileLocation::shown(copy.path));
        throw;
    }
    if (written) {
        reached(Step::Synced);
        forgetCopy();
        InterruptedWrites::savedWhole(target.location, status);
        return Outcome::Written;
    }
    QString putBackReason;
    if (putBack(&putBackReason))
        return contentsFailed ? Outcome::ContentsFailed : Outcome::WriteFailed;
    const QString cause =
        !contentsFailed || !contentsError ? m_failureReason : contentsError->localizedDescription();
    const QString kept = text("OriginalKeptAsideReason").arg(FileLocation::shown(copy.path));
    m_failureReason = cause.isEmpty() ? kept : cause + QLatin1String(cause.endsWith(u'.') ? " " : ". ") + kept;
    return Outcome::WriteFailed;
}

} // namespace tabwright
