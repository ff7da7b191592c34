/*
 * Keeps the structures and buildings of each CTAP as fixed-length records and works out their
 * writing-down allowance. Reading walks the key range of one client, period and CTAP; storing
 * replaces that whole range, so a caller passes the full list and not just a changed structure.
 * Bringing forward takes the structures from the period before, merges them into CTAP 1 of the new
 * period, works out their allowance and then stores both the records and the totals in the
 * module's figures. The checks on an entry, the allowance and the CTAP dates open no data file and
 * work on the values passed. Dates are day numbers, and 0 in a structure means no date.
 */
#include "structures.h"

#include "btba/StructureRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "apperiods/BusinessAccountingPeriods.h"
#include "forms/format.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"
#include "reportwriter/rp.h"
#include "sharedtypes/bytes.h"

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "btbastructures";
// Byte offsets in the record, after the 16 bytes of key. The proceeds at 172 are not on an 8-byte
// boundary, so the fields are taken and put by offset rather than through a struct laid over the
// record.
constexpr int kTrade = 16, kDescription = 20, kAcquired = 120, kInUse = 124, kExpenditure = 128, kBroughtForward = 136,
              kAllowance = 144, kNotional = 152, kCarriedForward = 160, kDisposed = 168, kProceeds = 172;
// These stop the build if the description's size or the record length changes without the offsets,
// which would otherwise shift the fields of records already kept. The 4 bytes after the proceeds
// hold no field and are stored as zero.
static_assert(kDescription + kStructuresAndBuildingsDescriptionBytes == kAcquired);
static_assert(kProceeds + 8 + 4 == kStructuresAndBuildingsRecordLength);


// The building number is the last segment, so the first 12 bytes of the key pick out one CTAP and
// its structures follow in number order.
FileSpec Spec() {
    return bustax::OneKeyFileSpec(kStructuresAndBuildingsRecordLength, {{0, 4, KeyType::Unsigned},
                                                                        {4, 4, KeyType::Unsigned},
                                                                        {8, 4, KeyType::Unsigned},
                                                                        {12, 4, KeyType::Unsigned}});
}

// The same 16 bytes serve as the search key and as the start of the record. With building 0 they
// make the lowest key of the CTAP, from which reading and deleting start.
void PackKey(unsigned char* key, std::uint32_t client, std::uint32_t period, int ctap, std::uint32_t building) {
    const std::uint32_t words[4] = {client, period, static_cast<std::uint32_t>(ctap), building};
    std::memcpy(key, words, sizeof words);
}

// Whether the bytes are whole UTF-8 characters.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the character, and 0 marks a byte that cannot start
        // one. The pound sign, C2 A3, has lead C2, and C2 >> 5 is 6, so n is 2; A3 then passes as
        // a continuation byte because its top two bits are 10.
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // A character cut off by the end of the text fails here, before the loop below could read
        // past it.
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

