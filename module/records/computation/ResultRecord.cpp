/*
 * Creates, copies and frees result records, each owning four separately allocated blocks.
 * Everything comes from the tracked allocator, so release has to go through the functions here. A
 * new record may lack blocks and needs a check with ResultRecordHasBlocks, while a copy is either
 * whole or null.
 */
#include "records/computation/ResultRecord.h"

#include <cstring>

#include "bustax/bustaxerror.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "ResultRecord";

// A null source gives zeroed memory; otherwise the source's bytes are copied, so it must hold
// `count` items.
template <class T>
T* Alloc(std::size_t count, const void* from, int line) {
    return static_cast<T*>(_kqbc_init_struct(from, sizeof(T) * count, 0, kSource, line));
}

void Free(void* p, int line) {
    if (p != nullptr) _kqbc_free_struct(nullptr, p, kSource, line);
}

}  // namespace

ctap_datastruct* AllocateResultRecord() {
    auto* r = Alloc<ctap_datastruct>(1, nullptr, __LINE__);
    if (r == nullptr) return nullptr;
    r->fy_slices = Alloc<FinancialYearSlice>(2, nullptr, __LINE__);
    r->motor_pool = Alloc<ap_data>(1, nullptr, __LINE__);
    r->general_pool = Alloc<ap_data>(1, nullptr, __LINE__);
    r->special_pool = Alloc<ap_data>(1, nullptr, __LINE__);
    return r;
}

bool ResultRecordHasBlocks(const ctap_datastruct* r) {
    return r != nullptr && r->fy_slices != nullptr && r->motor_pool != nullptr && r->general_pool != nullptr &&
           r->special_pool != nullptr;
}

void FreeResultRecord(ctap_datastruct* r) {
    if (r == nullptr) return;
    // The blocks go first, since their pointers are stored in the record.
    Free(r->fy_slices, __LINE__);
    Free(r->motor_pool, __LINE__);
    Free(r->general_pool, __LINE__);
    Free(r->special_pool, __LINE__);
    Free(r, __LINE__);
}

void FreeResultChain(ctap_datastruct*& head) {
    ctap_datastruct* r = head;
    while (r != nullptr) {
        // Read before the record is freed, as the link goes with it.
        ctap_datastruct* next = r->next;
        FreeResultRecord(r);
        r = next;
    }
    head = nullptr;
}

ctap_datastruct* CopyResultRecord(const ctap_datastruct* source) {
    if (source == nullptr) return nullptr;
    // The byte copy still points at the source's blocks until all four pointers are replaced
    // below; calling FreeResultRecord before that would free the source's blocks.
    auto* r = Alloc<ctap_datastruct>(1, source, __LINE__);
    if (r == nullptr) {
        _BusTaxError(9001, 283, 0, "CTAPsInitialisation", __LINE__);
        return nullptr;
    }
    // With the links kept, freeing the copy as a chain would also free the records after the
    // source.
    r->next = nullptr;
    r->previous = nullptr;
    r->fy_slices = source->fy_slices ? Alloc<FinancialYearSlice>(2, source->fy_slices, __LINE__) : nullptr;
    r->motor_pool = source->motor_pool ? Alloc<ap_data>(1, source->motor_pool, __LINE__) : nullptr;
    r->general_pool = source->general_pool ? Alloc<ap_data>(1, source->general_pool, __LINE__) : nullptr;
    r->special_pool = source->special_pool ? Alloc<ap_data>(1, source->special_pool, __LINE__) : nullptr;
    // Fails for a block that could not be allocated and equally for one the source itself lacks.
    if (!ResultRecordHasBlocks(r)) {
        // A copy without every block would be read as a whole record by its users: give none.
        _BusTaxError(9002, 283, 0, "CTAPsInitialisation", __LINE__);
        FreeResultRecord(r);
        return nullptr;
    }
    return r;
}
