// The small steps on files, by the bytes of their names, that safe writing
// is made of: each answers the system's error number when it fails, so that
// a message can give the real cause ("No space left on device") rather than
// what a wrapper made of it. Every step that changes a file or a folder can
// be told to a recorder (tests check the order in which safe writing takes
// them). Stateless, apart from the descriptor holder and that recorder.
#pragma once

#include <QByteArray>

#include <functional>
#include <vector>

#include <sys/types.h>

namespace tabwright {

namespace PosixFile {

// Closes its descriptor when it goes.
class Descriptor
{
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : m_descriptor(other.release()) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        reset(other.release());
        return *this;
    }

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }
    void reset(int descriptor = -1);
    int release();

private:
    int m_descriptor = -1;
};

// A step that changes a file or a folder, as the recorder learns of it: the
// file (or folder) it changed by device and inode, and its path where the
// step names one. Told once the step succeeded.
enum class Step { Create, Write, Truncate, Sync, Name, Rename, Remove, SyncFolder };
struct RecordedStep
{
    Step step;
    quint64 device = 0;
    quint64 inode = 0;
    QByteArray path;
};
// Tells `recorder` of every step from now on; an empty one stops it. For
// tests, which set it while no other thread writes files.
void setRecorder(std::function<void(const RecordedStep &)> recorder);

QByteArray folderOf(const QByteArray &path);
QByteArray nameOf(const QByteArray &path);
QByteArray joined(const QByteArray &folder, const QByteArray &name);

// A name for a file made beside `name`: a dot, the start of the name (so
// that whoever sees it knows whose it is), `kind` and a dash. It stays short
// whatever the length of `name`, which may already be as long as a name can be.
QByteArray besideName(const QByteArray &name, const char *kind);

// Makes a new file in `folder` named `prefix` and six random characters,
// never one that exists (nor through a link); answers its descriptor, open
// for reading and writing, and its path, or -1 with `*error` set.
int createExclusively(const QByteArray &folder, const QByteArray &prefix, mode_t mode, QByteArray *path, int *error);

// Makes a new file at `path` (never through a link), open for writing; -1
// with `*error` set when it cannot, or something has that name.
int createNamed(const QByteArray &path, mode_t mode, int *error);

// Makes a file in `folder` that has no name yet (it vanishes with its
// descriptor, also when the process is killed), open for reading and
// writing; -1 with `*error` set when the file system cannot.
int createUnnamed(const QByteArray &folder, mode_t mode, int *error);
// Gives the file open at `descriptor` a name in `folder` as
// createExclusively() would choose it; false with `*error` set. A file that
// has a name already, `currentPath`, keeps it as well.
bool giveName(int descriptor, const QByteArray &folder, const QByteArray &prefix, QByteArray *path, int *error,
              const QByteArray &currentPath = {});
// Gives the file open at `descriptor`, made without a name, the name `path`,
// never one that exists; false with `*error` set (EEXIST: it is taken).
bool giveNameAt(int descriptor, const QByteArray &path, int *error);
// A path in `folder` of `prefix` and six random characters, as
// createExclusively() would choose it, that names nothing now.
QByteArray freeName(const QByteArray &folder, const QByteArray &prefix);

// Copies all of `from` into `to`, both from their start, through `buffer`
// (which is not grown, so that putting a file back needs no memory). `to`
// keeps what lay beyond; false with `*error` set on failure.
bool copyAll(int from, int to, std::vector<char> &buffer, int *error);

// Reads `size` bytes at `offset` of the file at `descriptor` into `data`:
// how many it got, fewer at the file's end or on failure (`*error` then set).
qint64 readAt(int descriptor, char *data, qint64 size, qint64 offset, int *error);
// Writes all of `size` bytes at `offset` of the file at `descriptor`;
// false with `*error` set on failure (a write that takes nothing without a
// cause is a full disk).
bool writeAll(int descriptor, const char *data, qint64 size, qint64 offset, int *error);
// Cuts (or extends) the file at `descriptor` to `size` bytes.
bool truncate(int descriptor, qint64 size, int *error);
// Puts what was written to the file at `descriptor` on the disk.
bool sync(int descriptor, int *error);
// Renames `from` to `to`, replacing what `to` named.
bool rename(const QByteArray &from, const QByteArray &to, int *error);
// Removes the name `path` (never what a link leads to).
bool remove(const QByteArray &path);

// Makes a new entry of the folder (a file made, renamed or removed) last
// through a crash.
void syncFolder(const QByteArray &folder);

} // namespace PosixFile

} // namespace tabwright