// Gives all the structures of the CTAP or none: on false the list is empty and failure says why. A
// CTAP without structures is a success with an empty list, so callers must look at the result and
// not at the list to notice a failure.
bool btba010_read_structures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                             std::vector<StructuresAndBuildingsDetailsWrapper>* out, std::string* failure) {
    out->clear();
    KQ_FCB* fcb = bustax::OpenDataFile(kStructuresAndBuildingsFile, kStructuresAndBuildingsRecordLength,
                                       kStructuresAndBuildingsKeyLength, false, kSource);
    if (fcb == nullptr) return true;  // no file: no structures
    unsigned char want[kStructuresAndBuildingsKeyLength];
    PackKey(want, clientNo, periodId, ctapNo, 0);
    std::memcpy(fcb->key, want, sizeof want);
    bool whole = true;
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    for (; status == kBsOk; status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        // Twelve bytes cover client, period and CTAP; the first key that differs there belongs to
        // another CTAP and ends the run.
        if (std::memcmp(fcb->key, want, 12) != 0) break;
        const auto* r = reinterpret_cast<const unsigned char*>(fcb->rec);
        StructuresAndBuildingsDetailsWrapper s;
        s.building_number = le::Take<std::uint32_t>(r, 12);
        s.trade_id = le::Take<std::uint32_t>(r, kTrade);
        const char* text = reinterpret_cast<const char*>(r + kDescription);
        // A description that fills its field has no terminating zero, so the length is bounded by
        // the field.
        s.description.assign(text, strnlen(text, kStructuresAndBuildingsDescriptionBytes));
        if (!IsUtf8(s.description)) {
            *failure = "structure " + std::to_string(s.building_number) + " of CTAP " + std::to_string(ctapNo) +
                       " is damaged: its description is not text";
            whole = false;
            break;
        }
        s.date_of_acquisition = le::Take<std::uint32_t>(r, kAcquired);
        s.date_brought_into_use = le::Take<std::uint32_t>(r, kInUse);
        s.qualifying_expenditure = le::Take<double>(r, kExpenditure);
        s.wdv_brought_forward = le::Take<double>(r, kBroughtForward);
        s.writing_down_allowance = le::Take<double>(r, kAllowance);
        s.notional_writing_down_allowance = le::Take<double>(r, kNotional);
        s.wdv_carried_forward = le::Take<double>(r, kCarriedForward);
        s.date_of_disposal = le::Take<std::uint32_t>(r, kDisposed);
        s.disposal_proceeds = le::Take<double>(r, kProceeds);
        out->push_back(std::move(s));
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    // Running out of records is the normal end of the walk. After either break the status is still
    // kBsOk, so the message about a damaged description is not replaced by this one.
    if (whole && status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) {
        *failure = "the structures and buildings of CTAP " + std::to_string(ctapNo) + " could not be read";
        whole = false;
    }
    if (!whole) out->clear();
    return whole;
}

// Replaces the CTAP's structures with the given list; an empty list just removes them. Returns
// false for a CTAP outside 1 to 4, a file that cannot be opened, or a delete or write that fails,
// and stops at the first such failure.
bool btba010_store_structures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                              const std::vector<StructuresAndBuildingsDetailsWrapper>& structures) {
    if (ctapNo < 1 || ctapNo > 4) return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kStructuresAndBuildingsFile, Spec(), kStructuresAndBuildingsKeyLength,
                                               kSource);
    if (fcb == nullptr) return false;
    // The CTAP's records go first.
    unsigned char want[kStructuresAndBuildingsKeyLength];
    PackKey(want, clientNo, periodId, ctapNo, 0);
    bool ok = true;
    for (;;) {
        // The key is set afresh on each round because the search leaves the found record's key in
        // it. As the found record is then deleted, the same search comes to the next one, until
        // the CTAP has none left.
        std::memcpy(fcb->key, want, sizeof want);
        const int found = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
        if (found == kBsEndOfFile || found == kBsKeyNotFound) break;
        if (found != kBsOk) {
            ok = false;
            break;
        }
        if (std::memcmp(fcb->key, want, 12) != 0) break;
        if (_bt(kBtDelete, fcb, 0, kSource, __LINE__, 0) != kBsOk) {
            ok = false;
            break;
        }
    }
    std::uint32_t next = 0;
    for (const StructuresAndBuildingsDetailsWrapper& s : structures) {
        if (!ok) break;
        // A structure without a number gets one more than the highest so far in the list: numbers
        // 2, 0, 5, 0 are stored as 2, 3, 5, 6.
        const std::uint32_t number = s.building_number != 0 ? s.building_number : next + 1;
        next = std::max(next, number);
        // Starts as zeros, so a short description is followed by the zero byte at which reading
        // stops.
        unsigned char r[kStructuresAndBuildingsRecordLength] = {};
        PackKey(r, clientNo, periodId, ctapNo, number);
        le::Put<std::uint32_t>(r, kTrade, s.trade_id);
        std::memcpy(r + kDescription, s.description.data(),
                    std::min<std::size_t>(s.description.size(), kStructuresAndBuildingsDescriptionBytes));
        le::Put<std::uint32_t>(r, kAcquired, s.date_of_acquisition);
        le::Put<std::uint32_t>(r, kInUse, s.date_brought_into_use);
        le::Put<double>(r, kExpenditure, s.qualifying_expenditure);
        le::Put<double>(r, kBroughtForward, s.wdv_brought_forward);
        le::Put<double>(r, kAllowance, s.writing_down_allowance);
        le::Put<double>(r, kNotional, s.notional_writing_down_allowance);
        le::Put<double>(r, kCarriedForward, s.wdv_carried_forward);
        le::Put<std::uint32_t>(r, kDisposed, s.date_of_disposal);
        le::Put<double>(r, kProceeds, s.disposal_proceeds);
        std::memcpy(fcb->key, r, kStructuresAndBuildingsKeyLength);
        const int status = recordstore::UpdateOrInsert(
            fcb, [&](char*, bool) { std::memcpy(fcb->rec, r, sizeof r); }, kSource, __LINE__);
        ok = status == kBsOk;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

namespace {

// The client's period ending last before the period `periodId`; false when there is none.
bool PeriodBefore(std::uint32_t clientNo, std::uint32_t periodId, std::uint32_t* previous) {
    fvex_BAP current;
    if (!fvex_BAP::find_by_id(clientNo, periodId, &current)) return false;
    fvex_BAP period;
    bool found = false;
    long best = 0;
    for (bool more = fvex_BAP_FCB::first_by_client(clientNo, &period); more; more = fvex_BAP_FCB::next_by_client(&period)) {
        // Leaves out the current period itself, as its end is not before its own, and any that
        // ends no later than the best so far. With ends at days 100, 200 and 300 and the current
        // period ending at 300, the one ending at 200 is chosen, in whatever order they come.
        if (period.end >= current.end || (found && period.end <= best)) continue;
        best = period.end;
        *previous = period.id;
        found = true;
    }
    return found;
}

// The building number is not compared, because bringing forward renumbers the new period's list
// and the two periods' numbers need not agree. All three fields must match exactly.
bool SameStructure(const StructuresAndBuildingsDetailsWrapper& a, const StructuresAndBuildingsDetailsWrapper& b) {
    return a.description == b.description && a.date_of_acquisition == b.date_of_acquisition && a.trade_id == b.trade_id;
}

}  // namespace

// Returns how many structures were brought forward, plus one if the buildings' written-down values
// were too; 0 when there is no client or no earlier period, and -1 when a read or store fails. Two
// structures and a nonzero industrial value give 3. Everything lands in CTAP 1 of the new period.
int btba010_building_allowance_bfwd(const BTBA_CLIENT_BLOCK* block) {
    if (block == nullptr || block->client_no == 0) return 0;
    std::uint32_t previous = 0;
    if (!PeriodBefore(block->client_no, block->period_id, &previous)) return 0;
    std::string failure;
    // The structures of the previous period's last CTAP that has any.
    std::vector<StructuresAndBuildingsDetailsWrapper> before;
    for (int ctap = 4; ctap >= 1 && before.empty(); --ctap)
        if (!btba010_read_structures(block->client_no, previous, ctap, &before, &failure)) return -1;
    std::vector<StructuresAndBuildingsDetailsWrapper> now;
    if (!btba010_read_structures(block->client_no, block->period_id, 1, &now, &failure)) return -1;
    int brought = 0;
    for (const StructuresAndBuildingsDetailsWrapper& s : before) {
        // A structure disposed of, or with nothing left to write down, does not go on into the new
        // period.
        if (s.date_of_disposal != 0 || !(s.wdv_carried_forward > 0.0)) continue;
        const auto same = std::find_if(now.begin(), now.end(),
                                       [&](const StructuresAndBuildingsDetailsWrapper& n) { return SameStructure(n, s); });
        if (same != now.end()) {
            // Only the brought-forward value is replaced, so whatever else has been entered for
            // the structure in the new period is kept.
            same->wdv_brought_forward = s.wdv_carried_forward;
        } else {
            // The copy keeps the description, trade, dates and expenditure, while the old period's
            // amounts are cleared. The writing-down allowance has to be 0 here, or
            // WorkOutStructureAllowance would take it as already given and leave it. The
            // carried-forward value stands as it is if no allowance turns out to be due.
            StructuresAndBuildingsDetailsWrapper n = s;
            n.building_number = 0;  // numbered after the CTAP's own
            n.wdv_brought_forward = s.wdv_carried_forward;
            n.writing_down_allowance = 0;
            n.notional_writing_down_allowance = 0;
            n.wdv_carried_forward = s.wdv_carried_forward;
            n.disposal_proceeds = 0;
            now.push_back(n);
        }
        ++brought;
    }
    if (brought > 0) {
        std::uint32_t number = 0;
        // The whole list is numbered from 1, the CTAP's own structures first and the added ones
        // after them, so no two share a key when stored.
        for (StructuresAndBuildingsDetailsWrapper& n : now) n.building_number = ++number;
        // The structures brought forward take the law's allowance for the new period's first CTAP, which follows the
        // previous period, and the CTAP's allowance is theirs, as the structures screen keeps it.
        fvex_BAP current, last;
        long ctapStart = 0, ctapEnd = 0;
        // The new period's start is taken as the day after the previous period's end. If a period
        // cannot be found or the dates make no CTAP, the structures are still stored, just without
        // an allowance worked out.
        if (fvex_BAP::find_by_id(block->client_no, block->period_id, &current) &&
            fvex_BAP::find_by_id(block->client_no, previous, &last) &&
            StructuresCTAPDates(last.end + 1, current.end, 1, &ctapStart, &ctapEnd)) {
            for (StructuresAndBuildingsDetailsWrapper& n : now)
                static_cast<void>(WorkOutStructureAllowance(n, ctapStart, ctapEnd));
        }
        if (!btba010_store_structures(block->client_no, block->period_id, 1, now)) return -1;
        BuildingsAllowanceFigures figures;
        // The set is stored whole, so it is read first and two of its fields are changed; the
        // others go back as they were.
        static_cast<void>(btba010_read_figures(block->client_no, block->period_id, 1, &figures));  // none: all 0
        double allowance = 0, expenditure = 0;
        for (const StructuresAndBuildingsDetailsWrapper& n : now) {
            allowance += n.writing_down_allowance;
            expenditure += n.qualifying_expenditure;
        }
        // Rounded to pence, because a sum of doubles can carry tiny binary remainders.
        figures.structures_allowance = std::round(allowance * 100.0) / 100.0;
        figures.structures_qualifying_expenditure = std::round(expenditure * 100.0) / 100.0;
        if (!btba010_store_figures(block->client_no, block->period_id, 1, figures)) return -1;
    }
    // The buildings' written-down values.
    BuildingsAllowanceFigures last;
    bool any = false;
    // Stops at the highest CTAP that has figures, which leaves those figures in last.
    for (int ctap = 4; ctap >= 1 && !any; --ctap) any = btba010_read_figures(block->client_no, previous, ctap, &last);
    if (any && (last.industrial_wdv_carried_forward != 0.0 || last.agricultural_wdv_carried_forward != 0.0)) {
        // Read again and not reused from above, so that the structures' totals just stored are
        // kept when this set is written back.
        BuildingsAllowanceFigures first;
        static_cast<void>(btba010_read_figures(block->client_no, block->period_id, 1, &first));  // none: all 0
        first.industrial_wdv_brought_forward = last.industrial_wdv_carried_forward;
        first.agricultural_wdv_brought_forward = last.agricultural_wdv_carried_forward;
        if (!btba010_store_figures(block->client_no, block->period_id, 1, first)) return -1;
        ++brought;
    }
    return brought;
}

// Lists the structures of CTAP 1 with a value brought forward, and nothing at all if printedBefore
// is not 0. The result in printed is 1 or 0 for whether something was printed, not a count of
// lines; printed may be null.
void btba010PrintBuildingAdditions(const void* block, int printedBefore, int* printed, int /*mode*/) {
    if (printed != nullptr) *printed = 0;
    if (block == nullptr || printedBefore != 0) return;
    BTBA_CLIENT_BLOCK client;
    // The block comes untyped and must be at least as long as a BTBA_CLIENT_BLOCK, since that many
    // bytes are copied.
    std::memcpy(&client, block, sizeof client);
    std::vector<StructuresAndBuildingsDetailsWrapper> now;
    std::string failure;
    if (!btba010_read_structures(client.client_no, client.period_id, 1, &now, &failure)) return;
    static constexpr RP_COLUMN_ROW kRows[] = {
        {1000, 45, 0, 0, 0, 1, 0, 0},
        {1001, 20, 0, 0, 0, 2, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0},
    };
    bool headed = false;
    const std::uint16_t previous = rp_currentset();
    std::uint16_t set = 0;
    for (const StructuresAndBuildingsDetailsWrapper& s : now) {
        if (!(s.wdv_brought_forward > 0.0)) continue;
        // The heading and its column set wait for the first structure that qualifies, so a list
        // without one prints nothing and leaves set at 0, which the clean-up below tests.
        if (!headed) {
            set = rp_columnset(0, kRows, 0, 0, 0);
            rp_selectset(set);
            rp_print("\n%aStructures and Buildings Allowance Brought Forward%a\n", 51, 0);
            rp_print("@%a£%a\n", 1001, 51, 0);
        }
        headed = true;
        rp_print("@%s@%ulf\n", 1000, s.description.c_str(), 1001, s.wdv_brought_forward,
                 "le:16 de:0 ne:br ro:ne co:ye ju:ri ze:bl");
    }
    if (set != 0) {
        rp_selectset(previous);
        rp_destroyset(set, 0);
    }
    if (printed != nullptr && headed) *printed = 1;
}

namespace {

// "28 October 2018" of a day number.
std::string LongDate(std::uint32_t day) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    const std::string text = fp::FormatDate(static_cast<long>(day));  // dd/mm/yyyy
    int d = 0, m = 0, y = 0;
    // Text that does not split into three numbers with a month of 1 to 12 is returned as it came.
    // For 28/10/2018 the month is 10, so kMonths[9] gives October.
    if (std::sscanf(text.c_str(), "%d/%d/%d", &d, &m, &y) != 3 || m < 1 || m > 12) return text;
    return std::to_string(d) + " " + kMonths[m - 1] + " " + std::to_string(y);
}

std::string Pounds(double v) {
    char text[48];
    // Rounded to pence in the same way as the comparisons in RefusedStructureEntry, so a message
    // shows the amounts that were compared: 1234.5 becomes 1234.50.
    std::snprintf(text, sizeof text, "%.2f", std::round(v * 100.0) / 100.0);
    return text;
}

}  // namespace

