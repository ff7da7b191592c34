/*
 * Loads and stores the trading losses figures of a CTAP, moving them between record type 201, a
 * cache per CTAP and the section held in memory. Everything passes through one shared image, which
 * the field table points into, so the image must be filled for the right CTAP before it is copied
 * or written. A read copies the image into the section, and for certain codes also brings in the
 * previous CTAP's losses and may run the computation. A write goes the other way and clears the
 * section's loaded flag, which sends the next read back to the record.
 */
#include "bustax/ctaxlog.h"
#include "records/pages/losses/TradingLosses.h"

#include <cstring>

#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesLegislation.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

CT600TradingLossesRecord g_TradingLossesImage{};

namespace {

constexpr const char* kSource = "TradingLossesDataAccess";
constexpr std::uint16_t kRecordType = 201;

PerCTAPCache<CT600TradingLossesRecord> g_caches;

CT600TradingLossesRecord& W() { return g_TradingLossesImage; }

// The rows hold addresses inside the shared image, so reading or writing through this table
// touches that image and not the section of a CTAP.
const FAC_ROW g_table[] = {
    {5100, 8, kFacNumber, &W().set_against_interest},
    {5101, 8, kFacNumber, &W().surrendered_group_relief},
    {5102, 1, kFacNumber, &W().utilised_overridden},
    {5103, 8, kFacNumber, &W().utilised_override},
    {5104, 8, kFacNumber, &W().set_against_interest_pre},
    {5105, 8, kFacNumber, &W().set_against_interest_post},
    {5106, 1, kFacNumber, &W().used_entered},
    {5107, 8, kFacNumber, &W().used_pre},
    {5108, 8, kFacNumber, &W().used_post},
    {5109, 8, kFacNumber, &W().claimed_against_total_profits},
    {5110, 8, kFacNumber, &W().cf_surrendered_group_relief},
    {},
};

// True while a read recomputes a CTAP, so that a reading pass inside that computation does not start another.
bool g_recomputing = false;

// Does nothing for a null CTAP or when a computation started here is still running. A failed store
// is only logged, so the caller can't tell from here that the records lag behind memory.
void Recompute(ctap_datastruct* result) {
    if (result == nullptr || g_recomputing) return;
    g_recomputing = true;
    batch_corp_tax(&g_CTaxCurrency, result, false);
    // A read goes on with the figures in memory; the store has reported a record it could not write.
    if (!GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency))
        CTaxLog::Write("the period record could not be stored\n");
    if (!WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency))
        CTaxLog::Write("a CTAP's pool record could not be stored\n");
    g_recomputing = false;
}

}  // namespace

CT600TradingLossesRecord* TradingLossesCache(std::int32_t code) { return g_caches.For(code); }

const FAC_ROW* TradingLossesFieldTable() { return g_table; }

