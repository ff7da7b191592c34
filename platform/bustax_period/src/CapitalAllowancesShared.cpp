#include "bustaxperiod/CapitalAllowancesShared.h"

#include <algorithm>

#include "bustaxperiod/AccountPeriod.h"
#include "taxdata/CapitalAllowanceRates.h"
#include "taxdata/LegislationDates.h"

bool CCTAP::IsAssetInCTAP(long purchaseDate, long disposalDate) const {
    if (start_ == 0 || purchaseDate <= 0) return false;
    if (purchaseDate > end_) return false;
    return disposalDate == 0 || disposalDate >= start_;
}

bool QualifiesForEnvironAllow(long start, long end) {
    if (start <= 0 || end < start) return false;
    return end >= taxdata::kEnvironAllowanceStartDate && start <= taxdata::kEnvironAllowanceEndDate;
}

bool CAccountPeriod::QualifiesForEnvironAllow() const { return ::QualifiesForEnvironAllow(start_, end_); }

int CCapitalAllowancesShared::GetRestrictedKind(const CAsset& asset) {
    if (asset.GetEnterpriseZonesApply()) return kKindEnterpriseZones;
    if (asset.GetIsElectricChargePoint()) return kKindElectricChargePoints;
    if (asset.GetIsRDA()) return kKindResearchAndDevelopment;
    if (asset.GetIsZeroEmissionsCars()) return kKindZeroEmissionsCars;
    if (asset.GetIsZeroEmissionsGoodsVehicle()) return kKindZeroEmissionsGoodsVehicles;
    return 0;
}

bool CCapitalAllowancesShared::IsAssetOfFYA100Type(std::uint32_t additionalFlags) {
    return (additionalFlags & (kAssetZeroEmissionsGoodsVehicle | kAssetEnterpriseZone | kAssetElectricChargePoint |
                               kAssetResearchAndDevelopment | kAssetZeroEmissionsCar)) != 0;
}

bool CCapitalAllowancesShared::IsCar(int /*businessType*/, long purchaseDate, char poolType,
                                     std::uint32_t /*group*/, std::uint32_t additionalFlags) {
    if (poolType != 'M') return false;
    return !(purchaseDate >= CDatesDEvu::CA2009LTDStartDate && (additionalFlags & kAssetCarRulesDoNotApply) != 0);
}

namespace {

int NumberOfCTAPs(const G_CURRENCY* client) {
    if (client->account_period != nullptr) return client->account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    int n = 0;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) ++n;
    return n;
}

bool Counts(const CAsset& a) { return a.GetCAexclude_flag() == 'N'; }

}  // namespace

double CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(const G_CURRENCY* client, int ctapNo,
                                                                  std::uint32_t tradeNo) {
    if (client == nullptr) return 0.0;
    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    const auto assets = busobjects::GetAssetCollection(client->client_ref, client->chart_code, start, end);
    const auto periods = busobjects::GetAssetPeriodCollection(client->client_ref, client->chart_code,
                                                              client->period_id);
    const int ctaps = NumberOfCTAPs(client);
    double total = 0.0;
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const auto p = periods->GetAssetPeriod(i);
        if (!p) continue;
        const auto a = assets->GetAsset(p->GetGroupNo(), p->GetAssetNo());
        if (!a || !Counts(*a) || a->GetPooled_flag() == 'Y') continue;
        if (tradeNo > 0 && a->GetMultipleTradeID() != tradeNo) continue;
        total += p->GetAIAForCTAP(ctaps, ctapNo);
    }
    return total;
}

double CCapitalAllowancesShared::GetRestrictedPooledAllowance(int kind, double pooled, const PMCO_INT_REF& client,
                                                              const char* chartCode, long ctapStart,
                                                              long ctapEnd, std::uint32_t /*periodId*/) {
    if (!(pooled > 0.0)) return 0.0;
    const auto assets = busobjects::GetAssetCollection(client, chartCode, ctapStart, ctapEnd);
    double additions = 0.0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || !Counts(*a) || a->GetPooled_flag() != 'Y' || GetRestrictedKind(*a) != kind) continue;
        if (a->GetPurchase_date() < ctapStart || a->GetPurchase_date() > ctapEnd) continue;
        if (a->GetInitial_wdv() > 0.0) additions += a->GetInitial_wdv();
    }
    return std::min(additions, pooled);
}

double CCapitalAllowancesShared::GetNonPooledCharge(int kind, const PMCO_INT_REF& client, const char* chartCode,
                                                    long ctapStart, long ctapEnd, std::uint32_t periodId) {
    const auto assets = busobjects::GetAssetCollection(client, chartCode, ctapStart, ctapEnd);
    const auto periods = busobjects::GetAssetPeriodCollection(client, chartCode, periodId);
    double charges = 0.0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || !Counts(*a) || a->GetPooled_flag() == 'Y' || GetRestrictedKind(*a) != kind) continue;
        if (!a->GetWasAssetDisposedOfInPeriod(ctapStart, ctapEnd)) continue;
        const auto p = periods->GetAssetPeriod(a->GetGroup(), a->GetAssetNo());
        if (!p) continue;
        const double balancing = p->GetDisp() + p->GetWda() + p->GetAia() - p->GetWdv_bf() - p->GetAdd_value();
        if (balancing > 0.0) charges += balancing;
    }
    return charges;
}

double CCapitalAllowancesShared::GetRestrictedCharge(int kind, double adjustments, const PMCO_INT_REF& client,
                                                     const char* chartCode, long ctapStart, long ctapEnd,
                                                     std::uint32_t /*periodId*/) {
    if (!(adjustments > 0.0)) return 0.0;
    const auto assets = busobjects::GetAssetCollection(client, chartCode, ctapStart, ctapEnd);
    double ofKind = 0.0;
    double all = 0.0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || !Counts(*a) || a->GetPooled_flag() != 'Y') continue;
        if (!a->GetWasAssetDisposedOfInPeriod(ctapStart, ctapEnd)) continue;
        const double value = std::max(0.0, a->GetLimitedDisposalValue());
        all += value;
        if (GetRestrictedKind(*a) == kind) ofKind += value;
    }
    if (!(all > 0.0)) return 0.0;
    return std::min(adjustments, adjustments * ofKind / all);
}
