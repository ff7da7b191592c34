#include "base/folderaccess.h"
#include "base/teststeps.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/datafolder.h"
#include "base/shown.h"

namespace kq {

namespace {

namespace fs = std::filesystem;

// The data folder's absolute path, without a separator at its end (empty when it cannot be had). Worked out once for
// each folder (and, for a relative one, each working folder) the process is pointed at: every file of the folder a
// command opens is reached from it.
fs::path DataFolderBase() {
    static std::mutex& mutex = *new std::mutex;  // never destroyed: files are opened from exit handlers too
    static std::string& named = *new std::string;
    static fs::path& resolved = *new fs::path;
    const std::string given = GetDataFolder();
    std::string folder = given;
    if (folder.empty() || folder[0] != '/') {
        char working[4096];
        if (::getcwd(working, sizeof working) == nullptr) return {};
        folder = std::string(working) + '\n' + folder;  // the working folder it was taken from, then the folder
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (!named.empty() && named == folder) return resolved;
    std::error_code ec;
    fs::path base = fs::absolute(given, ec).lexically_normal();
    if (ec) return {};
    if (!base.has_filename() && base.has_relative_path()) base = base.parent_path();
    named = folder;
    resolved = base;
    return base;
}

// The folder that holds `path`, opened from the data folder down without following a link (a folder outside the
// data folder as it is given); *name the file's name in it. -1 with errno set: ELOOP when a link stands on the way.
int OpenHoldingFolder(const std::string& path, std::string* name) {
    std::error_code ec;
    const fs::path target = fs::absolute(path, ec).lexically_normal();
    if (ec || !target.has_filename() || target.filename() == "." || target.filename() == "..") {
        errno = EINVAL;
        return -1;
    }
    *name = target.filename().string();
    const fs::path folder = target.parent_path();
    const fs::path base = DataFolderBase();
    const fs::path below = base.empty() ? fs::path() : folder.lexically_relative(base);
    if (below.empty() || *below.begin() == "..")
        return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int fd = ::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const fs::path& part : below) {
        if (fd < 0) break;
        if (part.empty() || part == ".") continue;
        struct stat st {};
        int next = -1;
        if (::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            next = -1;
        } else if (S_ISLNK(st.st_mode)) {
            errno = ELOOP;
        } else {
            // A folder swapped for a link after the look is refused all the same: a link is no folder here.
            next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next < 0 && errno == ENOTDIR && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                errno = ELOOP;
        }
        const int err = errno;
        ::close(fd);
        fd = next;
        errno = err;
    }
    return fd;
}

// Closes a descriptor keeping errno.
void CloseKeepingErrno(int fd) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    errno = err;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    TestWriteStep();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int OpenInDataFolder(const std::string& path, int flags, unsigned mode) {
    std::string name;
    const int dir = OpenHoldingFolder(path, &name);
    if (dir < 0) return -1;
    // What stands at the name is looked at before it is opened: a FIFO, a socket, a device or a folder is never
    // opened (opening some devices does something), and a link is refused as the open would refuse it.
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
        ::close(dir);
        errno = S_ISLNK(st.st_mode) ? ELOOP : kNotAFile;
        return -1;
    }
    // Opened without waiting (a FIFO swapped in after the look would hold the open until a writer came), then
    // looked at again through the descriptor: only a regular file is kept, and it is then read and written as usual.
    const int fd = ::openat(dir, name.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                            static_cast<mode_t>(mode));
    if (fd < 0 && errno == ENXIO) errno = kNotAFile;  // a FIFO without a reader, or a socket, at the name
    CloseKeepingErrno(dir);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = kNotAFile;
        return -1;
    }
    if ((flags & O_NONBLOCK) == 0) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
            CloseKeepingErrno(fd);
            return -1;
        }
    }
    return fd;
}

int OpenToReadInDataFolder(const std::string& path) { return OpenInDataFolder(path, O_RDONLY); }

bool ReadDataFolderFile(const std::string& path, std::size_t limit, std::string* text, std::string* why) {
    text->clear();
    const int fd = OpenToReadInDataFolder(path);
    if (fd < 0) {
        const int err = errno;
        if (why != nullptr) *why = ReadFailure(path, err);
        errno = err;  // kept for the caller: a file not there (ENOENT) is told from one refused
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit) {
        ::close(fd);
        if (why != nullptr) *why = path + " is larger than " + std::to_string(limit) + " bytes, more than it can hold";
        return false;
    }
    text->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            text->clear();
            if (why != nullptr) *why = path + ": cannot be read: " + std::strerror(err);
            return false;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > limit - text->size()) {
            ::close(fd);
            text->clear();
            if (why != nullptr) *why = path + " is larger than " + std::to_string(limit) + " bytes, more than it can hold";
            return false;
        }
        text->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool HeldPathInside(const std::string& folder, const std::string& held, std::string* full, std::string* why) {
    const auto refuse = [&](const char* reason) {
        if (why != nullptr) *why = "\"" + Quoted(held) + "\" " + reason;
        return false;
    };
    if (held.empty()) return refuse("is no path");
    if (held.find('\0') != std::string::npos) return refuse("holds a nul character");
    const fs::path given(held);
    if (given.is_absolute() || held[0] == '/') return refuse("is an absolute path: only a path inside the data folder is taken");
    for (const fs::path& part : given)
        if (part == "..") return refuse("leaves the data folder (..)");
    const fs::path joined = (fs::path(folder) / given).lexically_normal();
    // The folders on the way: those below the data folder down to `folder`, then each the path names.
    std::string link = LinkInDataFolder(folder);
    fs::path at(folder);
    const fs::path parent = given.parent_path();
    for (auto part = parent.begin(); link.empty() && part != parent.end(); ++part) {
        if (part->empty() || *part == ".") continue;
        at /= *part;
        struct stat st {};
        if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) link = at.string();
    }
    if (!link.empty()) {
        if (why != nullptr) *why = "\"" + Quoted(held) + "\" is reached through " + link + ", a link: nothing is reached through one";
        return false;
    }
    if (full != nullptr) *full = joined.string();
    return true;
}

