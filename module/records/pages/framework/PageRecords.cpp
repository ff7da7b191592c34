/*
 * Moves single page records between the variables of a field table and dvar1350.kql. The direct
 * path takes the table through PageFile, builds the 18-byte key in the file's key buffer and then
 * looks the record up or hands it to StorePageFieldsAt; the typed path opens and closes a handle
 * of its own on each call. Functions that take no client and period use those in g_CTaxCurrency at
 * the moment of the call, so the right client must be loaded first. ReadPageRecord tells the
 * computation when its figures changed, and a page save ends in a recomputation through a
 * registered callback.
 */
#include "records/pages/framework/PageRecords.h"

#include "bustax/paths.h"
#include "ctax/session.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "records/client/ComputationInputs.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/bytes.h"
#include "useragent/useragent.h"

PageFile::PageFile(const char* source, PageFileUse use)
    : file_(
          dvar1350_fcb,
          [&](KQ_FCB** fcb) {
              // Refusing to open here is what leaves get() null while the module files are closed,
              // which WritePageRecordWith answers with None and the reader with the not-open
              // status.
              if (use == PageFileUse::ModuleFileOnly) return static_cast<int>(kBsFileNotOpen);
              return _btopen(fcb, 0, 0, kPageRecordLength, kPageKeyLength, GetDBPath(), "dvar1350.kql", owner,
                             kBtModeNormal, source, __LINE__, 1);
          },
          source) {}

// A store's operation is the record store's own code of it.
static_assert(static_cast<int>(PageStore::Inserted) == kBtInsert && static_cast<int>(PageStore::Updated) == kBtUpdate &&
              static_cast<int>(PageStore::Deleted) == kBtDelete);

// The key is built twice: in the key buffer for the look-up, and by the callback at the front of a
// record, since a record begins with its own key and its fields start at byte 18.
PageStore StorePageFieldsAt(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                            std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table, const char* source) {
    BuildPageKeyOf(fcb->key, clientNo, periodId, recordType, ctapCode, sequence);
    // Zero is PageStore::None, so a store that succeeds without running an operation needs no case
    // of its own. An insert leaves 2 here, which casts to Inserted.
    int operation = 0;
    const int status = recordstore::StoreFieldsOrDelete(
        fcb, table, kPageKeyLength, false,
        [&](char* record) { BuildPageKeyOf(record, clientNo, periodId, recordType, ctapCode, sequence); }, source,
        __LINE__, &operation);
    if (status != kBsOk) return PageStore::Failed;
    return static_cast<PageStore>(operation);
}

// The offsets must agree with ReadPageKey and the segments in PageTableDescriptor: 2 bytes of
// type, then four 4-byte values at 2, 6, 10 and 14, ending at 18. Type, client and period come
// first, which lets the walks over a period's rows stop at the first row that differs in one of
// them.
void BuildPageKeyOf(void* buffer, std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                    std::int32_t ctapCode, std::uint32_t sequence) {
    std::memset(buffer, 0, kPageKeyLength);
    le::Put<std::uint16_t>(buffer, 0, recordType);
    le::Put<std::uint32_t>(buffer, 2, clientNo);
    le::Put<std::uint32_t>(buffer, 6, periodId);
    le::Put<std::uint32_t>(buffer, 10, static_cast<std::uint32_t>(ctapCode));
    le::Put<std::uint32_t>(buffer, 14, sequence);
}

namespace {

PageStore WritePageRecordWith(std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                              std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table, const char* source,
                              PageFileUse use) {
    // Lives to the end of the function, so a table opened just for this call stays open until the
    // store has finished.
    PageFile file(source, use);
    KQ_FCB* fcb = file.get();
    // Only a store that may run nothing while the module files are closed answers None without a table.
    if (fcb == nullptr) return use == PageFileUse::ModuleFileOnly ? PageStore::None : PageStore::Failed;
    return StorePageFieldsAt(fcb, clientNo, periodId, recordType, ctapCode, sequence, table, source);
}

}  // namespace

void BuildPageKey(void* buffer, std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence) {
    BuildPageKeyOf(buffer, g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, recordType, ctapCode, sequence);
}

