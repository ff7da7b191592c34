/*
 * Moves pools and results between the client's CTAP chain in memory, the period data of each CTAP
 * and trade, and the period record. Loading fills the three pool blocks of a CTAP, sets the flags
 * that close a pool and then carries the pools forward, in that order. For a client with several
 * trades, passes run each trade through a working record, so that one trade's balancing charge is
 * not lost against another's allowance; the figures for the return rely on the same split.
 * CheckIfMergeAssets and CarryForwardTradePools work on the global g_CTaxCurrency, not on a client
 * passed in.
 */
#include "computation/capital_allowances/AssetCTAPPasses.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "bustax/btshfunctions.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "bustax/ctaxlog.h"
#include "bustax/writeaccess.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesStructureHelper.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "computation/capital_allowances/AssetPoolsPeriodData.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/PoolBalancingByTrade.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

CCTAPCollection* CollectionOf(const G_CURRENCY* client) {
    return client->account_period != nullptr ? client->account_period->GetCTAPCollection() : nullptr;
}

// Falls back to the length of the chain when there is no account period or it has no collection.
int NumberOfCTAPs(const G_CURRENCY* client) {
    if (const CCTAPCollection* c = CollectionOf(client); c != nullptr) return c->GetNumberOfCTAPs();
    int n = 0;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) ++n;
    return n;
}

double WholePounds(double value) { return kqround(value, 0, 2); }
double Pence(double value) { return kqround(value, 2, 2); }

// Advance corporation tax surplus carried forward: what was brought forward and brought back, and each CTAP's tax
// paid less what was set off, less what was carried back; never below 0.
double SurplusCarriedForward(double broughtForward, double broughtBack, double carriedBack, double writtenOff,
                             const ctap_datastruct* first, double ctap_datastruct::*paid,
                             double ctap_datastruct::*setOff) {
    // With 100 brought forward, 20 brought back, 10 written off and 30 carried back this starts at
    // 80. CTAPs that paid 50 and set off 90 in all bring it to 40.
    double surplus = broughtForward + broughtBack - writtenOff - carriedBack;
    // The whole chain is added before the floor of 0 applies, so what one CTAP set off beyond its
    // own payment uses up another's surplus.
    for (const ctap_datastruct* r = first; r != nullptr; r = r->next) surplus += r->*paid - r->*setOff;
    return Pence(surplus > 0 ? surplus : 0.0);
}

// The period record's computed mark as the gathering leaves it. Every CTAP worked out to the end (or nothing to work
// out: a client without business-tax postings keeps its records as they are) marks the period computed: what it
// carries forward can be brought forward. A CTAP left to be computed again (a page that computes its own CTAP
// gathers while another CTAP's figures changed since it was worked out) leaves a period computed before as changed
// since, so that a bring forward does not take what that CTAP carried forward before the change; a period never
// computed stays so.
std::int32_t PeriodComputedMarkOf(std::int32_t mark, const G_CURRENCY* client) {
    // Suppose the period was marked computed and its second CTAP is now left to be computed again:
    // with postings the mark becomes changed since, without postings it stays computed.
    bool every = true;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next)
        if (r->computed != kCTAPComputed) every = false;
    if (every || !CPostingsHelper::FindPostings(client)) return bringforward::kPeriodComputedMark;
    return mark == bringforward::kPeriodComputedMark ? bringforward::kPeriodChangedSinceComputedMark : mark;
}

}  // namespace

// Needs a record for every CTAP and stops at the first one missing. The CTAPs before it have been
// overwritten by then, so false does not mean that the chain is unchanged. More CTAPs than record
// codes also gives false.
bool ReadAssetCTAPData(G_CURRENCY* client) {
    if (client == nullptr || client->ctap_data == nullptr) return false;
    std::size_t i = 0;
    for (ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next, ++i) {
        if (i >= std::size(kCTAPPoolRecordCodes)) return false;
        if (!AssetCTAPDataAccess().Read(client, r, kCTAPPoolRecordCodes[i], client->trade_no)) return false;
    }
    return true;
}

// True does not prove that anything was stored: it is also the answer without write access.
bool WriteAssetCTAPDataForCurrentTrade(G_CURRENCY* client) {
    // Without write access the computation's CTAP pool figures are kept in memory only.
    if (client == nullptr || !write_access()) return true;
    return WriteAssetCTAPData(client, client->trade_no);
}

