#include "records/pages/losses/LossesLegislation.h"

#include "busobjects/GroupReliefValues.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

namespace {

constexpr std::int32_t kReformDate = taxdata::DayNumber(2017, 4, 1);

double Floor(double v) { return v < 0 ? 0.0 : v; }
double Cap(double v, double limit) { return v > limit ? limit : v; }

}  // namespace

int GetLossesLegislationTypeForCTAP(std::int32_t code) {
    const long start = GetCTAPStartDate(code), end = GetCTAPEndDate(code);
    if (start == 0 && end == 0) return 0;
    return CBusinessTaxLegislation::GetLossesLegislationType(static_cast<std::int32_t>(start),
                                                             static_cast<std::int32_t>(end));
}

int GetLossesLegislationTypeForPreviousCTAP(std::int32_t code) {
    std::int32_t previous = 0;
    switch (code) {
        case 7: previous = 6; break;
        case 13: previous = 7; break;
        case 14: previous = 13; break;
        default: break;
    }
    if (previous != 0 && (GetCTAPStartDate(previous) != 0 || GetCTAPEndDate(previous) != 0))
        return GetLossesLegislationTypeForCTAP(previous);
    const long start = GetCTAPStartDate(code);
    return start - 1 < kReformDate ? 0 : 2;
}

bool StoreBroughtForwardSurrenderable(std::int32_t code, double amount, double (CGroupReliefValues::*get)() const,
                                      void (CGroupReliefValues::*set)(double)) {
    const int ctapNo = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    CGroupReliefValues v = GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo);
    if (kqdoubcmp((v.*get)(), amount) == 0) return true;
    (v.*set)(amount);
    return v.EnsurePersisted();
}

double CalcManagementExpensesCFwdPre(double broughtForwardPre, double incurredPre, double utilised,
                                     double surrendered, double carriedForwardTotal) {
    return Cap(Floor(broughtForwardPre + incurredPre - utilised - surrendered), Floor(carriedForwardTotal));
}

double LossesAmountHelper::GetAmountAvailable(double a, double b, double c, double d, double e) const {
    return Floor(a + b - e - c - d);
}

double LossesAmountHelper::ChooseByFlag(double a, std::uint8_t flag, double b) const { return flag == 1 ? b : a; }

double LossesAmountHelper::GetUtilisedLimited(int flag, double limit, double a, double b) const {
    return flag == 0 ? 0.0 : GetUtilisedUpTo(limit, a, b);
}

double LossesAmountHelper::GetUtilisedByLegislation(int legislationType, double limit, double a, double b,
                                                    double c) const {
    return GetUtilisedLimited(legislationType, limit, a, legislationType == 1 ? c : b);
}

double LossesAmountHelper::GetUtilisedUpTo(double limit, double a, double b) const { return a + b > limit ? limit : a + b; }

double LossesAmountHelper::GetTotalLossesBroughtForward(PMCO_INT_REF* /*client*/, long /*period*/,
                                                        CTAPNo ctap) const {
    const std::int32_t code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap));
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (result == nullptr || r == nullptr) return 0.0;
    ReadNonTradingIntangibleFixedAssets(code);
    return result->trading_losses_bf + r->schedule_d_case_3.record.bf_total + r->schedule_a_losses.record.brought_forward +
           r->management_expenses.bf_total + r->non_trading_intangible_fixed_assets.loss_bf;
}
