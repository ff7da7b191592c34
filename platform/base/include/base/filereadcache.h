// A small settings file's content kept as last read, so that a process reads it once rather than on every look-up.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

#include "base/datafolder.h"

namespace kq {

// What a look at a file on disk (stat) tells of it: whether it is there, which file it is, its size and times.
struct FileLook {
    bool there = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileLook& other) const;
};
FileLook LookAt(const std::string& path);

// Whether a file that looks so may still change without looking otherwise: a file changed in place within the
// clock's tick keeps its times (and maybe its size), so a look taken soon after a change cannot vouch for the content.
bool RecentlyChanged(const FileLook& look);

// A file's bytes, read whole: `read` is false when it could not be opened or read through (`error` the errno then,
// ENOENT for a missing file).
struct FileText {
    bool read = false;
    int error = 0;
    std::string text;
};
FileText ReadFileText(const std::string& path);

// The one name of a file however it is given (relative to the current folder or not, with "." or ".." steps, a slash
// at the end): its absolute path, lexically normal. The key of what is kept of a file or folder, so that a file asked
// for by two names is read once.
std::string PathKey(const std::string& path);

// The content of one file (the last path asked for, by its PathKey) as last read. It is read again when the file
// looks other than when it was read (another file in its place, another size or time), or another file is asked for; within a phase
// of the folder's use (BeginFolderPhase) only this process may change the file, so it is not looked at again until
// the process's own writes of it (`writes`, a count the writer keeps) change. A content that changed while it was
// read is answered but not kept, and one read soon after the file changed is read again at the next look.
template <class Content>
class FileReadCache {
public:
    template <class Read>
    Content Get(const std::string& path, std::uint64_t writes, Read read) {
        const std::uint64_t phase = FolderPhase();
        const std::string key = PathKey(path);
        std::lock_guard<std::mutex> lock(mutex_);
        if (valid_ && path_ == key && phase != 0 && phase_ == phase && writes_ == writes) return content_;
        const FileLook look = LookAt(path);
        if (!(valid_ && path_ == key && look_ == look && !recent_)) {
            valid_ = false;
            Content content = read(path);
            if (!(LookAt(path) == look)) return content;
            content_ = std::move(content);
            look_ = look;
            path_ = key;
            recent_ = RecentlyChanged(look);
            valid_ = true;
        }
        phase_ = phase;
        writes_ = writes;
        return content_;
    }

private:
    std::mutex mutex_;
    bool valid_ = false;
    std::string path_;
    FileLook look_;
    bool recent_ = false;
    std::uint64_t phase_ = 0;
    std::uint64_t writes_ = 0;
    Content content_{};
};

}  // namespace kq
