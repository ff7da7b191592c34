#include "KilledCommandLeftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DataFolderGuard.h"
#include "Practice.h"
#include "practicefile/PostingFiles.h"
#include "base/datafolder.h"
#include "base/folderaccess.h"
#include "bustaxperiod/LogicalLock.h"
#include "ctax/session.h"
#include "recordstore/btrieve.h"
#include "recordstore/journallink.h"
#include "recordstore/changes.h"
#include "recordstore/creationfiles.h"
#include "recordstore/kqerror.h"

namespace host {

namespace {

// "client ID's period ending DATE" of a client number and period id, as a message names it.
std::string PeriodName(std::uint32_t clientNo, std::uint32_t periodId) {
    for (const ClientSummary& c : ListClients()) {
        if (c.client_no != clientNo) continue;
        for (size_t i = 0; i < c.period_ids.size() && i < c.periods.size(); ++i)
            if (c.period_ids[i] == periodId) return "client " + c.id + "'s period ending " + IsoDate(c.periods[i].second);
        return "client " + c.id + "'s period " + std::to_string(periodId);
    }
    return "client number " + std::to_string(clientNo) + "'s period " + std::to_string(periodId);
}

// Whether the process `pid` has ended (no process of that number is left).
bool ProcessGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// Whether `name` ends as the temporary file of a report's atomic write does (".tmp<pid>.<hex>"), with the pid.
bool TemporaryReportFile(const std::string& name, long* pid) {
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string::npos) return false;
    const std::size_t dot = name.find('.', at + 4);
    if (dot == std::string::npos || dot == at + 4 || dot + 1 == name.size()) return false;
    const std::string digits = name.substr(at + 4, dot - at - 4);
    const std::string hex = name.substr(dot + 1);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    if (hex.size() > 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return false;
    *pid = std::stol(digits);
    return *pid > 0;
}

// Removes the temporary file of an atomic write (`TemporaryReportFile`) whose writer is gone, said on stderr as `what`.
void RemoveStoppedWrite(const std::filesystem::path& path, const std::string& what) {
    long pid = 0;
    if (!TemporaryReportFile(path.filename().string(), &pid)) return;
    if (!ProcessGone(pid)) return;  // its writer still runs
    std::error_code ec;
    if (std::filesystem::remove(path, ec)) std::cerr << "ctax: removed " << what << ": " << path.string() << "\n";
}

// The mark a running `mine`, or a command working on a client, keeps in the data folder (`prefix` PID): the
// process is named in *pid.
bool MarkOf(const std::string& name, const std::string& prefix, long* pid) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string digits = name.substr(prefix.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    *pid = std::strtol(digits.c_str(), nullptr, 10);
    return *pid > 0 && *pid <= 0x7fffffffL;
}

// The data folder a mark is made in, as the mark records it: the folder's device and inode ("folder DEV INO"). A mark
// copied with the folder (cp -a, a backup put back) names the folder it was made in, not the copy: its command never
// ran in the copy, and what the copy holds beside its files was taken while that command had them open.
std::string FolderIdentity(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return {};
    return "folder " + std::to_string(static_cast<unsigned long long>(st.st_dev)) + " " +
           std::to_string(static_cast<unsigned long long>(st.st_ino)) + "\n";
}

// Whether the mark open at `fd` was made in another folder than `folder` (it names another; a mark of an earlier
// build names none, and is taken as this folder's).
bool MarkMadeElsewhere(int fd, const std::string& folder) {
    char text[96] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0 || std::strncmp(text, "folder ", 7) != 0) return false;
    const std::string here = FolderIdentity(folder);
    return !here.empty() && std::string(text, static_cast<std::size_t>(n)) != here;
}

// Whether `folder` holds the mark of a command that ran in another folder: the folder was copied (or put back from a
// copy) while that command ran there.
bool HoldsACopiedMark(const std::string& folder) {
    for (const std::string& name : recordstore::FolderFileNames(folder)) {
        long pid = 0;
        if (!MarkOf(name, kMineMark, &pid) && !MarkOf(name, kClientMark, &pid)) continue;
        const int fd = kq::OpenToReadInDataFolder((std::filesystem::path(folder) / name).string());
        if (fd < 0) continue;
        const bool copied = MarkMadeElsewhere(fd, folder);
        ::close(fd);
        if (copied) return true;
    }
    return false;
}

// Whether the mark at `path` of process `pid` was left by a command stopped before its end. A command holds a lock on
// its mark from its making until after it removes it at its end (its forked workers with it): a mark whose lock is
// free, that is still the file at its name, and whose process is gone, was left. The mark, so judged, stays locked
// in *held until it is removed: no other command takes it for its own meanwhile. One this user may not open (another
// user's, which the folder's sharing keeps from this one) is judged by its process alone.
bool MarkLeft(const std::string& path, long pid, int* held) {
    *held = -1;
    const int fd = kq::OpenToReadInDataFolder(path);
    if (fd < 0 && errno == kq::kNotAFile) {
        // A FIFO, a socket or a folder at a mark's name is no command's mark: named, and left as it is.
        std::cerr << "ctax: " << kq::ReadFailure(path, errno) << "\n";
        return false;
    }
    if (fd < 0) return errno == EACCES && ProcessGone(pid);  // gone: its command ended as it should
    struct stat opened {}, named {};
    // Held: its command runs. Then no longer the file at its name: its command removed it as it ended. And a
    // command that made its mark a moment ago takes its lock next: its process is there.
    // A mark copied from another folder is no command's here, whatever process has its number on this machine.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 || opened.st_nlink == 0 ||
        ::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino ||
        (!ProcessGone(pid) && !MarkMadeElsewhere(fd, std::filesystem::path(path).parent_path().string()))) {
        ::close(fd);
        return false;
    }
    *held = fd;
    return true;
}

}  // namespace

