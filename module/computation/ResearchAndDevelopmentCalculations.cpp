/*
 * Follows a CTAP's research and development expenditure credit through the steps that use it up:
 * its own corporation tax, the notional tax restriction, the PAYE cap, other periods, group
 * surrender, other liabilities, and last the payable balance. Each step's method calls the one
 * before it and nothing is stored between calls, so a change to an early step moves every later
 * figure. The constructor has to give the credit its rate and liability before a step is read.
 * ReadCreditsAgainstTax brings the return record up to date, builds the report object and gathers
 * the credits set against the tax.
 */
#include "computation/ResearchAndDevelopmentCalculations.h"

#include <algorithm>
#include <cmath>

#include "busobjects/CTRatesCalculation.h"
#include "busobjects/CapitalAllowancesCalculation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/daynumber.h"

// Members are initialised in the order the class declares them, so aboveTheLine_ has to be
// declared ahead of aboveTheLineShared_, which is copied from it.
ResearchAndDevelopmentReportInfo::ResearchAndDevelopmentReportInfo(CT600Struct* record, const CAccountPeriod* period,
                                                                   const PMCO_INT_REF& client, long periodId,
                                                                   CTAPNo ctap, long extra)
    : aboveTheLine_(busobjects::GetAboveTheLine(client, std::uint32_t(periodId), int(ctap), extra)),
      aboveTheLineShared_(aboveTheLine_),
      record_(record) {
    // Step 1 sets the credit against the CTAP's corporation tax, unless a discharge was keyed.
    ApplyCorporationTaxLiability(*aboveTheLine_, record_);
    // Without an account period both dates keep the values the class gives them.
    if (period != nullptr) {
        periodStart_ = period->GetStartDate();
        periodEnd_ = period->GetEndDate();
    }
    // The CTAP takes the account period's dates unless its own are found below. The two are kept
    // apart because a CTAP can cover only part of the period, and the tax rate is worked over the
    // CTAP.
    ctapStart_ = periodStart_;
    ctapEnd_ = periodEnd_;
    if (const ctap_datastruct* dates = GetCTAPDataForCTAP(
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false)))) {
        ctapStart_ = dates->ctap_start.GetDay();
        ctapEnd_ = dates->ctap_end.GetDay();
    }
    // The reconciliation is asked for with the account period's dates, not the CTAP's, so it has
    // to come after they are set.
    reconciliation_ =
        busobjects::GetReconciliation(client, std::uint32_t(periodId), int(ctap), periodStart_, periodEnd_, extra);
    corpLoan_ = busobjects::GetCorpLoan(client, std::uint32_t(periodId), int(ctap));
}

double RDECCorporationTaxLiability(const CT600Struct& record) {
    // Tax of 1000 less income tax of 300 gives 700; with tax of 200 the result is 0, not −100.
    return std::max(0.0, record.tax_calculation.corporation_tax_chargeable - record.deductions.IncomeTaxDeducted);
}

double MergedSchemeNotionalTaxRate(const CT600Struct& record, bool ringFenceTrade) {
    const std::int32_t start = record.company_information.ctap_start.GetDay();
    const std::int32_t end = record.company_information.ctap_end.GetDay();
    // Under the merged scheme step 2's notional tax of a company with no taxable total profits for the period is at
    // the small profits rate (CTA 2009 s.1042K(4)); any other's at the main rate. Both are given, so that the
    // figures follow the profits of the CTAP as last computed, never a rate stored with them before; a ring fence
    // trade's, and the credit of an earlier period, keep the figures as stored.
    if (ringFenceTrade || !CBusinessTaxLegislation::UseMergedRAndDScheme(start) || end < start) return 0.0;
    const CTRatesCalculation rates = busobjects::GetCTRateCalculation();
    // Either figure above 0 is enough for the main rate, so a CTAP with tax chargeable but no
    // profits recorded does not fall to the small profits rate.
    if (record.deductions_and_reliefs.profits > 0.0 || record.tax_calculation.corporation_tax_chargeable > 0.0)
        return rates.CalculateCTRateForPeriod(start, end);
    return rates.CalculateSmallProfitsRateForPeriod(start, end);
}

