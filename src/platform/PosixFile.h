// The small steps on files, by the bytes of their names, that safe writing
// is made of: each answers the system's error number when it fails, so that
// a message can give the real cause ("No space left on device") rather than
// what a wrapper made of it. Stateless, apart from the descriptor holder.
#pragma once

#include <QByteArray>

#include <vector>

#include <sys/types.h>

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

    int get() const { return m_descriptor; }
    bool isOpen() const { return m_descriptor >= 0; }
    void reset(int descriptor = -1);
    int release();

private:
    int m_descriptor = -1;
};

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

// Makes a file in `folder` that has no name yet (it vanishes with its
// descriptor, also when the process is killed), open for reading and
// writing; -1 with `*error` set when the file system cannot.
int createUnnamed(const QByteArray &folder, mode_t mode, int *error);
// Gives the unnamed file open at `descriptor` a name in `folder` as
// createExclusively() would choose it; false with `*error` set.
bool giveName(int descriptor, const QByteArray &folder, const QByteArray &prefix, QByteArray *path, int *error);

// Copies all of `from` into `to`, both from their start, through `buffer`
// (which is not grown, so that putting a file back needs no memory). `to`
// keeps what lay beyond; false with `*error` set on failure.
bool copyAll(int from, int to, std::vector<char> &buffer, int *error);

// Makes a new entry of the folder (a file made, renamed or removed) last
// through a crash.
void syncFolder(const QByteArray &folder);

} // namespace PosixFile
