/*
 * Builds the capital allowances rows and totals of one CTAP, in one summary per trade or in a
 * single summary when there are no trades. Assets with allowances of their own are added first,
 * then each trade's pools, so the column totals hold both when AddAllowanceDetails splits them
 * into the summary figures. The net amounts add up to allowances_total, which the note text reads
 * last. The trades share the result record's pools, which are reloaded for each one, and the
 * first-year flag, which stays on for later trades once set.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcCapitalAllowances.h"

#include <cstdio>
#include <sstream>

#include "bustax/btshfunctions.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/HybridRateCalculation.h"
#include "busobjects/PeriodData.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "computation/capital_allowances/AssetPoolsPeriodData.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"
#include "outputs/computation_report/calculators/CTAPWarningFlags.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/capital_allowances/AssetRecords.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

double Round(double value) { return BTSHFunctions::round(value); }
bool NonZero(double value) { return kqdoubcmp(value, 0.0) != 0; }
bool AboveZero(double value) { return kqdoubcmp(value, 0.0) > 0; }

// A balancing adjustment split into the row's charge (not below 0) or allowance (below 0, sign changed).
void SplitAdjustment(double adjustment, CapitalAllowancesPoolRow& row) {
    // An adjustment of -120 becomes a charge of 0 and an allowance of 120; exactly 0 goes to the
    // charge side.
    if (kqdoubcmp(adjustment, 0.0) >= 0) {
        row.balancing_charge = adjustment;
        row.balancing_allowance = 0;
    } else {
        row.balancing_charge = 0;
        row.balancing_allowance = -adjustment;
    }
}

// The rate as a text stream writes a double: at most six significant digits, no trailing zeros.
std::string RateText(double rate) {
    std::ostringstream out;
    out << "@ " << rate << "%";
    return out.str();
}

// An asset that takes allowances on its own: not excluded and not pooled.
bool TakesOwnAllowances(const CAsset& asset) {
    // The two flags are read differently: anything but 'N' excludes the asset, while only 'Y'
    // makes it pooled.
    return asset.GetCAexclude_flag() == 'N' && asset.GetPooled_flag() != 'Y';
}

}  // namespace

bool CapitalAllowancesPoolSummary::HasData() const {
    return asset_row_count > 0 || car_pool_present == 1 || general_pool_present == 1 || special_pool_present == 1;
}

// AddIndividualAsset passes false because it adds the carried-forward value to the column itself,
// and only when that value is above 0.
void CapitalAllowancesPoolSummary::AddToTotals(const CapitalAllowancesPoolRow& row, bool withCarriedForward) {
    column_totals[kWDVBf] += row.wdv_bf;
    column_totals[kAdditions] += row.additions;
    column_totals[kDisposals] += row.disposals;
    column_totals[kBalancingCharges] += row.balancing_charge;
    column_totals[kBalancingAllowances] += row.balancing_allowance;
    column_totals[kCapitalAllowances] += row.capital_allowances;
    if (withCarriedForward) column_totals[kWDVCf] += row.wdv_cf;
}

void CorpTaxCalcCapitalAllowances::Calculate() {
    allowances_total = 0;
    additions_checked_ = false;
    single_trade_summary = CapitalAllowancesPoolSummary{};
    trade_summaries.clear();
    AddIndividualAssets();
    if (trades != nullptr && !trades->empty()) {
        const long ctapStart = ctap != nullptr ? ctap->GetStartDate() : 0;
        for (const Trade& trade : *trades) {
            // An end date of 0 means the trade is still running. For a CTAP that starts on day
            // 1000, a trade that ended on day 1000 is passed over and one that ended on day 1001
            // is kept.
            if (trade.GetEndDate() != 0 && trade.GetEndDate() <= ctapStart) continue;
            FillPoolSummary(GetTradeSummary(static_cast<int>(trade.GetMultipleTradeId())));
        }
    } else {
        FillPoolSummary(single_trade_summary);
    }
    SetNoteText();
}

bool CapitalAllowancesPoolSummary::NetAllowancesCarryTotal() const {
    // Balancing allowances of 300 with capital allowances of 700 give true; a balancing charge, or
    // either allowance at 0, gives false.
    return kqdoubcmp(GetBalancingAllowances(), 0.0) != 0 && kqdoubcmp(GetCapitalAllowances(), 0.0) != 0 &&
           kqdoubcmp(GetBalancingCharges(), 0.0) == 0;
}

bool CorpTaxCalcCapitalAllowances::HasAllowances() const {
    // A row or a pool is enough for true, even when the allowances themselves come to 0.
    if (single_trade_summary.HasData()) return true;
    for (const auto& [id, summary] : trade_summaries)
        if (summary.HasData()) return true;
    return false;
}

const CapitalAllowancesPoolSummary* CorpTaxCalcCapitalAllowances::FindTradeSummary(int tradeId) const {
    // Looks up without creating an entry, unlike GetTradeSummary. The pointer leads into the map,
    // so it must not be kept across another Calculate, which clears the map.
    const auto found = trade_summaries.find(tradeId);
    return found != trade_summaries.end() ? &found->second : nullptr;
}

CapitalAllowancesPoolSummary& CorpTaxCalcCapitalAllowances::GetTradeSummary(int tradeId) {
    // Trade 0, or a number that is not in the trades list, falls through to the single summary, so
    // the caller gets a usable reference in every case.
    if (tradeId != 0 && trades != nullptr) {
        for (const Trade& trade : *trades) {
            if (trade.GetMultipleTradeId() != tradeId) continue;
            // The entry is created on first use and found again afterwards. This is how a trade's
            // asset rows and its pool rows end up in the same summary.
            CapitalAllowancesPoolSummary& summary = trade_summaries[tradeId];
            summary.trade_number = tradeId;
            return summary;
        }
    }
    return single_trade_summary;
}

void CorpTaxCalcCapitalAllowances::AddIndividualAssets() {
    if (client_record == nullptr || ctap == nullptr) return;
    const counted_ptr<CAssetCollection> assets =
        busobjects::GetAssetCollection(client_record->client_ref, client_record->chart_code,
                                       client_record->period_start.GetDay(), client_record->period_end.GetDay(), false);
    const counted_ptr<CAssetPeriodCollection> periods = busobjects::GetAssetPeriodCollection(
        client_record->client_ref, client_record->chart_code, static_cast<std::uint32_t>(client_record->period_id));
    if (assets == nullptr || periods == nullptr) return;
    // The loop runs over the period records, not the assets, so an asset without a record for this
    // period gets no row. Each asset is found by its group and number together.
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
        if (period == nullptr) continue;
        const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
        if (asset == nullptr) continue;
        if (ctap->IsAssetInCTAP(asset->GetPurchase_date(), asset->GetDisposal_date()) && TakesOwnAllowances(*asset))
            AddIndividualAsset(*asset, *period);
    }
}

void CorpTaxCalcCapitalAllowances::AddIndividualAsset(const CAsset& asset, const CAssetPeriod& period) {
    const ctap_datastruct* result = ctap->GetCTAXResult();
    if (result == nullptr) return;
    CopyAssetToAssetRecord(asset);
    CopyAssetPeriodToAssetRecord(period);
    // Into the pool in an earlier CTAP: no row of its own.
    if (period.GetTrans_to_pool() == 'Y' && period.GetTrans_ctap() + 1 < static_cast<std::int32_t>(result->ctap_no))
        return;
    const bool merged = (result->general_pool != nullptr && result->general_pool->mergeassets != 0) ||
                        (result->motor_pool != nullptr && result->motor_pool->mergeassets != 0);
    // Once either pool is marked as merged, an asset of pool type 'M' that has gone to the pool is
    // left to the pool and gets no row, unless it is an expensive car.
    if (merged && asset.GetPool_type() == 'M' && !asset.IsExpensiveCar() && period.GetTrans_to_pool() == 'Y') return;
    CapitalAllowancesPoolSummary& summary = GetTradeSummary(
        static_cast<int>(MultipleTradesHelper::GetAssetTrade(client_record->client_ref, asset.GetMultipleTradeID())));

    // The count is compared before and after the calculation. If it moved, the first-year flag
    // goes on, and that flag is what lets AddAllowanceDetails list first-year items later. This
    // happens even when the asset turns out to have no row.
    const std::int32_t itemsBefore = fya_item_count;
    AssetCTAPValues values{};
    CalculateAssetCTAPValues(client_record, *ctap, values, asset, period);
    if (fya_item_count != itemsBefore) first_year_allowance_flag = 1;

    CapitalAllowancesPoolRow row;
    row.name = asset.GetDesc1();
    row.wdv_bf = Round(values.wdv_bf);
    row.additions = Round(values.additions);
    row.disposals = Round(values.disposals);
    // Tested on the rounded figures and before the transfer changes them, so an asset whose value
    // brought forward, additions and disposals all round to 0 is dropped, while one whose
    // additions and disposals cancel is kept.
    const bool counts = NonZero(row.wdv_bf) || NonZero(row.additions) || NonZero(row.disposals);
    if (counts) ++summary.asset_row_count;

    const bool transferred = values.transferred == 'Y';
    if (transferred) {
        // For an asset moved to a pool, the disposals are taken off the additions: 5,000 and 2,000
        // show as additions of 3,000 and no disposals. It gets no capital allowances in its own
        // row.
        row.additions -= row.disposals;
        row.disposals = 0;
    } else {
        if (AboveZero(values.wda)) row.capital_allowances = values.wda;
        if (AboveZero(values.aia)) row.capital_allowances += values.aia;
        row.capital_allowances = Round(row.capital_allowances);
    }
    // A disposed asset ends in a balancing charge or allowance and carries nothing forward. Only
    // an asset neither disposed of nor transferred has a value to carry forward, and that is
    // worked out from the separately rounded figures.
    if (values.disposed != 0) {
        if (values.balancing > 0) row.balancing_charge = Round(values.balancing);
        else if (values.balancing < 0) row.balancing_allowance = Round(-values.balancing);
    } else if (!transferred) {
        row.wdv_cf = CCapitalAllowancesShared::CalculateWDVCarriedForward(
            Round(values.wdv_bf), Round(values.additions), Round(values.disposals), 0.0, Round(values.wda),
            Round(values.aia));
    }
    if (!counts) return;
    summary.AddToTotals(row, false);
    if (AboveZero(row.wdv_cf)) summary.column_totals[CapitalAllowancesPoolSummary::kWDVCf] += row.wdv_cf;
    summary.asset_rows.push_back(row);
}

void CorpTaxCalcCapitalAllowances::SetNoteText() {
    // allowances_total is complete only after the last summary is filled, so this has to stay the
    // final step of Calculate.
    if (allowances_total == 0.0) {
        note_text = kNoAllowancesNote;
        return;
    }
    note_text.clear();
    if (client_record == nullptr) return;
    switch (client_record->ca_basis) {
    case 2:
    case 3:
        note_text = "\nThis trading period falls within the transition period to current year\n"
                    "tax rules but it is not the last account in the period so no capital allowances\n"
                    "are shown.  The capital allowances for the transition period will appear\n"
                    "on the report for the last account in the transition period.\n";
        break;
    case 4: {
        const G_CURRENCY& current = g_CTaxCurrency;
        CHybridRateCalculation hybrid;
        hybrid.Initialise(current.period_start.GetDay(), current.period_end.GetDay(), 0, current.business_type);
        char rate[32];
        // The rate is a fraction, so 0.75 is written as "75.00" and the sentences below add the
        // percent sign. The dates and business type come from g_CTaxCurrency, not from
        // client_record.
        std::snprintf(rate, sizeof rate, "%.2lf", hybrid.CalculateHybridRate() * 100.0);
        // For a kind other than 1, 2 or 3 the note stays empty.
        const std::int32_t kind = g_PeriodData.transitional_basis_kind;
        if (kind == 1 || kind == 2) {
            note_text = std::string("\nThis is the last trading period in the transitional basis period;\n") +
                        "capital allowances have been set to " + rate + "% regardless of\n" +
                        "trading period length.\n";
        } else if (kind == 3) {
            note_text = std::string("\nThis is the transitional basis period.  The capital allowances shown\n") +
                        "are made up of " + rate + "% for FY 1997 and a pro-rata for the remainder of\n" +
                        "of the trading period.\n";
        }
        break;
    }
    default:
        break;
    }
}

void CorpTaxCalcCapitalAllowances::FillPoolSummary(CapitalAllowancesPoolSummary& summary) {
    // Has to run before the two restricted amounts, because hundred_percent_total, which they are
    // given, is set inside this call by AddAllowanceDetails.
    AddPoolRows(summary);
    if (client_record == nullptr || ctap == nullptr) return;
    const auto restricted = [&](int kind) {
        return CCapitalAllowancesShared::GetRestrictedAllowance(
            kind, client_record->client_ref, client_record->chart_code, ctap->GetStartDate(), ctap->GetEndDate(),
            static_cast<std::uint32_t>(client_record->period_id), summary.hundred_percent_total);
    };
    summary.enterprise_zone_amount = restricted(CCapitalAllowancesShared::kKindEnterpriseZones);
    summary.zero_emission_goods_vehicles_amount = restricted(CCapitalAllowancesShared::kKindZeroEmissionsGoodsVehicles);
}

void CorpTaxCalcCapitalAllowances::AddPoolRows(CapitalAllowancesPoolSummary& summary) {
    if (client_record == nullptr || ctap == nullptr) return;
    ctap_datastruct* result = ctap->GetCTAXResult();
    if (result == nullptr || result->general_pool == nullptr || result->motor_pool == nullptr ||
        result->special_pool == nullptr)
        return;
    // Changes the caller's client record, which still holds this trade number after the call.
    client_record->trade_no = static_cast<std::uint32_t>(summary.trade_number);
    const CCTAPCollection* ctaps =
        client_record->account_period != nullptr ? client_record->account_period->GetCTAPCollection() : nullptr;
    // A missing collection counts as a single CTAP.
    const bool oneCTAP = ctaps == nullptr || ctaps->GetNumberOfCTAPs() <= 1;
    const CPeriodData data =
        GetPeriodData(client_record->client_ref, static_cast<std::uint32_t>(client_record->period_id),
                      static_cast<int>(ctap->GetCTAPNo()), summary.trade_number, oneCTAP);
    // Overwrites the result record's pools with those of this trade. The figures must therefore be
    // copied into the summary before the next trade is loaded, and the references taken below show
    // this trade only.
    LoadScreenPoolsFromPeriodData(data, result);
    result->general_pool->last_yr = static_cast<std::uint8_t>(data.GetGp_last_yr());
    result->special_pool->last_yr = static_cast<std::uint8_t>(data.GetSp_last_yr());
    // The pools of a trade that has ceased by the CTAP's end are closed with balancing adjustments, none carried on.
    if (MultipleTradesHelper::TradeCeasedBy(client_record->client_ref, summary.trade_number, ctap->GetEndDate()))
        for (ap_data* pool : {result->general_pool, result->motor_pool, result->special_pool}) pool->last_yr = 1;

    ap_data& general = *result->general_pool;
    ap_data& motor = *result->motor_pool;
    ap_data& special = *result->special_pool;
    // Without this flag no pool rows are made, but the details below are still worked out from the
    // asset rows already in the totals.
    if (data.GetPflag() == 'Y') {
        if (NonZero(motor.wdv_bf) || NonZero(motor.add) || NonZero(motor.disp)) {
            CapitalAllowancesPoolRow& car = summary.car_pool;
            car.wdv_bf = motor.wdv_bf;
            car.additions = motor.add;
            car.disposals = motor.disp;
            SplitAdjustment(motor.bchg, car);
            car.capital_allowances = motor.wda;
            car.wdv_cf = motor.wdvcf;
            summary.AddToTotals(car);
            summary.car_pool_present = 1;
        }
        // The car row above has already copied its figures, so it shows the motor pool as loaded.
        // The general and special rows below read the pools after this call.
        if (trades != nullptr && !trades->empty()) CarryForwardPools(&general, &motor, &special);

        CapitalAllowancesPoolRow& main = summary.general_pool;
        main.wdv_bf = general.wdv_bf + motor.wdv_bf;
        main.additions = general.add + motor.add + general.add_fya + general.add_fya40 + general.add_fya100 +
                         general.add_aia;
        main.disposals = general.disp + motor.disp;
        // All the general pool's allowances other than the writing-down allowance. With 180 of
        // writing-down allowance and 500 here, the row shows 680 and the flag records that the
        // figure is not writing-down allowance alone.
        const double others =
            general.fya + general.fya40 + general.fya100 + general.aia + general.write_off_small_pool_value;
        main.capital_allowances = general.wda + others;
        main.wdv_cf = general.wdvcf;
        if (others > 0) summary.general_pool_other_allowances = 1;
        SplitAdjustment(general.bchg + motor.bchg, main);
        summary.AddToTotals(main);
        if (NonZero(main.wdv_bf) || NonZero(main.additions) || NonZero(main.disposals))
            summary.general_pool_present = 1;

        // The special rate row depends on the end of the whole account period, not of the CTAP.
        // Without an account period there is no such row.
        if (client_record->account_period != nullptr &&
            client_record->account_period->GetEndDate() >= CDatesDEvu::CA2008LTDStartDate) {
            CapitalAllowancesPoolRow& sp = summary.special_pool;
            sp.wdv_bf = special.wdv_bf;
            sp.additions = special.add + special.add_fya100 + special.add_aia;
            sp.disposals = special.disp;
            SplitAdjustment(special.bchg, sp);
            const double spOthers = special.write_off_small_pool_value + special.fya100 + special.aia;
            sp.capital_allowances = special.wda + spOthers;
            if (spOthers > 0) summary.special_pool_other_allowances = 1;
            sp.wdv_cf = special.wdvcf;
            summary.AddToTotals(sp);
            // Here a figure must be above 0 for the pool to count as present, while for the
            // general pool any non-zero figure will do.
            if (AboveZero(sp.wdv_bf) || AboveZero(sp.additions) || AboveZero(sp.disposals))
                summary.special_pool_present = 1;
        }
    }
    // Must come after the AddToTotals calls, since it starts from the column totals.
    allowances_total += AddAllowanceDetails(summary);
    CheckAdditionsAgainstTrialBalance();
}

void CorpTaxCalcCapitalAllowances::CheckAdditionsAgainstTrialBalance() {
    if (warning_flags == nullptr || client_record == nullptr || additions_checked_) return;
    // Set before the check, so that several trades lead to one check per Calculate. The warning is
    // only switched on here; switching it off is left to CTAPWarningFlags::Clear.
    additions_checked_ = true;
    if (AdditionsDisagreeWithTrialBalance(*client_record)) warning_flags->flags[3] = 1;
}

void CorpTaxCalcCapitalAllowances::AddItemsScrapped(CapitalAllowancesPoolSummary& summary,
                                                     const CAssetCollection* assets,
                                                     const CAssetPeriodCollection* periods) const {
    // Only the two collections are tested here. The client record, the CTAP and its result record
    // must exist, which AddAllowanceDetails makes sure of before the call.
    if (assets == nullptr || periods == nullptr) return;
    const ctap_datastruct* result = ctap->GetCTAXResult();
    // Scrapped: an asset of the trade taking its own allowances, disposed of in the CTAP for nothing and not
    // transferred into a pool. The counting and the listing apply the same tests.
    const auto scrapped = [&](const CAssetPeriod& period, const CAsset& asset) {
        return static_cast<std::int32_t>(MultipleTradesHelper::GetAssetTrade(client_record->client_ref,
                                                                              asset.GetMultipleTradeID())) ==
                   summary.trade_number &&
               TakesOwnAllowances(asset) && in_period(asset.GetDisposal_date(), result) &&
               asset.GetDisposal_value() == 0.0 && period.GetTrans_to_pool() != 'Y';
    };
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
        if (period == nullptr) continue;
        const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
        if (asset != nullptr && scrapped(*period, *asset)) summary.items_scrapped.push_back(asset->GetDesc1());
    }
}

double CorpTaxCalcCapitalAllowances::AddHundredPercentAssets(const CAssetCollection* assets,
                                                             const CAssetPeriodCollection* periods,
                                                             CapitalAllowancesPoolSummary& summary) {
    if (assets == nullptr || periods == nullptr) return 0.0;
    const bool environAllowance =
        client_record->account_period != nullptr && client_record->account_period->QualifiesForEnvironAllow();
    double total = 0.0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (asset == nullptr ||
            static_cast<std::int32_t>(MultipleTradesHelper::GetAssetTrade(client_record->client_ref,
                                                                          asset->GetMultipleTradeID())) !=
                summary.trade_number ||
            asset->GetCAexclude_flag() != 'N')
            continue;
        // The flag is changed on the asset itself so that both the rate lookup and the asset
        // calculation see it, then put back at the end of the pass. An early exit added between
        // these two points must restore it too, or the change would stay on the asset.
        const char savedFlag = asset->GetFYA100Flag();
        if (asset->GetEnvironFriendFlag() == 'Y' && environAllowance) asset->SetFYA100Flag('Y');
        const double rate = FirstYearAllowanceRate().GetRateForClientAndDate(
            asset->GetPurchase_date(), asset->GetPool_type(), asset->GetGroup(), asset->GetNoFYAFlag(),
            asset->GetFYA100Flag(), asset->GetAdditionalFlags());
        // Any non-zero rate is accepted, not just 100%, but only for an asset bought in this CTAP.
        if (ctap->IsInPeriod(asset->GetPurchase_date()) && NonZero(rate)) {
            const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(asset->GetGroup(), asset->GetAssetNo());
            AssetCTAPValues values{};
            if (period != nullptr && asset->GetPooled_flag() != 'Y')
                CalculateAssetCTAPValues(client_record, *ctap, values, *asset, *period);
            // Expenditure that took the annual investment allowance is left out: a price of 30,000
            // with 10,000 of that allowance leaves 20,000.
            const double expenditure = Round(asset->GetPrice() - values.aia);
            if (values.disposed == 0 && expenditure > 0) {
                HundredPercentAllowanceItem item;
                item.description = asset->GetDesc1();
                item.expenditure = expenditure;
                item.allowance = Round(values.wda);
                item.rate_text = RateText(rate);
                // The star marks an allowance below the full rate. For 20,000 at 100%, an
                // allowance of 15,000 is starred and one of 20,000 is not.
                item.marker = Round(expenditure * rate / 100.0) > item.allowance ? "*" : "";
                const std::uint32_t flags = asset->GetAdditionalFlags();
                // The first bit wins, so an asset with both bits set is listed as an electric
                // charge point.
                item.kind = (flags & 0x40) != 0   ? HundredPercentAllowanceItem::kElectricChargePoint
                            : (flags & 0x80) != 0 ? HundredPercentAllowanceItem::kResearchAndDevelopment
                                                  : HundredPercentAllowanceItem::kFirstYear;
                total += item.allowance;
                summary.hundred_percent_items.push_back(std::move(item));
            }
        }
        asset->SetFYA100Flag(savedFlag);
    }
    return total;
}

double CorpTaxCalcCapitalAllowances::AddAllowanceDetails(CapitalAllowancesPoolSummary& summary) {
    using S = CapitalAllowancesPoolSummary;
    double charges = summary.column_totals[S::kBalancingCharges];
    const double balancingAllowances = summary.column_totals[S::kBalancingAllowances];
    // This local is whittled down below: each part with a figure of its own is taken off, and what
    // remains is the writing-down figure. The column totals themselves are not changed.
    double allowances = summary.column_totals[S::kCapitalAllowances];
    summary.items_scrapped.clear();
    summary.hundred_percent_items.clear();
    const ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (client_record == nullptr || result == nullptr || result->general_pool == nullptr ||
        result->special_pool == nullptr)
        return 0.0;
    const ap_data& general = *result->general_pool;
    const ap_data& special = *result->special_pool;

    const counted_ptr<CAssetCollection> assets =
        busobjects::GetAssetCollection(client_record->client_ref, client_record->chart_code,
                                       client_record->period_start.GetDay(), client_record->period_end.GetDay(), false);
    const counted_ptr<CAssetPeriodCollection> periods = busobjects::GetAssetPeriodCollection(
        client_record->client_ref, client_record->chart_code, static_cast<std::uint32_t>(client_record->period_id));
    AddItemsScrapped(summary, assets.get(), periods.get());

    // The pools can switch the flag on even when no single asset did. Amounts that round to 0 do
    // not count.
    if (Round(general.fya) > 0 || Round(general.fya40) > 0 || Round(general.fya100) > 0 || Round(special.fya100) > 0)
        first_year_allowance_flag = 1;

    double itemsTotal = 0.0;
    if (first_year_allowance_flag != 0) {
        itemsTotal = AddHundredPercentAssets(assets.get(), periods.get(), summary);
        struct PoolItem {
            const char* description;
            const char* rate;
            double qualifying;
            double allowance;
            double factor;
        };
        const PoolItem pools[] = {
            {"General pool", "@ 50%", general.add_fya, general.fya, 0.5},
            {"General pool", "@ 40%", general.add_fya40, general.fya40, 0.4},
            {"General pool", "@ 100%", general.add_fya100, general.fya100, 1.0},
            {"Special pool", "@ 100%", special.add_fya100, special.fya100, 1.0},
        };
        for (const PoolItem& p : pools) {
            // A pool is listed only when its allowance rounds to more than 0, so qualifying
            // additions without a claim make no item.
            if (!(Round(p.allowance) > 0)) continue;
            HundredPercentAllowanceItem item;
            item.description = p.description;
            item.expenditure = Round(p.qualifying);
            item.allowance = Round(p.allowance);
            item.rate_text = p.rate;
            // For 20,000 of additions at 40% the full allowance is 8,000, so 6,000 is starred and
            // 8,000 is not.
            item.marker = Round(p.qualifying * p.factor) > p.allowance ? "*" : "";
            // Adds the rounded allowance, so the total agrees with the items as listed.
            itemsTotal += item.allowance;
            summary.hundred_percent_items.push_back(std::move(item));
        }
        summary.hundred_percent_total = itemsTotal;
    }

    SetHybridRateTexts(g_CTaxCurrency.business_type, summary);

    const double writeOffs = general.write_off_small_pool_value + special.write_off_small_pool_value;
    // With no figure at all the trade adds 0 and its summary figures are left untouched.
    if (!(NonZero(charges) || NonZero(balancingAllowances) || NonZero(itemsTotal) || NonZero(allowances) ||
          AboveZero(writeOffs)))
        return 0.0;
    double net = 0.0;
    // Each amount goes to three places at once: this trade's net, this trade's figure and the
    // total over all trades. Storing a figure any other way would let them drift apart.
    const auto store = [&](int figure, double amount) {
        net += amount;
        summary.summary_figures[figure] = amount;
        summary_totals[figure] += amount;
    };
    // The charge is stored with its sign changed because it reduces the net: a charge of 500 goes
    // in as -500.
    if (Round(charges) != 0) {
        charges = -charges;
        store(S::kBalancingChargeFigure, charges);
    }
    if (Round(balancingAllowances) != 0) store(S::kBalancingAllowanceFigure, balancingAllowances);
    if (NonZero(itemsTotal)) {
        store(S::kHundredPercentFigure, itemsTotal);
        allowances -= itemsTotal;
    }
    if (AboveZero(special.wda)) allowances -= special.wda;
    const double aia = general.aia + special.aia +
                       CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(
                           client_record, static_cast<int>(result->ctap_no),
                           static_cast<std::uint32_t>(summary.trade_number));
    // Of 10,000 in capital allowances, 3,000 of listed items, 600 of special rate allowance, 400
    // of write-offs and 2,000 of annual investment allowance leave 4,000 for the writing-down
    // figure. Stored separately, the five add up to 10,000 again, so nothing is counted twice.
    allowances = allowances - writeOffs - aia;
    if (NonZero(allowances)) store(S::kWritingDownFigure, allowances);
    if (NonZero(aia)) store(S::kAnnualInvestmentFigure, aia);
    if (NonZero(special.wda)) store(S::kSpecialRateWritingDownFigure, special.wda);
    if (AboveZero(writeOffs)) store(S::kSmallPoolWriteOffFigure, writeOffs);
    summary.net_allowances = net;
    // Runs on over the trades, while the returned net is what AddPoolRows adds to
    // allowances_total.
    summary_total += net;
    return net;
}

void CorpTaxCalcCapitalAllowances::SetHybridRateTexts(std::int32_t businessType,
                                                      CapitalAllowancesPoolSummary& summary) {
    const ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (client_record == nullptr || result == nullptr || result->general_pool == nullptr ||
        result->special_pool == nullptr)
        return;
    const double amount = result->motor_wda + result->wda;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    const auto period = static_cast<std::uint32_t>(client_record->period_id);
    // Each entry ties a rate change and a pool type to that pool's allowance and to the text it
    // fills, so the four values of an entry must be changed together.
    struct Pool {
        int rateChange;
        int poolType;
        double poolWDA;
        std::string* text;
    } pools[] = {{0, 1, result->general_pool->wda, &summary.hybrid_rate_text1},
                 {2, 3, result->special_pool->wda, &summary.hybrid_rate_text2}};
    for (const Pool& pool : pools) {
        // The hybrid rate applies when the pool has an allowance and its rate changes inside the CTAP.
        if (!CCapitalAllowancesShared::GetHasWDAAndStraddlesRateChangeDate(
                pool.poolType, pool.rateChange, client_record->client_ref, client_record->chart_code, period,
                businessType, amount, start, end, pool.poolWDA))
            continue;
        *pool.text = ReportStringGenerator::GenerateHybridRateCalculation(start, end, pool.poolType, amount,
                                                                          pool.rateChange, businessType);
    }
}
