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
//   165 u8 1 when the designated environmentally friendly expenditure (box 119 of the old return) includes enhanced
//       capital allowances for designated energy-saving investments
//   166 10 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record reads as zeros and the object is not populated.
#pragma once

#include <array>
#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/BusinessObjects.h"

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
    bool Box119IncludesEnhancedCapitalAllowances = false;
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

    bool GetBox119IncludesEnhancedCapitalAllowances() const { return f_.Box119IncludesEnhancedCapitalAllowances; }

    // The setters of the claims pages.
    void SetBusinessPremisesRenovationCA(double v) { renovation_ca_ = v; }
    double GetBusinessPremisesRenovationCA() const { return renovation_ca_; }
    void SetBusinessPremisesRenovationBC(double v) { f_.BusinessPremisesRenovationBC = v; }
    void SetNonTradingAnnualInvestmentAllowance(double v) { f_.NonTradingAnnualInvestmentAllowance = v; }
    void SetUKLandAndBuildingsCA(double v) { f_.UKLandAndBuildingsCA = v; }
    void SetUKLandAndBuildingsBC(double v) { f_.UKLandAndBuildingsBC = v; }
    void SetNonTradingStructuresAndBuildingsAllowance(double v) { f_.StructuresAndBuildingsAllowances = v; }
    void SetNonTradingElectricChargePointsAllowance(double v) { f_.ElectricChargePointsAllowances = v; }
    void SetNonTradingElectricChargePointsCharges(double v) { f_.ElectricChargePointsCharges = v; }
    void SetNonTradingBusinessPremisesRenovationCA(double v) { f_.NonTradingBusinessPremisesRenovationCA = v; }
    void SetNonTradingBusinessPremisesRenovationBC(double v) { f_.NonTradingBusinessPremisesRenovationBC = v; }
    void SetForPurposesOfManagementOfBusinessCA(double v) { f_.BusinessManagementCapitalAllowances = v; }
    void SetForPurposesOfManagementOfBusinessBC(double v) { f_.BusinessManagementBalancingCharges = v; }
    void SetOtherNonTradingCapitalAllowancesAndChargesCA(double v) { f_.OtherNonTradingCapitalAllowances = v; }
    void SetOtherNonTradingCapitalAllowancesAndChargesBC(double v) { f_.OtherNonTradingBalancingCharges = v; }
    void SetNonTradingEnterpriseZonesCA(double v) { f_.NonTradingEnterpriseZonesCA = v; }
    void SetNonTradingEnterpriseZonesBC(double v) { f_.NonTradingEnterpriseZonesBC = v; }
    void SetNonTradingZeroEmissionsGoodsVehiclesCA(double v) { f_.NonTradingZeroEmissionsGoodsVehiclesCA = v; }
    void SetNonTradingZeroEmissionsGoodsVehiclesBC(double v) { f_.NonTradingZeroEmissionsGoodsVehiclesBC = v; }
    void SetNonTradingZeroEmissionsCarsCA(double v) { f_.NonTradingZeroEmissionsCarsCA = v; }
    void SetNonTradingZeroEmissionsCarsBC(double v) { f_.NonTradingZeroEmissionsCarsBC = v; }
    void SetBox115IncludesFlatConversionAllowance(bool v) { f_.Box115IncludesFlatConversionAllowance = v; }
    void SetBox119IncludesEnhancedCapitalAllowances(bool v) { f_.Box119IncludesEnhancedCapitalAllowances = v; }

    const CapitalAllowanceClaimFigures& Figures() const { return f_; }
    // True when any figure or flag is set.
    bool HasFigures() const;

    // Stores figures for the client, period and CTAP (insert or replace), creating the file when needed.
    static bool Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                      const CapitalAllowanceClaimFigures& figures);

private:
    friend class CClaimsForCapitalAllowancesCollection;
    CapitalAllowanceClaimFigures f_;
    // The trade's renovation allowance as the buildings-allowances module gives it: shown and kept while a page
    // runs, never stored here (the module keeps it).
    double renovation_ca_ = 0;
    bool populated_ = false;
};

// The claims of every CTAP (1 to 4) of one accounting period. A page edits a `Clone` and, when the user confirms,
// `Copy`s it into a fresh collection from the broker and stores it with `EnsurePersisted`.
class CClaimsForCapitalAllowancesCollection : public CBusinessObjectBase {
public:
    CClaimsForCapitalAllowancesCollection(const PMCO_INT_REF& client, std::uint32_t periodId);

    // The claims object of CTAP number 1 to 4 (out-of-range numbers answer CTAP 1's).
    CClaimsForCapitalAllowances& Get(int ctapNo);
    const CClaimsForCapitalAllowances& Get(int ctapNo) const;

    counted_ptr<CClaimsForCapitalAllowancesCollection> Clone() const;
    // Takes every CTAP's figures of `other` (the same client and period).
    void Copy(const CClaimsForCapitalAllowancesCollection& other);

    // The boxes 750 and 755 over the period's CTAPs: the other non-trading allowances and charges.
    double GetTotalNonTradingChargesAndAllowancesCA() const;
    double GetTotalNonTradingChargesAndAllowancesBC() const;

    // Stores every CTAP that was stored before or now holds a figure. Nothing is stored without write access
    // (reported); false when a store failed.
    [[nodiscard]] bool EnsurePersisted() override;

private:
    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    std::array<CClaimsForCapitalAllowances, 4> claims_;
};

// The broker's accessors of the claims: one CTAP's, and the collection of the period.
CClaimsForCapitalAllowances GetClaimsForCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                          int ctapNo);
counted_ptr<CClaimsForCapitalAllowancesCollection> GetClaimsForCapitalAllowancesCollection(const PMCO_INT_REF& client,
                                                                                           std::uint32_t periodId);
