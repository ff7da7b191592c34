/*
 * Works out the most that may be claimed as first-year tax credit or land remediation credit, and
 * tests keyed credits against those limits. For the first-year credit, a figures struct is filled
 * for the CTAP or for one trade, turned into a maximum, and the keyed amount is then compared with
 * that maximum and the legislated ceiling. The land remediation limits come straight from the
 * CTAP's return record. The CTAP functions read the loaded client and its records, so these must
 * be in place first; a record that is absent leaves its figures at zero.
 */
#include "computation/credits/FirstYearTaxCreditLimits.h"

#include <algorithm>

#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/CorpTradingLosses.h"
#include "computation/ComputationSteps.h"
#include "computation/capital_allowances/claims/FirstYearTaxCredit.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {
constexpr int kFirstYearTaxCreditCeiling = 11;  // legislation value: the most a CTAP's credit may be
constexpr std::int32_t kPropertyCompany = 1;    // business sub-type of a property company
}  // namespace

FirstYearTaxCreditFigures CTAPFirstYearTaxCreditFigures(std::int32_t ctapCode) {
    FirstYearTaxCreditFigures f;
    // A property company is measured by its property business loss and every other sub-type by its
    // trading loss. With no return record the loss stays 0.
    if (const CT600Struct* r = GetCT600StructForCTAP(ctapCode))
        f.loss = g_CTaxCurrency.subtype == kPropertyCompany ? r->losses.ScheduleALossesArising
                                                            : r->losses.TradingLossesCaseIArising;
    const ctap_datastruct* result = GetCTAPDataForCTAP(ctapCode);
    // The loss already found is kept here; only the expenditure, which needs the CTAP's dates,
    // stays 0.
    if (result == nullptr) return f;
    const long start = result->ctap_start.GetDay();
    const long end = result->ctap_end.GetDay();
    const G_CURRENCY& client = g_CTaxCurrency;
    // The result record only marks that the pools hold such plant; the amount comes from the register.
    if (result->environmental_fya != 0)
        f.pooled = CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssets(client.client_ref, client.chart_code,
                                                                               start, end);
    // The non-pooled amount is read whatever the mark on the result record says, as that mark
    // concerns the pools only.
    f.nonPooled = CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssets(client.client_ref, client.chart_code,
                                                                                 start, end);
    return f;
}

FirstYearTaxCreditFigures TradeFirstYearTaxCreditFigures(const PMCO_INT_REF& client, std::uint32_t periodId,
                                                         CTAPNo ctap, long tradeId, std::int32_t ctapStart,
                                                         std::int32_t ctapEnd) {
    FirstYearTaxCreditFigures f;
    // The loss comes from the trade's own losses object, with no property company case as there is
    // for the whole CTAP.
    f.loss = CCorpTradingLosses(client, periodId, int(ctap), tradeId).GetLossesArisingInTheCTAP();
    const char* chart = g_CTaxCurrency.chart_code;
    f.pooled = CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssetsForMT(client, chart, ctapStart, ctapEnd,
                                                                                tradeId);
    f.nonPooled = CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssetsForMT(client, chart, ctapStart,
                                                                                      ctapEnd, tradeId);
    return f;
}

double FirstYearTaxCreditPercentage(std::int32_t ctapStart, std::int32_t ctapEnd) {
    return CTaxBusinessObjectBroker::GetBusinessTaxLegislation().GetCapAllowFirstYearTaxCreditPercentage(ctapStart,
                                                                                                          ctapEnd);
}

double MaximumFirstYearTaxCredit(const FirstYearTaxCreditFigures& f, std::int32_t ctapStart, std::int32_t ctapEnd) {
    return CapAllowFirstYearTaxCreditValidation().CalculateCredit(f.loss, f.pooled, f.nonPooled, ctapStart, ctapEnd);
}

