// Capital-allowance services of the shared business-tax library: asset tests, the AIA claimed on short-life
// (individually treated) assets, the window of the enhanced allowances on environmentally beneficial plant, and the
// allowances and charges of the restricted kinds.
//
// Restricted kinds (bits of an asset's additional flags): 2 zero-emission goods vehicles, 32 enterprise zones,
// 64 electric charge points, 128 research and development allowance, 256 zero-emission cars. An asset has at most
// one restricted kind: the first of enterprise zones, electric charge point, research and development allowance,
// zero-emission cars and zero-emission goods vehicle whose flag it carries.
//
// The restricted figures of a CTAP (client key, chart code, CTAP start and end, period id) are worked out from the
// client's assets and their figures for the period; only assets that are not excluded from allowances count:
// - `GetRestrictedPooledAllowance` (kind, pooled): the pooled additions at 100% of the kind in the CTAP (the
//   initial written-down value of each pooled asset of the kind bought in the CTAP; every restricted kind is a
//   100% first-year kind), never more than `pooled` (the pooled 100% first-year allowances given) and never below 0;
// - `GetNonPooledCharge` (kind): the balancing charges of the non-pooled assets of the kind disposed of in the CTAP,
//   each the disposal value plus the allowances of the period (WDA and AIA) less the value brought forward and the
//   additions of the period, when that is above 0;
// - `GetRestrictedCharge` (kind, adjustments): when the pools' balancing adjustments `adjustments` are a charge
//   (above 0), its share in proportion to the disposal values (never more than the price) of the pooled assets of
//   the kind disposed of in the CTAP among those of every pooled asset disposed of in it; otherwise 0.
#pragma once

#include <cstdint>
#include <string>

#include "busobjects/Assets.h"
#include "sharedtypes/client.h"
#include "sharedtypes/ctapdata.h"
#include "sharedtypes/recordkeys.h"

// Whether the accounting period from `start` to `end` reaches the enhanced allowances on energy-saving and
// environmentally beneficial plant (1 April 2001 to 31 March 2020): it ends on or after the first day and starts
// on or before the last.
bool QualifiesForEnvironAllow(long start, long end);

class CCapitalAllowancesShared {
public:
    static constexpr int kKindZeroEmissionsGoodsVehicles = 2;
    static constexpr int kKindEnterpriseZones = 32;
    static constexpr int kKindElectricChargePoints = 64;
    static constexpr int kKindResearchAndDevelopment = 128;
    static constexpr int kKindZeroEmissionsCars = 256;

    // The asset's restricted kind, 0 for none.
    static int GetRestrictedKind(const CAsset& asset);
    // Whether additional flags mark a kind that takes a 100% first-year allowance (every restricted kind).
    static bool IsAssetOfFYA100Type(std::uint32_t additionalFlags);
    // A car for the first-year allowances: an asset of the motor pool, unless bought from 1 April 2009 with the
    // flag that the car rules do not apply.
    static bool IsCar(int businessType, long purchaseDate, char poolType, std::uint32_t group,
                      std::uint32_t additionalFlags);

    // The AIA claimed in CTAP `ctapNo` on the client's individually treated (not pooled, not excluded) assets of
    // the record's period; with `tradeNo` above 0 only the assets of that trade.
    // The CTAP's AIA limit: the one the person confirmed when it differs from the statutory one, else the statutory
    // limit of the CTAP's dates for the client's business type.
    static double GetAIALimit(const G_CURRENCY* client, const ctap_datastruct* result);
    // What a pool holds before its writing-down allowance and small-pool write-off: brought forward, the transfer
    // from the long-life pool and every kind of addition, less the disposals and the AIA and first-year allowances.
    static double CalculateSubTotal(const ap_data* pool);

    static double GetAIAClaimedForShortLifeAssets(const G_CURRENCY* client, int ctapNo, std::uint32_t tradeNo);

