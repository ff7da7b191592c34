#include "DataFolderGuard.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

#include "Practice.h"
#include "DemoAccounts.h"
#include "practicefile/ImportPlan.h"
#include "practicefile/KeptCarryBacks.h"
#include "practicefile/PostingFiles.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "base/boundedread.h"
#include "base/folderaccess.h"
#include "base/datafolder.h"
#include "base/filemanagement.h"
#include "bustaxperiod/LogicalLock.h"
#include "base/registry.h"
#include "base/shown.h"
#include "base/teststeps.h"
#include "recordstore/btrieve.h"
#include "recordstore/callersynced.h"
#include "recordstore/changes.h"
#include "recordstore/kqini.h"
#include "reportlayouts/lrd.h"

namespace host {

namespace {

namespace fs = std::filesystem;

// Tests stop an import as a kill would (CTAX_TEST_STOP_IMPORT_AT=N): 1 before it is done, 2 once done with its demo
// accounts still to add, 3 with them added and the journal still there.
void StopImportForTestAt(int step) {
    const char* wanted = std::getenv("CTAX_TEST_STOP_IMPORT_AT");
    if (wanted != nullptr && std::atoi(wanted) == step) ::raise(SIGKILL);
}

constexpr const char* kImportLock = ".ctax-import.lock";
constexpr const char* kFolderLock = ".ctax-folder.lock";
constexpr const char* kJournal = ".ctax-journal";
constexpr const char* kJournalNew = ".ctax-journal.new";
constexpr const char* kList = "files";  // the journal's list of what the folder held
// The record files an import wrote, made as it commits: their logs go into them once it is done, by the import or,
// stopped before, by the next command.
constexpr const char* kFinish = "written";
// The demo accounts the import adds once it is done: the journal stays until they are in the document store, so that
// the figures and the accounts of one import are kept together.
constexpr const char* kAccounts = "demo-accounts";
constexpr const char* kCopies = "data";
// The folders whose files `ctax init` installs and lists (checked against the list's checksums, never written by
// an import).
const char* const kInstalledFolders[] = {"layouts", "Tax Files"};

std::string Reason(int err) { return std::strerror(err); }

std::chrono::milliseconds LockWait() { return std::chrono::milliseconds(LockWaitMilliseconds()); }

int OpenLockFile(const fs::path& path, std::string* error) {
    // A regular file only, never waited on: a FIFO or a socket planted at its name is named, not opened.
    int fd = kq::OpenInDataFolder(path.string(), O_RDWR | O_CREAT, 0666);
    if (fd < 0 && errno != ELOOP && errno != kq::kNotAFile) fd = kq::OpenToReadInDataFolder(path.string());
    if (fd < 0) *error = "cannot open the lock file " + kq::ReadFailure(path.string(), errno);
    return fd;
}

// The processes that hold the lock of the open lock file `fd` (by /proc/locks), named by their command: "ctax mine
// (process 4211)", the lines of those holding it, joined; empty when none is seen (another system, a holder gone).
std::string LockHolders(int fd) {
    struct stat st;
    std::ifstream locks("/proc/locks");
    if (::fstat(fd, &st) != 0 || !locks) return std::string();
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", static_cast<unsigned>(major(st.st_dev)),
                  static_cast<unsigned>(minor(st.st_dev)), static_cast<unsigned long long>(st.st_ino));
    std::set<long> pids;
    for (std::string line; std::getline(locks, line);) {
        // "1: FLOCK  ADVISORY  READ  4211 08:01:131090 0 EOF"; a waiter's line has "->" after the number.
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, where;
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        if (!(fields >> advisory >> mode >> pid >> where) || where != device) continue;
        const long holder = std::strtol(pid.c_str(), nullptr, 10);
        if (holder > 0 && holder != static_cast<long>(::getpid())) pids.insert(holder);
    }
    std::string named;
    for (const long pid : pids) {
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::string program, verb;
        std::getline(cmdline, program, '\0');
        std::getline(cmdline, verb, '\0');
        program = fs::path(program).filename().string();
        if (program.empty()) program = "a process";
        const std::string what = kq::Printable(verb.empty() || verb[0] == '-' ? program : program + " " + verb);
        named += (named.empty() ? "" : ", ") + what + " (process " + std::to_string(pid) + ")";
    }
    return named;
}

// A wait for the folder's locks: one deadline for every lock the command takes on its way in, so that the wait a
// command names is the longest it makes; what held the lock it was last refused is named with a refusal.
struct FolderWait {
    explicit FolderWait(std::chrono::milliseconds longest) : wait(longest) {}
    std::chrono::milliseconds wait;
    std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
    bool named = false;   // the wait named on stderr as it began
    std::string holders;  // who held the lock last waited for

