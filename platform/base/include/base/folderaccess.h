// How the commands reach the files of the data folder: never through a link planted in it, and, in a folder shared
// with a group, so that what any member makes is the group's.
#pragma once

#include <cstdio>
#include <string>

namespace kq {
// Opens a log of the data folder (ctax.log) to append to, made if missing with the mode of a file the program makes.
// A link in the log's place is not followed (nullptr, errno ELOOP): nothing planted in a shared folder makes a
// command append to a file elsewhere. nullptr with errno set when it cannot be opened.
std::FILE* OpenLogToAppend(const std::string& path);

// The first part of `path` below the data folder (a folder on the way, or the file itself) that is a symbolic link;
// empty when none is, or when `path` is not inside the data folder. A command writes nothing through such a link:
// planted in a shared folder, it would send a write out of the folder.
std::string LinkInDataFolder(const std::string& path);

// A shared data folder passes its group on to what any member makes in it: each of its folders has the set-group-id
// bit, so a new file or folder takes the folder's group, not its maker's. Sets the bit on every folder below
// `folder` (and itself) that the caller owns and lacks it, and gives the group reading and writing of every file the
// caller owns there (made by an earlier build for its owner alone); what other owners have is left as it is. False when
// the top folder still lacks the bit afterwards (owned by another user who has not yet run a command on it).
[[nodiscard]] bool PassGroupOnInFolders(const std::string& folder);
}  // namespace kq