    static double GetRestrictedPooledAllowance(int kind, double pooled, const PMCO_INT_REF& client,
                                               const char* chartCode, long ctapStart, long ctapEnd,
                                               std::uint32_t periodId);
    static double GetNonPooledCharge(int kind, const PMCO_INT_REF& client, const char* chartCode, long ctapStart,
                                     long ctapEnd, std::uint32_t periodId);
    static double GetRestrictedCharge(int kind, double adjustments, const PMCO_INT_REF& client,
                                      const char* chartCode, long ctapStart, long ctapEnd, std::uint32_t periodId);

    // The expenditure on environmentally beneficial plant (not excluded, `IsGreen` for the CTAP from `ctapStart`
    // to `ctapEnd`): each asset's initial written-down value, of the assets treated on their own or of those in
    // the pools.
    static double GetTotalOfEnvFriendlyNonPooledAssets(const PMCO_INT_REF& client, const char* chartCode,
                                                       long ctapStart, long ctapEnd);
    static double GetTotalOfEnvFriendlyPooledAssets(const PMCO_INT_REF& client, const char* chartCode,
                                                    long ctapStart, long ctapEnd);
    // The same totals of the assets of one trade of a client with several trades (its multiple-trade id).
    static double GetTotalOfEnvFriendlyNonPooledAssetsForMT(const PMCO_INT_REF& client, const char* chartCode,
                                                            long ctapStart, long ctapEnd, long tradeId);
    static double GetTotalOfEnvFriendlyPooledAssetsForMT(const PMCO_INT_REF& client, const char* chartCode,
                                                         long ctapStart, long ctapEnd, long tradeId);

    // The patents and licences treated on their own (group 148, not pooled, not excluded) in CTAP `ctapNo` of the
    // record's period: their writing-down allowances, and for those disposed of in the CTAP their balancing charges
    // and balancing allowances. The outputs are set (0 when there is nothing), never added to.
    static void CalculateIndividualPatentAssets(const G_CURRENCY* client, int ctapNo, double* allowances,
                                                double* charges, double* balancingAllowances);

    // The balancing figure of a non-pooled asset disposed of in the period: the disposal value less the value left
    // (brought forward and added, less the allowances of the period); above 0 a charge, below 0 an allowance.
    static double NonPooledBalancingFigure(const CAssetPeriod& period);

    // Whether CTAP `ctapNo` of the client record is the final chargeable period of the trade an asset of
    // `tradeId` (0 for none) belongs to (CAA 2001 s.65(1)): for an asset of one of a company's several trades the
    // CTAP in which that trade ends; otherwise the CTAP whose pools carry the last-year flag (the trade ended at its
    // end, or the period's "trade ceased" tick).
    static bool IsFinalChargeablePeriod(const G_CURRENCY* client, int ctapNo, std::uint32_t tradeId);

    // The figures of an individually treated asset held in CTAP `ctapNo` of a period of `numberOfCTAPs` CTAPs.
    // In the final chargeable period (`finalPeriod`) the permanent discontinuance of the trade is a disposal event
    // for every asset still held (CAA 2001 s.61(1)): no writing-down allowance, no AIA (s.38B general exclusion 1)
    // nor first-year allowance (s.46(2)), and a balancing figure of the disposal value keyed for the asset (its
    // disposal dated in the CTAP; nil when none is keyed) less its value left. A patent or licence is not plant and
    // keeps its own treatment.
    struct SingleAssetFigures {
        double wda = 0;
        double aia = 0;
        double balancing = 0;  // above 0 a charge, below 0 an allowance; 0 unless `disposed`
        bool disposed = false;
    };
    static SingleAssetFigures SingleAssetFiguresOfCTAP(const CAsset& asset, const CAssetPeriod& period,
                                                       int numberOfCTAPs, int ctapNo, long ctapStart, long ctapEnd,
                                                       bool finalPeriod);

