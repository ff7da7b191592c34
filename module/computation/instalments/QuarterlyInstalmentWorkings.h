#pragma once
// The figures and texts of the printed "Quarterly Instalment Payments Workings" of a CTAP: the current and
// comparative figures from the quarterly-instalment data (the caller's figures record where the data has no
// comparative value), each financial year's marginal-relief working as text, the section totals and the instalments
// with their due dates. No tax is computed here: rates, taxes, reliefs and profits come from the figures record.

#include <cstdint>
#include <string>
#include <vector>

#include "computation/ClientAccountFigures.h"
#include "sharedtypes/recordkeys.h"

class QuarterlyInstalmentWorkings {
public:
    QuarterlyInstalmentWorkings(PMCO_INT_REF client, long periodId, int ctapCode, const ClientAccountFigures& figures);

    // Empties every text and zeroes every figure (not the copy of the figures record); the client key's kind is 2.
    void Reset();
    // Fills the object from the quarterly-instalment data and the figures record.
    void Calculate();

    // ---- Queries for the report (year y is 1 or 2; section 0 main, 1 ring fence) ----
    std::string InstalmentDueDate(int n) const;           // n = 1..4; empty when there is none
    double InstalmentAmount(int n) const;
    std::string RingFenceInstalmentDueDate(int n) const;  // n = 1..3
    double RingFenceInstalmentAmount(int n) const;
    double InstalmentTotal() const { return instalment_total_; }
    double RingFenceInstalmentTotal() const { return ring_fence_instalment_total_; }
    // Line 1 or 2 of the marginal-relief working of a section and year: the limit less the year's profits with its
    // franked investment income, times its profits over those, times the fraction ("(187,841.53 - 86,033.56) x
    // 86,033.56 / 86,033.56 x 3/200"), then the relief it gives ("= 1,527.12").
    std::string WorkingText(int section, int year, int line) const;
    // The limits that working used, each with how it was cut and shared ("Upper limit 250,000 x 275/366 =
    // 187,841.53; lower limit 50,000 x 275/366 = 37,568.31").
    std::string LimitsText(int section, int year) const;
    // The calling module's finding for the CTAP: the company's size, the thresholds with how they were worked, the
    // reason, and the due date of the one payment when there are no instalments (empty with instalments).
    const std::string& InstalmentSize() const { return figures_.instalmentSize; }
    const std::string& LargeThresholdWorking() const { return figures_.largeThresholdWorking; }
    const std::string& VeryLargeThresholdWorking() const { return figures_.veryLargeThresholdWorking; }
    const std::string& InstalmentReason() const { return figures_.instalmentReason; }
    std::string SinglePaymentDueDate() const;
    // Whether there is a comparative CTAP (its financial year is known).
    bool HasComparative() const { return comparative_financial_year_[0] != 0; }
    std::string ApportionedDays(int year) const { return year == 1 ? days_fy1_ : days_fy2_; }
    double CurrentProfits() const { return current_income_ + current_gains_ - current_deductions_; }
    double ComparativeProfits() const {
        return comparative_income_ + comparative_gains_ - comparative_deductions_;
    }
    double FrankedInvestmentIncomeShare(int year) const;
    double MainProfitWhole(int year) const;
    double RingFenceProfitWhole(int year) const;
    double AugmentedMainProfits(int year) const { return FrankedInvestmentIncomeShare(year) + MainProfitWhole(year); }
    double AugmentedRingFenceProfits(int year) const {
        return FrankedInvestmentIncomeShare(year) + RingFenceProfitWhole(year);
    }
    std::string FinancialYearText(int year) const;
    std::string MainRateText(int year) const;
    std::string RingFenceRateText(int year) const;
    bool HasSecondFinancialYear() const { return figures_.financialYear2 != 0; }
    bool EitherPeriodHasSecondFinancialYear() const {
        return financial_year_[1] > 0 || comparative_financial_year_[1] >= 1;
    }
    bool MainMarginalReliefPresent(int year) const;
    bool RingFenceMarginalReliefPresent(int year) const;
    std::string ComparativeAssociatedCompaniesText(int year) const;
    std::string AssociatedCompaniesCaption(int year) const;
    // The financial years the counts of companies are shown for: the CTAP's and the comparative CTAP's, each once,
    // in order; for each, the caption naming the count and its year, and the count of the CTAP and of the
    // comparative CTAP in it (-1 when that CTAP has no such year).
    std::vector<int> CountedFinancialYears() const;
    std::string CompaniesCaptionForYear(int fy) const;
    int CurrentCompaniesInYear(int fy) const;
    int ComparativeCompaniesInYear(int fy) const;

