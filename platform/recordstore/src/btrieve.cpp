// Record files on SQLite: one database file per record file.
//
// A record file holds two tables:
//   kq_meta   one row: magic text, format version, record length, the key layout, owner salt and owner hash;
//   records   id (rowid), one column per key holding the key's sortable form (k0, k1, ...), and the record
//             image with its trailing zero bytes left out (data).
// Each key has an index on its column (unique when the key allows no duplicates); duplicates come back in id
// order, which is the order they were inserted. Every get is a fresh indexed seek: no record is cached between
// calls, and each get sees what every connection of every process committed before it. A read transaction is kept
// open between gets only while nothing is committed to the file meanwhile (the header of its WAL index in shared
// memory, which every commit rewrites, stays as it was when the transaction began); it ends before the connection
// writes, when the file's last block closes (within a phase of the folder's use, when the phase ends), and before the
// process forks. So a run of gets takes the file's read lock once instead of once a get. Writes run in
// BEGIN IMMEDIATE ... COMMIT; the database runs in WAL mode with synchronous=NORMAL.
//
// Files stay open for the life of the process: the connection of a file (with its prepared statements) is kept in
// a cache keyed by path and kind of connection, shared by every control block open on the file and kept when the
// last block closes. An open of a cached file checks that the file on disk is still the same record file (same
// inode, the meta row readable and unchanged) and otherwise opens it afresh. Files really close when replaced,
// when found deleted or replaced on disk, on CloseIdleFiles/CloseAllFiles (the latter also at exit), and when more
// idle files are open than the cache keeps. A process made by fork never touches its parent's connections.
// The session extension records what a journaled write batch changes in each file (see EndJournaledWriteBatch).
#define SQLITE_ENABLE_SESSION 1
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <random>
#include <set>
#include <unordered_set>
#include <vector>

#include "base/datafolder.h"
#include "base/folderaccess.h"
#include "base/filereadcache.h"
#include "base/shown.h"
#include "base/teststeps.h"
#include "btrieve_internal.h"
#include "recordstore/callersynced.h"
#include "recordstore/journallink.h"
#include "recordstore/changes.h"
#include "recordstore/creationfiles.h"
#include "recordstore/kqerror.h"

using recordstore::detail::Bytes;

namespace recordstore {

namespace {

constexpr const char* kMagic = "kq-record-file";
constexpr int kFormatVersion = 1;
constexpr int kBusyTimeoutMs = 10000;
constexpr int kMaxKeyBuffer = 255;
constexpr std::size_t kSaltBytes = 16;
// Idle files (no block open on them) kept open at most; the least recently used beyond this really close.
constexpr std::size_t kMaxIdleFiles = 48;
// Between BeginCallerSyncedWrites and EndCallerSyncedWrites: the caller syncs what the store writes.
std::atomic<bool> g_caller_synced{false};
// Record files whose logs are held beside them (HoldLogs), by device and inode; every file while g_hold_every_log.
std::mutex g_held_mutex;
std::set<std::pair<dev_t, ino_t>> g_held_logs;
std::atomic<bool> g_hold_every_log{false};
std::atomic<bool> g_any_log_held{false};

// The kinds of get, each with its own statement per key.
// kSameAfter and kSameBefore are the halves of next and previous on a key with duplicates: the next duplicate of the
// same value, else the next value.
enum GetKind {
    kEqual, kGreater, kGreaterEqual, kLess, kLessEqual, kFirst, kLast, kNext, kPrevious, kSameAfter, kSameBefore,
    kGetKinds
};

// The processes that share a data folder close their record files' connections in turn. The last connection to a
// file copies the file's log into it as it closes and removes the log and the index; it knows itself the last only
// when no other connection has the file, and two that closed at once would each see the other's and leave both
// behind, where no command has them any more (and the next command would take them for a stopped command's). Taken
// in turn, a connection still open when another closes keeps the log and the index, and removes them at its own
// close. The turn is a lock on the data folder's close lock (`.ctax-close.lock`), held for the close alone, or for
// all the closes of one go (every file at the command's end, the idle ones) at once: a turn taken while this process
// holds one already is that one. Without a data folder, or where the lock cannot be had within a moment (a file that
// is not one of the program's), the close goes on without it.
class CloseTurn {
public:
    CloseTurn() {
        std::lock_guard lock(DepthMutex());
        const int fd = Descriptor();
        if (fd < 0) return;
        if (Depth() > 0 && HeldBy() == fd) {
            ++Depth();
            held_ = fd;
            return;
        }
        for (int tries = 0; tries < 400; ++tries) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                held_ = fd;
                HeldBy() = fd;
                Depth() = 1;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            ::usleep(5000);
        }
    }
    ~CloseTurn() {
        if (held_ < 0) return;
        std::lock_guard lock(DepthMutex());
        if (--Depth() == 0) ::flock(held_, LOCK_UN);
    }
    CloseTurn(const CloseTurn&) = delete;
    CloseTurn& operator=(const CloseTurn&) = delete;

private:
    // How many turns of this process hold the lock now, on which descriptor (under DepthMutex). Never destroyed: the
    // record files are closed by an exit handler, after the function's statics would be.
    static std::mutex& DepthMutex() {
        static std::mutex& mutex = *new std::mutex;
        return mutex;
    }
    static int& Depth() {
        static int& depth = *new int(0);
        return depth;
    }
    static int& HeldBy() {
        static int& fd = *new int(-1);
        return fd;
    }
    // This process's descriptor of the close lock of the data folder in use, opened once (again in a forked process,
    // whose inherited descriptor would share its parent's lock); -1 without one.
    static int Descriptor() {
        // Never destroyed: the record files are closed by an exit handler, after the function's statics would be.
        static std::mutex& mutex = *new std::mutex;
        static int fd = -1;
        static pid_t owner = 0;
        static std::string& folder = *new std::string;
        std::lock_guard lock(mutex);
        const std::string now = kq::GetDataFolder();
        if (fd >= 0 && owner == ::getpid() && folder == now) return fd;
        if (fd >= 0 && owner == ::getpid()) ::close(fd);
        fd = -1;
        owner = ::getpid();
        folder = now;
        if (now.empty()) return -1;
        const std::string path = now + "/.ctax-close.lock";
        int opened = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
        if (opened < 0) opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat st {};
        if (opened >= 0 && (::fstat(opened, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(opened);
            opened = -1;
        }
        fd = opened;
        return fd;
    }
    int held_ = -1;
};

}  // namespace

// One record file's connection, shared by the control blocks open on it.
struct SharedFile {
    std::string path;
    bool writable = false;  // the connection was opened read-write
    dev_t device = 0;
    ino_t inode = 0;
    timespec mtime{};   // the file's time and size when its meta row was last read
    off_t size = 0;
    sqlite3* db = nullptr;
    FileSpec spec;
    Bytes encoded_spec;  // the layout as the meta row holds it
    int extent = 0;      // end of the furthest key segment
    Bytes salt, owner_hash;
    std::vector<std::string> owners_matched;  // owner names already checked against the hash

    sqlite3_stmt* meta = nullptr;  // the meta row, read again when a cached file is opened
    sqlite3_stmt* begin = nullptr;  // write statements: prepared on the first write
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* stored = nullptr;  // the stored image of a record by id: prepared on the first update
    sqlite3_stmt* gets[FileSpec::kMaxKeys][kGetKinds][2] = {};

    int blocks = 0;            // control blocks open on it
    bool in_batch = false;     // holds the write batch's open transaction
    sqlite3_session* session = nullptr;  // what a journaled batch changed in it
    bool stale = false;        // out of the cache: closes when its last block closes
    bool written = false;      // committed writes not yet copied from the log into the file
    bool log_held = false;     // its log is held beside it (see HoldLogs): never copied in by this connection
    bool counted_written = false;  // counted among the files written (FileCounters::files_written)
    std::uint64_t last_use = 0;
    std::uint64_t phase_seen = 0;  // the folder's phase in which the file on disk was last found to be this file

    // The read transaction kept open across gets (see KeepReading): the header of the file's WAL index when it
    // began, and the folder's phase it began in. Held only on a read-write connection in WAL mode.
    enum class Wal : std::uint8_t { kUnknown, kYes, kNo } wal = Wal::kUnknown;
    bool read_held = false;
    std::uint64_t read_phase = 0;
    detail::WalIndexHeader read_header;
    std::uint64_t read_serial = 0;  // the reads kept open so far: each one begun counts

    // The rows the gets found in the read kept open (see KeptRows), by statement and values: rc SQLITE_ROW with the
    // row, or SQLITE_DONE for none.
    struct KeptRow {
        int rc = 0;
        sqlite3_int64 id = 0;
        Bytes sort, data;
    };
    std::unordered_map<std::string, KeptRow> kept_rows;
    std::uint64_t kept_serial = 0;  // the read they were found in
    std::size_t kept_bytes = 0;

    void FinalizeStatements() {
        kept_rows.clear();  // kept by statement
        kept_bytes = 0;
        for (auto& key : gets)
            for (auto& kind : key)
                for (sqlite3_stmt*& s : kind) {
                    sqlite3_finalize(s);
                    s = nullptr;
                }
        for (sqlite3_stmt** s : {&meta, &begin, &commit, &rollback, &insert, &update, &erase, &stored}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
    }
    ~SharedFile() {
        if (session != nullptr) sqlite3session_delete(session);
        FinalizeStatements();
        if (db == nullptr) return;
        const CloseTurn turn;
        sqlite3_close_v2(db);
    }
};

// A control block's side of an open file: its mode and position.
struct OpenFile {
    SharedFile* shared = nullptr;
    sqlite3* db = nullptr;  // shared->db
    bool read_only = false;

    // Position in the order of key pos_key, and the current record for update and delete.
    bool positioned = false;
    int pos_key = 0;
    Bytes pos_sort;
    sqlite3_int64 pos_id = 0;
    bool current = false;
    sqlite3_int64 current_id = 0;

