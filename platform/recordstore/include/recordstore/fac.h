// Field access: moving numbered dictionary fields between program variables and the data area of a record.
//
// A record of a keyed file is a fixed part (the key, and for some files a few more bytes) followed by a data area
// that runs to the end of the record buffer. Programs never address the data area by position: they describe their
// fields in a field table (rows {dictionary field id, width, kind, variable}) and let these calls pack and unpack
// them.
//
// Encoding of the data area
// -------------------------
// The data area holds a run of entries sorted by field id (strictly increasing), then an end mark:
//
//     entry     = id16 length16 bytes[length]                 when the field id is 1..65534
//               | 0xFFFF id32 length16 bytes[length]          when the field id is 65535 or above
//     end mark  = 0x0000 (two zero bytes; left out when fewer than two bytes of the area remain)
//
// All words are little-endian. The bytes after the end mark are zero. A data area of zero bytes is an empty record.
// What an entry holds:
//   - kind 0 (number or raw bytes): the variable's `width` bytes as they stand in memory. A field whose bytes are all
//     zero is not stored at all.
//   - kind 4 (text, UTF-8): the text up to its first NUL or the width, whichever comes first; when the width cuts a
//     character, the cut character is left out, so a stored text never ends inside a character. A text that is
//     empty or only spaces is not stored. A text keeps no bytes after its first NUL: byte strings with embedded
//     zeros (a run of zero-ended lines, say) use kind 0 with the exact width.
// Reading a field that the record does not hold clears its variable (all zero bytes). A stored value shorter than
// the reader's width is zero-filled; a longer number keeps its low-order bytes; a longer text is cut at a character
// boundary to at most width - 1 bytes, so that the variable stays zero-ended.
//
// Measures returned by the writers
// --------------------------------
//   - insert_fac / update_fac: the bytes the entries take in the data area (the end mark not counted). An empty record
//     measures 0; every stored field costs at least 5 bytes (4 header bytes and at least one value byte), so a
//     record with anything in it measures more than 4.
//   - insert_fac2 / update_fac2 and TLDInsertFacNoTCB / TLDUpdateFacNoTCB: the record's used length, that is the fixed
//     part plus the entries. A record holding nothing beyond its fixed part measures the fixed part's length
//     (10 for the period-pools file).
// insert_* build the data area from the table alone; update_* merge the table's fields into the data area of the
// record in the buffer (normally the one just read): fields the table names are replaced or, when empty, removed;
// fields it does not name stay as they were.
//
// Failures
// --------
// When the fields do not fit the data area, or the stored data area is not in the form above, nothing is cut and
// nothing is half-written: the control block's status becomes kBsDataBufferLength (22), respectively
// kBsNotARecordFile (30), the failure is reported through _exbt_error, and
//   - update_*: the record buffer is left exactly as it was and the measure of that record is returned, so a caller
//     that goes on to update rewrites the stored record unchanged (and one that deletes on an empty measure only
//     deletes a record that was empty already);
//   - insert_*: the data area is left empty and the measure of an empty record is returned, so a caller that inserts
//     only records with content inserts nothing.
// The readers clear every variable of the table and return the status when the data area is damaged.
//
// Key fields (the _fac2 and typed-table calls)
// --------------------------------------------
// Those calls take a descriptor (TLD_DESC) whose key-segment rows number the fields of the fixed part: a table row
// whose field id equals a segment number is moved to and from the record at that segment's offset and length, not
// into the data area. The data area then starts at the descriptor's data offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct KQ_FCB;

// Field kinds of a field-table row.
enum : std::uint16_t {
    kFacNumber = 0,  // a number or any fixed run of bytes, kept as held in memory
    kFacText = 4,    // UTF-8 text, zero-ended within its width
};

// Field id of the row that ends a field table.
inline constexpr std::uint32_t kFacEndOfTable = 0xFFFFFFFFu;

// One row of a field table. A table is an array of rows ended by a row whose field_id is kFacEndOfTable.
struct FAC_ROW {
    std::uint32_t field_id = kFacEndOfTable;  // dictionary field number
    std::uint32_t width = 0;                  // bytes of the variable
    std::uint16_t kind = kFacNumber;          // kFacNumber or kFacText
    void* var = nullptr;                      // the variable (for relocatable tables: its offset from a base)
};

// A field table built at run time (dfac_init / dfac_addtype / dfac_free). Usable wherever a table is taken.
struct DFAC {
    std::vector<FAC_ROW> rows;  // the rows added, followed by the end row once a row has been added

    const FAC_ROW* table() const;
    operator const FAC_ROW*() const { return table(); }  // NOLINT: passes as a table
};

// One key segment of a typed-table descriptor: a field of the record's fixed part.
struct TLD_SEGMENT {
    std::uint16_t segment = 0;  // segment number; also the dictionary field id of the key field (0 ends the table)
    std::uint16_t offset = 0;   // position in the record
    std::uint16_t length = 0;   // bytes
};

