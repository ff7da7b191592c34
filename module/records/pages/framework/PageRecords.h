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
#include <functional>
#include <string>

#include "recordstore/fac.h"
#include "recordstore/recordrules.h"
#include "recordstore/tld.h"
#include "sharedtypes/sharedtypes.h"

struct KQ_FCB;

inline constexpr int kPageRecordLength = 2018;
inline constexpr int kPageKeyLength = 18;

// Where a page record operation finds its table. OpenWhenClosed: the module's open dvar1350.kql, or the table opened
// for the one operation while the module files are closed. ModuleFileOnly: the module's open table only; while the
// module files are closed a read answers the not-open status and a store runs nothing.
enum class PageFileUse { OpenWhenClosed, ModuleFileOnly };

// Operations a single-record store ran: none (an empty page that was never stored), insert, update or delete;
// Failed when the table could not be had or the store refused the operation (the store reports it).
enum class PageStore { Failed = -1, None = 0, Inserted = 2, Updated = 3, Deleted = 4 };
// An insert, update or delete that the store carried out.
inline bool IsStored(PageStore op) { return op != PageStore::None && op != PageStore::Failed; }

// The module's open page data table for the duration of one page operation: the file the module opened at start,
// or, while the module files are closed, the table opened here and closed again at the end of the scope.
class PageFile {
public:
    explicit PageFile(const char* source, PageFileUse use = PageFileUse::OpenWhenClosed);
    KQ_FCB* get() const { return file_.get(); }

private:
    recordstore::FileForUse file_;
};

// Clears the 18 bytes at `buffer` and stores the key of a client and period.
void BuildPageKeyOf(void* buffer, std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                    std::int32_t ctapCode, std::uint32_t sequence);
// Stores the table's fields as the page record under the key in the open page table, by the single-record writing
// steps (recordstore::StoreFieldsOrDelete, merged into a stored record). The operation carried out; Failed when the
// store failed.
[[nodiscard]] PageStore StorePageFieldsAt(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId,
                                          std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence,
                                          const FAC_ROW* table, const char* source);
// The record type, period, CTAP code and sequence of a page key (or record) at `buffer`.
struct PageKeyParts {
    std::uint16_t record_type = 0;
    std::uint32_t client_no = 0;
    std::uint32_t period_id = 0;
    std::int32_t ctap_code = 0;
    std::uint32_t sequence = 0;
};
PageKeyParts ReadPageKey(const void* buffer);

// ---- Page records of any period of the loaded client (a bring forward reads one period and writes another) ----

// Reads one page record of the period into the table's variables (cleared first). 0 when found; else the record
// store's status.
int ReadPageRecordOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                           std::uint32_t sequence, const FAC_ROW* table, const char* source);
// Stores a page record of the period: a stored record takes the fields of `update` (merged into it), and is deleted
// when it is left without a field (unless `neverDelete`: then it stays as it was); a missing record is built from
// the fields of `insert` alone and inserted when it holds a field. The operation carried out (None when nothing was
// written); Failed when the table could not be had or the store refused (reported by the store).
[[nodiscard]] PageStore StorePageRecordOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                                                std::uint32_t sequence, const FAC_ROW* update, const FAC_ROW* insert,
                                                bool neverDelete, const char* source);
// Inserts a new page record of the period built from the table's fields (a sequence-numbered row). False when the
// store refused it (reported) or the row holds no field.
[[nodiscard]] bool InsertPageRowOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                                         std::uint32_t sequence, const FAC_ROW* table, const char* source);
// Visits the page records of the period and type in key order, of one CTAP (ctapCode above 0) or of every CTAP
// (0), each read into the table's variables first; `visit` answers false to stop. False when the table could not be
// had or a read failed other than by running off the rows.
[[nodiscard]] bool ForEachPageRowOfPeriod(std::uint32_t periodId, std::uint16_t recordType, std::int32_t ctapCode,
                                          const FAC_ROW* table,
                                          const std::function<bool(const PageKeyParts&)>& visit, const char* source);
// Deletes every page record of the period and type. False when a delete was refused (reported); the others go on.
[[nodiscard]] bool DeletePageRowsOfPeriod(std::uint32_t periodId, std::uint16_t recordType, const char* source);

// Deletes the page record {type, loaded client and period, CTAP code, sequence} at once (report 1). True when it
// was deleted or was never stored; false when the table could not be had or the delete was refused (reported).
[[nodiscard]] bool DeletePageRow(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence,
                                 const char* source);

// Clears the 18 bytes at `buffer` and stores the key of the loaded client and period.
void BuildPageKey(void* buffer, std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence);

