/*
 * Loads and stores a CTAP's non-trading loan relationship deficits and works out what is carried
 * forward from postings, reliefs and the previous CTAP. A read copies the record or its cached
 * image into the section, mends splits that do not add up and, for a client with postings, links
 * the opening figures to the previous CTAP before recomputing. These adjustments stay in the
 * section, so they are made again on each read. The carry-forward uses the deductions held in the
 * CT600 structure and has to be worked out again when they change. Reads and stores share one
 * working image.
 */
#include "records/pages/losses/ScheduleDIII.h"

#include <cstring>

#include "bustax/ctaxlog.h"
#include "records/client/PostingMasterCTAX.h"
#include "busobjects/GroupReliefValues.h"
#include "busobjects/LossesCalculation.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesLegislation.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/TaxBusinessObjectBroker.h"

CT600ScheduleDIIIRecord g_ScheduleDIIIImage{};

namespace {

constexpr const char* kSource = "ScheduleDIIIDataAccess";
constexpr std::uint16_t kRecordType = 86;

PerCTAPCache<CT600ScheduleDIIIRecord> g_caches;

CT600ScheduleDIIIRecord& W() { return g_ScheduleDIIIImage; }

// Each row points into the shared image, so the image must hold the right CTAP's figures before
// anything is stored through this table.
const FAC_ROW g_table[] = {
    {3200, 8, kFacNumber, &W().bf_total},
    {3209, 8, kFacNumber, &W().bf_pre},
    {3210, 8, kFacNumber, &W().bf_post},
    {3201, 8, kFacNumber, &W().brought_back},
    {3202, 8, kFacNumber, &W().cf_total},
    {3211, 8, kFacNumber, &W().cf_pre},
    {3212, 8, kFacNumber, &W().cf_post},
    {3213, 1, kFacNumber, &W().cf_split_entered},
    {3203, 8, kFacNumber, &W().carried_back},
    {3204, 8, kFacNumber, &W().set_against_interest},
    {3205, 8, kFacNumber, &W().surrendered_group_relief},
    {3206, 1, kFacNumber, &W().bf_utilised_overridden},
    {3207, 8, kFacNumber, &W().bf_utilised},
    {3214, 8, kFacNumber, &W().bf_utilised_pre},
    {3215, 8, kFacNumber, &W().bf_utilised_post},
    {3208, 8, kFacNumber, &W().unavailable_cf},
    {3216, 8, kFacNumber, &W().bf_utilised_against_total_profits},
    {3217, 8, kFacNumber, &W().bf_surrendered_group_relief},
    {},
};

// Equality goes through kqdoubcmp, while Floor and Min below compare the raw doubles.
bool Differ(double a, double b) { return kqdoubcmp(a, b) != 0; }
double Floor(double v) { return v < 0 ? 0.0 : v; }
double Min(double a, double b) { return a < b ? a : b; }

bool IncomeDeficitBroughtBackIncluded(const CT600Struct& r) { return r.income.a.NetOfDeficitCarriedBack == 1; }
double IncomeDeficitsBroughtForwardUsed(const CT600Struct& r) { return r.income.b.NonTradeDeficitsBroughtForward; }

bool ClientHasPostings() { return CPostingsHelper::FindPostings(&g_CTaxCurrency); }

// Tells the group-relief model how much of the deficit brought forward arose under the reformed rules and may be
// surrendered. False when it could not be stored.
[[nodiscard]] bool SetBroughtForwardSurrenderable(int code, double amount) {
    return StoreBroughtForwardSurrenderable(code, amount,
                                            &CGroupReliefValues::GetBroughtForwardLoanRelationshipDeficitLossSurrenderable,
                                            &CGroupReliefValues::SetBroughtForwardLoanRelationshipDeficitLossSurrenderable);
}

// The deficits carried forward, worked out (`type` the CTAP's losses legislation type); the client has postings.
void WorkOutCarriedForward(CT600Struct& r, int code, int type) {
    CT600ScheduleDIIIRecord& d = r.schedule_d_case_3.record;
    double result = 0.0;
    // The called function leaves the unavailable amount out, so it comes off here, before the
    // floor: 8,000 less 1,000 gives 7,000, while 500 less 1,000 gives 0.
    d.cf_total = Floor(CalculateNonTradeDeficitCarriedForward(code, &result) - d.unavailable_cf);
    // A split marked as entered, a CTAP of type 0 or a period result of zero leaves both
    // carried-forward parts as they stand, although the total has just changed.
    if (d.cf_split_entered == 0 && type != 0 && kqdoubcmp(result, 0.0) != 0) {
        const CCorpLossesCalculation losses(static_cast<std::int32_t>(GetCTAPStartDate(code)),
                                            static_cast<std::int32_t>(GetCTAPEndDate(code)));
        // The period result is negative for a deficit, so its sign is turned: -3,000 is passed as
        // 3,000.
        const double pre = losses.CalcLoanRelationshipDeficitsCFwdPre(
            d.bf_pre, d.bf_utilised_pre, -result, r.deductions_and_reliefs.NonTradeDeficits.GetVal(), d.carried_back,
            d.surrendered_group_relief, d.brought_back, d.unavailable_cf);
        // The part never exceeds the total, so the part after the reform is never negative.
        d.cf_pre = Min(pre, d.cf_total);
        // With a total of 4,000, a computed earlier part of 5,000 is held to 4,000 and leaves 0
        // here; one of 1,500 leaves 2,500.
        d.cf_post = d.cf_total - d.cf_pre;
    }
}

}  // namespace

