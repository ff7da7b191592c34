// The sections of the capital allowances report after its table: the items scrapped, the 100% allowances with the
// special allowances among them, the hybrid rate calculation and the summary.
#include <iterator>
#include <string>

#include "bustax/btshfunctions.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"

namespace {

// The 100% section: description, cost, rate, allowance, restriction marker.
constexpr RP_COLUMN_ROW kHundredPercentRows[] = {
    {1000, 40, 1, 10, 10, 1, 4, 64}, {1001, 12, 1, 10, 10, 2, 4, 1}, {1002, 7, 2, 10, 10, 1, 4, 0},
    {1003, 12, 1, 10, 10, 2, 4, 1},  {1004, 1, 1, 10, 10, 1, 4, 0},  {},
};

// The special allowances the 100% total may include, in the order their lines are printed.
struct SpecialAllowanceKind {
    int kind;
    const char* label;
};
constexpr SpecialAllowanceKind kSpecialKinds[] = {
    {CCapitalAllowancesShared::kKindEnterpriseZones, "@Enterprise zones"},
    {CCapitalAllowancesShared::kKindZeroEmissionsGoodsVehicles, "@Zero emissions goods vehicles"},
    {CCapitalAllowancesShared::kKindZeroEmissionsCars, "@Zero emissions cars"},
    {CCapitalAllowancesShared::kKindElectricChargePoints, "@Electric charge-point allowance"},
    {CCapitalAllowancesShared::kKindResearchAndDevelopment, "@Research and Development allowance"},
};

constexpr int kGeneralPoolType = 1;
constexpr int kSpecialRatePoolType = 3;

double Round(double value) { return BTSHFunctions::round(value); }

void Rule(int column, int kind) {
    rp_gotocolumn(column);
    rp_printIBM(kind, -1, 1);
}

bool CountsForAllowances(const CAsset& asset) {
    return asset.GetCAexclude_flag() == 'N' && asset.GetPooled_flag() != 'Y';
}

void PrintItemsScrapped(const CAssetCollection* assets, const CAssetPeriodCollection* periods) {
    const CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    const ctap_datastruct* ctap = &g_CurrentCTAPData;
    auto scrapped = [&](const CAsset& asset) {
        return CountsForAllowances(asset) && in_period(asset.GetDisposal_date(), ctap) &&
               asset.GetDisposal_value() == 0.0;
    };
    int count = 0;
    if (assets != nullptr && periods != nullptr) {
        for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
            const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
            if (period == nullptr) continue;
            const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
            if (asset != nullptr && scrapped(*asset) && period->GetTrans_to_pool() != 'Y') ++count;
        }
    }
    if (count > 0) {
        rp_selectset(s.text_set);
        rp_print("%aITEMS SCRAPPED%a\n\n", 2, 0);
        rp_selectset(s.pool_set);
        // Every asset sold for nothing is listed, whether or not it went into a pool.
        for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
            const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
            if (period == nullptr) continue;
            const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
            if (asset == nullptr || !scrapped(*asset)) continue;
            rp_selectset(s.text_set);
            rp_print(" %s\n", asset->GetDesc1().c_str());
            rp_selectset(s.pool_set);
        }
    }
    rp_print("\n\n\n");
}

// The running totals of the 100% section.
struct HundredPercent {
    double total_cost = 0.0;
    double total_100 = 0.0;
    bool restricted = false;
};

