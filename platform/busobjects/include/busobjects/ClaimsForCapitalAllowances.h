// The business objects' claims for capital allowances of one CTAP (`CClaimsForCapitalAllowances`): the
// allowances and balancing charges claimed outside the trade's pools, which the non-trading steps of the
// computation and the trading step read.
//
// Record file boclaims.kql in the data folder (176-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4), then doubles:
//    12 business premises renovation balancing charge (trade)
//    20 business management balancing charges      | 28 other non-trading balancing charges
//    36 UK land and buildings balancing charges      | 44 non-trading business premises renovation charges
//    52 non-trading enterprise zones charges         | 60 non-trading zero-emission goods vehicles charges
//    68 UK land and buildings allowances             | 76 non-trading business premises renovation allowances
//    84 non-trading enterprise zones allowances      | 92 non-trading zero-emission goods vehicles allowances
//   100 non-trading annual investment allowance
//   108 capital allowances for the management of the business (set against total profits)
//   116 other non-trading capital allowances (set against total profits)
//   124 non-trading structures and buildings allowances
//   132 non-trading electric charge-point allowances | 140 non-trading electric charge-point charges
//   148 non-trading zero-emission cars allowances    | 156 non-trading zero-emission cars charges
//   164 u8 1 when the other allowances (box 115 of the old return) include flat conversion allowances
//   165 11 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record reads as zeros and the object is not populated.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kClaimsForCapitalAllowancesFile = "boclaims.kql";
inline constexpr int kClaimsForCapitalAllowancesRecordLength = 176;

struct CapitalAllowanceClaimFigures {
    double BusinessPremisesRenovationBC = 0;
    double BusinessManagementBalancingCharges = 0;
    double OtherNonTradingBalancingCharges = 0;
    double UKLandAndBuildingsBC = 0;
    double NonTradingBusinessPremisesRenovationBC = 0;
    double NonTradingEnterpriseZonesBC = 0;
    double NonTradingZeroEmissionsGoodsVehiclesBC = 0;
    double UKLandAndBuildingsCA = 0;
    double NonTradingBusinessPremisesRenovationCA = 0;
    double NonTradingEnterpriseZonesCA = 0;
    double NonTradingZeroEmissionsGoodsVehiclesCA = 0;
    double NonTradingAnnualInvestmentAllowance = 0;
    double BusinessManagementCapitalAllowances = 0;
    double OtherNonTradingCapitalAllowances = 0;
    double StructuresAndBuildingsAllowances = 0;
    double ElectricChargePointsAllowances = 0;
    double ElectricChargePointsCharges = 0;
    double NonTradingZeroEmissionsCarsCA = 0;
    double NonTradingZeroEmissionsCarsBC = 0;
    bool Box115IncludesFlatConversionAllowance = false;
};

class CClaimsForCapitalAllowances {
public:
    // Reads the claims of the client, period and CTAP number.
    CClaimsForCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
    // True when the CTAP's claims were found.
    bool IsPopulated() const { return populated_; }

    double GetBusinessPremisesRenovationBC() const { return f_.BusinessPremisesRenovationBC; }
    double GetBusinessManagementBalancingCharges() const { return f_.BusinessManagementBalancingCharges; }
    double GetOtherNonTradingBalancingCharges() const { return f_.OtherNonTradingBalancingCharges; }
    double GetUKLandAndBuildingsBC() const { return f_.UKLandAndBuildingsBC; }
    double GetNonTradingBusinessPremisesRenovationBC() const { return f_.NonTradingBusinessPremisesRenovationBC; }
    double GetNonTradingEnterpriseZonesBC() const { return f_.NonTradingEnterpriseZonesBC; }
    double GetNonTradingZeroEmissionsGoodsVehiclesBC() const { return f_.NonTradingZeroEmissionsGoodsVehiclesBC; }
    double GetUKLandAndBuildingsCA() const { return f_.UKLandAndBuildingsCA; }
    double GetNonTradingBusinessPremisesRenovationCA() const { return f_.NonTradingBusinessPremisesRenovationCA; }
    double GetNonTradingEnterpriseZonesCA() const { return f_.NonTradingEnterpriseZonesCA; }
    double GetNonTradingZeroEmissionsGoodsVehiclesCA() const { return f_.NonTradingZeroEmissionsGoodsVehiclesCA; }
    double GetNonTradingAnnualInvestmentAllowance() const { return f_.NonTradingAnnualInvestmentAllowance; }
    double GetStructuresAndBuildingsAllowances() const { return f_.StructuresAndBuildingsAllowances; }
    double GetElectricChargePointsAllowances() const { return f_.ElectricChargePointsAllowances; }
    double GetElectricChargePointsCharges() const { return f_.ElectricChargePointsCharges; }
    double GetNonTradingZeroEmissionsCarsCA() const { return f_.NonTradingZeroEmissionsCarsCA; }
    double GetNonTradingZeroEmissionsCarsBC() const { return f_.NonTradingZeroEmissionsCarsBC; }
    bool GetBox115IncludesFlatConversionAllowance() const { return f_.Box115IncludesFlatConversionAllowance; }
    // The other allowances and charges not included in the trading figures: UK land and buildings, those for the
    // purposes of management of the business, and other non-trading allowances and charges.
    double GetNonTradingChargesAndAllowancesCA() const {
        return f_.UKLandAndBuildingsCA + f_.BusinessManagementCapitalAllowances + f_.OtherNonTradingCapitalAllowances;
    }
    double GetNonTradingChargesAndAllowancesBC() const {
        return f_.UKLandAndBuildingsBC + f_.BusinessManagementBalancingCharges + f_.OtherNonTradingBalancingCharges;
    }
    // The allowances the reliefs cascade sets against what is left of the total profits; 0 when none are claimed.
    double GetBusinessManagementCapitalAllowances() const { return f_.BusinessManagementCapitalAllowances; }
    double GetOtherNonTradingCapitalAllowances() const { return f_.OtherNonTradingCapitalAllowances; }
    // The non-trading balancing charges and allowances taxed as annual profits and gains: other non-trading, and
    // those for the purposes of the management of the business.
    double GetOtherNonTradingCapitalAllowancesAndChargesBC() const { return f_.OtherNonTradingBalancingCharges; }
    double GetOtherNonTradingCapitalAllowancesAndChargesCA() const { return f_.OtherNonTradingCapitalAllowances; }
    double GetForPurposesOfManagementOfBusinessBC() const { return f_.BusinessManagementBalancingCharges; }
    double GetForPurposesOfManagementOfBusinessCA() const { return f_.BusinessManagementCapitalAllowances; }
    // Every balancing charge claimed outside the trade: management of the business, other non-trading, UK land
    // and buildings, and the non-trading renovation, enterprise-zone and zero-emission goods vehicle charges.
    double GetNonTradingChargesAndAllowancesBalancingCharges() const {
        return f_.BusinessManagementBalancingCharges + f_.OtherNonTradingBalancingCharges + f_.UKLandAndBuildingsBC +
               f_.NonTradingBusinessPremisesRenovationBC + f_.NonTradingEnterpriseZonesBC +
               f_.NonTradingZeroEmissionsGoodsVehiclesBC;
    }

    // Stores figures for the client, period and CTAP (insert or replace), creating the file when needed.
    static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                      const CapitalAllowanceClaimFigures& figures);

private:
    CapitalAllowanceClaimFigures f_;
    bool populated_ = false;
};

// The broker's accessor of the claims.
CClaimsForCapitalAllowances GetClaimsForCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                          int ctapNo);