namespace {

// FNV-1a over the variables of a field table.
std::uint64_t VariablesHash(const FAC_ROW* table) {
    std::uint64_t hash = 14695981039346656037ULL;
    // A null table, or one with only its end row, hashes to the starting value, and rows without a
    // variable are passed over.
    for (const FAC_ROW* row = table; row != nullptr && row->field_id != kFacEndOfTable; ++row) {
        if (row->var == nullptr) continue;
        const auto* p = static_cast<const unsigned char*>(row->var);
        // The whole width counts, so in a text the bytes after the terminator affect the hash too.
        for (std::uint32_t i = 0; i < row->width; ++i) {
            hash ^= p[i];
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

int ReadPageRecordInto(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table,
                       const char* source, PageFileUse use) {
    // Cleared before the table is opened, so a closed table or a missing record leaves empty
    // variables, not the figures of the page read before.
    clear_fac(table);
    PageFile file(source, use);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return kBsFileNotOpen;
    BuildPageKey(fcb->key, recordType, ctapCode, sequence);
    const int status = _bt(kBtGetEqual, fcb, 0, source, __LINE__, 0);
    if (status != kBsOk) return status;
    return get_fac(table, fcb, kPageKeyLength);
}

}  // namespace

int ReadPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table,
                   const char* source, PageFileUse use) {
    // The page's variables are working figures the computation may read: a read that changes them is a change.
    const std::uint64_t before = VariablesHash(table);
    const int status = ReadPageRecordInto(recordType, ctapCode, sequence, table, source, use);
    // The comparison spans both the clearing and the read. A variable holding 500 that is cleared
    // and read back as 500 notes nothing; if the record is missing it stays at 0 and the change is
    // noted.
    if (VariablesHash(table) != before) NoteComputationInputsChanged();
    return status;
}

PageStore WritePageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence,
                          const FAC_ROW* table, const char* source, PageFileUse use) {
    return WritePageRecordWith(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, recordType, ctapCode, sequence,
                               table, source, use);
}

// Always uses OpenWhenClosed, so a table that cannot be had answers Failed here and never None.
PageStore WritePageRecordOf(std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                            std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* table, const char* source) {
    return WritePageRecordWith(clientNo, periodId, recordType, ctapCode, sequence, table, source,
                               PageFileUse::OpenWhenClosed);
}

const TLD_DESC* PageTableDescriptor() {
    // Each row gives segment number, offset and length; the zero row ends the list and is not in
    // the descriptor's count of 5. Both objects are static because callers receive a pointer to
    // them.
    static const TLD_SEGMENT kSegments[] = {{1, 0, 2}, {2, 2, 4}, {3, 6, 4}, {4, 10, 4}, {5, 14, 4}, {0, 0, 0}};
    static const TLD_DESC kDescriptor{kPageKeyLength, kPageRecordLength, kPageKeyLength, "dvar1350.kql",
                                      owner,          kSegments,         5,              1,
                                      0};
    return &kDescriptor;
}

int ReadTypedPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* map,
                        const char* source) {
    clear_fac(map);
    KQ_TCB* handle = nullptr;
    const int opened = _tldopen(&handle, PageTableDescriptor(), GetDBPath());
    // An open that answers 0 but gives no handle becomes the not-open status, so 0 is never
    // returned without a record having been read.
    if (opened != 0 || handle == nullptr) return opened != 0 ? opened : kBsFileNotOpen;
    BuildPageKey(handle->key(), recordType, ctapCode, sequence);
    const int status = _tld(kBtGetEqual, handle, map, 0, source, __LINE__, 0);
    // Clears again because the failed operation was given the map, so no part of a record can
    // stand beside a failing status.
    if (status != kBsOk) clear_fac(map);
    _tldclose(&handle, source, __LINE__, 1);
    return status;
}

int WriteTypedPageRecord(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const FAC_ROW* map,
                         const char* source) {
    KQ_TCB* handle = nullptr;
    const int opened = _tldopen(&handle, PageTableDescriptor(), GetDBPath());
    if (opened != 0 || handle == nullptr) return opened != 0 ? opened : kBsFileNotOpen;
    BuildPageKey(handle->key(), recordType, ctapCode, sequence);
    // The key in the handle serves the look-up; the callback puts the same key into the record.
    const int status = recordstore::UpdateOrInsertTyped(
        handle, 0, map, [&](char* record) { BuildPageKey(record, recordType, ctapCode, sequence); }, source,
        __LINE__);
    _tldclose(&handle, source, __LINE__, 1);
    return status;
}

// The codes are not consecutive, so the order is spelled out: 13 goes back to 7, where subtracting
// one would give 12.
std::int32_t PreviousCTAPCode(std::int32_t code) {
    switch (code) {
        case kCTAPCode2: return kCTAPCode1;
        case kCTAPCode3: return kCTAPCode2;
        case kCTAPCode4: return kCTAPCode3;
        default: return 0;
    }
}

namespace {

// Stays null until the computation registers, and RecomputeCTAPAfterPageSave then has nothing to
// run.
PageSaveRecompute g_pageSaveRecompute = nullptr;

}  // namespace

void SetPageSaveRecompute(PageSaveRecompute recompute) { g_pageSaveRecompute = recompute; }

void NotePageStored() { ua::Agent().transcript().Add(ua::EntryKind::Note, ctax::kPageStoredNote); }

void NoteSaveRefused(const std::string& what) {
    ua::Agent().transcript().Add(ua::EntryKind::Note, std::string(ctax::kSaveRefusedNote) + what);
}

bool RecomputeCTAPAfterPageSave(std::int32_t ctapCode, bool pageStored) {
    if (pageStored) NotePageStored();
    ctap_datastruct* result = GetCTAPDataForCTAP(ctapCode);
    // Having nothing to recompute counts as success, so a page save does not fail for it.
    if (result == nullptr || g_pageSaveRecompute == nullptr) return true;
    return g_pageSaveRecompute(result);
}

double FloorAtZero(double amount) { return kqdoubcmp(amount, 0.0) > 0 ? amount : 0.0; }

double BlockDouble(const void* block, std::size_t offset) {
    double value = 0;
    // Copied bytewise because the offset need not be aligned for a double. The caller must see
    // that offset + 8 stays within the block.
    std::memcpy(&value, static_cast<const unsigned char*>(block) + offset, sizeof value);
    return value;
}

std::uint8_t BlockByte(const void* block, std::size_t offset) {
    return static_cast<const unsigned char*>(block)[offset];
}

std::int32_t g_LastPageCTAPCode = kCTAPCode1;

bool DeletePageRow(std::uint16_t recordType, std::int32_t ctapCode, std::uint32_t sequence, const char* source) {
    PageFile file(source);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    BuildPageKey(fcb->key, recordType, ctapCode, sequence);
    // Makes the record current for the delete below. It passes report 0, since a row that was
    // never stored is a normal outcome, while the delete passes 1.
    const int found = _bt(kBtGetEqual, fcb, 0, source, __LINE__, 0);
    if (found == kBsKeyNotFound) return true;
    return found == kBsOk && _bt(kBtDelete, fcb, 0, source, __LINE__, 1) == kBsOk;
}