// Returns the field at fault and a message for the first rule the entry breaks, or an empty
// refusal when it breaks none. Dates that are 0 are not tested, so an entry still being filled in
// is not refused for them.
StructureRefusal RefusedStructureEntry(const StructuresAndBuildingsDetailsWrapper& s) {
    const std::string name = s.description.empty() ? std::string("the structure") : s.description;
    const auto first = static_cast<std::uint32_t>(CDatesDEvu::StructuresAndBuildingsAllowanceStartDate);
    const std::string rule = "the allowance is only for a structure whose contract for its construction was made on "
                             "or after " + LongDate(first) + " (CAA 2001 s.270AA)";
    // The structure holds no contract date, so the acquisition date here and the date of use below
    // are tested against the start date instead. The start day itself is accepted.
    if (s.date_of_acquisition != 0 && s.date_of_acquisition < first)
        return {"acquired", name + " was acquired on " + LongDate(s.date_of_acquisition) + ", before " +
                                LongDate(first) + ": " + rule};
    if (s.date_brought_into_use != 0 && s.date_brought_into_use < first)
        return {"brought_into_use", name + " was brought into use on " + LongDate(s.date_brought_into_use) +
                                        ", before " + LongDate(first) + ", so its construction was contracted before "
                                        "that day: " + rule};
    const std::string whose = s.description.empty() ? std::string("its") : s.description + "'s";
    if (s.date_of_acquisition != 0 && s.date_brought_into_use != 0 && s.date_brought_into_use < s.date_of_acquisition)
        return {"brought_into_use", name + " was brought into use on " + LongDate(s.date_brought_into_use) +
                                        ", before it was acquired on " + LongDate(s.date_of_acquisition)};
    // Compared in whole pence, so a stray fraction does not refuse an entry: 1000.001 against
    // 1000.00 is 100000 on both sides. Without an expenditure there is nothing to compare with.
    if (s.qualifying_expenditure > 0 &&
        std::round(s.wdv_brought_forward * 100) > std::round(s.qualifying_expenditure * 100))
        return {"wdv_brought_forward", "the written-down value brought forward of " + Pounds(s.wdv_brought_forward) +
                                           " is more than " + whose + " qualifying expenditure of " +
                                           Pounds(s.qualifying_expenditure)};
    // Comes before the next comparison so that a missing expenditure gets its own message and not
    // one about being more than 0.00.
    if (s.notional_writing_down_allowance > 0 && !(s.qualifying_expenditure > 0))
        return {"notional_writing_down_allowance", "the notional writing-down allowance of " +
                                                       Pounds(s.notional_writing_down_allowance) + " needs " + whose +
                                                       " qualifying expenditure, which is not given"};
    if (std::round(s.notional_writing_down_allowance * 100) > std::round(s.qualifying_expenditure * 100))
        return {"notional_writing_down_allowance", "the notional writing-down allowance of " +
                                                       Pounds(s.notional_writing_down_allowance) + " is more than " +
                                                       whose + " qualifying expenditure of " +
                                                       Pounds(s.qualifying_expenditure)};
    return {};
}