void ApplyCorporationTaxLiability(CAboveTheLine& aboveTheLine, const CT600Struct* record) {
    // The figures are populated before the rate and the liability are set, so that a later first
    // load cannot replace them. With no return record neither is set.
    static_cast<void>(aboveTheLine.EnsurePopulated(false));  // a CTAP without figures holds zeros
    if (record != nullptr)
        aboveTheLine.SetNotionalTaxRate(MergedSchemeNotionalTaxRate(*record, aboveTheLine.GetRingFenceTradeFlag()));
    if (record != nullptr)
        aboveTheLine.SetCorporationTaxLiability(RDECCorporationTaxLiability(*record),
                                                std::max(0.0, record->tax_calculation.corporation_tax_chargeable));
}

std::int16_t RAndDCompanySize(std::int16_t stored, std::int32_t ctapStart) {
    // A size of 0 stands for none stored. The size is then looked up as at the CTAP's first day,
    // for the global current client.
    if (stored != 0) return stored;
    return CompanySizeOfBusinessSize(readBusinessSizeForClientAndDate(g_CTaxCurrency.client_no, ctapStart));
}

bool ClaimsExpenditureCredit(CAboveTheLine& aboveTheLine) {
    if (!aboveTheLine.EnsurePopulated(false)) return false;
    // Amounts brought forward or surrendered by a group member are enough by themselves, so a CTAP
    // with no credit of its own can still count as claiming.
    return aboveTheLine.GetCalculatedTaxCredit() != 0.0 || aboveTheLine.GetAdditionalAddBackToProfits() != 0.0 ||
           aboveTheLine.GetSurrenderedByGroupMember() != 0.0 || aboveTheLine.GetBfwdExpenditureCredit() != 0.0 ||
           aboveTheLine.GetNotionalTaxBfwd() != 0.0;
}

double ResearchAndDevelopmentReportInfoPostApril2019::GetCreditAmount() const {
    // The choice between this and the version below reaches every step, because the whole chain
    // starts from GetCreditAmount.
    return aboveTheLine_->GetAdditionalAddBackToProfits();
}

double ResearchAndDevelopmentReportInfoPreApril2019::GetCreditAmount() const {
    return aboveTheLine_->GetCalculatedTaxCredit();
}

double ResearchAndDevelopmentReportInfo::GetTotalQualifyingExpenditure() const {
    return ::GetAboveTheLineTotalQualifyingExpenditure(aboveTheLine_);
}

double ResearchAndDevelopmentReportInfo::GetExpenditureCreditClaim() const {
    const double subcontracted = GetWorkSubcontractedByLargeCompany();
    const double subsidised = GetSubsidisedAndCappedWork();
    // The credit amount stands for the claim only when neither separate kind of work has a figure.
    // With 40 subcontracted and 25 subsidised the claim is 65, whatever the credit amount says.
    return subsidised == 0.0 && subcontracted == 0.0 ? GetCreditAmount() : subcontracted + subsidised;
}

bool ResearchAndDevelopmentReportInfo::HasExpenditureCreditSteps() const {
    // One non-zero figure is enough, so the steps also appear for a CTAP that has only brought
    // forward or surrendered amounts. The tests are against exactly 0, so a negative figure counts
    // too.
    return GetExpenditureCreditClaim() != 0.0 || GetSurrenderedByGroupMemberAndBroughtForward() != 0.0 ||
           GetCreditAfterNotionalTax() != 0.0 || GetNotionalTaxCarriedForward() != 0.0 ||
           GetNotionalTaxBroughtForward() != 0.0;
}

double ResearchAndDevelopmentReportInfo::GetSurrenderedByGroupMemberAndBroughtForward() const {
    return aboveTheLine_->GetSurrenderedByGroupMember() + aboveTheLine_->GetBfwdExpenditureCredit();
}

