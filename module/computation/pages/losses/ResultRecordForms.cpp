#include "computation/pages/losses/ResultRecordForms.h"

#include "bustax/btshfunctions.h"
#include "computation/CTAPComputation.h"
#include "computation/LossFunctions.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "recordstore/kqhelpers.h"

double GainsTotalsCarriedForward(double gain, double loss, double broughtForward) {
    const double left = loss + broughtForward - gain;
    return kqdoubcmp(left, 0.0) < 0 ? 0.0 : left;
}

CapitalGainsFigures CapitalGainsWithoutTotals(const ctap_datastruct& result) {
    ctap_datastruct r = result;
    r.gains_totals_only = 0;
    r.gains_for_period = 0;
    r.capital_loss_for_period = 0;
    r.capital_losses_bf = CapitalLossesCarriedIn(result);
    r.capital_gains_collected = 0;
    TakeCapitalGainsFigures(&r);
    return {r.gains_for_period, r.capital_loss_for_period, r.capital_losses_bf,
            GainsTotalsCarriedForward(r.gains_for_period, r.capital_loss_for_period, r.capital_losses_bf)};
}

double CapitalLossesCarriedIn(const ctap_datastruct& result) {
    if (result.previous != nullptr) return result.previous->capital_losses_cf;
    return result.capital_gains_collected != 0 ? g_PeriodData.field_42 : result.capital_losses_bf;
}

double WorkOutACTCarriedForward(ctap_datastruct* result, double broughtForward, double broughtBack, double paid,
                                double carriedBack) {
    if (result == nullptr) return 0.0;
    result->act_bf = BTSHFunctions::round2(broughtForward);
    result->act_brought_back = BTSHFunctions::round2(broughtBack);
    result->act_paid = BTSHFunctions::round2(paid);
    result->act_carried_back = BTSHFunctions::round2(carriedBack);
    result->act_cf = 0.0;
    DoACT(&g_CTaxCurrency, result);
    return result->act_cf;
}

double ShadowACTSurplus(ctap_datastruct* result, double broughtForward, double broughtBack, double paid) {
    if (result == nullptr) return 0.0;
    const ctap_datastruct kept = *result;
    result->shadow_act_bf = BTSHFunctions::round2(broughtForward);
    result->shadow_act_brought_back = BTSHFunctions::round2(broughtBack);
    result->shadow_act_paid = BTSHFunctions::round2(paid);
    result->shadow_act_carried_back = 0.0;
    DoACT(&g_CTaxCurrency, result);
    const double left = BTSHFunctions::round2(result->shadow_act_bf + result->shadow_act_brought_back +
                                              result->shadow_act_paid - result->shadow_act_set_off);
    *result = kept;
    return kqdoubcmp(left, 0.0) < 0 ? 0.0 : left;
}

bool StoreResultRecordFigures(std::int32_t code, const std::function<void(ctap_datastruct&)>& apply) {
    ctap_datastruct* result = GetCTAPDataForCTAP(code);
    if (result == nullptr) return false;
    g_CurrentCTAPData = *result;
    apply(*result);
    g_CurrentCTAPCode = code;
    g_ComputeCTAPCode = code;
    return RecomputeCTAPAfterPageSave(code);
}
