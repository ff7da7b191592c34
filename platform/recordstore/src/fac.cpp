// Field access over an open file's record buffer: get_fac / insert_fac / update_fac and their _fac2 siblings,
// clear_fac and the run-time tables (dfac_*).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fac_internal.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"

using recordstore::fac::Layout;
using recordstore::fac::PackMode;
using recordstore::fac::PackResult;

namespace {

// Moves field values between a caller's variables and the record buffer of an open file, without
// reading or writing the file itself. Each get, insert or update call describes the record as a
// Layout, which DoGet or DoPack checks before handing it to Unpack or Pack; failures land in
// last_status and are reported. The DFAC overloads reduce to the plain table calls, while the
// _fac2 calls take the data offset and key segments from the control block's descriptor. A pack
// leaves data_length ready for the write that follows.
constexpr const char* kSource = "FieldAccess";

// Stands in for a missing or empty map: its one default row is an end row, so table walks stop at
// once.
const FAC_ROW kEmptyTable[1] = {FAC_ROW{}};

// The layout of a control block's record with the data area at data_offset.
Layout FcbLayout(KQ_FCB* fcb, int data_offset, const TLD_DESC* desc) {
    Layout layout;
    // The default layout has a null record and so fails LayoutValid. Negative offsets must stop
    // here, since the cast to size_t would turn them into huge ones.
    if (fcb == nullptr || data_offset < 0) return layout;
    layout.rec = fcb->rec;
    layout.rec_len = fcb->record_length;
    layout.data_offset = static_cast<std::size_t>(data_offset);
    if (desc != nullptr) {
        layout.segments = desc->segments;
        layout.segment_count = desc->segment_count;
    }
    return layout;
}

int TcbDataOffset(const KQ_TCB* tcb) {
    // A descriptor decides where the data area starts; without one it starts at key_length.
    if (tcb->desc != nullptr) return tcb->desc->data_offset;
    return tcb->fcb != nullptr ? tcb->fcb->key_length : 0;
}

void ReportBad(KQ_FCB* fcb, int status, int line) {
    if (fcb != nullptr) fcb->last_status = status;
    _exbt_error(status, fcb, 0, kSource, line);
}

// Unpack with reporting; status 0 or the failure.
int DoGet(KQ_FCB* fcb, const Layout& layout, const FAC_ROW* table, int line) {
    if (!recordstore::fac::LayoutValid(layout)) {
        // The variables are zeroed so that the caller does not go on with values of an earlier
        // record.
        clear_fac(table);
        ReportBad(fcb, fcb == nullptr ? kBsFileNotOpen : kBsDataBufferLength, line);
        return fcb == nullptr ? kBsFileNotOpen : kBsDataBufferLength;
    }
    const int status = recordstore::fac::Unpack(layout, table, nullptr);
    if (status != 0) ReportBad(fcb, status, line);
    return status;
}

// Pack with reporting; returns the entries' bytes (see fac.h for failures), or -1 when there is no record at all.
long DoPack(KQ_FCB* fcb, const Layout& layout, const FAC_ROW* table, PackMode mode, int line) {
    if (!recordstore::fac::LayoutValid(layout)) {
        ReportBad(fcb, fcb == nullptr ? kBsFileNotOpen : kBsDataBufferLength, line);
        return -1;
    }
    const PackResult r = recordstore::fac::Pack(layout, table, nullptr, mode);
    // A failed pack still returns a byte count, so the failure shows in last_status and not in the
    // result: an update that does not fit returns the size of the entries already stored.
    if (r.status != 0) ReportBad(fcb, r.status, line);
    // The whole buffer goes to the file: the data area runs to the end of the record.
    fcb->data_length = fcb->record_length;
    return static_cast<long>(r.used);
}

}  // namespace

const FAC_ROW* DFAC::table() const {
    // Once a field is added the rows end with an end row, so data() can be walked without a count.
    return rows.empty() ? kEmptyTable : rows.data();
}

char* KQ_TCB::key() const {
    return fcb != nullptr ? fcb->key : nullptr;
}

char* KQ_TCB::rec() const {
    return fcb != nullptr ? fcb->rec : nullptr;
}

int get_fac(const FAC_ROW* table, KQ_FCB* fcb, int key_length) {
    return DoGet(fcb, FcbLayout(fcb, key_length, nullptr), table, __LINE__);
}

int insert_fac(KQ_FCB* fcb, const FAC_ROW* table, int key_length) {
    const long used = DoPack(fcb, FcbLayout(fcb, key_length, nullptr), table, PackMode::Insert, __LINE__);
    // Counts the entries only; insert_fac2 adds the data offset. For 24 bytes of entries behind an
    // offset of 10, this returns 24 and insert_fac2 returns 34.
    return used < 0 ? 0 : static_cast<int>(used);
}

int update_fac(KQ_FCB* fcb, const FAC_ROW* table, int key_length) {
    const long used = DoPack(fcb, FcbLayout(fcb, key_length, nullptr), table, PackMode::Update, __LINE__);
    return used < 0 ? 0 : static_cast<int>(used);
}