    // The value carried forward of a pool or an asset: brought forward and added, less the disposals, the value
    // written off, the writing-down allowance and the AIA.
    static double CalculateWDVCarriedForward(double wdvBf, double additions, double disposals, double writtenOff,
                                             double wda, double aia);
    // The part of the CTAP's 100% allowances (`total100`, the report's total) given on assets of a restricted kind:
    // the initial written-down values of the counted assets of the kind, pooled or not, bought in the CTAP; never
    // more than `total100` and never below 0.
    static double GetRestrictedAllowance(int kind, const PMCO_INT_REF& client, const char* chartCode, long ctapStart,
                                         long ctapEnd, std::uint32_t periodId, double total100);
    // The caption of the total of the 100% allowances: "Total 100% allowances", with " *" when an allowance was
    // restricted and " (including special allowances)" when any of enterprise zones, zero-emission goods vehicles
    // or electric charge points is among them.
    static std::string BuildTotalFirstYearAllowanceDescription(bool restricted, bool enterpriseZones,
                                                               bool zeroEmissionsGoodsVehicles,
                                                               bool electricChargePoints);
    // The small pools written off in the CTAP: the general and the special-rate pools' values, each when above 0.
    static double CalculateWrittenOffSmallPool(double general, double special);
    // The annual investment allowances of the CTAP: the general and special-rate pools' and those given on
    // individually treated assets.
    static double CalculateAIATotal(double general, double special, double shortLife);
    // Whether the pool of `poolType` (1 the main pool, 3 the special-rate pool) has a writing-down allowance in the
    // CTAP (its `poolWDA` above 0, or for the main pool the allowances of the individually treated assets, `basis`,
    // above 0) and the pool's writing-down rate changes inside the CTAP. The pool type chooses the rates; the
    // rate-change type is kept for the callers' sake.
    static bool GetHasWDAAndStraddlesRateChangeDate(int poolType, int rateChangeType, const PMCO_INT_REF& client,
                                                    const char* chartCode, std::uint32_t periodId, int businessType,
                                                    double basis, long ctapStart, long ctapEnd, double poolWDA);
};

// The running totals of the printed capital allowances report: its allowances (column 1006), balancing charges
// (1004) and balancing allowances (1005). The report zeroes and fills them; they keep the last report's values.
extern double wda_total;
extern double bcharge_total;
extern double ballow_total;

// Texts of the printed capital allowances report.
class ReportStringGenerator {
public:
    // The working of the hybrid writing-down rate of the pool of `poolType` (1 the main pool, 3 the special-rate
    // pool) over the CTAP from `start` to `end`: each rate in force with its days, and the hybrid rate with two
    // decimals, as "Main pool: 18.00% x 90/366 + 20.00% x 276/366 = 19.51%". Empty for dates missing or reversed.
    static std::string GenerateHybridRateCalculation(long start, long end, int poolType, double basis,
                                                     int rateChangeType, int businessType);
};

// The machinery and plant a company treats asset by asset (not pooled, not excluded from allowances, neither a car
// of the motor pool nor a patent or licence) in CTAP `ctapNo` of the client record's period: the allowances
// (writing-down allowances, AIA and balancing allowances), the AIA among them, and the balancing charges.
class CNonPooledMachineryAndPlant {
public:
    CNonPooledMachineryAndPlant(const G_CURRENCY& client, int ctapNo);
    double get_OtherAllow() const { return allowances_; }
    double get_AIA() const { return aia_; }
    double get_OtherCharges() const { return charges_; }

private:
    double allowances_ = 0;
    double aia_ = 0;
    double charges_ = 0;
};

// The part of the machinery and plant a company treats asset by asset in CTAP `ctapNo` that runs at the special rate
// (its period figures marked so, or an asset of the special-rate pool): of the cars outside the pools (`cars` true:
// motor-car assets, each writing-down allowance rounded to the pound as the computation rounds it) or of the other
// assets CNonPooledMachineryAndPlant takes (`cars` false). Allowances are the writing-down and balancing
// allowances, the AIA apart; charges the balancing charges. The return states them with the special rate pool's.
class CSpecialRateSingleAssets {
public:
    CSpecialRateSingleAssets(const G_CURRENCY& client, int ctapNo, bool cars);
    double GetAllowances() const { return allowances_; }
    double GetCharges() const { return charges_; }

private:
    double allowances_ = 0;
    double charges_ = 0;
};