// Counts the days of the CTAP on which the structure was in use, first and last included, and
// applies the yearly rate for each. Gives 0 without expenditure or a date of use, with a notional
// allowance entered, or when use and CTAP do not overlap. For 100,000 in use throughout 2020, 91
// days at 2% and 275 at 3% over 366 days give 2,751.37.
double StructureAllowanceDue(const StructuresAndBuildingsDetailsWrapper& s, long ctapStart, long ctapEnd) {
    if (!(s.qualifying_expenditure > 0) || s.date_brought_into_use == 0 || s.notional_writing_down_allowance > 0 ||
        ctapStart <= 0 || ctapEnd < ctapStart)
        return 0.0;
    const long from = std::max<long>(ctapStart, static_cast<long>(s.date_brought_into_use));
    const long to = s.date_of_disposal != 0 ? std::min<long>(ctapEnd, static_cast<long>(s.date_of_disposal)) : ctapEnd;
    if (to < from) return 0.0;
    // The days before 1 April 2020 at 2% a year, the rest at 3%.
    const long threePercentFrom = taxdata::DayNumber(2020, 4, 1);
    // The outer max gives 0 when the days start on or after 1 April 2020, where the difference
    // would be negative. When they end before it, all of them fall here and none are left for the
    // higher rate.
    const long before = std::max(0L, std::min(to, threePercentFrom - 1) - from + 1);
    const long after = (to - from + 1) - before;
    // The divisor is the full year from the CTAP's start, 365 or 366 days, and not the CTAP's own
    // length, so a short CTAP gets its share: 73 days at 3% on 100,000 over 365 days give 600.
    const double yearDays = double(taxdata::YearOn(static_cast<std::int32_t>(ctapStart)) - ctapStart);
    const double allowance = s.qualifying_expenditure * (0.02 * double(before) + 0.03 * double(after)) / yearDays;
    // No more can be written down than is left: with 500 brought forward and 3,000 worked out, the
    // allowance is 500. Without a value brought forward the expenditure is the limit.
    const double most = s.wdv_brought_forward > 0 ? s.wdv_brought_forward : s.qualifying_expenditure;
    return std::round(std::min(allowance, most) * 100.0) / 100.0;
}

