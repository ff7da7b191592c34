#include "base/filemanagement.h"
#include "base/teststeps.h"

#include "base/folderaccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Match(const char* n, const char* p) {
    // Iterative wildcard match with one back-track point for the last '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n != '\0') {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p != '\0' && Lower(*p) == Lower(*n))) {
            ++p;
            ++n;
        } else if (star != nullptr) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    kq::TestWriteStep();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool CFileManagement::FileExist(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool CFileManagement::ForceDeleteFile(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return true;
    if (fs::is_directory(path, ec)) return false;
    // A read-only file: make it writable first (deleting on Linux depends on the folder, but keep the promise
    // where the folder itself allows it).
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

std::int64_t CFileManagement::GetModificationTimestamp(const char* path) {
    struct stat st {};
    if (path == nullptr || ::stat(path, &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtime);
}

namespace kq {

namespace {

bool ReplaceFile(const std::string& path, const std::string& content, bool synced) {
    if (path.empty()) return false;
    // Made afresh, and put in place, never through a link planted in the data folder.
    std::string temp;
    const int fd = MakeTemporaryBeside(path, &temp, 0666);
    if (fd < 0) return false;
    errno = 0;
    bool ok = WriteAll(fd, content.data(), content.size()) && (!synced || (TestWriteStep(), ::fsync(fd) == 0));
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        // A read-only target is replaced all the same: rename needs rights on the folder only.
        ok = RenameInDataFolder(temp, path);
    }
    if (!ok) {
        // The caller reads why in errno: the removal of the half-written file does not change it.
        const int err = errno != 0 ? errno : EIO;
        ::unlink(temp.c_str());
        errno = err;
        return false;
    }
    if (!synced) return true;
    // Make the rename itself durable.
    const std::string folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".";
    const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        TestWriteStep();
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool CopyFile(const char* source, const char* destination, bool synced) {
    if (source == nullptr || destination == nullptr || !CFileManagement::FileExist(source)) return false;
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return ReplaceFile(destination, content, synced);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& content) {
    return ReplaceFile(path, content, true);
}

bool ReplaceFileUnsynced(const std::string& path, const std::string& content) {
    return ReplaceFile(path, content, false);
}

bool CopyFileUnsynced(const std::string& source, const std::string& destination) {
    return CopyFile(source.c_str(), destination.c_str(), false);
}

bool SyncFileSystemOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    TestWriteStep();
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

bool MatchFileName(const std::string& name, const std::string& pattern) { return Match(name.c_str(), pattern.c_str()); }

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        const std::string name = it->path().filename().string();
        if (Match(name.c_str(), pattern.c_str())) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kq

bool CFileManagement::ForceCopyFile(const char* source, const char* destination) {
    return kq::CopyFile(source, destination, true);
}