double ResearchAndDevelopmentReportInfo::GetTotalCreditAvailable() const {
    // This is the opening balance of the chain: the period's own credit plus what was surrendered
    // to the company and brought forward.
    return GetCreditAmount() + GetSurrenderedByGroupMemberAndBroughtForward();
}

double ResearchAndDevelopmentReportInfo::GetNotionalTaxBroughtForward() const {
    return aboveTheLine_->GetNotionalTaxBfwd();
}

double ResearchAndDevelopmentReportInfo::GetPreStep1CorporationTaxLiability() const {
    return record_ != nullptr ? record_->tax_calculation.corporation_tax_chargeable : 0.0;
}

double ResearchAndDevelopmentReportInfo::GetNotionalTaxDischarged() const {
    return aboveTheLine_->GetNotionalTaxDischarged();
}

double ResearchAndDevelopmentReportInfo::GetNotionalTaxBroughtForwardLeft() const {
    return GetNotionalTaxBroughtForward() - GetNotionalTaxDischarged();
}

double ResearchAndDevelopmentReportInfo::GetCorporationTaxChargeable() const {
    // Notional tax brought forward is used before step 1, so it lowers the tax the credit can
    // meet: 1000 with 150 discharged leaves 850.
    return std::max(0.0, GetPreStep1CorporationTaxLiability() - GetNotionalTaxDischarged());
}

double ResearchAndDevelopmentReportInfo::GetIncomeTaxDeducted() const {
    if (record_ == nullptr) return 0.0;
    // Only the income tax that the liability left for step 1 can take is applicable to it.
    return std::max(0.0, std::min(record_->deductions.IncomeTaxDeducted, GetCorporationTaxChargeable()));
}

double ResearchAndDevelopmentReportInfo::GetCorporationTaxLiability() const {
    // The income tax has already been held to the tax chargeable. With 850 chargeable and 900
    // deducted, 850 applies and the liability is 0.
    return std::max(0.0, GetCorporationTaxChargeable() - GetIncomeTaxDeducted());
}

double ResearchAndDevelopmentReportInfo::GetDischargedAgainstCorporationTax() const {
    // Step 1 discharges no more than the credit there is (CTA 2009 s.104M): the balance it leaves is never below 0.
    return std::max(0.0, std::min(aboveTheLine_->GetStep1Discharge(), GetTotalCreditAvailable()));
}

double ResearchAndDevelopmentReportInfo::GetCreditAfterCorporationTaxDischarge() const {
    return GetTotalCreditAvailable() - GetDischargedAgainstCorporationTax();
}

// Credit brought forward enters neither branch, so it is not restricted by notional tax again.
// With the discharge worked out, a credit of 1000 against a liability of 600 leaves 400.
double ResearchAndDevelopmentReportInfo::GetCreditOfThePeriodLeftAfterLiability() const {
    // The period's own credit is the first set against the liability; only what it leaves is restricted at step 2.
    if (aboveTheLine_->IsDischargeWorkedOut()) return std::max(0.0, GetCreditAmount() - GetCorporationTaxLiability());
    // A discharge keyed stands for the liability: what it leaves of the credits of the period is restricted.
    return std::max(0.0, GetCreditAmount() + aboveTheLine_->GetSurrenderedByGroupMember() -
                             aboveTheLine_->GetDischargeAgainstCorporationTax());
}

double ResearchAndDevelopmentReportInfo::GetCorporationTaxRateForPeriod() const {
    // A rate held with the figures wins when it is above 0; otherwise the rate is worked over the
    // CTAP's dates, not those of the account period.
    if (aboveTheLine_->GetNotionalTaxRate() > 0) return aboveTheLine_->GetNotionalTaxRate();
    return busobjects::GetCTRateCalculation().CalculateCTRateForPeriod(ctapStart_, ctapEnd_);
}

double ResearchAndDevelopmentReportInfo::GetNotionalTax() const {
    return atlboxes::NotionalTax(GetCreditAmount(), GetCorporationTaxRateForPeriod());
}