// Turns the figures of several CTAPs into one period's: what comes in is taken from the first
// CTAP, what goes out from the last, and amounts that arise in each CTAP are added up. With a
// single CTAP, first and last are the same record. Without CTAPs the period data is left alone and
// the result is true.
bool GatherCTAPDataIntoPeriodData(PERIOD_DATA* periodData, G_CURRENCY* client) {
    if (periodData == nullptr || client == nullptr || client->ctap_data == nullptr) return true;
    PERIOD_DATA& p = *periodData;
    const ctap_datastruct* first = client->ctap_data;
    const ctap_datastruct* last = first;
    while (last->next != nullptr) last = last->next;

    std::memcpy(p.field_10, last->field_10, sizeof p.field_10);
    std::memcpy(p.field_11, last->field_11, sizeof p.field_11);
    std::memcpy(p.field_12, last->field_12, sizeof p.field_12);
    p.field_13 = first->associates_fy1;
    p.field_228 = PeriodComputedMarkOf(p.field_228, client);
    p.field_14 = first->associates_fy2;
    p.field_17 = first->group_companies;
    p.field_18 = first->group_companies_apart;
    // Only keyed capital-gains figures go to the period record: those the computation took from the capital-assets
    // module are taken from it afresh, and kept here they would come back as keyed figures of the first CTAP.
    const auto keyed = [](const ctap_datastruct* r, double ctap_datastruct::*member) {
        // With 500 keyed in the first CTAP and 300 collected from the module in the second,
        // field_40 ends as 500.
        return r->capital_gains_collected != 0 ? 0.0 : r->*member;
    };
    p.field_40 = keyed(first, &ctap_datastruct::gains_for_period);
    p.field_41 = keyed(first, &ctap_datastruct::capital_loss_for_period);
    // The period's own capital losses brought forward (keyed, or brought forward from the previous period) stay
    // whichever way the gains were taken: with the module's figures the first CTAP's brought forward adds the
    // module's own to them.
    if (first->capital_gains_collected == 0) p.field_42 = first->capital_losses_bf;
    p.field_45 = first->gains_totals_only;
    // The gains accruing before 1 April 2020 of the period's CTAP across that date, whichever CTAP it is.
    p.field_46 = 0;
    p.field_47 = 0;
    // Both fields were set to zero just before, so a period without such a CTAP does not keep an
    // earlier figure.
    for (const ctap_datastruct* r = first; r != nullptr; r = r->next)
        if (RunsAcrossFirstApril2020(*r)) {
            p.field_46 = r->gains_before_april_2020;
            p.field_47 = r->gains_before_april_2020_stated;
        }
    p.field_43 = last->capital_losses_cf;
    p.field_50 = first->trading_losses_bf;
    p.field_261 = first->trading_losses_bf_pre;
    p.field_262 = first->trading_losses_bf_post;
    p.field_254 = first->field_254;

    // A negative carry forward becomes 0 before rounding; the two parts of it below are copied as
    // they stand.
    p.field_51 = BTSHFunctions::round(last->trading_losses_cf < 0 ? 0.0 : last->trading_losses_cf);
    p.field_263 = last->trading_losses_cf_pre;
    p.field_264 = last->trading_losses_cf_post;
    p.field_265 = static_cast<std::int32_t>(last->losses_split_skipped);
    p.field_53 = Pence(first->losses_claimed_b);
    p.loss_bb = last->losses_claimed_a;
    p.field_80 = first->sch_a_losses_bf;
    p.field_81 = first->sch_a_losses_entered;
    p.field_82 = last->sch_a_losses_cf;

    p.field_72 = first->act_bf;
    // Amounts carried back leave from the first CTAP and amounts brought back arrive in the last,
    // so the two are read from different ends of the chain. Payments and set-offs are taken from
    // all CTAPs inside the function.
    p.field_71 = SurplusCarriedForward(first->act_bf, last->act_brought_back, first->act_carried_back,
                                       last->act_written_off, first, &ctap_datastruct::act_paid,
                                       &ctap_datastruct::act_set_off);
    p.field_74 = Pence(first->act_carried_back);
    p.field_73 = last->act_brought_back;
    p.field_70 = first->act_paid;
    p.field_75 = last->act_written_off;

    p.field_76 = first->shadow_act_bf;
    // The shadow figures have no written-off amount, hence the 0.0.
    p.field_77 = SurplusCarriedForward(first->shadow_act_bf, last->shadow_act_brought_back,
                                       first->shadow_act_carried_back, 0.0, first, &ctap_datastruct::shadow_act_paid,
                                       &ctap_datastruct::shadow_act_set_off);
    p.field_79 = Pence(first->shadow_act_carried_back);
    p.field_78 = last->shadow_act_brought_back;
    p.field_300 = first->shadow_act_paid;

    // From here to the loop the fields get the first CTAP's figure as their starting value, and
    // the loop adds the later CTAPs. A new summed field needs a line in both places.
    p.field_60 = first->tax_calculation_figure;
    p.field_61 = first->reconciliation_figure;
    p.field_91 = first->iba_allowances;
    p.field_93 = first->aba_allowances;
    p.field_92 = first->iba_charges;
    p.field_94 = first->aba_charges;
    p.field_249 = first->building_allowances_flag;
    p.field_96 = first->field_96;
    p.field_97 = first->field_97;
    p.field_98 = first->field_98;

    // Begins at the second CTAP, as the first one's figures are already in.
    for (const ctap_datastruct* r = first->next; r != nullptr; r = r->next) {
        p.field_40 += keyed(r, &ctap_datastruct::gains_for_period);
        p.field_41 += keyed(r, &ctap_datastruct::capital_loss_for_period);
        p.field_81 += r->sch_a_losses_entered;
        p.field_70 += r->act_paid;
        p.field_300 += r->shadow_act_paid;
        p.field_60 += r->tax_calculation_figure;
        p.field_61 += r->reconciliation_figure;
        p.field_91 += r->iba_allowances;
        p.field_93 += r->aba_allowances;
        p.field_92 += r->iba_charges;
        p.field_94 += r->aba_charges;
        p.field_97 += r->field_97;
        p.field_96 += r->field_96;
        p.field_98 += r->field_98;
        // The period keeps the highest flag of its CTAPs rather than a sum. The bytes are compared
        // as signed, so 0xFF counts as -1 and ranks below 0.
        if (static_cast<signed char>(r->building_allowances_flag) > static_cast<signed char>(p.field_249))
            p.field_249 = r->building_allowances_flag;
    }
    // Without write access the gathered figures stay in the period data in memory.
    if (!write_access()) return true;
    return BusinessTaxPeriods().WritePeriodData(client, client->trade_no);
}

