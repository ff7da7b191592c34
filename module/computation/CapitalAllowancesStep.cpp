// Step 2 of a CTAP's computation: the capital allowances and balancing adjustments of the CTAP, gathered into
// the result record from its three pool blocks and from the structures and buildings allowance; and the
// industrial and agricultural buildings allowances that the trading step deducts.
//
// The individual (non-pooled) assets, carrying the pools forward and their last-year flags belong to the asset
// register of the capital-allowance pages. Until the register is here the step takes the pool blocks as they
// stand (as the period apportionment or the pool records file left them) and no asset adds to the figures.

#include <cstring>

#include "btba/btba010.h"
#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "busobjects/MultipleTrade.h"
#include "client/CTAPAccessors.h"
#include "client/ClientRecord.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "recordstore/kqhelpers.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// The restricted kinds and the block of `restricted_allowances` each feeds.
enum RestrictedBlock { kEnterpriseZones = 0, kZeroEmissionGoodsVehicles = 1, kElectricChargePoints = 2,
                       kZeroEmissionCars = 3, kResearchAndDevelopment = 4 };
constexpr int kKindZeroEmissionGoodsVehicles = 2;
constexpr int kKindEnterpriseZones = 32;
constexpr int kKindElectricChargePoints = 64;
constexpr int kKindResearchAndDevelopment = 128;
constexpr int kKindZeroEmissionCars = 256;

const ap_data& PoolOrEmpty(const ap_data* pool) {
    static const ap_data empty{};
    return pool != nullptr ? *pool : empty;
}

bool PoolsMerged(const ctap_datastruct* result) {
    return PoolOrEmpty(result->general_pool).mergeassets != 0 || PoolOrEmpty(result->motor_pool).mergeassets != 0;
}

// A balancing adjustment: 0 or more a charge, negative an allowance (by its size).
void AddBalancingAdjustment(double adjustment, double& charges, double& allowances) {
    if (adjustment >= 0)
        charges += adjustment;
    else
        allowances += -adjustment;
}

// The part of the pooled allowances `pooled` and of the balancing adjustments `adjustments` that falls to the
// assets of a restricted kind, and the charges on its non-pooled assets. The shares come from the asset register;
// without it no asset is of a restricted kind and every share is 0.
double GetRestrictedPooledAllowance(int /*kind*/, double /*pooled*/) { return 0.0; }
double GetNonPooledCharge(int /*kind*/) { return 0.0; }
double GetRestrictedCharge(int /*kind*/, double /*adjustments*/) { return 0.0; }

}  // namespace

void ClearCapitalAllowanceTotals(ctap_datastruct* result) {
    if (result == nullptr) return;
    result->motor_balancing_charges = 0;
    result->motor_balancing_allowances = 0;
    result->motor_wda = 0;
    result->balancing_charges = 0;
    result->balancing_allowances = 0;
    result->wda = 0;
    result->sba_wda = 0;
    result->fya_expenditure = 0;
    result->non_fya_expenditure = 0;
    for (RestrictedAllowances& block : result->restricted_allowances) block = RestrictedAllowances{};
}

double CalculatePoolsWDA(const ctap_datastruct* result, double aiaOnShortLifeAssets, bool multipleTrades) {
    if (result == nullptr) return 0.0;
    const ap_data& gp = PoolOrEmpty(result->general_pool);
    const ap_data& mp = PoolOrEmpty(result->motor_pool);
    const ap_data& sp = PoolOrEmpty(result->special_pool);
    double generalWDA = gp.wda;
    if (PoolsMerged(result) && !multipleTrades) generalWDA += mp.wda;
    return generalWDA + gp.fya + gp.fya40 + gp.fya100 + sp.wda + sp.fya100 + gp.write_off_small_pool_value +
           sp.write_off_small_pool_value + gp.aia + sp.aia + aiaOnShortLifeAssets;
}

void CalculateRestrictedAllowances(ctap_datastruct* result) {
    if (result == nullptr) return;
    const ap_data& gp = PoolOrEmpty(result->general_pool);
    const ap_data& sp = PoolOrEmpty(result->special_pool);
    const double pooled100 = gp.fya100 + sp.fya100;
    const double adjustments = gp.bchg + sp.bchg;
    RestrictedAllowances* blocks = result->restricted_allowances;

    RestrictedAllowances& goods = blocks[kZeroEmissionGoodsVehicles];
    goods.pooled_allowance = GetRestrictedPooledAllowance(kKindZeroEmissionGoodsVehicles, pooled100);
    const double goodsCharge = GetRestrictedCharge(kKindZeroEmissionGoodsVehicles, adjustments);
    goods.charges = GetNonPooledCharge(kKindZeroEmissionGoodsVehicles) + goodsCharge;

    const double pooledLeft = pooled100 - goods.pooled_allowance > 0 ? pooled100 - goods.pooled_allowance : 0.0;
    const struct {
        int kind;
        RestrictedBlock block;
    } rest[] = {{kKindEnterpriseZones, kEnterpriseZones},
                {kKindElectricChargePoints, kElectricChargePoints},
                {kKindResearchAndDevelopment, kResearchAndDevelopment}};
    for (const auto& r : rest) {
        blocks[r.block].pooled_allowance = GetRestrictedPooledAllowance(r.kind, pooledLeft);
        blocks[r.block].charges = GetNonPooledCharge(r.kind) + GetRestrictedCharge(r.kind, adjustments - goodsCharge);
    }

    RestrictedAllowances& cars = blocks[kZeroEmissionCars];
    cars.pooled_allowance = GetRestrictedPooledAllowance(kKindZeroEmissionCars, pooled100);
    cars.charges = GetNonPooledCharge(kKindZeroEmissionCars) + GetRestrictedCharge(kKindZeroEmissionCars, adjustments);
}