double ResearchAndDevelopmentReportInfo::GetNetValueOfCredit() const {
    return atlboxes::NetExpenditureCredit(GetCreditAmount(), GetCorporationTaxRateForPeriod());
}

double ResearchAndDevelopmentReportInfo::GetNotionalTaxDeduction() const {
    // Only what is left above the net value of the credit is withheld. If the net value is 750, a
    // credit of 900 left after the liability loses 150, and one of 600 loses nothing.
    return std::max(0.0, GetCreditOfThePeriodLeftAfterLiability() - GetNetValueOfCredit());
}

double ResearchAndDevelopmentReportInfo::GetCreditAfterNotionalTax() const {
    // The two sides start from different amounts: the balance includes credit brought forward,
    // while the deduction is worked on the period's credit alone.
    return GetCreditAfterCorporationTaxDischarge() - GetNotionalTaxDeduction();
}

double ResearchAndDevelopmentReportInfo::GetPAYEAndNICCap() const {
    return aboveTheLine_->GetPAYEAndClass1Liabilities();
}

double ResearchAndDevelopmentReportInfo::GetExcessOverPAYECap() const {
    // The cap is compared with the credit after notional tax, the same balance
    // GetCreditAfterPAYECap reduces by this excess. Both must keep using that step, or the excess
    // carried forward would not match what was held back.
    return atlboxes::CarriedForward(GetCreditAfterNotionalTax(), GetPAYEAndNICCap());
}

double ResearchAndDevelopmentReportInfo::GetCreditAfterPAYECap() const {
    return std::max(0.0, atlboxes::AdjustedExpenditureCredit(GetCreditAfterNotionalTax(), GetExcessOverPAYECap()));
}

double ResearchAndDevelopmentReportInfo::GetDischargedAgainstOtherPeriods() const {
    // The stored amount is held to the credit left at this step, so an entry larger than the
    // balance cannot carry the chain past it. The group surrender below is held in the same way to
    // what this step leaves.
    return LesserOf(aboveTheLine_->GetCorpTaxLiabilityDischargedAnyOtherPeriod(), GetCreditAfterPAYECap());
}

double ResearchAndDevelopmentReportInfo::GetCreditAfterOtherPeriods() const {
    return GetCreditAfterPAYECap() - GetDischargedAgainstOtherPeriods();
}

double ResearchAndDevelopmentReportInfo::GetSurrenderedToGroup() const {
    return LesserOf(aboveTheLine_->GetSurrenderedToGroup(), GetCreditAfterOtherPeriods());
}

double ResearchAndDevelopmentReportInfo::GetCreditAfterGroupSurrender() const {
    return GetCreditAfterOtherPeriods() - GetSurrenderedToGroup();
}

double ResearchAndDevelopmentReportInfo::GetOtherLiabilitiesDue() const {
    // The tax on loans comes from the loans figures, so the record's own loans tax is only
    // subtracted below and not added a second time.
    double due = corpLoan_->GetCorpLoansTotals().GetTaxDue(0);
    if (record_ != nullptr) {
        const CT600Deductions& d = record_->deductions;
        // The tax chargeable of the deductions page is the net liability, the loans tax, the other charges (CFC
        // tax, bank levy and surcharge) and the supplementary charge on ring-fence trades; the last is what is
        // left of it once the others are taken.
        const double supplementary = d.TaxChargeable - d.NetCorporationTaxLiability -
                                     d.TaxPayableOnLoansToParticipators - d.CFCBankLevyAndSurchargePayable;
        // The net corporation tax is not part of this sum, since step 1 deals with it. With tax
        // chargeable of 1000, net liability of 700, loans tax of 100 and other charges of 150, the
        // supplementary charge is 50 and 200 is added to the loans tax.
        due += d.CFCBankLevyAndSurchargePayable + supplementary;
    }
    return due;
}