    Bytes search;                        // sortable form of the key buffer
    Bytes found;                         // sortable form of the key of the record a get found
    Bytes sorts[FileSpec::kMaxKeys];     // sortable forms of a record being written
};

namespace {

using recordstore::detail::Lower;

// Control blocks handed out and not yet closed, so that a stale or foreign pointer is refused, not followed.
std::mutex g_blocks_mutex;
std::unordered_set<const KQ_FCB*>& LiveBlocks() {
    static auto* blocks = new std::unordered_set<const KQ_FCB*>;
    return *blocks;
}
bool IsLive(const KQ_FCB* fcb) {
    std::lock_guard lock(g_blocks_mutex);
    return fcb != nullptr && LiveBlocks().count(fcb) != 0;
}

// Waits while another connection holds a lock the operation needs, until kBusyTimeoutMs have gone by in all; then
// the operation answers SQLITE_BUSY (kBsBusy). Another process's write holds a file's lock for well under a
// millisecond, so the first waits are short and the waits grow from there.
int WaitWhileBusy(void*, int waitsSoFar) {
    static constexpr int kWaitsUs[] = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000};
    constexpr int kSteps = static_cast<int>(sizeof kWaitsUs / sizeof kWaitsUs[0]);
    constexpr long long kLimitUs = static_cast<long long>(kBusyTimeoutMs) * 1000;
    long long waited = 0;
    for (int i = 0; i < waitsSoFar && i < kSteps; ++i) waited += kWaitsUs[i];
    if (waitsSoFar > kSteps) waited += static_cast<long long>(waitsSoFar - kSteps) * kWaitsUs[kSteps - 1];
    if (waited >= kLimitUs) return 0;
    long long wait = kWaitsUs[std::min(waitsSoFar, kSteps - 1)];
    if (waited + wait > kLimitUs) wait = kLimitUs - waited;
    timespec pause{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
    return 1;
}

void WaitOnLocks(sqlite3* db) { sqlite3_busy_handler(db, WaitWhileBusy, nullptr); }

int StatusFromSqlite(int rc) {
    switch (rc & 0xFF) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return kBsOk;
        case SQLITE_CONSTRAINT:
            return kBsDuplicateKey;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return kBsBusy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return kBsNotARecordFile;
        case SQLITE_READONLY:
            return kBsWriteProtected;
        default:
            return kBsIoError;
    }
}

bool ValidName(const char* name) {
    if (name == nullptr) return false;
    const std::size_t n = strnlen(name, sizeof(KQ_FCB::file_name));
    if (n == 0 || n >= sizeof(KQ_FCB::file_name)) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

std::string FolderOf(const char* folder) { return folder == nullptr || *folder == '\0' ? std::string(".") : folder; }

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Files this process found missing, by lower-case path: they stay missing, without a search of the folder, until
// this process creates them or releases its files (CloseIdleFiles, CloseAllFiles). Other processes create record
// files only under the folder's exclusive lock (an import), which waits for every process reading the folder.
std::mutex g_missing_mutex;
std::unordered_set<std::string>& MissingFiles() {
    static auto* missing = new std::unordered_set<std::string>;
    return *missing;
}
std::atomic<std::uint64_t> g_missing_remembered{0};
std::atomic<std::uint64_t> g_folder_reads{0};

// The names in each folder searched, read once while no other process creates files in it: within a phase of the
// folder's use (kq::BeginFolderPhase), and while the caller holds the folder alone for writes it syncs itself
// (BeginCallerSyncedWrites, an import), whose own creates join the listing. Under g_missing_mutex.
struct FolderNames {
    std::uint64_t generation = 0;  // the phase, or the span of caller-synced writes, the names were read in
    std::unordered_map<std::string, std::string> names;  // lower-case name -> name on disk
};
std::unordered_map<std::string, FolderNames>& Listings() {
    static auto* listings = new std::unordered_map<std::string, FolderNames>;
    return *listings;
}

// Each span of caller-synced writes is a generation of listings of its own, apart from the phases' numbers.
constexpr std::uint64_t kCallerSyncedGeneration = std::uint64_t(1) << 63;
std::atomic<std::uint64_t> g_caller_synced_spans{0};

// The generation a listing read now belongs to; 0 when every search reads the folder.
std::uint64_t ListingGeneration() {
    if (const std::uint64_t phase = kq::FolderPhase(); phase != 0) return phase;
    return g_caller_synced ? kCallerSyncedGeneration | g_caller_synced_spans.load() : 0;
}

// A file this process made through the store (`made`), or tried to: it is no longer missing. In a span of
// caller-synced writes (the caller holds the folder alone: an import), also within a phase of the folder's use in
// it, the file made joins its folder's listing, which no other process changes, so that file after file is made
// without the folder read again after each; otherwise the folders are read again.
void ForgetMissing(const std::string& path, bool made) {
    std::lock_guard lock(g_missing_mutex);
    MissingFiles().erase(path);
    const std::size_t slash = path.rfind('/');
    const auto listing =
        slash == std::string::npos ? Listings().end() : Listings().find(kq::PathKey(path.substr(0, slash)));
    const std::uint64_t generation = ListingGeneration();
    if (made && listing != Listings().end() && generation != 0 && listing->second.generation == generation &&
        ((generation & kCallerSyncedGeneration) != 0 || g_caller_synced)) {
        const std::string lower = path.substr(slash + 1);  // record files are made under their lower-case name
        listing->second.names[lower] = lower;
        return;
    }
    Listings().clear();
}

void ForgetAllMissing() {
    std::lock_guard lock(g_missing_mutex);
    MissingFiles().clear();
    Listings().clear();
}

// The folder's listing of this generation (see ListingGeneration, not 0), read now when it is not; false when the
// folder cannot be read. Kept by the folder's PathKey, however it is named. Under g_missing_mutex.
bool ListFolderOnce(const std::string& dir, std::uint64_t generation, FolderNames** out) {
    FolderNames& listing = Listings()[kq::PathKey(dir)];
    if (listing.generation != generation) {
        listing.names.clear();
        listing.generation = 0;
        ++g_folder_reads;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                // The name in lower case goes before another spelling of it, as a search of the folder finds it.
                const std::string lower = Lower(e->d_name);
                const auto [it, fresh] = listing.names.emplace(lower, e->d_name);
                if (!fresh && lower == e->d_name) it->second = lower;
            }
            ::closedir(d);
            listing.generation = generation;
        }
    }
    *out = &listing;
    return listing.generation != 0;
}

// The folders whose new files are looked for under their own name only (CreateUnderOwnNames), by FolderOf.
std::mutex g_own_names_mutex;
std::unordered_set<std::string>& OwnNameFolders() {
    static auto* folders = new std::unordered_set<std::string>;
    return *folders;
}
bool UnderOwnNames(const char* folder) {
    std::lock_guard lock(g_own_names_mutex);
    return !OwnNameFolders().empty() && OwnNameFolders().count(FolderOf(folder)) != 0;
}

// The path of an existing file named `name` in `folder` regardless of case; empty when there is none. The file's
// own (lower-case) name is looked at first; only when it is not there are the folder's names read, once while no
// other process creates files there (see ListingGeneration), so that finding a file costs the same in a folder of
// ten files as in one of twenty thousand.
std::string FindFile(const char* folder, const char* name) {
    const std::string path = RecordFilePath(folder, name);
    // Within a phase of the folder's use no other process creates a file: one remembered missing is not looked for.
    const bool phase = kq::FolderPhase() != 0;
    const auto remembered = [&path] {
        std::lock_guard lock(g_missing_mutex);
        if (MissingFiles().count(path) == 0) return false;
        ++g_missing_remembered;
        return true;
    };
    if (phase && remembered()) return std::string();
    if (Exists(path)) return path;
    if (!phase && remembered()) return std::string();
    const std::string dir = FolderOf(folder);
    const std::string want = Lower(name);
    if (const std::uint64_t generation = ListingGeneration(); generation != 0) {
        std::lock_guard lock(g_missing_mutex);
        FolderNames* listing = nullptr;
        if (ListFolderOnce(dir, generation, &listing)) {
            const auto it = listing->names.find(want);
            if (it != listing->names.end() && it->second != want) return dir + "/" + it->second;
            MissingFiles().insert(path);
            return std::string();
        }
    }
    std::string found;
    ++g_folder_reads;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (Lower(e->d_name) == want) {
                found = dir + "/" + e->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    if (found.empty()) {
        std::lock_guard lock(g_missing_mutex);
        MissingFiles().insert(path);
    }
    return found;
}

// With CTAX_STORE_LOG=FILE in the environment, every statement the store runs is appended to FILE, a line each: the
// record file's path, the statement as prepared and the statement with the values it ran with, tab-separated. The
// benchmarks replay it directly on SQLite.
std::FILE* StatementLog() {
    static std::FILE* log = [] {
        const char* path = std::getenv("CTAX_STORE_LOG");
        return path != nullptr && *path != '\0' ? std::fopen(path, "ae") : nullptr;
    }();
    return log;
}

void LogStatement(std::FILE* log, sqlite3* db, const char* sql, const char* expanded) {
    const char* path = sqlite3_db_filename(db, "main");
    const auto line = [log](const char* text) {
        for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
            std::fputc(*c == '\n' || *c == '\t' ? ' ' : *c, log);
    };
    line(path);
    std::fputc('\t', log);
    line(sql);
    std::fputc('\t', log);
    line(expanded);
    std::fputc('\n', log);
}

// sqlite3_step, logged (see StatementLog).
int Step(sqlite3_stmt* stmt) {
    if (std::FILE* log = StatementLog(); log != nullptr && stmt != nullptr) {
        char* expanded = sqlite3_expanded_sql(stmt);
        LogStatement(log, sqlite3_db_handle(stmt), sqlite3_sql(stmt), expanded);
        sqlite3_free(expanded);
    }
    return sqlite3_step(stmt);
}

bool Exec(sqlite3* db, const char* sql, int* rc_out = nullptr) {
    if (std::FILE* log = StatementLog()) LogStatement(log, db, sql, sql);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc_out != nullptr) *rc_out = rc;
    return rc == SQLITE_OK;
}

// Whether the log of the record file of this device and inode is held beside it (see HoldLogs).
bool LogHeldFor(dev_t device, ino_t inode) {
    if (!g_any_log_held) return false;
    if (g_hold_every_log) return true;
    std::lock_guard lock(g_held_mutex);
    return g_held_logs.count({device, inode}) != 0;
}

// A connection whose file's log is held copies nothing of the log into the file: not as the log grows, nor when
// it closes (the last connection to a file otherwise copies the log in and removes it).
void HoldLogOf(sqlite3* db, bool held) {
    Exec(db, held ? "PRAGMA wal_autocheckpoint = 0" : "PRAGMA wal_autocheckpoint = 1000");
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, held ? 1 : 0, nullptr);
}

// Closes a connection opened for one task; while any log is held, it leaves the file's log as it is.
void CloseConnection(sqlite3* db) {
    if (db == nullptr) return;
    if (g_any_log_held) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const CloseTurn turn;
    sqlite3_close_v2(db);
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql, int* rc_out = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc_out != nullptr) *rc_out = rc;
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// Runs a statement that returns no rows; the SQLite result.
int StepDone(sqlite3_stmt* stmt) {
    int rc = Step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// True when the connection runs the file in WAL mode (known once the connection has read the file).
bool JournalIsWal(sqlite3* db) {
    sqlite3_stmt* stmt = Prepare(db, "PRAGMA journal_mode");
    bool wal = false;
    if (stmt != nullptr && Step(stmt) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        wal = mode != nullptr && sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(stmt);
    return wal;
}

// Ends the read transaction a file keeps open across gets, if it keeps one.
void EndHeldRead(SharedFile& s) {
    if (!s.read_held) return;
    s.read_held = false;
    s.kept_rows.clear();  // found in that read (see KeptRows)
    s.kept_bytes = 0;
    if (!s.in_batch && !sqlite3_get_autocommit(s.db) && !Exec(s.db, "COMMIT")) Exec(s.db, "ROLLBACK");
}

// A read kept open goes on into a new phase of the folder's use (see KeepReading) when nothing was committed to the
// file since it began and every frame of the file's log had been copied into the file then. Such a read reads the
// file itself: it holds no part of the log and keeps no connection of any process from emptying the log, and its
// snapshot is still the file as it stands. (The frames copied only grow while the header stays the same: they were
// all copied when SQLite began the read too.) A read that holds part of the log ends with its phase, so that the
// log can be emptied. True when the read goes on (now counted as begun in `phase`).
bool ReadOutlastsPhase(SharedFile& s, std::uint64_t phase) {
    if (!s.read_held || s.in_batch || phase == 0 || sqlite3_get_autocommit(s.db) || !s.read_header.LogCopied())
        return false;
    detail::WalIndexHeader now;
    if (!detail::ReadWalIndexHeader(s.db, &now) || !(now == s.read_header)) return false;
    s.read_phase = phase;
    return true;
}

// Before a read of the file: a get, a check, the meta row. Every read must see what was committed to the file before
// it, and reading in a transaction of its own costs the file's read lock (taken and let go) and a look at the file's
// size each time. So one read transaction is kept open across reads for as long as nothing is committed to the file:
// the header of its WAL index, which every commit by any connection of any process rewrites, is read (from shared
// memory, at no cost) before the transaction begins and before each read; while it is the same, the transaction's
// snapshot, taken after it was read, is the file as it stands. When it changed, or the folder's phase did (unless
// the read may outlast the phase: ReadOutlastsPhase), the transaction ends and the next read begins another. A write
// batch's transaction reads what the batch wrote; a connection that is read-only or not in WAL mode reads each time
// in a transaction of its own, as before.
void KeepReading(SharedFile& s) {
    if (s.in_batch) return;
    if (s.read_held) {
        detail::WalIndexHeader now;
        if (sqlite3_get_autocommit(s.db)) {
            s.read_held = false;  // SQLite ended it (a statement failed)
        } else if (s.read_phase == kq::FolderPhase() && detail::ReadWalIndexHeader(s.db, &now) &&
                   now == s.read_header) {
            return;
        } else if (s.read_phase != kq::FolderPhase() && ReadOutlastsPhase(s, kq::FolderPhase())) {
            return;
        } else {
            EndHeldRead(s);
        }
    }
    if (!s.writable || !sqlite3_get_autocommit(s.db)) return;
    if (s.wal == SharedFile::Wal::kUnknown) s.wal = JournalIsWal(s.db) ? SharedFile::Wal::kYes : SharedFile::Wal::kNo;
    if (s.wal != SharedFile::Wal::kYes) return;
    detail::WalIndexHeader header;
    if (!detail::ReadWalIndexHeader(s.db, &header) || !header.Settled() || !Exec(s.db, "BEGIN")) return;
    s.read_held = true;
    ++s.read_serial;
    s.read_phase = kq::FolderPhase();
    s.read_header = header;
}

// Why a file that is there cannot be written, nor the files SQLite keeps beside it made: its file system mounted
// read-only (EROFS), or its folder or itself closed to this user (the system's error); 0 when neither shows. SQLite
// names the last of its tries, which on a read-only file system is the read-only look for an index that was never
// made ("No such file or directory"), not the cause. A file system with no block or no file (inode) left to give
// cannot make the log and the index either (ENOSPC).
int WriteRefusal(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
    // A file not made yet (one whose making was refused) is judged by its folder's file system.
    struct statvfs fs;
    const bool looked = ::statvfs(path.c_str(), &fs) == 0 || ::statvfs(folder.c_str(), &fs) == 0;
    if (looked && (fs.f_flag & ST_RDONLY) != 0) return EROFS;
    if (::access(folder.c_str(), W_OK) != 0) return errno;
    const int missing = ::access(path.c_str(), W_OK) != 0 ? errno : 0;
    if (missing != 0 && missing != ENOENT) return missing;
    if (looked && ((fs.f_files != 0 && fs.f_favail == 0) || (fs.f_blocks != 0 && fs.f_bavail == 0))) return ENOSPC;
    return missing;
}

// The system's reason for a failure of the file at `path`: a full file system says whether it is its files (inodes)
// that ran out, where its free space would not show the cause.
std::string SystemReason(int err, const std::string& path) {
    if (err == 0) return std::string();
    std::string reason = std::strerror(err);
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
    struct statvfs fs;
    if ((err == ENOSPC || err == EDQUOT) &&
        (::statvfs(path.c_str(), &fs) == 0 || ::statvfs(folder.c_str(), &fs) == 0) && fs.f_files != 0 &&
        fs.f_favail == 0 && fs.f_bavail != 0)
        reason += " (the file system has no inode left: no file can be made on it, whatever its free space)";
    return reason;
}

// Keeps the reason of a write the storage refused (see LastWriteFailure). A duplicate key or a conflict is the
// caller's affair, not the storage's, and is not kept.
void NoteStorageFailure(const std::string& path, const char* operation, sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    if (primary == SQLITE_OK || primary == SQLITE_DONE || primary == SQLITE_ROW || primary == SQLITE_CONSTRAINT) return;
    int err = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (primary == SQLITE_FULL && err == 0) err = ENOSPC;
    std::string reason;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        NoteWriteFailure(path, operation, "the file stayed locked by another process", -1);
        return;
    }
    if (primary == SQLITE_READONLY && (err == 0 || err == ENOENT)) err = WriteRefusal(path);
    // SQLite gives the error number of the last call it made, not always that of the one that failed (a look for a
    // file that is not there after a log or index it could not make): a file system out of room or inodes, or a
    // folder that cannot be written, is the cause named.
    if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) && (err == 0 || err == ENOENT))
        if (const int refused = WriteRefusal(path); refused != 0) err = refused;
    if (primary == SQLITE_READONLY && err == 0)
        reason = "the file cannot be written (read-only)";
    else if (err != 0)
        reason = SystemReason(err, path);
    else
        reason = sqlite3_errstr(rc);
    NoteWriteFailure(path, operation, reason, err);
}

Bytes OwnerHash(const Bytes& salt, const char* owner) {
    Bytes input(salt);
    input.insert(input.end(), owner, owner + std::strlen(owner));
    const auto digest = detail::Sha256(input.data(), input.size());
    return Bytes(digest.begin(), digest.end());
}

bool HasOwner(const char* owner) { return owner != nullptr && *owner != '\0'; }

// What a file's meta row says.
struct Meta {
    FileSpec spec;
    Bytes encoded_spec;
    Bytes salt;
    Bytes owner_hash;
};

constexpr const char* kMetaQuery =
    "SELECT magic, version, record_length, keyspec, owner_salt, owner_hash FROM kq_meta WHERE id = 1";

// Status of a failed prepare of the meta query: no such table (another kind of database, or an empty file), or
// not a database at all, unless the file was busy or unreadable.
int MetaPrepareStatus(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY ? kBsBusy : (rc & 0xFF) == SQLITE_IOERR ? kBsIoError : kBsNotARecordFile;
}

// Reads the meta row with the prepared meta query.
int ReadMeta(sqlite3_stmt* stmt, Meta* meta) {
    int status = kBsOk;
    const int rc = Step(stmt);
    if (rc != SQLITE_ROW) {
        status = rc == SQLITE_DONE ? kBsNotARecordFile : StatusFromSqlite(rc);
        if (status == kBsDuplicateKey) status = kBsNotARecordFile;
    } else {
        const auto* magic = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const void* blob = sqlite3_column_blob(stmt, 3);
        const int blob_size = sqlite3_column_bytes(stmt, 3);
        if (magic == nullptr || std::strcmp(magic, kMagic) != 0 || sqlite3_column_int(stmt, 1) != kFormatVersion ||
            !detail::DecodeSpec(blob, std::size_t(blob_size), &meta->spec) ||
            sqlite3_column_int(stmt, 2) != meta->spec.record_length) {
            status = kBsNotARecordFile;
        } else {
            auto column = [stmt](int i) {
                const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
                return p == nullptr ? Bytes() : Bytes(p, p + sqlite3_column_bytes(stmt, i));
            };
            meta->encoded_spec = column(3);
            meta->salt = column(4);
            meta->owner_hash = column(5);
        }
    }
    sqlite3_reset(stmt);
    return status;
}

