#include "bustaxperiod/CapitalAllowancesShared.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bustax/btshfunctions.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/HybridRateCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/AIALimitCalculation.h"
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

// The writing-down allowance of a CTAP of a period with `numberOfCTAPs` CTAPs: the period's own when it has one
// CTAP, otherwise the CTAP's.
double WDAForCTAP(const CAssetPeriod& p, int numberOfCTAPs, int ctapNo) {
    if (numberOfCTAPs <= 1) return ctapNo == 1 ? p.GetWda() : 0.0;
    switch (ctapNo) {
        case 1: return p.GetWda_ctap1();
        case 2: return p.GetWda_ctap2();
        case 3: return p.GetWda_ctap3();
        case 4: return p.GetWda_ctap4();
        default: return 0.0;
    }
}

// The CTAP's dates from the client record's chain of results; false when the record holds no such CTAP.
bool CTAPDates(const G_CURRENCY* client, int ctapNo, long* start, long* end) {
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) {
        if (static_cast<int>(r->ctap_no) != ctapNo) continue;
        *start = r->ctap_start.GetDay();
        *end = r->ctap_end.GetDay();
        return true;
    }
    return false;
}

// Calls `visit` with each individually treated asset of the client's period that counts for allowances and is
// held in CTAP `ctapNo`, with its figures for the period and its figures of the CTAP
// (`CCapitalAllowancesShared::SingleAssetFiguresOfCTAP`, the final chargeable period's included).
template <class Visit>
void ForEachNonPooledAssetOfCTAP(const G_CURRENCY* client, int ctapNo, Visit visit) {
    long ctapStart = 0;
    long ctapEnd = 0;
    if (client == nullptr || !CTAPDates(client, ctapNo, &ctapStart, &ctapEnd)) return;
    const auto assets = busobjects::GetAssetCollection(client->client_ref, client->chart_code,
                                                       client->period_start.GetDay(), client->period_end.GetDay());
    const auto periods = busobjects::GetAssetPeriodCollection(client->client_ref, client->chart_code,
                                                              client->period_id);
    const int ctaps = NumberOfCTAPs(client);
    const CCTAP ctap(static_cast<CTAPNo>(ctapNo), ctapStart, ctapEnd);
    for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
        const auto p = periods->GetAssetPeriod(i);
        if (!p) continue;
        const auto a = assets->GetAsset(p->GetGroupNo(), p->GetAssetNo());
        if (!a || !Counts(*a) || a->GetPooled_flag() == 'Y') continue;
        if (!ctap.IsAssetInCTAP(a->GetPurchase_date(), a->GetDisposal_date())) continue;
        const bool last = CCapitalAllowancesShared::IsFinalChargeablePeriod(client, ctapNo, a->GetMultipleTradeID());
        visit(*a, *p, CCapitalAllowancesShared::SingleAssetFiguresOfCTAP(*a, *p, ctaps, ctapNo, ctapStart, ctapEnd,
                                                                         last));
    }
}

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
        // No AIA in the final chargeable period (CAA 2001 s.38B general exclusion 1).
        if (IsFinalChargeablePeriod(client, ctapNo, a->GetMultipleTradeID()) && !a->IsPatentAndLicences()) continue;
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
        const double balancing = NonPooledBalancingFigure(*p);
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

double CCapitalAllowancesShared::NonPooledBalancingFigure(const CAssetPeriod& p) {
    return p.GetDisp() + p.GetWda() + p.GetAia() - p.GetWdv_bf() - p.GetAdd_value();
}

bool CCapitalAllowancesShared::IsFinalChargeablePeriod(const G_CURRENCY* client, int ctapNo, std::uint32_t tradeId) {
    if (client == nullptr) return false;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) {
        if (static_cast<int>(r->ctap_no) != ctapNo) continue;
        using Orba::Tax::DAL::Wrappers::CMultipleTrade;
        CMultipleTrade trade;
        if (tradeId != 0 && CMultipleTrade::HasMultipleTrades(client->client_ref) &&
            CMultipleTrade::FindTrade(client->client_ref, static_cast<long>(tradeId), &trade)) {
            const long end = trade.GetEndDate();
            return end != 0 && end >= r->ctap_start.GetDay() && end <= r->ctap_end.GetDay();
        }
        for (const ap_data* pool : {r->general_pool, r->motor_pool, r->special_pool})
            if (pool != nullptr && pool->last_yr == 1) return true;
        return false;
    }
    return false;
}