double ResearchAndDevelopmentReportInfo::GetDischargedAgainstOtherLiabilities() const {
    return LesserOf(GetOtherLiabilitiesDue(), GetCreditAfterGroupSurrender());
}

double ResearchAndDevelopmentReportInfo::GetUsedToSettleOtherCompanyLiabilities() const {
    // The other liabilities come first and only their remainder can go here. With 500 left after
    // the group surrender, 300 of other liabilities and an entry of 400, this gives 200 and
    // nothing is payable.
    return LesserOf(aboveTheLine_->GetUsedToSettleOtherCompanyLiability(),
                    GetCreditAfterGroupSurrender() - GetDischargedAgainstOtherLiabilities());
}

double ResearchAndDevelopmentReportInfo::GetTotalUsedAgainstLiabilities() const {
    return GetDischargedAgainstOtherLiabilities() + GetUsedToSettleOtherCompanyLiabilities();
}

double ResearchAndDevelopmentReportInfo::GetPayableCredit() const {
    // This is the end of the chain: whatever no earlier step has used. A new use of the credit has
    // to be taken off before this point, or it would also be paid out.
    return GetCreditAfterGroupSurrender() - GetTotalUsedAgainstLiabilities();
}

// What step 2 withholds is carried forward in full, so the deduction and the carry-forward are one
// figure.
double ResearchAndDevelopmentReportInfo::GetNotionalTaxCarriedForward() const { return GetNotionalTaxDeduction(); }

double ResearchAndDevelopmentReportInfo::GetNotionalTaxSurrenderedToGroup() const {
    return aboveTheLine_->GetNTaxCfwdSurrenderedToGroup();
}

double ResearchAndDevelopmentReportInfo::GetNotionalTaxRetained() const {
    // Notional tax brought forward of 100 left, 150 from this period and 40 surrendered to the
    // group make 210 retained.
    return GetNotionalTaxBroughtForwardLeft() + GetNotionalTaxCarriedForward() - GetNotionalTaxSurrenderedToGroup();
}

double ResearchAndDevelopmentReportInfo::GetExcessOverPAYECapCarriedForward() const { return GetExcessOverPAYECap(); }

double ResearchAndDevelopmentReportInfo::GetTotalCarriedForward() const {
    // Two separate amounts go forward: the notional tax retained and the credit above the PAYE
    // cap. The second was never part of the first, because the cap applies after the notional tax
    // has come off.
    return GetNotionalTaxRetained() + GetExcessOverPAYECapCarriedForward();
}

double ResearchAndDevelopmentReportInfo::GetNotionalTaxSurrenderedLine() const {
    // The methods ending in Line return the underlying figure unchanged, so a report line and the
    // steps agree.
    return GetNotionalTaxSurrenderedToGroup();
}

double ResearchAndDevelopmentReportInfo::GetSurrenderedToGroupLine() const { return GetSurrenderedToGroup(); }

double ResearchAndDevelopmentReportInfo::GetTotalSurrenderedToGroup() const {
    return GetNotionalTaxSurrenderedLine() + GetSurrenderedToGroupLine();
}

double ResearchAndDevelopmentReportInfo::GetRAndDAndVaccineTaxCredit() const {
    return reconciliation_->GetRAndDAndVaccTaxCreditPostLegislation();
}

double ResearchAndDevelopmentReportInfo::GetRAndDCreditDischargingOtherLiabilities() const {
    // This credit meets only the liabilities that the expenditure credit has left. With 300 due,
    // 200 already discharged and a credit of 250, it takes 100 and GetRAndDCreditRemaining gives
    // 150.
    return LesserOf(GetOtherLiabilitiesDue() - GetDischargedAgainstOtherLiabilities(), GetRAndDAndVaccineTaxCredit());
}

double ResearchAndDevelopmentReportInfo::GetRAndDCreditRemaining() const {
    return GetRAndDAndVaccineTaxCredit() - GetRAndDCreditDischargingOtherLiabilities();
}

double ResearchAndDevelopmentReportInfo::GetWorkSubcontractedByLargeCompany() const {
    return aboveTheLine_->GetWorkSubcontractedByLargeCompany();
}