// The files that commands which did not close their record files (stopped, or refused room by a full disk) left
// beside those of `folder`: an empty log or an index goes as its file closes, a log with figures goes into its file
// (SQLite does either when no other process has the file open). Each said on stderr, naming `what` the files are;
// answers how many went.
std::size_t ClearLogsLeftIn(const std::string& folder, const std::string& what, const char* cause) {
    if (folder.empty()) return 0;
    const std::vector<std::string> empty = recordstore::RemoveEmptyLogsLeftBeside(folder);
    if (!empty.empty()) {
        std::cerr << "ctax: removed " << empty.size() << " empty file" << (empty.size() == 1 ? "" : "s")
                  << " left beside " << what << " " << cause << ":";
        for (const std::string& file : empty) std::cerr << " " << file;
        std::cerr << "\n";
    }
    const std::vector<std::string> logs = recordstore::PutInLogsLeftBeside(folder);
    if (!logs.empty()) {
        std::cerr << "ctax: put into their " << what << " " << logs.size() << " log" << (logs.size() == 1 ? "" : "s")
                  << " left beside them " << cause << ":";
        for (const std::string& file : logs) std::cerr << " " << file;
        std::cerr << "\n";
    }
    return empty.size() + logs.size();
}

// What a command killed while it wrote left in the folder: the journal of a bring forward stopped while it stored its
// figures (its commit finished whole, or, never begun, nothing of it kept), and the temporary files of a record file
// it was making (removed). Each said on stderr. A journal whose period another command holds is that command's own.
void ClearWhatAKilledCommandLeft(const std::string& folder) {
    std::set<std::string> journals;
    const std::string bringForward = ".ctax-bring-forward.", save = ctax::kSaveJournalPrefix;
    // The folder's names as the command's opening of the folder read them (the folder is not read again for them).
    for (std::string name : recordstore::FolderFileNames(folder)) {
        // A change of the settings killed while it wrote them leaves its temporary beside settings.reg.
        if (name.rfind("settings.reg.tmp", 0) == 0)
            RemoveStoppedWrite(std::filesystem::path(folder) / name, "what a stopped change of the settings left");
        if (name.rfind(bringForward, 0) != 0 && name.rfind(save, 0) != 0) continue;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) name.resize(name.size() - 4);
        journals.insert(name);
    }
    for (const std::string& name : journals) {
        // A bring forward's journal, or that of a form's save (the group and consortium form's) of two files.
        const bool ofSave = name.rfind(save, 0) == 0;
        unsigned long clientNo = 0, periodId = 0;
        const std::string numbers = name.substr(ofSave ? save.size() : bringForward.size());
        char rest = 0;
        if (std::sscanf(numbers.c_str(), "%lu.%lu%c", &clientNo, &periodId, &rest) != 2) continue;
        // A link in the place of the journal (or of its temporary) is no command's: it is named, and nothing is
        // said of a save or a bring forward stopped.
        const std::string link = recordstore::WriteJournalLink((std::filesystem::path(folder) / name).string());
        if (!link.empty()) {
            std::cerr << "ctax: " << recordstore::WriteJournalLinkText(link) << "\n";
            continue;
        }
        auto period = static_cast<std::uint32_t>(periodId);
        // The period's lock file is a regular file: what else stands at its name is named and left, and the journal
        // waits for a command that can hold the period.
        const std::string lockFile = CLogicalLock::LockFilePath(CLogicalLock::kPeriodLock, &period, 4);
        if (kq::NotAFileKind(lockFile) != nullptr) {
            std::cerr << "ctax: " << kq::ReadFailure(lockFile, kq::kNotAFile) << "\n";
            continue;
        }
        if (PeriodLockedElsewhere(period)) continue;  // a bring forward that is storing its figures now
        const bool held = CLogicalLock::IsHeld(CLogicalLock::kPeriodLock, &period, 4);
        if (!held && !CLogicalLock::GetLock(CLogicalLock::kPeriodLock, &period, 4)) continue;
        std::string reason;
        const recordstore::JournalReplay replay =
            recordstore::ReplayWriteJournal((std::filesystem::path(folder) / name).string(), &reason);
        if (!held) CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &period, 4);
        const std::string of = PeriodName(static_cast<std::uint32_t>(clientNo), period);
        const std::string what = ofSave ? "ctax: a save of figures keyed for " + of : "ctax: the bring forward of " + of;
        switch (replay) {
            case recordstore::JournalReplay::Finished:
                std::cerr << what << " was stopped while it stored its figures: they have now been stored whole\n";
                break;
            case recordstore::JournalReplay::Undone:
                std::cerr << what << " was stopped before it stored its figures: nothing of it was kept ("
                          << (ofSave ? "the figures are to be keyed again"
                                     : "Edit > Bring Forward brings the period forward again")
                          << ")\n";
                break;
            case recordstore::JournalReplay::Failed:
                std::cerr << what << " was stopped while it stored its figures and could not be finished yet: " << reason
                          << "\n";
                break;
            case recordstore::JournalReplay::Refused:
                // Not a journal a command wrote: named as what it is, nothing said of a save stopped.
                std::cerr << "ctax: " << reason << "\n";
                break;
            case recordstore::JournalReplay::None:
                break;
        }
    }
    const std::vector<std::string> left = recordstore::RemoveLeftCreationFiles(folder);
    if (!left.empty()) {
        std::cerr << "ctax: removed " << left.size() << " temporary file" << (left.size() == 1 ? "" : "s")
                  << " a stopped command left while it made a record file:";
        for (const std::string& file : left) std::cerr << " " << file;
        std::cerr << "\n";
    }
    ClearLogsLeftIn(folder, "record files", HoldsACopiedMark(folder) ? kCopiedWhileOpen : kNotClosed);
    // A `mine` stopped (killed) leaves its mark, and its workers' logs beside the posting files they read: those go
    // now, and the mark.
    for (const std::string& name : recordstore::FolderFileNames(folder)) {
        long pid = 0;
        const bool mine = MarkOf(name, kMineMark, &pid);
        if ((!mine && !MarkOf(name, kClientMark, &pid)) || pid == static_cast<long>(::getpid())) continue;
        // A mark is a file the run makes: a link in its place is no run's, and is named, never taken for one.
        struct stat st {};
        if (::lstat((std::filesystem::path(folder) / name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            std::cerr << "ctax: " << (std::filesystem::path(folder) / name).string()
                      << " is a link, not the mark of a command: it is left as it is (remove it)\n";
            continue;
        }
        int held = -1;
        if (!MarkLeft((std::filesystem::path(folder) / name).string(), pid, &held)) continue;  // that command runs
        if (held >= 0 && MarkMadeElsewhere(held, folder)) {
            // Copied with the folder from where its command ran: that command was not stopped, and the logs the copy
            // holds beside the posting files were copied while it had them open.
            const std::size_t cleared =
                ClearLogsLeftIn(practicefile::PostingFolder(), "posting files", kCopiedWhileOpen);
            std::cerr << "ctax: " << (std::filesystem::path(folder) / name).string() << " is the mark of "
                      << (mine ? "a mine run" : "a command") << " (process " << pid << ") that ran in the folder this "
                      << "one was copied from: it is no command of this folder's, and is removed"
                      << (cleared == 0 ? "" : "; what the copy took beside the posting files is cleared") << "\n";
            ::unlink((std::filesystem::path(folder) / name).c_str());
            ::close(held);
            continue;
        }
        const std::size_t cleared = ClearLogsLeftIn(practicefile::PostingFolder(), "posting files");
        if (mine)
            std::cerr << "ctax: a mine run (process " << pid << ") was stopped before its end: "
                      << (cleared == 0 ? "it left nothing beside the posting files\n"
                                       : "what its workers left beside the posting files is cleared\n");
        else if (cleared != 0)
            std::cerr << "ctax: a command (process " << pid << ") was stopped while it had a client open: what it "
                      << "left beside the posting files is cleared\n";
        // Removed while it is held: a command that takes the same name next makes a mark of its own.
        ::unlink((std::filesystem::path(folder) / name).c_str());
        if (held >= 0) ::close(held);
    }
}

int HoldMark(const std::string& path) {
    // A mark of this name left by a stopped command whose process number this one has now is taken over; one that
    // another command's clean-up removes while this one waits for its lock is made anew.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Made without following a link that stands in its place, or on the way to it.
        const int fd = kq::OpenInDataFolder(path, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return -1;
        // Another command's clean-up holds it for a moment while it looks at it.
        bool locked = false;
        for (int wait = 0; wait < 200 && !(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK; ++wait)
            ::usleep(5000);
        struct stat opened {}, named {};
        if (locked && ::fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            // The folder it is made in, so that a copy of the folder taken while this command runs knows the mark for
            // a copied one. Not written (no room): the mark still holds the command's place.
            const std::string identity = FolderIdentity(std::filesystem::path(path).parent_path().string());
            if (!identity.empty() && ::ftruncate(fd, 0) == 0)
                static_cast<void>(::pwrite(fd, identity.data(), identity.size(), 0) ==
                                  static_cast<ssize_t>(identity.size()));
            return fd;
        }
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    errno = EAGAIN;
    return -1;
}

void LetGoOfMark(const std::string& path, int fd) {
    if (fd < 0) return;
    ::unlink(path.c_str());  // removed while held: no clean-up takes it for a stopped command's meanwhile
    ::close(fd);
}

namespace {

// This process's client mark, held for the process's life and removed when it ends as it should (by the process that
// made it only: a forked worker's end leaves it).
struct ClientMark {
    std::string path;
    long owner = 0;
    int fd = -1;
    ~ClientMark() {
        if (!path.empty() && owner == static_cast<long>(::getpid())) LetGoOfMark(path, fd);
    }
};
ClientMark g_clientMark;

}  // namespace

void MarkClientInUse() {
    if (!g_clientMark.path.empty()) return;
    const std::string path =
        (std::filesystem::path(kq::GetDataFolder()) / (kClientMark + std::to_string(::getpid()))).string();
    const int fd = HoldMark(path);
    if (fd < 0) return;  // no room for it: nothing of the command depends on it
    g_clientMark.path = path;
    g_clientMark.owner = static_cast<long>(::getpid());
    g_clientMark.fd = fd;
}

// Whether the data folder holds an entry of this name: the folder's names, read already this command, say so without
// a look at the entry.
bool DataFolderHolds(const std::string& name) {
    const std::vector<std::string> names = recordstore::FolderFileNames(kq::GetDataFolder());
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What a return generation killed half-way left for the client: its staging folder (Internet/CT<client>_<end>.partial/)
// and, when the CTAP has no return made whole, the computation made for it. Left alone while another command holds the
// period (it may be generating the return now). Each said on stderr.
void ClearKilledReturnOf(const ClientSummary& client) {
    const std::filesystem::path internet = std::filesystem::path(kq::GetDataFolder()) / "Internet";
    // A folder that never filed a return has no such folder.
    if (!DataFolderHolds(internet.filename().string())) return;
    const std::string prefix = "CT" + std::to_string(client.client_no) + "_";
    std::error_code ec;
    std::vector<std::filesystem::path> staged;
    for (const auto& entry : std::filesystem::directory_iterator(internet, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0 &&
            entry.is_directory(ec))
            staged.push_back(entry.path());
        // A file of the return (its computation) killed while it was written leaves its temporary beside it.
        long pid = 0;
        if (name.rfind(prefix, 0) == 0 && TemporaryReportFile(name, &pid) && entry.is_regular_file(ec))
            RemoveStoppedWrite(entry.path(), "client " + client.id + ": what a stopped electronic return left");
    }
    for (const std::filesystem::path& folder : staged) {
        const std::string name = folder.filename().string();
        const std::string returnName = name.substr(0, name.size() - 8);
        long end = 0;
        try {
            end = std::stol(returnName.substr(prefix.size()));
        } catch (...) {
            continue;
        }
        bool busy = false;
        for (size_t i = 0; i < client.periods.size() && i < client.period_ids.size(); ++i)
            if (client.periods[i].first <= end && end <= client.periods[i].second)
                busy = PeriodLockedElsewhere(client.period_ids[i]);
        if (busy) continue;
        std::filesystem::remove_all(folder, ec);
        std::string said = "ctax: client " + client.id + ": removed what a stopped electronic return left: " +
                           folder.string();
        const std::filesystem::path computation = internet / (returnName + "_computation.html");
        if (!std::filesystem::is_directory(internet / returnName, ec) && std::filesystem::exists(computation, ec)) {
            std::filesystem::remove(computation, ec);
            said += " and " + computation.string();
        }
        std::cerr << said << "\n";
    }
}

// A print killed part way may leave the temporary file of a report it was writing: the client's next command
// removes those of the client's reports in the folder whose writer is gone.
void ClearKilledPrintsOf(const ClientSummary& client, const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    const std::string prefix = client.id + "-";
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        long pid = 0;
        if (name.rfind(prefix, 0) != 0 || !TemporaryReportFile(name, &pid) || !entry.is_regular_file(ec)) continue;
        if (!ProcessGone(pid)) continue;  // its writer still runs
        left.push_back(entry.path());
    }
    for (const std::filesystem::path& path : left)
        if (std::filesystem::remove(path, ec))
            std::cerr << "ctax: client " << client.id << ": removed what a stopped print left: " << path.string()
                      << "\n";
}

}  // namespace host