// Says whether the date is on or after the pools' cut-off date. It also has a side effect: it sets
// or clears merge_cut_off on the record that GetCTAPDataForCTAP(6) gives. Without a chain or that
// record it returns false and marks nothing.
bool CheckIfMergeAssets(long date) {
    G_CURRENCY& client = g_CTaxCurrency;
    if (client.ctap_data == nullptr) return false;
    ctap_datastruct* first = GetCTAPDataForCTAP(6);
    if (first == nullptr) return false;
    const long periodStart = CDatesDataAccess::GetPeriodStart(client.client_ref, client.period_end.GetDay());
    const long cutOff = CDatesDEvu::MAPoolsCutOffDate;

    bool result = false;
    if (date >= cutOff) {
        result = true;
        if (periodStart >= cutOff && date <= cutOff) first->merge_cut_off = 1;
    } else {
        first->merge_cut_off = 0;
    }
    // The end of the previous period has the last word on the mark. With a cut-off on day 1000 and
    // a date of 1200, a previous period ending on day 900 sets it, as this is the first period to
    // reach the cut-off; one ending on day 1100 clears it. Without a previous period, a start on
    // or before the cut-off sets it.
    const std::int32_t previous = AccountPeriodHelper().GetPeriodNumber(&client, client.period_start.GetDay(), true);
    if (previous != -1) {
        const long previousEnd = CDatesDataAccess::GetPeriodEndDate(previous);
        if (previousEnd < cutOff && result) first->merge_cut_off = 1;
        if (previousEnd >= cutOff && result) first->merge_cut_off = 0;
    } else if (periodStart <= cutOff && date >= cutOff) {
        first->merge_cut_off = 1;
    }
    CTaxLog::Write("MATRACE file %s, line %i,  CheckIfMergeAssets() end of function\n", "AssetPoolsCTax", __LINE__);
    return result;
}