double ResearchAndDevelopmentReportInfo::GetSubsidisedAndCappedWork() const {
    return aboveTheLine_->GetSubsidisedAndCappedWork();
}

double ResearchAndDevelopmentReportInfo::GetDischargedAgainstCorporationTaxLine() const {
    return GetDischargedAgainstCorporationTax();
}

double ResearchAndDevelopmentReportInfo::GetDischargedAgainstOtherLiabilitiesLine() const {
    return GetDischargedAgainstOtherLiabilities();
}

double ResearchAndDevelopmentReportInfo::GetRAndDCreditDischargingOtherLiabilitiesLine() const {
    return GetRAndDCreditDischargingOtherLiabilities();
}

double ResearchAndDevelopmentReportInfo::GetTotalDischarged() const {
    // The terms do not overlap, as each is limited to what the ones before it left of the tax or
    // other liabilities, so adding them counts no liability twice.
    return GetNotionalTaxDischarged() + GetDischargedAgainstCorporationTax() + GetDischargedAgainstOtherLiabilities() +
           GetRAndDCreditDischargingOtherLiabilities();
}

double ResearchAndDevelopmentReportInfo::GetReturnCredit() const {
    // A CTAP that starts before 1 April 2015 adds the whole research and development tax credit as
    // well; one starting on that day adds none. The test uses the CTAP's start, not the account
    // period's.
    const double earlierReturnCredit =
        ctapStart_ < taxdata::DayNumber(2015, 4, 1) ? GetRAndDAndVaccineTaxCredit() : 0.0;
    return GetTotalDischarged() + earlierReturnCredit;
}

double CResearchAndDevelopmentCalculations::GetMaxTaxCredit(double a, double b, double c, double ratePercent) const {
    // The larger of b and c applies, but no more than a. With a 100, b 60, c 80 and a rate of 10
    // the credit is 8; with a 50 it is 5.
    return ratePercent / 100.0 * std::min(a, std::max(b, c));
}

double CResearchAndDevelopmentCalculations::GetAboveTheLineTaxCredit(const PMCO_INT_REF& client, long periodId,
                                                                     CTAPNo ctap) const {
    counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(client, std::uint32_t(periodId), int(ctap), 0);
    // The figures are populated before the credit is read. The result is not checked, so a CTAP
    // without figures goes on to the same read.
    atl->EnsurePopulated(false);
    return atl->GetAboveTheLineTaxCredit();
}

double EarlierReturnResearchAndDevelopmentCredit(const CReconciliation& reconciliation, double aboveTheLineCredit) {
    // The two credits are added before the call, so the reconciliation works from their total and
    // not from each by itself.
    return reconciliation.GetResearchDevTaxCredit(aboveTheLineCredit +
                                                  reconciliation.GetRAndDAndVaccTaxCreditPostLegislation());
}

double EarlierReturnResearchAndDevelopmentCredit(const CReconciliation& reconciliation, const PMCO_INT_REF& client,
                                                 long periodId, CTAPNo ctap) {
    // Looks up the above-the-line credit for the CTAP and hands over to the overload above, so
    // both give the same answer for the same credit.
    return EarlierReturnResearchAndDevelopmentCredit(
        reconciliation, CResearchAndDevelopmentCalculations().GetAboveTheLineTaxCredit(client, periodId, ctap));
}

bool HasResearchAndDevelopmentFigures(const CT600Struct* record) {
    return record != nullptr && record->research_and_development_flags.figures_usable != 0;
}

