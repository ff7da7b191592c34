// Key layouts of record files: checking, storing and the sortable form of key values.
#include <algorithm>
#include <cstring>

#include "btrieve_internal.h"

namespace recordstore::detail {

namespace {

// Checks key layouts, turns them into bytes and back, and converts key values between their
// little-endian form and one that sorts bytewise. Keys taken from a record and keys taken from a
// packed buffer both go through EncodeSegment, so equal values give equal bytes; DecodeSegment
// reverses it. The conversions check no layout themselves and rely on one that ValidSpec accepts,
// which DecodeSpec makes sure of for what it reads.
constexpr std::uint8_t kSpecFormat = 1;
// Bounds a Bytes segment and a whole packed key, and sizes the scratch buffer in
// SortableFromRecord, which a longer segment would overrun.
constexpr int kMaxKeyBytes = 255;

bool IsIntegerType(KeyType t) { return t == KeyType::Unsigned || t == KeyType::Signed; }

bool ValidWidth(const KeySegment& s) {
    if (IsIntegerType(s.type)) return s.length == 1 || s.length == 2 || s.length == 4 || s.length == 8;
    return s.type == KeyType::Bytes && s.length >= 1 && s.length <= kMaxKeyBytes;
}

// One segment from `src` (length bytes, as in the record) into its sortable form at `dst`.
void EncodeSegment(const KeySegment& s, const std::uint8_t* src, std::uint8_t* dst) {
    if (s.type == KeyType::Bytes) {
        std::memcpy(dst, src, s.length);
        return;
    }
    // Most significant byte first: 258 is stored as 02 01 and becomes 01 02, which sorts after 255
    // (FF 00, becoming 00 FF).
    for (int i = 0; i < s.length; ++i) dst[i] = src[s.length - 1 - i];
    // The sign bit is in dst[0] only after the reversal. Flipping it puts negatives first: in two
    // bytes -1 becomes 7F FF and 0 becomes 80 00.
    if (s.type == KeyType::Signed) dst[0] ^= 0x80;
}

void DecodeSegment(const KeySegment& s, const std::uint8_t* src, std::uint8_t* dst) {
    if (s.type == KeyType::Bytes) {
        std::memcpy(dst, src, s.length);
        return;
    }
    for (int i = 0; i < s.length; ++i) dst[i] = src[s.length - 1 - i];
    // Reversed back, the sign bit sits in the last byte, so the flip is undone there.
    if (s.type == KeyType::Signed) dst[s.length - 1] ^= 0x80;
}

}  // namespace

int PackedKeyLength(const KeySpec& key) {
    int n = 0;
    for (int i = 0; i < key.segment_count; ++i) n += key.segments[i].length;
    return n;
}

// Takes the furthest end, not a sum, so gaps count: segments of 4 bytes at offsets 0 and 10 give
// 14.
int KeyExtent(const FileSpec& spec) {
    int end = 0;
    for (int k = 0; k < spec.key_count; ++k)
        for (int i = 0; i < spec.keys[k].segment_count; ++i) {
            const KeySegment& s = spec.keys[k].segments[i];
            end = std::max(end, s.offset + s.length);
        }
    return end;
}

bool ValidSpec(const FileSpec& spec) {
    if (spec.record_length < 1) return false;
    if (spec.key_count < 1 || spec.key_count > FileSpec::kMaxKeys) return false;
    for (int k = 0; k < spec.key_count; ++k) {
        const KeySpec& key = spec.keys[k];
        if (key.segment_count < 1 || key.segment_count > KeySpec::kMaxSegments) return false;
        for (int i = 0; i < key.segment_count; ++i) {
            const KeySegment& s = key.segments[i];
            if (!ValidWidth(s)) return false;
            // Added as int, since a 16-bit sum could wrap and pass. A segment may end exactly at
            // the record's end.
            if (int(s.offset) + int(s.length) > int(spec.record_length)) return false;
        }
        // Segments that pass one by one can still be too long together: two of 200 bytes make 400.
        if (PackedKeyLength(key) > kMaxKeyBytes) return false;
    }
    return true;
}

// Numbers go low byte first on any machine. One key of one segment takes 4 + 2 + 5 = 11 bytes.
// DecodeSpec must read the same order.
Bytes EncodeSpec(const FileSpec& spec) {
    Bytes out;
    auto put16 = [&out](unsigned v) {
        out.push_back(std::uint8_t(v & 0xFF));
        out.push_back(std::uint8_t(v >> 8));
    };
    out.push_back(kSpecFormat);
    put16(spec.record_length);
    out.push_back(spec.key_count);
    for (int k = 0; k < spec.key_count; ++k) {
        const KeySpec& key = spec.keys[k];
        out.push_back(key.segment_count);
        out.push_back(key.duplicates ? 1 : 0);
        for (int i = 0; i < key.segment_count; ++i) {
            put16(key.segments[i].offset);
            put16(key.segments[i].length);
            out.push_back(std::uint8_t(key.segments[i].type));
        }
    }
    return out;
}

// Fills a local layout and copies it out only at the end, so a failure leaves *spec untouched.
bool DecodeSpec(const void* data, std::size_t size, FileSpec* spec) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::size_t at = 0;
    auto get8 = [&](std::uint8_t* v) {
        if (at + 1 > size) return false;
        *v = p[at++];
        return true;
    };
    auto get16 = [&](std::uint16_t* v) {
        if (at + 2 > size) return false;
        *v = std::uint16_t(p[at] | (p[at + 1] << 8));
        at += 2;
        return true;
    };
    FileSpec s;
    std::uint8_t format = 0;
    if (p == nullptr || !get8(&format) || format != kSpecFormat) return false;
    if (!get16(&s.record_length) || !get8(&s.key_count)) return false;
    // Must come before the loop, because the count indexes the fixed array of keys; ValidSpec runs
    // only after it.
    if (s.key_count < 1 || s.key_count > FileSpec::kMaxKeys) return false;
    for (int k = 0; k < s.key_count; ++k) {
        KeySpec& key = s.keys[k];
        std::uint8_t dup = 0;
        if (!get8(&key.segment_count) || !get8(&dup) || dup > 1) return false;
        if (key.segment_count < 1 || key.segment_count > KeySpec::kMaxSegments) return false;
        key.duplicates = dup == 1;
        for (int i = 0; i < key.segment_count; ++i) {
            std::uint8_t type = 0;
            if (!get16(&key.segments[i].offset) || !get16(&key.segments[i].length) || !get8(&type) || type > 2)
                return false;
            key.segments[i].type = KeyType(type);
        }
    }
    // Left-over bytes are refused as well as missing ones.
    if (at != size || !ValidSpec(s)) return false;
    *spec = s;
    return true;
}