namespace {

// The load of LoadCTAPPoolsFromPeriodData; `company` says that `data` holds the company's own pools (not one trade's
// read for a pass over the trades), which a CTAP in which a trade ceases carries forward trade by trade.
void LoadPoolsFromPeriodData(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result, bool company) {
    if (client == nullptr) return;
    // Without a result record the client's first CTAP is loaded.
    ctap_datastruct* rec = result != nullptr ? result : client->ctap_data;
    // All three blocks are required, because the steps below work on them together; nothing is
    // changed if one is absent.
    if (rec == nullptr || rec->general_pool == nullptr || rec->motor_pool == nullptr || rec->special_pool == nullptr)
        return;
    // The two are different questions: merge goes by the CTAP's end date and decides at the end
    // whether the flags are taken over, while merged is what the data has stored and decides the
    // rounding.
    const bool merge = CheckIfMergeAssets(rec->ctap_end.GetDay());
    const bool merged = data.GetGp_mergeassets() != 0 || data.GetMp_mergeassets() != 0;
    // Pools kept apart are whole pounds; merged pools are rounded together when their allowance is worked out.
    auto take = [merged](double value) { return merged ? value : WholePounds(value); };

    ap_data& gp = *rec->general_pool;
    // The reset also clears what is not loaded below, such as bchg and wdvcf, so no earlier
    // balancing figure or closing flag is left in the block.
    gp = ap_data{};
    gp.add_aia = take(data.GetGp_add_aia());
    gp.add_aia_fy1 = take(data.GetGp_add_aia_fy1());
    gp.add_aia_fy2 = take(data.GetGp_add_aia_fy2());
    gp.add_aia_fy3 = take(data.GetGp_add_aia_fy3());
    gp.aia = take(data.GetGp_aia());
    gp.wdv_bf = take(data.GetGp_wdv_bf());
    gp.add = take(data.GetGp_add());
    gp.add_fya = take(data.GetGp_add_fya());
    gp.add_fya40 = take(data.GetGp_add_fya40());
    gp.add_fya100 = take(data.GetGp_add_fya100());
    gp.disp = take(data.GetGp_disp());
    gp.wda = take(data.GetGp_wda());
    gp.fya = take(data.GetGp_fya());
    gp.fya40 = take(data.GetGp_fya40());
    gp.fya100 = take(data.GetGp_fya100());
    // Pools kept apart leave this at the 0 of the reset.
    if (merged) gp.write_off_small_pool_value = data.GetGp_write_off_small_pool_value();

    ap_data& mp = *rec->motor_pool;
    mp = ap_data{};
    mp.wdv_bf = take(data.GetMp_wdv_bf());
    mp.add = take(data.GetMp_add());
    mp.disp = take(data.GetMp_disp());
    mp.wda = take(data.GetMp_wda());

    ap_data& sp = *rec->special_pool;
    sp = ap_data{};
    // The special pool is taken as stored, pence included, whether or not the other pools are
    // merged.
    sp.wdv_bf = data.GetSp_wdv_bf();
    sp.fromLLP = data.GetSp_fromLLP();
    sp.add = data.GetSp_add();
    sp.add_fya100 = data.GetSp_add_fya100();
    sp.disp = data.GetSp_disp();
    sp.wda = data.GetSp_wda();
    sp.fya100 = data.GetSp_fya100();
    sp.add_aia = data.GetSp_add_aia();
    sp.add_aia_fy1 = data.GetSp_add_aia_fy1();
    sp.add_aia_fy2 = data.GetSp_add_aia_fy2();
    sp.add_aia_fy3 = data.GetSp_add_aia_fy3();
    sp.aia = data.GetSp_aia();
    sp.write_off_small_pool_value = data.GetSp_write_off_small_pool_value();

    rec->pooled_additions_100 = data.GetPooled_additions_at_100_percent();

    CCTAPCollection* collection = CollectionOf(client);
    // Works on the whole collection, not just on rec, and has to come after the resets above,
    // which would wipe a flag set in rec, and before the carry forward.
    PoolsLastYearFlags().Update(collection, data.GetLast_yr() == 'Y',
                                static_cast<std::int32_t>(client->trade_ended.GetDay()),
                                static_cast<std::int32_t>(client->trade_no));
    // Only the lowest bit counts: flags of 3 give 1, flags of 2 give 0.
    const std::uint8_t allDisposed = (data.GetFlags() & 1) != 0 ? 1 : 0;
    // The mark also goes to the last trading CTAP, which may be another record than rec. There it
    // is only ever set here, whereas rec takes over the 0 as well.
    if (collection != nullptr && allDisposed != 0)
        if (CCTAP* lastTrading = collection->GetLastTrading(); lastTrading != nullptr)
            if (ctap_datastruct* r = lastTrading->GetCTAXResult(); r != nullptr && r->motor_pool != nullptr)
                r->motor_pool->alldisp = 1;
    mp.alldisp = allDisposed;
    // A trade of several that has ceased by the CTAP's end closes its pools there, whichever record holds them: a
    // working copy (a report's, a pass's over the trades) as much as the CTAP's own record.
    if (MultipleTradesHelper::TradeCeasedBy(client->client_ref, static_cast<long>(client->trade_no),
                                            rec->ctap_end.GetDay()))
        PoolsLastYearFlags().SetFlags(rec, 1);

    // The company's pools of a CTAP in which one of its trades ceases are its trades' pools, each carried forward on
    // its own; otherwise the pools are carried forward as they stand.
    TradeByTradeAdjustments byTrade;
    // When the trade-by-trade pass succeeds, the company's blocks already hold the summed and
    // carried figures. Carrying them forward again would treat the trades as one pool and undo the
    // split. A load for a single trade skips that pass.
    if (!company || !CarryForwardPoolsTradeByTrade(client, rec, byTrade)) {
        CarryForwardPool(&gp, kPoolTypeGeneral);
        CarryForwardPool(&mp, kPoolTypeMotor);
        CarryForwardSpecialPool(&sp);
    }

    // The reset cleared these flags, and they come back only for a CTAP that ends on or after the
    // cut-off date. An earlier CTAP does not take over a merge that the data has stored.
    if (merge) {
        gp.mergeassets = data.GetGp_mergeassets();
        mp.mergeassets = data.GetMp_mergeassets();
    }
}

}  // namespace

