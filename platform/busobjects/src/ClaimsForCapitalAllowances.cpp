#include "busobjects/ClaimsForCapitalAllowances.h"

#include <cstring>
#include <memory>

#include "bustax/writeaccess.h"

#include "store.h"

namespace {

const busobjects::detail::Layout kLayout{
    kClaimsForCapitalAllowancesFile, kClaimsForCapitalAllowancesRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};

void PackKey(unsigned char* key, const PMCO_INT_REF& client, std::uint32_t period, int ctap) {
    const std::uint32_t words[3] = {client.client_no, period, std::uint32_t(ctap)};
    std::memcpy(key, words, 12);
}

// The figures in their order in the record, from byte 12; the flat-conversion flag follows them.
constexpr int kFlatConversion = 164;
constexpr int kEnergySaving = 165;
static_assert(kFlatConversion == 12 + 19 * 8 && kFlatConversion + 12 == kClaimsForCapitalAllowancesRecordLength);
template <class Figures, class Visit>
void ForEachFigure(Figures& f, Visit visit) {
    int offset = 12;
    for (auto* v : {&f.BusinessPremisesRenovationBC, &f.BusinessManagementBalancingCharges,
                    &f.OtherNonTradingBalancingCharges, &f.UKLandAndBuildingsBC,
                    &f.NonTradingBusinessPremisesRenovationBC, &f.NonTradingEnterpriseZonesBC,
                    &f.NonTradingZeroEmissionsGoodsVehiclesBC, &f.UKLandAndBuildingsCA,
                    &f.NonTradingBusinessPremisesRenovationCA, &f.NonTradingEnterpriseZonesCA,
                    &f.NonTradingZeroEmissionsGoodsVehiclesCA, &f.NonTradingAnnualInvestmentAllowance,
                    &f.BusinessManagementCapitalAllowances, &f.OtherNonTradingCapitalAllowances,
                    &f.StructuresAndBuildingsAllowances, &f.ElectricChargePointsAllowances,
                    &f.ElectricChargePointsCharges, &f.NonTradingZeroEmissionsCarsCA,
                    &f.NonTradingZeroEmissionsCarsBC}) {
        visit(v, offset);
        offset += 8;
    }
}

}  // namespace

CClaimsForCapitalAllowances::CClaimsForCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                         int ctapNo) {
    unsigned char key[12];
    unsigned char r[kClaimsForCapitalAllowancesRecordLength];
    PackKey(key, client, periodId, ctapNo);
    if (!busobjects::detail::ReadRecord(kLayout, key, r)) return;
    ForEachFigure(f_, [&](double* v, int offset) { std::memcpy(v, r + offset, 8); });
    f_.Box115IncludesFlatConversionAllowance = r[kFlatConversion] == 1;
    f_.Box119IncludesEnhancedCapitalAllowances = r[kEnergySaving] == 1;
    populated_ = true;
}

bool CClaimsForCapitalAllowances::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                        const CapitalAllowanceClaimFigures& figures) {
    unsigned char r[kClaimsForCapitalAllowancesRecordLength] = {};
    PackKey(r, client, periodId, ctapNo);
    CapitalAllowanceClaimFigures copy = figures;
    ForEachFigure(copy, [&](double* v, int offset) { std::memcpy(r + offset, v, 8); });
    r[kFlatConversion] = figures.Box115IncludesFlatConversionAllowance ? 1 : 0;
    r[kEnergySaving] = figures.Box119IncludesEnhancedCapitalAllowances ? 1 : 0;
    return busobjects::detail::StoreRecord(kLayout, r, r);
}

CClaimsForCapitalAllowances GetClaimsForCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                          int ctapNo) {
    return CClaimsForCapitalAllowances(client, periodId, ctapNo);
}

bool CClaimsForCapitalAllowances::HasFigures() const {
    bool any = f_.Box115IncludesFlatConversionAllowance || f_.Box119IncludesEnhancedCapitalAllowances;
    CapitalAllowanceClaimFigures copy = f_;
    ForEachFigure(copy, [&](double* v, int) { any = any || *v != 0.0; });
    return any;
}

CClaimsForCapitalAllowancesCollection::CClaimsForCapitalAllowancesCollection(const PMCO_INT_REF& client,
                                                                             std::uint32_t periodId)
    : client_(client),
      period_id_(periodId),
      claims_{CClaimsForCapitalAllowances(client, periodId, 1), CClaimsForCapitalAllowances(client, periodId, 2),
              CClaimsForCapitalAllowances(client, periodId, 3), CClaimsForCapitalAllowances(client, periodId, 4)} {}

CClaimsForCapitalAllowances& CClaimsForCapitalAllowancesCollection::Get(int ctapNo) {
    return claims_[ctapNo >= 1 && ctapNo <= 4 ? ctapNo - 1 : 0];
}
const CClaimsForCapitalAllowances& CClaimsForCapitalAllowancesCollection::Get(int ctapNo) const {
    return claims_[ctapNo >= 1 && ctapNo <= 4 ? ctapNo - 1 : 0];
}

counted_ptr<CClaimsForCapitalAllowancesCollection> CClaimsForCapitalAllowancesCollection::Clone() const {
    return std::make_shared<CClaimsForCapitalAllowancesCollection>(*this);
}

void CClaimsForCapitalAllowancesCollection::Copy(const CClaimsForCapitalAllowancesCollection& other) {
    // The stored state stays this collection's: a CTAP stored before is stored again, even when emptied.
    for (std::size_t i = 0; i < claims_.size(); ++i) {
        const bool populated = claims_[i].IsPopulated();
        claims_[i] = other.claims_[i];
        claims_[i].populated_ = populated || other.claims_[i].IsPopulated();
    }
}

double CClaimsForCapitalAllowancesCollection::GetTotalNonTradingChargesAndAllowancesCA() const {
    double total = 0;
    for (const auto& c : claims_) total += c.GetNonTradingChargesAndAllowancesCA();
    return total;
}
double CClaimsForCapitalAllowancesCollection::GetTotalNonTradingChargesAndAllowancesBC() const {
    double total = 0;
    for (const auto& c : claims_) total += c.GetNonTradingChargesAndAllowancesBC();
    return total;
}

bool CClaimsForCapitalAllowancesCollection::EnsurePersisted() {
    if (!write_access())
        return bustax::ReportNoWriteAccess("the claims for capital allowances", "ClaimsForCapitalAllowances",
                                           __LINE__);
    bool stored = true;
    for (std::size_t i = 0; i < claims_.size(); ++i) {
        CClaimsForCapitalAllowances& c = claims_[i];
        if (!c.IsPopulated() && !c.HasFigures()) continue;
        if (!CClaimsForCapitalAllowances::Store(client_, period_id_, static_cast<int>(i) + 1, c.Figures())) {
            stored = false;
            continue;
        }
        c.populated_ = true;
    }
    return stored;
}

counted_ptr<CClaimsForCapitalAllowancesCollection> GetClaimsForCapitalAllowancesCollection(const PMCO_INT_REF& client,
                                                                                           std::uint32_t periodId) {
    return std::make_shared<CClaimsForCapitalAllowancesCollection>(client, periodId);
}
