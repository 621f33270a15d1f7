// What tells one state of a file on disk from another: device and inode (a
// replaced file is a new one), size, modification time to the nanosecond and
// owner.
// Taken when a document and its file agree, it shows later whether another
// program has written the file since.
#pragma once

#include <QString>

#include <cstdint>

namespace tabwright {

struct FileIdentity
{
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modificationSeconds = 0;
    std::int64_t modificationNanoseconds = 0;
    std::uint32_t owner = 0;

    // The identity of the file at `path` as it is now (symbolic links
    // followed); one that does not exist when it cannot be looked at.
    static FileIdentity ofFile(const QString &path);
    // The identity of the file open at `descriptor`; one that does not exist
    // when it cannot be looked at.
    static FileIdentity ofOpenFile(int descriptor);

    bool operator==(const FileIdentity &) const = default;
};

} // namespace tabwright