// Settings of SQLite for the whole process, made before its first use. Connections take page-cache memory as
// pages are read instead of a block of twenty pages each: a record file is mostly read a few pages at a time, and
// the block costs more to set up than the reads it serves. (Were SQLite already in use, the setting would be
// refused and the default kept: only a matter of speed.)
void ConfigureSqliteOnce() {
    static std::once_flag once;
    std::call_once(once, [] { (void)sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
}

// Record files are opened through SQLite's own file system for this machine under a name of their own, which names
// a file as SQLite does (every part of its path followed through symbolic links, so that every process finds a
// file's log and shared index at the same place) but takes the folder's part from what it found before while the
// data folder has been held since: the folder's directories are not replaced while it is held (as files are not:
// see SeenThisPhase). The file's own name is still looked at each time.
constexpr const char* kStoreVfs = "kq-record-files";
sqlite3_vfs g_store_vfs;
int (*g_full_pathname)(sqlite3_vfs*, const char*, int, char*) = nullptr;
struct ResolvedFolder {
    std::string path;
    std::uint64_t phase = 0;  // the folder's phase it was resolved in
};
std::mutex g_resolved_mutex;
std::unordered_map<std::string, ResolvedFolder>& ResolvedFolders() {
    static auto* folders = new std::unordered_map<std::string, ResolvedFolder>;
    return *folders;
}

int StoreFullPathname(sqlite3_vfs* vfs, const char* path, int size, char* out) {
    const std::uint64_t held_since = kq::FolderHeldSince();
    const char* slash = path != nullptr ? std::strrchr(path, '/') : nullptr;
    if (held_since == 0 || slash == nullptr || slash == path || path[0] != '/' || size <= 0)
        return g_full_pathname(vfs, path, size, out);
    const std::string folder(path, slash), name(slash + 1);
    if (name.empty() || name == "." || name == "..") return g_full_pathname(vfs, path, size, out);
    struct stat st;
    if (::lstat(path, &st) == 0 ? S_ISLNK(st.st_mode) : errno != ENOENT) return g_full_pathname(vfs, path, size, out);
    std::string resolved;
    {
        std::lock_guard lock(g_resolved_mutex);
        const auto it = ResolvedFolders().find(folder);
        if (it != ResolvedFolders().end() && it->second.phase >= held_since) resolved = it->second.path;
    }
    if (resolved.empty()) {
        std::vector<char> buffer(static_cast<std::size_t>(size));
        const int rc = g_full_pathname(vfs, folder.c_str(), size, buffer.data());
        if (rc != SQLITE_OK) return g_full_pathname(vfs, path, size, out);
        resolved = buffer.data();
        std::lock_guard lock(g_resolved_mutex);
        ResolvedFolders()[folder] = ResolvedFolder{resolved, kq::FolderPhase()};
    }
    const std::string full = resolved + (resolved == "/" ? "" : "/") + name;
    if (full.size() + 1 > static_cast<std::size_t>(size)) return g_full_pathname(vfs, path, size, out);
    std::memcpy(out, full.c_str(), full.size() + 1);
    return SQLITE_OK;
}

// The name of the file system record files are opened through (null: SQLite's default, when it cannot be made).
const char* StoreVfs() {
    static const char* name = [] {
        sqlite3_vfs* unix_vfs = sqlite3_vfs_find(nullptr);
        if (unix_vfs == nullptr || unix_vfs->xFullPathname == nullptr) return static_cast<const char*>(nullptr);
        g_store_vfs = *unix_vfs;
        g_store_vfs.pNext = nullptr;
        g_store_vfs.zName = kStoreVfs;
        g_full_pathname = unix_vfs->xFullPathname;
        g_store_vfs.xFullPathname = StoreFullPathname;
        return sqlite3_vfs_register(&g_store_vfs, 0) == SQLITE_OK ? kStoreVfs : static_cast<const char*>(nullptr);
    }();
    return name;
}

// The system's error number of the last open of a record file by this thread that failed (0 when SQLite gave
// none): a full disk, a permission refused, an input/output error are told apart from a damaged file by it.
thread_local int t_open_errno = 0;
// SQLite's own reason for the last failed open of this thread where it refused without a system error ("" when the
// failure had a system error, or was not such a refusal): a log that needs recovering while its shared-memory index
// cannot be written, a file moved while open. The system's error number left behind then is not the failure's.
thread_local std::string t_open_reason;

// SQLite's reason for a refusal it made without a system error, in words that name it as SQLite's.
std::string SqliteRefusal(sqlite3* db) {
    const int extended = sqlite3_extended_errcode(db);
    const char* what = nullptr;
    switch (extended) {
        case SQLITE_READONLY_RECOVERY:
            what = "its log needs recovering, which this connection may not do (its shared-memory index cannot be "
                   "written)";
            break;
        case SQLITE_READONLY_CANTINIT:
            what = "its shared-memory index cannot be set up by this connection";
            break;
        case SQLITE_READONLY_CANTLOCK: what = "its shared-memory index cannot be locked by this connection"; break;
        case SQLITE_READONLY_DBMOVED: what = "the file was moved or removed while it was open"; break;
        case SQLITE_READONLY_ROLLBACK: what = "a transaction left unfinished in its journal cannot be rolled back"; break;
        default: break;
    }
    const char* message = sqlite3_errmsg(db);
    std::string reason = std::string("SQLite refused it without a system error: ") +
                         (what != nullptr ? what : message != nullptr ? message : sqlite3_errstr(extended));
    return reason + " (SQLite code " + std::to_string(extended) + ")";
}

// The reason of the last failed open of this thread: the system's, or SQLite's own where it gave none.
std::string OpenFailureReason(const std::string& path) {
    return t_open_errno != 0 ? SystemReason(t_open_errno, path) : t_open_reason;
}

// Opens an existing record file and reads its meta row; on success *db is open and the caller owns it, and
// *meta_stmt (when asked for) is the prepared meta query. *writable says whether the connection is read-write.
// `looked` is the caller's stat of the path when it has just made one (it is not made again).
int OpenDatabase(const std::string& path, bool read_only, sqlite3** db_out, Meta* meta,
                 sqlite3_stmt** meta_stmt = nullptr, bool* writable = nullptr, const struct stat* looked = nullptr) {
    *db_out = nullptr;
    t_open_errno = 0;
    t_open_reason.clear();
    struct stat st;
    if (looked != nullptr) {
        st = *looked;
    } else if (::lstat(path.c_str(), &st) != 0) {
        t_open_errno = errno;
        return kBsFileNotFound;
    }
    // A record file is never reached through a link: one planted in the folder would have the command read or
    // write another folder's file.
    if (S_ISLNK(st.st_mode)) {
        t_open_errno = ELOOP;
        return kBsIoError;
    }
    if (!S_ISREG(st.st_mode)) return kBsNotARecordFile;
    ConfigureSqliteOnce();
    InstallTestWriteLimit();
    sqlite3* db = nullptr;
    bool read_write = true;
    const char* vfs = StoreVfs();
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, vfs);
    if (rc != SQLITE_OK && read_only) {
        CloseConnection(db);
        db = nullptr;
        read_write = false;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, vfs);
    }
    if (rc != SQLITE_OK) {
        t_open_errno = db != nullptr ? sqlite3_system_errno(db) : 0;
        CloseConnection(db);
        // The file was there a moment ago: a file or folder that cannot be written is the cause, not its absence.
        if (rc == SQLITE_CANTOPEN && (t_open_errno == ENOENT || t_open_errno == 0))
            if (const int refused = WriteRefusal(path); refused != 0) t_open_errno = refused;
        if (rc == SQLITE_CANTOPEN && t_open_errno != 0 && t_open_errno != ENOENT) return kBsIoError;
        return rc == SQLITE_CANTOPEN ? kBsFileNotFound : StatusFromSqlite(rc);
    }
    WaitOnLocks(db);
    sqlite3_extended_result_codes(db, 1);
    // The schema and the meta row are read in one read of the file, begun here: its read lock is taken and let go
    // once. (A file that cannot be read fails the same way below, where the failure is told.)
    if (Exec(db, "BEGIN")) (void)Exec(db, "PRAGMA schema_version");
    sqlite3_stmt* stmt = Prepare(db, kMetaQuery, &rc);
    int status = stmt == nullptr ? MetaPrepareStatus(rc) : ReadMeta(stmt, meta);
    if (status != kBsOk || meta_stmt == nullptr) sqlite3_finalize(stmt);
    // (On a failure the read ends as the connection closes, after the failure's codes are read below.)
    if (status == kBsOk && !sqlite3_get_autocommit(db) && !Exec(db, "COMMIT")) Exec(db, "ROLLBACK");
    if (status != kBsOk) {
        // A file SQLite could not read for a reason of the system (no room for its shared-memory index, a
        // permission, an I/O fault) is not shown to be foreign or damaged.
        t_open_errno = sqlite3_system_errno(db);
        const int primary = sqlite3_errcode(db) & 0xFF;
        // SQLite names the last of its tries: on a read-only file system, the read-only look for a shared-memory
        // index that could not be made ("No such file or directory").
        if ((t_open_errno == 0 || t_open_errno == ENOENT) &&
            (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN ||
             primary == SQLITE_IOERR))
            if (const int refused = WriteRefusal(path); refused != 0) t_open_errno = refused;
        // A refusal as read-only that neither the system nor a look at the file and its folder explains (a log that
        // needs recovering while its shared-memory index cannot be written): not a damaged file, and not a
        // permission either. SQLite's own reason is the cause named.
        if (t_open_errno == 0 && (primary == SQLITE_READONLY || primary == SQLITE_PERM)) {
            t_open_reason = SqliteRefusal(db);
            status = kBsIoError;
        }
        if (t_open_errno != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL ||
                                  primary == SQLITE_READONLY || primary == SQLITE_PERM))
            status = kBsIoError;
        CloseConnection(db);
        return status;
    }
    if (meta_stmt != nullptr) *meta_stmt = stmt;
    if (writable != nullptr) *writable = read_write;
    *db_out = db;
    return kBsOk;
}

bool OwnerMatches(const Meta& meta, const char* owner) {
    if (meta.owner_hash.empty()) return true;
    return HasOwner(owner) && OwnerHash(meta.salt, owner) == meta.owner_hash;
}

// Creates the tables of a record file in an open database, inside the caller's transaction.
bool CreateSchema(sqlite3* db, const FileSpec& spec, const char* owner) {
    std::string sql = "CREATE TABLE kq_meta(id INTEGER PRIMARY KEY CHECK (id = 1), magic TEXT NOT NULL, "
                      "version INTEGER NOT NULL, record_length INTEGER NOT NULL, keyspec BLOB NOT NULL, "
                      "owner_salt BLOB, owner_hash BLOB);\nCREATE TABLE records(id INTEGER PRIMARY KEY";
    for (int k = 0; k < spec.key_count; ++k) sql += ", k" + std::to_string(k) + " BLOB NOT NULL";
    sql += ", data BLOB NOT NULL);\n";
    for (int k = 0; k < spec.key_count; ++k) {
        const std::string col = "k" + std::to_string(k);
        sql += std::string("CREATE ") + (spec.keys[k].duplicates ? "" : "UNIQUE ") + "INDEX records_" + col +
               " ON records(" + col + ");\n";
    }
    if (!Exec(db, sql.c_str())) return false;
    sqlite3_stmt* stmt = Prepare(db,
                                 "INSERT INTO kq_meta(id, magic, version, record_length, keyspec, owner_salt, owner_hash) "
                                 "VALUES(1, ?1, ?2, ?3, ?4, ?5, ?6)");
    if (stmt == nullptr) return false;
    const Bytes encoded = detail::EncodeSpec(spec);
    Bytes salt, hash;
    if (HasOwner(owner)) {
        std::random_device random;
        while (salt.size() < kSaltBytes) salt.push_back(std::uint8_t(random()));
        hash = OwnerHash(salt, owner);
    }
    sqlite3_bind_text(stmt, 1, kMagic, -1, SQLITE_STATIC);
    sqlite3_bind_int(stmt, 2, kFormatVersion);
    sqlite3_bind_int(stmt, 3, spec.record_length);
    sqlite3_bind_blob(stmt, 4, encoded.data(), int(encoded.size()), SQLITE_STATIC);
    if (HasOwner(owner)) {
        sqlite3_bind_blob(stmt, 5, salt.data(), int(salt.size()), SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 6, hash.data(), int(hash.size()), SQLITE_STATIC);
    }
    const int rc = StepDone(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_OK;
}

// Settings of every connection (none of them is kept in the file). The page cache is an upper limit, used as the
// file grows. Files are read through the page cache, not mapped into memory: most record files are a few pages,
// read a few records at a time, where a mapping costs more to set up and take down than the copies it saves.
void TuneConnection(sqlite3* db) {
    Exec(db, g_caller_synced ? "PRAGMA synchronous = OFF; PRAGMA cache_size = -65536"
                             : "PRAGMA synchronous = NORMAL; PRAGMA cache_size = -65536");
}

std::string KeyColumn(int k) { return "k" + std::to_string(k); }

sqlite3_stmt* GetStatement(OpenFile& f, int key, GetKind kind, bool key_only) {
    sqlite3_stmt*& slot = f.shared->gets[key][kind][key_only ? 1 : 0];
    if (slot != nullptr) return slot;
    const std::string k = KeyColumn(key);
    const bool unique = !f.shared->spec.keys[key].duplicates;
    const std::string asc = unique ? " ORDER BY " + k : " ORDER BY " + k + ", id";
    const std::string desc = unique ? " ORDER BY " + k + " DESC" : " ORDER BY " + k + " DESC, id DESC";
    std::string sql = "SELECT id, " + k + (key_only ? "" : ", data") + " FROM records";
    switch (kind) {
        case kEqual: sql += " WHERE " + k + " = ?1" + asc; break;
        case kGreater: sql += " WHERE " + k + " > ?1" + asc; break;
        case kGreaterEqual: sql += " WHERE " + k + " >= ?1" + asc; break;
        case kLess: sql += " WHERE " + k + " < ?1" + desc; break;
        case kLessEqual: sql += " WHERE " + k + " <= ?1" + desc; break;
        case kFirst: sql += asc; break;
        case kLast: sql += desc; break;
        case kSameAfter: sql += " WHERE " + k + " = ?1 AND id > ?2 ORDER BY id"; break;
        case kSameBefore: sql += " WHERE " + k + " = ?1 AND id < ?2 ORDER BY id DESC"; break;
        default: return nullptr;
    }
    sql += " LIMIT 1";
    slot = Prepare(f.db, sql);
    return slot;
}

// The write statements of a file, prepared on its first write.
int PrepareWriteStatements(SharedFile& s) {
    if (s.begin != nullptr && s.commit != nullptr && s.rollback != nullptr && s.insert != nullptr &&
        s.update != nullptr && s.erase != nullptr)
        return kBsOk;
    const int n = s.spec.key_count;
    std::string cols, params, sets;
    for (int k = 0; k < n; ++k) {
        cols += KeyColumn(k) + ", ";
        params += "?" + std::to_string(k + 1) + ", ";
        sets += KeyColumn(k) + " = ?" + std::to_string(k + 1) + ", ";
    }
    const std::string data_param = "?" + std::to_string(n + 1);
    auto prepare = [&s](sqlite3_stmt** slot, const std::string& sql) {
        if (*slot == nullptr) *slot = Prepare(s.db, sql);
    };
    prepare(&s.begin, "BEGIN IMMEDIATE");
    prepare(&s.commit, "COMMIT");
    prepare(&s.rollback, "ROLLBACK");
    prepare(&s.insert, "INSERT INTO records(" + cols + "data) VALUES(" + params + data_param + ")");
    prepare(&s.update, "UPDATE records SET " + sets + "data = " + data_param + " WHERE id = ?" + std::to_string(n + 2));
    prepare(&s.erase, "DELETE FROM records WHERE id = ?1");
    const bool ok = s.begin && s.commit && s.rollback && s.insert && s.update && s.erase;
    if (ok) return kBsOk;
    const int rc = sqlite3_errcode(s.db) & 0xFF;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? kBsBusy : rc == SQLITE_IOERR ? kBsIoError : kBsNotARecordFile;
}

// The write batch of the process (BeginWriteBatch .. EndWriteBatch): writes join one open transaction per file.
struct Batch {
    bool active = false;
    bool journaled = false;  // each file's changes are recorded for the journal of its commit
    bool failed = false;  // a file's transaction was lost (rolled back by SQLite after an I/O error)
    int failed_status = kBsOk;
};
Batch g_batch;

// Counts the changes this process made to record files (see WriteGeneration).
std::atomic<std::uint64_t> g_write_generation{0};
// The generation of the last change that may have touched any file (a file created or replaced, a batch ended, a
// cached file found replaced), and of the last write to each file by its lower-case name (see FileWriteGeneration).
std::mutex g_file_generations_mutex;
std::uint64_t g_any_file_generation = 0;
std::unordered_map<std::string, std::uint64_t>& FileGenerations() {
    static std::unordered_map<std::string, std::uint64_t> generations;
    return generations;
}
void NoteChange() {
    const std::uint64_t generation = g_write_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    std::lock_guard lock(g_file_generations_mutex);
    g_any_file_generation = generation;
}
// A record written to, inserted into or deleted from the file at `path`.
void NoteFileChange(const std::string& path) {
    const std::uint64_t generation = g_write_generation.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::size_t slash = path.find_last_of('/');
    std::string name = Lower(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1));
    std::lock_guard lock(g_file_generations_mutex);
    FileGenerations()[std::move(name)] = generation;
}
std::atomic<std::uint64_t> g_read_once_epoch{1};
std::atomic<bool> g_read_once_open{false};
OperationCounters g_operations;  // under g_cache_mutex

// Runs `body` (returning a status) inside one write transaction: its own, or the file's transaction of the write
// batch. A statement that fails leaves the batch's transaction as it was before it.
template <typename Body>
int InTransaction(OpenFile& f, const char* operation, Body body) {
    SharedFile& s = *f.shared;
    if (int status = PrepareWriteStatements(s)) return status;
    if (g_batch.active) {
        if (!s.in_batch) {
            EndHeldRead(s);
            const int rc = StepDone(s.begin);
            if (rc != SQLITE_OK) {
                NoteStorageFailure(s.path, operation, s.db, rc);
                return StatusFromSqlite(rc);
            }
            s.in_batch = true;
            if (g_batch.journaled && s.session == nullptr &&
                (sqlite3session_create(s.db, "main", &s.session) != SQLITE_OK ||
                 sqlite3session_attach(s.session, nullptr) != SQLITE_OK)) {
                // Without the record of its changes the batch could not be finished after a kill: it is not committed.
                NoteStorageFailure(s.path, operation, s.db, SQLITE_NOMEM);
                g_batch.failed = true;
                if (g_batch.failed_status == kBsOk) g_batch.failed_status = kBsIoError;
            }
        }
        const int status = body();
        if (status != kBsOk) NoteStorageFailure(s.path, operation, s.db, sqlite3_extended_errcode(s.db));
        if (status != kBsOk && sqlite3_get_autocommit(s.db)) {
            // SQLite rolled the whole transaction back: the batch's earlier writes to this file are gone.
            s.in_batch = false;
            g_batch.failed = true;
            if (g_batch.failed_status == kBsOk) g_batch.failed_status = status;
        }
        return status;
    }
    EndHeldRead(s);
    int rc = StepDone(s.begin);
    if (rc != SQLITE_OK) {
        NoteStorageFailure(s.path, operation, s.db, rc);
        return StatusFromSqlite(rc);
    }
    int status = body();
    if (status == kBsOk) {
        rc = StepDone(s.commit);
        if (rc == SQLITE_OK) {
            s.written = true;
            return kBsOk;
        }
        NoteStorageFailure(s.path, "commit", s.db, rc);
        status = StatusFromSqlite(rc);
    } else if (status != kBsConflict) {
        NoteStorageFailure(s.path, operation, s.db, sqlite3_extended_errcode(s.db));
    }
    if (!sqlite3_get_autocommit(f.db)) StepDone(s.rollback);
    return status;
}