    // ---- Figures ----
    const PMCO_INT_REF& ClientKey() const { return client_; }
    double CurrentIncome() const { return current_income_; }
    double CurrentChargeableGains() const { return current_gains_; }
    double CurrentDeductionsReliefs() const { return current_deductions_; }
    double CurrentFrankedInvestmentIncome() const { return current_fii_; }
    double CurrentOtherReliefsDeductions() const { return current_other_reliefs_; }
    double CurrentLoansParticipators() const { return current_loans_; }
    double CurrentControlledForeignCompanies() const { return current_cfc_; }
    int CurrentAssociatedCompanies(int year) const { return year == 1 ? current_associates_[0] : current_associates_[1]; }
    double ComparativeIncome() const { return comparative_income_; }
    double ComparativeChargeableGains() const { return comparative_gains_; }
    double ComparativeDeductionsReliefs() const { return comparative_deductions_; }
    double ComparativeFrankedInvestmentIncome() const { return comparative_fii_; }
    double ComparativeOtherReliefsDeductions() const { return comparative_other_reliefs_; }
    double ComparativeLoansParticipators() const { return comparative_loans_; }
    double ComparativeControlledForeignCompanies() const { return comparative_cfc_; }
    int ComparativeAssociatedCompanies(int year) const {
        return year == 1 ? comparative_associates_[0] : comparative_associates_[1];
    }
    int FinancialYear(int year) const { return year == 1 ? financial_year_[0] : financial_year_[1]; }
    double MainTax(int year) const { return year == 1 ? main_tax_[0] : main_tax_[1]; }
    double MainMarginalRelief(int year) const { return year == 1 ? main_relief_[0] : main_relief_[1]; }
    double RingFenceTax(int year) const { return year == 1 ? ring_fence_tax_[0] : ring_fence_tax_[1]; }
    double RingFenceMarginalRelief(int year) const { return year == 1 ? ring_fence_relief_[0] : ring_fence_relief_[1]; }
    double MainCorporationTax() const { return main_corporation_tax_; }
    double MainOtherTax() const { return main_other_tax_; }
    double MainTaxPayable() const { return main_tax_payable_; }
    double ComparativeMainCorporationTax() const { return comparative_main_corporation_tax_; }
    double ComparativeMainOtherTax() const { return comparative_main_other_tax_; }
    double ComparativeMainTaxPayable() const { return comparative_main_tax_payable_; }
    double CurrentRingFencedProfits() const { return current_ring_fenced_profits_; }
    double CurrentSupplementaryCharge() const { return current_supplementary_charge_; }
    double ComparativeRingFencedProfit() const { return comparative_ring_fenced_profit_; }
    double ComparativeSupplementaryCharge() const { return comparative_supplementary_charge_; }
    double RingFenceCorporationTax() const { return ring_fence_corporation_tax_; }
    double RingFenceTaxPayable() const { return ring_fence_tax_payable_; }
    double ComparativeRingFenceCorporationTax() const { return comparative_ring_fence_corporation_tax_; }
    double ComparativeRingFenceTaxPayable() const { return comparative_ring_fence_tax_payable_; }
    bool ShowInstalments() const { return show_instalments_ != 0; }
    // The shares of the current augmented profits that are main (with the franked investment income) and ring fence
    // profits (CTA 2010 s.279D, s.279DA): 0 both when there are no profits.
    double MainShare() const;
    double RingFenceShare() const;

private:
    QuarterlyInstalmentWorkings() = default;
    struct Instalment {
        std::string due;
        double amount = 0;
    };
    void BuildWorking(int section, int year);

    PMCO_INT_REF client_{};
    long period_id_ = 0;
    int ctap_code_ = 0;
    double current_income_ = 0, current_gains_ = 0, current_deductions_ = 0, current_fii_ = 0;
    double current_other_reliefs_ = 0, current_loans_ = 0, current_cfc_ = 0;
    int current_associates_[2] = {0, 0};
    double main_profit_[2] = {0, 0};
    int financial_year_[2] = {0, 0};
    double main_rate_[2] = {0, 0};
    double main_tax_[2] = {0, 0};
    double main_corporation_tax_ = 0, main_other_tax_ = 0, main_tax_payable_ = 0;
    double current_ring_fenced_profits_ = 0, current_supplementary_charge_ = 0;
    double ring_fence_corporation_tax_ = 0, ring_fence_other_tax_ = 0, ring_fence_tax_payable_ = 0;
    double ring_fence_rate_[2] = {0, 0};
    double ring_fence_tax_[2] = {0, 0};
    double ring_fence_profit_[2] = {0, 0};
    std::uint8_t show_instalments_ = 0;
    double comparative_income_ = 0, comparative_gains_ = 0, comparative_deductions_ = 0, comparative_fii_ = 0;
    double comparative_other_reliefs_ = 0, comparative_loans_ = 0, comparative_cfc_ = 0;
    int comparative_associates_[2] = {0, 0};
    int comparative_financial_year_[2] = {0, 0};
    double comparative_main_corporation_tax_ = 0, comparative_main_other_tax_ = 0, comparative_main_tax_payable_ = 0;
    double comparative_ring_fenced_profit_ = 0, comparative_supplementary_charge_ = 0;
    double comparative_ring_fence_corporation_tax_ = 0, comparative_ring_fence_other_tax_ = 0;
    double comparative_ring_fence_tax_payable_ = 0;
    double main_relief_[2] = {0, 0};
    double ring_fence_relief_[2] = {0, 0};
    std::string working_[2][2][2];  // section, year, line
    std::string limits_[2][2];      // section, year
    Instalment instalments_[4];
    double instalment_total_ = 0;
    Instalment ring_fence_instalments_[3];
    double ring_fence_instalment_total_ = 0;
    std::string days_fy1_, days_fy2_;
    ClientAccountFigures figures_;
};
