// Master sequence numbers (get_master_seqno) of the master sequence file.
//
// Record of a sequence: u16 kind (the key), then the u32 last number issued; the rest is zero. The first number of
// a kind is 1. Issuing a number reads, increments and rewrites that record; to keep two processes from issuing the
// same number, the three steps run under a lock that lives in the file itself: a record of kind 65535 that holds the
// holder's process id and the time it was taken. Taking the lock is an insert, which the record store lets only one
// process win. A lock left behind by a process that no longer exists, or older than kStaleAfter, is removed.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"

namespace {

constexpr const char* kSource = "MasterSequence";
constexpr std::uint16_t kLockKind = 0xFFFF;
constexpr int kCounterOffset = 2;
constexpr int kLockPidOffset = 2;
constexpr int kLockTimeOffset = 6;
constexpr std::chrono::seconds kStaleAfter{30};
constexpr std::chrono::seconds kGiveUpAfter{60};

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void SetKey(KQ_FCB* fcb, std::uint16_t kind) {
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, &kind, sizeof kind);
}

void SetRecord(KQ_FCB* fcb, std::uint16_t kind) {
    std::memset(fcb->rec, 0, fcb->record_length);
    std::memcpy(fcb->rec, &kind, sizeof kind);
    fcb->data_length = fcb->record_length;
}

bool HolderGone(std::uint32_t pid) {
    if (pid == 0) return true;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Takes the lock; 0 or the failing status.
int Lock(KQ_FCB* fcb, std::int64_t* taken_at) {
    const auto give_up = std::chrono::steady_clock::now() + kGiveUpAfter;
    int pause_ms = 1;
    for (;;) {
        SetRecord(fcb, kLockKind);
        SetKey(fcb, kLockKind);
        const auto pid = static_cast<std::uint32_t>(::getpid());
        const std::int64_t now = NowMs();
        std::memcpy(fcb->rec + kLockPidOffset, &pid, sizeof pid);
        std::memcpy(fcb->rec + kLockTimeOffset, &now, sizeof now);
        int status = _bt(kBtInsert, fcb, 0, kSource, __LINE__, 0);
        if (status == 0) {
            *taken_at = now;
            return 0;
        }
        if (status != kBsDuplicateKey && status != kBsBusy) return status;
        if (status == kBsDuplicateKey) {
            SetKey(fcb, kLockKind);
            status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
            if (status == 0) {
                std::uint32_t holder = 0;
                std::int64_t since = 0;
                std::memcpy(&holder, fcb->rec + kLockPidOffset, sizeof holder);
                std::memcpy(&since, fcb->rec + kLockTimeOffset, sizeof since);
                const bool stale = HolderGone(holder) ||
                                   NowMs() - since > std::chrono::milliseconds(kStaleAfter).count();
                if (stale) {
                    // A lock that cannot be cleared (a full disk) ends the wait: retrying it would never end.
                    status = _bt(kBtDelete, fcb, 0, kSource, __LINE__, 0);
                    if (status != 0 && status != kBsBusy && status != kBsConflict) return status;
                    if (std::chrono::steady_clock::now() > give_up) return kBsBusy;
                    continue;
                }
            } else if (status != kBsKeyNotFound && status != kBsBusy) {
                return status;
            }
        }
        if (std::chrono::steady_clock::now() > give_up) return kBsBusy;
        std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        pause_ms = pause_ms < 16 ? pause_ms * 2 : 16;
    }
}

// Removes the lock when it is still the one this process took.
void Unlock(KQ_FCB* fcb, std::int64_t taken_at) {
    SetKey(fcb, kLockKind);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != 0) return;
    std::uint32_t holder = 0;
    std::int64_t since = 0;
    std::memcpy(&holder, fcb->rec + kLockPidOffset, sizeof holder);
    std::memcpy(&since, fcb->rec + kLockTimeOffset, sizeof since);
    if (holder == static_cast<std::uint32_t>(::getpid()) && since == taken_at) {
        _bt(kBtDelete, fcb, 0, kSource, __LINE__, 1);
    }
}

// Reads, increments and writes the counter of `kind`; the lock is held. 0 or the failing status.
int Issue(KQ_FCB* fcb, std::uint16_t kind, std::uint32_t* number) {
    SetKey(fcb, kind);
    int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsKeyNotFound) {
        SetRecord(fcb, kind);
        const std::uint32_t first = 1;
        std::memcpy(fcb->rec + kCounterOffset, &first, sizeof first);
        status = _bt(kBtInsert, fcb, 0, kSource, __LINE__, 1);
        if (status == 0) *number = first;
        return status;
    }
    if (status != 0) {
        _exbt_error(status, fcb, 0, kSource, __LINE__);
        return status;
    }
    std::uint32_t last = 0;
    std::memcpy(&last, fcb->rec + kCounterOffset, sizeof last);
    if (last == 0xFFFFFFFFu) {
        char text[120];
        std::snprintf(text, sizeof text, "Master sequence %u has no numbers left", kind);
        _exgen_error(0, text, 0, kSource, __LINE__);
        return kBsDataBufferLength;
    }
    const std::uint32_t next = last + 1;
    std::memcpy(fcb->rec + kCounterOffset, &next, sizeof next);
    fcb->data_length = fcb->record_length;
    status = _bt(kBtUpdate, fcb, 0, kSource, __LINE__, 1);
    if (status == 0) *number = next;
    return status;
}

}  // namespace

std::uint32_t get_master_seqno(KQ_FCB* fcb, int kind) {
    char text[160];
    if (fcb == nullptr || fcb->rec == nullptr || fcb->key == nullptr) {
        _exbt_error(kBsFileNotOpen, fcb, 0, kSource, __LINE__);
        return 0;
    }
    if (kind < 0 || kind >= kLockKind || fcb->key_length < 2 || fcb->record_length < kLockTimeOffset + 8) {
        std::snprintf(text, sizeof text, "Master sequence: kind %d cannot be numbered in %.64s", kind,
                      fcb->file_name);
        _exgen_error(0, text, 0, kSource, __LINE__);
        return 0;
    }
    std::int64_t taken_at = 0;
    int status = Lock(fcb, &taken_at);
    if (status != 0) {
        fcb->last_status = status;
        _exbt_error(status, fcb, 0, kSource, __LINE__);
        return 0;
    }
    std::uint32_t number = 0;
    status = Issue(fcb, static_cast<std::uint16_t>(kind), &number);
    Unlock(fcb, taken_at);
    return status == 0 ? number : 0;
}
