#pragma once
// The corporation-tax calculator of one CTAP: the tax of each financial year the CTAP falls in, split into the
// main-rate, ring-fence and Northern Ireland lines, the marginal relief of each year with the texts that show its
// arithmetic, the comparison of the two charges of a company with non-corporate distributions, and from the charge
// down to the net liability (reliefs in terms of tax, other tax payable, income tax deducted, tax credits,
// restitution tax and job-retention overpayments), with the class of the company's payments of the tax. It
// recombines the CTAP's result and return records into presentation lines; it computes no statutory figure afresh.
//
// Deductions, reliefs and credits are stored negated (a relief of 100 is held as -100).

#include <cstdint>
#include <string>
#include <vector>

#include "records/client/ClientTransactions.h"
#include "sharedtypes/sharedtypes.h"

class CCTAP;
class CNCDAccountPeriod;
class CNCDCTAPData;

class CorpTaxCalcCorporationTax {
public:
    // Stores the pointers (none owned); every text empty, every amount 0, every flag clear except the flag of the
    // payable-after-income-tax line.
    CorpTaxCalcCorporationTax(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord);

    // The charge and the liability (CalculateTaxChargeable), then the payment class (CalculateInstalmentPayments).
    // Called once, straight after construction.
    void Calculate();
    // The corporation tax charged: under the non-corporate distribution rules the higher charge they give, else
    // the financial years' tax.
    double ChargedTax() const { return ncd_override != 0 ? s13aa_amount : corporation_tax_chargeable; }

    // The caption texts of a financial year (index 0 or 1; any other index reads as empty).
    std::string GetFinancialYearText(int index) const;
    std::string GetApportionedDaysText(int index) const;
    // 1 the marginal-relief caption, 2 its limit text, 3 its fraction text, 4 the non-ring-fence caption, 5 and 6
    // its limit and fraction texts.
    std::string GetRateLineText1(int index) const;
    std::string GetRateLineText2(int index) const;
    std::string GetRateLineText3(int index) const;
    std::string GetRateLineText4(int index) const;
    std::string GetRateLineText5(int index) const;
    std::string GetRateLineText6(int index) const;

    // Whether the return and result records hold figures of the lines after the charge.
    bool HasReliefsInTermsOfTax() const;
    bool HasOtherTaxPayable() const;
    bool HasIncomeTaxLines() const;
    bool HasTaxCreditLines() const;
    bool HasLinesAfterCharge() const;

    // ---- The charge by financial year ----
    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    G_CURRENCY* client_record = nullptr;
    std::uint32_t financial_year[2] = {};
    std::string financial_year_text[2];
    std::string apportioned_days_text[2];
    double main_rate_profit[2] = {};
    double ring_fence_profit[2] = {};
    double northern_ireland_profit[2] = {};
    double main_rate[2] = {};
    double ring_fence_rate[2] = {};
    double northern_ireland_rate[2] = {};
    std::uint8_t marginal_relief_applies = 0;     // of the last year calculated
    std::uint8_t ncd_rate_line[2] = {};           // the main line carries the rate chosen by company type
    double main_rate_tax[2] = {};
    std::uint8_t second_year_reported = 0;
    std::uint8_t line_taken_from_return[2] = {};
    double ring_fence_tax[2] = {};
    double northern_ireland_tax[2] = {};
    std::uint8_t has_main_line[2] = {};
    std::uint8_t has_ring_fence_line[2] = {};
    std::uint8_t has_northern_ireland_line[2] = {};
    std::string marginal_relief_caption[2];       // "Less: Marginal relief" or "Marginal relief on ring fence profits"
    double marginal_relief[2] = {};
    std::uint8_t marginal_relief_on_ring_fence[2] = {};  // the year's relief is that of the ring fence profits
    std::string marginal_relief_limit_text[2];
    double tax_after_marginal_relief[2] = {};
    std::string marginal_relief_fraction_text[2];
    std::string non_ring_fence_caption[2];
    double non_ring_fence_marginal_relief[2] = {};
    std::string non_ring_fence_limit_text[2];
    std::string non_ring_fence_fraction_text[2];
    std::vector<double> financial_year_taxes;     // one entry per financial year calculated
    std::uint8_t has_financial_year_taxes = 0;
    double corporation_tax_chargeable = 0;
    std::uint8_t has_profits = 0;

