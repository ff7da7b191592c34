// Tagged records without a typed table: find_tld and the tagged-field calls without a control block.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fac_internal.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/tld.h"

using recordstore::fac::Layout;
using recordstore::fac::PackMode;
using recordstore::fac::PackResult;

namespace {

constexpr const char* kSource = "TaggedFields";

// Bad arguments give a default Layout, which the callers' LayoutValid check is there to reject.
// The signs are tested before the casts, since -1 as a size_t would become a huge length. An
// offset equal to rec_len passes here and means a tagged area of zero bytes.
Layout RawLayout(void* rec, int rec_len, int data_offset) {
    Layout layout;
    if (rec == nullptr || rec_len < 0 || data_offset < 0 || data_offset > rec_len) return layout;
    layout.rec = static_cast<char*>(rec);
    layout.rec_len = static_cast<std::size_t>(rec_len);
    layout.data_offset = static_cast<std::size_t>(data_offset);
    return layout;
}

// The two sizes are used only in the message for kBsDataBufferLength; other statuses ignore them.
void ReportRaw(int status, std::size_t needed, std::size_t room, int line) {
    char text[200];
    if (status == kBsDataBufferLength) {
        std::snprintf(text, sizeof text, "Tagged fields need %zu bytes; the record has room for %zu: nothing written",
                      needed, room);
    } else if (status == kBsNotARecordFile) {
        std::snprintf(text, sizeof text, "Tagged part of the record is damaged: left as it is");
    } else {
        std::snprintf(text, sizeof text, "Tagged fields: status %d", status);
    }
    _exgen_error(status, text, 0, kSource, line);
}

void ReportNoRecord(int line) {
    _exgen_error(kBsDataBufferLength, "Tagged fields: no record buffer, or its fixed part is longer than the record", 0,
                 kSource, line);
}

// Gives the length of the record in use, fixed part included: offset 20 with 35 tagged bytes gives
// 55. A rejected layout gives 0. The packing status is only reported, not returned.
int PackRaw(void* rec, int rec_len, int data_offset, const FAC_ROW* table, const void* base, PackMode mode,
            int line) {
    const Layout layout = RawLayout(rec, rec_len, data_offset);
    if (!recordstore::fac::LayoutValid(layout)) {
        ReportNoRecord(line);
        return 0;
    }
    const PackResult r = recordstore::fac::Pack(layout, table, base, mode);
    if (r.status != 0) ReportRaw(r.status, r.needed, layout.rec_len - layout.data_offset, line);
    return data_offset + static_cast<int>(r.used);
}

}  // namespace

// The result is 1 when the item is present and 0 otherwise. Because out is blanked first, a miss
// or a damaged record leaves an empty item rather than an earlier answer.
int find_tld(std::uint32_t item, KQ_FCB* fcb, int key_length, TLD_ITEM* out) {
    if (out != nullptr) *out = TLD_ITEM{};
    // key_length is where the tagged area starts, so it must lie within the record.
    if (fcb == nullptr || fcb->rec == nullptr || key_length < 0 || key_length > fcb->record_length) return 0;
    std::vector<recordstore::fac::Entry> entries;
    if (!recordstore::fac::ParseArea(fcb->rec + key_length, fcb->record_length - key_length, &entries, nullptr)) {
        fcb->last_status = kBsNotARecordFile;
        _exbt_error(kBsNotARecordFile, fcb, 0, kSource, __LINE__);
        return 0;
    }
    // The binary search needs the entries in ascending id order. It stops at the first id not
    // below the wanted one, so equality is checked afterwards: with ids 3, 7 and 9, item 5 lands
    // on 7 and counts as missing.
    auto it = std::lower_bound(entries.begin(), entries.end(), item,
                               [](const recordstore::fac::Entry& e, std::uint32_t id) { return e.id < id; });
    if (it == entries.end() || it->id != item) return 0;
    if (out != nullptr) {
        // Item lengths above the 16-bit signed range cannot be told through this call: cap them there.
        out->length = static_cast<std::int16_t>(std::min<int>(it->length, 0x7FFF));
        // The bytes are not copied: the pointer is good only as long as the storage it points into
        // keeps its content.
        out->data = const_cast<char*>(it->bytes);
    }
    return 1;
}

// The rows' var has two meanings. With a null base it is the variable's address; with a base it is
// a byte offset from it, so var 16 means base + 16.
int TLDGetFacNoTCB(const void* rec, int rec_len, int data_offset, const FAC_ROW* table, void* base) {
    const Layout layout = RawLayout(const_cast<void*>(rec), rec_len, data_offset);
    if (!recordstore::fac::LayoutValid(layout)) {
        // Clear what the caller would otherwise read as figures.
        for (const FAC_ROW* row = table; row != nullptr && row->field_id != kFacEndOfTable; ++row) {
            // A null var is skipped only when there is no base; with one, it is offset 0, the
            // first member of the structure.
            if (row->var == nullptr && base == nullptr) continue;
            recordstore::fac::StoreField(*row,
                                         base == nullptr ? row->var
                                                         : static_cast<char*>(base) +
                                                               reinterpret_cast<std::uintptr_t>(row->var),
                                         nullptr, 0);
        }
        ReportNoRecord(__LINE__);
        return kBsDataBufferLength;
    }
    // An unpacking error is both reported and returned, unlike in PackRaw.
    const int status = recordstore::fac::Unpack(layout, table, base);
    if (status != 0) ReportRaw(status, 0, 0, __LINE__);
    return status;
}

// Insert and Update differ only in the mode given to Pack. Each passes its own line, so a report
// names the entry point called and not the shared helper.
int TLDInsertFacNoTCB(void* rec, int rec_len, int data_offset, const FAC_ROW* table, const void* base) {
    return PackRaw(rec, rec_len, data_offset, table, base, PackMode::Insert, __LINE__);
}

int TLDUpdateFacNoTCB(void* rec, int rec_len, int data_offset, const FAC_ROW* table, const void* base) {
    return PackRaw(rec, rec_len, data_offset, table, base, PackMode::Update, __LINE__);
}