    // How long the command waited, and who held the lock, as a refusal ends.
    std::string Said() const {
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        return " (waited " + std::to_string(waited.count()) + " ms, CTAX_LOCK_WAIT_MS" +
               (holders.empty() ? std::string() : "; held by " + holders) + ")";
    }
};

// flock within the wait's deadline; false when another process keeps it. A wait that begins is named on stderr once
// a command with what holds the lock: `holder`, and the processes holding it.
bool LockWithin(int fd, int operation, FolderWait* wait, const char* holder) {
    const auto deadline = wait->began + wait->wait;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) return true;
        // Kept before the holders are read from /proc, which may set errno again.
        const int err = errno;
        if (err != EWOULDBLOCK && err != EINTR) return false;
        if (err == EWOULDBLOCK) wait->holders = LockHolders(fd);
        // A command given a wait names it once it meets a held lock, however slowly the holders were read.
        if (err == EWOULDBLOCK && !wait->named && wait->wait.count() > 0) {
            wait->named = true;
            std::cerr << "ctax: waiting for the data folder: " << holder << "; waiting up to " << wait->wait.count()
                      << " ms (CTAX_LOCK_WAIT_MS)"
                      << (wait->holders.empty() ? std::string() : "; it is held by " + wait->holders) << std::endl;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct FolderView {
    std::vector<fs::path> files;    // relative
    std::vector<fs::path> folders;  // relative
};

bool SyncPath(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    kq::TestWriteStep();
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool ViewFolder(const fs::path& folder, FolderView* view, std::string* error);

// How a path looks on disk (not following a link); false when it cannot be looked at.
bool LookOf(const fs::path& path, ImportJournal::Look* look) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    const auto ns = [](const timespec& t) {
        return static_cast<std::uint64_t>(t.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(t.tv_nsec);
    };
    *look = ImportJournal::Look{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                static_cast<std::uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim)};
    return true;
}

// Writes the listed files and folders of the folder (relative; one not there is passed over) and the folder's own
// entries out to the disk.
bool SyncListed(const fs::path& folder, const std::set<fs::path>& files, const std::set<fs::path>& folders) {
    for (const std::set<fs::path>* paths : {&files, &folders})
        for (const fs::path& p : *paths)
            if (!SyncPath(folder / p) && errno != ENOENT) return false;
    return SyncPath(folder);
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The posting folder (as the settings name it) relative to the data folder; empty when it is the data folder itself
// or lies outside it (its posting files are then not told apart from the rest).
fs::path PostingFolderInside(const fs::path& folder, std::string posting) {
    while (posting.size() > 1 && posting.back() == '/') posting.pop_back();
    if (posting.empty()) return {};
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return {};
    const fs::path inner = fs::weakly_canonical(fs::absolute(fs::path(posting), ec), ec);
    if (ec) return {};
    const fs::path relative = inner.lexically_relative(base);
    if (relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return relative;
}

// The posting file names of the import's scope with the logs SQLite keeps beside each: the files of the posting
// folder the import can write or make.
std::vector<std::string> NamedWithLogs(const std::set<std::string>& names) {
    std::vector<std::string> all;
    for (const std::string& name : names)
        for (const char* log : {"", "-wal", "-journal"}) all.push_back(name + log);
    return all;
}

// Whether a path of the folder (relative) belongs to the journal's view of the folder: record files, posting files,
// KQ.INI and the settings file do; the journal itself, lock files (held by other processes through their inodes),
// the period locks, logs, printed reports, SQLite's shared-memory index (rebuilt from the files on the next open) and
// the files `ctax init` installs (an import never writes them; the folder check finds them changed by their list)
// do not.
bool Journalled(const fs::path& relative) {
    const std::string first = relative.begin()->string();
    if (first.rfind(".ctax-", 0) == 0 || first == "locks" || first == "Reports") return false;
    for (const char* installed : kInstalledFolders)
        if (first == installed) return false;
    const std::string name = relative.filename().string();
    auto endsWith = [&](const char* tail) {
        const std::size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    return !endsWith(".log") && !endsWith("-shm") && !endsWith(".lock");
}

// The folder's own entries (not what its folders hold) that belong to the journal's view: a folder of the import's
// size, whatever the practice's.
bool ViewTop(const fs::path& folder, FolderView* view, std::string* error) {
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) {
        *error = "cannot read the data folder " + folder.string() + ": " + Reason(errno);
        return false;
    }
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !Journalled(fs::path(name))) continue;
        bool directory = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            directory = ::lstat((folder / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        (directory ? view->folders : view->files).push_back(fs::path(name));
        errno = 0;
    }
    const int err = errno;
    ::closedir(d);
    if (err != 0) {
        *error = "cannot read the data folder " + folder.string() + ": " + Reason(err);
        return false;
    }
    return true;
}

// The whole folder as the journal of an earlier ctax saw it (its roll-back deletes what the import made anywhere).
bool ViewFolder(const fs::path& folder, FolderView* view, std::string* error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(folder);
        if (!Journalled(relative)) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            ec.clear();
            continue;
        }
        const fs::file_status st = it->symlink_status(ec);
        if (ec) break;
        if (fs::is_directory(st))
            view->folders.push_back(relative);
        else
            view->files.push_back(relative);
    }
    if (ec) {
        *error = "cannot read the data folder " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Copies a file and syncs the copy. The copy's bytes count against the test write limit.
bool CopyFile(const fs::path& from, const fs::path& to, std::string* reason) {
    const int in = kq::OpenToReadInDataFolder(from.string());
    if (in < 0) {
        *reason = kq::ReadFailure(from.string(), errno);
        return false;
    }
    struct stat st {};
    const mode_t mode = ::fstat(in, &st) == 0 ? (st.st_mode & 0777) : 0644;
    // Made afresh in the journal being made, never through a link.
    const int out = kq::OpenInDataFolder(to.string(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (out < 0) {
        *reason = errno == ELOOP ? kq::WriteFailure(to.string(), errno) : to.string() + ": create failed: " + Reason(errno);
        ::close(in);
        return false;
    }
    // A buffer of the file's size up to a megabyte: most of the files copied are a few hundred bytes.
    const std::size_t want = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 4096;
    std::vector<char> buffer(std::min<std::size_t>(want, 1 << 20));
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = from.string() + ": read failed: " + Reason(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!recordstore::ChargeTestWrite(static_cast<std::size_t>(n))) {
            *reason = to.string() + ": write failed: " + Reason(ENOSPC);
            ok = false;
            break;
        }
        kq::TestWriteStep();
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                *reason = to.string() + ": write failed: " + Reason(errno);
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok && (kq::TestWriteStep(), ::fsync(out) != 0)) {
        *reason = to.string() + ": sync failed: " + Reason(errno);
        ok = false;
    }
    ::close(out);
    ::close(in);
    return ok;
}

// The journal's list. It begins "s named" (the journal covers what the import names), then "d PATH" a folder of
// the folder's own there was (and the posting folder), "f PATH" a file copied into the journal, "n PATH" a file the
// import may make that was not there (a roll-back deletes it), "w INODE SIZE MTIME PATH" a record file kept by its
// write-ahead log (a roll-back deletes the log; the file, as it looked, stays), each relative to the folder, then
// "end". A list of an
// earlier ctax covers the whole folder: it has no first line, "k PATH" a file kept in place (neither deleted nor
// restored), and no "n" (a roll-back deletes every file of the folder not listed). False with the reason for a list
// cut short or with a line this ctax does not know: such a journal is not guessed at.
struct JournalList {
    bool named = false;
    std::set<fs::path> files, folders, kept, absent;
    std::map<fs::path, std::string> held;  // a record file kept by its log, with how it looked ("w" lines)
};

// How a record file kept by its log looked, as its "w" line gives it: its inode, size and modification time.
std::string HeldLook(const struct stat& st) {
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
           std::to_string(static_cast<long long>(st.st_mtim.tv_sec) * 1000000000ll + st.st_mtim.tv_nsec);
}

// A path of the list: relative to the folder, inside it, reached through no link (HeldPathInside). The path, or
// false with the reason naming the line.
bool ListedPath(const fs::path& folder, std::size_t number, const std::string& held, fs::path* path, std::string* why) {
    std::string refused;
    if (!kq::HeldPathInside(folder.string(), held, nullptr, &refused)) {
        *why = "line " + std::to_string(number) + " names " + refused + ": no path outside the data folder is acted on";
        return false;
    }
    *path = fs::path(held).lexically_normal();
    return true;
}

bool ReadList(const fs::path& folder, const fs::path& list, JournalList* into_list, std::string* why) {
    std::set<fs::path>* files = &into_list->files;
    std::set<fs::path>* folders = &into_list->folders;
    std::set<fs::path>* kept = &into_list->kept;
    std::set<fs::path>* absent = &into_list->absent;
    // Read as every file of the folder a command acts on is: a regular file, never through a link, never waited on.
    std::string text;
    if (!kq::ReadDataFolderFile(list.string(), kq::InputLimit(), &text, why)) {
        // Said after the list's name by the caller.
        if (why->rfind(list.string() + " ", 0) == 0) why->erase(0, list.string().size() + 1);
        if (why->rfind(list.string() + ": ", 0) == 0) why->erase(0, list.string().size() + 2);
        return false;
    }
    std::istringstream in(text);
    std::string line;
    std::size_t number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line == "end") return true;  // a list is whole only with its end mark
        if (number == 1 && line == "s named") {
            into_list->named = true;
            continue;
        }
        if (line.size() >= 3 && line[0] == 'w' && line[1] == ' ' && into_list->named) {
            // Three numbers, then the path (which may hold spaces).
            std::size_t at = 2;
            for (int k = 0; k < 3 && at != std::string::npos; ++k) {
                const std::size_t space = line.find(' ', at);
                at = space == std::string::npos || space == at ? std::string::npos : space + 1;
            }
            if (at != std::string::npos && at < line.size()) {
                fs::path path;
                if (!ListedPath(folder, number, line.substr(at), &path, why)) return false;
                into_list->held[path] = line.substr(2, at - 3);
                continue;
            }
        }
        std::set<fs::path>* into = nullptr;
        if (line.size() >= 3 && line[1] == ' ')
            into = line[0] == 'd'   ? folders
                   : line[0] == 'f' ? files
                   : line[0] == 'k' && !into_list->named ? kept
                   : line[0] == 'n' && into_list->named  ? absent
                                                         : nullptr;
        if (into == nullptr) {
            *why = "line " + std::to_string(number) + " is not an entry this ctax knows (" + kq::Quoted(line, 80) + ")";
            return false;
        }
        fs::path path;
        if (!ListedPath(folder, number, line.substr(2), &path, why)) return false;
        into->insert(path);
    }
    *why = "is cut short (it has no end mark)";
    return false;
}

// Whether an import is part made (its journal being made, or holding the list of what the folder held before it),
// as against one done whose logs are still to go into its files.
bool HasUnfinishedImport(const fs::path& folder) {
    std::error_code ec;
    return fs::exists(folder / kJournalNew, ec) || fs::exists(folder / kJournal / kList, ec);
}

// Whether a name is a record file's (".kql", any case).
bool IsRecordFileName(const std::string& name) { return name.size() > 4 && LowerCase(name.substr(name.size() - 4)) == ".kql"; }

// Writes `text` to a new file at `path` and puts it on the disk; false with the reason.
bool WriteSyncedFile(const fs::path& path, const std::string& text, std::string* error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    bool ok = fd >= 0;
    std::size_t at = 0;
    if (ok) kq::TestWriteStep();
    while (ok && at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            ok = false;
        } else {
            at += static_cast<std::size_t>(n);
        }
    }
    ok = ok && (kq::TestWriteStep(), ::fsync(fd) == 0);
    int err = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) *error = path.string() + ": write failed: " + Reason(err != 0 ? err : EIO);
    return ok;
}

// Puts the logs of the record files a committed import wrote (its journal's list of them) into their files, and
// removes the empty logs and indexes beside them: each file is then whole on its own. No process has them open
// while the folder is held exclusively. False with the reason when a log could not go in (it stays, whole).
bool FinishLogs(const fs::path& folder, std::string* reason) {
    const fs::path list = folder / kJournal / kFinish;
    std::string text;
    {
        // No list: an import of an earlier ctax, or one stopped before it named its files: nothing to put in. A list
        // that is there but cannot be read (or is not a file) is not taken as empty.
        struct stat st;
        if (::lstat(list.c_str(), &st) != 0 && errno == ENOENT) return true;
        if (!kq::ReadDataFolderFile(list.string(), kq::InputLimit(), &text, reason)) return false;
    }
    std::vector<std::string> logged;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // A record file of the folder's own, by a path inside it reached through no link: any other line is passed
        // over (nothing outside the folder is touched).
        std::string inside;
        if (line.empty() || !kq::HeldPathInside(folder.string(), line, &inside, nullptr) ||
            !IsRecordFileName(fs::path(line).filename().string()))
            continue;
        const fs::path file = inside;
        struct stat st;
        if (::lstat((file.string() + "-wal").c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            logged.push_back(file.string());
        } else if (::lstat((file.string() + "-shm").c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                   ::unlink((file.string() + "-shm").c_str()) != 0 && errno != ENOENT) {
            *reason = file.string() + "-shm: delete failed: " + Reason(errno);
            return false;
        }
    }
    if (logged.empty()) return true;
    return recordstore::CopyLogsIn(logged, [&folder] { return kq::SyncFileSystemOf(folder.string()); }, reason);
}

// Puts the folder back as the journal's list and copies say.
bool RollBackFolder(const fs::path& folder, std::string* error) {
    const fs::path journal = folder / kJournal;
    // The journal and its copies are folders the import made: anything else in their places (a link, a file) is
    // named, and nothing is read or put back from it.
    for (const fs::path& place : {journal, journal / kCopies}) {
        struct stat st {};
        if (::lstat(place.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            const char* kind = kq::NotAFileKind(place.string());
            *error = place.string() + " is " + (kind != nullptr ? kind : "a file") +
                     ", not the import journal's folder: nothing is read or put back from it (remove it)";
            return false;
        }
    }
    JournalList list;
    std::string why;
    if (!ReadList(folder, journal / kList, &list, &why)) {
        *error = "the import journal " + (journal / kList).string() + " " + why;
        return false;
    }
    const std::set<fs::path>& files = list.files;
    const std::set<fs::path>& folders = list.folders;
    const std::set<fs::path>& kept = list.kept;
    // The folder's own entries, or (an earlier ctax's journal) the whole folder.
    FolderView now;
    if (!(list.named ? ViewTop(folder, &now, error) : ViewFolder(folder, &now, error))) return false;
    std::error_code ec;
    // What the import made goes: files first, then folders, deepest first. SQLite's shared-memory index goes too
    // (no process has the files open while the folder is held exclusively).
    const auto remove = [&](const fs::path& f) {
        std::string why;
        if (!kq::HeldPathInside(folder.string(), f.string(), nullptr, &why)) {
            *error = (folder / f).string() + ": not deleted: " + why;
            return false;
        }
        if (::unlink((folder / f).c_str()) == 0 || errno == ENOENT) return true;
        *error = (folder / f).string() + ": delete failed: " + Reason(errno);
        return false;
    };
    // A file kept by its log must be as it was: only its log (deleted below, as a file the import made) took the
    // import's writes. One that is not cannot be put back, and is not guessed at.
    for (const auto& [f, look] : list.held) {
        struct stat st;
        if (::lstat((folder / f).c_str(), &st) != 0 || HeldLook(st) != look) {
            *error = (folder / f).string() + " is not as it was before the import, and no copy of it was kept";
            return false;
        }
    }
    for (const fs::path& f : now.files)
        if (!files.count(f) && !kept.count(f) && !list.held.count(f) && !remove(f)) return false;
    for (const fs::path& f : list.absent)
        if (!remove(f)) return false;
    const auto isShm = [](const std::string& name) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0;
    };
    if (list.named) {
        if (DIR* d = ::opendir(folder.c_str())) {
            while (const dirent* e = ::readdir(d))
                if (isShm(e->d_name)) ::unlink((folder / e->d_name).c_str());
            ::closedir(d);
        }
        for (const std::set<fs::path>* named : {&list.files, &list.absent})
            for (const fs::path& f : *named)
                if (f.has_parent_path()) ::unlink((folder / (f.string() + "-shm")).c_str());
    } else {
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path relative = it->path().lexically_relative(folder);
            if (relative.begin()->string().rfind(".ctax-", 0) == 0) {
                it.disable_recursion_pending();
                continue;
            }
            if (isShm(relative.filename().string())) ::unlink(it->path().c_str());
        }
    }
    ec.clear();
    std::vector<fs::path> made;
    for (const fs::path& d : now.folders)
        if (!folders.count(d)) made.push_back(d);
    std::sort(made.rbegin(), made.rend());
    for (const fs::path& d : made) {
        fs::remove_all(folder / d, ec);
        if (ec) {
            *error = (folder / d).string() + ": delete failed: " + ec.message();
            return false;
        }
    }
    // The copies go back by rename, which needs no space on a full disk. A copy already moved back by an earlier,
    // interrupted roll-back is not there any more.
    for (const fs::path& d : folders) fs::create_directories(folder / d, ec);
    for (const fs::path& f : files) {
        const fs::path copy = journal / kCopies / f;
        // Each end of the rename inside its folder, through no link (looked at again as it is done): nothing is
        // moved in from elsewhere, nor anything put anywhere but in the folder. A copy is a file the import made.
        std::string why;
        struct stat st {};
        if (::lstat(copy.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) why = copy.string() + " is not a file";
        if (!why.empty() || !kq::HeldPathInside((journal / kCopies).string(), f.string(), nullptr, &why) ||
            !kq::HeldPathInside(folder.string(), f.string(), nullptr, &why)) {
            *error = (folder / f).string() + ": not put back: " + why;
            return false;
        }
        if (::rename(copy.c_str(), (folder / f).c_str()) != 0 && errno != ENOENT) {
            *error = (folder / f).string() + ": restore failed: " + Reason(errno);
            return false;
        }
    }
    // A write-ahead log copied while its record file was open here is empty when the file had nothing waiting in
    // it; SQLite removes such a log when it closes the file, and so does the roll-back, which runs with every file
    // closed and the folder held alone.
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        struct stat st;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0 &&
            ::stat((folder / f).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
            ::unlink((folder / f).c_str()) != 0 && errno != ENOENT) {
            *error = (folder / f).string() + ": delete failed: " + Reason(errno);
            return false;
        }
    }
    // What was restored or deleted goes to the disk; what was kept in place was not changed.
    if (!SyncListed(folder, files, folders)) {
        *error = folder.string() + ": sync failed: " + Reason(errno);
        return false;
    }
    if (::unlink((journal / kList).c_str()) != 0 && errno != ENOENT) {
        *error = (journal / kList).string() + ": delete failed: " + Reason(errno);
        return false;
    }
    (void)SyncPath(journal);
    fs::remove_all(journal, ec);
    return true;
}

}  // namespace

