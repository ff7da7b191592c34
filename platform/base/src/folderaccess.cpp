#include "base/folderaccess.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/datafolder.h"

namespace kq {

std::FILE* OpenLogToAppend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "a");
    if (f == nullptr) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

bool PassGroupOnInFolders(const std::string& folder) {
    namespace fs = std::filesystem;
    const uid_t me = ::geteuid();
    const auto passOn = [me](const fs::path& dir) {
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me || (st.st_mode & S_ISGID) != 0)
            return;
        static_cast<void>(::chmod(dir.c_str(), (st.st_mode & 07777) | S_ISGID));  // checked below for the top
    };
    passOn(folder);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory(ec)) {
            passOn(it->path());
            continue;
        }
        // A file of the caller's that an earlier build made for its owner alone (a record file, a return) becomes
        // the group's as well: another member's command must read and write it as any other of the folder's files.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me &&
            (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
            static_cast<void>(::chmod(it->path().c_str(), (st.st_mode & 07777) | S_IRGRP | S_IWGRP));
    }
    struct stat top {};
    return ::stat(folder.c_str(), &top) == 0 && (top.st_mode & S_ISGID) != 0;
}

std::string LinkInDataFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::absolute(GetDataFolder(), ec).lexically_normal();
    if (ec) return {};
    const fs::path target = fs::absolute(path, ec).lexically_normal();
    if (ec) return {};
    const fs::path below = target.lexically_relative(base);
    if (below.empty() || *below.begin() == "..") return {};
    fs::path at = base;
    for (const fs::path& part : below) {
        if (part == ".") continue;
        at /= part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return {};  // what is not there yet is made by the command itself
        if (S_ISLNK(st.st_mode)) return at.string();
    }
    return {};
}
}  // namespace kq
