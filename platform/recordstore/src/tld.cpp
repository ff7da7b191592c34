// Typed tables: _tldopen / _tld / _tldclose.
#include "recordstore/tld.h"

#include <new>

#include "fac_internal.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"

using recordstore::fac::Layout;
using recordstore::fac::PackMode;
using recordstore::fac::PackResult;

namespace {

constexpr const char* kSource = "TypedTable";

// Key-only variants are the plain codes plus kBtKeyOnly, so that offset is taken off first. The
// range test relies on the get codes lying together from kBtGetEqual to kBtGetLast.
bool IsGet(int operation) {
    const int base = operation >= kBtKeyOnly ? operation - kBtKeyOnly : operation;
    return base >= kBtGetEqual && base <= kBtGetLast;
}

}  // namespace

int _tldopen(KQ_TCB** handle, const TLD_DESC* desc, const char* folder) {
    if (handle == nullptr) return kBsFileNotOpen;
    *handle = nullptr;
    if (desc == nullptr || desc->file_name == nullptr) {
        _exgen_error(kBsInvalidFileName, "Typed table: no descriptor or file name", 0, kSource, __LINE__);
        return kBsInvalidFileName;
    }
    // Equality passes: such a record has a fixed part and no room for tagged data.
    if (desc->data_offset > desc->record_length) {
        _exgen_error(kBsBadKeySpec, "Typed table: the descriptor's data area starts beyond its record", 0, kSource,
                     __LINE__);
        return kBsBadKeySpec;
    }
    KQ_FCB* fcb = nullptr;
    const int status = _btopen(&fcb, 0, 0, desc->record_length, desc->key_length, folder, desc->file_name,
                               desc->owner, kBtModeNormal, kSource, __LINE__, 1);
    // Covers both a failed open that left a block behind and an ok status without a block; neither
    // leaves anything open.
    if (status != 0 || fcb == nullptr) {
        if (fcb != nullptr) _btclose(&fcb, kSource, __LINE__, 0);
        return status != 0 ? status : kBsFileNotOpen;
    }
    KQ_TCB* tcb = new (std::nothrow) KQ_TCB;
    if (tcb == nullptr) {
        _btclose(&fcb, kSource, __LINE__, 0);
        _exgen_error(0, "Out of store opening a typed table", 0, kSource, __LINE__);
        return kBsIoError;
    }
    tcb->fcb = fcb;
    // The descriptor is kept by pointer and read again on later writes, so it must outlive the
    // handle.
    tcb->desc = desc;
    tcb->owns_fcb = true;
    *handle = tcb;
    return 0;
}

// Inserts and updates pack the table's variables into the record before the file is touched;
// successful gets unpack the record into them afterwards. Other operations go straight to _bt.
int _tld(int operation, KQ_TCB* handle, const FAC_ROW* table, int /*reserved*/, const char* source_file, int line,
         int report) {
    if (handle == nullptr || handle->fcb == nullptr) {
        if (report != 0) _exbt_error(kBsFileNotOpen, nullptr, 0, source_file, line);
        return kBsFileNotOpen;
    }
    KQ_FCB* fcb = handle->fcb;
    if (operation == kBtInsert || operation == kBtUpdate) {
        Layout layout;
        layout.rec = fcb->rec;
        layout.rec_len = fcb->record_length;
        // Without a descriptor the tagged area is taken to start right after the key: a key length
        // of 8 gives offset 8.
        layout.data_offset = handle->desc != nullptr ? handle->desc->data_offset : fcb->key_length;
        if (handle->desc != nullptr) {
            layout.segments = handle->desc->segments;
            layout.segment_count = handle->desc->segment_count;
        }
        if (!recordstore::fac::LayoutValid(layout)) {
            // No file operation runs on this path, so the status is stored in the block by hand.
            // Layout and packing errors are reported even when report is 0.
            fcb->last_status = kBsDataBufferLength;
            _exbt_error(kBsDataBufferLength, fcb, 0, source_file, line);
            return kBsDataBufferLength;
        }
        const PackResult r = recordstore::fac::Pack(
            layout, table, nullptr, operation == kBtInsert ? PackMode::Insert : PackMode::Update);
        if (r.status != 0) {
            // Nothing goes to the file: neither a cut record nor, for an insert, an emptied one.
            fcb->last_status = r.status;
            _exbt_error(r.status, fcb, 0, source_file, line);
            return r.status;
        }
        fcb->data_length = fcb->record_length;
        return _bt(operation, fcb, 0, source_file, line, report);
    }
    const int status = _bt(operation, fcb, 0, source_file, line, report);
    // A key-only get returns no record, so unpacking after it would read stale buffer content into
    // the caller's variables.
    if (status == 0 && IsGet(operation) && operation < kBtKeyOnly) get_fac2(handle, table);
    return status;
}

int _tldclose(KQ_TCB** handle, const char* source_file, int line, int report) {
    if (handle == nullptr || *handle == nullptr) return 0;
    int status = 0;
    // A block the handle does not own stays open. The handle itself is deleted and cleared even
    // when the close fails, so the close cannot be repeated through it; a second call simply
    // returns 0.
    if ((*handle)->owns_fcb && (*handle)->fcb != nullptr) status = _btclose(&(*handle)->fcb, source_file, line, report);
    delete *handle;
    *handle = nullptr;
    return status;
}

