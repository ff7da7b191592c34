#pragma once
// The above-the-line research and development expenditure credit of a CTAP as the R&D pages, the reconciliation
// screen and the update of the return record show it: the credit, what discharges corporation tax, the notional
// tax, the PAYE and NIC cap, the discharge against other periods and liabilities, the group surrenders and the
// payable remainder. Every figure is read fresh from the CTAP's business objects; nothing is rounded here.

#include <cstdint>
#include <memory>

#include "busobjects/AboveTheLine.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CAccountPeriod;

// The corporation tax liability of the return record's CTAP that the expenditure credit discharges at step 1: the
// tax chargeable less the income tax deducted, not below 0.
double RDECCorporationTaxLiability(const CT600Struct& record);
// The rate (a fraction) of step 2's notional tax of a CTAP under the merged scheme (not of a ring fence trade): the
// small profits rate where it has no taxable total profits, the main rate otherwise; 0 (the figures as stored) for
// any other CTAP.
double MergedSchemeNotionalTaxRate(const CT600Struct& record, bool ringFenceTrade);
// Reads the CTAP's credit and gives it that liability (and the rate of step 2 that its profits give), so that its
// boxes set the credit against the tax (unless a discharge was keyed). Nothing is stored.
void ApplyCorporationTaxLiability(CAboveTheLine& aboveTheLine, const CT600Struct* record);
// True when the CTAP's above-the-line figures hold a credit to set against the tax: one worked out or keyed for the
// period, surrendered by a group member or brought forward.
bool ClaimsExpenditureCredit(CAboveTheLine& aboveTheLine);
// The company's size for its R&D claims in a CTAP starting on `ctapStart`: the size the enhanced expenditure page
// stored, or else the business size kept for the loaded company on that day (Edit > Business Size, or the practice
// file's); 0 when neither is given.
std::int16_t RAndDCompanySize(std::int16_t stored, std::int32_t ctapStart);

class ResearchAndDevelopmentReportInfo {
public:
    // The CTAP's above-the-line credit, reconciliation and loans to participators. `record` is not owned and may
    // be null (its figures then count as 0); so may `period` (its rate is then 0).
    ResearchAndDevelopmentReportInfo(CT600Struct* record, const CAccountPeriod* period, const PMCO_INT_REF& client,
                                     long periodId, CTAPNo ctap, long extra);
    ResearchAndDevelopmentReportInfo(const ResearchAndDevelopmentReportInfo&) = delete;
    ResearchAndDevelopmentReportInfo& operator=(const ResearchAndDevelopmentReportInfo&) = delete;
    virtual ~ResearchAndDevelopmentReportInfo() = default;

    // The credit on which notional tax is charged.
    virtual double GetCreditAmount() const = 0;

    double GetTotalQualifyingExpenditure() const;
    // The expenditure credit claimed for the period (L15): the credit amount, or the work subcontracted by a large
    // company and the subsidised and capped work when either is given.
    double GetExpenditureCreditClaim() const;
    // Whether the CTAP has an expenditure credit to go through the steps of the CT600L: one claimed, received from a
    // group member or brought forward. A CTAP whose figures hold only an SME's payable tax credit has none.
    bool HasExpenditureCreditSteps() const;
    // L20: the credit surrendered by a group member and the credit a period before carried forward at its PAYE cap
    // (step 3), both this period's credit.
    double GetSurrenderedByGroupMemberAndBroughtForward() const;
    double GetTotalCreditAvailable() const;
    // Before step 1 (L5 to L9): the notional tax a period before carried forward at step 2 discharges the net
    // corporation tax liability (box 475) first; what it does not discharge is carried forward again (L129).
    double GetNotionalTaxBroughtForward() const;
    double GetPreStep1CorporationTaxLiability() const;
    double GetNotionalTaxDischarged() const;
    double GetNotionalTaxBroughtForwardLeft() const;
    // L30: the liability the notional tax brought forward leaves (box 475 without any).
    double GetCorporationTaxChargeable() const;
    // L35: the income tax deducted, as far as L30 takes it.
    double GetIncomeTaxDeducted() const;
    // L40: L30 less L35.
    double GetCorporationTaxLiability() const;
    // L45: the credit of the period, the group member's and then the credit brought forward set against L40.
    double GetDischargedAgainstCorporationTax() const;
    double GetCreditAfterCorporationTaxDischarge() const;
    // L62: the period's own credit less L40, not below 0; step 2 restricts it to its net value.
    double GetCreditOfThePeriodLeftAfterLiability() const;
    // The main rate of the accounting period as a fraction (0.19), days-weighted over two financial years.
    double GetCorporationTaxRateForPeriod() const;
    double GetNotionalTax() const;
    double GetNetValueOfCredit() const;
    double GetNotionalTaxDeduction() const;
    double GetCreditAfterNotionalTax() const;
    double GetPAYEAndNICCap() const;
    double GetExcessOverPAYECap() const;
    double GetCreditAfterPAYECap() const;
    double GetDischargedAgainstOtherPeriods() const;
    double GetCreditAfterOtherPeriods() const;
    double GetSurrenderedToGroup() const;
    double GetCreditAfterGroupSurrender() const;
    double GetOtherLiabilitiesDue() const;
    double GetDischargedAgainstOtherLiabilities() const;
    double GetUsedToSettleOtherCompanyLiabilities() const;
    double GetTotalUsedAgainstLiabilities() const;
    double GetPayableCredit() const;
    double GetNotionalTaxCarriedForward() const;
    double GetNotionalTaxSurrenderedToGroup() const;
    // L140: the notional tax brought forward and not discharged (L129), with L130 less L135.
    double GetNotionalTaxRetained() const;
    double GetExcessOverPAYECapCarriedForward() const;
    double GetTotalCarriedForward() const;
    double GetNotionalTaxSurrenderedLine() const;
    double GetSurrenderedToGroupLine() const;
    double GetTotalSurrenderedToGroup() const;
    double GetRAndDAndVaccineTaxCredit() const;
    double GetRAndDCreditDischargingOtherLiabilities() const;
    double GetRAndDCreditRemaining() const;
    double GetWorkSubcontractedByLargeCompany() const;
    double GetSubsidisedAndCappedWork() const;
    double GetDischargedAgainstCorporationTaxLine() const;
    double GetDischargedAgainstOtherLiabilitiesLine() const;
    double GetRAndDCreditDischargingOtherLiabilitiesLine() const;
    // L210: the notional tax brought forward discharged (L194), step 1, step 6 and the payable credit set off.
    double GetTotalDischarged() const;
    // The R&D credit of the return (box 530): what the steps discharge and, for a CTAP starting before 1 April 2015,
    // the SME's payable credit claimed on the R&D form, which that return sets against the tax with the rest.
    double GetReturnCredit() const;