CCapitalAllowancesShared::SingleAssetFigures CCapitalAllowancesShared::SingleAssetFiguresOfCTAP(
    const CAsset& a, const CAssetPeriod& p, int numberOfCTAPs, int ctapNo, long ctapStart, long ctapEnd,
    bool finalPeriod) {
    SingleAssetFigures f;
    const bool disposedHere = a.GetWasAssetDisposedOfInPeriod(ctapStart, ctapEnd);
    if (!finalPeriod || a.IsPatentAndLicences()) {
        f.wda = WDAForCTAP(p, numberOfCTAPs, ctapNo);
        f.aia = p.GetAIAForCTAP(numberOfCTAPs, ctapNo);
        f.disposed = disposedHere;
        if (f.disposed) f.balancing = NonPooledBalancingFigure(p);
        return f;
    }
    // The allowances of the period's earlier CTAPs stand; those stored for this one are not given.
    double earlier = 0.0;
    for (int n = 1; n < ctapNo; ++n)
        earlier += WDAForCTAP(p, numberOfCTAPs, n) + p.GetAIAForCTAP(numberOfCTAPs, n);
    f.disposed = true;
    const double value = disposedHere ? p.GetDisp() : 0.0;
    f.balancing = value + earlier - p.GetWdv_bf() - p.GetAdd_value();
    return f;
}

namespace {

// trade < 0: the assets of every trade.
double EnvFriendlyTotal(const PMCO_INT_REF& client, const char* chartCode, long ctapStart, long ctapEnd, bool pooled,
                        long trade = -1) {
    const auto assets = busobjects::GetAssetCollection(client, chartCode, ctapStart, ctapEnd);
    double total = 0.0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || !Counts(*a) || (a->GetPooled_flag() == 'Y') != pooled || !a->IsGreen(ctapStart, ctapEnd)) continue;
        if (trade >= 0 && long(a->GetMultipleTradeID()) != trade) continue;
        if (a->GetInitial_wdv() > 0.0) total += a->GetInitial_wdv();
    }
    return total;
}

}  // namespace

double CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssets(const PMCO_INT_REF& client,
                                                                    const char* chartCode, long ctapStart,
                                                                    long ctapEnd) {
    return EnvFriendlyTotal(client, chartCode, ctapStart, ctapEnd, false);
}

double CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssetsForMT(const PMCO_INT_REF& client,
                                                                         const char* chartCode, long ctapStart,
                                                                         long ctapEnd, long tradeId) {
    return EnvFriendlyTotal(client, chartCode, ctapStart, ctapEnd, false, tradeId < 0 ? 0 : tradeId);
}

double CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssetsForMT(const PMCO_INT_REF& client,
                                                                      const char* chartCode, long ctapStart,
                                                                      long ctapEnd, long tradeId) {
    return EnvFriendlyTotal(client, chartCode, ctapStart, ctapEnd, true, tradeId < 0 ? 0 : tradeId);
}

double CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssets(const PMCO_INT_REF& client, const char* chartCode,
                                                                 long ctapStart, long ctapEnd) {
    return EnvFriendlyTotal(client, chartCode, ctapStart, ctapEnd, true);
}

void CCapitalAllowancesShared::CalculateIndividualPatentAssets(const G_CURRENCY* client, int ctapNo,
                                                               double* allowances, double* charges,
                                                               double* balancingAllowances) {
    double w = 0.0;
    double c = 0.0;
    double q = 0.0;
    ForEachNonPooledAssetOfCTAP(client, ctapNo,
                                [&](const CAsset& a, const CAssetPeriod&, const SingleAssetFigures& f) {
                                    if (!a.IsPatentAndLicences()) return;
                                    w += f.wda;
                                    if (!f.disposed) return;
                                    if (f.balancing > 0.0) c += f.balancing;
                                    else q += -f.balancing;
                                });
    if (allowances != nullptr) *allowances = w;
    if (charges != nullptr) *charges = c;
    if (balancingAllowances != nullptr) *balancingAllowances = q;
}

CNonPooledMachineryAndPlant::CNonPooledMachineryAndPlant(const G_CURRENCY& client, int ctapNo) {
    ForEachNonPooledAssetOfCTAP(&client, ctapNo,
                                [&](const CAsset& a, const CAssetPeriod&,
                                    const CCapitalAllowancesShared::SingleAssetFigures& f) {
                                    if (a.IsPatentAndLicences() || a.GetPool_type() == 'M') return;
                                    aia_ += f.aia;
                                    allowances_ += f.wda + f.aia;
                                    if (!f.disposed) return;
                                    if (f.balancing > 0.0) charges_ += f.balancing;
                                    else allowances_ += -f.balancing;
                                });
}

CSpecialRateSingleAssets::CSpecialRateSingleAssets(const G_CURRENCY& client, int ctapNo, bool cars) {
    ForEachNonPooledAssetOfCTAP(&client, ctapNo, [&](const CAsset& a, const CAssetPeriod& p,
                                                     const CCapitalAllowancesShared::SingleAssetFigures& f) {
        if (a.IsPatentAndLicences() || (a.GetPool_type() == 'M') != cars) return;
        if (p.GetAppliesAtTenPercent() != 'Y' && a.GetPool_type() != 'S') return;
        allowances_ += cars ? BTSHFunctions::round(f.wda) : f.wda;
        if (!f.disposed) return;
        if (f.balancing > 0.0) charges_ += f.balancing;
        else allowances_ += -f.balancing;
    });
}

double wda_total = 0.0;
double bcharge_total = 0.0;
double ballow_total = 0.0;