// The 100% lines of the individually treated assets bought in the CTAP.
void PrintHundredPercentAssets(const G_CURRENCY& client, const CAssetCollection* assets,
                               const CAssetPeriodCollection* periods, HundredPercent* section) {
    const CCTAPCollection* ctaps =
        client.account_period != nullptr ? client.account_period->GetCTAPCollection() : nullptr;
    const CCTAP* ctap = ctaps != nullptr ? ctaps->Get(static_cast<CTAPNo>(g_CurrentCTAPData.ctap_no)) : nullptr;
    if (assets == nullptr || periods == nullptr || ctap == nullptr) return;
    const bool environAllowance = client.account_period->QualifiesForEnvironAllow();
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (asset == nullptr || asset->GetCAexclude_flag() != 'N') continue;
        const char savedFlag = asset->GetFYA100Flag();
        if (asset->GetEnvironFriendFlag() == 'Y' && environAllowance) asset->SetFYA100Flag('Y');
        const double rate = FirstYearAllowanceRate().GetRateForClientAndDate(
            asset->GetPurchase_date(), asset->GetPool_type(), asset->GetGroup(), asset->GetNoFYAFlag(),
            asset->GetFYA100Flag(), asset->GetAdditionalFlags());
        if (ctap->IsInPeriod(asset->GetPurchase_date()) && kqdoubcmp(rate, 0) != 0) {
            const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(asset->GetGroup(), asset->GetAssetNo());
            if (period != nullptr && asset->GetPooled_flag() != 'Y') {
                AssetCTAPValues values{};
                CalculateAssetCTAPValues(&client, *ctap, values, *asset, *period);
                double cost = 0.0;
                if (kqdoubcmp(asset->GetInitial_wdv(), 0) > 0) cost = Round(asset->GetInitial_wdv() - values.aia);
                else if (kqdoubcmp(asset->GetPrice(), 0) > 0) cost = Round(asset->GetPrice() - values.aia);
                if (values.disposed == 0 && cost > 0) {
                    const double allowance = Round(values.wda);
                    const bool restricted = Round(cost * rate / 100.0) > allowance;
                    if (restricted) section->restricted = true;
                    rp_print("@%s@%ulf@%@ %.0lf%%@%ulf@%s\n", 1000, TableAssetName(asset->GetDesc1()).c_str(), 1001,
                             cost, kSectionLineSpec, 1002, rate, 1003, allowance, kSectionLineSpec, 1004,
                             restricted ? "*" : "");
                    section->total_cost += cost;
                    section->total_100 += allowance;
                }
            }
        }
        asset->SetFYA100Flag(savedFlag);
    }
}

// One pool's line of the 100% section, when its rounded allowance is above 0.
void PrintHundredPercentPool(const char* format, double allowance, double cost, double factor,
                             HundredPercent* section) {
    if (!(Round(allowance) > 0)) return;
    const bool restricted = Round(cost * factor) > allowance;
    if (restricted) section->restricted = true;
    rp_print(format, 1000, 1001, Round(cost), kSectionLineSpec, 1002, 1003, Round(allowance), kSectionLineSpec, 1004,
             restricted ? "*" : "");
    section->total_cost += Round(cost);
    section->total_100 += Round(allowance);
}

double PrintHundredPercentSection(const G_CURRENCY& client, const CAssetCollection* assets,
                                  const CAssetPeriodCollection* periods) {
    const CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    const ap_data& general = *g_CurrentCTAPData.general_pool;
    const ap_data& special = *g_CurrentCTAPData.special_pool;
    HundredPercent section;
    rp_selectset(s.text_set);
    rp_print("%a100%% ALLOWANCES%a\n\n", 2, 0);
    rp_print("Capital allowances include the following 100%% allowances:\n\n");
    const std::uint16_t hundredSet = rp_columnset(0, kHundredPercentRows, 0, 0, 2);
    rp_selectset(hundredSet);
    PrintHundredPercentAssets(client, assets, periods, &section);
    PrintHundredPercentPool("@General pool@%ulf@%@  50%%@%ulf@%s\n", general.fya, general.add_fya, 0.5, &section);
    PrintHundredPercentPool("@General pool@%ulf@%@  40%%@%ulf@%s\n", general.fya40, general.add_fya40, 0.4, &section);
    PrintHundredPercentPool("@General pool@%ulf@%@  100%%@%ulf@%s\n", general.fya100, general.add_fya100, 1.0,
                            &section);
    PrintHundredPercentPool("@Special pool@%ulf@%@  100%%@%ulf@%s\n", special.fya100, special.add_fya100, 1.0,
                            &section);

    double amounts[std::size(kSpecialKinds)] = {};
    bool flags[std::size(kSpecialKinds)] = {};
    bool anyKind = false;
    for (std::size_t k = 0; k < std::size(kSpecialKinds); ++k) {
        amounts[k] = CCapitalAllowancesShared::GetRestrictedAllowance(
            kSpecialKinds[k].kind, client.client_ref, client.chart_code, g_CurrentCTAPData.ctap_start.GetDay(),
            g_CurrentCTAPData.ctap_end.GetDay(), static_cast<std::uint32_t>(client.period_id), section.total_100);
        flags[k] = kqdoubcmp(amounts[k], 0) > 0;
        anyKind = anyKind || flags[k];
    }
    const auto flagOf = [&](int kind) {
        for (std::size_t k = 0; k < std::size(kSpecialKinds); ++k)
            if (kSpecialKinds[k].kind == kind) return flags[k];
        return false;
    };
    const bool enterpriseZones = flagOf(CCapitalAllowancesShared::kKindEnterpriseZones);
    const bool goodsVehicles = flagOf(CCapitalAllowancesShared::kKindZeroEmissionsGoodsVehicles);
    const bool chargePoints = flagOf(CCapitalAllowancesShared::kKindElectricChargePoints);
    if (fya_item_count > 1 || anyKind) {
        Rule(1003, 1);
        rp_print("\n");
        rp_print("@%s", 1000,
                 CCapitalAllowancesShared::BuildTotalFirstYearAllowanceDescription(section.restricted, enterpriseZones,
                                                                                   goodsVehicles, chargePoints)
                     .c_str());
        rp_print("@%ulf\n", 1003, section.total_100, kSectionLineSpec);
        Rule(1003, fya_item_count > 2 || enterpriseZones || goodsVehicles || chargePoints ? 2 : 1);
        rp_print("\n");
        bool done = false;
        for (std::size_t k = 0; k < std::size(kSpecialKinds); ++k)
            PrintFirstYearAllowanceIncludeLine(kSpecialKinds[k].label, flags[k], &done, section.restricted, amounts[k]);
        Rule(1003, 1);
        rp_print("\n");
    }
    rp_lines(1);
    if (section.restricted) {
        rp_selectset(s.text_set);
        rp_print(" * allowance has been restricted\n\n");
    }
    return section.total_100;
}