std::unique_ptr<ResearchAndDevelopmentReportInfo> ResearchAndDevelopmentReportInfoOf(std::int32_t code,
                                                                                     CT600Struct* record) {
    // Client, account period and period number all come from the global current client, so the
    // code and the record passed in must belong to it.
    const G_CURRENCY& client = g_CTaxCurrency;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    // The CTAP's start date picks the class, and with it which stored figure GetCreditAmount
    // returns: the addition to profits from April 2019, the calculated tax credit before.
    if (CTAPStartsOnOrAfter1April2019(code))
        return std::make_unique<ResearchAndDevelopmentReportInfoPostApril2019>(
            record, client.account_period, client.client_ref, long(client.period_id), ctap, 0);
    return std::make_unique<ResearchAndDevelopmentReportInfoPreApril2019>(record, client.account_period,
                                                                          client.client_ref,
                                                                          long(client.period_id), ctap, 0);
}

double CreativeCreditsTotal(const CT600Reconciliation& c) {
    // The list is written out by hand, so a credit added to the reconciliation counts in the total
    // only once it is added here. Only the TaxCredit of each pair is summed.
    const CT600CreditPair* pairs[] = {&c.Film,         &c.Drama,          &c.Documentary,          &c.Animation,
                                      &c.Television,   &c.ChildrensProgramming, &c.VideoGames, &c.TheatreTouring,
                                      &c.TheatreMainRate, &c.Orchestra,   &c.PermanentMuseum,      &c.TouringMuseum};
    double total = 0.0;
    for (const CT600CreditPair* p : pairs) total += p->TaxCredit;
    return total;
}

bool ReadCreditsAgainstTax(std::int32_t code, CreditsAgainstTax* out) {
    *out = CreditsAgainstTax{};
    // The output has been reset by this point, so a CTAP without a return record leaves zeros
    // behind and not the figures of an earlier call.
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    // The repayments are worked out on every read, from the tax reconciliation brought up to date first.
    static_cast<void>(ReadDeductions(code));  // answers 1 whatever it finds
    // The order matters: deductions, then repayments, and only then the report object and the
    // sums, because those take their figures from the record these reads bring up to date.
    static_cast<void>(ReadRepayments(code));  // a page record not read leaves the stored choices empty
    const CT600Reconciliation& rec = r->reconciliation;
    const std::unique_ptr<ResearchAndDevelopmentReportInfo> info = ResearchAndDevelopmentReportInfoOf(code, r);
    out->research_and_development_credit = info->GetReturnCredit();
    out->creatives_tax_credit = CreativeCreditsTotal(rec);
    out->total_credits = out->research_and_development_credit + out->creatives_tax_credit;
    const double paid = out->total_credits + rec.TotalSchedules + rec.LifeAssuranceCompanyTaxCredit +
                        rec.CapitalAllowancesTaxCredit + rec.TaxAlreadyPaid;
    // At most one of the two results is above 0. With tax payable of 1000 and 1200 paid, nothing
    // is outstanding and 200 is overpaid; with 700 paid, 300 is outstanding.
    out->tax_outstanding = std::max(0.0, rec.TaxPayable - paid);
    out->tax_overpaid = std::max(0.0, paid - rec.TaxPayable);
    out->payable_rd_tax_credit = GetCT600Repayments(*r).payable_rd_credit;
    // For a CTAP outside the form used from April 2015 the payable expenditure credit stays at the
    // 0 set at the start.
    if (CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(static_cast<std::int32_t>(GetCTAPStartDate(code))))
        out->payable_rd_expenditure_credit = info->GetPayableCredit();
    out->payable_creatives_tax_credit = rec.PayableFilmTaxCredit;
    out->repayment_of_corporation_tax = GetCT600Repayments(*r).repayment_of_corporation_tax;
    return true;
}

double RAndDRepayableAdjustment(std::int32_t code, double repayable) {
    CreditsAgainstTax credits;
    if (!ReadCreditsAgainstTax(code, &credits)) return 0.0;
    // The difference is rounded to whole pence, halves away from 0: 150.257 against 100 gives
    // 50.26. It is positive when the amount passed in exceeds the repayment worked out, and
    // negative when it falls short.
    const double adjustment = std::round((repayable - credits.repayment_of_corporation_tax) * 100.0) / 100.0;
    return adjustment == 0.0 ? 0.0 : adjustment;  // never a negative nought
}