// Fills in the allowance and the value carried forward, and returns true only if it did. An
// allowance above 0 is left alone, so an amount already entered survives and a second call changes
// nothing.
bool WorkOutStructureAllowance(StructuresAndBuildingsDetailsWrapper& s, long ctapStart, long ctapEnd) {
    if (s.writing_down_allowance > 0) return false;
    const double due = StructureAllowanceDue(s, ctapStart, ctapEnd);
    if (!(due > 0)) return false;
    // This must stay the same base as the limit in StructureAllowanceDue, or the value carried
    // forward could fall below zero.
    const double base = s.wdv_brought_forward > 0 ? s.wdv_brought_forward : s.qualifying_expenditure;
    s.writing_down_allowance = due;
    const bool disposed = s.date_of_disposal != 0 && static_cast<long>(s.date_of_disposal) <= ctapEnd;
    // A disposal by the CTAP's last day leaves nothing to carry forward. Otherwise 100,000 less
    // 2,751.37 leaves 97,248.63.
    s.wdv_carried_forward = disposed ? 0.0 : std::round((base - due) * 100.0) / 100.0;
    return true;
}

// Splits a period into CTAPs of a year each, the last one ending with the period. For 1 January
// 2020 to 30 June 2021, CTAP 1 is the whole of 2020, CTAP 2 runs from 1 January to 30 June 2021,
// and CTAP 3 gives false because it would start after the end. On false the two results are left
// untouched.
bool StructuresCTAPDates(long periodStart, long periodEnd, int ctapNo, long* ctapStart, long* ctapEnd) {
    if (periodStart <= 0 || periodEnd < periodStart || ctapNo < 1) return false;
    long start = periodStart;
    for (int k = 1; k < ctapNo; ++k) {
        start = taxdata::YearOn(static_cast<std::int32_t>(start));
        if (start > periodEnd) return false;
    }
    *ctapStart = start;
    *ctapEnd = std::min<long>(periodEnd, taxdata::YearOn(static_cast<std::int32_t>(start)) - 1);
    return true;
}