// Meant for a client's own pools. Even so, the trade-by-trade way is taken only when the client's
// trade_no is 0, as CarryForwardPoolsTradeByTrade turns down the rest.
void LoadCTAPPoolsFromPeriodData(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result) {
    LoadPoolsFromPeriodData(data, client, result, true);
}

// For data of one trade read during a pass over the trades: its pools are carried forward as they
// stand.
void LoadOneCTAPPoolsFromPeriodData(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result) {
    LoadPoolsFromPeriodData(data, client, result, false);
}

// The given data serves the first record only; each later CTAP reads its own. The trades' stored
// pools are then brought up to date, and the result tells whether all of those were stored. With
// nothing to load it returns true.
bool CopyPeriodDataToCTAPPools(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result) {
    if (client == nullptr) return true;
    ctap_datastruct* rec = result != nullptr ? result : client->ctap_data;
    if (rec == nullptr) return true;
    LoadCTAPPoolsFromPeriodData(data, client, rec);
    // Ends at the first record numbered above 4, even if the chain goes on.
    for (ctap_datastruct* r = rec->next; r != nullptr && r->ctap_no <= 4; r = r->next) {
        // The last argument can be a plain false: a following record exists, so this is not a
        // single CTAP.
        const CPeriodData own = GetPeriodData(client->client_ref, client->period_id, static_cast<int>(r->ctap_no),
                                              static_cast<long>(client->trade_no), false);
        LoadCTAPPoolsFromPeriodData(own, client, r);
    }
    return CarryForwardTradePools();
}

// Fills the data object only; the caller has to call EnsurePersisted to store it. Results of the
// carry forward (bchg, wdvcf) and the flags last_yr and alldisp are not passed on, since loading
// works them out or sets them again.
void WritePoolsToPeriodData(CPeriodData& data, const ctap_datastruct* result) {
    if (result == nullptr || result->general_pool == nullptr || result->motor_pool == nullptr ||
        result->special_pool == nullptr)
        return;
    const ap_data& gp = *result->general_pool;
    data.SetGp_wdv_bf(gp.wdv_bf);
    data.SetGp_add(gp.add);
    data.SetGp_disp(gp.disp);
    data.SetGp_add_fya100(gp.add_fya100);
    data.SetGp_add_fya(gp.add_fya);
    data.SetGp_add_fya40(gp.add_fya40);
    data.SetGp_wda(gp.wda);
    data.SetGp_fya(gp.fya);
    data.SetGp_fya40(gp.fya40);
    data.SetGp_fya100(gp.fya100);
    data.SetGp_aia(gp.aia);
    data.SetGp_add_aia(gp.add_aia);
    data.SetGp_add_aia_fy1(gp.add_aia_fy1);
    data.SetGp_add_aia_fy2(gp.add_aia_fy2);
    data.SetGp_add_aia_fy3(gp.add_aia_fy3);
    data.SetGp_write_off_small_pool_value(gp.write_off_small_pool_value);
    data.SetGp_mergeassets(gp.mergeassets);
    data.SetGp_balca(static_cast<char>(gp.balca));
    const ap_data& mp = *result->motor_pool;
    data.SetMp_wdv_bf(mp.wdv_bf);
    data.SetMp_add(mp.add);
    data.SetMp_disp(mp.disp);
    data.SetMp_wda(mp.wda);
    data.SetMp_mergeassets(mp.mergeassets);
    data.SetMp_balca(static_cast<char>(mp.balca));
    const ap_data& sp = *result->special_pool;
    data.SetSp_wdv_bf(sp.wdv_bf);
    data.SetSp_add(sp.add);
    data.SetSp_disp(sp.disp);
    data.SetSp_add_fya100(sp.add_fya100);
    data.SetSp_wda(sp.wda);
    data.SetSp_fya100(sp.fya100);
    data.SetSp_aia(sp.aia);
    data.SetSp_add_aia(sp.add_aia);
    data.SetSp_add_aia_fy1(sp.add_aia_fy1);
    data.SetSp_add_aia_fy2(sp.add_aia_fy2);
    data.SetSp_add_aia_fy3(sp.add_aia_fy3);
    data.SetSp_write_off_small_pool_value(sp.write_off_small_pool_value);
    data.SetSp_fromLLP(sp.fromLLP);  // the transfer from the long-life pool is a part of the pool like its additions
    // This setter takes a number where the other two pools use a character, so the flag is reduced
    // to 1.0 or 0.0.
    data.SetSp_balca(sp.balca != 0 ? 1.0 : 0.0);
}