// Bytes of the record buffer that a write stores: data_length, less trailing zero bytes.
int StoredLength(const KQ_FCB& fcb) {
    int n = fcb.data_length;
    while (n > 0 && fcb.rec[n - 1] == 0) --n;
    return n;
}

int CheckWrite(const KQ_FCB& fcb, const OpenFile& f) {
    if (f.read_only) {
        if (!f.shared->writable) {
            const int err = WriteRefusal(f.shared->path);
            NoteWriteFailure(f.shared->path, "write",
                             err != 0 ? std::strerror(err) : "the file cannot be written (read-only)", err);
        }
        return kBsWriteProtected;
    }
    if (fcb.data_length > fcb.record_length || fcb.data_length < f.shared->extent || fcb.data_length == 0)
        return kBsDataBufferLength;
    return kBsOk;
}

void BindKeys(OpenFile& f, const KQ_FCB& fcb, sqlite3_stmt* stmt) {
    const auto* rec = reinterpret_cast<const std::uint8_t*>(fcb.rec);
    for (int k = 0; k < f.shared->spec.key_count; ++k) {
        detail::SortableFromRecord(f.shared->spec.keys[k], rec, fcb.data_length, &f.sorts[k]);
        sqlite3_bind_blob(stmt, k + 1, f.sorts[k].data(), int(f.sorts[k].size()), SQLITE_STATIC);
    }
}

void SetPosition(OpenFile& f, int key, const Bytes& sort, sqlite3_int64 id, bool current) {
    f.positioned = true;
    f.pos_key = key;
    f.pos_sort = sort;
    f.pos_id = id;
    f.current = current;
    f.current_id = id;
}

void WriteKeyBuffer(KQ_FCB& fcb, const KeySpec& key, const Bytes& sort) {
    detail::PackedFromSortable(key, sort.data(), sort.size(), reinterpret_cast<std::uint8_t*>(fcb.key));
}

int Insert(KQ_FCB& fcb, OpenFile& f, int key_number) {
    if (int s = CheckWrite(fcb, f)) return s;
    if (key_number < 0 || key_number >= f.shared->spec.key_count) return kBsInvalidKeyNumber;
    const int n = f.shared->spec.key_count;
    sqlite3_int64 id = 0;
    const int status = InTransaction(f, "insert", [&] {
        BindKeys(f, fcb, f.shared->insert);
        sqlite3_bind_blob(f.shared->insert, n + 1, fcb.rec, StoredLength(fcb), SQLITE_STATIC);
        const int rc = StepDone(f.shared->insert);
        id = sqlite3_last_insert_rowid(f.db);
        return StatusFromSqlite(rc);
    });
    if (status != kBsOk) return status;
    SetPosition(f, key_number, f.sorts[key_number], id, true);
    WriteKeyBuffer(fcb, f.shared->spec.keys[key_number], f.sorts[key_number]);
    return kBsOk;
}

// True when the current record is stored with exactly the image an update of it would store (its keys, which lie
// within that image, then stand as they are too). A record another process deleted meanwhile is not unchanged.
bool StoredUnchanged(const KQ_FCB& fcb, OpenFile& f) {
    SharedFile& s = *f.shared;
    KeepReading(s);
    if (s.stored == nullptr) s.stored = Prepare(s.db, "SELECT data FROM records WHERE id = ?1");
    if (s.stored == nullptr) return false;
    sqlite3_bind_int64(s.stored, 1, f.current_id);
    bool same = false;
    if (Step(s.stored) == SQLITE_ROW) {
        const int length = StoredLength(fcb);
        const void* data = sqlite3_column_blob(s.stored, 0);
        same = sqlite3_column_bytes(s.stored, 0) == length &&
               (length == 0 || (data != nullptr && std::memcmp(data, fcb.rec, std::size_t(length)) == 0));
    }
    sqlite3_reset(s.stored);
    return same;
}

int Update(KQ_FCB& fcb, OpenFile& f, bool* unchanged) {
    if (int s = CheckWrite(fcb, f)) return s;
    if (!f.current) return kBsInvalidPositioning;
    // An update that would leave the record as it is begins no transaction: the file and its log stay untouched,
    // and the record keeps its place.
    if (StoredUnchanged(fcb, f)) {
        *unchanged = true;
        return kBsOk;
    }
    const int n = f.shared->spec.key_count;
    const int status = InTransaction(f, "update", [&] {
        BindKeys(f, fcb, f.shared->update);
        sqlite3_bind_blob(f.shared->update, n + 1, fcb.rec, StoredLength(fcb), SQLITE_STATIC);
        sqlite3_bind_int64(f.shared->update, n + 2, f.current_id);
        const int rc = StepDone(f.shared->update);
        if (rc != SQLITE_OK) return StatusFromSqlite(rc);
        return sqlite3_changes(f.db) == 1 ? int(kBsOk) : int(kBsConflict);
    });
    if (status != kBsOk) return status;
    // The record keeps its place in the order of the new key value.
    SetPosition(f, f.pos_key, f.sorts[f.pos_key], f.current_id, true);
    return kBsOk;
}

int Delete(OpenFile& f) {
    if (f.read_only) {
        if (!f.shared->writable) {
            const int err = WriteRefusal(f.shared->path);
            NoteWriteFailure(f.shared->path, "delete",
                             err != 0 ? std::strerror(err) : "the file cannot be written (read-only)", err);
        }
        return kBsWriteProtected;
    }
    if (!f.current) return kBsInvalidPositioning;
    const int status = InTransaction(f, "delete", [&] {
        sqlite3_bind_int64(f.shared->erase, 1, f.current_id);
        const int rc = StepDone(f.shared->erase);
        if (rc != SQLITE_OK) return StatusFromSqlite(rc);
        return sqlite3_changes(f.db) == 1 ? int(kBsOk) : int(kBsConflict);
    });
    if (status != kBsOk) return status;
    f.current = false;  // the position stays where the record was
    return kBsOk;
}

// Copies a row a get found (its id, its key's sortable form and its data) into the control block, as a get leaves
// it; kBsNotARecordFile when the row does not fit the file's layout.
int TakeRow(KQ_FCB& fcb, OpenFile& f, const KeySpec& key, bool key_only, sqlite3_int64 row_id,
            const std::uint8_t* sort, int sort_size, const void* data, int size, sqlite3_int64* id) {
    *id = row_id;
    if (sort_size != detail::PackedKeyLength(key)) return kBsNotARecordFile;
    if (!key_only) {
        if (size > fcb.record_length) return kBsNotARecordFile;
        if (size > 0) std::memcpy(fcb.rec, data, std::size_t(size));
        std::memset(fcb.rec + size, 0, std::size_t(fcb.record_length - size));
        fcb.data_length = fcb.record_length;
    }
    f.found.assign(sort, sort + sort_size);
    return kBsOk;
}

// The rows found in a file's read kept open across gets (see KeepReading): while the same read goes on, its
// snapshot is the file as it stands (nothing was committed to the file since it began, by any connection of any
// process, and this connection ends it before it writes), so the same statement run with the same values finds the
// same row, and a get asked again is answered from here. Forgotten when the read or the folder's phase ends; at
// most kKeptRowBytes a file.
constexpr std::size_t kKeptRowBytes = 2u << 20;

// The GetsAskedOnce scopes open in this process: while there is one, nothing is kept.
std::atomic<int> g_gets_asked_once{0};

std::unordered_map<std::string, SharedFile::KeptRow>* KeptRows(SharedFile& s) {
    if (!s.read_held || s.in_batch || sqlite3_get_autocommit(s.db)) return nullptr;
    if (g_gets_asked_once.load(std::memory_order_relaxed) > 0) return nullptr;
    if (s.kept_serial != s.read_serial || s.kept_bytes > kKeptRowBytes) {
        s.kept_rows.clear();
        s.kept_bytes = 0;
        s.kept_serial = s.read_serial;
    }
    return &s.kept_rows;
}

// Runs one get statement with its values (`value` as ?1 unless the statement takes none, `after` as ?2 when
// `with_after`); SQLITE_ROW with the row's id and key in `found`, data copied to the record buffer.
int Seek(KQ_FCB& fcb, OpenFile& f, sqlite3_stmt* stmt, const KeySpec& key, bool key_only, const Bytes* value,
         bool with_after, sqlite3_int64 after, sqlite3_int64* id, int* status) {
    std::unordered_map<std::string, SharedFile::KeptRow>* kept = KeptRows(*f.shared);
    std::string asked;
    if (kept != nullptr) {
        asked.reserve(sizeof stmt + sizeof after + (value != nullptr ? value->size() : 0));
        asked.append(reinterpret_cast<const char*>(&stmt), sizeof stmt);
        if (with_after) asked.append(reinterpret_cast<const char*>(&after), sizeof after);
        if (value != nullptr) asked.append(reinterpret_cast<const char*>(value->data()), value->size());
        if (const auto it = kept->find(asked); it != kept->end()) {
            const SharedFile::KeptRow& row = it->second;
            *status = kBsOk;
            if (row.rc == SQLITE_ROW)
                *status = TakeRow(fcb, f, key, key_only, row.id, row.sort.data(), int(row.sort.size()),
                                  row.data.data(), int(row.data.size()), id);
            return row.rc;
        }
    }
    if (value != nullptr) sqlite3_bind_blob(stmt, 1, value->data(), int(value->size()), SQLITE_STATIC);
    if (with_after) sqlite3_bind_int64(stmt, 2, after);
    const int rc = Step(stmt);
    *status = kBsOk;
    if (rc == SQLITE_ROW) {
        const auto* sort = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 1));
        const int sort_size = sqlite3_column_bytes(stmt, 1);
        const void* data = key_only ? nullptr : sqlite3_column_blob(stmt, 2);
        const int size = key_only ? 0 : sqlite3_column_bytes(stmt, 2);
        *status = TakeRow(fcb, f, key, key_only, sqlite3_column_int64(stmt, 0), sort, sort_size, data, size, id);
        if (*status == kBsOk && kept != nullptr) {
            SharedFile::KeptRow row{rc, *id, Bytes(sort, sort + sort_size), Bytes()};
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            if (size > 0) row.data.assign(bytes, bytes + size);
            f.shared->kept_bytes += asked.size() + row.sort.size() + row.data.size();
            kept->emplace(std::move(asked), std::move(row));
        }
    } else if (rc == SQLITE_DONE) {
        if (kept != nullptr) {
            f.shared->kept_bytes += asked.size();
            kept->emplace(std::move(asked), SharedFile::KeptRow{rc, 0, Bytes(), Bytes()});
        }
    } else {
        *status = StatusFromSqlite(rc);
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

int Get(KQ_FCB& fcb, OpenFile& f, GetKind kind, bool key_only, int key_number) {
    if (key_number < 0 || key_number >= f.shared->spec.key_count) return kBsInvalidKeyNumber;
    const KeySpec& key = f.shared->spec.keys[key_number];
    const bool moves = kind == kNext || kind == kPrevious;
    if (moves && !f.positioned) return kBsInvalidPositioning;
    if (moves && f.pos_key != key_number) return kBsDifferentKeyNumber;
    KeepReading(*f.shared);
    sqlite3_int64 id = 0;
    int status = kBsOk;
    int rc = SQLITE_DONE;
    if (moves) {
        // Next: a later duplicate of the current value, else the first record of a greater value.
        const Bytes& at = f.pos_sort;
        if (key.duplicates) {
            sqlite3_stmt* same = GetStatement(f, key_number, kind == kNext ? kSameAfter : kSameBefore, key_only);
            if (same == nullptr) return StatusFromSqlite(sqlite3_errcode(f.db));
            rc = Seek(fcb, f, same, key, key_only, &at, true, f.pos_id, &id, &status);
        }
        if (rc == SQLITE_DONE) {
            sqlite3_stmt* stmt = GetStatement(f, key_number, kind == kNext ? kGreater : kLess, key_only);
            if (stmt == nullptr) return StatusFromSqlite(sqlite3_errcode(f.db));
            rc = Seek(fcb, f, stmt, key, key_only, &at, false, 0, &id, &status);
        }
    } else {
        sqlite3_stmt* stmt = GetStatement(f, key_number, kind, key_only);
        if (stmt == nullptr) return StatusFromSqlite(sqlite3_errcode(f.db));
        const bool valued = kind != kFirst && kind != kLast;
        if (valued) detail::SortableFromPacked(key, reinterpret_cast<const std::uint8_t*>(fcb.key), &f.search);
        rc = Seek(fcb, f, stmt, key, key_only, valued ? &f.search : nullptr, false, 0, &id, &status);
    }
    if (rc == SQLITE_DONE) return kind == kFirst || kind == kLast || moves ? kBsEndOfFile : kBsKeyNotFound;
    if (status != kBsOk) return status;
    WriteKeyBuffer(fcb, key, f.found);
    SetPosition(f, key_number, f.found, id, !key_only);
    return kBsOk;
}

// ---- the cache of open files --------------------------------------------------------------------------------

struct FileCache {
    std::map<std::pair<std::string, bool>, SharedFile*> files;  // by path and read-write connection
    std::vector<SharedFile*> stale;      // out of the cache, still used by open blocks
    std::vector<SharedFile*> inherited;  // the parent's connections in a process made by fork: never used or closed
    std::uint64_t clock = 0;
    FileCounters counters;
    std::uint64_t reads_phase = 0;  // the folder's phase when the files' kept reads were last looked over
};
std::recursive_mutex g_cache_mutex;
FileCache& Cache() {
    static auto* cache = new FileCache;
    return *cache;
}

// Ends the reads kept open across gets (see KeepReading) but those begun in `phase` and those that go on into it
// (ReadOutlastsPhase); 0: every one.
void EndHeldReads(std::uint64_t phase) {
    FileCache& c = Cache();
    const auto look_over = [phase](SharedFile& file) {
        // The rows found in the last phase go with it, whether or not its read goes on: what a phase asks again is
        // its own (one client's), and a read kept phase after phase would keep every phase's rows.
        file.kept_rows.clear();
        file.kept_bytes = 0;
        if (phase != 0 && (file.read_phase == phase || ReadOutlastsPhase(file, phase))) return;
        EndHeldRead(file);
    };
    for (auto& [key, file] : c.files) look_over(*file);
    for (SharedFile* file : c.stale) look_over(*file);
}

// A process made by fork must not believe it holds the read locks of its parent's open reads: they end first.
void BeforeFork() {
    std::lock_guard lock(g_cache_mutex);
    EndHeldReads(0);
}

void AfterFork() {
    // The child must not use or close its parent's connections (their locks belong to the parent); they are kept
    // as they are, and the child opens files afresh.
    FileCache& c = Cache();
    for (auto& [key, file] : c.files) c.inherited.push_back(file);
    for (SharedFile* file : c.stale) c.inherited.push_back(file);
    c.files.clear();
    c.stale.clear();
    g_batch = Batch{};
}

void AtExit() { CloseAllFiles(); }

void SetUpOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(&BeforeFork, nullptr, &AfterFork);
        std::atexit(&AtExit);
    });
}

// Commits the batch's transaction a file holds; false when it could not be committed (it is rolled back).
bool CommitBatchOf(SharedFile& s) {
    if (s.session != nullptr) {
        sqlite3session_delete(s.session);
        s.session = nullptr;
    }
    if (!s.in_batch) return true;
    s.in_batch = false;
    if (!sqlite3_get_autocommit(s.db) && PrepareWriteStatements(s) == kBsOk && StepDone(s.commit) == SQLITE_OK) {
        s.written = true;
        return true;
    }
    const int rc = sqlite3_errcode(s.db);
    NoteStorageFailure(s.path, "commit", s.db, sqlite3_extended_errcode(s.db) == SQLITE_OK ? SQLITE_IOERR
                                                                                             : sqlite3_extended_errcode(s.db));
    if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
    g_batch.failed = true;
    if (g_batch.failed_status == kBsOk) g_batch.failed_status = StatusFromSqlite(rc == SQLITE_OK ? SQLITE_IOERR : rc);
    return false;
}

