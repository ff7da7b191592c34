// The deferred tax calculations: the accelerated capital allowances and the reconciliation of the tax charge.
#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/CorporationTaxComputation.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/FunctionalCurrency.h"
#include "records/client/PostingMasterCTAX.h"
#include "records/client/ReadAccountTotals.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"

namespace {

// Compares the book value of fixed assets with their tax written-down value to get the deferred
// tax, and reconciles the accounting profit to the current tax charge. Both calculations build a
// local block from stored figures, chart totals and per-CTAP results, and assign it to the
// period's block only at the end. They take their data from the shared g_CTaxCurrency, where the
// ct600 and ctap_data chains are matched by position and so must run in the same CTAP order. Chart
// amounts are divided by ExchangeRate before they are set against the tax figures.
constexpr std::int32_t kFirstCTAPCode = 6;

// The chart's sum over a list of accounts (sub-account 0 unless given).
double SumAccounts(std::initializer_list<std::uint32_t> accounts) {
    double sum = 0;
    for (std::uint32_t a : accounts) {
        const BT_ORBA_ACCOUNT key{a, 0, 0, 0};
        sum += GetAccountTotalForKey(&key);
    }
    return sum;
}
// Both ends are included, so 433 to 437 reads five accounts. A first number above the last gives
// 0.
double SumAccountRange(std::uint32_t first, std::uint32_t last) {
    double sum = 0;
    for (std::uint32_t a = first; a <= last; ++a) {
        const BT_ORBA_ACCOUNT key{a, 0, 0, 0};
        sum += GetAccountTotalForKey(&key);
    }
    return sum;
}

// The current and the comparative figure both read this one list, so the two stay comparable when
// an account is added or removed.
constexpr std::uint32_t kVersion2NBVAccounts[] = {512, 513, 514, 522, 523, 524, 525, 526};

double Version2CurrentNBV() {
    double sum = 0;
    for (std::uint32_t a : kVersion2NBVAccounts) {
        const BT_ORBA_ACCOUNT key{a, 0, 0, 0};
        sum += GetAccountTotalForKey(&key);
    }
    return sum;
}
// The same eight accounts at four sub-accounts each, 32 totals in all. The sign is left as the
// chart gives it; the caller turns it.
double Version2ComparativeNBV() {
    double sum = 0;
    for (std::uint32_t a : kVersion2NBVAccounts)
        for (std::uint32_t sub : {1u, 21u, 51u, 71u}) {
            const BT_ORBA_ACCOUNT key{a, sub, 0, 0};
            sum += GetAccountTotalForKey(&key);
        }
    return sum;
}

bool ForeignCurrency() { return CAccountTotalHelper::GetPostingCurrency() != 0; }
// The result is never 0, because callers divide by it without a check: it is 1 when the posting
// currency is 0 and also when the average rate comes back as 0.
double ExchangeRate() {
    const double rate = ForeignCurrency() ? GetAverageExchangeRate() : 1.0;
    return kqdoubcmp(rate, 0.0) != 0 ? rate : 1.0;
}

// The closing values of the three pools; a CTAP may lack some of them, and a null pool adds
// nothing.
double PoolsCarriedForward(const ctap_datastruct* r) {
    double sum = 0;
    for (const ap_data* pool : {r->motor_pool, r->general_pool, r->special_pool})
        if (pool != nullptr) sum += pool->wdvcf;
    return sum;
}
// The opening counterpart of PoolsCarriedForward, with the same handling of null pools.
double PoolsBroughtForward(const ctap_datastruct* r) {
    double sum = 0;
    for (const ap_data* pool : {r->motor_pool, r->general_pool, r->special_pool})
        if (pool != nullptr) sum += pool->wdv_bf;
    return sum;
}

// The buildings-allowances module's written-down values at the two places of its totals block (doubles counted
// from 1).
double BuildingsTotal(int ctapNo, int first, int second) {
    // Zeroed first because the status of the read is ignored: a client without buildings totals
    // then yields 0.
    unsigned char totals[kBtbaTotalsSize] = {};
    (void)btba010_get_totals(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, ctapNo, totals);  // 0s when none
    double a = 0, b = 0;
    // Place n starts at byte (n - 1) * 8, so place 8 is read from byte 56. Copying the bytes
    // avoids reading a double through an unsigned char buffer that may not be aligned for it.
    std::memcpy(&a, totals + (first - 1) * 8, sizeof a);
    std::memcpy(&b, totals + (second - 1) * 8, sizeof b);
    return a + b;
}

// The other machinery and plant balancing charges of a CTAP as the reconciliation counts them: the result record's
// balancing charges (the general and special-rate pools' and the assets' treated on their own) less the special-rate
// pool's writing-down allowance, its 100% first-year allowance and its small-pool write-off. 0 for a CTAP without a
// result record.
double MachineryAndPlantOtherChargesOf(const CT600Struct* returnRecord) {
    // A return record does not carry its result record, so its position is counted and the result
    // chain is walked the same number of steps. The third return record gives ctapNo 3, and two
    // steps lead to the third result.
    std::int32_t ctapNo = 1;
    for (const CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr && r != returnRecord; r = r->next) ++ctapNo;
    const ctap_datastruct* result = g_CTaxCurrency.ctap_data;
    for (std::int32_t n = 1; result != nullptr && n < ctapNo; ++n) result = result->next;
    if (result == nullptr) return 0;
    // With balancing charges of 1000, a special pool writing-down allowance of 200 and a 100%
    // allowance of 300, the answer is 500. It goes negative when the allowances exceed the
    // charges.
    double charges = result->balancing_charges;
    if (const ap_data* special = result->special_pool)
        charges -= special->wda + special->fya100 + special->write_off_small_pool_value;
    return charges;
}

}  // namespace

