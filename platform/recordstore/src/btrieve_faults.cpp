// Write failures of the record store: the reason of the last failed write, and a limit on the bytes a process may
// write (CTAX_TEST_WRITE_LIMIT), past which every write fails as on a full disk. The limit lets tests run an import
// into a disk that fills at any chosen moment; it sits under SQLite, so SQLite meets a full disk as it would meet a
// real one. The same shim makes each write, sync and truncation of a record file, its log and a removal of one a step
// at which a test may kill the process (base/teststeps.h: CTAX_TEST_KILL_AT_STEP, CTAX_TEST_COUNT_STEPS).
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/teststeps.h"
#include "btrieve_internal.h"

namespace recordstore {

namespace {

std::mutex g_failure_mutex;
WriteFailure g_failure;
StorageFailure g_storage_failure;  // the first since ClearStorageFailure

// Bytes still allowed; negative when no limit is set.
std::atomic<long long> g_budget{-1};
std::atomic<long long> g_charged{0};
std::atomic<bool> g_exhausted{false};
// The shared-memory index of a record file is charged too (CTAX_TEST_WRITE_LIMIT_INDEX=1).
bool g_charge_index = false;

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

struct LimitFile {
    sqlite3_file base;
    sqlite3_file* real;
    int shm_regions;  // regions of the shared-memory index this connection has charged
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<LimitFile*>(f)->real; }

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    kq::TestWriteStep();
    if (!ChargeTestWrite(static_cast<std::size_t>(amount))) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    kq::TestWriteStep();
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    kq::TestWriteStep();
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    // A region the index grows by takes room on the disk: charged once by each connection that grows to it (the
    // index file is made, and stays, before the room for it is found wanting, as on a full disk).
    auto* wrapper = reinterpret_cast<LimitFile*>(f);
    if (g_charge_index && extend != 0 && page >= wrapper->shm_regions) {
        if (!ChargeTestWrite(static_cast<std::size_t>(size) * static_cast<std::size_t>(page + 1 - wrapper->shm_regions))) {
            void volatile* unused = nullptr;
            (void)Real(f)->pMethods->xShmMap(Real(f), page, size, 0, &unused);
            *out = nullptr;
            errno = ENOSPC;
            return SQLITE_IOERR_SHMSIZE;
        }
        wrapper->shm_regions = page + 1;
    }
    return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return Real(f)->pMethods->xUnfetch(Real(f), offset, page);
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    auto* wrapper = reinterpret_cast<LimitFile*>(file);
    wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
    wrapper->real->pMethods = nullptr;
    wrapper->shm_regions = 0;
    const int rc = g_real->xOpen(g_real, name, wrapper->real, flags, out_flags);
    // The methods table is ours whenever the real file has one: SQLite then closes it through us.
    wrapper->base.pMethods = wrapper->real->pMethods != nullptr ? &g_methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
    kq::TestWriteStep();
    return g_real->xDelete(g_real, name, sync_dir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
int Randomness(sqlite3_vfs*, int size, char* out) { return g_real->xRandomness(g_real, size, out); }
int Sleep(sqlite3_vfs*, int micro) { return g_real->xSleep(g_real, micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) {
    if (g_exhausted.load()) return ENOSPC;
    return g_real->xGetLastError != nullptr ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

void Install() {
    const char* limit = std::getenv("CTAX_TEST_WRITE_LIMIT");
    long long bytes = -1;  // no limit
    if (limit != nullptr && *limit != '\0') {
        char* end = nullptr;
        bytes = std::strtoll(limit, &end, 10);
        if (end == limit || *end != '\0' || bytes < 0) bytes = -1;
    }
    if (bytes < 0 && !kq::TestWriteStepsWanted()) return;
    g_real = sqlite3_vfs_find(nullptr);
    if (g_real == nullptr || g_real->iVersion < 2) return;
    g_methods = sqlite3_io_methods{3,         &Close,        &Read,      &Write,   &Truncate,
                                   &Sync,     &FileSize,     &Lock,      &Unlock,  &CheckReservedLock,
                                   &FileControl, &SectorSize, &DeviceCharacteristics, &ShmMap, &ShmLock,
                                   &ShmBarrier, &ShmUnmap,   &Fetch,     &Unfetch};
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    g_vfs.szOsFile = static_cast<int>(sizeof(LimitFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "ctax-write-limit";
    g_vfs.xOpen = &Open;
    g_vfs.xDelete = &Delete;
    g_vfs.xAccess = &Access;
    g_vfs.xFullPathname = &FullPathname;
    g_vfs.xRandomness = &Randomness;
    g_vfs.xSleep = &Sleep;
    g_vfs.xCurrentTime = &CurrentTime;
    g_vfs.xGetLastError = &GetLastError;
    g_vfs.xCurrentTimeInt64 = &CurrentTimeInt64;
    g_budget = bytes;
    const char* index = std::getenv("CTAX_TEST_WRITE_LIMIT_INDEX");
    g_charge_index = index != nullptr && std::strcmp(index, "1") == 0;
    sqlite3_vfs_register(&g_vfs, 1);
}

}  // namespace

void InstallTestWriteLimit() {
    static std::once_flag once;
    std::call_once(once, &Install);
}

bool ChargeTestWrite(std::size_t bytes) {
    InstallTestWriteLimit();
    long long left = g_budget.load();
    for (;;) {
        if (left < 0) return true;  // no limit
        if (static_cast<unsigned long long>(left) < bytes) {
            g_exhausted = true;
            return false;
        }
        if (g_budget.compare_exchange_weak(left, left - static_cast<long long>(bytes))) {
            g_charged += static_cast<long long>(bytes);
            return true;
        }
    }
}

long long TestWriteCharged() {
    InstallTestWriteLimit();
    return g_budget.load() < 0 ? -1 : g_charged.load();
}

void NoteWriteFailure(const std::string& file, const std::string& operation, const std::string& reason,
                      int system_error) {
    std::lock_guard lock(g_failure_mutex);
    g_failure = WriteFailure{file, operation, reason};
    if (g_storage_failure.empty() && system_error >= 0)
        g_storage_failure = StorageFailure{file, operation, reason, system_error};
}

void NoteSystemFailure(const std::string& file, const std::string& operation, int system_error,
                       const std::string& reason) {
    std::lock_guard lock(g_failure_mutex);
    if (!g_storage_failure.empty()) return;
    g_storage_failure = StorageFailure{file, operation,
                                       !reason.empty()     ? reason
                                       : system_error != 0 ? std::string(std::strerror(system_error))
                                                           : std::string("input/output error"),
                                       system_error};
}

StorageFailure FirstStorageFailure() {
    std::lock_guard lock(g_failure_mutex);
    return g_storage_failure;
}

void ClearStorageFailure() {
    std::lock_guard lock(g_failure_mutex);
    g_storage_failure = StorageFailure{};
}

std::string StorageFailure::Text() const {
    const std::string why = reason.empty() ? std::string("unknown reason") : reason;
    if (operation == "open") return file + ": cannot be opened: " + why;
    if (operation == "read") return file + ": cannot be read: " + why;
    return file + ": " + operation + " failed: " + why;
}

WriteFailure LastWriteFailure() {
    std::lock_guard lock(g_failure_mutex);
    return g_failure;
}

void ClearWriteFailure() {
    std::lock_guard lock(g_failure_mutex);
    g_failure = WriteFailure{};
}

std::string WriteFailure::Text() const {
    if (file.empty()) return reason;
    return file + ": " + operation + " failed: " + (reason.empty() ? std::string("unknown reason") : reason);
}

}  // namespace recordstore