// Copies the log of a file written outside a batch into the file, so that the file on its own holds every record
// (for anyone reading or copying it while this process keeps it open). A checkpoint that cannot run now (another
// process reading) is left to a later one.
void CopyLogIntoFile(SharedFile& s) {
    if (!s.written || s.in_batch || s.log_held) return;
    s.written = false;
    EndHeldRead(s);
    sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

// Really closes a file that no block uses (a pending batch transaction is committed first, and the log copied in).
void CloseShared(SharedFile* s) {
    EndHeldRead(*s);
    CommitBatchOf(*s);
    CopyLogIntoFile(*s);
    delete s;
    ++Cache().counters.real_closes;
}

// Takes a file out of the cache: closed now when no block uses it, else when its last block closes.
void Retire(SharedFile* s) {
    FileCache& c = Cache();
    for (auto it = c.files.begin(); it != c.files.end(); ++it)
        if (it->second == s) {
            c.files.erase(it);
            break;
        }
    if (s->blocks == 0) {
        CloseShared(s);
    } else {
        s->stale = true;
        c.stale.push_back(s);
    }
}

// Closes the least recently used idle files beyond the number the cache keeps. A file that holds the write batch's
// transaction stays open until the batch ends: closing it would commit its part of the batch alone.
void TrimIdle() {
    FileCache& c = Cache();
    if (c.files.size() <= kMaxIdleFiles) return;
    const auto closable = [](const SharedFile* f) { return f->blocks == 0 && !f->in_batch; };
    const auto idleCount =
        std::count_if(c.files.begin(), c.files.end(), [&](const auto& f) { return closable(f.second); });
    if (static_cast<std::size_t>(idleCount) <= kMaxIdleFiles) return;
    std::vector<SharedFile*> idle;
    idle.reserve(static_cast<std::size_t>(idleCount));
    for (auto& [key, file] : c.files)
        if (closable(file)) idle.push_back(file);
    std::sort(idle.begin(), idle.end(), [](const SharedFile* a, const SharedFile* b) { return a->last_use < b->last_use; });
    for (std::size_t i = 0; i + kMaxIdleFiles < idle.size(); ++i) Retire(idle[i]);
}

bool OwnerAccepted(SharedFile& s, const char* owner) {
    if (s.owner_hash.empty()) return true;
    const std::string name = owner == nullptr ? std::string() : std::string(owner);
    if (std::find(s.owners_matched.begin(), s.owners_matched.end(), name) != s.owners_matched.end()) return true;
    if (!HasOwner(owner) || OwnerHash(s.salt, owner) != s.owner_hash) return false;
    s.owners_matched.push_back(name);
    return true;
}

// True when a cached file is still the record file it was: the same file on disk with the same meta row.
// The meta row is read again only when the file itself changed (in WAL mode only a checkpoint writes it).
bool StillSame(SharedFile& s, const struct stat& st) {
    if (s.device != st.st_dev || s.inode != st.st_ino || s.meta == nullptr) return false;
    if (s.in_batch) return true;  // this process holds the file's write lock
    if (s.size == st.st_size && s.mtime.tv_sec == st.st_mtim.tv_sec && s.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return true;
    // The file was written since: the pages the connection holds may not be what the file now holds (SQLite sees
    // the commits of other connections through the log, not a file written by other means), so they are dropped
    // and every page is read again from the file, in a read transaction of its own.
    EndHeldRead(s);
    sqlite3_db_release_memory(s.db);
    Meta meta;
    if (ReadMeta(s.meta, &meta) != kBsOk) return false;
    if (meta.encoded_spec != s.encoded_spec || meta.salt != s.salt || meta.owner_hash != s.owner_hash) return false;
    s.mtime = st.st_mtim;
    s.size = st.st_size;
    return true;
}

// Fills in what a new connection knows of its file: where it is, whether it may write, the file's identity when it
// was opened, and its layout.
void Describe(SharedFile& s, const std::string& path, bool writable, const struct stat& st, const Meta& meta) {
    s.path = path;
    s.writable = writable;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.mtime = st.st_mtim;
    s.size = st.st_size;
    s.spec = meta.spec;
    s.encoded_spec = meta.encoded_spec;
    s.extent = detail::KeyExtent(meta.spec);
    s.salt = meta.salt;
    s.owner_hash = meta.owner_hash;
    s.log_held = LogHeldFor(st.st_dev, st.st_ino);
    if (s.log_held) HoldLogOf(s.db, true);
}

// Opens a connection to the record file at `path` (whose stat is `st`), not yet cached.
int OpenShared(const std::string& path, bool read_only, const struct stat& st, std::unique_ptr<SharedFile>* out) {
    auto s = std::make_unique<SharedFile>();
    Meta meta;
    bool writable = false;
    int status = OpenDatabase(path, read_only, &s->db, &meta, &s->meta, &writable, &st);
    if (status != kBsOk) return status;
    Describe(*s, path, writable, st, meta);
    TuneConnection(s->db);
    ++Cache().counters.real_opens;
    *out = std::move(s);
    return kBsOk;
}

// Puts a new connection into the cache in place of any other of the same path and kind.
SharedFile* Keep(std::unique_ptr<SharedFile> s) {
    FileCache& c = Cache();
    const std::pair<std::string, bool> key{s->path, s->writable};
    if (auto it = c.files.find(key); it != c.files.end()) Retire(it->second);
    s->last_use = ++c.clock;
    SharedFile* kept = s.release();
    c.files[key] = kept;
    return kept;
}

// The cached connection of the file at `path` that fits the use (a read-only use takes the read-write connection
// when there is one) when it was found on disk in a phase of the folder's use while the folder has been held since
// (this phase or an earlier one: kq::FolderHeldSince); else null.
SharedFile* SeenThisPhase(const std::string& path, bool read_only) {
    const std::uint64_t held_since = kq::FolderHeldSince();
    if (held_since == 0) return nullptr;
    FileCache& c = Cache();
    std::pair<std::string, bool> key{path, true};
    for (bool writable : {true, false}) {
        if (!writable && !read_only) break;
        key.second = writable;
        const auto it = c.files.find(key);
        if (it != c.files.end() && !it->second->stale && it->second->phase_seen >= held_since) return it->second;
    }
    return nullptr;
}

// A file for a new control block: the cached connection when the file on disk is still the one it opened, else a
// new connection, cached. The caller holds the cache lock.
int AcquireFile(const std::string& path, bool read_only, const char* owner, SharedFile** out) {
    SetUpOnce();
    FileCache& c = Cache();
    *out = nullptr;
    // Within a phase of the folder's use, and in the phases after it while the folder stays held, a file found to be
    // the cached one is not looked at again (see kq::BeginFolderPhase, kq::FolderHeldSince): no other process
    // replaces it meanwhile, and this process retires what it replaces.
    const std::uint64_t phase = kq::FolderPhase();
    // A new phase of the folder's use: the reads files kept open in the last one end (their files may lie idle now).
    if (phase != c.reads_phase) {
        c.reads_phase = phase;
        EndHeldReads(phase);
    }
    if (SharedFile* s = SeenThisPhase(path, read_only)) {
        if (!OwnerAccepted(*s, owner)) return kBsInvalidOwner;
        ++s->blocks;
        s->last_use = ++c.clock;
        ++c.counters.cache_hits;
        *out = s;
        return kBsOk;
    }
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        for (bool writable : {true, false})
            if (auto it = c.files.find({path, writable}); it != c.files.end()) Retire(it->second);
        return kBsFileNotFound;
    }
    if (S_ISLNK(st.st_mode)) {  // never followed (see OpenDatabase)
        t_open_errno = ELOOP;
        return kBsIoError;
    }
    if (!S_ISREG(st.st_mode)) return kBsNotARecordFile;
    for (bool writable : {true, false}) {
        if (!writable && !read_only) break;
        auto it = c.files.find({path, writable});
        if (it == c.files.end()) continue;
        SharedFile* s = it->second;
        if (!StillSame(*s, st)) {
            Retire(s);
            NoteChange();  // another file now stands at the path
            continue;
        }
        if (!OwnerAccepted(*s, owner)) return kBsInvalidOwner;
        s->phase_seen = phase;
        ++s->blocks;
        s->last_use = ++c.clock;
        ++c.counters.cache_hits;
        *out = s;
        return kBsOk;
    }
    std::unique_ptr<SharedFile> s;
    if (int status = OpenShared(path, read_only, st, &s)) return status;
    s->phase_seen = phase;
    if (!OwnerAccepted(*s, owner)) {
        CloseShared(s.release());
        return kBsInvalidOwner;
    }
    s->blocks = 1;
    *out = Keep(std::move(s));
    return kBsOk;
}

// A control block lets go of its file; the file stays open for the next block unless it is out of the cache.
void ReleaseFile(SharedFile* s) {
    FileCache& c = Cache();
    if (std::find(c.inherited.begin(), c.inherited.end(), s) != c.inherited.end()) return;
    if (--s->blocks > 0) return;
    if (s->stale) {
        c.stale.erase(std::remove(c.stale.begin(), c.stale.end(), s), c.stale.end());
        CloseShared(s);
        return;
    }
    s->last_use = ++c.clock;
    // The file's use ends with its last block: the read kept open across its gets ends too, unless the folder's
    // phase holds it (until the phase ends: a file is opened and closed many times within one).
    if (kq::FolderPhase() == 0 || s->read_phase != kq::FolderPhase()) EndHeldRead(*s);
    // The log of a file written outside a batch goes into the file when its last block closes (CopyLogIntoFile).
    // Within phases of the folder's use it waits until the file really closes: while the folder is held no other
    // process copies, restores or replaces its files (an import, which does, waits for the folder's exclusive lock),
    // and every reader reads through SQLite, which reads the log. A file written again and again in a run of many
    // clients is then copied in once, not at each write.
    if (kq::FolderPhase() == 0) CopyLogIntoFile(*s);
    TrimIdle();
}

// The cached read-write connection of a file, or null.
SharedFile* CachedWritable(const std::string& path) {
    const auto it = Cache().files.find({path, true});
    return it == Cache().files.end() ? nullptr : it->second;
}

int Report(int status, KQ_FCB* fcb, const char* source_file, int line, int report) {
    if (status != kBsOk && report == 1) _exbt_error(status, fcb, 0, source_file, line);
    return status;
}

// Reports a failure of a call that has no control block of its own.
int ReportFor(int status, int operation, const char* file_name, const char* source_file, int line, int report) {
    if (status == kBsOk || report != 1) return status;
    KQ_FCB note;
    if (file_name != nullptr) std::strncpy(note.file_name, file_name, sizeof note.file_name - 1);
    note.last_status = status;
    note.last_operation = operation;
    _exbt_error(status, &note, 0, source_file, line);
    return status;
}

int CreateNew(const std::string& folder, const std::string& path, const std::string& lower, const FileSpec& spec,
              const char* owner) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kBsFileNotFound;
    static std::atomic<unsigned> counter{0};
    const std::string tmp = folder + "/." + lower + "." + std::to_string(::getpid()) + "." +
                            std::to_string(counter.fetch_add(1)) + ".tmp";
    auto remove_tmp = [&tmp] {
        ::unlink(tmp.c_str());
        ::unlink((tmp + "-wal").c_str());
        ::unlink((tmp + "-shm").c_str());
        ::unlink((tmp + "-journal").c_str());
    };
    remove_tmp();
    // Made here, not by SQLite (which would give it 0644 whatever the folder's sharing): the new file takes the mode
    // of every file the program makes, and its log and index take the file's.
    const int made = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (made < 0) {
        const int err = errno;
        NoteWriteFailure(path, "create", std::strerror(err), err);
        return kBsIoError;
    }
    ::close(made);
    ConfigureSqliteOnce();
    InstallTestWriteLimit();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
    // The new file is synced once, whole, before it is published; SQLite need not sync it on the way.
    bool ok = rc == SQLITE_OK && Exec(db, "PRAGMA synchronous = OFF") && Exec(db, "PRAGMA journal_mode = WAL") &&
              Exec(db, "BEGIN IMMEDIATE") &&
              CreateSchema(db, spec, owner) && Exec(db, "COMMIT", &rc);
    // The log goes into the file here, where a failure is seen: a file whose log could not be copied in (a full
    // disk) would be published without its layout.
    if (ok) {
        int logged = -1, copied = -1;
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied);
        ok = rc == SQLITE_OK && logged == copied;
        if (!ok && rc == SQLITE_OK) rc = SQLITE_IOERR;
    }
    if (!ok && rc == SQLITE_OK) rc = sqlite3_errcode(db);
    if (!ok) NoteStorageFailure(path, "create", db, rc == SQLITE_OK ? SQLITE_IOERR : rc);
    if (sqlite3_close(db) != SQLITE_OK) {
        sqlite3_close_v2(db);
        ok = false;
    }
    // Only a whole file is published: synced, its log empty.
    if (ok) {
        struct stat log;
        const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && (kq::TestWriteStep(), ::fsync(fd) == 0);
        if (!ok) NoteWriteFailure(path, "create", std::strerror(errno), errno);
        if (fd >= 0) ::close(fd);
        if (ok && ::stat((tmp + "-wal").c_str(), &log) == 0 && log.st_size > 0) {
            ok = false;
            NoteWriteFailure(path, "create", "the new file's log could not be written into it");
        }
        if (!ok) rc = SQLITE_IOERR;
    }
    if (!ok) {
        remove_tmp();
        return rc == SQLITE_CANTOPEN ? kBsIoError : StatusFromSqlite(rc == SQLITE_OK ? SQLITE_IOERR : rc);
    }
    // Publish the finished file under its name; link fails when another process created it meanwhile.
    int status = kBsOk;
    kq::TestWriteStep();
    if (::link(tmp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) {
            status = kBsFileAlreadyExists;
        } else if (Exists(path)) {
            status = kBsFileAlreadyExists;
        } else if (::rename(tmp.c_str(), path.c_str()) != 0) {
            NoteWriteFailure(path, "create", std::strerror(errno), errno);
            status = kBsIoError;
        }
    }
    remove_tmp();
    return status;
}

// Creates a new record file under its own name for a caller that syncs what the store writes (see
// BeginCallerSyncedWrites), and keeps its connection open for the writes that follow: no temporary file, no link,
// no sync. The file is made empty first, so that a file someone else made meanwhile is never taken over.
int CreateInPlace(const std::string& path, const FileSpec& spec, const char* owner) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST) return kBsFileAlreadyExists;
        if (err == ENOENT) return kBsFileNotFound;  // no such folder
        NoteWriteFailure(path, "create", std::strerror(err), err);
        return kBsIoError;
    }
    ::close(fd);
    const auto remove = [&path] {
        for (const char* tail : {"", "-wal", "-shm", "-journal"}) ::unlink((path + tail).c_str());
    };
    ConfigureSqliteOnce();
    InstallTestWriteLimit();
    auto s = std::make_unique<SharedFile>();
    int rc = sqlite3_open_v2(path.c_str(), &s->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, nullptr);
    // Syncing is off before the switch to the log: the switch itself then syncs nothing either.
    bool ok = rc == SQLITE_OK && Exec(s->db, "PRAGMA synchronous = OFF", &rc) &&
              Exec(s->db, "PRAGMA journal_mode = WAL", &rc) && Exec(s->db, "BEGIN IMMEDIATE", &rc) &&
              CreateSchema(s->db, spec, owner) && Exec(s->db, "COMMIT", &rc);
    Meta meta;
    struct stat st;
    if (ok) {
        s->meta = Prepare(s->db, kMetaQuery, &rc);
        ok = s->meta != nullptr && ReadMeta(s->meta, &meta) == kBsOk && ::stat(path.c_str(), &st) == 0;
    }
    if (!ok) {
        if (rc == SQLITE_OK && s->db != nullptr) rc = sqlite3_errcode(s->db);
        NoteStorageFailure(path, "create", s->db, rc == SQLITE_OK ? SQLITE_IOERR : rc);
        s.reset();
        remove();
        return rc == SQLITE_CANTOPEN ? kBsIoError : StatusFromSqlite(rc == SQLITE_OK ? SQLITE_IOERR : rc);
    }
    WaitOnLocks(s->db);
    sqlite3_extended_result_codes(s->db, 1);
    TuneConnection(s->db);
    Describe(*s, path, true, st, meta);
    std::lock_guard lock(g_cache_mutex);
    SetUpOnce();
    ++Cache().counters.real_opens;
    s->phase_seen = kq::FolderPhase();
    Keep(std::move(s));
    TrimIdle();
    return kBsOk;
}