double MaximumTradeFirstYearTaxCredit(const FirstYearTaxCreditFigures& f, std::int32_t ctapStart,
                                      std::int32_t ctapEnd, std::int32_t from, std::int32_t to) {
    // Only a straddling CTAP uses `from` and `to`; on any other, two different windows give the
    // same maximum.
    if (CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditStraddles(ctapStart, ctapEnd))
        return CapAllowFirstYearTaxCreditValidation().ApportionByDays(f.loss, f.pooled, f.nonPooled, ctapStart,
                                                                      ctapEnd, from, to);
    return MaximumFirstYearTaxCredit(f, ctapStart, ctapEnd);
}

bool IsTradeFirstYearTaxCreditAllowed(double credit, double tradeMaximum, double otherTrades, double overallMaximum) {
    // The shared limits are tested on all trades together. With a trade maximum of 600, other
    // trades holding 500 and an overall maximum of 1,000, a credit of 600 passes its own limit but
    // fails at 1,100, while 500 just fits if the ceiling is 1,000 or more. Equal amounts pass.
    const double total = otherTrades + credit;
    const double ceiling = CTaxBusinessObjectBroker::GetBusinessTaxLegislationValues().GetValue(kFirstYearTaxCreditCeiling);
    return kqdoubcmp(credit, tradeMaximum) <= 0 && kqdoubcmp(total, overallMaximum) <= 0 &&
           kqdoubcmp(total, ceiling) <= 0;
}

bool IsFirstYearTaxCreditWithinLimit(double credit, double maximum) {
    return CapAllowFirstYearTaxCreditValidation().IsWithinLegislatedLimit(credit, maximum);
}

LandRemediationCreditLimits MostLandRemediationCredits(std::int32_t ctapCode) {
    LandRemediationCreditLimits most;
    const CT600Struct* r = GetCT600StructForCTAP(ctapCode);
    if (r == nullptr) return most;
    // Negative figures count as zero, so a negative expenditure or loss can't produce a negative
    // limit or enlarge another figure when it is subtracted.
    const auto positive = [](double v) { return v > 0.0 ? v : 0.0; };
    const double enhanced = positive(r->enhanced_expenditure.LandRemEnhancedExpenditureCT600);
    // The trade's loss less the relief it has or could have against the total profits (a claim declined counts as
    // made), what it carries back and what it surrenders (CTA 2009 s.1153(1)).
    const double tradeLoss = TradingLossUnrelievedForLandRemediation(GetCTAPDataForCTAP(ctapCode), r);
    const double propertyArising = positive(r->losses.ScheduleALossesArising);
    // The relief taken is capped at the loss arising, and the result is floored at 0. A loss of
    // 1,000 with 300 surrendered and 200 relieved leaves 500; with 1,500 relieved, the cap makes
    // it 1,000 and nothing is left.
    const double propertyLoss =
        positive(propertyArising - positive(r->group_relief_surrendered.excess_schedule_a_losses) -
                 std::min(positive(r->deductions_and_reliefs.ScheduleALosses), propertyArising));
    const auto sixteenPercent = [](double loss) { return kqround(loss * 16.0 / 100.0, 2, 2); };
    most.trade = sixteenPercent(std::min(tradeLoss, enhanced));
    most.property = sixteenPercent(std::min(propertyLoss, enhanced));
    // The total is worked from the joined losses and not by adding the two limits, since both draw
    // on the same expenditure. Losses of 600 and 700 against expenditure of 1,000 give 96 and 112
    // separately, but 160 together and not 208.
    most.total = sixteenPercent(std::min(tradeLoss + propertyLoss, enhanced));
    return most;
}

void CopyLandRemediationCreditToReturnRecord(std::int32_t ctapCode, const CReconciliation& reconciliation) {
    CT600Struct* record = GetCT600StructForCTAP(ctapCode);
    if (record == nullptr) return;
    // The three amounts are copied as the reconciliation gives them; the total is not added up
    // again here.
    record->reconciliation.SchDITaxCredit = reconciliation.GetSchDITaxCredit();
    record->reconciliation.SchATaxCredit = reconciliation.GetSchATaxCredit();
    record->reconciliation.TotalSchedules = reconciliation.GetTotalSchedules();
}