// Descriptor of a typed table: the layout the field access needs to find fields in a record.
struct TLD_DESC {
    std::uint16_t key_length = 0;     // bytes of the key buffer
    std::uint16_t record_length = 0;  // bytes of the record
    std::uint16_t data_offset = 0;    // where the data area starts (the fixed part's length)
    const char* file_name = nullptr;
    const char* owner = nullptr;
    const TLD_SEGMENT* segments = nullptr;  // segment_count rows (a zero row may follow)
    std::uint16_t segment_count = 0;
    std::uint16_t key_count = 1;
    std::uint32_t reserved = 0;
};

// Transfer control block: a descriptor bound to an open file. The _fac2 calls take one; _tldopen makes one.
// Without a descriptor the data area starts at the file's key length and there are no key fields.
struct KQ_TCB {
    KQ_FCB* fcb = nullptr;
    const TLD_DESC* desc = nullptr;
    bool owns_fcb = false;  // set by _tldopen: _tldclose closes the file

    char* key() const;  // the file's key buffer (null without a file)
    char* rec() const;  // the file's record buffer (null without a file)
};

// ---- field tables over a control block; key_length is where the data area starts ----

// Unpacks the data area of the record in the buffer into the table's variables. 0, or the status when the data area
// is damaged (every variable is then cleared).
int get_fac(const FAC_ROW* table, KQ_FCB* fcb, int key_length);
// Packs the table's variables into a new data area; returns the measure (above).
int insert_fac(KQ_FCB* fcb, const FAC_ROW* table, int key_length);
// Merges the table's variables into the data area of the record in the buffer; returns the measure.
int update_fac(KQ_FCB* fcb, const FAC_ROW* table, int key_length);
// Clears every variable of the table (zero bytes).
void clear_fac(const FAC_ROW* table);

int get_fac(const DFAC* map, KQ_FCB* fcb, int key_length);
int insert_fac(KQ_FCB* fcb, const DFAC* map, int key_length);
int update_fac(KQ_FCB* fcb, const DFAC* map, int key_length);
void clear_fac(const DFAC* map);

// ---- field tables through a transfer control block (key fields included) ----
int get_fac2(const KQ_TCB* tcb, const FAC_ROW* table);
int insert_fac2(const KQ_TCB* tcb, const FAC_ROW* table);
int update_fac2(const KQ_TCB* tcb, const FAC_ROW* table);

// ---- field tables built at run time ----

// Empties the map and, when buffer is given, allocates a zeroed data buffer of `size` bytes into *buffer (the
// variables of the map normally point into it). 0 on success; -1 when the buffer cannot be had (reported).
int dfac_init(DFAC* map, void** buffer, std::size_t size, int reserved);
// Adds a row. kind is kFacNumber or kFacText. 0 on success; -1 for a bad row (reported, nothing added).
int dfac_addtype(DFAC* map, std::uint32_t field_id, void* var, std::uint32_t width, int kind);
// Empties the map and frees the buffer from dfac_init (when given), setting *buffer to null.
void dfac_free(DFAC* map, void** buffer = nullptr);

// ---- the next number of a master sequence ----

// Returns the next number (1, 2, 3, ...) of sequence `kind` of the open master sequence file (`dvar1000.kql`,
// records of 1002 bytes under a 2-byte key: u16 kind, then the u32 last number issued). Safe between processes:
// the read, increment and write run under a lock held in the file itself (record kind 65535, which is therefore no
// sequence kind). 0 when no number could be had (reported).
std::uint32_t get_master_seqno(KQ_FCB* fcb, int kind);

namespace recordstore::fac {

// Pure encoding operations over a data area, for the calls above and for tests.

struct Entry {
    std::uint32_t id = 0;
    const char* bytes = nullptr;
    std::uint16_t length = 0;
};

// Reads the entries of a data area. False when the area is not in the encoded form. *used receives the bytes the
// entries take (end mark not counted).
bool ParseArea(const char* area, std::size_t size, std::vector<Entry>* entries, std::size_t* used);

// The bytes a field table row stores (empty when the field is empty and is not stored).
std::vector<char> FieldBytes(const FAC_ROW& row, const void* var);

// Writes a stored value into a row's variable (cleared when bytes is null).
void StoreField(const FAC_ROW& row, void* var, const char* bytes, std::size_t length);

// Length of the longest prefix of s[0, length) of at most max bytes that does not end inside a UTF-8 character.
std::size_t Utf8Cut(const char* s, std::size_t length, std::size_t max);

// The bytes an entry of this id and value length takes.
std::size_t EntrySize(std::uint32_t id, std::size_t length);

}  // namespace recordstore::fac
