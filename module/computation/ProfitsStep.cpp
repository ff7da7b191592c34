// Steps 11 and 14 of a CTAP's computation: the total profits before charges and losses of the same period, and
// the profits chargeable to corporation tax after the trading losses and charges steps.

#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "computation/CTAPComputation.h"
#include "computation/ComputationSteps.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "recordstore/kqhelpers.h"

double GetNetChargeableGains(const ctap_datastruct* result) {
    if (result == nullptr) return 0.0;
    // The gains less the losses of the period, less the capital losses brought forward they take (no more than
    // them) beyond what the restriction of losses brought forward holds back.
    const double heldBack = result->capital_losses_held_back > 0 ? result->capital_losses_held_back : 0.0;
    const double ofPeriod = result->gains_for_period - result->capital_loss_for_period;
    if (ofPeriod <= 0) return 0.0;
    const double usable = result->capital_losses_bf < ofPeriod ? result->capital_losses_bf : ofPeriod;
    const double gains = ofPeriod - (usable - heldBack > 0 ? usable - heldBack : 0.0);
    return gains > 0 ? gains : 0.0;
}

double GetChargeableGains(const ctap_datastruct* result) {
    CTaxLog log("GetChargeableGains", g_CTaxCurrency);
    if (result == nullptr) return 0.0;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    // The record holds the CTAP's figures whether keyed or taken from the capital-assets module (step 9).
    if (HasCapitalAssetsGains(code)) return GetNetChargeableGains(result);
    // Without the capital-assets collection (no client loaded through the broker) there are no gains.
    CCapAssDataCollection* collection = GetCapAssDataCollection();
    if (collection == nullptr) return 0.0;
    CCapAssCTAPData* data = collection->GetCapAssCTAPData(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    if (data == nullptr) return 0.0;
    const double gains = data->GetResults().gains - data->GetAllowableLosses();
    return gains > 0 ? gains : 0.0;
}

namespace {

// The capital losses brought forward the restriction of losses brought forward keeps from the gains of a CTAP from
// 1 April 2020 (CTA 2010 s.269ZBA; FA 2020 Sch 4), within the deductions allowance the trading losses the trade's
// profits take and the deficits brought forward leave: what is held back is carried forward, and the gains (and the
// total profits `total` worked out with every loss taken) grow by it, which is returned. `used` is what the trade's
// profits take of the trading losses brought forward.
double HoldBackCapitalLosses(ctap_datastruct* result, const CT600Struct& r, double total, double used) {
    const double taken = CapitalLossesBroughtForwardUsed(*result);
    const CapitalLossRestrictionReach reach = CapitalLossRestrictionReachOf(*result);
    if (kqdoubcmp(taken, 0.0) <= 0 || reach == CapitalLossRestrictionReach::None) return 0.0;
    // A CTAP across 1 April 2020 is restricted only for the gains accruing from that date: without them stated its
    // gains take the losses whole, and `compute` says what the restriction may hold back.
    if (reach == CapitalLossRestrictionReach::FromFirstApril2020 && result->gains_before_april_2020_stated == 0)
        return 0.0;
    const double trading = kqdoubcmp(result->sch_d_case1, 0.0) > 0 ? result->sch_d_case1 : 0.0;
    const double profits = total + taken + (used < trading ? used : trading);
    double room = BroughtForwardRestrictionFor(BroughtForwardKind::Capital, *result, r, profits).room;
    if (reach == CapitalLossRestrictionReach::FromFirstApril2020) {
        // The earlier gains take their losses whole, the later ones what their own restriction leaves.
        const CapitalLossesAcrossFirstApril2020 c = CapitalLossesAcrossFirstApril2020Of(*result, r, profits);
        room = c.taken_before + c.most_from;
    }
    if (kqdoubcmp(taken, room) <= 0) return 0.0;
    const double held = BTSHFunctions::round(taken - (room > 0 ? room : 0.0));
    result->capital_losses_held_back = held;
    result->capital_losses_cf += held;
    return held;
}

}  // namespace

void DoProfits(ctap_datastruct* result) {
    CTaxLog log("DoProfits", g_CTaxCurrency);
    if (result == nullptr) return;
    const std::int32_t code = GetCTAPCodeOfCTAPData(result);
    CT600Struct* r = GetCT600StructForCTAP(code);

    const double caseVI = kqdoubcmp(result->sch_d_case6, 0.0) > 0 ? result->sch_d_case6 : 0.0;
    // The gains first take every capital loss brought forward they can; the restriction then holds some back.
    result->capital_losses_held_back = 0.0;
    const double gains = GetChargeableGains(result);
    const double used = GetUtilisedAgainstTradingIncome(result, r);
    const double trading = result->sch_d_case1 - used > 0 ? result->sch_d_case1 - used : 0.0;
    const bool loanProfit = kqdoubcmp(result->loan_relationships, 0.0) > 0;

    double total = trading;
    if (loanProfit) total += result->loan_relationships;
    total += caseVI;
    total += result->taxed_income;
    total += result->sch_a_profit;
    if (r != nullptr) {
        const bool shortReturnFiguresZero = RefreshCT600AfterPageSave(code);
        total += r->schedule_d_case_5.total;
        total += gains;
        total += result->investment_income;
        if (!(loanProfit && shortReturnFiguresZero)) total += r->income.a.IntraGroupIncome;
        total += r->income.a.TonnageTaxProfits;
        total += GetIntangiblesGains(r);
    } else {
        total += gains;
        total += result->investment_income;
    }
    if (r != nullptr) total += HoldBackCapitalLosses(result, *r, total, used);
    result->total_profits = total;
}

void DoPCCT(ctap_datastruct* result) {
    CTaxLog log("DoPCCT", g_CTaxCurrency);
    if (result == nullptr) return;
    if (const CT600Struct* r = GetCT600StructForCTAP(GetCTAPCodeOfCTAPData(result))) {
        result->pcct = r->deductions_and_reliefs.profits;
        return;
    }
    const double p =
        BTSHFunctions::round(result->total_profits - result->loss_against_total_profits - result->non_trade_charges);
    result->pcct = p > 0 ? p : 0.0;
}