bool HasBuildingAllowanceFigures(const ctap_datastruct* result) {
    if (result == nullptr) return false;
    if (kqdoubcmp(result->iba_allowances, 0.0) != 0 || kqdoubcmp(result->iba_charges, 0.0) != 0) return true;
    if (result->building_allowances_flag == 'Y') return false;
    return kqdoubcmp(result->aba_allowances, 0.0) != 0 || kqdoubcmp(result->aba_charges, 0.0) != 0;
}

namespace {

double TotalsDouble(const unsigned char* totals, int offset) {
    double v;
    std::memcpy(&v, totals + offset, sizeof v);
    return v;
}

}  // namespace

double GetIndustrialBuildingAllowances(const ctap_datastruct* result, std::uint32_t clientNo, std::uint32_t periodId) {
    if (result == nullptr) return 0.0;
    const double own = BTSHFunctions::round(result->iba_allowances - result->iba_charges);
    if (HasBuildingAllowanceFigures(result)) return own;
    const bool flagged = result->building_allowances_flag == 'Y';
    double start = 0.0;
    if (flagged && (result->iba_allowances != 0.0 || result->iba_charges != 0.0)) start = own;
    unsigned char totals[kBtbaTotalsSize];
    btba010_get_totals(clientNo, periodId, GetCurrentCTAPNumber(), totals);
    const double x = BTSHFunctions::round(TotalsDouble(totals, kBtbaTotalsIndustrialAllowances) -
                                          TotalsDouble(totals, kBtbaTotalsIndustrialCharges));
    return flagged ? start + x : x;
}

double GetAgriculturalBuildingAllowances(const ctap_datastruct* result, std::uint32_t clientNo,
                                         std::uint32_t periodId) {
    if (result == nullptr) return 0.0;
    const double own = BTSHFunctions::round(result->aba_allowances - result->aba_charges);
    if (HasBuildingAllowanceFigures(result)) return own;
    if (result->building_allowances_flag == 'Y')
        return result->aba_allowances != 0.0 || result->aba_charges != 0.0 ? own : 0.0;
    unsigned char totals[kBtbaTotalsSize];
    btba010_get_totals(clientNo, periodId, GetCurrentCTAPNumber(), totals);
    return BTSHFunctions::round(TotalsDouble(totals, kBtbaTotalsAgriculturalAllowances) -
                                TotalsDouble(totals, kBtbaTotalsAgriculturalCharges));
}

void do_capallow(G_CURRENCY* client, ctap_datastruct* result, PERIOD_DATA* /*periodData*/) {
    CTaxLog log("do_capallow", g_CTaxCurrency);
    if (result == nullptr || client == nullptr) return;
    ClearCapitalAllowanceTotals(result);

    const ap_data& gp = PoolOrEmpty(result->general_pool);
    const ap_data& mp = PoolOrEmpty(result->motor_pool);
    const ap_data& sp = PoolOrEmpty(result->special_pool);

    AddBalancingAdjustment(gp.bchg, result->balancing_charges, result->balancing_allowances);
    AddBalancingAdjustment(sp.bchg, result->balancing_charges, result->balancing_allowances);

    // No asset register yet: no AIA is claimed on short-life assets.
    const bool multipleTrades = CMultipleTrade::HasMultipleTrades(client->client_ref);
    result->wda += CalculatePoolsWDA(result, 0.0, multipleTrades);
    if (!PoolsMerged(result)) result->motor_wda += mp.wda;

    result->fya_expenditure += gp.add_fya + gp.add_fya40 + gp.add_fya100 + sp.add_fya100;
    result->non_fya_expenditure += gp.add + mp.add;
    AddBalancingAdjustment(mp.bchg, result->motor_balancing_charges, result->motor_balancing_allowances);

    result->wda = BTSHFunctions::round(result->wda);
    result->motor_wda = BTSHFunctions::round(result->motor_wda);

    StructuresAndBuildingsAllowanceWrapper sba(client->client_no, client->period_id, client->version2 != 0,
                                               client->period_start.GetDay(), client->period_end.GetDay());
    sba.SetSelectedCtapNo(static_cast<int>(result->ctap_no));
    sba.Populate();
    result->sba_wda = sba.GetWDATotal();

    CalculateRestrictedAllowances(result);
}
