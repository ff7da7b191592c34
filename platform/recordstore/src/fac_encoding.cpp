// The encoding of fields in a record's data area (described in fac.h) and the packing engine built on it.
#include <algorithm>
#include <cstring>
#include <map>

#include "fac_internal.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "sharedtypes/bytes.h"

namespace recordstore::fac {
namespace {

using le::Put;
using le::Take;

// Turns table rows into a compact run of id, length and bytes in a record's data area, and back.
// Pack collects the fields in a map ordered by id, starting from the stored entries when updating,
// and replaces the area only once everything is known to fit. Unpack parses the area and looks up
// each row by id. Both send fields that have a key segment to that fixed place in the record
// instead. Zero numbers and blank texts take no entry, and a missing entry reads back as zeros.
constexpr std::uint16_t kLongId = 0xFFFF;  // id word that announces a 32-bit id

char* VarOf(const FAC_ROW& row, const void* base) {
    // Without a base, row.var is an address; with one, it is a byte offset, so a var of 12 means
    // base + 12.
    if (base == nullptr) return static_cast<char*>(row.var);
    return const_cast<char*>(static_cast<const char*>(base)) + reinterpret_cast<std::uintptr_t>(row.var);
}

// Rows that name no field or no variable are passed over. With a base, a null `var` is the offset 0.
bool RowUsable(const FAC_ROW& row, const void* base) {
    return row.field_id != 0 && row.width != 0 && (base != nullptr || row.var != nullptr);
}

// The key segment that carries this field, or null.
const TLD_SEGMENT* KeySegment(const Layout& layout, std::uint32_t id) {
    if (layout.segments == nullptr || id > 0xFFFF) return nullptr;
    for (std::size_t i = 0; i < layout.segment_count; ++i) {
        const TLD_SEGMENT& s = layout.segments[i];
        // A zero segment ends the list before segment_count is reached.
        if (s.segment == 0) break;
        if (s.segment == id) {
            // A segment that runs past the record is not used, so its field is handled as an
            // ordinary entry of the data area.
            if (static_cast<std::size_t>(s.offset) + s.length > layout.rec_len) return nullptr;
            return &s;
        }
    }
    return nullptr;
}

}  // namespace

std::size_t EntrySize(std::uint32_t id, std::size_t length) {
    // A short entry has a 2-byte id and a 2-byte length; a long one has the marker, a 4-byte id
    // and the length. Five bytes take 9 under id 7 and 13 under id 70000. Id 0xFFFF itself needs
    // the long form, because its word is the marker.
    return (id >= kLongId ? 8u : 4u) + length;
}

// Walks the entries up to a zero id word or the end of the area and returns false at the first
// malformed one. Entries point into the area and are valid only while it stays unchanged. On
// failure, used is not set and entries may hold those parsed so far.
bool ParseArea(const char* area, std::size_t size, std::vector<Entry>* entries, std::size_t* used) {
    if (entries != nullptr) entries->clear();
    std::size_t pos = 0;
    std::uint32_t last_id = 0;
    while (size - pos >= 2) {
        const std::uint16_t word = Take<std::uint16_t>(area, pos);
        if (word == 0) break;
        const std::size_t header = word == kLongId ? 8 : 4;
        if (size - pos < header) return false;
        const std::uint32_t id = word == kLongId ? Take<std::uint32_t>(area, pos + 2) : word;
        const std::uint16_t length = Take<std::uint16_t>(area, pos + header - 2);
        // Ids must rise strictly, which rules out duplicates and lets Unpack search by halves. A
        // long form for an id that fits the short one is refused, and so is an empty entry, which
        // Pack never writes.
        if (id <= last_id || (word == kLongId && id < kLongId) || length == 0) return false;
        // The header is known to fit, so this subtraction cannot wrap below zero.
        if (size - pos - header < length) return false;
        if (entries != nullptr) entries->push_back(Entry{id, area + pos + header, length});
        last_id = id;
        pos += header + length;
    }
    // A single byte left over at the very end must be the zero fill of an area too short for an end mark.
    if (size - pos == 1 && area[pos] != 0) return false;
    if (used != nullptr) *used = pos;
    return true;
}

// Returns a length of at most max that does not split a UTF-8 character at the end. It steps back
// over continuation bytes to the lead byte and compares the bytes present with those the lead
// calls for. For 'a' followed by C3 A9 and a max of 2, the lead C3 needs two bytes but has one, so
// the result is 1.
std::size_t Utf8Cut(const char* s, std::size_t length, std::size_t max) {
    const std::size_t n = std::min(length, max);
    if (n == 0) return 0;
    std::size_t i = n;
    int back = 0;
    while (i > 0 && back < 4 && (static_cast<unsigned char>(s[i - 1]) & 0xC0) == 0x80) {
        --i;
        ++back;
    }
    if (i == 0) return n;  // nothing but continuation bytes: not ours to judge
    const unsigned char lead = static_cast<unsigned char>(s[i - 1]);
    std::size_t need = 1;
    if ((lead & 0xE0) == 0xC0) need = 2;
    else if ((lead & 0xF0) == 0xE0) need = 3;
    else if ((lead & 0xF8) == 0xF0) need = 4;
    const std::size_t have = n - (i - 1);
    return have < need ? i - 1 : n;
}

// An empty result means that the field is not stored. Text ends at its first zero or at the full
// width, and loses an incomplete last character. Text of spaces only counts as empty and so comes
// back as an empty string.
std::vector<char> FieldBytes(const FAC_ROW& row, const void* var) {
    const char* p = static_cast<const char*>(var);
    if (row.kind == kFacText) {
        const void* nul = std::memchr(p, 0, row.width);
        const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - p) : row.width;
        const std::size_t cut = Utf8Cut(p, n, n);
        if (std::all_of(p, p + cut, [](char c) { return c == ' '; })) return {};
        return std::vector<char>(p, p + cut);
    }
    if (std::all_of(p, p + row.width, [](char c) { return c == 0; })) return {};
    return std::vector<char>(p, p + row.width);
}