int LockWaitMilliseconds() {
    if (const char* text = std::getenv("CTAX_LOCK_WAIT_MS")) {
        char* end = nullptr;
        const long ms = std::strtol(text, &end, 10);
        if (end != text && *end == '\0' && ms >= 0 && ms <= 600000) return static_cast<int>(ms);
    }
    return 3000;
}

bool FolderLock::Acquire(const std::string& folder, FolderUse use, std::string* error) {
    Release();
    refused_for_use_ = false;
    const fs::path base(folder);
    import_fd_ = OpenLockFile(base / kImportLock, error);
    if (import_fd_ < 0) return false;
    folder_fd_ = OpenLockFile(base / kFolderLock, error);
    if (folder_fd_ < 0) {
        Release();
        return false;
    }
    FolderWait wait(LockWait());
    constexpr const char* kImporting = "another ctax command is importing into it";
    constexpr const char* kInUse = "another ctax command (run, compute, clients or an import) is using it";
    const std::string importing = "the data folder is being imported into; try again when the import has ended";
    const auto exclusive = [&]() {
        if (!LockWithin(import_fd_, LOCK_EX, &wait, kImporting)) {
            *error = importing + wait.Said();
            return false;
        }
        if (!LockWithin(folder_fd_, LOCK_EX, &wait, kInUse)) {
            refused_for_use_ = true;
            *error = "the data folder is in use by another ctax command (run, compute, report, clients, mine or "
                     "docs); try again when it has ended" + wait.Said();
            return false;
        }
        return RecoverDataFolder(folder, error);
    };
    if (use == FolderUse::Exclusive) {
        if (!exclusive()) {
            Release();
            return false;
        }
        return true;
    }
    // Shared: an import waiting for the folder goes first (readers queue behind it on the import lock, so that a
    // stream of readers cannot keep it out). After an import that a killed process left, the folder is first put
    // back, alone.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!LockWithin(import_fd_, LOCK_SH, &wait, kImporting)) {
            *error = importing + wait.Said();
            Release();
            return false;
        }
        const bool reading = LockWithin(folder_fd_, LOCK_SH, &wait, kImporting);
        ::flock(import_fd_, LOCK_UN);
        if (!reading) {
            *error = importing + wait.Said();
            Release();
            return false;
        }
        // After a recovery, an import that was done but whose logs could not go in yet keeps its journal: its
        // figures are read from the logs, so the command goes on (the next one tries again to finish it).
        if (attempt == 0 ? !HasImportJournal(folder) : !HasUnfinishedImport(base)) {
            // Only importers hold the import lock; shared users need not keep it.
            ::close(import_fd_);
            import_fd_ = -1;
            return true;
        }
        ::flock(folder_fd_, LOCK_UN);
        const bool recovered = exclusive();
        ::flock(folder_fd_, LOCK_UN);
        ::flock(import_fd_, LOCK_UN);
        if (!recovered) {
            refused_for_use_ = false;
            Release();
            return false;
        }
    }
    *error = importing + wait.Said();
    Release();
    return false;
}