    // ---- Reliefs in terms of tax (negated) ----
    double cvs_investment_relief_line = 0;
    double training_allowance_relief_line = 0;
    double relief3_line = 0;                      // double taxation relief excluding the training allowance
    double act_line = 0;                          // advance corporation tax set off
    double foreign_tax_claims_line = 0;           // eligible unrelieved foreign tax claimed
    double relief4_line = 0;                      // double taxation relief brought back
    double reliefs_total = 0;
    double net_corporation_tax_liability = 0;

    // ---- Other tax payable ----
    double supplementary_charge_line = 0;         // ring-fence supplementary charge (S501A)
    double cfc_tax_line = 0;                      // controlled foreign companies (S747)
    double loans_to_participators_tax_line = 0;   // S419
    double bank_levy_line = 0;
    double bank_surcharge_line = 0;
    double other_tax_total = 0;
    double tax_payable = 0;
    std::uint8_t has_tax_payable_line = 0;

    // ---- Income tax ----
    double income_tax_deducted = 0;
    double income_tax_set_off = 0;
    double income_tax_deduction = 0;              // negated
    double income_tax_repayable = 0;
    double payable_after_income_tax = 0;
    std::uint8_t has_payable_after_income_tax_line = 1;

    // ---- Tax credits and tax already paid (negated) ----
    double rd_tax_credit_line = 0;
    double vaccine_tax_credit_line = 0;
    double film_tax_credit_line = 0;
    double drama_tax_credit_line = 0;
    double documentary_tax_credit_line = 0;
    double animation_tax_credit_line = 0;
    double childrens_programming_tax_credit_line = 0;
    double video_games_tax_credit_line = 0;
    double theatre_touring_tax_credit_line = 0;
    double theatre_main_rate_tax_credit_line = 0;
    double orchestra_tax_credit_line = 0;
    double museums_touring_tax_credit_line = 0;
    double museums_main_rate_tax_credit_line = 0;
    double rd_expenditure_credit_line = 0;
    double land_remediation_tax_credit_line = 0;
    double life_assurance_tax_credit_line = 0;
    double capital_allowances_tax_credit_line = 0;
    double further_credit_line = 0;               // no section prints it
    double tax_already_paid_line = 0;

    // ---- Net liability, NCD comparison, restitution and payments ----
    double net_liability = 0;                     // negative when repayable
    // What a repayable net liability is adjusted by to come to the corporation tax the return repays, worked out
    // only for a CTAP with the expenditure credit set against its tax; 0 otherwise.
    double rd_repayable_adjustment = 0;
    std::uint8_t ncd_override = 0;
    // Under the non-corporate distribution rules (ncd_override), the lines of the higher charge, year by year: the
    // distributed profits at the NCD rate and the other profits at the underlying rate. They add up to s13aa_amount.
    struct NCDLine {
        std::string label;
        double profits = 0;
        double tax = 0;
    };
    std::vector<NCDLine> ncd_lines;
    double use_higher_amount = 0;                 // "Use higher amount"
    double s13aa_amount = 0;                      // "Net corporation tax chargeable under S13AA ICTA 1988:"
    double s13ab_amount = 0;                      // "Corporation tax chargeable under S13AB ICTA 1988:"
    double restitution_tax = 0;
    double job_retention_overpayment = 0;
    double total_payable = 0;
    std::int32_t payment_class = 0;               // 0 none recorded, 2 single due date, 3 quarterly instalments
    std::vector<ClientTransaction> payments;

private:
    void CalculateTaxChargeable();
    void CalculateInstalmentPayments();
    double CalculateNetLiability(double charge);
    double CalculateFinancialYearTax(const CNCDAccountPeriod* ncdPeriod, const FinancialYearSlice* slice,
                                     std::uint32_t year, int index, int yearIndex);
    bool SetRateLines(const FinancialYearSlice* slice, double sliceTax, const CNCDCTAPData* ncdData, int i,
                      int yearIndex);
    double CalculateMarginalRelief(const FinancialYearSlice* slice, double augmentedProfits, double tax, int i);
    bool CompareNCDCharges(const CNCDCTAPData* ncdData, double& s13abCharge, double& s13aaCharge) const;
    void SetNCDCharge(const CNCDCTAPData* ncdData, double s13abCharge, double s13aaCharge);
    std::int32_t CTAPCode() const;
    const ctap_datastruct* Result() const;
};