void SortableFromRecord(const KeySpec& key, const std::uint8_t* record, std::size_t length, Bytes* out) {
    out->resize(std::size_t(PackedKeyLength(key)));
    std::uint8_t* dst = out->data();
    std::uint8_t seg[kMaxKeyBytes];
    for (int i = 0; i < key.segment_count; ++i) {
        const KeySegment& s = key.segments[i];
        const std::uint8_t* src = record + s.offset;
        if (std::size_t(s.offset) + s.length > length) {  // reaches past the stored bytes: those are zero
            std::memset(seg, 0, s.length);
            // With offset 10, length 4 and 12 bytes stored, two bytes are copied and two stay
            // zero. The test also keeps the subtraction from wrapping when the segment starts past
            // the end.
            if (s.offset < length) std::memcpy(seg, record + s.offset, length - s.offset);
            src = seg;
        }
        EncodeSegment(s, src, dst);
        dst += s.length;
    }
}

// Segments lie back to back here, so their record offsets play no part.
void SortableFromPacked(const KeySpec& key, const std::uint8_t* packed, Bytes* out) {
    out->resize(std::size_t(PackedKeyLength(key)));
    std::uint8_t* dst = out->data();
    for (int i = 0; i < key.segment_count; ++i) {
        EncodeSegment(key.segments[i], packed, dst);
        packed += key.segments[i].length;
        dst += key.segments[i].length;
    }
}

void PackedFromSortable(const KeySpec& key, const std::uint8_t* sortable, std::size_t size, std::uint8_t* packed) {
    // A wrong size gives an all-zero key instead of a read past the input; the caller is not told.
    if (size != std::size_t(PackedKeyLength(key))) {
        std::memset(packed, 0, std::size_t(PackedKeyLength(key)));
        return;
    }
    for (int i = 0; i < key.segment_count; ++i) {
        DecodeSegment(key.segments[i], sortable, packed);
        sortable += key.segments[i].length;
        packed += key.segments[i].length;
    }
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // Changes only A to Z, whatever the locale, so bytes outside ASCII stay as they are.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace recordstore::detail