CT600ScheduleDIIIRecord* ScheduleDIIICache(std::int32_t code) { return g_caches.For(code); }

const FAC_ROW* ScheduleDIIIFieldTable() { return g_table; }

// The return value is 1 when the section was already loaded and otherwise the status of the record
// read, so callers must not take it for a plain success flag.
int ReadScheduleDIII(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return kBsKeyNotFound;
    CT600ScheduleDIII& section = r->schedule_d_case_3;
    CT600ScheduleDIIIRecord* cache = ScheduleDIIICache(code);
    int status = 1;
    if (section.loaded == 1) {
        // The image may hold another CTAP's figures by now. The section is then overwritten from
        // it, so changes made only in the section do not survive a read.
        if (cache != nullptr) W() = *cache;
    } else {
        if (cache != nullptr) std::memset(cache, 0, sizeof *cache);
        status = ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
        // The cache takes the image before the splits and links below are applied, and so keeps
        // the figures as they were read.
        if (cache != nullptr) *cache = W();
    }
    CT600ScheduleDIIIRecord& d = section.record;
    d = W();
    section.loaded = 1;

    const int type = GetLossesLegislationTypeForCTAP(code);
    if (type == 0) {
        // Under type 0 everything belongs to the earlier part, whatever split was stored.
        d.bf_pre = d.bf_total;
        d.bf_post = 0.0;
        d.bf_utilised_pre = d.bf_utilised;
        d.bf_utilised_post = 0.0;
    } else {
        const bool previousReformed = GetLossesLegislationTypeForPreviousCTAP(code) == 2;
        // Parts that add up are kept. For a total of 1,000 with parts of 0 and 0, the whole 1,000
        // becomes the later part if the previous CTAP is of type 2, otherwise the earlier part.
        if (Differ(d.bf_pre + d.bf_post, d.bf_total)) {
            d.bf_pre = previousReformed ? 0.0 : d.bf_total;
            d.bf_post = previousReformed ? d.bf_total : 0.0;
            // The section keeps its split either way; the record store has shown what it could not write, and the
            // figure is written again at the next read or save that finds it different.
            if (!SetBroughtForwardSurrenderable(code, d.bf_post))
                CTaxLog::Write("ReadScheduleDIII: the surrenderable deficit could not be stored\n");
        }
        // Three figures have to make up the amount used, not two: 300 earlier, 400 later and 200
        // against total profits agree with 900, so nothing is changed.
        if (Differ(d.bf_utilised_pre + d.bf_utilised_post + d.bf_utilised_against_total_profits, d.bf_utilised)) {
            d.bf_utilised_pre = previousReformed ? 0.0 : d.bf_utilised;
            d.bf_utilised_post = previousReformed ? d.bf_utilised : 0.0;
        }
    }

    // Without postings there is nothing to work from, so the brought-forward and carried-forward
    // totals stay as read.
    if (ClientHasPostings()) {
        if (CT600Struct* previous = GetCT600StructForCTAP(PreviousCTAPCode(code))) {
            // The previous CTAP's closing figures replace the opening total and also any split
            // made above. This comes before the carry-forward is worked out, because that uses all
            // three.
            d.bf_total = previous->schedule_d_case_3.record.cf_total;
            d.bf_pre = previous->schedule_d_case_3.record.cf_pre;
            d.bf_post = previous->schedule_d_case_3.record.cf_post;
        }
        WorkOutCarriedForward(*r, code, type);
    }
    return status;
}

// Changes the section in memory only and stores nothing. The opening figures are used as they
// stand, with no new link to the previous CTAP.
void WorkOutDeficitsCarriedForward(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || !ClientHasPostings()) return;
    WorkOutCarriedForward(*r, code, GetLossesLegislationTypeForCTAP(code));
}

