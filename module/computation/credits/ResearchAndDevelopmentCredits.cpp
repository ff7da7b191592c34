/*
 * Carries research and development figures between the business objects and the CTAP's return
 * record, and works out the amounts that depend on them. A context built from the loaded client
 * feeds the wrapper parameters; the values that come back go through
 * `UpdateReconciliationResearchAndDevelopmentCredit`, which updates the reconciliation, capital
 * allowances and above-the-line objects and the return record, and marks the CTAP for working out
 * again. `CopyTotalsToReturnRecord` separately refreshes the return record's credits from a
 * reconciliation. The remaining functions are small calculations and message texts for the
 * research and creative credits. The client globals must be loaded before the context is made.
 */
#include "computation/credits/ResearchAndDevelopmentCredits.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/UpdateCT600Values.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "bustaxperiod/AccountPeriod.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"
#include "helpers/kqhelpers.h"

using Orba::Tax::Wrappers::RAndDValues;

ResearchAndDevelopmentContext MakeResearchAndDevelopmentContext(CTAPNo ctap) {
    const G_CURRENCY& c = g_CTaxCurrency;
    ResearchAndDevelopmentContext context;
    context.client = c.client_ref;
    context.periodId = c.period_id;
    context.ctap = ctap;
    // The CTAP is held in two forms: `ctap` identifies it to the business objects, while `code` is
    // the value the return and result records are looked up by.
    context.code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    // The account period's dates take precedence, and the client record's dates serve only when no
    // account period is loaded.
    if (c.account_period != nullptr) {
        context.periodStart = static_cast<std::int32_t>(c.account_period->GetStartDate());
        context.periodEnd = static_cast<std::int32_t>(c.account_period->GetEndDate());
    } else {
        context.periodStart = c.period_start.GetDay();
        context.periodEnd = c.period_end.GetDay();
    }
    return context;
}

Orba::Tax::Wrappers::RAndDWrapperParameters MakeWrapperParameters(const ResearchAndDevelopmentContext& context,
                                                                  const CT600Struct* record,
                                                                  const CAboveTheLine& aboveTheLine) {
    // The braces zero every member, so one that is not set below goes out as zero.
    Orba::Tax::Wrappers::RAndDWrapperParameters p{};
    p.ClientNumber = context.client.client_no;
    p.PeriodId = static_cast<std::int32_t>(context.periodId);
    p.CTAPNumber = static_cast<std::int32_t>(context.ctap);
    p.Version2Chart = g_CTaxCurrency.version2 == 1 ? 1 : 0;
    p.PeriodStart = context.periodStart;
    p.PeriodEnd = context.periodEnd;
    FillRAndDStructWrapper(record, &p.ResearchAndDevelopmentStructData);
    p.PrevNotionalTaxCfwd = aboveTheLine.GetPrevNotionalTaxCfwd(0);
    p.PrevExpenditureCreditCfwd = aboveTheLine.GetPrevExpenditureCreditCfwd(0);
    return p;
}

RDECQualifyingSplit SplitRDECQualifyingExpenditure(double qualifying, std::int32_t ctapStart, std::int32_t ctapEnd) {
    const int change = CBusinessTaxLegislation::GetDateIdIfPeriodStraddlesATLLegislationChange(ctapStart, ctapEnd);
    // Without a change inside the CTAP everything falls in the second part. The test on reversed
    // dates also keeps the day count used as divisor below at 1 or more.
    if (change < 0 || ctapEnd < ctapStart) return {0.0, qualifying};
    const std::int32_t from = CBusinessTaxLegislationDates::GetDate(change);
    // The share is by days before the change, both ends of the CTAP counted. For 3,650 over 365
    // days with the change 90 days after the start, 3,650 x 90 / 365 gives 900 before and 2,750
    // from the change.
    const double before = kqround(qualifying * double(from - ctapStart) / double(ctapEnd - ctapStart + 1), 2, 2);
    // The second part is the remainder and not a second rounded share, so the two parts add back
    // to the whole amount.
    return {before, qualifying - before};
}