void StoreField(const FAC_ROW& row, void* var, const char* bytes, std::size_t length) {
    char* p = static_cast<char*>(var);
    std::size_t n = bytes == nullptr ? 0 : std::min<std::size_t>(length, row.width);
    if (bytes != nullptr && row.kind == kFacText && length > row.width) {
        // Only text longer than the variable is cut to leave a zero: at width 4, "abcdef" becomes
        // "abc" and a zero, while "abcd" fills all four bytes with no terminator.
        n = Utf8Cut(bytes, length, row.width - 1);  // keep room for the terminating zero
    }
    if (n > 0) std::memcpy(p, bytes, n);
    std::memset(p + n, 0, row.width - n);
}

bool LayoutValid(const Layout& layout) {
    // An offset equal to the record length is valid and means an empty data area.
    return layout.rec != nullptr && layout.data_offset <= layout.rec_len;
}

PackResult Pack(const Layout& layout, const FAC_ROW* table, const void* base, PackMode mode) {
    PackResult result;
    char* area = layout.rec + layout.data_offset;
    const std::size_t area_size = layout.rec_len - layout.data_offset;

    // The map's order gives the ascending ids that ParseArea demands.
    std::map<std::uint32_t, std::vector<char>> fields;
    if (mode == PackMode::Update) {
        std::vector<Entry> stored;
        if (!ParseArea(area, area_size, &stored, &result.used)) {
            // Unknown content: leave it alone and let the caller keep the record as it is.
            result.status = kBsNotARecordFile;
            result.used = area_size;
            return result;
        }
        for (const Entry& e : stored) fields[e.id].assign(e.bytes, e.bytes + e.length);
    }

    struct KeyWrite {
        const TLD_SEGMENT* segment;
        const FAC_ROW* row;
    };
    // Key writes wait until the fit is decided, so a failed pack leaves the key segments as they
    // were.
    std::vector<KeyWrite> key_writes;
    bool too_wide = false;
    for (const FAC_ROW* row = table; row != nullptr && row->field_id != kFacEndOfTable; ++row) {
        if (!RowUsable(*row, base)) continue;
        if (const TLD_SEGMENT* seg = KeySegment(layout, row->field_id)) {
            key_writes.push_back({seg, row});
            continue;
        }
        std::vector<char> bytes = FieldBytes(*row, VarOf(*row, base));
        // The entry's length word has 16 bits and could not hold more.
        if (bytes.size() > 0xFFFF) too_wide = true;
        if (bytes.empty()) {
            // Setting a number to zero in an update thus removes its stored entry.
            fields.erase(row->field_id);
        } else {
            // When a table names an id twice, the later row wins.
            fields[row->field_id] = std::move(bytes);
        }
    }

    std::size_t size = 0;
    for (const auto& [id, bytes] : fields) size += EntrySize(id, bytes.size());
    // Entries may fill the area exactly, since no end mark is needed then. In 20 bytes, fields of
    // 10 and 4 bytes with short ids need 14 + 8 = 22 and are refused.
    if (too_wide || size > area_size) {
        result.status = kBsDataBufferLength;
        result.needed = size;
        if (mode == PackMode::Insert) {
            std::memset(area, 0, area_size);
            result.used = 0;
        }
        // Update: result.used already holds the measure of the record as it stands.
        return result;
    }

    // Build the new area aside: in update mode the stored bytes are read from the area being replaced.
    std::vector<char> out(area_size, 0);
    std::size_t pos = 0;
    for (const auto& [id, bytes] : fields) {
        const auto length = static_cast<std::uint16_t>(bytes.size());
        if (id >= kLongId) {
            Put(out.data(), pos, kLongId);
            Put(out.data(), pos + 2, id);
            Put(out.data(), pos + 6, length);
            pos += 8;
        } else {
            Put(out.data(), pos, static_cast<std::uint16_t>(id));
            Put(out.data(), pos + 2, length);
            pos += 4;
        }
        std::memcpy(out.data() + pos, bytes.data(), bytes.size());
        pos += bytes.size();
    }
    if (area_size > 0) std::memcpy(area, out.data(), area_size);  // the end mark and the fill are the zeros

    for (const KeyWrite& k : key_writes) {
        const char* var = VarOf(*k.row, base);
        const std::size_t n = std::min<std::size_t>(k.row->width, k.segment->length);
        // Key bytes are copied raw, without the trimming of FieldBytes: spaces stay, a wider
        // variable is cut to the segment and a narrower one is filled up with zeros.
        std::memcpy(layout.rec + k.segment->offset, var, n);
        std::memset(layout.rec + k.segment->offset + n, 0, k.segment->length - n);
    }
    result.used = size;
    return result;
}