int Recreate(const std::string& path, const FileSpec& spec, const char* owner) {
    std::lock_guard lock(g_cache_mutex);
    if (auto it = Cache().files.find({path, false}); it != Cache().files.end()) Retire(it->second);
    SharedFile* cached = CachedWritable(path);
    if (cached != nullptr && !g_batch.active && cached->blocks == 0) {
        Retire(cached);  // really closed: the next open reads the new layout
        cached = nullptr;
    }
    SharedFile* acquired = nullptr;
    if (cached == nullptr && g_batch.active) {
        // Inside a write batch the file is emptied in the batch's transaction, so that it is emptied only if the
        // batch's writes land.
        if (int status = AcquireFile(path, false, owner, &acquired)) return status;
        cached = acquired;
    }
    if (cached != nullptr) {
        // Blocks are open on the file, or a write batch is open: the file is rebuilt through the same connection
        // (inside the batch's transaction when there is one) and keeps its place in the cache.
        SharedFile& s = *cached;
        struct Release {
            SharedFile* file;
            ~Release() {
                if (file != nullptr) ReleaseFile(file);
            }
        } release{acquired};
        if (!OwnerAccepted(s, owner)) return kBsInvalidOwner;
        EndHeldRead(s);
        int rc = SQLITE_OK;
        if (g_batch.active && !s.in_batch) {
            if (PrepareWriteStatements(s) != kBsOk || !Exec(s.db, "BEGIN IMMEDIATE", &rc))
                return StatusFromSqlite(rc == SQLITE_OK ? sqlite3_errcode(s.db) : rc);
            s.in_batch = true;
        }
        const bool own = !s.in_batch;
        bool ok = (!own || Exec(s.db, "BEGIN IMMEDIATE", &rc)) &&
                  Exec(s.db, "DROP TABLE records; DROP TABLE kq_meta;", &rc) && CreateSchema(s.db, spec, owner);
        Meta meta;
        s.FinalizeStatements();
        s.meta = Prepare(s.db, kMetaQuery, &rc);
        ok = ok && s.meta != nullptr && ReadMeta(s.meta, &meta) == kBsOk;
        if (ok && own) ok = Exec(s.db, "COMMIT", &rc);
        if (!ok) {
            if (rc == SQLITE_OK) rc = sqlite3_errcode(s.db);
            NoteStorageFailure(path, "recreate", s.db, rc == SQLITE_OK ? SQLITE_IOERR : rc);
            if (!sqlite3_get_autocommit(s.db)) Exec(s.db, "ROLLBACK");
            if (!own) {
                s.in_batch = false;
                g_batch.failed = true;
            }
            const int status = StatusFromSqlite(rc == SQLITE_OK ? SQLITE_IOERR : rc);
            if (!s.stale) {
                ++s.blocks;  // held while it leaves the cache, closed by the last release
                Retire(&s);
                ReleaseFile(&s);
            }
            return status;
        }
        s.spec = meta.spec;
        s.encoded_spec = meta.encoded_spec;
        s.extent = detail::KeyExtent(meta.spec);
        s.salt = meta.salt;
        s.owner_hash = meta.owner_hash;
        s.owners_matched.clear();
        return kBsOk;
    }
    sqlite3* db = nullptr;
    Meta meta;
    int status = OpenDatabase(path, false, &db, &meta);
    if (status != kBsOk) return status;
    if (!OwnerMatches(meta, owner)) {
        CloseConnection(db);
        return kBsInvalidOwner;
    }
    int rc = SQLITE_OK;
    const bool ok = Exec(db, "BEGIN IMMEDIATE", &rc) && Exec(db, "DROP TABLE records; DROP TABLE kq_meta;", &rc) &&
                    CreateSchema(db, spec, owner) && Exec(db, "COMMIT", &rc);
    if (!ok) {
        if (rc == SQLITE_OK) rc = sqlite3_errcode(db);
        NoteStorageFailure(path, "recreate", db, rc == SQLITE_OK ? SQLITE_IOERR : rc);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        status = StatusFromSqlite(rc == SQLITE_OK ? SQLITE_IOERR : rc);
    }
    CloseConnection(db);
    return status;
}

// SQLite's quick check of an open database: kBsOk when its pages pass, else the status with *reason.
int QuickCheck(sqlite3* db, std::string* reason) {
    int result = kBsOk;
    sqlite3_stmt* stmt = Prepare(db, "PRAGMA quick_check(1)");
    const int rc = stmt == nullptr ? sqlite3_errcode(db) : Step(stmt);
    if (rc != SQLITE_ROW) {
        result = StatusFromSqlite(rc) == kBsOk ? kBsIoError : StatusFromSqlite(rc);
        const int err = sqlite3_system_errno(db);
        if (result != kBsNotARecordFile && err != 0) {
            t_open_errno = err;
            *reason = std::string("cannot be read: ") + std::strerror(err);
        } else {
            *reason = std::string("damaged: ") + sqlite3_errstr(rc);
        }
    } else if (const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
               text == nullptr || std::strcmp(text, "ok") != 0) {
        *reason = std::string("damaged: ") + (text == nullptr ? "unreadable pages" : text);
        result = kBsNotARecordFile;
    }
    sqlite3_finalize(stmt);
    return result;
}

}  // namespace

std::string RecordFilePath(const char* folder, const char* file_name) {
    const std::string_view dir =
        folder == nullptr || *folder == '\0' ? std::string_view(".") : std::string_view(folder);
    const std::string_view name = file_name == nullptr ? std::string_view() : std::string_view(file_name);
    std::string path(dir.size() + 1 + name.size(), '/');
    std::memcpy(path.data(), dir.data(), dir.size());
    char* out = path.data() + dir.size() + 1;
    for (const char c : name) *out++ = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return path;
}

int CheckRecordFile(const std::string& path, std::string* reason, int* system_error) {
    int ignored = 0;
    int& err = system_error != nullptr ? *system_error : ignored;
    err = 0;
    t_open_errno = 0;
    t_open_reason.clear();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        err = errno;
        *reason = std::strerror(err);
        return err == ENOENT ? kBsFileNotFound : kBsIoError;
    }
    if (S_ISLNK(st.st_mode)) {
        err = ELOOP;
        *reason = "it is a link, and a record file is never reached through one";
        return kBsIoError;
    }
    if (!S_ISREG(st.st_mode)) {
        *reason = "not a file";
        return kBsNotARecordFile;
    }
    if (::access(path.c_str(), R_OK) != 0) {
        err = errno;
        *reason = std::string("cannot be read: ") + std::strerror(err);
        return kBsIoError;
    }
    // The check runs on the connection this process keeps for the file when the file on disk is still the one that
    // connection opened, unchanged since. A file this process has not opened is checked on a new connection, which
    // the cache keeps when the file passes (the next open of the file then costs a lookup); any other file on a
    // connection of the check's own. A file that fails is never kept open.
    std::lock_guard lock(g_cache_mutex);
    SetUpOnce();
    FileCache& c = Cache();
    bool cached = false;
    for (bool writable : {true, false}) {
        const auto it = c.files.find({path, writable});
        if (it == c.files.end()) continue;
        cached = true;
        SharedFile& s = *it->second;
        if (s.in_batch || s.stale || s.device != st.st_dev || s.inode != st.st_ino || s.size != st.st_size ||
            s.mtime.tv_sec != st.st_mtim.tv_sec || s.mtime.tv_nsec != st.st_mtim.tv_nsec)
            continue;
        KeepReading(s);
        const int result = QuickCheck(s.db, reason);
        if (result == kBsIoError) err = t_open_errno;
        if (result != kBsOk && s.blocks == 0) Retire(&s);
        return result;
    }
    std::unique_ptr<SharedFile> fresh;
    const int status = OpenShared(path, true, st, &fresh);
    if (status != kBsOk) {
        err = t_open_errno;
        *reason = status == kBsNotARecordFile ? "not a record file (damaged or foreign)"
                  : err != 0 || !t_open_reason.empty() ? std::string("cannot be opened: ") + OpenFailureReason(path)
                                                       : std::string("cannot be opened: ") + StatusText(status);
        return status == kBsFileNotFound ? kBsIoError : status;
    }
    // Within a phase the check reads in the transaction the file's gets then go on with (see KeepReading); it ends
    // with the phase, or when the file is not kept.
    if (kq::FolderPhase() != 0 && !cached) KeepReading(*fresh);
    const int result = QuickCheck(fresh->db, reason);
    if (result == kBsIoError) err = t_open_errno;
    if (result != kBsOk || cached) {
        CloseShared(fresh.release());
        return result;
    }
    Keep(std::move(fresh))->phase_seen = kq::FolderPhase();
    TrimIdle();
    return kBsOk;
}

const char* StatusText(int status) {
    switch (status) {
        case kBsOk: return "no error";
        case kBsInvalidOperation: return "invalid operation";
        case kBsIoError: return "input/output error";
        case kBsFileNotOpen: return "file not open";
        case kBsKeyNotFound: return "key value not found";
        case kBsDuplicateKey: return "duplicate key value";
        case kBsInvalidKeyNumber: return "invalid key number";
        case kBsDifferentKeyNumber: return "different key number";
        case kBsInvalidPositioning: return "invalid positioning";
        case kBsEndOfFile: return "end of file";
        case kBsModifiableKeyChanged: return "modifiable key value changed";
        case kBsInvalidFileName: return "invalid file name";
        case kBsFileNotFound: return "file not found";
        case kBsRecordManagerInactive: return "record manager inactive";
        case kBsKeyBufferTooShort: return "key buffer length wrong";
        case kBsDataBufferLength: return "data buffer length wrong";
        case kBsWriteProtected: return "file opened read-only";
        case kBsBadKeySpec: return "invalid key specification";
        case kBsNotARecordFile: return "not a record file";
        case kBsInvalidOwner: return "invalid owner";
        case kBsFileAlreadyExists: return "file already exists";
        case kBsConflict: return "record changed by another user";
        case kBsBusy: return "file locked";
        default: return "unknown status";
    }
}

FileCounters Counters() {
    std::lock_guard lock(g_cache_mutex);
    FileCounters counters = Cache().counters;
    counters.missing_remembered = g_missing_remembered.load();
    return counters;
}

OperationCounters Operations() {
    std::lock_guard lock(g_cache_mutex);
    return g_operations;
}

std::uint64_t FolderReads() { return g_folder_reads.load(); }

std::vector<std::string> FolderFileNames(const std::string& folder) {
    std::vector<std::string> names;
    const auto keep = [&names](const std::string& name) {
        if (name != "." && name != "..") names.push_back(name);
    };
    const std::string dir = FolderOf(folder.c_str());
    if (kq::FolderPhase() != 0) {
        std::lock_guard lock(g_missing_mutex);
        FolderNames* listing = nullptr;
        if (ListFolderOnce(dir, kq::FolderPhase(), &listing)) {
            for (const auto& [lower, name] : listing->names) keep(name);
            return names;
        }
    }
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) keep(e->d_name);
        ::closedir(d);
    }
    return names;
}

namespace {

// The process id of a temporary file CreateNew names ".NAME.PID.N.tmp" (or one of SQLite's files beside it); 0 for
// any other name.
pid_t CreationFileOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    std::string base = name;
    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        const std::string c = companion;
        if (base.size() > c.size() && base.compare(base.size() - c.size(), c.size(), c) == 0) {
            base.resize(base.size() - c.size());
            break;
        }
    }
    const std::string tmp = ".tmp";
    if (base.size() <= tmp.size() || base.compare(base.size() - tmp.size(), tmp.size(), tmp) != 0) return 0;
    base.resize(base.size() - tmp.size());
    const std::size_t counterDot = base.rfind('.');
    if (counterDot == std::string::npos || counterDot == 0) return 0;
    const std::size_t pidDot = base.rfind('.', counterDot - 1);
    if (pidDot == std::string::npos || pidDot <= 1) return 0;
    const std::string counter = base.substr(counterDot + 1);
    const std::string pid = base.substr(pidDot + 1, counterDot - pidDot - 1);
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.size() <= 10 && std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (!digits(counter) || !digits(pid)) return 0;
    const long value = std::strtol(pid.c_str(), nullptr, 10);
    return value > 0 && value <= 0x7fffffffL ? static_cast<pid_t>(value) : 0;
}

}  // namespace