void clear_fac(const FAC_ROW* table) {
    for (const FAC_ROW* row = table; row != nullptr && row->field_id != kFacEndOfTable; ++row) {
        // Rows without a variable or width are passed over; a null table clears nothing.
        if (row->var != nullptr && row->width != 0) std::memset(row->var, 0, row->width);
    }
}

int get_fac(const DFAC* map, KQ_FCB* fcb, int key_length) {
    return get_fac(map != nullptr ? map->table() : kEmptyTable, fcb, key_length);
}

int insert_fac(KQ_FCB* fcb, const DFAC* map, int key_length) {
    // A null or empty map still packs: with no fields to store, an insert fills the data area with
    // zeros.
    return insert_fac(fcb, map != nullptr ? map->table() : kEmptyTable, key_length);
}

int update_fac(KQ_FCB* fcb, const DFAC* map, int key_length) {
    return update_fac(fcb, map != nullptr ? map->table() : kEmptyTable, key_length);
}

void clear_fac(const DFAC* map) {
    if (map != nullptr) clear_fac(map->table());
}

int get_fac2(const KQ_TCB* tcb, const FAC_ROW* table) {
    // Checked before DoGet, because TcbDataOffset and the descriptor access dereference tcb.
    if (tcb == nullptr || tcb->fcb == nullptr) {
        clear_fac(table);
        ReportBad(nullptr, kBsFileNotOpen, __LINE__);
        return kBsFileNotOpen;
    }
    return DoGet(tcb->fcb, FcbLayout(tcb->fcb, TcbDataOffset(tcb), tcb->desc), table, __LINE__);
}

int insert_fac2(const KQ_TCB* tcb, const FAC_ROW* table) {
    if (tcb == nullptr || tcb->fcb == nullptr) {
        ReportBad(nullptr, kBsFileNotOpen, __LINE__);
        return 0;
    }
    const int offset = TcbDataOffset(tcb);
    const long used = DoPack(tcb->fcb, FcbLayout(tcb->fcb, offset, tcb->desc), table, PackMode::Insert, __LINE__);
    return used < 0 ? 0 : offset + static_cast<int>(used);
}

int update_fac2(const KQ_TCB* tcb, const FAC_ROW* table) {
    if (tcb == nullptr || tcb->fcb == nullptr) {
        ReportBad(nullptr, kBsFileNotOpen, __LINE__);
        return 0;
    }
    const int offset = TcbDataOffset(tcb);
    const long used = DoPack(tcb->fcb, FcbLayout(tcb->fcb, offset, tcb->desc), table, PackMode::Update, __LINE__);
    return used < 0 ? 0 : offset + static_cast<int>(used);
}

int dfac_init(DFAC* map, void** buffer, std::size_t size, int /*reserved*/) {
    if (map == nullptr) {
        _exgen_error(0, "Field map: no map given", 0, kSource, __LINE__);
        return -1;
    }
    // Fields from an earlier use of the map are dropped, even when no buffer is asked for.
    map->rows.clear();
    if (buffer == nullptr) return 0;
    *buffer = std::calloc(size == 0 ? 1 : size, 1);
    // A size of 0 was raised to 1 because calloc may return null for zero bytes, which would look
    // like being out of memory here. The caller holds the buffer until dfac_free.
    if (*buffer == nullptr) {
        _exgen_error(0, "Out of store getting the field map buffer", 0, kSource, __LINE__);
        return -1;
    }
    return 0;
}

int dfac_addtype(DFAC* map, std::uint32_t field_id, void* var, std::uint32_t width, int kind) {
    char text[160];
    if (map == nullptr) {
        _exgen_error(0, "Field map: no map given", 0, kSource, __LINE__);
        return -1;
    }
    // A null var is refused because map rows hold addresses: the calls here pass Pack and Unpack a
    // null base.
    if (field_id == 0 || field_id == kFacEndOfTable || var == nullptr || width == 0 ||
        (kind != kFacNumber && kind != kFacText)) {
        std::snprintf(text, sizeof text, "Field map: field %u (width %u, kind %d) cannot be mapped", field_id, width,
                      kind);
        _exgen_error(0, text, 0, kSource, __LINE__);
        return -1;
    }
    // The rows are either empty or closed by an end row. Adding B to [A, end] pops the end and
    // gives [A, B, end]. The vector may reallocate, so a pointer from table() does not outlast
    // this call.
    if (!map->rows.empty()) map->rows.pop_back();  // the end row
    map->rows.push_back(FAC_ROW{field_id, width, static_cast<std::uint16_t>(kind), var});
    map->rows.push_back(FAC_ROW{});
    return 0;
}

void dfac_free(DFAC* map, void** buffer) {
    if (map != nullptr) {
        map->rows.clear();
        map->rows.shrink_to_fit();
    }
    if (buffer != nullptr) {
        // Freeing null does nothing, and the pointer is nulled afterwards, so a repeated call does
        // no harm.
        std::free(*buffer);
        *buffer = nullptr;
    }
}
