// Write failures of the record store: the reason of the last failed write, and a limit on the bytes a process may
// write (CTAX_TEST_WRITE_LIMIT), past which every write fails as on a full disk. The limit lets tests run an import
// into a disk that fills at any chosen moment; it sits under SQLite, so SQLite meets a full disk as it would meet a
// real one.
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "btrieve_internal.h"

namespace recordstore {

namespace {

std::mutex g_failure_mutex;
WriteFailure g_failure;

// Bytes still allowed; negative when no limit is set.
std::atomic<long long> g_budget{-1};
std::atomic<bool> g_exhausted{false};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

struct LimitFile {
    sqlite3_file base;
    sqlite3_file* real;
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
    if (!ChargeTestWrite(static_cast<std::size_t>(amount))) {
        errno = ENOSPC;
        return SQLITE_FULL;
    }
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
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
    const int rc = g_real->xOpen(g_real, name, wrapper->real, flags, out_flags);
    // The methods table is ours whenever the real file has one: SQLite then closes it through us.
    wrapper->base.pMethods = wrapper->real->pMethods != nullptr ? &g_methods : nullptr;
    return rc;
}
int Delete(sqlite3_vfs*, const char* name, int sync_dir) { return g_real->xDelete(g_real, name, sync_dir); }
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
    if (limit == nullptr || *limit == '\0') return;
    char* end = nullptr;
    const long long bytes = std::strtoll(limit, &end, 10);
    if (end == limit || *end != '\0' || bytes < 0) return;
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
        if (g_budget.compare_exchange_weak(left, left - static_cast<long long>(bytes))) return true;
    }
}

void NoteWriteFailure(const std::string& file, const std::string& operation, const std::string& reason) {
    std::lock_guard lock(g_failure_mutex);
    g_failure = WriteFailure{file, operation, reason};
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
