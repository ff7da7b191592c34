/*
 * Works out one asset's capital-allowance figures for one CTAP of the client's accounting period.
 * The CTAPs are walked from 1 upwards because each opens with the written-down value the one
 * before left in `running`, so the earlier ones are computed even though their figures are
 * dropped. The walk ends at the CTAP whose start date equals the wanted one, and only then is
 * `out` written. With a null client, no accounting period or no matching CTAP, `out` keeps what
 * the caller put there.
 */
#include "computation/capital_allowances/AssetCTAPValues.h"

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/FirstYearAllowanceRate.h"

// Adds up over calls and is not reset here, so a count for one run needs it zeroed beforehand.
std::int32_t fya_item_count = 0;

void CalculateAssetCTAPValues(const G_CURRENCY* client, const CCTAP& wanted, AssetCTAPValues& out,
                              const CAsset& asset, const CAssetPeriod& period) {
    if (client == nullptr || client->account_period == nullptr) return;
    const CAccountPeriod& accountPeriod = *client->account_period;
    const CCTAPCollection* ctaps = accountPeriod.GetCTAPCollection();
    const int count = ctaps->GetNumberOfCTAPs();
    const long purchase = asset.GetPurchase_date();
    const long disposal = asset.GetDisposal_date();
    double running = period.GetWdv_bf();

    for (int n = 1; n <= count; ++n) {
        const CCTAP* ctap = ctaps->Get(static_cast<CTAPNo>(n));
        if (ctap == nullptr) continue;
        AssetCTAPValues v{};
        const bool finalPeriod = !asset.IsPatentAndLicences() &&
                                 CCapitalAllowancesShared::IsFinalChargeablePeriod(client, n, asset.GetMultipleTradeID());
        if (ctap->IsAssetInCTAP(purchase, disposal) && finalPeriod) {
            // The trade's permanent discontinuance is a disposal event for the asset still held (CAA 2001
            // s.61(1)): no allowance but a balancing figure on the disposal value keyed (nil when none is).
            v.additions = (n == 1 && count == 1) || ctap->IsInPeriod(purchase) ? period.GetAdd_value()
                                                                                : period.GetCTAPAddition(n);
            if (!ctap->IsInPeriod(purchase)) v.wdv_bf = running;
            v.has_additions = v.additions > 0 ? 1 : 0;
            v.disposed = 1;
            v.disposals = ctap->IsInPeriod(disposal) ? period.GetDisp() : 0.0;
            v.balancing = v.disposals - v.wdv_bf - v.additions;
            // Nothing is carried past the cessation: a later CTAP would open at nil.
            running = 0;
        } else if (ctap->IsAssetInCTAP(purchase, disposal)) {
            if (n == 1 && count == 1) {
                v.wda = period.GetWda();
                v.aia = period.GetAia();
                v.additions = period.GetAdd_value();
            } else {
                v.wda = period.GetCTAPWDA(n);
                v.aia = period.GetCTAPAIA(n);
                v.additions = period.GetCTAPAddition(n);
            }
            if (ctap->IsInPeriod(purchase)) {
                CAsset working = asset;  // the FYA-100 flag is changed for this one rate only
                if (working.GetEnvironFriendFlag() == 'Y' && accountPeriod.QualifiesForEnvironAllow())
                    working.SetFYA100Flag('Y');
                v.additions = period.GetAdd_value();
                v.has_additions = v.additions > 0 ? 1 : 0;
                // The rate only decides whether the asset is counted below; the allowances
                // themselves come from the stored period figures.
                double rate = 0.0;
                if (working.RequiresFYARateCalculation())
                    rate = FirstYearAllowanceRate().GetRateForClientAndDate(
                        purchase, working.GetPool_type(), working.GetGroup(), working.GetNoFYAFlag(),
                        working.GetFYA100Flag(), working.GetAdditionalFlags());
                if (v.has_additions == 1 && rate != 0.0 && ctap->GetStartDate() == wanted.GetStartDate() &&
                    !ctap->IsInPeriod(disposal))
                    ++fya_item_count;
            } else {
                v.wdv_bf = running;
            }
            if (ctap->IsInPeriod(disposal)) {
                v.disposals = period.GetDisp();
                v.disposed = 1;
                // The allowance given is added back: 950 proceeds, 100 `wda` and 1000 brought
                // forward give 950 + 100 - 1000 = 50. A negative result means the proceeds fell
                // short.
                v.balancing = v.disposals + v.wda - v.wdv_bf - v.additions;
            } else {
                // Opening value for the next CTAP: 1000 + 500 additions - 180 `wda` - 200 `aia` =
                // 1120.
                running = running + v.additions - v.wda - v.aia;
            }
            // `Trans_ctap` counts from 0, so 0 matches CTAP 1. A transfer sets the disposal value
            // but leaves `disposed` and `balancing` as they were.
            if (period.GetTrans_to_pool() == 'Y' && period.GetTrans_ctap() == n - 1) {
                v.transferred = 'Y';
                v.disposals = period.GetDisp();
            }
        }
        if (ctap->GetStartDate() == wanted.GetStartDate()) {
            out = v;
            return;
        }
    }
}