// The summary of allowances and charges: the net allowances.
double PrintSummary(const G_CURRENCY& client, double total100) {
    const CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    const ap_data& general = *g_CurrentCTAPData.general_pool;
    const ap_data& special = *g_CurrentCTAPData.special_pool;
    int present = 0;
    for (double figure : {bcharge_total, ballow_total, total100, wda_total})
        if (kqdoubcmp(figure, 0) != 0) ++present;
    if (general.write_off_small_pool_value + special.write_off_small_pool_value > 0) ++present;
    rp_selectset(s.summary_set);
    if (present == 0) return 0.0;

    double net = 0.0;
    rp_print("@%aSUMMARY%a\n", 1000, 2, 0);
    rp_columnheadingon();
    rp_print("@%s\n", 1002, "\u00a3");
    rp_columnheadingoff();
    if (Round(bcharge_total) != 0) {
        bcharge_total = -bcharge_total;
        net += bcharge_total;
        rp_print("@Balancing charge@%ulf\n", 1000, 1002, bcharge_total, kSectionLineSpec);
    }
    if (Round(ballow_total) != 0) {
        net += ballow_total;
        rp_print("@Balancing allowance@%ulf\n", 1000, 1002, ballow_total, kSectionLineSpec);
    }
    if (kqdoubcmp(total100, 0) != 0) {
        net += total100;
        rp_print("@100%% allowances@%ulf\n", 1000, 1002, total100, kSectionLineSpec);
        wda_total -= total100;
    }
    if (kqdoubcmp(special.wda, 0) > 0) wda_total -= special.wda;
    const double writtenOff = CCapitalAllowancesShared::CalculateWrittenOffSmallPool(
        general.write_off_small_pool_value, special.write_off_small_pool_value);
    const double aia = CCapitalAllowancesShared::CalculateAIATotal(
        general.aia, special.aia,
        CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(&client, static_cast<int>(g_CurrentCTAPData.ctap_no),
                                                                  0));
    wda_total -= writtenOff + aia;
    if (kqdoubcmp(wda_total, 0) != 0) {
        net += wda_total;
        rp_print("@Writing down allowances@%ulf\n", 1000, 1002, wda_total, kSectionLineSpec);
    }
    if (kqdoubcmp(aia, 0) != 0) {
        net += aia;
        rp_print("@Annual investment allowances@%ulf\n", 1000, 1002, aia, kSectionLineSpec);
    }
    if (kqdoubcmp(special.wda, 0) != 0) {
        net += special.wda;
        rp_print("@Special rate pool writing down allowances@%ulf\n", 1000, 1002, special.wda, kSectionLineSpec);
    }
    if (kqdoubcmp(writtenOff, 0) > 0) {
        rp_print("@Write off of small pool@%ulf\n", 1000, 1002, writtenOff, kSectionLineSpec);
        net += writtenOff;
    }
    if (kqdoubcmp(total100, 0) != 0) wda_total += total100;
    rp_selectset(s.summary_set);
    Rule(1002, 1);
    rp_print("@\n", 1002);
    rp_print("@%ulf\n", 1002, net, kReportTotalSpec);
    Rule(1002, 2);
    rp_print("@\n\n", 1002);
    return net;
}

}  // namespace