int Unpack(const Layout& layout, const FAC_ROW* table, void* base) {
    const char* area = layout.rec + layout.data_offset;
    const std::size_t area_size = layout.rec_len - layout.data_offset;
    std::vector<Entry> stored;
    const bool ok = ParseArea(area, area_size, &stored, nullptr);
    // Entries parsed before the damage are dropped too, so ordinary fields come back as zeros; key
    // fields are still read from their segments.
    if (!ok) stored.clear();

    for (const FAC_ROW* row = table; row != nullptr && row->field_id != kFacEndOfTable; ++row) {
        if (!RowUsable(*row, base)) continue;
        char* var = VarOf(*row, base);
        if (const TLD_SEGMENT* seg = KeySegment(layout, row->field_id)) {
            StoreField(*row, var, layout.rec + seg->offset, seg->length);
            continue;
        }
        auto it = std::lower_bound(stored.begin(), stored.end(), row->field_id,
                                   [](const Entry& e, std::uint32_t id) { return e.id < id; });
        if (it != stored.end() && it->id == row->field_id) {
            StoreField(*row, var, it->bytes, it->length);
        } else {
            StoreField(*row, var, nullptr, 0);
        }
    }
    return ok ? 0 : kBsNotARecordFile;
}

}  // namespace recordstore::fac