double RDECTradingReceipt(const RAndDValues& values, bool large, double calculatedCredit) {
    // A keyed add-back wins for a company of any size. When there is none, a company that is not
    // large gets 0.
    if (values.AdditionalAddBackToProfits != 0.0 || !large) return values.AdditionalAddBackToProfits;
    if (calculatedCredit != 0.0) return calculatedCredit;
    // An overridden credit is used only when no credit could be calculated: with the flag set and
    // 5,000 keyed the receipt is 5,000, and with the flag clear it is 0.
    return values.ATLTaxCreditOverrideFlag ? values.AboveTheLineTaxCredit : 0.0;
}

double PayableRAndDCreditPercent(std::int32_t ctapStart, std::int32_t ctapEnd) {
    return CBusinessTaxLegislation::SMEPayableCreditPercent(ctapStart, ctapEnd);
}

double RAndDTaxCreditLossSurrendered(double credit, std::int32_t ctapStart, std::int32_t ctapEnd) {
    const double percent = PayableRAndDCreditPercent(ctapStart, ctapEnd);
    // Written as negated tests so that a value that is not a number also gives 0. The test on the
    // percentage prevents a division by zero.
    if (!(credit > 0.0) || !(percent > 0.0)) return 0.0;
    // Turns the credit back into the loss it was paid on: a credit of 100 at 10 percent means a
    // loss of 1,000 was given up.
    return kqround(credit * 100.0 / percent, 2, 2);
}

double RAndDTaxCreditLossSurrendered(double before, double after, std::int32_t ctapStart, std::int32_t change,
                                     std::int32_t ctapEnd) {
    // A change on the CTAP's first day splits nothing, so it must fall after the start and no
    // later than the end. Otherwise both credits are taken together at the CTAP's percentage.
    if (!(change > ctapStart && change <= ctapEnd)) return RAndDTaxCreditLossSurrendered(before + after, ctapStart, ctapEnd);
    // Each part is divided by the percentage of its own days, the first ending the day before the
    // change. Credits of 100 at 10 percent and 80 at 8 percent give 1,000 + 1,000 = 2,000.
    return kqround(RAndDTaxCreditLossSurrendered(before, ctapStart, change - 1) +
                       RAndDTaxCreditLossSurrendered(after, change, ctapEnd),
                   2, 2);
}

