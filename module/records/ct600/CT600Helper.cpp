/*
 * Copies return records with their row lists and releases the copies again. A copy starts as a
 * byte image of the live record; its list heads are then replaced by copied lists or cleared, so
 * that order must stay. Records and the simple row lists take their blocks from one replaceable
 * allocator, while directors, adjustments and ships go through copy and free functions declared
 * elsewhere. Releasing mirrors copying list by list.
 */
#include "records/ct600/CT600Helper.h"

#include <cstring>

#include "bustax/bustaxerror.h"
#include "records/client/ClientRecord.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "records/schedules/directors/Directors.h"

namespace {

constexpr const char* kSource = "CT600Helper";

void* TrackedAllocate(std::size_t size, const char* sourceFile, int line) {
    return _kqbc_init_struct(nullptr, size, 0, sourceFile, line);
}

// One pointer serves both the record copies and the row copies, so a replacement stays in force
// until it is set back. Its blocks are still released through _kqbc_free_struct.
ct600helper::Allocator g_allocate = &TrackedAllocate;

void Release(void* block) { _kqbc_free_struct(nullptr, block, kSource, __LINE__); }

// A copy of a singly linked list whose link member is `next`. A row that cannot be allocated is reported and
// left out; the list stays whole.
template <typename Row>
Row* CopyList(const Row* source) {
    Row* head = nullptr;
    // Addresses the link that the next copied row goes into: the head at first, then the last
    // copy's next. If the second of three rows cannot be allocated, it still addresses the first
    // copy's link, and the third row is joined there.
    Row** tail = &head;
    for (const Row* row = source; row != nullptr; row = row->next) {
        auto* copy = static_cast<Row*>(g_allocate(sizeof(Row), kSource, __LINE__));
        if (copy == nullptr) {
            _BusTaxError(9001, 283, 0, kSource, __LINE__);
            continue;
        }
        std::memcpy(static_cast<void*>(copy), row, sizeof(Row));
        copy->next = nullptr;
        *tail = copy;
        tail = &copy->next;
    }
    return head;
}

template <typename Row>
void FreeList(Row*& head) {
    Row* row = head;
    while (row != nullptr) {
        // Read before the release, because the row's memory must not be touched afterwards.
        Row* next = row->next;
        Release(row);
        row = next;
    }
    head = nullptr;
}

}  // namespace

void ct600helper::SetAllocatorForTesting(Allocator allocator) {
    g_allocate = allocator != nullptr ? allocator : &TrackedAllocate;
}

void CopyCT600StructChain(std::vector<CT600Struct*>& out) { CopyCT600StructChain(g_CTaxCurrency.ct600, out); }

void CopyCT600StructChain(const CT600Struct* first, std::vector<CT600Struct*>& out) {
    // Drops the pointers without freeing them; copies still held in the vector must go through
    // FreeCT600StructChain first.
    out.clear();
    for (const CT600Struct* source = first; source != nullptr; source = source->next) {
        auto* copy = static_cast<CT600Struct*>(g_allocate(sizeof(CT600Struct), kSource, __LINE__));
        if (copy == nullptr) {
            _BusTaxError(9001, 283, 0, kSource, __LINE__);
            continue;
        }
        // Brings the live list pointers along as well. A list added to CT600Struct must therefore
        // be copied or cleared below and, when copied, freed in FreeCT600StructChain.
        std::memcpy(static_cast<void*>(copy), source, sizeof(CT600Struct));
        // Nothing of the copy may lead back into the live records.
        copy->next = nullptr;
        copy->group_relief_surrendered.rows = CopyList(source->group_relief_surrendered.rows);
        copy->schedule_d_case_5.trade = CopyList(source->schedule_d_case_5.trade);
        copy->schedule_c_part_1.rows = CopyList(source->schedule_c_part_1.rows);
        copy->schedule_d_case_5.dividends = CopyList(source->schedule_d_case_5.dividends);
        copy->schedule_d_case_5.interest_and_patents = CopyList(source->schedule_d_case_5.interest_and_patents);
        copy->schedule_d_case_5.overseas_property = CopyList(source->schedule_d_case_5.overseas_property);
        copy->directors_remuneration.directors = CopyDirectorsList(source->directors_remuneration.directors);
        copy->directors_remuneration.adjustments =
            CopyReconcileAdjustments(source->directors_remuneration.adjustments);
        // A failed ship copy is reported but does not drop the record, which is still appended
        // with the list CopyTonnageTaxShips returned.
        bool shipsCopied = true;
        copy->tonnage_tax.profits.ships = CopyTonnageTaxShips(source->tonnage_tax.profits.ships, &shipsCopied);
        if (!shipsCopied) _BusTaxError(9001, 283, 0, kSource, __LINE__);
        // The copies leave these lists out: their heads are cleared rather than shared.
        copy->investment_relief.rows = nullptr;
        copy->relief_for_losses_on_shares.rows = nullptr;
        copy->deferral_relief.rows = nullptr;
        copy->cross_border_royalties.rows = nullptr;
        out.push_back(copy);
    }
}

void FreeCT600StructChain(std::vector<CT600Struct*>& copies) {
    for (CT600Struct* copy : copies) {
        if (copy == nullptr) continue;
        // The lists go first because their heads lie inside the block released last.
        FreeList(copy->group_relief_surrendered.rows);
        FreeList(copy->schedule_d_case_5.trade);
        FreeList(copy->schedule_c_part_1.rows);
        FreeList(copy->schedule_d_case_5.dividends);
        FreeList(copy->schedule_d_case_5.interest_and_patents);
        FreeList(copy->schedule_d_case_5.overseas_property);
        FreeDirectorsList(copy->directors_remuneration.directors, false);
        FreeReconcileAdjustments(copy->directors_remuneration.adjustments);
        FreeTonnageTaxShipList(&copy->tonnage_tax.profits);
        Release(copy);
    }
}