void FolderLock::Release() {
    kq::EndFolderPhases();  // the folder let go: other processes may change anything in it
    for (int* fd : {&folder_fd_, &import_fd_})
        if (*fd >= 0) {
            ::flock(*fd, LOCK_UN);
            ::close(*fd);
            *fd = -1;
        }
}

bool HasImportJournal(const std::string& folder) {
    std::error_code ec;
    return fs::exists(fs::path(folder) / kJournal, ec) || fs::exists(fs::path(folder) / kJournalNew, ec);
}

bool RecoverDataFolder(const std::string& folder, std::string* error) {
    const fs::path base(folder);
    std::error_code ec;
    // The journal is what an import makes: a link in its place is no import's, and nothing is read, finished or
    // removed through it.
    for (const char* name : {kJournal, kJournalNew}) {
        struct stat st {};
        if (::lstat((base / name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            *error = (base / name).string() + " is a link, not an import's journal: nothing is read through it "
                     "(remove it)";
            return false;
        }
        // Nor is anything but a folder (a file, a FIFO, a socket): it is named and left, never read or removed.
        if (::lstat((base / name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            const char* kind = kq::NotAFileKind((base / name).string());
            *error = (base / name).string() + " is " + (kind != nullptr ? kind : "a file") +
                     ", not an import's journal (a folder): nothing is read from it (remove it)";
            return false;
        }
    }
    // A journal still being made: the import had not written anything yet.
    if (fs::exists(base / kJournalNew, ec)) {
        fs::remove_all(base / kJournalNew, ec);
        if (ec) {
            *error = (base / kJournalNew).string() + ": delete failed: " + ec.message();
            return false;
        }
    }
    if (!fs::exists(base / kJournal, ec)) return true;
    // Without its list the journal belongs to an import that was committed: its logs go into the files it wrote,
    // then the journal goes. A log that cannot go in yet (a full disk) keeps the journal for the next command; the
    // log itself stays whole, and any connection to its file reads what it holds.
    if (!fs::exists(base / kJournal / kList, ec)) {
        recordstore::CloseAllFiles();
        std::string reason;
        if (!FinishLogs(base, &reason)) {
            std::cerr << "ctax: an import stopped after it was done could not be finished yet (" << reason
                      << "): what it imported is kept in its logs; the next command tries again\n";
            return true;
        }
        // The demo accounts of the import join the document store before the journal goes: the figures and the
        // accounts of one import are kept together.
        const bool accounts = fs::exists(base / kJournal / kAccounts, ec);
        if (accounts && !AddDemoAccountsOf((base / kJournal / kAccounts).string(), &reason)) {
            std::cerr << "ctax: the demo accounts of an import stopped after it was done could not be added yet ("
                      << reason << "): the next command tries again\n";
            return true;
        }
        fs::remove_all(base / kJournal, ec);
        if (ec) {
            *error = (base / kJournal).string() + ": delete failed: " + ec.message();
            return false;
        }
        std::cerr << "ctax: an import was stopped after it was done: it has now been finished (what it imported "
                     "is in the folder's record files"
                  << (accounts ? ", and its demo accounts in the document store" : "") << ")\n";
        return true;
    }
    // Files this process may hold open are of the folder as it is now: let them go first, leaving their logs (those
    // of the files the journal keeps by their logs are the import's, to be deleted, not copied in).
    recordstore::HoldEveryLog();
    recordstore::CloseAllFiles();
    if (!RollBackFolder(base, error)) {
        *error = "an interrupted import cannot be undone: " + *error;
        return false;
    }
    recordstore::ReleaseLogs();
    std::cerr << "ctax: an import was stopped before it was done: it has been undone (the data folder is as it was "
                 "before it; import the practice file again)\n";
    return true;
}

bool ImportJournal::Begin(const std::string& folder, const Scope& scope, std::string* error) {
    folder_ = folder;
    live_ = false;
    const fs::path base(folder);
    const fs::path staging = base / kJournalNew;
    posting_ = PostingFolderInside(base, scope.posting_folder).string();
    posting_files_.clear();
    for (const std::string& name : scope.posting_files) posting_files_.insert(LowerCase(name));
    named_.clear();
    const fs::path posting(posting_);
    std::error_code ec;
    if (fs::exists(base / kJournal, ec)) {
        *error = "an earlier import is not finished: its logs could not yet go into the record files it wrote (as "
                 "said above); try again when they can";
        return false;
    }
    fs::remove_all(staging, ec);
    FolderView view;
    if (!ViewTop(base, &view, error)) return false;
    auto fail = [&](const std::string& reason) {
        *error = "cannot keep a copy of the data folder before the import: " + reason;
        fs::remove_all(staging, ec);
        return false;
    };
    fs::create_directories(staging / kCopies, ec);
    if (ec) return fail(staging.string() + ": create failed: " + ec.message());
    // How everything looked before the import: what still looks so at the commit was not written by it.
    before_.clear();
    for (const std::vector<fs::path>* paths : {&view.files, &view.folders})
        for (const fs::path& p : *paths) {
            Look look;
            if (LookOf(base / p, &look)) before_[p.string()] = look;
        }
    std::string list = "s named\n";
    for (const fs::path& d : view.folders) list += "d " + d.string() + "\n";
    // The files to copy: the folder's own, and the posting files the import names that are there under their
    // lower-case name, as the record store makes them; those not there are listed as absent, for a roll-back to
    // delete.
    std::vector<fs::path> copies;
    held_.clear();
    for (const fs::path& f : view.files) {
        // An empty write-ahead log holds nothing (the roll-back removes such a log anyway): not kept, and a log
        // the import leaves in its place goes at a roll-back as a file the import made.
        const std::string name = f.filename().string();
        struct stat st;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0 &&
            ::lstat((base / f).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0)
            continue;
        // A record file with nothing waiting in a log of its own is kept by the log the import's writes go to.
        if (scope.hold_logs && IsRecordFileName(name) &&
            ::lstat((base / f).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            struct stat log;
            const bool waiting = ::lstat((base / (f.string() + "-wal")).c_str(), &log) == 0 && log.st_size > 0;
            const bool rollbackJournal = ::lstat((base / (f.string() + "-journal")).c_str(), &log) == 0;
            if (!waiting && !rollbackJournal) {
                list += "w " + HeldLook(st) + " " + f.string() + "\n";
                held_.push_back((base / f).string());
                continue;
            }
        }
        copies.push_back(f);
    }
    if (!posting.empty()) {
        // The posting folder's own look (the files the import makes change it), and its place for a roll-back.
        Look look;
        if (LookOf(base / posting, &look)) {
            before_[posting.string()] = look;
            if (std::find(view.folders.begin(), view.folders.end(), posting) == view.folders.end())
                list += "d " + posting.string() + "\n";
        }
        const auto take = [&](const fs::path& f, const struct stat& st) {
            named_.insert(f.string());
            Look l;
            if (LookOf(base / f, &l)) before_[f.string()] = l;
            // An empty log is not copied: it goes at a roll-back as one the import made (whatever the import
            // wrote into it would otherwise be read into the file put back).
            const std::string name = f.filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0 && S_ISREG(st.st_mode) &&
                st.st_size == 0)
                list += "n " + f.string() + "\n";
            else
                copies.push_back(f);
        };
        // The import makes its posting files under their own (lower-case) names and writes no other spelling of
        // them (recordstore::CreateUnderOwnNames): a file of another spelling only is not the import's to keep, and
        // the folder, which holds two files a client, is not read for one.
        for (const std::string& name : NamedWithLogs(posting_files_)) {
            const fs::path f = posting / name;
            struct stat st;
            if (::lstat((base / f).c_str(), &st) == 0) {
                take(f, st);
                continue;
            }
            if (errno != ENOENT) return fail((base / f).string() + ": cannot be looked at: " + Reason(errno));
            named_.insert(f.string());
            list += "n " + f.string() + "\n";
        }
    }
    std::set<fs::path> made;  // the folders of the copies
    for (const fs::path& f : copies) {
        if (f.has_parent_path() && made.insert(f.parent_path()).second) {
            fs::create_directories(staging / kCopies / f.parent_path(), ec);
            if (ec) return fail((staging / kCopies / f.parent_path()).string() + ": create failed: " + ec.message());
        }
        std::string reason;
        if (!CopyFile(base / f, staging / kCopies / f, &reason)) return fail(reason);
        list += "f " + f.string() + "\n";
    }
    list += "end\n";
    {
        const fs::path listPath = staging / kList;
        const int fd = ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (fd < 0) return fail(listPath.string() + ": create failed: " + Reason(errno));
        bool ok = recordstore::ChargeTestWrite(list.size());
        int err = ok ? 0 : ENOSPC;
        if (ok) kq::TestWriteStep();
        for (std::size_t done = 0; ok && done < list.size();) {
            const ssize_t w = ::write(fd, list.data() + done, list.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                err = errno;
                ok = false;
                break;
            }
            done += static_cast<std::size_t>(w);
        }
        if (ok && (kq::TestWriteStep(), ::fsync(fd) != 0)) {
            err = errno;
            ok = false;
        }
        ::close(fd);
        if (!ok) return fail(listPath.string() + ": write failed: " + Reason(err));
    }
    for (const fs::path& d : made) (void)SyncPath(staging / kCopies / d);
    (void)SyncPath(staging / kCopies);
    (void)SyncPath(staging);
    kq::TestWriteStep();
    if (::rename(staging.c_str(), (base / kJournal).c_str()) != 0)
        return fail((base / kJournal).string() + ": rename failed: " + Reason(errno));
    if (!SyncPath(base)) {
        // Without the folder on disk the journal might not survive a power cut: undo and refuse.
        const int err = errno;
        std::string ignored;
        (void)RollBackFolder(base, &ignored);
        *error = "cannot keep a copy of the data folder before the import: " + base.string() + ": sync failed: " +
                 Reason(err);
        return false;
    }
    // The folder itself as it is now on disk, the journal in it.
    Look look;
    if (LookOf(base, &look)) before_[""] = look;
    // From here what the import writes to the files kept by their logs stays in the logs until the commit.
    if (!held_.empty()) recordstore::HoldLogs(held_);
    live_ = true;
    return true;
}

bool ImportJournal::Commit(std::string* error) {
    if (!live_) {
        *error = "the import has no journal to commit";
        return false;
    }
    const fs::path base(folder_);
    // What the import wrote or made goes to the disk: every file and folder of the journal's view that looks other
    // than before it (the record store synced none of its writes), then the folder. What still looks the same was
    // not written by it. They go together, one sync of each file system that holds one of them (the posting folder
    // may be on another): a sync a file would cost as much again as the import's own writes of a large practice.
    FolderView view;
    if (!ViewTop(base, &view, error)) return false;
    std::map<std::uint64_t, fs::path> fileSystems;  // a changed path of each file system (device) that holds one
    const auto changed = [&](const fs::path& path, const std::string& key, bool mustBe) {
        Look look;
        if (!LookOf(path, &look)) {
            if (!mustBe && errno == ENOENT) return true;  // a named file the import did not make
            *error = path.string() + ": sync failed: " + Reason(errno);
            return false;
        }
        const auto it = before_.find(key);
        if (it == before_.end() || !(look == it->second)) fileSystems.emplace(look.device, path);
        return true;
    };
    for (const std::vector<fs::path>* paths : {&view.files, &view.folders})
        for (const fs::path& p : *paths)
            if (!changed(base / p, p.string(), true)) return false;
    for (const std::string& f : named_)
        if (!changed(base / f, f, false)) return false;
    if (!posting_.empty() && !changed(base / posting_, posting_, false)) return false;
    if (!changed(base, "", true)) return false;
    for (const auto& [device, path] : fileSystems)
        if (!kq::SyncFileSystemOf(path.string())) {
            *error = path.string() + ": sync failed: " + Reason(errno);
            return false;
        }
    // The record files the import wrote are named in the journal before it counts as done: a command that finds the
    // import stopped after that puts their logs into them (a copy of the record files alone then holds every client).
    std::string written;
    for (const fs::path& f : view.files)
        if (IsRecordFileName(f.filename().string())) written += f.string() + "\n";
    for (const std::string& f : named_)
        if (IsRecordFileName(fs::path(f).filename().string())) written += f + "\n";
    if (!WriteSyncedFile(base / kJournal / kFinish, written, error)) return false;
    // Deleting the list is the moment the import is done.
    kq::TestWriteStep();
    if (::unlink((base / kJournal / kList).c_str()) != 0) {
        *error = (base / kJournal / kList).string() + ": delete failed: " + Reason(errno);
        return false;
    }
    live_ = false;
    (void)SyncPath(base / kJournal);
    // The import is done: the logs that took its writes go into their files, which are synced before any log goes
    // (through the connections still open, then those of the files closed on the way). A log that cannot go in now
    // (a full disk) stays, whole, beside its file: the next connection to the file copies it in. Only then does
    // the journal go: a command stopped before finds the files named and puts their logs in.
    const auto sync = [&base] { return kq::SyncFileSystemOf(base.string()); };
    std::string ignored;
    if (!held_.empty()) (void)recordstore::CopyLogsInAndClose(sync, &ignored);
    recordstore::ReleaseLogs();
    recordstore::CloseAllFiles();
    (void)FinishLogs(base, &ignored);  // a log left (a full disk) is whole, and read by any connection to its file
    std::error_code ec;
    // Demo accounts still to add keep the journal: the importer adds them next, or the next command does.
    if (!fs::exists(base / kJournal / kAccounts, ec)) fs::remove_all(base / kJournal, ec);  // what is left the next command clears
    return true;
}

std::string ImportJournal::AccountsToAddPath() const { return (fs::path(folder_) / kJournal / kAccounts).string(); }

bool ImportJournal::AddAccountsAndEnd(std::string* error) {
    const fs::path journal = fs::path(folder_) / kJournal;
    std::error_code ec;
    if (fs::exists(journal / kAccounts, ec) && !AddDemoAccountsOf((journal / kAccounts).string(), error)) return false;
    StopImportForTestAt(3);
    fs::remove_all(journal, ec);  // what is left the next command clears
    return true;
}

bool ImportJournal::RollBack(std::string* error) {
    if (!live_) return true;
    // The files close leaving their logs: the logs that took the import's writes are deleted, not copied in.
    recordstore::HoldEveryLog();
    recordstore::CloseAllFiles();
    if (!RollBackFolder(fs::path(folder_), error)) return false;
    recordstore::ReleaseLogs();
    live_ = false;
    return true;
}

std::vector<std::string> RequiredFiles() {
    std::vector<std::string> files;
    for (const std::string& name : InitRecordFiles()) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        files.push_back(lower);
    }
    files.push_back(kLayoutFileName);
    files.push_back("KQ.INI");
    files.push_back("settings.reg");
    files.push_back(kInstalledList);
    return files;
}


bool WriteInstalledList(const std::string& folder, std::string* error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const char* sub : kInstalledFolders) {
        const fs::path base = fs::path(folder) / sub;
        if (!fs::exists(base, ec)) continue;
        for (fs::recursive_directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(folder));
        if (ec) {
            *error = "cannot read " + base.string() + ": " + ec.message();
            return false;
        }
    }
    std::sort(files.begin(), files.end());
    std::string list;
    for (const fs::path& f : files) {
        std::uint64_t sum = 0;
        std::uintmax_t size = 0;
        int err = 0;
        if (!Checksum(fs::path(folder) / f, &sum, &size, &err)) {
            *error = (fs::path(folder) / f).string() + ": cannot be read: " + Reason(err);
            return false;
        }
        char head[64];
        std::snprintf(head, sizeof head, "%016llx %ju ", static_cast<unsigned long long>(sum), size);
        list += head + f.generic_string() + "\n";
    }
    // The end mark with the count: a list cut short at a line's end is not taken for a shorter list.
    list += "end " + std::to_string(files.size()) + "\n";
    const fs::path path = fs::path(folder) / kInstalledList;
    // Written whole beside its place and put there, never through a link.
    if (!kq::WriteFileWhole(path.string(), list, false, false)) {
        *error = errno == ELOOP ? kq::WriteFailure(path.string(), errno)
                                : path.string() + ": write failed: " + Reason(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

namespace {

// The existing clients (of `existing`, the folder's) that a practice replaces (same id ignoring case), each with
// its periods.
std::vector<ClientSummary> Replaced(const Practice& practice, const std::vector<ClientSummary>& existing) {
    std::set<std::string> ids;
    for (const ClientSpec& c : practice.clients) ids.insert(ClientIdKey(c.id));
    std::vector<ClientSummary> out;
    for (const ClientSummary& s : existing) {
        ClientSummary whole;
        if (ids.count(ClientIdKey(s.id)) != 0 && FindClient(s.id, &whole)) out.push_back(std::move(whole));
    }
    return out;
}

// The most clients an import keeps the folder's record files for by their logs rather than by copies: each file's log
// takes a page of it at most once (the import writes in one transaction a file), but what is worked out afterwards
// for each client (its pools) writes one transaction a client, each adding its pages to the log again.
constexpr std::size_t kMostClientsKeptByLogs = 1000;

// What the import can write of the posting folder, from its plan: the two posting files of each client it writes
// (by the chart and the posting code the plan gives it) and those of the code a replaced client holds now.
ImportJournal::Scope ImportScope(const std::vector<practicefile::PlannedClient>& plan) {
    ImportJournal::Scope scope;
    scope.posting_folder = practicefile::PostingFolder();
    scope.hold_logs = plan.size() <= kMostClientsKeptByLogs;
    for (const practicefile::PlannedClient& p : plan) {
        const std::string& chart = p.spec->chart;
        std::vector<std::string> codes{p.code};
        if (!p.replaced_code.empty()) codes.push_back(p.replaced_code);
        for (const std::string& code : codes) {
            const std::string names[] = {PostingFileName(chart.c_str(), code.c_str()),
                                         BusinessTaxPostingFileName(chart.c_str(), code.c_str())};
            for (const std::string& name : names)
                if (!name.empty()) scope.posting_files.insert(name);
        }
    }
    return scope;
}

}  // namespace

bool PeriodLockedElsewhere(std::uint32_t periodId) {
    if (CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &periodId, 4)) return false;  // this process holds it
    const std::string path = CLogicalLock::LockFilePath(CLogicalLock::kPeriodLock, &periodId, 4);
    // A lock file is a regular file of the folder: what else stands at its name (a FIFO, a link) is never opened,
    // and the period is taken by no one here (its own lock, taken next, names it).
    const int fd = kq::OpenToReadInDataFolder(path);
    if (fd < 0) return false;  // never locked
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

std::string PeriodInUse(const Practice& practice) {
    for (const ClientSummary& s : Replaced(practice, ImportedClientKeys(practice)))
        for (std::size_t i = 0; i < s.period_ids.size(); ++i) {
            if (PeriodLockedElsewhere(s.period_ids[i]))
                return "client " + s.id + ": This accounting period is in use by another user. (period ending " +
                       IsoDate(i < s.periods.size() ? s.periods[i].second : 0) + ")";
        }
    return {};
}

bool ImportPractice(const Practice& practice, const std::string& folder, int jobs, std::string* error) {
    // The periods of the clients replaced stay locked while the import writes: a run cannot open them meanwhile.
    struct Locks {
        ~Locks() { CLogicalLock::ReleaseAll(); }
    } locks;
    // The folder's clients by id, number and chart, read once (a summary of each client of a large folder is not
    // cheap; only the clients replaced are summarised, for their periods): nothing is written before the plan is
    // made from them.
    const std::vector<ClientSummary> existing = ImportedClientKeys(practice);
    for (const ClientSummary& s : Replaced(practice, existing))
        for (std::size_t i = 0; i < s.period_ids.size(); ++i) {
            const std::uint32_t id = s.period_ids[i];
            if (!CLogicalLock::GetLock(CLogicalLock::kPeriodLock, &id, 4)) {
                *error = "client " + s.id + ": This accounting period is in use by another user. (period ending " +
                         IsoDate(i < s.periods.size() ? s.periods[i].second : 0) + ")";
                return false;
            }
        }
    // An import refused for its posting codes is refused before anything of the folder is touched. The plan is
    // made once, here: the journal's scope is worked out from it, and the import writes by it.
    std::vector<practicefile::PlannedClient> plan;
    if (!practicefile::PlanImport(practice, existing, &plan, error)) return false;
    ImportJournal journal;
    if (!journal.Begin(folder, ImportScope(plan), error)) return false;
    recordstore::ClearWriteFailure();
    // The journal keeps the folder as it was and syncs what the import changed when it commits: the record store
    // syncs nothing of its own meanwhile, and makes the new posting files in place.
    struct CallerSynced {
        CallerSynced() { recordstore::BeginCallerSyncedWrites(); }
        ~CallerSynced() { recordstore::EndCallerSyncedWrites(); }
    };
    bool ok = false;
    {
        const CallerSynced synced;
        ok = practicefile::WritePlannedPractice(practice, plan, jobs, error);
        // What is computed, printed and filed after the import carries the allowances of its register.
        ok = ok && WorkOutImportedPools(practice, jobs, error);
        ok = ok && CheckImportedCreativeCredits(practice, error);
        // The carry-backs a re-imported client keeps are held to what the earlier periods take of them now.
        ok = ok && CheckKeptCarryBacks(plan, error);
        // The demo accounts go into the journal before the import is done: once it is, they are added, by this
        // command or, stopped, by the next.
        ok = ok && (!practice.demo_accounts || WriteDemoAccountsToAdd(practice, journal.AccountsToAddPath(), error));
        // Every record file closes, its log copied into it, before the import counts as done; files kept by their
        // logs stay open to the commit, which copies the logs in through their connections.
        if (!journal.KeepsFilesByLogs()) recordstore::CloseAllFiles();
    }
    StopImportForTestAt(1);
    if (ok) ok = journal.Commit(error);
    if (ok) StopImportForTestAt(2);
    if (!ok) {
        std::string undo;
        if (!journal.RollBack(&undo))
            *error += "; the data folder could not be put back yet (" + undo +
                      "), the next ctax command on it puts it back";
        return false;
    }
    // The clients are in: the demo's accounts join their document store, and the journal goes. When they cannot,
    // the records stay and the journal keeps the accounts for the next command to add.
    if (!journal.AddAccountsAndEnd(error)) {
        *error = "the clients were imported, but " + *error + " (the next command adds them)";
        return false;
    }
    return ok;
}

}  // namespace host