bool UpdateReconciliationResearchAndDevelopmentCredit(const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap,
                                                      std::int32_t periodStart, std::int32_t periodEnd,
                                                      const RAndDValues& values,
                                                      const counted_ptr<CReconciliation>& reconciliation,
                                                      CT600Struct* record, std::int16_t companySize) {
    // With no return record nothing at all is updated, the business objects included, and this
    // counts as success.
    if (record == nullptr) return true;
    record->reconciliation.RAndDAndVaccTaxCredit = values.RAndDAndVaccTaxCreditPostLegislation;
    record->reconciliation.AboveTheLineTaxCredit = values.AboveTheLineTaxCredit;
    if (reconciliation != nullptr) {
        static_cast<void>(reconciliation->EnsurePopulated(true));  // a CTAP without figures holds zeros
        // Set before `ResearchDevTaxCredit` is read below, because that figure is taken from this
        // object. The reconciliation is changed in memory only; this function does not store it.
        reconciliation->SetRAndDAndVaccTaxCreditPostLegislation(values.RAndDAndVaccTaxCreditPostLegislation);
        // The loss given up for the payable credit is no longer carried forward.
        const ctap_datastruct* dates = GetCTAPDataForCTAP(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)));
        // The period's dates stand in when the CTAP has no result record.
        const std::int32_t ctapStart = dates != nullptr ? dates->ctap_start.GetDay() : periodStart;
        reconciliation->SetSurrTaxLoss(RAndDTaxCreditLossSurrendered(
            values.RAndDAndVaccTaxCreditPostLegislation, ctapStart,
            dates != nullptr ? dates->ctap_end.GetDay() : periodEnd));
        // The CTAP's start date picks the rule: one starting on 31 March 2015 uses the earlier
        // return's figure, one starting on 1 April 2015 the later.
        record->reconciliation.ResearchDevTaxCredit =
            ctapStart < taxdata::DayNumber(2015, 4, 1)
                ? EarlierReturnResearchAndDevelopmentCredit(*reconciliation, values.AboveTheLineTaxCredit)
                : reconciliation->GetResearchDevTaxCredit(values.AboveTheLineTaxCredit);
    }

    const counted_ptr<CCapitalAllowances> allowances = busobjects::GetCapitalAllowances(client, periodId, int(ctap), 0);
    static_cast<void>(allowances->EnsurePopulated(true));  // a CTAP without figures holds zeros
    // Only these two figures are replaced; the others keep what was read from the store.
    allowances->SetRAndDEnhancedExpenditureCT600(values.RAndDEnhancedExpenditureCT600);
    allowances->SetRAndDEnhancedExpenditureAdjDI(values.RAndDEnhancedExpenditureAdjDI);
    bool stored = allowances->EnsurePersisted();

    const int code = CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false);
    const counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(client, periodId, int(ctap), 0);
    static_cast<void>(atl->EnsurePopulated(true));  // a CTAP without figures holds zeros
    // Both carried-forward amounts are noted before any setter runs, as they are compared with the
    // new ones after the store.
    const double creditCarried = atl->GetExpenditureCreditCarriedForward();
    const double notionalCarried = atl->GetNotionalTaxCfwd();
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    // A company size of 0 means the caller gave none, and the size is then derived from the one
    // held with the capital allowances and the CTAP's start.
    const std::int16_t size =
        companySize != 0 ? companySize
                         : RAndDCompanySize(allowances->GetCompanySize(),
                                            result != nullptr ? result->ctap_start.GetDay() : periodStart);
    // A large company's qualifying expenditure earns the expenditure credit at the rates of the CTAP's dates; an
    // SME's is the expenditure its enhanced deduction is worked on, which earns no credit.
    const bool large = size == kCompanySizeLarge && result != nullptr;
    // `large` is true only when a result record exists, so its dates can be read here and in the
    // split below without another test.
    if (large) atl->SetCTAPDates(result->ctap_start.GetDay(), result->ctap_end.GetDay());
    const RDECQualifyingSplit split =
        large ? SplitRDECQualifyingExpenditure(values.PreApril2020QualifyingExpenditure, result->ctap_start.GetDay(),
                                               result->ctap_end.GetDay())
              : RDECQualifyingSplit{0.0, values.PreApril2020QualifyingExpenditure};
    atl->SetATLTaxCreditOverrideFlag(values.ATLTaxCreditOverrideFlag);
    atl->SetAboveTheLineTaxCredit(values.AboveTheLineTaxCredit);
    atl->SetNotionalTaxBfwd(values.NotionalTaxBfwd);
    atl->SetBfwdExpenditureCredit(values.BfwdExpenditureCredit);
    atl->SetPreApril2015QualifyingExpenditure(split.beforeChange);
    atl->SetPreApril2020QualifyingExpenditure(split.fromChange);
    // The split fills the two fields above, and this third one is zeroed so that an amount stored
    // earlier is not counted as well.
    atl->SetPostApril2020QualifyingExpenditure(0.0);
    atl->SetSurrenderedByGroupMember(values.SurrenderedByGroupMember);
    // This comes after the dates and the split expenditure are set, so the calculated credit is
    // read from an object that already holds the new figures.
    atl->SetAdditionalAddBackToProfits(RDECTradingReceipt(values, large, atl->GetCalculatedTaxCredit()));
    // The store call stands first so that it is made even when the capital allowances were
    // refused; the other order would skip it. The mark below is cleared in the same way.
    stored = atl->EnsurePersisted() && stored;
    // What is stored as carried forward is the credit before step 1 sets it against the tax, where the computation
    // stores it with the tax taken: once it has changed, the period is computed again before a bring forward takes it.
    if (kqdoubcmp(atl->GetExpenditureCreditCarriedForward(), creditCarried) != 0 ||
        kqdoubcmp(atl->GetNotionalTaxCfwd(), notionalCarried) != 0)
        stored = bringforward::ClearPeriodComputedMark(periodId) && stored;
    atl->Reset();

    // The computation reads the enhanced expenditure from the return record: it follows what was stored, and the
    // CTAP is worked out again before its figures are next used.
    UpdateCT600Values().UpdateCT600CapAllowancesFromBusinessObject(code, allowances);
    if (ctap_datastruct* result = GetCTAPDataForCTAP(code)) result->computed = 0;
    return stored;
}