// Reads one page record: clears the table's variables, gets the record by its key (report 0) and, when found,
// copies its fields into the variables. 0 when found and read; else the record store's status (4 when missing, 3
// when the table is not open or cannot be opened, the field access's status when the stored data area is damaged,
// the variables then being cleared).
int ReadPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table,
                   const char* source, PageFileUse use = PageFileUse::OpenWhenClosed);

// Stores the table's variables as one page record by the single-record writing steps (recordstore::
// StoreFieldsOrDelete): found and not empty: update; found and empty: delete; missing and not empty: insert; missing
// and empty: nothing. Insert, update and delete report their own failures. The operation carried out, after which the caller clears its block's loaded flag
// (IsStored); Failed when the table cannot be opened (OpenWhenClosed) or the store's operation failed: the block
// then keeps its figures and its loaded flag, and the caller answers the failure.
[[nodiscard]] PageStore WritePageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence,
                          const FAC_ROW* table, const char* source, PageFileUse use = PageFileUse::OpenWhenClosed);

// As WritePageRecord, for the page record of a client and period that need not be loaded (the practice import).
[[nodiscard]] PageStore WritePageRecordOf(std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                                          std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table,
                                          const char* source);

// The typed-table descriptor of dvar1350.kql: key 18 bytes, record 2018, data area from byte 18, the five key
// segments {1, 0, 2}, {2, 2, 4}, {3, 6, 4}, {4, 10, 4}, {5, 14, 4} followed by a zero row, one key.
const TLD_DESC* PageTableDescriptor();

// Typed-table read of one page record: opens dvar1350.kql through the descriptor in the data folder, clears the
// map's variables, gets the record by its key (report 0) and, when found, copies its fields into the variables;
// closes the table. 0 when found; else the record store's status (the variables then stay cleared).
int ReadTypedPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* map,
                        const char* source);
// Typed-table write of one page record: the record is updated when it is found and inserted otherwise, each with
// report 1 (recordstore::UpdateOrInsertTyped). There is no empty-record rule on this path: a map whose variables
// are all zero is stored as it is. The status of the update or insert (0 when stored), of a look-up that failed
// for another reason than a missing record, or of the open when the table cannot be opened.
[[nodiscard]] int WriteTypedPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* map,
                         const char* source);

// Reads the single record (sequence 0) of a page whose field table points into `image`: the whole image is cleared
// first and stays cleared unless the record is found and read, so members outside the table always read as zero.
// The status of ReadPageRecord.
template <class Image>
int ReadPageImage(std::uint16_t recordType, std::int32_t ctapCode, const FAC_ROW* table, Image* image,
                  const char* source, PageFileUse use = PageFileUse::OpenWhenClosed) {
    std::memset(static_cast<void*>(image), 0, sizeof *image);
    const int status = ReadPageRecord(recordType, ctapCode, 0, table, source, use);
    if (status != 0) std::memset(static_cast<void*>(image), 0, sizeof *image);
    return status;
}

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

// The CTAP code before `code` in the period (6 before 7, 7 before 13, 13 before 14); 0 for the first or any other.
std::int32_t PreviousCTAPCode(std::int32_t code);

// After a page has been stored: the CTAP recomputation (batch_corp_tax on the CTAP's result record, then the period
// and pool records are gathered and written), which the computation registers with SetPageSaveRecompute. Nothing
// when the CTAP has no result record (or nothing registered: a program without the computation). `pageStored` says
// whether the page's own figures were stored first (`NotePageStored`): a page whose store failed is not said kept.
// Figures of the result record are its first write, and are said kept as it begins.
[[nodiscard]] bool RecomputeCTAPAfterPageSave(std::int32_t ctapCode, bool pageStored = true);
// Says in the transcript that the figures keyed on the open page are stored, so that a failure after this point (the
// computation's records on a full disk) does not leave the person believing them lost.
void NotePageStored();
// Says in the transcript that a save was refused or not kept whole: `what` ("the trading losses keyed for the period
// ending 31/03/2024: ..."), so that the run fails naming what was not stored.
void NoteSaveRefused(const std::string& what);
// The computation's recomputation of a CTAP's result record after a page save; true when what it worked out was
// stored.
using PageSaveRecompute = bool (*)(ctap_datastruct* result);
void SetPageSaveRecompute(PageSaveRecompute recompute);

// floor(x): x when above 0, else 0 (compared through kqdoubcmp).
double FloorAtZero(double amount);

// Reads and writes a double or a 32-bit word at a byte position of a block held as raw bytes.
double BlockDouble(const void* block, std::size_t offset);
std::uint8_t BlockByte(const void* block, std::size_t offset);

// The CTAP that a page screen leaves behind when it closes (a CTAP code; 6 until a page screen has closed).
extern std::int32_t g_LastPageCTAPCode;
