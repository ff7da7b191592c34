/*
 * Copies the calculated figures of one CTAP out of its CTAPReportData into three plain structs for
 * income, profits and tax. The readers do no arithmetic and change nothing in the record. They do
 * not depend on each other, but the calculators they read must have run already. A calculator that
 * is null leaves its figures as a new struct has them.
 */
#include "tagged/dimensional/sections/SummaryFigures.h"

#include "busobjects/AboveTheLine.h"
#include "computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation_report/calculators/CorpTaxCalcChargesPaid.h"
#include "computation_report/calculators/CorpTaxCalcCorporationTax.h"
#include "computation_report/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "tagged/dimensional/CTAPReportData.h"

namespace summary {

IncomeFigures ReadIncomeFigures(const CTAPReportData& data) {
    IncomeFigures f;
    if (data.tradeProfitLoss != nullptr) f.netTradingProfit = data.tradeProfitLoss->GetNetTradingProfit();
    if (data.chargeableGains != nullptr) f.netChargeableGains = data.chargeableGains->net_chargeable_gains;
    return f;
}

ProfitFigures ReadProfitFigures(const CTAPReportData& data) {
    ProfitFigures f;
    if (data.chargesPaid != nullptr) f.chargesPaid = data.chargesPaid->non_trading_charges_utilised;
    return f;
}

TaxFigures ReadTaxFigures(const CTAPReportData& data) {
    TaxFigures f;
    const CorpTaxCalcCorporationTax* c = data.corporationTax;
    // Without a corporation tax calculator the flags, arrays and payment list all stay as
    // constructed.
    if (c == nullptr) return f;
    f.corporationTaxChargeable = c->corporation_tax_chargeable;
    f.reliefsInTermsOfTax = c->reliefs_total;
    f.netCorporationTaxPayable = c->net_corporation_tax_liability;
    // Position is the only label here: index 0 is loans to participators and index 4 the bank
    // surcharge, so a reader must use the same order.
    f.otherTax[0] = c->loans_to_participators_tax_line;
    f.otherTax[1] = c->cfc_tax_line;
    f.otherTax[2] = c->supplementary_charge_line;
    f.otherTax[3] = c->bank_levy_line;
    f.otherTax[4] = c->bank_surcharge_line;
    // The amount is copied even when the flag is false, so the flag has to be tested separately.
    f.totalTaxChargeableSet = c->has_tax_payable_line != 0;
    f.totalTaxChargeable = c->tax_payable;
    f.incomeTaxSetOff = c->income_tax_set_off;
    f.optionalDeduction = c->income_tax_deduction;
    f.incomeTaxRepayable = c->income_tax_repayable;
    f.netOfDeductionSet = c->has_payable_after_income_tax_line != 0;
    f.taxPayableNetOfDeduction = c->payable_after_income_tax;
    // The order fixes the indexes: 0 is rd_tax_credit_line, 13 is rd_expenditure_credit_line and
    // 17 is tax_already_paid_line. An entry left out would shift those after it and fill the end
    // with zero.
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
    for (const ClientTransaction& t : c->payments) f.payments.push_back(Payment{t.amount, static_cast<long>(t.date)});
    return f;
}

}  // namespace summary