namespace {

// A working record of pools for the CTAP of `like` (its number and dates; none when null), freed by the caller.
ctap_datastruct* WorkingRecordFor(const ctap_datastruct* like) {
    // Gives null when the allocation fails, and a record without dates when like is null. Only the
    // number, dates and year factor are copied, not the links, so pools loaded into it leave the
    // client's chain alone.
    ctap_datastruct* rec = CTAPsInitialisation().AllocateCTAPData();
    if (rec == nullptr || like == nullptr) return rec;
    rec->ctap_no = like->ctap_no;
    rec->ctap_start = like->ctap_start;
    rec->ctap_end = like->ctap_end;
    rec->period_start = like->period_start;
    rec->period_end = like->period_end;
    rec->year_factor = like->year_factor;
    return rec;
}

}  // namespace

// Brings the stored pools of every trade up to date for every CTAP. A client without several
// trades has nothing to do and gets true.
bool CarryForwardTradePools() {
    G_CURRENCY* client = &g_CTaxCurrency;
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) return true;
    const int n = NumberOfCTAPs(client);
    bool stored = true;
    for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client->client_ref)) {
        const ctap_datastruct* chained = client->ctap_data;
        // The count may exceed the chain; from then on chained stays null and the working record
        // has no dates.
        for (int k = 1; k <= n; ++k, chained = chained != nullptr ? chained->next : nullptr) {
            // The working record stands for CTAP k: its dates decide the merge of the pools.
            ctap_datastruct* rec = WorkingRecordFor(chained);
            if (rec == nullptr) continue;
            CPeriodData data = GetPeriodData(client->client_ref, client->period_id, k, trade.GetMultipleTradeId(),
                                             n == 1);
            // The load carries each pool forward separately; the call after it then takes the
            // three pools together before they are written back.
            LoadOneCTAPPoolsFromPeriodData(data, client, rec);
            CarryForwardPools(rec->general_pool, rec->motor_pool, rec->special_pool);
            WritePoolsToPeriodData(data, rec);
            // A failed store is remembered and the pass goes on, so the record is freed and the
            // other trades still get their figures.
            if (!data.EnsurePersisted()) stored = false;
            CTAPsInitialisation().FreeCTAPData(rec);
        }
    }
    return stored;
}

namespace {

// One list serves both the adding up and the copying back, so the two cannot cover different
// members. It includes bchg and wdvcf, as the sums here are finished results. Flags are not in it;
// balca is handled separately.
constexpr double ap_data::*kPoolFigures[] = {
    &ap_data::wdv_bf, &ap_data::add,    &ap_data::add_aia, &ap_data::add_aia_fy1, &ap_data::add_aia_fy2,
    &ap_data::add_aia_fy3, &ap_data::add_fya, &ap_data::add_fya40, &ap_data::add_fya100, &ap_data::disp,
    &ap_data::wda,    &ap_data::fya,    &ap_data::fya40,   &ap_data::fya100,      &ap_data::bchg,
    &ap_data::wdvcf,  &ap_data::aia,    &ap_data::fromLLP, &ap_data::write_off_small_pool_value};

}  // namespace

