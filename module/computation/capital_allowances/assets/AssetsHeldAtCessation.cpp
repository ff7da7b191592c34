#include "computation/capital_allowances/assets/AssetsHeldAtCessation.h"

#include <cstdio>

#include "busobjects/Assets.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"

namespace {

std::string Amount(double value) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

const char* PoolName(char poolType) {
    switch (poolType) {
        case 'S': return "the special rate pool";
        case 'M': return "the car pool";
        default: return "the main pool";
    }
}

}  // namespace

std::vector<std::string> AssetsHeldAtCessation(const G_CURRENCY& client, const ctap_datastruct& result) {
    std::vector<std::string> said;
    const long start = result.ctap_start.GetDay();
    const long end = result.ctap_end.GetDay();
    if (start <= 0 || end < start) return said;
    const int ctapNo = static_cast<int>(result.ctap_no);
    const auto assets = busobjects::GetAssetCollection(client.client_ref, client.chart_code,
                                                       client.period_start.GetDay(), client.period_end.GetDay());
    if (!assets) return said;
    const auto periods = busobjects::GetAssetPeriodCollection(client.client_ref, client.chart_code, client.period_id);
    const int ctaps =
        client.account_period != nullptr ? client.account_period->GetCTAPCollection()->GetNumberOfCTAPs() : 1;
    const CCTAP ctap(static_cast<CTAPNo>(ctapNo), start, end);
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || a->GetCAexclude_flag() != 'N' || a->IsPatentAndLicences()) continue;
        if (!ctap.IsAssetInCTAP(a->GetPurchase_date(), a->GetDisposal_date())) continue;
        if (a->GetWasAssetDisposedOfInPeriod(start, end)) continue;
        if (!CCapitalAllowancesShared::IsFinalChargeablePeriod(&client, ctapNo, a->GetMultipleTradeID())) continue;
        char key[32];
        std::snprintf(key, sizeof key, "%03u/%03u", static_cast<unsigned>(a->GetGroup()),
                      static_cast<unsigned>(a->GetAssetNo()));
        std::string given;
        if (a->GetPooled_flag() == 'Y') {
            given = "it leaves " + std::string(PoolName(a->GetPool_type())) + " at nil as the pool closes";
        } else {
            const auto p = periods ? periods->GetAssetPeriod(a->GetGroup(), a->GetAssetNo()) : counted_ptr<CAssetPeriod>();
            if (!p) continue;  // not brought into the period: no figures of its own here
            const auto f = CCapitalAllowancesShared::SingleAssetFiguresOfCTAP(*a, *p, ctaps, ctapNo, start, end, true);
            given = f.balancing < 0 ? "a balancing allowance of " + Amount(-f.balancing)
                                    : "no balancing allowance or charge";
        }
        said.push_back(std::string(key) + " " + a->GetDesc1() +
                       " was still held when the trade ceased and no disposal is keyed for it: its disposal value "
                       "is taken as nil (" + given + "). The law takes the sale proceeds, or the market value where "
                       "it was not sold (CAA 2001 s.61); key its disposal (the date the trade ceased at the latest, "
                       "and the value) in the asset register.");
    }
    return said;
}
