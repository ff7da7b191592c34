/*
 * Keeps the four lists of Schedule D case V rows in step between the page file and each CTAP's
 * return record. A read scans the stored rows in key order, unpacks each into a static image
 * through a field table, copies it to a new list row and works out the derived figures; a write
 * runs the same path backwards. Loaded flags decide whether a read goes to the store: a read sets
 * the flag, and a successful store clears it so that the next read starts afresh. A work list may
 * share its rows with a return record, so whatever frees rows must clear both heads.
 */
#include "records/pages/schedules/ScheduleDV.h"

#include <strings.h>

#include <cstring>
#include <new>
#include <vector>

#include "bustax/paths.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/bytes.h"

// After WriteTradeList has run, a trade or overseas work list and the CTAP's list are the same
// chain, not copies. A head left set after its rows are freed would dangle, which is why the
// release functions below compare heads before they delete.
ScheduleDVTradeRow* g_ScheduleDVTradeWorkList = nullptr;
ScheduleDVDividendRow* g_ScheduleDVDividendWorkList = nullptr;
ScheduleDVInterestRow* g_ScheduleDVInterestWorkList = nullptr;
ScheduleDVTradeRow* g_ScheduleDVOverseasWorkList = nullptr;

namespace {

constexpr const char* kSource = "ScheduleDV";
constexpr int kSequenceFileRecordLength = 1002;
constexpr int kSequenceFileKeyLength = 2;

// Record images of the four row types, which the field tables move to and from the page records.
struct TradeImage {
    // The member sizes must agree with the lengths in the field tables below: 256 bytes for a text
    // and 8 for each double.
    char description[256];
    double profit_or_loss;
    double loss_brought_forward;
    double loss_carried_forward;
};
struct DividendImage {
    char description[256];
    double net_dividend;
    double withholding_tax;
    double underlying_tax;
};
struct InterestImage {
    char description[256];
    double amount_received;
    double withholding_tax;
};

// The images are static because the field tables hold the addresses of their members. Each is
// overwritten by the next record read or row written through its table, so the values have to be
// copied out before the scan moves on.
TradeImage g_Trade;
TradeImage g_Property;
DividendImage g_Dividend;
InterestImage g_Interest;
// The previous CTAP's rows are read into an image of their own so that the row being read is left alone.
TradeImage g_Previous;

// The empty last entry ends the table; ImageIsEmpty walks the fields until it meets it, so a new
// field goes before it.
const FAC_ROW kTradeTable[] = {{5300, 256, kFacText, g_Trade.description},
                               {5301, 8, kFacNumber, &g_Trade.profit_or_loss},
                               {5302, 8, kFacNumber, &g_Trade.loss_brought_forward},
                               {5303, 8, kFacNumber, &g_Trade.loss_carried_forward},
                               {}};
const FAC_ROW kPropertyTable[] = {{5600, 256, kFacText, g_Property.description},
                                  {5601, 8, kFacNumber, &g_Property.profit_or_loss},
                                  {5602, 8, kFacNumber, &g_Property.loss_brought_forward},
                                  {5603, 8, kFacNumber, &g_Property.loss_carried_forward},
                                  {}};
const FAC_ROW kDividendTable[] = {{5400, 256, kFacText, g_Dividend.description},
                                  {5401, 8, kFacNumber, &g_Dividend.net_dividend},
                                  {5402, 8, kFacNumber, &g_Dividend.withholding_tax},
                                  {5403, 8, kFacNumber, &g_Dividend.underlying_tax},
                                  {}};
const FAC_ROW kInterestTable[] = {{5500, 256, kFacText, g_Interest.description},
                                  {5501, 8, kFacNumber, &g_Interest.amount_received},
                                  {5503, 8, kFacNumber, &g_Interest.withholding_tax},
                                  {}};
// The loss carried forward is not read here, because FindPrevious works it out from the two
// figures that are.
const FAC_ROW kPreviousTradeTable[] = {{5300, 256, kFacText, g_Previous.description},
                                       {5301, 8, kFacNumber, &g_Previous.profit_or_loss},
                                       {5302, 8, kFacNumber, &g_Previous.loss_brought_forward},
                                       {}};
const FAC_ROW kPreviousPropertyTable[] = {{5600, 256, kFacText, g_Previous.description},
                                          {5601, 8, kFacNumber, &g_Previous.profit_or_loss},
                                          {5602, 8, kFacNumber, &g_Previous.loss_brought_forward},
                                          {}};

std::uint32_t PeriodOrCurrent(std::uint32_t periodId) {
    return periodId != 0 ? periodId : g_CTaxCurrency.period_id;
}

void BuildKey(void* buffer, std::uint16_t type, std::uint32_t periodId, std::int32_t code, std::uint32_t sequence) {
    // BuildPageKey takes no period, so the wanted one is put over bytes 6 to 9 afterwards; the
    // order of the two calls matters. The key holds the type at 0, the client at 2, the period at
    // 6, the CTAP at 10 and the sequence at 14.
    BuildPageKey(buffer, type, code, sequence);
    le::Put<std::uint32_t>(buffer, 6, periodId);
}

// Reads every stored row of (type, period, CTAP) in sequence order: each is unpacked through `table` and handed to
// `each` with its sequence. A row whose data area is damaged is left out (the field access reports it).
template <class Each>
void ScanRows(KQ_FCB* fcb, std::uint16_t type, std::uint32_t periodId, std::int32_t code, const FAC_ROW* table,
              Each each) {
    // Sequence 0 with a "get greater" lands on the first numbered row of the group. Row numbers
    // therefore have to start at 1, and 0 stays free to mean "not numbered yet".
    BuildKey(fcb->key, type, periodId, code, 0);
    // Each step continues from the key left in fcb->key by the step before. A callback that uses
    // the same fcb must put the key back, or the scan goes on from the wrong place.
    while (_bt(kBtGetGreater, fcb, 0, kSource, __LINE__, 0) == kBsOk) {
        // The first key of another type, client, period or CTAP ends the scan, since the rows of
        // one group lie next to each other in key order.
        if (le::Take<std::uint16_t>(fcb->key, 0) != type ||
            le::Take<std::uint32_t>(fcb->key, 2) != g_CTaxCurrency.client_no ||
            le::Take<std::uint32_t>(fcb->key, 6) != periodId ||
            le::Take<std::int32_t>(fcb->key, 10) != code)
            break;
        const auto sequence = le::Take<std::uint32_t>(fcb->key, 14);
        // Skipping a damaged row cannot loop for ever: the key buffer already holds that row's
        // key, so the next step goes past it.
        if (get_fac(table, fcb, kPageKeyLength) != kBsOk) continue;
        // A callback returns false to end the scan early, either because it found its row or
        // because memory ran out.
        if (!each(sequence)) break;
    }
}

template <class Row>
Row* NewRow() {
    // The braces start the row with cleared members, so its next pointer is null and the row can
    // end the list as soon as it is linked.
    Row* row = new (std::nothrow) Row{};
    if (row == nullptr) _exgen_error(9001, "Schedule DV: no memory for a list row", 0, kSource, __LINE__);
    return row;
}

// Taking both arrays by reference to 256 chars makes the compiler refuse any other size. The last
// byte is forced to zero, so a description keeps at most 255 characters even if the source fills
// its whole width.
void CopyDescription(char (&to)[256], const char (&from)[256]) {
    std::memcpy(to, from, sizeof to);
    to[sizeof to - 1] = '\0';
}

double FindPrevious(KQ_FCB* fcb, std::int32_t previousCode, const char* description, std::uint16_t type,
                    std::uint32_t periodId) {
    // Any type other than overseas property is read through the trade table, so callers must pass
    // one of those two types only.
    const FAC_ROW* table = type == kScheduleDVOverseasPropertyType ? kPreviousPropertyTable : kPreviousTradeTable;
    unsigned char kept[kPageKeyLength];
    // This runs inside the scan of ReadTradeRows on the same fcb. The outer scan's key is kept
    // here and put back below; without that the outer scan would resume among the previous CTAP's
    // rows.
    std::memcpy(kept, fcb->key, sizeof kept);
    double result = 0.0;
    ScanRows(fcb, type, periodId, previousCode, table, [&](std::uint32_t) {
        // The first row with the same description in sequence order wins; later duplicates are not
        // looked at.
        if (::strcasecmp(g_Previous.description, description) != 0) return true;
        // A profit uses up the loss and a further loss adds to it. With 500 brought forward, a
        // profit of 200 leaves 300, a loss of 200 (held as -200) gives 700, and a profit of 800
        // gives -300, which becomes 0.
        result = FloorAtZero(g_Previous.loss_brought_forward - g_Previous.profit_or_loss);
        return false;
    });
    std::memcpy(fcb->key, kept, sizeof kept);
    return result;
}

// The rows of a trade or overseas land and property list of a CTAP in a period, with their figures worked out.
ScheduleDVTradeRow* ReadTradeRows(std::uint16_t type, std::int32_t code, std::uint32_t periodId) {
    PageFile file(kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return nullptr;
    // The image and the table must be chosen by the same test, as the table fills exactly this
    // image and the callback reads it by reference.
    const TradeImage& image = type == kScheduleDVOverseasPropertyType ? g_Property : g_Trade;
    const FAC_ROW* table = type == kScheduleDVOverseasPropertyType ? kPropertyTable : kTradeTable;
    const std::int32_t previous = PreviousCTAPCode(code);
    ScheduleDVTradeRow* head = nullptr;
    // The tail points at the link to fill next, first the head and then the last row's next, so
    // rows are appended in sequence order without a special case for the first one.
    ScheduleDVTradeRow** tail = &head;
    ScanRows(fcb, type, periodId, code, table, [&](std::uint32_t sequence) {
        auto* row = NewRow<ScheduleDVTradeRow>();
        // When memory runs out the scan stops and the rows read so far are still returned.
        if (row == nullptr) return false;
        CopyDescription(row->description, image.description);
        row->profit_or_loss = image.profit_or_loss;
        row->loss_brought_forward = image.loss_brought_forward;
        row->row_number = sequence;
        // Only a stored figure of exactly zero is replaced, so an amount entered for this CTAP
        // takes precedence over the one carried from the previous CTAP. The lookup uses the row's
        // own copy of the description and the same period.
        if (previous != 0 && row->loss_brought_forward == 0.0)
            row->loss_brought_forward = FindPrevious(fcb, previous, row->description, type, periodId);
        // Worked out after the brought forward figure is settled, because it depends on it: 500
        // brought forward less a profit of 200 leaves 300 to carry.
        row->loss_carried_forward = FloorAtZero(row->loss_brought_forward - row->profit_or_loss);
        *tail = row;
        tail = &row->next;
        return true;
    });
    return head;
}

// Every return record of the client's chain.
template <class Fn>
void ForEachBlock(Fn fn) {
    for (CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr; r = r->next) fn(r->schedule_d_case_5);
}

// Empties a CTAP list. A work list made of the same rows loses them too.
void ReleaseTradeList(ScheduleDVTradeRow*& head) {
    // Heads are compared before the rows are deleted. Both work lists are checked because trade
    // and overseas property rows share one type and pass through this same function.
    if (head == nullptr) return;
    if (g_ScheduleDVTradeWorkList == head) g_ScheduleDVTradeWorkList = nullptr;
    if (g_ScheduleDVOverseasWorkList == head) g_ScheduleDVOverseasWorkList = nullptr;
    FreeScheduleDVTradeRows(head);
    head = nullptr;
}
void ReleaseDividendList(ScheduleDVDividendRow*& head) {
    if (head == nullptr) return;
    if (g_ScheduleDVDividendWorkList == head) g_ScheduleDVDividendWorkList = nullptr;
    FreeScheduleDVDividendRows(head);
    head = nullptr;
}
void ReleaseInterestList(ScheduleDVInterestRow*& head) {
    if (head == nullptr) return;
    if (g_ScheduleDVInterestWorkList == head) g_ScheduleDVInterestWorkList = nullptr;
    FreeScheduleDVInterestRows(head);
    head = nullptr;
}

// Fills a CTAP's trade or overseas list unless it is loaded.
void LoadTradeList(std::uint16_t type, std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    CT600ScheduleDV& block = r->schedule_d_case_5;
    const bool property = type == kScheduleDVOverseasPropertyType;
    // References to the head and the flag let one body serve both lists and change the return
    // record directly.
    ScheduleDVTradeRow*& head = property ? block.overseas_property : block.trade;
    std::uint8_t& loaded = property ? block.overseas_property_loaded : block.trade_loaded;
    if (loaded == 1) return;
    // A cleared flag does not mean an empty list: after a store or a forced read the old rows
    // still hang here. They are freed before the new ones replace them, so pointers to rows do not
    // survive a reload.
    ReleaseTradeList(head);
    // A CTAP without rows also counts as loaded, so its empty list is not scanned for again until
    // the flag is cleared.
    loaded = 1;
    head = ReadTradeRows(type, code, g_CTaxCurrency.period_id);
}

// True when every field of the table would be stored empty.
bool ImageIsEmpty(const FAC_ROW* table) {
    for (const FAC_ROW* f = table; f->field_id != kFacEndOfTable; ++f)
        if (!recordstore::fac::FieldBytes(*f, f->var).empty()) return false;
    return true;
}

// Stores the image of one row by the single-record writing steps: found and not empty: update; found and empty:
// delete; missing and not empty: insert; missing and empty: nothing. A row without a number is numbered first,
// unless it is empty. The store's outcome; Failed too when no number could be had (reported by the sequence file).
PageStore StoreRow(std::uint16_t type, std::int32_t code, std::uint32_t periodId, std::uint32_t& number,
                   const FAC_ROW* table) {
    if (number == 0) {
        // Checked before a number is taken, so that blank rows of a list do not use up numbers of
        // the sequence.
        if (ImageIsEmpty(table)) return PageStore::None;
        // The number is written back into the list row through the reference, so storing the same
        // row again finds its record instead of adding a second one.
        number = NextScheduleDVRowNumber(type);
        if (number == 0) return PageStore::Failed;
    }
    return WritePageRecordOf(g_CTaxCurrency.client_no, periodId, type, code, number, table, kSource);
}

// Stores one row and clears the list's loaded flag when a store ran. False when the row could not be stored.
bool StoreListRow(std::uint16_t type, std::int32_t code, std::uint32_t periodId, std::uint32_t& number,
                  const FAC_ROW* table, std::uint8_t* loaded) {
    const PageStore stored = StoreRow(type, code, periodId, number, table);
    // Clearing the flag makes the next read take the rows from the store again and rework their
    // derived figures. That read frees the present rows.
    if (IsStored(stored) && loaded != nullptr) *loaded = 0;
    return stored != PageStore::Failed;
}

bool WriteTradeList(std::uint16_t type, std::int32_t code, std::uint32_t periodId) {
    const bool property = type == kScheduleDVOverseasPropertyType;
    ScheduleDVTradeRow* work = property ? g_ScheduleDVOverseasWorkList : g_ScheduleDVTradeWorkList;
    TradeImage& image = property ? g_Property : g_Trade;
    const FAC_ROW* table = property ? kPropertyTable : kTradeTable;
    CT600Struct* r = GetCT600StructForCTAP(code);
    // Without a return record for the CTAP the work list is still written, but there is no list to
    // hand it to and no flag to clear.
    ScheduleDVTradeRow* rows = work;
    std::uint8_t* loaded = nullptr;
    if (r != nullptr) {
        CT600ScheduleDV& block = r->schedule_d_case_5;
        ScheduleDVTradeRow*& head = property ? block.overseas_property : block.trade;
        loaded = property ? &block.overseas_property_loaded : &block.trade_loaded;
        // When the work list already is the CTAP's list nothing changes hands; going on would free
        // the very rows about to be written.
        if (work != nullptr && work != head) {
            // The work list becomes this CTAP's list: no other record may keep the same rows.
            ForEachBlock([&](CT600ScheduleDV& other) {
                ScheduleDVTradeRow*& otherHead = property ? other.overseas_property : other.trade;
                if (&other != &block && otherHead == work) {
                    // The other record only lets go of the rows and does not free them, since they
                    // now belong to this CTAP. Its flag is cleared so that its next read fetches
                    // its own rows.
                    otherHead = nullptr;
                    (property ? other.overseas_property_loaded : other.trade_loaded) = 0;
                }
            });
            FreeScheduleDVTradeRows(head);
            head = work;
        }
        // With no work list set this is the CTAP's own list, otherwise the list just taken over.
        rows = head;
    }
    const std::uint32_t period = PeriodOrCurrent(periodId);
    bool ok = true;
    for (ScheduleDVTradeRow* row = rows; row != nullptr; row = row->next) {
        std::memset(&image, 0, sizeof image);
        CopyDescription(image.description, row->description);
        image.profit_or_loss = row->profit_or_loss;
        image.loss_brought_forward = row->loss_brought_forward;
        // Stored as the row holds it; ReadTradeRows works the figure out again and does not use
        // the stored one.
        image.loss_carried_forward = row->loss_carried_forward;
        if (!StoreListRow(type, code, period, row->row_number, table, loaded)) ok = false;
    }
    return ok;
}

}  // namespace

ScheduleDVTradeRow* ReadScheduleDVTrade(std::int32_t code, std::uint32_t periodId) {
    // A period given explicitly goes round the return record and its loaded flag. The other path
    // leaves its result on the record, so the null it returns says nothing about whether rows were
    // found.
    if (periodId != 0) return ReadTradeRows(kScheduleDVTradeType, code, periodId);
    LoadTradeList(kScheduleDVTradeType, code);
    return nullptr;
}

ScheduleDVTradeRow* ReadScheduleDVOverseasProperty(std::int32_t code, std::uint32_t periodId) {
    if (periodId != 0) return ReadTradeRows(kScheduleDVOverseasPropertyType, code, periodId);
    LoadTradeList(kScheduleDVOverseasPropertyType, code);
    return nullptr;
}

void ReadScheduleDVDividend(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    CT600ScheduleDV& block = r->schedule_d_case_5;
    if (block.dividends_loaded == 1) return;
    // Also leaves the head null, which the appending below relies on: it links straight into the
    // return record, and with no rows the list must end up empty.
    ReleaseDividendList(block.dividends);
    block.dividends_loaded = 1;
    PageFile file(kSource);
    if (file.get() == nullptr) return;
    ScheduleDVDividendRow** tail = &block.dividends;
    ScanRows(file.get(), kScheduleDVDividendType, g_CTaxCurrency.period_id, code, kDividendTable,
             [&](std::uint32_t sequence) {
                 auto* row = NewRow<ScheduleDVDividendRow>();
                 if (row == nullptr) return false;
                 CopyDescription(row->description, g_Dividend.description);
                 row->net_dividend = g_Dividend.net_dividend;
                 row->withholding_tax = g_Dividend.withholding_tax;
                 row->underlying_tax = g_Dividend.underlying_tax;
                 // The taxes are added back to the net amount: a net dividend of 850 with 100
                 // withheld and 50 underlying gives 1000.
                 row->total_assessable = row->net_dividend + row->withholding_tax + row->underlying_tax;
                 row->row_number = sequence;
                 *tail = row;
                 tail = &row->next;
                 return true;
             });
}

void ReadScheduleDVInterestAndPatents(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return;
    CT600ScheduleDV& block = r->schedule_d_case_5;
    if (block.interest_and_patents_loaded == 1) return;
    // As with dividends, the old rows go first and the head is left null for the appending below.
    ReleaseInterestList(block.interest_and_patents);
    block.interest_and_patents_loaded = 1;
    PageFile file(kSource);
    if (file.get() == nullptr) return;
    ScheduleDVInterestRow** tail = &block.interest_and_patents;
    ScanRows(file.get(), kScheduleDVInterestType, g_CTaxCurrency.period_id, code, kInterestTable,
             [&](std::uint32_t sequence) {
                 auto* row = NewRow<ScheduleDVInterestRow>();
                 if (row == nullptr) return false;
                 CopyDescription(row->description, g_Interest.description);
                 row->amount_received = g_Interest.amount_received;
                 row->withholding_tax = g_Interest.withholding_tax;
                 // Grossed up by the one tax these rows have: 900 received with 100 withheld gives
                 // 1000.
                 row->total_assessable = row->amount_received + row->withholding_tax;
                 row->row_number = sequence;
                 *tail = row;
                 tail = &row->next;
                 return true;
             });
}

int ReadScheduleDVAll(int code, bool force) {
    // Clearing the flags makes the four readers below free the lists and read them anew, so
    // changes in memory that were not stored are lost. Without force, lists already loaded are
    // left as they are.
    if (force) {
        if (CT600Struct* r = GetCT600StructForCTAP(code); r != nullptr) {
            CT600ScheduleDV& block = r->schedule_d_case_5;
            block.trade_loaded = 0;
            block.dividends_loaded = 0;
            block.interest_and_patents_loaded = 0;
            block.overseas_property_loaded = 0;
        }
    }
    ReadScheduleDVTrade(code, 0);
    ReadScheduleDVDividend(code);
    ReadScheduleDVInterestAndPatents(code);
    ReadScheduleDVOverseasProperty(code, 0);
    return 1;
}

// Adds up the lists as they stand in memory and loads nothing, so the CTAP has to be read first.
// Each trade or property row is floored on its own: a profit of 800 with 500 brought forward
// counts 300, and one of 200 with 500 brought forward counts 0 instead of taking 300 off the other
// rows. Dividends and interest are added from their parts, not from the total kept in the row.
double SumScheduleDVIncome(int code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 0.0;
    const CT600ScheduleDV& block = r->schedule_d_case_5;
    double total = 0.0;
    for (const ScheduleDVTradeRow* row = block.trade; row != nullptr; row = row->next)
        total += FloorAtZero(row->profit_or_loss - row->loss_brought_forward);
    for (const ScheduleDVDividendRow* row = block.dividends; row != nullptr; row = row->next)
        total += row->net_dividend + row->withholding_tax + row->underlying_tax;
    for (const ScheduleDVInterestRow* row = block.interest_and_patents; row != nullptr; row = row->next)
        total += row->amount_received + row->withholding_tax;
    for (const ScheduleDVTradeRow* row = block.overseas_property; row != nullptr; row = row->next)
        total += FloorAtZero(row->profit_or_loss - row->loss_brought_forward);
    return total;
}

bool WriteScheduleDVTrade(std::int32_t code, std::uint32_t periodId) {
    return WriteTradeList(kScheduleDVTradeType, code, periodId);
}

bool WriteScheduleDVOverseasProperty(std::int32_t code, std::uint32_t periodId) {
    return WriteTradeList(kScheduleDVOverseasPropertyType, code, periodId);
}

bool WriteScheduleDVDividend(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    // With no return record there is no list to store, which counts as success. Unlike the trade
    // writer, this one does not look at the work list.
    if (r == nullptr) return true;
    CT600ScheduleDV& block = r->schedule_d_case_5;
    bool ok = true;
    for (ScheduleDVDividendRow* row = block.dividends; row != nullptr; row = row->next) {
        std::memset(&g_Dividend, 0, sizeof g_Dividend);
        CopyDescription(g_Dividend.description, row->description);
        g_Dividend.net_dividend = row->net_dividend;
        g_Dividend.withholding_tax = row->withholding_tax;
        g_Dividend.underlying_tax = row->underlying_tax;
        // The row number goes by reference, so a new row keeps the number it is given here.
        if (!StoreListRow(kScheduleDVDividendType, code, g_CTaxCurrency.period_id, row->row_number, kDividendTable,
                          &block.dividends_loaded))
            ok = false;
    }
    return ok;
}

bool WriteScheduleDVInterestAndPatents(std::int32_t code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    // Nothing to store is a success here too; the work list for interest is likewise not
    // consulted.
    if (r == nullptr) return true;
    CT600ScheduleDV& block = r->schedule_d_case_5;
    bool ok = true;
    for (ScheduleDVInterestRow* row = block.interest_and_patents; row != nullptr; row = row->next) {
        std::memset(&g_Interest, 0, sizeof g_Interest);
        CopyDescription(g_Interest.description, row->description);
        g_Interest.amount_received = row->amount_received;
        g_Interest.withholding_tax = row->withholding_tax;
        if (!StoreListRow(kScheduleDVInterestType, code, g_CTaxCurrency.period_id, row->row_number, kInterestTable,
                          &block.interest_and_patents_loaded))
            ok = false;
    }
    return ok;
}

// The period reaches only the trade and overseas property writers; dividends and interest are
// stored under the current period whatever is passed.
int WriteScheduleDVAll(std::int32_t code, std::uint32_t periodId) {
    // Every list is stored even when an earlier one failed.
    bool ok = WriteScheduleDVTrade(code, periodId);
    // The call stands to the left of && so that an earlier failure cannot short-circuit it away.
    ok = WriteScheduleDVDividend(code) && ok;
    ok = WriteScheduleDVInterestAndPatents(code) && ok;
    ok = WriteScheduleDVOverseasProperty(code, periodId) && ok;
    return ok ? 1 : 0;
}

double FindPreviousCTAPCarriedForward(std::int32_t previousCode, const char* description, std::uint16_t type,
                                      std::uint32_t periodId) {
    if (description == nullptr) return 0.0;
    // Other types have no losses to carry, and FindPrevious would read them through the trade
    // table.
    if (type != kScheduleDVTradeType && type != kScheduleDVOverseasPropertyType) return 0.0;
    PageFile file(kSource);
    if (file.get() == nullptr) return 0.0;
    return FindPrevious(file.get(), previousCode, description, type, PeriodOrCurrent(periodId));
}

bool DeleteScheduleDVRow(std::uint16_t type, std::uint32_t number) {
    // The range test relies on the four types being consecutive, 203 to 206. Another type is not
    // an error: nothing is deleted and the result is true.
    if (type < kScheduleDVTradeType || type > kScheduleDVOverseasPropertyType) return true;
    // Works on the store alone; this function does not unlink the row from the lists in memory.
    return DeletePageRow(type, g_CurrentCTAPCode, number, kSource);
}

std::uint32_t NextScheduleDVRowNumber(std::uint16_t type) {
    int kind = 0;
    switch (type) {
        case kScheduleDVTradeType: kind = kScheduleDVTradeSequence; break;
        case kScheduleDVDividendType: kind = kScheduleDVDividendSequence; break;
        case kScheduleDVInterestType: kind = kScheduleDVInterestSequence; break;
        case kScheduleDVOverseasPropertyType: kind = kScheduleDVOverseasPropertySequence; break;
        // StoreRow takes 0 as "no number to be had" and reports the row as failed.
        default: return 0;
    }
    return NextMasterSequenceNumber(kind);
}

std::uint32_t NextMasterSequenceNumber(int kind) {
    KQ_FCB* fcb = nullptr;
    // The file is opened for a single number and closed again before returning, so it is not held
    // open between rows. A failed open gives 0, the same value callers treat as having no number.
    if (_btopen(&fcb, 0, 0, kSequenceFileRecordLength, kSequenceFileKeyLength, GetDBPath(), "dvar1000.kql", owner,
                kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
        return 0;
    const std::uint32_t number = get_master_seqno(fcb, kind);
    _btclose(&fcb, kSource, __LINE__, 1);
    return number;
}

void FreeScheduleDVTradeRows(ScheduleDVTradeRow* rows) {
    while (rows != nullptr) {
        // The link is read before the row is deleted, as it is gone afterwards. A null chain is
        // simply an empty one.
        ScheduleDVTradeRow* next = rows->next;
        delete rows;
        rows = next;
    }
}

void FreeScheduleDVDividendRows(ScheduleDVDividendRow* rows) {
    while (rows != nullptr) {
        ScheduleDVDividendRow* next = rows->next;
        delete rows;
        rows = next;
    }
}

void FreeScheduleDVInterestRows(ScheduleDVInterestRow* rows) {
    while (rows != nullptr) {
        ScheduleDVInterestRow* next = rows->next;
        delete rows;
        rows = next;
    }
}

void FreeScheduleDVRows(CT600ScheduleDV* block) {
    if (block == nullptr) return;
    // The release functions also clear a work list that is the same chain, so freeing a return
    // record does not leave a work list pointing at its rows.
    ReleaseTradeList(block->trade);
    ReleaseDividendList(block->dividends);
    ReleaseInterestList(block->interest_and_patents);
    ReleaseTradeList(block->overseas_property);
    // Cleared even for lists that were already empty, since an empty list may be marked as loaded
    // and would otherwise not be read again.
    block->trade_loaded = 0;
    block->dividends_loaded = 0;
    block->interest_and_patents_loaded = 0;
    block->overseas_property_loaded = 0;
}

void FreeScheduleDVTradeWorkList() {
    // Keeps the head in a local, so the comparisons below still have it while the records are
    // detached.
    ScheduleDVTradeRow* work = g_ScheduleDVTradeWorkList;
    if (work == nullptr) return;
    // Every record of the chain is checked, not just the current CTAP's, and each match is
    // detached before the rows are deleted.
    ForEachBlock([&](CT600ScheduleDV& block) {
        if (block.trade == work) {
            block.trade = nullptr;
            block.trade_loaded = 0;
        }
    });
    // The overseas work list has the same row type and may hold the same chain, so it is cleared
    // too.
    if (g_ScheduleDVOverseasWorkList == work) g_ScheduleDVOverseasWorkList = nullptr;
    FreeScheduleDVTradeRows(work);
    g_ScheduleDVTradeWorkList = nullptr;
}

void FreeScheduleDVDividendWorkList() {
    ScheduleDVDividendRow* work = g_ScheduleDVDividendWorkList;
    if (work == nullptr) return;
    // Dividend rows have a type of their own, so only the records' dividend lists can share this
    // chain and no second work list needs checking.
    ForEachBlock([&](CT600ScheduleDV& block) {
        if (block.dividends == work) {
            block.dividends = nullptr;
            block.dividends_loaded = 0;
        }
    });
    FreeScheduleDVDividendRows(work);
    g_ScheduleDVDividendWorkList = nullptr;
}

void FreeScheduleDVInterestWorkList() {
    ScheduleDVInterestRow* work = g_ScheduleDVInterestWorkList;
    if (work == nullptr) return;
    // Detaching comes before the delete here as well; the cleared flag lets the next read fill the
    // list from the store.
    ForEachBlock([&](CT600ScheduleDV& block) {
        if (block.interest_and_patents == work) {
            block.interest_and_patents = nullptr;
            block.interest_and_patents_loaded = 0;
        }
    });
    FreeScheduleDVInterestRows(work);
    g_ScheduleDVInterestWorkList = nullptr;
}

void FreeScheduleDVOverseasWorkList() {
    ScheduleDVTradeRow* work = g_ScheduleDVOverseasWorkList;
    if (work == nullptr) return;
    ForEachBlock([&](CT600ScheduleDV& block) {
        if (block.overseas_property == work) {
            block.overseas_property = nullptr;
            block.overseas_property_loaded = 0;
        }
    });
    // The counterpart of the check in FreeScheduleDVTradeWorkList: whichever of the two is freed
    // first clears the other, so the same rows are not deleted twice.
    if (g_ScheduleDVTradeWorkList == work) g_ScheduleDVTradeWorkList = nullptr;
    FreeScheduleDVTradeRows(work);
    g_ScheduleDVOverseasWorkList = nullptr;
}