double RoundToPounds(double amount) { return kqround(amount, 0, 2); }

// Each term is rounded before it is added, so the charge agrees with the sum of the rounded lines
// and may differ from rounding the exact sum once. The array reference makes the compiler insist
// on exactly eight effects.
double CurrentTaxChargeOf(double profitAtRate, const double (&effects)[8]) {
    double sum = RoundToPounds(profitAtRate);
    for (double e : effects) sum += RoundToPounds(e);
    return RoundToPounds(sum);
}

// Both outputs are set to 0 before the first check, so each early return leaves usable zeros.
// Assets are matched to their period records by group and asset number, and amounts are rounded
// one asset at a time before they are added.
void SumNonPooledAssetWDV(double* bf, double* cf, const ctap_datastruct* result) {
    *bf = 0;
    *cf = 0;
    const G_CURRENCY& client = g_CTaxCurrency;
    if (result == nullptr || client.account_period == nullptr) return;
    const CCTAP* ctap = client.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(result->ctap_no));
    if (ctap == nullptr) return;
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        client.client_ref, client.chart_code, client.period_start.GetDay(), client.period_end.GetDay(), false);
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client.client_ref, client.chart_code, client.period_id);
    if (assets == nullptr || periods == nullptr) return;
    const long periodStart = client.period_start.GetDay();
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
        if (period == nullptr) continue;
        const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
        if (asset == nullptr) continue;
        if (!ctap->IsAssetInCTAP(asset->GetPurchase_date(), asset->GetDisposal_date())) continue;
        // Only an exclusion flag of exactly 'N' lets an asset in. Pooled assets are left out
        // because their value is already in the pool totals that the caller adds.
        if (asset->GetCAexclude_flag() != 'N' || asset->GetPooled_flag() == 'Y') continue;
        AssetCTAPValues v{};
        CalculateAssetCTAPValues(&client, *ctap, v, *asset, *period);
        const long disposal = asset->GetDisposal_date();
        // A disposal date of 0 means the asset is still held. One disposed of before the client
        // period began brings nothing forward; the test uses the period's start, not the CTAP's.
        if (disposal == 0 || disposal >= periodStart) *bf += BTSHFunctions::round(v.wdv_bf);
        // An asset disposed of within this CTAP keeps its brought-forward value above but carries
        // nothing forward. For the others the closing value is worked out from figures already
        // rounded.
        if (disposal != 0 && ctap->IsInPeriod(disposal)) continue;
        *cf += CCapitalAllowancesShared::CalculateWDVCarriedForward(
            BTSHFunctions::round(v.wdv_bf), BTSHFunctions::round(v.additions), BTSHFunctions::round(v.disposals), 0,
            BTSHFunctions::round(v.wda), BTSHFunctions::round(v.aia));
    }
}