    static double LesserOf(double a, double b) { return a > b ? b : a; }

protected:
    counted_ptr<CAboveTheLine> aboveTheLine_;
    counted_ptr<CAboveTheLine> aboveTheLineShared_;
    CT600Struct* record_;
    counted_ptr<CReconciliation> reconciliation_;
    counted_ptr<CCorpLoan> corpLoan_;
    long periodStart_ = 0;
    long periodEnd_ = 0;
    // The CTAP's own dates: its notional tax is worked at the rates of its days (CTA 2009 s.104N), not the period's.
    long ctapStart_ = 0;
    long ctapEnd_ = 0;
};

// CTAPs starting on or after 1 April 2019: notional tax on the additional add-back to profits.
class ResearchAndDevelopmentReportInfoPostApril2019 : public ResearchAndDevelopmentReportInfo {
public:
    using ResearchAndDevelopmentReportInfo::ResearchAndDevelopmentReportInfo;
    double GetCreditAmount() const override;
};

// Earlier CTAPs: notional tax on the calculated tax credit.
class ResearchAndDevelopmentReportInfoPreApril2019 : public ResearchAndDevelopmentReportInfo {
public:
    using ResearchAndDevelopmentReportInfo::ResearchAndDevelopmentReportInfo;
    double GetCreditAmount() const override;
};

class CResearchAndDevelopmentCalculations {
public:
    CResearchAndDevelopmentCalculations() = default;
    ~CResearchAndDevelopmentCalculations() = default;
    // ratePercent / 100 × the smaller of a and the greater of b and c.
    double GetMaxTaxCredit(double a, double b, double c, double ratePercent) const;
    // The CTAP's above-the-line tax credit (periods before April 2015); 0 when the business objects hold none.
    double GetAboveTheLineTaxCredit(const PMCO_INT_REF& client, long periodId, CTAPNo ctap) const;
};

// The R&D credit a return of a CTAP starting before 1 April 2015 sets against the tax (its surplus is paid): the
// above-the-line credit and the SME's payable credit claimed on the R&D form; the first with the above-the-line
// credit given, the second with the CTAP's as stored.
double EarlierReturnResearchAndDevelopmentCredit(const CReconciliation& reconciliation, double aboveTheLineCredit);
double EarlierReturnResearchAndDevelopmentCredit(const CReconciliation& reconciliation, const PMCO_INT_REF& client,
                                                 long periodId, CTAPNo ctap);

// True when the record is present and its R&D figures usable flag is set.
bool HasResearchAndDevelopmentFigures(const CT600Struct* record);

// The figures of the CTAP of return-record code `code` for the loaded client, on the credit amount its start date
// calls for. `record` may be null (its figures then count as 0).
std::unique_ptr<ResearchAndDevelopmentReportInfo> ResearchAndDevelopmentReportInfoOf(std::int32_t code,
                                                                                     CT600Struct* record);

// The credits the return sets against the CTAP's tax and the credits it pays out, box by box as the CT600 states
// them, after the tax reconciliation and the repayments are worked out afresh from the computed figures.
struct CreditsAgainstTax {
    double research_and_development_credit = 0.0;  // box 530
    double creatives_tax_credit = 0.0;             // box 540
    double total_credits = 0.0;                    // box 545: 530 and 540
    double tax_outstanding = 0.0;                  // box 600: the tax payable less the credits and the tax paid
    double tax_overpaid = 0.0;                     // box 605
    double payable_rd_tax_credit = 0.0;            // box 875: an SME's payable R&D tax credit
    double payable_rd_expenditure_credit = 0.0;    // box 880: the expenditure credit paid out at step 7
    double payable_creatives_tax_credit = 0.0;     // box 885: the creative credits the tax leaves, paid out
    double repayment_of_corporation_tax = 0.0;     // box 865: the tax overpaid less the credits paid out apart
};
// False (figures 0) for a code without a return record.
bool ReadCreditsAgainstTax(std::int32_t code, CreditsAgainstTax* out);
// What the computation's repayable total (the tax already paid and the credits set against the tax, less the tax)
// is adjusted by to come to the corporation tax the return repays (box 865): the part of it the return pays out
// under boxes of its own, or not at all. In pence; 0 for a code without a return record. The printed and the
// tagged computations print the same figure, so that their "CORPORATION TAX REPAYABLE" is the return's. The
// expenditure credit paid out at step 7 (box 880) is stated apart from it.
double RAndDRepayableAdjustment(std::int32_t code, double repayable);
// The creative-industry credits of the reconciliation: film to museums, twelve in all.
double CreativeCreditsTotal(const CT600Reconciliation& reconciliation);
