// String helpers, today's date, the host instance, the session switch and tracked allocation.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>

#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"

// ---- Strings ----------------------------------------------------------------------------------------------------

namespace {

// Bytes of the UTF-8 sequence that starts with `lead`; 1 for a stray continuation or invalid byte, so that such
// bytes are copied one by one rather than swallowing what follows.
int SequenceLength(unsigned char lead) {
    // Only the high bits of the lead byte are looked at: 0xE2 matches the 0xE0 pattern and gives
    // 3. The bytes after it are not checked.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

// Copies at most n - 1 bytes without splitting a UTF-8 sequence and zeroes the rest of the buffer.
// A null source gives a buffer of zeros, so dest must really have n bytes.
char* strncpy2(char* dest, const char* src, int n) {
    if (dest == nullptr || n <= 0) return dest;
    const std::size_t limit = static_cast<std::size_t>(n) - 1;
    std::size_t used = 0;
    if (src != nullptr) {
        while (src[used] != '\0') {
            std::size_t len = static_cast<std::size_t>(SequenceLength(static_cast<unsigned char>(src[used])));
            // A sequence cut short by the end of the text counts as single bytes.
            for (std::size_t k = 1; k < len; ++k)
                if (src[used + k] == '\0') {
                    len = 1;
                    break;
                }
            // With n = 5 the limit is 4: after "abc" a three-byte character would reach 6, so the
            // copy stops at 3 bytes.
            if (used + len > limit) break;
            used += len;
        }
        // memmove, unlike memcpy, allows src and dest to overlap.
        std::memmove(dest, src, used);
    }
    // used is at most n - 1, so at least one zero is written and the text is always ended.
    std::memset(dest + used, 0, static_cast<std::size_t>(n) - used);
    return dest;
}

// Works in place, so s must be writable. Only spaces are removed, not tabs or line ends; a text of
// spaces alone becomes empty.
char* striptail(char* s) {
    if (s == nullptr) return s;
    std::size_t len = std::strlen(s);
    while (len > 0 && s[len - 1] == ' ') --len;
    s[len] = '\0';
    return s;
}

// ---- Today's date -----------------------------------------------------------------------------------------------

namespace {
// 0 means that the clock is used, so day 0 itself cannot be set as today.
std::atomic<long> g_fixed_today{0};
}

namespace kq {
void SetToday(long date) { g_fixed_today.store(date); }
}  // namespace kq

long kq_today() {
    const long fixed = g_fixed_today.load();
    if (fixed != 0) return fixed;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. The date is that of the
    // local time zone.
    return date_to_int(tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900);
}

// Takes today once, so the three parts belong to the same day even when midnight passes during the
// call.
void kq_getdate(int* day, int* month, int* year) { int_to_date(kq_today(), day, month, year); }

// ---- Host instance and session ----------------------------------------------------------------------------------

namespace {
std::atomic<void*> g_instance{nullptr};
std::atomic<int> g_wincompat{0};
}  // namespace

void kq_setinstance(void* instance) { g_instance.store(instance); }
void* kq_getinstance() { return g_instance.load(); }
void kqsess_setwincompat(int on) { g_wincompat.store(on); }
int kqsess_getwincompat() { return g_wincompat.load(); }

// ---- Tracked allocation -----------------------------------------------------------------------------------------

namespace {

struct Block {
    std::size_t size;
    std::string source_file;
    int line;
    // The map is sorted by address, which says nothing about age; this number restores the order
    // for TrackedAllocations.
    unsigned long long serial;  // allocation order
};

// Guards both the map and g_serial.
std::mutex g_alloc_mutex;
std::map<const void*, Block>& Blocks() {
    static auto* blocks = new std::map<const void*, Block>;  // lives for the process: frees may come at exit
    return *blocks;
}
unsigned long long g_serial = 0;

}  // namespace

// The record returned belongs to the caller and must go back through _kqbc_free_struct; a plain
// free would leave its entry in the map. A null source gives a zeroed record.
void* _kqbc_init_struct(const void* source, std::size_t size, int /*reserved*/, const char* source_file, int line) {
    const char* file = source_file != nullptr ? source_file : "";
    if (size == 0) {
        _exgen_error(0, "Allocation of an empty record", 0, file, line);
        return nullptr;
    }
    void* copy = std::malloc(size);
    if (copy == nullptr) {
        _exgen_error(0, "Out of memory", 0, file, line);
        return nullptr;
    }
    if (source != nullptr)
        std::memcpy(copy, source, size);
    else
        std::memset(copy, 0, size);
    std::lock_guard<std::mutex> lock(g_alloc_mutex);
    Blocks()[copy] = Block{size, file, line, ++g_serial};
    return copy;
}

int _kqbc_free_struct(const void* /*source*/, void* copy, const char* source_file, int line) {
    if (copy == nullptr) return 0;
    {
        std::lock_guard<std::mutex> lock(g_alloc_mutex);
        auto it = Blocks().find(copy);
        if (it != Blocks().end()) {
            // The entry goes before the memory does, since malloc in another thread may hand out
            // the same address as soon as it is freed.
            Blocks().erase(it);
            std::free(copy);
            return 0;
        }
    }
    // An address not in the map is never passed to free. The report is made after the lock is
    // released, because the error hook may itself allocate or free tracked records and would
    // otherwise wait on this mutex forever.
    _exgen_error(0, "Free of a record that is not allocated", 0, source_file != nullptr ? source_file : "", line);
    return -1;
}

namespace kq {

std::vector<TrackedBlock> TrackedAllocations() {
    std::vector<std::pair<unsigned long long, TrackedBlock>> ordered;
    {
        std::lock_guard<std::mutex> lock(g_alloc_mutex);
        for (const auto& [address, block] : Blocks())
            ordered.push_back({block.serial, TrackedBlock{address, block.size, block.source_file, block.line}});
    }
    // Sorting works on copies, so the lock is held only while the map is read.
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TrackedBlock> out;
    out.reserve(ordered.size());
    for (auto& entry : ordered) out.push_back(std::move(entry.second));
    return out;
}

std::size_t TrackedAllocationCount() {
    std::lock_guard<std::mutex> lock(g_alloc_mutex);
    return Blocks().size();
}

}  // namespace kq