void CopyTotalsToReturnRecord(std::int32_t code, const CReconciliation& b, const PMCO_INT_REF& client,
                              std::uint32_t periodId, CTAPNo ctap) {
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return;
    CT600Reconciliation& c = record->reconciliation;
    c.TaxAdjustment = b.GetTaxAdjustment();
    c.SurrenderedTaxLoss = b.GetSurrTaxLoss();
    // The return record has one figure for both parts of the credit, so they are added here.
    c.RAndDAndVaccTaxCredit = b.GetRAndDAndVaccTaxCredit() + b.GetRAndDAndVaccTaxCreditPostLegislation();
    // The order must match the `CreativeSector` values, because the loop below uses one index for
    // both. A sector moved in one place only would put its credit in another sector's entry with
    // no error.
    CT600CreditPair* pairs[kCreativeSectorCount] = {
        &c.Film,       &c.Drama,          &c.Documentary,     &c.Animation, &c.Television,      &c.ChildrensProgramming,
        &c.VideoGames, &c.TheatreTouring, &c.TheatreMainRate, &c.Orchestra, &c.PermanentMuseum, &c.TouringMuseum};
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        pairs[s]->TaxCredit = b.GetTaxCredit(CreativeSector(s));
        pairs[s]->PayableCreditRate = b.GetPayableCreditRate(CreativeSector(s));
    }
    c.VaccineTaxCredit = b.GetVaccineTaxCredit();
    // The same date rule as in the reconciliation update applies, but here the above-the-line
    // credit is fetched for the CTAP and not passed in.
    c.ResearchDevTaxCredit =
        GetCTAPStartDate(code) < taxdata::DayNumber(2015, 4, 1)
            ? EarlierReturnResearchAndDevelopmentCredit(b, client, long(periodId), ctap)
            : b.GetResearchDevTaxCredit(
                  CResearchAndDevelopmentCalculations().GetAboveTheLineTaxCredit(client, long(periodId), ctap));
}

double CreativeCreditsTaxAdjustment(const double* credits, const double* rates, int count) {
    double sum = 0;
    // Each credit is scaled back to the amount it was worked on: 250 at 25 percent and 200 at 20
    // percent give 1,000 + 1,000 = 2,000. A rate of 0 or less is skipped, which avoids a division
    // by zero. Both arrays must hold `count` entries, and the sum is not rounded.
    for (int i = 0; i < count; ++i)
        if (rates[i] > 0) sum += credits[i] * 100.0 / rates[i];
    return sum;
}

namespace {

// A percent written plainly: whole, or to two decimals.
std::string PercentFigure(double ratePercent) {
    std::ostringstream out;
    // The tolerance hides tiny differences in the stored rate: 20.004 is shown as 20, while 22.5
    // is shown as 22.50.
    const bool whole = std::fabs(ratePercent - std::round(ratePercent)) < 0.005;
    out << std::fixed << std::setprecision(whole ? 0 : 2) << ratePercent;
    return out.str();
}

}  // namespace

std::string CreativeCreditRateText(double ratePercent) { return PercentFigure(ratePercent) + "%"; }

double CreativeCreditMaximum(double ratePercent, double expenditure, double loss) {
    // The smaller amount limits the credit: at 25 percent, expenditure of 1,000 and a loss of 800
    // allow 200. The result is neither rounded nor floored at 0.
    const double base = expenditure < loss ? expenditure : loss;
    return ratePercent / 100.0 * base;
}

std::string CreativeCreditTooHighText(double entered, double loss, double expenditure, double ratePercent,
                                      double maximum) {
    std::ostringstream out;
    // Amounts show two decimals throughout. The rate is formatted in a stream of its own, so its
    // precision does not carry over to the amounts.
    out << std::fixed << std::setprecision(2) << "The tax credit entered \u00A3" << entered
        << " is higher than the lower of the" << "\n"
        << "trading loss \u00A3" << loss << " or enhanced deduction \u00A3" << expenditure << " x "
        << PercentFigure(ratePercent) << "/" << "100" << "\n\n"
        << "Maximum Allowed \u00A3" << std::setprecision(2) << maximum;
    return out.str();
}

std::string ResearchAndDevelopmentRateText(double ratePercent) {
    std::ostringstream out;
    // The rate uses the stream's default format, so 14.5 appears as 14.5 and not as 14.50, unlike
    // the creative credit texts.
    out << CStringTableDEvu::GetString(476).c_str() << ratePercent << "/" << "100";
    return out.str();
}