int WriteScheduleDIII(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    W() = r->schedule_d_case_3.record;
    const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
    // Once the flag is cleared, the next read goes to the record instead of the cache, which still
    // holds the figures from before this store. A failed store leaves the section loaded.
    if (IsStored(op)) r->schedule_d_case_3.loaded = 0;
    return op == PageStore::Failed ? 0 : 1;
}

int SaveScheduleDIIIGroupRelief(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // The image is shared, so it is first refilled with this CTAP's record; otherwise the fields
    // not set below could carry another CTAP's figures into the store.
    ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
    W().surrendered_group_relief = r->schedule_d_case_3.record.surrendered_group_relief;
    W().bf_surrendered_group_relief = r->schedule_d_case_3.record.bf_surrendered_group_relief;
    return WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly) == PageStore::Failed
               ? 0
               : 1;
}

double CalculateNonTradeDeficitCarriedForward(int code, double* periodResult) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const ctap_datastruct* ctap = GetCTAPDataForCTAP(code);
    double result = 0.0;
    CPostingMasterCTAX* master = g_CTaxCurrency.posting_master;
    if (master != nullptr && ctap != nullptr) {
        const std::int32_t ctapNo = static_cast<std::int32_t>(ctap->ctap_no);
        // Each posting is rounded before it is added, so the result is a sum of rounded amounts
        // and can differ from the rounded sum.
        for (const POSTING& p : master->GetType8PostingsForCTAP(ctapNo)) result += BTSHFunctions::round(p.amount);
        // The test covers type 8 postings as a whole, not just this CTAP's. Once there are any,
        // the accounts are not used, and a CTAP with none of its own has a result of 0.
        if (master->GetPostingsForType(8).empty()) {
            // The account amounts are not specific to the CTAP, so they are scaled by its factor,
            // days fraction and exchange rate before rounding.
            const double factor = CTaxBusinessObjectBroker::GetFactorCalculation(
                                      ctap->row_factor, ctap->trading_days_fraction, ctap->exchange_rate, 2)
                                      .CalculateFactor();
            for (const POSTING& p : master->GetLoanRelationshipAccounts())
                result += BTSHFunctions::round(p.amount * factor);
        }
    }
    // Handed over before the check for a missing structure, so the caller gets the period result
    // even when the function returns 0.
    if (periodResult != nullptr) *periodResult = result;
    if (r == nullptr) return 0.0;
    const CT600ScheduleDIIIRecord& d = r->schedule_d_case_3.record;

    bool counted = false;
    double used = 0.0;
    // A deficit enters as a negative amount and its uses as positive ones. A result of -10,000
    // with 2,000 surrendered, 3,000 relieved and 1,000 carried back sums to -4,000, meaning 4,000
    // is left; a profit enters as 0.
    for (double term : {result < 0 ? result : 0.0, d.surrendered_group_relief,
                        r->deductions_and_reliefs.NonTradeDeficits.GetVal(), d.carried_back}) {
        if (kqdoubcmp(term, 0.0) == 0) continue;
        used += term;
        counted = true;
    }
    // With 5,000 brought back and a period profit of 3,000, 2,000 goes on once the profit is net
    // of it. For a period deficit Floor gives 0, so the whole 5,000 goes on.
    double broughtBack = 0.0;
    if (kqdoubcmp(d.brought_back, 0.0) != 0) {
        counted = true;
        broughtBack = d.brought_back;
        // What the period's loan relationship profits take of the deficits brought back is used (the income page
        // holds those profits net of them); only the rest goes on. While the deductions work the profits out before
        // them (their own reliefs first), the income is not yet net of them.
        if (IncomeDeficitBroughtBackIncluded(*r) || DeficitsBroughtBackWorked(r->schedule_d_case_3))
            broughtBack -= Min(Floor(result), d.brought_back);
    }
    // With 6,000 brought forward, 1,000 used against non-trading profits and 2,000 claimed against
    // total profits, 3,000 remains.
    double broughtForward = 0.0;
    const double usedAgainstNonTrading = IncomeDeficitsBroughtForwardUsed(*r);
    if (kqdoubcmp(d.bf_total, 0.0) != 0 || kqdoubcmp(usedAgainstNonTrading, 0.0) != 0) {
        counted = true;
        // Less what the non-trading profits took and what a claim set against total profits (CTA 2009 s.463G).
        broughtForward = d.bf_total - usedAgainstNonTrading - r->deductions_and_reliefs.CarriedForwardNonTradeDeficits;
    }
    // Subtracting the negative sum adds the unused deficit: 3,000 + 0 - (-4,000) gives 7,000. The
    // result can fall below zero, and the floor is left to WorkOutCarriedForward.
    return counted ? broughtForward + broughtBack - used : 0.0;
}