std::vector<std::string> RemoveLeftCreationFiles(const std::string& folder) {
    std::vector<std::string> removed;
    const std::string dir = FolderOf(folder.c_str());
    // Within a phase the folder's names as read once for it: a file a killed command left was there before.
    for (const std::string& name : FolderFileNames(folder)) {
        const pid_t owner = CreationFileOwner(name);
        // A file of a process still running (or of this one) is its own, being made.
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        if (::unlink((dir + "/" + name).c_str()) == 0) removed.push_back(name);
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

namespace {

// Where SQLite's connections lock a record file (the pending and reserved bytes, then the range of shared locks) and
// its shared index (the eight lock bytes, then the dead-man's switch).
constexpr off_t kFileLocksStart = 0x40000000, kFileLocksLength = 2 + 510;
constexpr off_t kIndexLocksStart = 120, kIndexLocksLength = 9;

// Whether another process holds a lock on bytes [start, start + length) of the file open at `fd` (any lock: looked at
// as a write lock would be; this process's own are not seen). A look that fails is taken as a lock held.
bool LockedElsewhere(int fd, off_t start, off_t length) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// A descriptor closed as it goes out of scope.
struct HeldDescriptor {
    int fd = -1;
    HeldDescriptor() = default;
    explicit HeldDescriptor(int opened) : fd(opened) {}
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;
    ~HeldDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The files this process holds a descriptor of (a connection's, in the record store's cache or not), by device and
// inode; none when they cannot be listed. An index among them is never opened and closed beside its connection:
// the close would drop every lock this process holds on it, the connection's hold on the index among them, and the
// next process to open the file would take the index for one nobody has and start it afresh under the connection.
using HeldFiles = std::optional<std::set<std::pair<dev_t, ino_t>>>;

HeldFiles FilesHeldHere() {
    DIR* fds = ::opendir("/proc/self/fd");
    if (fds == nullptr) return std::nullopt;
    std::set<std::pair<dev_t, ino_t>> held;
    while (const dirent* e = ::readdir(fds)) {
        struct stat open;
        if (e->d_name[0] != '.' && ::fstatat(::dirfd(fds), e->d_name, &open, 0) == 0)
            held.emplace(open.st_dev, open.st_ino);
    }
    ::closedir(fds);
    return held;
}

// Whether the file at `path` is among `held` (not known: taken as held).
bool HeldHere(const HeldFiles& held, const std::string& path) {
    struct stat file;
    if (::stat(path.c_str(), &file) != 0) return false;
    return !held || held->count({file.st_dev, file.st_ino}) != 0;
}

// Opens the record file at `path` (named `base` in its folder, whose names are `names`) read-write and closes it, as
// a writer would: the close of the last connection puts what its log holds into the file and removes the log and
// the index (read-only, it may not; another process with the file open keeps them). Adds to `removed` those of its
// "-wal" and "-shm" that were left and are gone; false when the file is not a regular file or nothing was left.
// Only what no connection has is left: every connection holds a shared lock on the file from before it makes the
// log and the index until after its close removes them (and a lock on the index's dead-man's switch meanwhile). The
// file, its log and its index are opened first and held open until the close here, so that each lock is looked at on
// the very file that was there (one removed meanwhile cannot have its inode taken by another's new log); where no
// other process holds a lock on them, the log and the index those descriptors hold were left by a connection that
// was not closed, whoever's close removes them. A log that does not hold what `withFigures` asks (figures, or none)
// is left for the other clean-up. A file among `held` (this process's own) is left alone: a descriptor of it opened
// and closed here would drop this process's locks on it.
bool OpenAndCloseLeftFile(const std::string& path, const std::string& base, const std::vector<std::string>& names,
                          const HeldFiles& held, bool withFigures, std::vector<std::string>* removed) {
    const char* const tails[] = {"-wal", "-shm"};
    for (const char* tail : {"", "-wal", "-shm"})
        if (HeldHere(held, path + tail)) return false;
    const HeldDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st;
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    HeldDescriptor left[2];
    for (int i = 0; i < 2; ++i) {
        const int fd = ::open((path + tails[i]).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !held || held->count({st.st_dev, st.st_ino}) != 0 ||
            (i == 0 && (st.st_size > 0) != withFigures)) {
            ::close(fd);
            return false;
        }
        left[i].fd = fd;
    }
    if (left[0].fd < 0 && left[1].fd < 0) return false;
    // Another process's connection has the file: its log and index are its own.
    if (LockedElsewhere(file.fd, kFileLocksStart, kFileLocksLength) ||
        (left[1].fd >= 0 && LockedElsewhere(left[1].fd, kIndexLocksStart, kIndexLocksLength)))
        return false;
    // A connection's close removes its log and index before it lets go of its lock on the file: one of them already
    // removed when no lock is left was its owner's, closed between the open above and the look at the locks, and not
    // left by anyone.
    bool linked[2] = {false, false};
    for (int i = 0; i < 2; ++i)
        linked[i] = left[i].fd >= 0 && ::fstat(left[i].fd, &st) == 0 && st.st_nlink > 0;
    if (!linked[0] && !linked[1]) return false;
    ConfigureSqliteOnce();
    InstallTestWriteLimit();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, StoreVfs()) == SQLITE_OK) {
        WaitOnLocks(db);
        (void)Exec(db, "PRAGMA schema_version");
    }
    CloseConnection(db);
    // The descriptors go only now: closed while the connection was open, they would have dropped its locks.
    for (int i = 0; i < 2; ++i)
        if (linked[i] && ::fstat(left[i].fd, &st) == 0 && st.st_nlink == 0 &&
            std::find(names.begin(), names.end(), base + tails[i]) != names.end())
            removed->push_back(base + tails[i]);
    return true;
}

}  // namespace

std::vector<std::string> RemoveEmptyLogsLeftBeside(const std::string& folder) {
    std::vector<std::string> removed;
    const std::string dir = FolderOf(folder.c_str());
    const std::vector<std::string> names = FolderFileNames(folder);
    // The record files with a log or an index beside them, and whether those are what a full disk or a stopped
    // process leaves: a log with nothing in it, and an index (smaller than the one region any connection that reads
    // the file maps where SQLite could not grow it on a full disk; whole where the process was killed). A file that
    // another process has open keeps them: the close below removes them only where no other connection is left.
    std::map<std::string, bool> beside;
    for (const std::string& name : names) {
        if (name.size() <= 8 || name[0] == '.') continue;
        const std::string tail = name.substr(name.size() - 4);
        if (tail != "-wal" && tail != "-shm") continue;
        const std::string base = name.substr(0, name.size() - 4);
        if (base.size() < 5 || Lower(base.substr(base.size() - 4)) != ".kql") continue;
        struct stat st;
        const bool left = ::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          (tail != "-wal" || st.st_size == 0);
        const auto it = beside.find(base);
        beside[base] = (it == beside.end() || it->second) && left;
    }
    // A file this process has open has its log and index beside it for its own connection.
    const auto openHere = [](const std::string& path) {
        std::lock_guard lock(g_cache_mutex);
        for (const auto& [key, file] : Cache().files)
            if (key.first == path) return true;
        for (const SharedFile* file : Cache().stale)
            if (file->path == path) return true;
        return false;
    };
    // This process's descriptors, listed once and only when a file has something beside it to look at.
    std::optional<HeldFiles> held;
    for (const auto& [base, empty] : beside) {
        if (!empty) continue;  // a log with content is the file's own business (PutInLogsLeftBeside)
        if (openHere(dir + "/" + base)) continue;
        if (!held) held = FilesHeldHere();
        static_cast<void>(OpenAndCloseLeftFile(dir + "/" + base, base, names, *held, false, &removed));
    }
    return removed;
}

std::vector<std::string> PutInLogsLeftBeside(const std::string& folder) {
    std::vector<std::string> put;
    const std::string dir = FolderOf(folder.c_str());
    const std::vector<std::string> names = FolderFileNames(folder);
    std::optional<HeldFiles> held;  // listed once, when a log with figures is found
    for (const std::string& name : names) {
        if (name.size() <= 8 || name[0] == '.' || name.compare(name.size() - 4, 4, "-wal") != 0) continue;
        const std::string base = name.substr(0, name.size() - 4);
        if (base.size() < 5 || Lower(base.substr(base.size() - 4)) != ".kql") continue;
        struct stat st;
        if (::stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
        if (!held) held = FilesHeldHere();
        std::vector<std::string> gone;
        if (OpenAndCloseLeftFile(dir + "/" + base, base, names, *held, true, &gone) &&
            std::find(gone.begin(), gone.end(), name) != gone.end())
            put.push_back(name);
    }
    return put;
}

int OpenFileCount() {
    std::lock_guard lock(g_cache_mutex);
    return int(Cache().files.size() + Cache().stale.size());
}

void CloseIdleFiles() {
    {
        std::lock_guard lock(g_cache_mutex);
        std::vector<SharedFile*> idle;
        for (auto& [key, file] : Cache().files)
            if (file->blocks == 0) idle.push_back(file);
        // One turn for all of them (each close would otherwise take its own).
        std::optional<CloseTurn> turn;
        if (!idle.empty()) turn.emplace();
        for (SharedFile* file : idle) Retire(file);
    }
    ForgetAllMissing();
    ForgetValuesReadOnce();
}

void CloseAllFiles() {
    {
        std::lock_guard lock(g_cache_mutex);
        if (g_batch.active) (void)EndWriteBatch(false);
        std::vector<SharedFile*> all;
        for (auto& [key, file] : Cache().files) all.push_back(file);
        std::optional<CloseTurn> turn;  // one turn for all of them
        if (!all.empty()) turn.emplace();
        for (SharedFile* file : all) Retire(file);
    }
    ForgetAllMissing();
    ForgetValuesReadOnce();
}

namespace {
// Every connection this process holds, cached or out of the cache and waiting for its last block. Under
// g_cache_mutex.
std::vector<SharedFile*> EveryOpenFile() {
    FileCache& c = Cache();
    std::vector<SharedFile*> files;
    for (auto& [key, file] : c.files) files.push_back(file);
    files.insert(files.end(), c.stale.begin(), c.stale.end());
    return files;
}
}  // namespace

int BeginWriteBatch() {
    std::lock_guard lock(g_cache_mutex);
    if (g_batch.active) return kBsInvalidOperation;
    g_batch = Batch{};
    g_batch.active = true;
    return kBsOk;
}

int EndWriteBatch(bool commit) {
    std::lock_guard lock(g_cache_mutex);
    if (!g_batch.active) return kBsInvalidOperation;
    const std::vector<SharedFile*> files = EveryOpenFile();
    for (SharedFile* file : files) {
        if (!file->in_batch) continue;
        if (commit && !g_batch.failed) {
            CommitBatchOf(*file);
        } else {
            file->in_batch = false;
            if (file->session != nullptr) {
                sqlite3session_delete(file->session);
                file->session = nullptr;
            }
            if (!sqlite3_get_autocommit(file->db)) Exec(file->db, "ROLLBACK");
        }
    }
    const int status = g_batch.failed ? (g_batch.failed_status != kBsOk ? g_batch.failed_status : kBsIoError) : kBsOk;
    g_batch = Batch{};
    NoteChange();  // what the batch wrote is now committed, or gone
    return commit ? status : kBsOk;
}

namespace {

constexpr char kJournalMagic[] = "CTAX-WRITE-JOURNAL 1\n";
constexpr char kJournalEnd[] = "END\n";

void PutU64(std::string* out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
bool GetU64(const std::string& in, std::size_t* at, std::uint64_t* v) {
    if (*at + 8 > in.size()) return false;
    *v = 0;
    for (int i = 0; i < 8; ++i) *v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[*at + i])) << (8 * i);
    *at += 8;
    return true;
}
std::uint64_t Fnv(const std::string& data, std::size_t length) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(data[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Tests stop a journaled commit at a step as a kill would (CTAX_TEST_STOP_AT_COMMIT_STEP=N): 1 with the journal
// half written, 2 with the journal whole and no file committed, 2+K with K files committed, and with every file
// committed and the journal still there. CTAX_TEST_HOLD_COMMIT=FILE holds the commit before its journal is written:
// FILE is made, and the commit goes on once it is removed.
void TestStopAt(int step) {
    const char* wanted = std::getenv("CTAX_TEST_STOP_AT_COMMIT_STEP");
    if (wanted != nullptr && std::atoi(wanted) == step) ::raise(SIGKILL);
}
void TestHoldCommit() {
    const char* hold = std::getenv("CTAX_TEST_HOLD_COMMIT");
    if (hold == nullptr || hold[0] == '\0') return;
    if (FILE* f = std::fopen(hold, "w")) std::fclose(f);
    for (int i = 0; i < 6000 && ::access(hold, F_OK) == 0; ++i) ::usleep(10000);
}

bool WriteWhole(int fd, const char* data, std::size_t size) {
    kq::TestWriteStep();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    kq::TestWriteStep();
    const bool ok = ::fsync(dir) == 0;
    ::close(dir);
    return ok;
}

// Writes the journal whole under a temporary name, synced, and puts it in place.
// Nothing of it is written through a link planted at either name (errno ELOOP).
bool WriteJournal(const std::string& journal, const std::string& body) {
    const std::string temporary = journal + ".new";
    struct stat st {};
    if (::lstat(journal.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    // Opened as every file of the data folder is made: a FIFO or a socket planted at the temporary's name is never
    // waited on (refused, errno kq::kNotAFile), a link never followed. One a killed commit left is written afresh.
    const int fd = kq::OpenInDataFolder(temporary, O_CREAT | O_WRONLY, 0666);
    if (fd < 0) return false;
    bool ok = ::ftruncate(fd, 0) == 0 && WriteWhole(fd, body.data(), body.size() / 2);
    if (ok) TestStopAt(1);
    ok = ok && WriteWhole(fd, body.data() + body.size() / 2, body.size() - body.size() / 2) &&
         (kq::TestWriteStep(), ::fsync(fd) == 0);
    ok = ::close(fd) == 0 && ok;
    ok = ok && kq::RenameInDataFolder(temporary, journal) && SyncFolderOf(journal);
    if (!ok) {
        const int err = errno;
        ::unlink(temporary.c_str());
        errno = err;
    }
    return ok;
}

int OmitConflicts(void*, int, sqlite3_changeset_iter*) { return SQLITE_CHANGESET_OMIT; }

// Whether `path` (as a write journal names it) is a record file of the data folder's own: a regular file whose name
// ends ".kql", inside the data folder by a path without "..", no link at its name nor among the folders on its way.
// False with why not.
bool IsOwnRecordFile(const std::string& path, std::string* why) {
    namespace fs = std::filesystem;
    const std::string shown = "\"" + kq::Quoted(path) + "\"";
    std::error_code ec;
    const fs::path given(path);
    for (const fs::path& part : given)
        if (part == "..") {
            *why = shown + " leaves the data folder (..)";
            return false;
        }
    const fs::path base = fs::absolute(kq::GetDataFolder(), ec).lexically_normal();
    const fs::path target = fs::absolute(given, ec).lexically_normal();
    fs::path below = ec ? fs::path() : target.lexically_relative(base);
    if (below.empty() || below == "." || *below.begin() == ".." || below.is_absolute()) {
        *why = shown + " is not a file of the data folder";
        return false;
    }
    const std::string name = target.filename().string();
    if (name.size() < 5 || Lower(name.substr(name.size() - 4)) != ".kql") {
        *why = shown + " is not a record file";
        return false;
    }
    if (const std::string link = kq::LinkInDataFolder(target.string()); !link.empty()) {
        *why = link + " is a link";
        return false;
    }
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        *why = shown + " is not a record file there";
        return false;
    }
    return true;
}

}  // namespace

int BeginJournaledWriteBatch() {
    std::lock_guard lock(g_cache_mutex);
    const int status = BeginWriteBatch();
    if (status == kBsOk) g_batch.journaled = true;
    return status;
}

int EndJournaledWriteBatch(bool commit, const std::string& journal) {
    std::lock_guard lock(g_cache_mutex);
    if (!g_batch.active) return kBsInvalidOperation;
    if (!commit || g_batch.failed) {
        const int failed = g_batch.failed ? (g_batch.failed_status != kBsOk ? g_batch.failed_status : kBsIoError) : kBsOk;
        static_cast<void>(EndWriteBatch(false));  // rolling back answers nothing to report
        return commit ? failed : kBsOk;
    }
    FileCache& c = Cache();
    std::vector<SharedFile*> files;
    for (auto& [key, file] : c.files)
        if (file->in_batch) files.push_back(file);
    for (SharedFile* file : c.stale)
        if (file->in_batch) files.push_back(file);
    // What the batch changed in each file, before any commits: the journal lets a later process finish the commit.
    TestHoldCommit();
    std::string body(kJournalMagic);
    for (SharedFile* file : files) {
        int size = 0;
        void* changes = nullptr;
        if (file->session == nullptr || sqlite3session_changeset(file->session, &size, &changes) != SQLITE_OK) {
            NoteWriteFailure(file->path, "commit", "the batch's changes could not be recorded for its journal");
            static_cast<void>(EndWriteBatch(false));  // rolled back: nothing was committed
            return kBsIoError;
        }
        PutU64(&body, file->path.size());
        body += file->path;
        PutU64(&body, static_cast<std::uint64_t>(size));
        body.append(static_cast<const char*>(changes), static_cast<std::size_t>(size));
        sqlite3_free(changes);
    }
    body += kJournalEnd;
    PutU64(&body, Fnv(body, body.size()));
    if (!WriteJournal(journal, body)) {
        const int err = errno != 0 ? errno : EIO;
        const std::string link = err == ELOOP ? WriteJournalLink(journal) : std::string();
        // What stands at the journal's name (or its temporary's) that is not a file is no journal this program wrote:
        // named, never written over, and nothing of the batch kept.
        std::string planted, kind;
        for (const std::string& name : {journal, journal + ".new"})
            if (const char* what = kq::NotAFileKind(name); planted.empty() && what != nullptr && link.empty()) {
                planted = name;
                kind = what;
            }
        if (!planted.empty())
            NoteWriteFailure(planted, "create",
                             "it is " + kind + ", not a journal this program wrote: nothing is written over it "
                             "(remove it)", err);
        else
            NoteWriteFailure(link.empty() ? journal : link, "create",
                             link.empty() ? std::string(std::strerror(err)) : std::string("it ") + kq::kLinkRefused, err);
        static_cast<void>(EndWriteBatch(false));  // rolled back: nothing was committed
        return kBsIoError;
    }
    TestStopAt(2);
    int step = 2;
    for (SharedFile* file : files) {
        CommitBatchOf(*file);
        TestStopAt(++step);
    }
    const int status = g_batch.failed ? (g_batch.failed_status != kBsOk ? g_batch.failed_status : kBsIoError) : kBsOk;
    g_batch = Batch{};
    NoteChange();
    // A file that could not commit keeps the journal: the next process that replays it puts the rest in.
    if (status == kBsOk) {
        TestStopAt(++step);
        kq::TestWriteStep();
        ::unlink(journal.c_str());
        (void)SyncFolderOf(journal);  // the journal's removal is only tidiness once every file has committed
    }
    return status;
}

std::string WriteJournalLink(const std::string& journal) {
    for (const std::string& name : {journal, journal + ".new"}) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return name;
    }
    return {};
}

bool WriteJournalLeft(const std::string& journal) {
    const int fd = kq::OpenToReadInDataFolder(journal);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::string WriteJournalLinkText(const std::string& link) {
    return link + " is a link, not a journal: nothing is read through it (remove it)";
}

JournalReplay ReplayWriteJournal(const std::string& journal, std::string* reason) {
    // A journal is what a commit makes: a link in its place (or in that of its temporary) is no commit's, and
    // nothing is read, finished or removed through it.
    const std::string link = WriteJournalLink(journal);
    if (!link.empty()) {
        *reason = WriteJournalLinkText(link);
        return JournalReplay::Refused;
    }
    // Nor is anything other than a regular file at either name (a FIFO, a socket, a device, a folder): it is named
    // and left, never waited on, and nothing is said of a save stopped.
    for (const std::string& name : {journal, journal + ".new"})
        if (const char* kind = kq::NotAFileKind(name); kind != nullptr) {
            *reason = name + " is " + kind + ", not a journal: nothing is read from it (remove it)";
            return JournalReplay::Refused;
        }
    // A journal never put in place: nothing of its batch was committed.
    const bool partial = ::unlink((journal + ".new").c_str()) == 0;
    std::string body;
    {
        struct stat st {};
        if (::lstat(journal.c_str(), &st) != 0 && errno == ENOENT)
            return partial ? JournalReplay::Undone : JournalReplay::None;
        // A journal holds one batch's changes: one larger than a record store's files could be is no commit's.
        if (!kq::ReadDataFolderFile(journal, std::size_t{1} << 32, &body, reason)) return JournalReplay::Refused;
    }
    const std::size_t magic = sizeof kJournalMagic - 1, end = sizeof kJournalEnd - 1;
    std::size_t at = magic;
    std::uint64_t sum = 0;
    std::size_t sumAt = body.size() >= 8 ? body.size() - 8 : 0;
    const bool whole = body.size() >= magic + end + 8 && body.compare(0, magic, kJournalMagic) == 0 &&
                       body.compare(sumAt - end, end, kJournalEnd) == 0 && GetU64(body, &sumAt, &sum) &&
                       sum == Fnv(body, body.size() - 8);
    if (!whole) {
        // Put in place only once whole: a journal cut short was never the commit's (a damaged copy); nothing to put in.
        ::unlink(journal.c_str());
        return JournalReplay::Undone;
    }
    const std::size_t stop = body.size() - 8 - end;
    std::vector<std::pair<std::string, std::string>> entries;
    const auto malformed = [&](const std::string& why) {
        *reason = journal + " is not a journal this program wrote (" + why + "): nothing of it is put in (remove it)";
        return JournalReplay::Refused;
    };
    while (at < stop) {
        // Each length is held to what is left of the journal (never `at + length`, which a length near 2^64 wraps).
        std::uint64_t length = 0;
        if (!GetU64(body, &at, &length) || at > stop || length > stop - at) return malformed("a length runs past its end");
        std::string path = body.substr(at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
        if (!GetU64(body, &at, &length) || at > stop || length > stop - at) return malformed("a length runs past its end");
        // A journal puts changes into the data folder's own record files only: a path elsewhere, through a link, or
        // to any other file (whatever SQLite file the user may write) is refused, and nothing of the journal is put in.
        std::string why;
        if (!IsOwnRecordFile(path, &why)) return malformed(why);
        entries.emplace_back(std::move(path), body.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    {
        // The store's own connections see the files afresh afterwards.
        std::lock_guard lock(g_cache_mutex);
        CloseIdleFiles();
    }
    for (auto& [path, changes] : entries) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db, 10000);
            rc = Exec(db, "BEGIN IMMEDIATE") ? SQLITE_OK : sqlite3_errcode(db);
        }
        if (rc == SQLITE_OK)
            rc = sqlite3changeset_apply(db, static_cast<int>(changes.size()), changes.data(), nullptr, &OmitConflicts,
                                        nullptr);
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT") ? SQLITE_OK : sqlite3_errcode(db);
        if (rc != SQLITE_OK) {
            *reason = path + ": " + (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            if (db != nullptr && !sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
            CloseConnection(db);
            return JournalReplay::Failed;  // the journal stays for the next try
        }
        CloseConnection(db);
    }
    NoteChange();
    ::unlink(journal.c_str());
    (void)SyncFolderOf(journal);
    return JournalReplay::Finished;
}

std::uint64_t WriteGeneration() { return g_write_generation.load(std::memory_order_relaxed); }

std::uint64_t FileWriteGeneration(std::string_view file_name) {
    const std::string name = Lower(file_name);
    std::lock_guard lock(g_file_generations_mutex);
    const auto it = FileGenerations().find(name);
    return it == FileGenerations().end() ? g_any_file_generation : std::max(g_any_file_generation, it->second);
}

void BeginValuesReadOnce() {
    g_read_once_epoch.fetch_add(1, std::memory_order_relaxed);
    g_read_once_open.store(true, std::memory_order_relaxed);
}

void ForgetValuesReadOnce() {
    g_read_once_epoch.fetch_add(1, std::memory_order_relaxed);
    g_read_once_open.store(false, std::memory_order_relaxed);
}

std::uint64_t ValuesReadOnceEpoch() {
    if (!g_read_once_open.load(std::memory_order_relaxed)) return 0;
    // Values read in another data folder are not this folder's.
    static std::mutex mutex;
    static std::string folder;
    const std::string now = kq::GetDataFolder();
    std::lock_guard lock(mutex);
    if (now != folder) {
        folder = now;
        g_read_once_epoch.fetch_add(1, std::memory_order_relaxed);
    }
    return g_read_once_epoch.load(std::memory_order_relaxed);
}

GetsAskedOnce::GetsAskedOnce() { g_gets_asked_once.fetch_add(1, std::memory_order_relaxed); }
GetsAskedOnce::~GetsAskedOnce() { g_gets_asked_once.fetch_sub(1, std::memory_order_relaxed); }

bool InWriteBatch() {
    std::lock_guard lock(g_cache_mutex);
    return g_batch.active;
}

namespace {
// Sets every connection this process holds to sync its commits or not.
void SetCallerSynced(bool on) {
    std::lock_guard lock(g_cache_mutex);
    if (on && !g_caller_synced) ++g_caller_synced_spans;
    g_caller_synced = on;
    const std::vector<SharedFile*> files = EveryOpenFile();
    for (SharedFile* file : files) {
        EndHeldRead(*file);
        Exec(file->db, on ? "PRAGMA synchronous = OFF" : "PRAGMA synchronous = NORMAL");
    }
}
}  // namespace

CreateUnderOwnNames::CreateUnderOwnNames(std::string folder) : folder_(FolderOf(folder.c_str())) {
    std::lock_guard lock(g_own_names_mutex);
    OwnNameFolders().insert(folder_);
}

CreateUnderOwnNames::~CreateUnderOwnNames() {
    std::lock_guard lock(g_own_names_mutex);
    OwnNameFolders().erase(folder_);
}

void BeginCallerSyncedWrites() { SetCallerSynced(true); }
void EndCallerSyncedWrites() { SetCallerSynced(false); }
bool CallerSyncedWrites() { return g_caller_synced; }

namespace {
// Sets every connection this process holds on a file whose log is held (or on every file: `every`) to hold it, or
// every connection that holds one to let it go (`on` false).
void ApplyHeldLogs(bool on, bool every) {
    std::lock_guard lock(g_cache_mutex);
    const std::vector<SharedFile*> files = EveryOpenFile();
    for (SharedFile* file : files) {
        const bool held = on && (every || LogHeldFor(file->device, file->inode));
        if (held == file->log_held) continue;
        file->log_held = held;
        HoldLogOf(file->db, held);
    }
}
}  // namespace

void HoldLogs(const std::vector<std::string>& paths) {
    {
        std::lock_guard lock(g_held_mutex);
        for (const std::string& path : paths) {
            struct stat st;
            if (::stat(path.c_str(), &st) == 0) g_held_logs.insert({st.st_dev, st.st_ino});
        }
        g_any_log_held = g_hold_every_log || !g_held_logs.empty();
    }
    ApplyHeldLogs(true, false);
}

void HoldEveryLog() {
    g_hold_every_log = true;
    g_any_log_held = true;
    ApplyHeldLogs(true, true);
}

void ReleaseLogs() {
    {
        std::lock_guard lock(g_held_mutex);
        g_held_logs.clear();
        g_hold_every_log = false;
        g_any_log_held = false;
    }
    ApplyHeldLogs(false, false);
}

bool CopyLogsInAndClose(const std::function<bool()>& sync, std::string* reason) {
    bool ok = true;
    {
        std::lock_guard lock(g_cache_mutex);
        if (g_batch.active) static_cast<void>(EndWriteBatch(false));
        const std::vector<SharedFile*> files = EveryOpenFile();
        for (SharedFile* file : files) {
            EndHeldRead(*file);
            if (file->wal == SharedFile::Wal::kNo) continue;
            int rc = SQLITE_OK;
            int logged = -1, copied = -1;
            if (!Exec(file->db, "PRAGMA synchronous = OFF", &rc) && rc == SQLITE_OK) rc = SQLITE_ERROR;
            if (rc == SQLITE_OK)
                rc = sqlite3_wal_checkpoint_v2(file->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
            if (rc != SQLITE_OK || logged != copied) {
                if (reason->empty())
                    *reason = file->path + ": its log could not be copied into it (" + sqlite3_errmsg(file->db) + ")";
                ok = false;
            }
        }
        const bool synced = ok && sync();
        if (ok && !synced) {
            *reason = "the record files could not be synced: " + std::string(std::strerror(errno));
            ok = false;
        }
        // Copied in and on the disk, a log goes as its file closes; else every log stays, whole, for the next
        // connection to each file to copy in (with its syncs).
        for (SharedFile* file : files) {
            file->log_held = !ok;
            HoldLogOf(file->db, !ok);
            file->written = false;
        }
    }
    CloseAllFiles();
    return ok;
}

bool CopyLogsIn(const std::vector<std::string>& paths, const std::function<bool()>& sync, std::string* reason) {
    ConfigureSqliteOnce();
    InstallTestWriteLimit();
    struct Copied {
        sqlite3* db;
        bool frames;  // its log held something
    };
    std::vector<Copied> copied;
    bool ok = true;
    for (const std::string& path : paths) {
        struct stat st;
        if (::stat((path + "-wal").c_str(), &st) != 0) continue;  // nothing waiting in a log
        // An empty log holds nothing to copy: it goes with its index (no connection has the file open).
        if (st.st_size == 0) {
            ::unlink((path + "-shm").c_str());
            ::unlink((path + "-wal").c_str());
            continue;
        }
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW, StoreVfs());
        int logged = -1, done = -1;
        if (rc == SQLITE_OK) {
            WaitOnLocks(db);
            // The copy is not synced here: the caller's sync puts every file on the disk at once, before any log
            // goes (each stays beside its file, whole, until then).
            if (!Exec(db, "PRAGMA synchronous = OFF", &rc) && rc == SQLITE_OK) rc = SQLITE_ERROR;
            if (rc == SQLITE_OK) rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &done);
        }
        if (rc != SQLITE_OK || logged != done) {
            // This log stays, whole, beside its file (the next connection to the file copies it in); the others go on.
            if (reason->empty())
                *reason = path + ": its log could not be copied into it (" +
                          (db != nullptr ? std::string(sqlite3_errmsg(db)) : std::string("cannot be opened")) + ")";
            if (db != nullptr) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            sqlite3_close_v2(db);
            ok = false;
            continue;
        }
        copied.push_back({db, logged > 0});
    }
    const bool synced = copied.empty() || sync();
    if (!synced) {
        if (reason->empty()) *reason = "the record files could not be synced: " + std::string(std::strerror(errno));
        ok = false;
    }
    // Closed, the last connection to each file removes its log, now copied in and on the disk; a log that held
    // something stays when the files could not be synced.
    for (const Copied& c : copied) {
        if (!synced && c.frames) sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_close_v2(c.db);
    }
    return ok;
}

}  // namespace recordstore

using namespace recordstore;

int _btopen(KQ_FCB** fcb, int /*reserved1*/, int /*reserved2*/, int record_length, int key_length, const char* folder,
            const char* file_name, const char* owner, int open_mode, const char* source_file, int line, int report) {
    auto fail = [&](int status) { return ReportFor(status, kBtOpen, file_name, source_file, line, report); };
    if (fcb == nullptr) return fail(kBsFileNotOpen);
    *fcb = nullptr;
    if (!ValidName(file_name)) return fail(kBsInvalidFileName);
    if (open_mode != kBtModeNormal && open_mode != kBtModeReadOnly) return fail(kBsInvalidOperation);
    const bool read_only = open_mode == kBtModeReadOnly;
    std::string path;
    if (kq::FolderPhase() != 0) {
        // A file already found while the folder is held is not looked for again.
        const std::string direct = RecordFilePath(folder, file_name);
        std::lock_guard lock(g_cache_mutex);
        if (SeenThisPhase(direct, read_only) != nullptr) path = direct;
    }
    if (path.empty()) path = FindFile(folder, file_name);
    if (path.empty()) return fail(kBsFileNotFound);
    auto file = std::make_unique<OpenFile>();
    {
        std::lock_guard lock(g_cache_mutex);
        SharedFile* shared = nullptr;
        int status = AcquireFile(path, read_only, owner, &shared);
        if (status == kBsOk) {
            int longest = 0;
            for (int k = 0; k < shared->spec.key_count; ++k)
                longest = std::max(longest, detail::PackedKeyLength(shared->spec.keys[k]));
            if (record_length != shared->spec.record_length)
                status = kBsDataBufferLength;
            else if (key_length < longest || key_length > kMaxKeyBuffer)
                status = kBsKeyBufferTooShort;
            if (status != kBsOk) ReleaseFile(shared);
        }
        // A file the system would not let the store open is never taken as missing or empty: the command that needs
        // it stops (see StorageFailure).
        if (status == kBsIoError) NoteSystemFailure(path, "open", t_open_errno, OpenFailureReason(path));
        if (status != kBsOk) return fail(status);
        file->shared = shared;
        file->db = shared->db;
        file->read_only = read_only || !shared->writable;
    }

    auto* block = new KQ_FCB;
    block->rec = new char[std::size_t(record_length)]();
    block->key = new char[std::size_t(key_length)]();
    block->record_length = std::uint16_t(record_length);
    block->key_length = std::uint16_t(key_length);
    block->data_length = std::uint16_t(record_length);
    block->last_operation = kBtOpen;
    block->open_mode = open_mode;
    std::strncpy(block->file_name, file_name, sizeof block->file_name - 1);
    block->impl = file.release();
    {
        std::lock_guard lock(g_blocks_mutex);
        LiveBlocks().insert(block);
    }
    *fcb = block;
    return kBsOk;
}

int _bt(int operation, KQ_FCB* fcb, int key_number, const char* source_file, int line, int report) {
    if (!IsLive(fcb) || fcb->impl == nullptr) return ReportFor(kBsFileNotOpen, operation, nullptr, source_file, line, report);
    OpenFile& f = *fcb->impl;
    const bool key_only = operation >= kBtKeyOnly;
    const int base = key_only ? operation - kBtKeyOnly : operation;
    int status = kBsInvalidOperation;
    bool unchanged = false;  // an update that found the record already as it would store it
    switch (base) {
        case kBtInsert: if (!key_only) status = Insert(*fcb, f, key_number); break;
        case kBtUpdate: if (!key_only) status = Update(*fcb, f, &unchanged); break;
        case kBtDelete: if (!key_only) status = Delete(f); break;
        case kBtGetEqual: status = Get(*fcb, f, kEqual, key_only, key_number); break;
        case kBtGetNext: status = Get(*fcb, f, kNext, key_only, key_number); break;
        case kBtGetPrevious: status = Get(*fcb, f, kPrevious, key_only, key_number); break;
        case kBtGetGreater: status = Get(*fcb, f, kGreater, key_only, key_number); break;
        case kBtGetGreaterEqual: status = Get(*fcb, f, kGreaterEqual, key_only, key_number); break;
        case kBtGetLess: status = Get(*fcb, f, kLess, key_only, key_number); break;
        case kBtGetLessEqual: status = Get(*fcb, f, kLessEqual, key_only, key_number); break;
        case kBtGetFirst: status = Get(*fcb, f, kFirst, key_only, key_number); break;
        case kBtGetLast: status = Get(*fcb, f, kLast, key_only, key_number); break;
        default: break;
    }
    const bool write = base == kBtInsert || base == kBtUpdate || base == kBtDelete;
    if (status == kBsOk && write && !unchanged) NoteFileChange(f.shared->path);
    // (A write the storage refused was noted with its reason as it failed; this notes only what was not.)
    if (status == kBsIoError) {
        const int err = sqlite3_system_errno(f.db);
        NoteSystemFailure(f.shared->path,
                          !write                ? "read"
                          : base == kBtInsert   ? "insert"
                          : base == kBtUpdate   ? "update"
                                                : "delete",
                          err == 0 || err == ENOENT ? WriteRefusal(f.shared->path) : err);
    }
    {
        std::lock_guard lock(g_cache_mutex);
        OperationCounters& c = g_operations;
        if (write) {
            ++c.writes;
            if (unchanged) ++c.unchanged_writes;
            if (base != kBtDelete && !unchanged) c.bytes_written += std::uint64_t(fcb->record_length);
            if (!unchanged && !f.shared->counted_written) {
                f.shared->counted_written = true;
                ++c.files_written;
            }
        } else if (base == kBtGetNext || base == kBtGetPrevious) {
            ++c.steps;
        } else {
            ++c.gets;
        }
    }
    fcb->last_operation = operation;
    fcb->last_status = status;
    return Report(status, fcb, source_file, line, report);
}

int _btclose(KQ_FCB** fcb, const char* source_file, int line, int report) {
    if (fcb == nullptr || *fcb == nullptr) return kBsOk;
    KQ_FCB* block = *fcb;
    {
        std::lock_guard lock(g_blocks_mutex);
        if (LiveBlocks().erase(block) == 0) return ReportFor(kBsFileNotOpen, kBtClose, nullptr, source_file, line, report);
    }
    {
        std::lock_guard lock(g_cache_mutex);
        ReleaseFile(block->impl->shared);
    }
    delete block->impl;
    delete[] block->rec;
    delete[] block->key;
    delete block;
    *fcb = nullptr;
    return kBsOk;
}

int _btcreate(const char* folder, const char* file_name, const FileSpec& spec, const char* owner, bool replace,
              const char* source_file, int line, int report) {
    auto done = [&](int status) { return ReportFor(status, -1, file_name, source_file, line, report); };
    if (!ValidName(file_name)) return done(kBsInvalidFileName);
    if (!detail::ValidSpec(spec)) return done(kBsBadKeySpec);
    const std::string own = RecordFilePath(folder, file_name);
    const std::string existing = !UnderOwnNames(folder) ? FindFile(folder, file_name)
                                 : Exists(own)           ? own
                                                         : std::string();
    if (!existing.empty()) {
        if (!replace) return done(kBsFileAlreadyExists);
        const int status = Recreate(existing, spec, owner);
        NoteChange();
        return done(status);
    }
    const std::string path = RecordFilePath(folder, file_name);
    const int status = g_caller_synced ? CreateInPlace(path, spec, owner)
                                       : CreateNew(FolderOf(folder), path, Lower(file_name), spec, owner);
    ForgetMissing(path, status == kBsOk);
    NoteChange();
    return done(status);
}