// The stored block is kept apart from the new one, so that only the figures copied across on
// purpose survive and the rest are derived again. The steps depend on one another in order: book
// values, written-down values, excess, then tax.
bool CalculateAcceleratedCapitalAllowances() {
    AcceleratedCapitalAllowancesBlock* out = AcceleratedCapitalAllowancesOfPeriod();
    if (out == nullptr) return false;
    AcceleratedCapitalAllowancesBlock stored{};
    (void)ReadStoredAcceleratedCapitalAllowances(&stored);  // a missing or unreadable record leaves zeros
    AcceleratedCapitalAllowancesBlock b{};

    double a = 0, cost = 0, depreciation = 0;
    // In this chart the range 500 to 577 is thirteen groups of six accounts. The cost list takes
    // the first number of each group and the depreciation list the fourth, such as 500 and 503.
    // Totals of -1000 on 500 and 400 on 503 give 1000 - 400 = 600 as the comparative value.
    if (g_CTaxCurrency.version2 == 0) {
        a = -SumAccountRange(500, 577);
        cost = -SumAccounts({500, 506, 512, 518, 524, 530, 536, 542, 548, 554, 560, 566, 572});
        depreciation = SumAccounts({503, 509, 515, 521, 527, 533, 539, 545, 551, 557, 563, 569, 575});
    } else {
        // Cost stays 0 on this path, so cost - depreciation below turns the sign of the
        // comparative sum, just as the minus does here for the current one.
        a = -Version2CurrentNBV();
        depreciation = Version2ComparativeNBV();
    }
    // Without a profits record the book values come from the chart; with one the stored values
    // stand and are not converted again.
    if (g_CTaxCurrency.has_profits_record == 0) {
        if (ForeignCurrency()) {
            const double rate = ExchangeRate();
            a /= rate;
            cost /= rate;
            depreciation /= rate;
        }
        b.nbv_per_accounts_c = a;
        b.nbv_per_accounts_p = cost - depreciation;
    } else {
        b.nbv_per_accounts_c = stored.nbv_per_accounts_c;
        b.nbv_per_accounts_p = stored.nbv_per_accounts_p;
    }
    // These figures have no source in the chart or the pools. They must be copied from the stored
    // block, because the final assignment replaces the whole block and would otherwise reset them
    // to 0.
    b.nbv_non_qualifying_c = stored.nbv_non_qualifying_c;
    b.nbv_non_qualifying_p = stored.nbv_non_qualifying_p;
    b.revaluation_c = stored.revaluation_c;
    b.revaluation_p = stored.revaluation_p;
    b.other_adjustments_c = stored.other_adjustments_c;
    b.other_adjustments_p = stored.other_adjustments_p;
    b.wdv_adjustments_c = stored.wdv_adjustments_c;
    b.wdv_adjustments_p = stored.wdv_adjustments_p;

    // For example, 1000 per the accounts less 100 non-qualifying, 200 revaluation and 50 other
    // adjustments leaves 650 qualifying.
    b.nbv_qualifying_c = b.nbv_per_accounts_c - (b.nbv_non_qualifying_c + b.revaluation_c + b.other_adjustments_c);
    b.nbv_qualifying_p = b.nbv_per_accounts_p - (b.nbv_non_qualifying_p + b.revaluation_p + b.other_adjustments_p);
    b.nbv_qualifying_m = b.nbv_qualifying_c - b.nbv_qualifying_p;

    const ctap_datastruct* last = GetLastCTAPData();
    const ctap_datastruct* first = g_CTaxCurrency.ctap_data;
    // Without result records the written-down values stay 0 and the rest of the block is still
    // worked out.
    if (last != nullptr && first != nullptr) {
        double bfL = 0, cfL = 0, bfF = 0, cfF = 0;
        SumNonPooledAssetWDV(&bfL, &cfL, last);
        // With a single CTAP the first and last are the same record, so its opening value is
        // reused instead of going through the assets twice.
        if (last->ctap_no != 1)
            SumNonPooledAssetWDV(&bfF, &cfF, first);
        else
            bfF = bfL;
        // Closing values come from the last CTAP and opening values from the first, so the pair
        // spans the whole period even when it is split.
        b.wdv_qualifying_c = PoolsCarriedForward(last) + cfL;
        b.wdv_qualifying_p = PoolsBroughtForward(first) + bfF;
        b.wdv_industrial_buildings_p = BuildingsTotal(1, 1, 11);
        b.wdv_industrial_buildings_c = BuildingsTotal(static_cast<int>(last->ctap_no), 8, 18);
    }

    // The adjustments are subtracted and the buildings added: 500 - 50 + 100 = 550.
    b.adjusted_wdv_c = b.wdv_qualifying_c - b.wdv_adjustments_c + b.wdv_industrial_buildings_c;
    b.adjusted_wdv_p = b.wdv_qualifying_p - b.wdv_adjustments_p + b.wdv_industrial_buildings_p;
    b.adjusted_wdv_m = b.adjusted_wdv_c - b.adjusted_wdv_p;
    // Qualifying book value of 650 against a written-down value of 550 is an excess of 100. If the
    // comparative excess was 60, the movement is 40.
    b.excess_c = b.nbv_qualifying_c - b.adjusted_wdv_c;
    b.excess_p = b.nbv_qualifying_p - b.adjusted_wdv_p;
    b.excess_m = b.excess_c - b.excess_p;
    // The first CTAP's rate is applied to the whole movement. Without its return record the rate
    // is 0, and so is the deferred tax.
    const CT600Struct* record = GetCT600StructForCTAP(kFirstCTAPCode);
    const double rate = record != nullptr ? record->tax_calculation.main_lines.fy1_rate : 0.0;
    // The rate is a percentage: a movement of 40 at 25 gives 10. A falling excess gives a negative
    // amount.
    b.deferred_tax = b.excess_m * rate / 100;
    *out = b;
    return true;
}