// Applies only at company level (trade_no 0), with several trades of which at least one ends by
// the CTAP's end. On false the result record is untouched and out is empty, so the caller can
// carry the pools forward the ordinary way.
bool CarryForwardPoolsTradeByTrade(G_CURRENCY* client, ctap_datastruct* result, TradeByTradeAdjustments& out) {
    out = TradeByTradeAdjustments{};
    if (client == nullptr || result == nullptr || client->trade_no != 0 || result->general_pool == nullptr ||
        result->motor_pool == nullptr || result->special_pool == nullptr)
        return false;
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) return false;
    const long end = result->ctap_end.GetDay();
    const std::vector<CMultipleTrade> trades =
        CMultipleTrade::ReadTrades(client->client_ref, result->ctap_start.GetDay(), end);
    // An end date of 0 means that the trade goes on. With a CTAP ending on day 1000, a trade
    // ending that day has ceased and one ending on day 1001 has not.
    const auto ceased = [end](const CMultipleTrade& t) { return t.GetEndDate() != 0 && t.GetEndDate() <= end; };
    if (std::none_of(trades.begin(), trades.end(), ceased)) return false;

    const bool single = NumberOfCTAPs(client) <= 1;
    // Sums and adjustments are gathered here first and handed over only after the last trade, so
    // giving up halfway leaves the company's pools as they were.
    ap_data sums[3] = {};
    TradeByTradeAdjustments adjustments;
    for (const CMultipleTrade& trade : trades) {
        ctap_datastruct* rec = WorkingRecordFor(result);
        if (rec == nullptr) return false;
        LoadScreenPoolsFromPeriodData(GetPeriodData(client->client_ref, client->period_id,
                                                    static_cast<int>(result->ctap_no), trade.GetMultipleTradeId(),
                                                    single),
                                      rec);
        // Has to come before the carry forward, which would otherwise treat the pool as continuing
        // and not close it.
        if (ceased(trade)) PoolsLastYearFlags().SetFlags(rec, 1);
        {
            // The inner block limits this object to the one carry forward, so it is gone before
            // the next trade begins.
            const PoolsOfTrade pools(trade.GetMultipleTradeId());
            CarryForwardPools(rec->general_pool, rec->motor_pool, rec->special_pool);
        }
        // Sorted by sign for each trade, so they do not cancel out. A charge of 300 in one trade
        // and an allowance of 200 in another stay 300 and 200, although the summed bchg is 100.
        // The special pool shares its totals with the general pool; the motor pool has its own.
        AddBalancingAdjustment(rec->general_pool->bchg, adjustments.charges, adjustments.allowances);
        AddBalancingAdjustment(rec->special_pool->bchg, adjustments.charges, adjustments.allowances);
        AddBalancingAdjustment(rec->motor_pool->bchg, adjustments.motor_charges, adjustments.motor_allowances);
        const ap_data* pools[3] = {rec->general_pool, rec->motor_pool, rec->special_pool};
        for (int i = 0; i < 3; ++i) {
            for (double ap_data::*m : kPoolFigures) sums[i].*m += pools[i]->*m;
            // One trade with the flag is enough to set it for the company.
            if (pools[i]->balca != 0) sums[i].balca = 1;
        }
        CTAPsInitialisation().FreeCTAPData(rec);
    }
    ap_data* company[3] = {result->general_pool, result->motor_pool, result->special_pool};
    for (int i = 0; i < 3; ++i) {
        // Replaces the company's own figures instead of adding to them. Its bchg is now the net of
        // the trades; the split by sign is in out.
        for (double ap_data::*m : kPoolFigures) company[i]->*m = sums[i].*m;
        company[i]->balca = sums[i].balca;
    }
    out = adjustments;
    return true;
}

// Works the figures out afresh on each call and leaves the result record as it is. Without a
// client the pools are taken as they stand, since the trades cannot be looked up.
PoolBalancing PoolBalancingOf(G_CURRENCY* client, const ctap_datastruct* result) {
    PoolBalancing out;
    if (result == nullptr) return out;
    // Mind the order: this takes allowances first and charges second, while AddBalancingAdjustment
    // takes charges first.
    const auto bySign = [](const ap_data* pool, double& allowances, double& charges) {
        if (pool != nullptr) AddBalancingAdjustment(pool->bchg, charges, allowances);
    };
    // The company's pools of a CTAP in which one of its several trades ceases: each trade's, as the trade-by-trade
    // carry forward works them out.
    bool byTrade = client != nullptr && client->trade_no == 0 &&
                   MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref);
    std::vector<CMultipleTrade> trades;
    if (byTrade) {
        const long end = result->ctap_end.GetDay();
        trades = CMultipleTrade::ReadTrades(client->client_ref, result->ctap_start.GetDay(), end);
        // One ceased trade is enough to send all the trades through the pass below, the continuing
        // ones too.
        byTrade = std::any_of(trades.begin(), trades.end(),
                              [end](const CMultipleTrade& t) { return t.GetEndDate() != 0 && t.GetEndDate() <= end; });
    }
    // With no trade ceasing, the company's pools have been carried forward as a whole, so their
    // own bchg is the answer.
    if (!byTrade) {
        bySign(result->general_pool, out.main_allowances, out.main_charges);
        bySign(result->special_pool, out.special_allowances, out.special_charges);
        return out;
    }
    const bool single = NumberOfCTAPs(client) <= 1;
    const long end = result->ctap_end.GetDay();
    for (const CMultipleTrade& trade : trades) {
        ctap_datastruct* rec = WorkingRecordFor(result);
        if (rec == nullptr) continue;
        LoadScreenPoolsFromPeriodData(GetPeriodData(client->client_ref, client->period_id,
                                                    static_cast<int>(result->ctap_no), trade.GetMultipleTradeId(),
                                                    single),
                                      rec);
        // Flags come before the carry forward here as well, so that a ceased trade's pool is
        // closed with a balancing figure.
        if (trade.GetEndDate() != 0 && trade.GetEndDate() <= end) PoolsLastYearFlags().SetFlags(rec, 1);
        // The motor pool is carried along with the other two but adds nothing to the figures
        // returned here.
        CarryForwardPools(rec->general_pool, rec->motor_pool, rec->special_pool);
        bySign(rec->general_pool, out.main_allowances, out.main_charges);
        bySign(rec->special_pool, out.special_allowances, out.special_charges);
        CTAPsInitialisation().FreeCTAPData(rec);
    }
    return out;
}

