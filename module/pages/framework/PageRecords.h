#pragma once
// The page framework: how a return page keeps its figures per CTAP in the page data table dvar1350.kql.
//
// A page record is the 18-byte key {record type, client number, period id, CTAP code, sequence} followed by a
// 2000-byte data area written and read only through the page's field table. A page holds its figures in a block of
// the CTAP's return record with a one-byte loaded flag; its reader fills the block from the record (once, until a
// store clears the flag) and its writer stores the block, deleting the record when every field is empty and
// creating none in that case.
//
// All pages share the module's one open dvar1350.kql, its key buffer and its record buffer; a page finishes each
// record operation and copies its result out of the buffers before it calls another page's reader or writer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "recordstore/fac.h"
#include "sharedtypes/sharedtypes.h"

struct KQ_FCB;

inline constexpr int kPageRecordLength = 2018;
inline constexpr int kPageKeyLength = 18;

// Operations a single-record store ran: none (an empty page that was never stored), insert, update or delete.
enum class PageStore { None = 0, Inserted = 2, Updated = 3, Deleted = 4 };

// The module's open page data table for the duration of one page operation: the file the module opened at start,
// or, while the module files are closed, the table opened here and closed again at the end of the scope.
class PageFile {
public:
    explicit PageFile(const char* source);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;
    KQ_FCB* get() const { return fcb_; }

private:
    KQ_FCB* fcb_ = nullptr;
    KQ_FCB* own_ = nullptr;
    const char* source_;
};

// Clears the 18 bytes at `buffer` and stores the key of the loaded client and period.
void BuildPageKey(void* buffer, std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence);

// Reads one page record: clears the table's variables, gets the record by its key (report 0) and, when found,
// copies its fields into the variables. The get-equal status: 0 when found, else the record store's status (4
// when missing, 3 when the table cannot be opened).
int ReadPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table,
                   const char* source);

// Stores the table's variables as one page record by the single-record writing steps: found and not empty: update;
// found and empty: delete; missing and not empty: insert; missing and empty: nothing. Insert, update and delete
// report their own failures. The operation chosen; the caller clears its block's loaded flag unless it is None.
PageStore WritePageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence,
                          const FAC_ROW* table, const char* source);

// One copy of a page's record image for each CTAP code 6, 7, 13 and 14.
template <class Image>
class PerCTAPCache {
public:
    // The CTAP's copy; null for any other code.
    Image* For(std::int32_t code) {
        switch (code) {
            case kCTAPCode1: return &slots_[0];
            case kCTAPCode2: return &slots_[1];
            case kCTAPCode3: return &slots_[2];
            case kCTAPCode4: return &slots_[3];
            default: return nullptr;
        }
    }
    void ClearAll() { std::memset(static_cast<void*>(slots_), 0, sizeof slots_); }

private:
    Image slots_[4]{};
};

// After a page has been stored: the CTAP recomputation (batch_corp_tax on the CTAP's result record, then the period
// and pool records are gathered and written). Nothing when the CTAP has no result record.
void RecomputeCTAPAfterPageSave(std::int32_t ctapCode);

// floor(x): x when above 0, else 0 (compared through kqdoubcmp).
double FloorAtZero(double amount);

// Reads and writes a double or a 32-bit word at a byte position of a block held as raw bytes.
double BlockDouble(const void* block, std::size_t offset);
std::uint8_t BlockByte(const void* block, std::size_t offset);

// The CTAP that a page screen leaves behind when it closes (a CTAP code; 6 until a page screen has closed).
extern std::int32_t g_LastPageCTAPCode;