// CTAP numbers start at 1, so number 1 takes no step along the chain. A number beyond the end of
// the chain gives 0.
double GetFirstScheduleDVTradeBroughtForward(std::int32_t ctapNo) {
    CT600Struct* record = g_CTaxCurrency.ct600;
    for (std::int32_t n = 1; record != nullptr && n < ctapNo; ++n) record = record->next;
    if (record == nullptr || record->schedule_d_case_5.trade == nullptr) return 0;
    return record->schedule_d_case_5.trade->loss_brought_forward;
}

double CalculateLossesUtilised() {
    double total = 0;
    // Each CTAP of the period in turn (the return-record chain holds one record per CTAP, CTAP 1 first).
    std::int32_t ctapNo = 1;
    for (const CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr; r = r->next, ++ctapNo) {
        const double losses = r->income.a.TradingLossesBroughtForward + r->income.b.AllowableLosses +
                              r->income.b.LossesAgainstInvestmentIncome +
                              r->income.b.NonTradeDeficitsBroughtForward +
                              r->deductions_and_reliefs.NonTradeDeficits.GetVal() +
                              r->deductions_and_reliefs.TotalDeductionsAndReliefs;
        // Interest stated net of a deficit carried back from a later period, and more than that deficit: the
        // deficit and the first Schedule D case V trade's loss brought forward count as utilised too.
        const double interest = r->income.a.LoanRelationshipProfits;
        const double broughtBack = r->schedule_d_case_3.record.brought_back;
        // With interest of 500, a deficit of 200 brought back and a trade loss of 50, another 250
        // is added to the losses. With interest of 150 the deficit is not exceeded and only the
        // losses count.
        if (r->income.a.NetOfDeficitCarriedBack != 0 && kqdoubcmp(interest, 0.0) != 0 &&
            kqdoubcmp(interest, broughtBack) > 0)
            total += losses + broughtBack + GetFirstScheduleDVTradeBroughtForward(ctapNo);
        else
            total += losses;
    }
    return total;
}

double GetAccountsTaxCharge() {
    if (g_CTaxCurrency.version2 == 0) return -SumAccountRange(433, 437);
    const std::int32_t variant = g_CTaxCurrency.entry_variant;
    // The entry variant decides how far the range runs: to 449 for variants 0 and 1, to 454 for
    // the others. The minus applies to whichever sum is chosen.
    return -(variant == 0 || variant == 1 ? SumAccountRange(442, 449) : SumAccountRange(442, 454));
}

// The record's profits, tax and relief are read after both calls, so the calls must stay ahead of
// the lookup. Tax of 2500 less relief of 100 over profits of 10000 gives 0.24, returned as 24.
double CalculateEffectiveTaxRate() {
    (void)ReadDeductions(kFirstCTAPCode);  // the callers use nothing of the answers
    (void)CalculateTaxChargeable(kFirstCTAPCode);
    const CT600Struct* r = GetCT600StructForCTAP(kFirstCTAPCode);
    if (r == nullptr) return 0;
    const double p = r->deductions_and_reliefs.profits;
    const double t = r->tax_calculation.corporation_tax;
    const double m = r->deductions.MarginalReliefRingFence;
    const double rate = kqdoubcmp(p, 0.0) != 0 ? (t - m) / p : 0.0;
    return kqround(rate * 100, 2, 2);
}