namespace {

// A pool's own balancing allowance, which its return figure holds and PoolBalancingOf replaces.
double NetBalancingAllowance(const ap_data* pool) { return pool != nullptr && pool->bchg < 0.0 ? -pool->bchg : 0.0; }

}  // namespace

double MainPoolAllowancesForReturn(G_CURRENCY* client, const ctap_datastruct* result) {
    if (result == nullptr) return 0.0;
    // Takes the company's net balancing allowance out of the pool figure and puts in the trades'
    // allowances. Take a figure of 1,000 that includes a net 100, made up of an allowance of 300
    // and a charge of 200: the result is 1,000 - 100 + 300 = 1,200, and the 200 is returned by
    // MainPoolChargesForReturn.
    return CapitalAllowancesPeriodCalculation::CalculateMachineryAndPlantMainPoolCA(result->general_pool) -
           NetBalancingAllowance(result->general_pool) + PoolBalancingOf(client, result).main_allowances;
}

// Drawn from the same split as the allowances above, so the two stay in step; working out one of
// them another way would count the net difference twice or not at all.
double MainPoolChargesForReturn(G_CURRENCY* client, const ctap_datastruct* result) {
    return PoolBalancingOf(client, result).main_charges;
}

// The same exchange as for the main pool, with the special pool's figures.
double SpecialPoolAllowancesForReturn(G_CURRENCY* client, const ctap_datastruct* result) {
    if (result == nullptr) return 0.0;
    return CapitalAllowancesPeriodCalculation::CalculateMachineryAndPlantSpecialPool(result->special_pool) -
           NetBalancingAllowance(result->special_pool) + PoolBalancingOf(client, result).special_allowances;
}

double SpecialPoolChargesForReturn(G_CURRENCY* client, const ctap_datastruct* result) {
    return PoolBalancingOf(client, result).special_charges;
}

// The first CTAP's pools are copied and the later ones added to them, so calling this again starts
// afresh rather than doubling the totals.
void CopyCTAPPoolsToPeriodData(G_CURRENCY* client, PERIOD_DATA* periodData) {
    if (client == nullptr || periodData == nullptr || client->ctap_data == nullptr) return;
    const ctap_datastruct* first = client->ctap_data;
    CCapitalAllowancesStructureHelper::CopyPoolsToPeriodData(periodData, first->general_pool, first->motor_pool,
                                                             first->special_pool, first->pooled_additions_100);
    for (const ctap_datastruct* r = first->next; r != nullptr; r = r->next) {
        // The merge flags handed on are those of the CTAP before, not of r; the first CTAP stands
        // in when there is no link back, and a missing block counts as not merged.
        const ctap_datastruct* before = r->previous != nullptr ? r->previous : first;
        const std::int32_t generalMerge = before->general_pool != nullptr ? before->general_pool->mergeassets : 0;
        const std::int32_t motorMerge = before->motor_pool != nullptr ? before->motor_pool->mergeassets : 0;
        CCapitalAllowancesStructureHelper::AddGeneralPoolValuesToPeriodData(periodData, r->general_pool, generalMerge);
        CCapitalAllowancesStructureHelper::AddMotorPoolValuesToPeriodData(periodData, r->motor_pool, motorMerge);
        CCapitalAllowancesStructureHelper::AddSpecialPoolValuesToPeriodData(periodData, r->special_pool);
        // The helpers above get only the pool blocks, so this figure is added here; the first
        // CTAP's went in with the copy.
        periodData->pooled_additions_at_100_percent += r->pooled_additions_100;
    }
}

// True also means that no sum was needed. One CTAP at trade 0 is skipped, while one CTAP at trade
// 2, or two CTAPs, go on to the sum if the client has several trades.
bool SumMultipleTradePoolsForClient(G_CURRENCY* client) {
    if (client == nullptr) return true;
    if (NumberOfCTAPs(client) < 2 && client->trade_no < 1) return true;
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) return true;
    return SumMultipleTradePools(client);
}

bool RefreshPeriodPoolsFromCTAPs(G_CURRENCY* client, PERIOD_DATA* periodData) {
    if (client == nullptr || periodData == nullptr) return true;
    // Has to come before the summing, which clears the pool blocks of the chain and fills them
    // with the trades' sums.
    CopyCTAPPoolsToPeriodData(client, periodData);
    // The period record is written all the same: it holds the period's own totals, whatever the trades' sums.
    const bool summed = SumMultipleTradePoolsForClient(client);
    // Not skipped when the summing failed; the result is true only if both steps succeeded.
    const bool written = BusinessTaxPeriods().WritePeriodData(client, client->trade_no);
    return summed && written;
}
