/*
 * Copies the figures of the corporation tax summary out of a CTAP's calculators into three plain
 * structs, for income, profits and tax. Each reader is a template that relies on member names
 * common to the two report data records, and the overloads at the end bind it to one record or the
 * other. A reader starts from a struct of zeros and false flags and fills a group of figures when
 * its calculator pointer is not null. The results are returned by value and hold no pointers into
 * the report data.
 */
#include "outputs/tagged/dimensional/sections/SummaryFigures.h"

#include "outputs/computation_report/calculators/AnnualProfitsGainsData.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation/calculators/CorpTaxCalcChargesPaid.h"
#include "outputs/computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "computation/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"

namespace summary {

namespace {

// The members are found by name at compile time. A calculator read here must therefore exist under
// the same name, with the same fields, in both records, or one of the overloads at the end stops
// compiling.
template <class Data>
IncomeFigures ReadIncome(const Data& data) {
    IncomeFigures f;
    if (data.tradeProfitLoss != nullptr) f.netTradingProfit = data.tradeProfitLoss->GetNetTradingProfit();
    if (const auto* c = data.profitGain; c != nullptr) {
        // The flag travels beside the total because a total of 0 does not tell whether there were
        // lines to show.
        f.profitGainHasLines = !c->lines.empty();
        f.profitGainTotal = c->profit;
    }
    if (const auto* c = data.intangibleFixedAssets; c != nullptr) {
        // The gain is copied whatever the flag says, so a reader of the struct has to test
        // hasNonTradingGain and not rely on the amount being zero.
        f.hasNonTradingGain = c->HasNonTradingGain();
        f.nonTradingGain = c->non_trading_gain;
    }
    if (const auto* c = data.annualProfitsGains; c != nullptr) {
        f.annualProfitsItems = static_cast<int>(c->count);
        f.annualProfitsTotal = c->total;
    }
    if (const auto* c = data.investmentIncome; c != nullptr) {
        f.investmentIncomeHasLines = !c->lines.empty();
        f.investmentIncomeTotal = c->total;
    }
    if (data.overseasIncome != nullptr) f.overseasIncomeTotal = data.overseasIncome->total;
    if (const auto* c = data.otherIncome; c != nullptr) {
        f.tonnageTaxProfits = c->tonnage_tax_profits;
        f.otherIncomeCount = c->posting_count;
        f.otherIncomeTotal = c->net_other_income;
        f.otherLosses = c->losses_utilised_against_other_profit;
    }
    if (data.unfrankedIncome != nullptr) f.unfrankedIncomeTotal = data.unfrankedIncome->total;
    if (data.intraGroupIncome != nullptr) f.intraGroupIncome = data.intraGroupIncome->intra_group_income;
    if (const auto* c = data.landBuildingsIncome; c != nullptr) {
        f.landBuildingsHasIncome = c->has_figures != 0;
        f.landBuildingsIncome = c->net_income;
    }
    if (data.chargeableGains != nullptr) f.netChargeableGains = data.chargeableGains->net_chargeable_gains;
    return f;
}

template <class Data>
ProfitFigures ReadProfit(const Data& data) {
    ProfitFigures f;
    if (const auto* c = data.summaryReliefs; c != nullptr) {
        f.profitBeforeDeductions = c->profit_before_deductions;
        // The names cross over here. The calculator's profit_before_charges_and_group_relief feeds
        // the figure before other deductions and reliefs, while the field with the return_ prefix
        // feeds the one named for charges and group relief. Matching them by name would swap two
        // printed figures.
        f.profitsBeforeOtherDeductionsAndReliefs = c->profit_before_charges_and_group_relief;
        f.profitsBeforeChargesAndGroupRelief = c->return_profits_before_charges_and_group_relief;
        f.groupReliefClaimed = c->group_relief;
        f.groupReliefClaimedForCarriedForwardLosses = c->group_relief_for_carried_forward_losses;
        f.profitsChargeable = c->profits_chargeable;
    }
    if (const auto* c = data.deductions; c != nullptr) {
        f.hasTradeDeductions = c->has_trade_profits_deductions != 0;
        f.hasNonTradeDeductions = c->has_non_trade_profits_deductions != 0;
        f.tradeDeductionsTotal = c->trade_profits_deductions;
        f.nonTradeDeductionsTotal = c->non_trade_profits_deductions;
    }
    if (const auto* c = data.deductionsAndReliefs; c != nullptr) {
        f.deductionsAndReliefsItems = static_cast<int>(c->line_count);
        f.deductionsAndReliefsTotal = c->total;
    }
    if (const auto* c = data.tradingLossRelief; c != nullptr) {
        f.currentYearTradingLosses = c->current_year_relief;
        f.lossesCarriedBack = c->losses_carried_back;
        // Despite its name, sign_flag is used as a choice of column: a value other than 0 puts the
        // loss relief in the middle one.
        f.lossReliefInMiddleColumn = c->sign_flag != 0;
    }
    // Just the non-trading charges are read here; the trading charges are taken off within the
    // trade's own computation.
    if (data.chargesPaid != nullptr) f.chargesPaid = data.chargesPaid->non_trading_charges_utilised;
    return f;
}

template <class Data>
TaxFigures ReadTax(const Data& data) {
    TaxFigures f;
    const CorpTaxCalcCorporationTax* c = data.corporationTax;
    // One calculator supplies the whole struct, so without it the result is all zeros, with both
    // flags false and no payments.
    if (c == nullptr) return f;
    // Under the non-corporate distribution rules the charge is the higher tax they give (its note's total).
    f.corporationTaxChargeable = c->ChargedTax();
    f.reliefsInTermsOfTax = c->reliefs_total;
    f.netCorporationTaxPayable = c->net_corporation_tax_liability;
    // The index is the meaning: the order must stay the one stated at the field's declaration, so
    // 0 is loans to participators and 4 the bank surcharge.
    f.otherTax[0] = c->loans_to_participators_tax_line;
    f.otherTax[1] = c->cfc_tax_line;
    f.otherTax[2] = c->supplementary_charge_line;
    f.otherTax[3] = c->bank_levy_line;
    f.otherTax[4] = c->bank_surcharge_line;
    f.totalTaxChargeableSet = c->has_tax_payable_line != 0;
    f.totalTaxChargeable = c->tax_payable;
    f.incomeTaxSetOff = c->income_tax_set_off;
    f.optionalDeduction = c->income_tax_deduction;
    f.incomeTaxRepayable = c->income_tax_repayable;
    f.netOfDeductionSet = c->has_payable_after_income_tax_line != 0;
    f.taxPayableNetOfDeduction = c->payable_after_income_tax;
    // The position in this list is the row's place in print, with index 17 for the tax already
    // paid. The size 18 also stands in the loop below and in the struct, so a new credit changes
    // all three. Too few entries here would still compile and leave zeros at the end.
    const double credits[18] = {
        c->rd_tax_credit_line,          c->vaccine_tax_credit_line,
        c->film_tax_credit_line,        c->drama_tax_credit_line,
        c->documentary_tax_credit_line, c->animation_tax_credit_line,
        c->childrens_programming_tax_credit_line, c->video_games_tax_credit_line,
        c->theatre_touring_tax_credit_line,       c->theatre_main_rate_tax_credit_line,
        c->orchestra_tax_credit_line,   c->museums_touring_tax_credit_line,
        c->museums_main_rate_tax_credit_line,     c->rd_expenditure_credit_line,
        c->land_remediation_tax_credit_line,      c->life_assurance_tax_credit_line,
        c->capital_allowances_tax_credit_line,    c->tax_already_paid_line,
    };
    for (int i = 0; i < 18; ++i) f.credits[i] = credits[i];
    f.netTaxPayable = c->net_liability;
    f.restitutionTax = c->restitution_tax;
    f.coronavirusOverpayment = c->job_retention_overpayment;
    f.totalAfterAdjustments = c->total_payable;
    f.paymentKind = c->payment_class;
    // The payments keep the calculator's order; they are neither sorted nor merged by date.
    for (const ClientTransaction& t : c->payments) f.payments.push_back(Payment{t.amount, static_cast<long>(t.date)});
    f.researchAndDevelopmentAdjustment = c->rd_repayable_adjustment;
    return f;
}

}  // namespace

// These definitions make the compiler generate the templates here. Callers can then do with the
// header, which just declares the two record types in advance.
IncomeFigures ReadIncomeFigures(const CTAPReportData& data) { return ReadIncome(data); }
ProfitFigures ReadProfitFigures(const CTAPReportData& data) { return ReadProfit(data); }
TaxFigures ReadTaxFigures(const CTAPReportData& data) { return ReadTax(data); }
IncomeFigures ReadIncomeFigures(const CTAPReportDataNonDimensional& data) { return ReadIncome(data); }
ProfitFigures ReadProfitFigures(const CTAPReportDataNonDimensional& data) { return ReadProfit(data); }
TaxFigures ReadTaxFigures(const CTAPReportDataNonDimensional& data) { return ReadTax(data); }

}  // namespace summary
