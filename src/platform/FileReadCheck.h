// Whether a file held still while it was read. A reader that takes the
// file's size first reads no more than that, and one that reads on to the
// end may stop in the middle of a line being written: either way, what
// another program wrote meanwhile would pass for read. The file's identity is
// taken as the read begins, from a descriptor held open until the check (so
// its inode cannot pass to another file), and compared with the file the
// name leads to when the read is over: an append, a write in place, a cut or
// another file put in its place all show. One per read; not copyable.
#pragma once

#include "tabwright/platform/FileIdentity.h"

#include <QString>

#include <memory>

namespace tabwright {

namespace PosixFile { class Descriptor; }

class FileReadCheck
{
public:
    // Looks at the file at `path` now: before the reader opens it.
    explicit FileReadCheck(const QString &path);
    ~FileReadCheck();
    FileReadCheck(const FileReadCheck &) = delete;
    FileReadCheck &operator=(const FileReadCheck &) = delete;

    // The file as the read began; it does not exist when it could not be
    // looked at.
    const FileIdentity &atStart() const { return m_atStart; }
    // True when the name no longer leads to the file as the read found it.
    bool changedSinceStart() const;

private:
    QString m_path;
    std::unique_ptr<PosixFile::Descriptor> m_file;
    FileIdentity m_atStart;
};

} // namespace tabwright
