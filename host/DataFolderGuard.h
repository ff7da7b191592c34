#pragma once
// Keeping a data folder whole: the folder lock that orders the processes using it, the import journal that makes an
// import land whole or not at all, and the check of the files `ctax init` creates.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

// The checks of the folder's files made as a command opens it.
#include "RecordFileChecks.h"

namespace host {

// How long a command waits for a lock another command holds (the folder lock, a period lock): CTAX_LOCK_WAIT_MS,
// 3 seconds when unset or not a number from 0 to 600000.
int LockWaitMilliseconds();

enum class FolderUse {
    Shared,     // clients, compute, run: any number together, never during an import
    Exclusive,  // import (and init of an existing folder): alone
};

// The folder lock, held from Acquire to Release (or the end of the process). Two lock files in the data folder are
// held with flock(2): ".ctax-import.lock", exclusive for an import, so that importers queue, and ".ctax-folder.lock",
// exclusive for an import and shared for every other command. A lock not had within the wait (CTAX_LOCK_WAIT_MS,
// 3 seconds when unset) is refused with the reason. Shared users pass through the import lock on their way in, so
// that an import waiting for the folder goes before readers that come after it. Before Acquire answers, an import that a killed process left
// unfinished is rolled back (see ImportJournal).
class FolderLock {
public:
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    [[nodiscard]] bool Acquire(const std::string& folder, FolderUse use, std::string* error);
    void Release();
    // After a refused exclusive Acquire: true when the import lock was had and only the folder was in use (by a run,
    // a compute or a listing), false when another import holds the folder.
    bool RefusedForUse() const { return refused_for_use_; }
    // The open lock file through which the folder is held shared (-1 when it is not): worker processes of the
    // command inherit it and hold the folder with it.
    int SharedFd() const { return import_fd_ < 0 ? folder_fd_ : -1; }

private:
    int import_fd_ = -1;
    int folder_fd_ = -1;
    bool refused_for_use_ = false;
};

// The import journal. It covers what the import can write, never the rest of the folder, so that an import costs the
// same in a practice of ten clients as in one of a hundred thousand: the files of the data folder's own (record
// files, KQ.INI, the settings file: not what its folders hold) and, of the posting folder, the posting files the
// import names. Before the import writes anything, those there are copied into ".ctax-journal.new" with a list of
// them, of the folder's own folders, and of the named files that are not there; renaming it to ".ctax-journal"
// makes the journal live. A small import copies none of the folder's record files: it lists each (with how it
// looked) as kept by its write-ahead log, which takes everything the import writes to the file until the commit
// (the file itself is not written meanwhile: see recordstore::HoldLogs). The import then writes in place. Commit
// syncs what the import changed (every file and folder of the journal that looks other than when the journal was
// made, or is new) and deletes the list (the moment the import counts as done) and then the journal; the logs are
// then copied into their files. RollBack, and the next command after a kill, put the folder back: files and folders
// the import made among the folder's own are deleted (the logs of the files kept by them among them), and so are the
// named posting files that were not there, the copies are renamed over the files they were taken from, then the
// journal goes. Logs, lock files, printed reports and the files `ctax init` installs (layouts, schemas) are not part
// of it; the other clients' posting files and the document store's documents are neither copied, looked at, nor put
// back.
class ImportJournal {
public:
    // The files of the folder the import can write. Of the posting folder, when it lies inside the data folder, only
    // the posting files named here (and their SQLite logs) are journalled, whether they exist or not (one that does
    // not is listed as absent: a roll-back deletes it). Everything of the data folder's own is copied, but for the
    // record files kept by their logs (hold_logs).
    struct Scope {
        std::string posting_folder;           // as the settings name it; empty: every posting file is copied
        std::set<std::string> posting_files;  // file names, any case
        // The record files of the data folder's own are kept by holding their logs (not copied): an import of a
        // few clients into a large folder costs what its clients cost. A large import copies them (its logs would
        // grow with every record it writes, where a copy costs the folder once).
        bool hold_logs = false;
    };

    ImportJournal() = default;
    ~ImportJournal() = default;
    ImportJournal(const ImportJournal&) = delete;
    ImportJournal& operator=(const ImportJournal&) = delete;

    [[nodiscard]] bool Begin(const std::string& folder, const Scope& scope, std::string* error);
    [[nodiscard]] bool Commit(std::string* error);
    [[nodiscard]] bool RollBack(std::string* error);
    bool Live() const { return live_; }
    // Where the import keeps the demo accounts it adds once it is done (in the journal, which stays until they are
    // added); AddAccountsAndEnd adds them after the commit and removes the journal. False with the reason when they
    // cannot be added: the journal then keeps them for the next command.
    std::string AccountsToAddPath() const;
    [[nodiscard]] bool AddAccountsAndEnd(std::string* error);
    // Whether the folder's record files are kept by their logs: the import's connections stay open to the commit,
    // which copies the logs in through them.
    bool KeepsFilesByLogs() const { return !held_.empty(); }

    // How a file or folder looked on disk: its identity, size, and modification and change times.
    struct Look {
        std::uint64_t device = 0, inode = 0, size = 0, modified = 0, changed = 0;
        bool operator==(const Look&) const = default;
    };

private:
    std::string folder_;
    bool live_ = false;
    std::map<std::string, Look> before_;  // by path relative to the folder ("" the folder itself)
    std::set<std::string> named_;         // the posting files named (and their logs), relative, there or not
    std::string posting_;                 // the posting folder relative to the folder; empty when none is named
    std::set<std::string> posting_files_;  // in lower case
    std::vector<std::string> held_;        // the record files kept by their logs, full paths
};

// Finishes what an interrupted import left: a live journal is rolled back, a committed or unfinished one removed.
// The caller holds the folder exclusively. False with the reason when the folder cannot be put back.
[[nodiscard]] bool RecoverDataFolder(const std::string& folder, std::string* error);

// True when the folder holds an import journal (live or committed) or the start of one.
bool HasImportJournal(const std::string& folder);

// The files `ctax init` creates, relative to the data folder: the record files, the business-object store, the
// layout file, KQ.INI, the settings file and the list of the installed files (whose files are checked through it).
std::vector<std::string> RequiredFiles();

// The list of the files `ctax init` installs beside the record files (the form layouts, the CT600 schemas and
// stylesheets), each with its size and a checksum of its content, relative to the data folder.
inline constexpr const char* kInstalledList = "installed-files.lst";
// Writes that list for the files as they are now under the folder's `layouts` and `Tax Files`. False with a reason.
[[nodiscard]] bool WriteInstalledList(const std::string& folder, std::string* error);


struct Practice;

// Imports a practice (checked whole) into the current data folder, which the caller holds exclusively: the periods
// of the clients it replaces are locked for the import, the folder is journalled, the clients are written, and the
// import is committed; any failure puts the folder back as it was. False with the reason ("FILE: OPERATION failed:
// REASON" for a write the storage refused). The clients' posting files are written, and their capital allowances
// worked out, by `jobs` processes (WritePractice, WorkOutImportedPools).
[[nodiscard]] bool ImportPractice(const Practice& practice, const std::string& folder, int jobs, std::string* error);

// Whether another process holds the lock of the accounting period `periodId` (a run has the period open, or another
// command is computing it).
bool PeriodLockedElsewhere(std::uint32_t periodId);

// The first accounting period of a client that the practice replaces and that an open run holds locked:
// "client ID: This accounting period is in use by another user. (period ending YYYY-MM-DD)"; empty when none is.
std::string PeriodInUse(const Practice& practice);

}  // namespace host