namespace {

// Returns kBsKeyNotFound without a section, 1 when the figures came from memory, and otherwise the
// status of the record read. That status does not stop the rest: the section is filled and marked
// loaded whatever it is.
int ReadTradingLossesSection(std::int32_t code, bool computedNext) {
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return kBsKeyNotFound;
    CT600TradingLossesRecord& section = r->trading_losses.record;
    CT600TradingLossesRecord* cache = TradingLossesCache(code);

    int status = 1;
    const bool alreadyLoaded = section.loaded == 1;
    if (alreadyLoaded) {
        // The image may still hold the figures of another CTAP read since, so it is put back from
        // this CTAP's cache before the section is filled from it.
        if (cache != nullptr) W() = *cache;
    } else {
        status = ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
        if (cache != nullptr) *cache = W();
    }

    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const int type = result != nullptr ? CBusinessTaxLegislation::GetLossesLegislationType(
                                             result->ctap_start.GetDay(), result->ctap_end.GetDay())
                                       : GetLossesLegislationTypeForCTAP(code);

    section.used_entered = W().used_entered;
    section.used_pre = W().used_pre;
    section.used_post = W().used_post;
    section.set_against_interest = W().set_against_interest;
    const bool partsAddUp = kqdoubcmp(W().set_against_interest_pre + W().set_against_interest_post,
                                      W().set_against_interest) == 0;
    // The split is kept only if its parts add up to the total and the legislation type is not 0.
    // With a total of 100, parts of 60 and 40 stand, while parts of 0 and 0 give 100 before and 0
    // after.
    if (type == 0 || !partsAddUp) {
        section.set_against_interest_pre = W().set_against_interest;
        section.set_against_interest_post = 0.0;
    } else {
        section.set_against_interest_pre = W().set_against_interest_pre;
        section.set_against_interest_post = W().set_against_interest_post;
    }
    section.claimed_against_total_profits = W().claimed_against_total_profits;
    section.surrendered_group_relief = W().surrendered_group_relief;
    section.cf_surrendered_group_relief = W().cf_surrendered_group_relief;
    section.utilised_overridden = W().utilised_overridden;
    // An override amount left in the record without its flag reads as 0.
    section.utilised_override = W().utilised_overridden == 1 ? W().utilised_override : 0.0;
    section.loaded = 1;

    // The brought-forward trading losses of a later CTAP follow the previous CTAP's losses carried forward.
    if ((code == 7 || code == 13 || code == 14) && g_CTaxCurrency.ctap_data != nullptr) {
        ctap_datastruct* previous = result != nullptr ? result->previous : nullptr;
        if (result != nullptr && previous != nullptr) {
            // A CTAP computed since its page was read, from the losses the previous CTAP still carries forward,
            // would come out the same: it is computed again only when one of them changed.
            const bool broughtForwardStands = kqdoubcmp(result->trading_losses_bf, previous->trading_losses_cf) == 0 &&
                                              kqdoubcmp(result->trading_losses_bf_pre, previous->trading_losses_cf_pre) == 0 &&
                                              kqdoubcmp(result->trading_losses_bf_post, previous->trading_losses_cf_post) == 0;
            // The comparison above has to come before these assignments, which make both sides
            // equal.
            result->trading_losses_bf = previous->trading_losses_cf;
            result->trading_losses_bf_pre = previous->trading_losses_cf_pre;
            result->trading_losses_bf_post = previous->trading_losses_cf_post;
            // With 500 brought forward and 500 still carried forward by the previous CTAP, with
            // equal splits, a loaded and computed CTAP is left alone; if the previous figure is
            // now 450, it is computed again. A caller about to compute passes computedNext and
            // gets only the new brought-forward figures.
            if (!computedNext && !(alreadyLoaded && broughtForwardStands && result->computed == kCTAPComputed))
                Recompute(result);
        } else {
            Recompute(g_CTaxCurrency.ctap_data);
        }
    }
    return status;
}

}  // namespace

int ReadTradingLosses(std::int32_t code) { return ReadTradingLossesSection(code, false); }

int ReadTradingLossesBeforeComputing(std::int32_t code) { return ReadTradingLossesSection(code, true); }

int WriteTradingLosses(std::int32_t code) {
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    const bool gathered = GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency);
    // The write call stands first in the expression so that it runs even when the gathering
    // failed.
    bool stored = WriteAssetCTAPDataForCurrentTrade(&g_CTaxCurrency) && gathered;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r != nullptr) {
        W() = r->trading_losses.record;
        const PageStore op = WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly);
        // Clearing the flag makes the next read fetch the record again and refresh the cache,
        // which still holds the figures from before this write.
        if (IsStored(op)) r->trading_losses.record.loaded = 0;
        if (op == PageStore::Failed) stored = false;
    }
    // Runs even after an earlier store failed; one failure anywhere makes the result 0.
    if (WriteScheduleDIII(code) == 0) stored = false;
    return stored ? 1 : 0;
}

int SaveTradingLossesGroupRelief(int code) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // The stored record is read first so that writing the whole image back changes only the two
    // surrender figures and keeps the other stored fields, whatever the section holds for them.
    ReadPageImage(kRecordType, code, g_table, &W(), kSource, PageFileUse::ModuleFileOnly);
    W().surrendered_group_relief = r->trading_losses.record.surrendered_group_relief;
    W().cf_surrendered_group_relief = r->trading_losses.record.cf_surrendered_group_relief;
    return WritePageRecord(kRecordType, code, 0, g_table, kSource, PageFileUse::ModuleFileOnly) == PageStore::Failed
               ? 0
               : 1;
}