void PrintFirstYearAllowanceIncludeLine(const char* label, bool flag, bool* done, bool restricted, double amount) {
    if (!flag) return;
    if (done != nullptr && !*done) {
        rp_print("@%s", 1000, restricted ? "**" : "*");
        rp_print("%s", "Total 100% Allowances include");
        Rule(1003, 1);
        rp_print("\n");
        *done = true;
    }
    rp_print(label, 1000);
    rp_print("@%ulf\n", 1003, amount, kSectionLineSpec);
}

void PrintHybridRateCalculation(const ctap_datastruct* result, std::int32_t businessType) {
    if (result == nullptr || result->general_pool == nullptr || result->special_pool == nullptr) return;
    const G_CURRENCY& client = g_CTaxCurrency;
    const double basis = result->motor_wda + result->wda;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    const auto period = static_cast<std::uint32_t>(client.period_id);
    struct Pool {
        int type;
        int rateChange;
        bool straddles;
    } pools[] = {
        {kGeneralPoolType, 0,
         CCapitalAllowancesShared::GetHasWDAAndStraddlesRateChangeDate(kGeneralPoolType, 0, client.client_ref,
                                                                       client.chart_code, period, businessType, basis,
                                                                       start, end, result->general_pool->wda)},
        {kSpecialRatePoolType, 2,
         CCapitalAllowancesShared::GetHasWDAAndStraddlesRateChangeDate(kSpecialRatePoolType, 2, client.client_ref,
                                                                       client.chart_code, period, businessType, basis,
                                                                       start, end, result->special_pool->wda)},
    };
    if (!pools[0].straddles && !pools[1].straddles) return;
    const CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    rp_selectset(s.text_set);
    rp_print("\n@%aHYBRID RATE CALCULATION%a\n\n", 1000, 2, 0);
    for (const Pool& pool : pools) {
        if (!pool.straddles) continue;
        rp_print("@%s\n", 1000,
                 ReportStringGenerator::GenerateHybridRateCalculation(start, end, pool.type, basis, pool.rateChange,
                                                                      businessType)
                     .c_str());
    }
    rp_print("\n");
    rp_selectset(s.pool_set);
}

double PrintAllowanceSections(const G_CURRENCY* client, std::int32_t businessType) {
    if (client == nullptr || g_CurrentCTAPData.general_pool == nullptr || g_CurrentCTAPData.special_pool == nullptr)
        return 0.0;
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        client->client_ref, client->chart_code, client->period_start.GetDay(), client->period_end.GetDay(), false);
    const counted_ptr<CAssetPeriodCollection> periods = busobjects::GetAssetPeriodCollection(
        client->client_ref, client->chart_code, static_cast<std::uint32_t>(client->period_id));

    PrintItemsScrapped(assets.get(), periods.get());

    const ap_data& general = *g_CurrentCTAPData.general_pool;
    const ap_data& special = *g_CurrentCTAPData.special_pool;
    for (double allowance : {general.fya, general.fya40, general.fya100, special.fya100})
        if (Round(allowance) > 0) ++fya_item_count;

    rp_bufferon(-1, 0);
    double total100 = 0.0;
    if (fya_item_count != 0) total100 = PrintHundredPercentSection(*client, assets.get(), periods.get());
    PrintHybridRateCalculation(&g_CurrentCTAPData, businessType);
    const double net = PrintSummary(*client, total100);
    rp_bufferoff(0);
    return net;
}
