// The additions of the loaded accounting period held on the asset records.
#include <vector>

#include "records/client/ReadAccountTotals.h"
#include "bustax/btshfunctions.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/Assets.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"

namespace {

constexpr std::uint32_t kFixedAssetAdditionsAccountGroup = 317;

// The additions of the asset in the CTAP, in whole pounds, when they count towards the register's additions. An
// individually treated asset's additions do not count in the CTAP that transfers it to its pool.
double CountedAdditions(const G_CURRENCY& client, const CCTAP& ctap, const CAsset& asset, const CAssetPeriod& period,
                        bool transferCounts) {
    // This call fills both the transfer marker and the additions, so it must come before the tests
    // below.
    AssetCTAPValues values{};
    CalculateAssetCTAPValues(&client, ctap, values, asset, period);
    if ((transferCounts && values.transferred == 'Y') || !IsFixedAssetAdditionsGroup(asset.GetGroup())) return 0.0;
    // Each asset is rounded by itself, so two additions of 100.40 contribute 200 and not 201.
    return BTSHFunctions::round(values.additions);
}

}  // namespace

// Decides by the same lists that supply the trial balance side of the additions warning, so the
// two sides cover the same accounts. On a version-2 chart the asset's group number is matched
// against account numbers in the account group; on an older chart it is matched against the groups
// of the additions list.
bool IsFixedAssetAdditionsGroup(std::uint32_t group) {
    const auto wanted = static_cast<std::int16_t>(group & 0xFFFF);
    if (g_CTaxCurrency.version2 != 0) {
        ACCOUNT_GROUP_ACCOUNTS accounts{};
        GetAccountGroupAccounts(kFixedAssetAdditionsAccountGroup, &accounts);
        for (std::uint32_t i = 0; i < accounts.count && accounts.accounts != nullptr; ++i)
            if (static_cast<std::int32_t>(accounts.accounts[i].account) == wanted) return true;
        return false;
    }
    for (const BT_ADDITIONS_ROW& row : CBusinessTaxAccounts::GetAdditionsListCTax()) {
        if (row.group == 0) break;
        if (static_cast<std::int32_t>(row.group) == wanted) return true;
    }
    return false;
}

// Adds the pools' additions to those of individually treated assets, over all CTAPs of the loaded
// period. With no account period there are no CTAPs, both loops add nothing and the result is 0.
double SumNonPooledAssetFiguresForCTAP() {
    const G_CURRENCY& client = g_CTaxCurrency;
    CCTAPCollection* ctaps = client.account_period != nullptr ? client.account_period->GetCTAPCollection() : nullptr;
    const int n = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 0;
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        client.client_ref, client.chart_code, client.period_start.GetDay(), client.period_end.GetDay(), false);
    const counted_ptr<CAssetPeriodCollection> periods = busobjects::GetAssetPeriodCollection(
        client.client_ref, client.chart_code, static_cast<std::uint32_t>(client.period_id));
    double assetSum = 0.0;
    if (assets != nullptr && periods != nullptr && ctaps != nullptr) {
        for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
            const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
            if (period == nullptr) continue;
            // A period record is tied to its asset by group and asset number together; one without
            // a matching asset is passed over.
            const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
            if (asset == nullptr) continue;
            const ctap_datastruct* result = GetCTAPDataForCTAP(6);
            // The result list is walked afresh for each asset, and the walk stops at the CTAP
            // count or the end of the list, whichever comes first. An asset held through several
            // CTAPs is looked at in each of them.
            for (int k = 0; k < n && result != nullptr; ++k, result = result->next) {
                const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(result->ctap_no));
                if (ctap == nullptr || !ctap->IsAssetInCTAP(asset->GetPurchase_date(), asset->GetDisposal_date()))
                    continue;
                // Any flag other than 'N' makes the asset excluded. It then skips the pool tests,
                // and its additions count even in a CTAP that transfers it, because the last
                // argument below becomes false.
                const bool excluded = asset->GetCAexclude_flag() != 'N';
                if (!excluded) {
                    if (asset->GetPooled_flag() == 'Y') continue;  // its additions are the pool's
                    const bool transferredIntoMergedPool = PoolsMerged(*result) && asset->GetPool_type() == 'M' &&
                                                           !asset->IsExpensiveCar() &&
                                                           period->GetTrans_to_pool() == 'Y';
                    // Counting the asset here would bring in additions that are left to the merged
                    // pool, whose figures are added further down.
                    if (transferredIntoMergedPool) continue;
                }
                assetSum += CountedAdditions(client, *ctap, *asset, *period, !excluded);
            }
        }
    }
    // The register's additions are the company's, whichever trade's table is in hand: a company with several trades
    // adds up the pools of all its trades, as the trial balance holds the additions of all of them.
    std::vector<long> trades{static_cast<long>(client.trade_no)};
    // The loaded trade is the default; for a client with multiple trades it is dropped and the
    // full list read instead, so that it is not added twice.
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(client.client_ref)) {
        trades.clear();
        for (const auto& trade : Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client.client_ref))
            trades.push_back(trade.GetMultipleTradeId());
    }
    double general = 0.0, special = 0.0, motor = 0.0;
    for (const long trade : trades)
        for (int c = 1; c <= n; ++c) {
            // One read per trade and CTAP: two trades over three CTAPs make six. The last argument
            // tells the reader whether the period has no more than one CTAP.
            const CPeriodData data =
                GetPeriodData(client.client_ref, static_cast<std::uint32_t>(client.period_id), c, trade, n <= 1);
            // The first-year and annual investment allowance additions are added to the plain
            // ones, so an amount has to sit in just one of these fields to be counted once.
            general += data.GetGp_add() + data.GetGp_add_fya() + data.GetGp_add_fya100() + data.GetGp_add_fya40() +
                       data.GetGp_add_aia();
            special += data.GetSp_add() + data.GetSp_add_fya100() + data.GetSp_add_aia();
            motor += data.GetMp_add();
        }
    // Pool figures enter unrounded, unlike the asset sum. For example, pools of 300, 1000 and 0
    // with assets of 200 give 1500.
    return motor + general + special + assetSum;
}