const char* NotAFileKind(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return nullptr;
    if (S_ISREG(st.st_mode)) return nullptr;
    if (S_ISLNK(st.st_mode)) return "a link";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISFIFO(st.st_mode)) return "a FIFO";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "a device";
}

std::string ReadFailure(const std::string& path, int err) {
    const std::string link = LinkOnTheWay(path);
    if (!link.empty()) return link + " is a link: no file of the data folder is read through one (remove the link)";
    if (const char* kind = NotAFileKind(path); kind != nullptr)
        return path + " is " + kind + ", not a file: nothing is read from it (remove it)";
    return path + ": cannot be read: " + std::strerror(err);
}

int MakeTemporaryBeside(const std::string& path, std::string* temporary, unsigned mode) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name;
    const int dir = OpenHoldingFolder(path, &name);
    if (dir < 0) return -1;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char unique[48];
        std::snprintf(unique, sizeof unique, ".tmp%d.%llx", static_cast<int>(::getpid()),
                      static_cast<unsigned long long>(random()));
        const std::string made = name + unique;
        fd = ::openat(dir, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) *temporary = (fs::path(path).parent_path() / made).string();
        if (fd < 0 && errno != EEXIST) break;  // a name taken is tried again under another
    }
    CloseKeepingErrno(dir);
    return fd;
}

bool RenameInDataFolder(const std::string& from, const std::string& to) {
    std::string fromName, toName;
    const int fromDir = OpenHoldingFolder(from, &fromName);
    if (fromDir < 0) return false;
    const int toDir = OpenHoldingFolder(to, &toName);
    if (toDir < 0) {
        CloseKeepingErrno(fromDir);
        return false;
    }
    struct stat st {};
    bool ok = false;
    const bool there = ::fstatat(toDir, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISLNK(st.st_mode))
        errno = ELOOP;
    else if (there && !S_ISREG(st.st_mode))
        errno = S_ISDIR(st.st_mode) ? EISDIR : kNotAFile;  // a FIFO, a socket or a device is named, not replaced
    else {
        TestWriteStep();
        ok = ::renameat(fromDir, fromName.c_str(), toDir, toName.c_str()) == 0;
    }
    CloseKeepingErrno(fromDir);
    CloseKeepingErrno(toDir);
    return ok;
}

bool WriteFileWhole(const std::string& path, const std::string& content, bool synced, bool programMode) {
    std::string temporary;
    const int fd = MakeTemporaryBeside(path, &temporary);
    if (fd < 0) return false;
    errno = 0;
    bool ok = WriteAll(fd, content.data(), content.size()) &&
              (!programMode || ::fchmod(fd, NewFilesSharedWithGroup() ? 0660 : 0600) == 0) &&
              (!synced || (TestWriteStep(), ::fsync(fd) == 0));
    if (::close(fd) != 0) ok = false;
    ok = ok && RenameInDataFolder(temporary, path);
    if (!ok) {
        const int err = errno != 0 ? errno : EIO;
        std::string name;
        const int dir = OpenHoldingFolder(temporary, &name);
        if (dir >= 0) static_cast<void>(::unlinkat(dir, name.c_str(), 0));
        if (dir >= 0) ::close(dir);
        errno = err;
        return false;
    }
    if (synced) {
        std::string name;
        const int dir = OpenHoldingFolder(path, &name);
        if (dir >= 0) {
            // The rename itself made durable (an O_PATH descriptor cannot be synced: the folder is opened to read).
            const int readable = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (readable >= 0) {
                TestWriteStep();
                static_cast<void>(::fsync(readable));
                ::close(readable);
            }
            ::close(dir);
        }
    }
    return true;
}

std::string LinkOnTheWay(const std::string& path) {
    std::string link = LinkInDataFolder(path);
    struct stat st {};
    if (link.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) link = path;
    return link;
}

std::string LinkRefusal(const std::string& path) {
    const std::string link = LinkOnTheWay(path);
    return link.empty() ? std::string() : link + " " + kLinkRefused;
}

std::string WriteFailure(const std::string& path, int err) {
    if (err == ELOOP) {
        const std::string refusal = LinkRefusal(path);
        if (!refusal.empty()) return refusal;
    }
    if (err == kNotAFile || err == EISDIR || err == ENXIO)
        if (const char* kind = NotAFileKind(path); kind != nullptr)
            return path + " is " + kind + ", not a file: nothing is written to it (remove it)";
    return path + ": " + std::strerror(err);
}

std::FILE* OpenLogToAppend(const std::string& path) {
    const int fd = OpenInDataFolder(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP || err == kNotAFile) {
            // Named once a process: the log is where the command would have said it.
            static std::mutex mutex;
            static std::set<std::string> named;
            std::lock_guard<std::mutex> lock(mutex);
            if (named.insert(path).second) {
                const std::string refusal = WriteFailure(path, err);
                std::fprintf(stderr, "ctax: %s could not be written: %s\n", path.c_str(), refusal.c_str());
                std::fflush(stderr);
            }
        }
        errno = err;
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "a");
    if (f == nullptr) CloseKeepingErrno(fd);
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
    const fs::path base = DataFolderBase();
    if (base.empty()) return {};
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
