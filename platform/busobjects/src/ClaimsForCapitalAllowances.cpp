#include "busobjects/ClaimsForCapitalAllowances.h"

#include <cstring>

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
    populated_ = true;
}

bool CClaimsForCapitalAllowances::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                        const CapitalAllowanceClaimFigures& figures) {
    unsigned char r[kClaimsForCapitalAllowancesRecordLength] = {};
    PackKey(r, client, periodId, ctapNo);
    CapitalAllowanceClaimFigures copy = figures;
    ForEachFigure(copy, [&](double* v, int offset) { std::memcpy(r + offset, v, 8); });
    r[kFlatConversion] = figures.Box115IncludesFlatConversionAllowance ? 1 : 0;
    return busobjects::detail::StoreRecord(kLayout, r, r);
}

CClaimsForCapitalAllowances GetClaimsForCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                          int ctapNo) {
    return CClaimsForCapitalAllowances(client, periodId, ctapNo);
}
