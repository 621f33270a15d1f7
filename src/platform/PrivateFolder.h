// A folder that only its owner can enter: where a per-user socket may live
// without another user listening in its place or reading what it receives.
#pragma once

#include <QString>

#include <optional>

namespace tabwright {

namespace PrivateFolder {

// True when `path` is a folder itself (not a link to one), owned by `owner`
// and closed to group and others.
bool isPrivate(const QString &path, uint owner);

// `path` as a private folder of `owner`: made with mode 0700 when missing,
// else taken only when it already is private. Nothing when it cannot be had;
// a folder another user owns or may write to is never opened up or used.
std::optional<QString> ensure(const QString &path, uint owner);

// The user this process runs as.
uint currentUser();

// The user at the other end of a connected local socket; nothing when the
// system does not say.
std::optional<uint> peerUser(qintptr socketDescriptor);

} // namespace PrivateFolder

} // namespace tabwright