double CCapitalAllowancesShared::CalculateWDVCarriedForward(double wdvBf, double additions, double disposals,
                                                             double writtenOff, double wda, double aia) {
    // The value left for allowances, with the AIA additions among the plain ones, less the allowance of the CTAP.
    return CWDACalculation::CalculateWDV(wdvBf, 0, 0, 0, 0, additions, aia, 0, 0, 0, disposals, writtenOff) - wda;
}

double CCapitalAllowancesShared::GetRestrictedAllowance(int kind, const PMCO_INT_REF& client, const char* chartCode,
                                                        long ctapStart, long ctapEnd, std::uint32_t periodId,
                                                        double total100) {
    if (!(total100 > 0.0)) return 0.0;
    const double pooled = GetRestrictedPooledAllowance(kind, total100, client, chartCode, ctapStart, ctapEnd, periodId);
    const auto assets = busobjects::GetAssetCollection(client, chartCode, ctapStart, ctapEnd);
    double own = 0.0;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const auto a = assets->GetAsset(i);
        if (!a || !Counts(*a) || a->GetPooled_flag() == 'Y' || GetRestrictedKind(*a) != kind) continue;
        if (a->GetPurchase_date() < ctapStart || a->GetPurchase_date() > ctapEnd) continue;
        if (a->GetInitial_wdv() > 0.0) own += a->GetInitial_wdv();
    }
    return std::max(0.0, std::min(total100, pooled + own));
}

std::string CCapitalAllowancesShared::BuildTotalFirstYearAllowanceDescription(bool restricted, bool enterpriseZones,
                                                                              bool zeroEmissionsGoodsVehicles,
                                                                              bool electricChargePoints) {
    std::string text = "Total 100% allowances";
    if (restricted) text += " *";
    if (enterpriseZones || zeroEmissionsGoodsVehicles || electricChargePoints) text += " (including special allowances)";
    return text;
}

double CCapitalAllowancesShared::CalculateWrittenOffSmallPool(double general, double special) {
    return std::max(0.0, general) + std::max(0.0, special);
}

double CCapitalAllowancesShared::CalculateAIATotal(double general, double special, double shortLife) {
    return general + special + shortLife;
}

namespace {

constexpr int kSpecialRatePoolType = 3;

double PoolRateOn(long day, int poolType) {
    const taxdata::WritingDownRateRow& row = taxdata::WritingDownRatesOn(static_cast<std::int32_t>(day));
    return poolType == kSpecialRatePoolType ? row.special_rate : row.main_rate;
}

CHybridRateCalculation PoolHybridRate(long start, long end, int poolType, int businessType) {
    CHybridRateCalculation rate;
    rate.Initialise(start, end,
                    poolType == kSpecialRatePoolType ? CHybridRateCalculation::kSpecialRate
                                                     : CHybridRateCalculation::kMainRate,
                    businessType);
    return rate;
}

std::string Percent(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", rate);
    return text;
}

}  // namespace

bool CCapitalAllowancesShared::GetHasWDAAndStraddlesRateChangeDate(int poolType, int /*rateChangeType*/,
                                                                   const PMCO_INT_REF& /*client*/,
                                                                   const char* /*chartCode*/,
                                                                   std::uint32_t /*periodId*/, int businessType,
                                                                   double basis, long ctapStart, long ctapEnd,
                                                                   double poolWDA) {
    const bool hasWDA = poolWDA > 0.0 || (poolType != kSpecialRatePoolType && basis > 0.0);
    return hasWDA && PoolHybridRate(ctapStart, ctapEnd, poolType, businessType).IsHybrid();
}

std::string ReportStringGenerator::GenerateHybridRateCalculation(long start, long end, int poolType,
                                                                 double /*basis*/, int /*rateChangeType*/,
                                                                 int businessType) {
    if (start <= 0 || end < start) return {};
    const long days = end - start + 1;
    std::string text = poolType == kSpecialRatePoolType ? "Special pool: " : "General pool: ";
    long from = start;
    while (from <= end) {
        const double rate = PoolRateOn(from, poolType);
        long to = from;
        while (to < end && PoolRateOn(to + 1, poolType) == rate) ++to;
        if (from != start) text += " + ";
        text += Percent(rate) + " x " + std::to_string(to - from + 1) + "/" + std::to_string(days);
        from = to + 1;
    }
    return text + " = " + Percent(PoolHybridRate(start, end, poolType, businessType).CalculateHybridPercentage());
}

double CCapitalAllowancesShared::GetAIALimit(const G_CURRENCY* client, const ctap_datastruct* result) {
    if (result == nullptr) return 0;
    if (result->aia_limit_override == 1) return result->aia_limit;
    const int businessType = client != nullptr ? static_cast<int>(client->business_type) : 8002;
    return CAIALimitCalculation().GetAIALimit(businessType, result->ctap_start.GetDay(), result->ctap_end.GetDay());
}

double CCapitalAllowancesShared::CalculateSubTotal(const ap_data* pool) {
    if (pool == nullptr) return 0;
    const ap_data& p = *pool;
    return p.wdv_bf + p.fromLLP + p.add + p.add_aia + p.add_fya + p.add_fya40 + p.add_fya100 - p.disp - p.aia - p.fya -
           p.fya40 - p.fya100;
}