// The stored block is read straight into the working one, so entered amounts such as the rollover
// relief pass through untouched while the derived fields are overwritten.
bool CalculateReconciliationOfTaxCharge() {
    TaxChargeReconciliationBlock* out = TaxChargeReconciliationOfPeriod();
    if (out == nullptr) return false;
    TaxChargeReconciliationBlock b{};
    (void)ReadStoredTaxChargeReconciliation(&b);  // a missing record leaves the stored figures at 0
    const double exchange = ExchangeRate();
    b.profit = GetNetProfit() / exchange - GetTaxDividend() / exchange;
    // A stored rate other than 0 is kept. A rate of 0 is replaced by the computed one unless
    // zero_rate is set, which lets the 0 stand.
    if (b.zero_rate == 0 && kqdoubcmp(b.rate, 0.0) == 0) b.rate = CalculateEffectiveTaxRate();
    b.profit_at_rate = b.profit * b.rate / 100;

    // With a profits record the stored excess is left as read; otherwise it is built from the
    // allowances and charges of the period's CTAPs.
    if (g_CTaxCurrency.has_profits_record == 0) {
        double allowances = 0, charges = 0;
        for (const CT600Struct* r = g_CTaxCurrency.ct600; r != nullptr; r = r->next) {
            const CT600ChargesAndAllowances& c = r->charges_and_allowances;
            allowances += c.CarsOutsideGeneralPoolCapitalAllowances + c.MachineryAndPlantLongLifeCapitalAllowances +
                          c.MachineryAndPlantOtherCapitalAllowances +
                          c.IndustrialBuildingsAndStructuresCapitalAllowances +
                          c.OtherChargesAndAllowancesCapitalAllowances;
            // The other machinery and plant charge is taken from the result record through the
            // helper, not from the return record like its neighbours.
            charges += c.CarsOutsideGeneralPoolBalancingCharges + c.MachineryAndPlantLongLifeBalancingCharges +
                       MachineryAndPlantOtherChargesOf(r) + c.IndustrialBuildingsAndStructuresBalancingCharges +
                       c.OtherChargesAndAllowancesBalancingCharges;
        }
        double depreciation = 0;
        // Without a posting master depreciation is 0. Each posting is converted and then rounded
        // before it is added, so the sum follows the rounded postings.
        if (CPostingMasterCTAX* master = g_CTaxCurrency.posting_master) {
            for (const POSTING& p : master->GetAccountGroup305())
                depreciation += BTSHFunctions::round(p.amount / exchange);
            for (const POSTING& p : master->GetAccountGroup301())
                depreciation += BTSHFunctions::round(p.amount / exchange);
        }
        depreciation = -depreciation;
        // Depreciation of 300, charges of 50 and allowances of 400 give 300 - (50 - 400) = 650.
        b.capital_allowances_excess = depreciation - (charges - allowances);
    }
    const double losses = CalculateLossesUtilised();
    // Losses reduce the taxable amount, so a positive sum of 800 is held as -800; a sum that is
    // already negative keeps its sign.
    b.losses_utilised = kqdoubcmp(losses, 0.0) > 0 ? -losses : losses;

    // The percentage as a fraction: at a rate of 25 an amount of 1000 has an effect of 250. The
    // effects are held unrounded and are rounded only inside the charge.
    const double r = b.rate / 100;
    b.effect_expenses_not_deductible = b.expenses_not_deductible * r;
    b.effect_capital_allowances_excess = b.capital_allowances_excess * r;
    b.effect_losses_utilised = b.losses_utilised * r;
    b.effect_rollover_relief = b.rollover_relief * r;
    b.effect_overseas_higher_rates = b.overseas_higher_rates * r;
    b.effect_previous_years = b.previous_years * r;
    b.effect_freeform_value_1 = b.freeform_value_1 * r;
    b.effect_freeform_value_2 = b.freeform_value_2 * r;
    // This adds the amounts themselves, not their tax effects. An adjustment line added to the
    // block has to go into this sum, the effects above and the array below.
    b.total_adjustments = b.expenses_not_deductible + b.capital_allowances_excess + b.losses_utilised +
                          b.rollover_relief + b.overseas_higher_rates + b.previous_years + b.freeform_value_1 +
                          b.freeform_value_2;
    const double effects[8] = {b.effect_expenses_not_deductible, b.effect_capital_allowances_excess,
                               b.effect_losses_utilised,         b.effect_rollover_relief,
                               b.effect_overseas_higher_rates,   b.effect_previous_years,
                               b.effect_freeform_value_1,        b.effect_freeform_value_2};
    b.current_tax_charge = CurrentTaxChargeOf(b.profit_at_rate, effects);
    b.accounts_tax_charge = GetAccountsTaxCharge() / exchange;
    *out = b;
    return true;
}
