#pragma once
// The figures the corporation tax summary prints, read from the calculators of a CTAP's report data (of either
// family of the tagged computation: both records hold the same calculators). A calculator the record does not hold
// gives no lines and zero figures.

#include <string>
#include <vector>

struct CTAPReportData;
struct CTAPReportDataNonDimensional;

namespace summary {

struct IncomeFigures {
    double netTradingProfit = 0;
    bool profitGainHasLines = false;
    double profitGainTotal = 0;
    bool hasNonTradingGain = false;
    double nonTradingGain = 0;
    int annualProfitsItems = 0;
    double annualProfitsTotal = 0;
    bool investmentIncomeHasLines = false;
    double investmentIncomeTotal = 0;
    double overseasIncomeTotal = 0;
    double tonnageTaxProfits = 0;
    int otherIncomeCount = 0;
    double otherIncomeTotal = 0;
    double otherLosses = 0;
    double unfrankedIncomeTotal = 0;
    double intraGroupIncome = 0;
    bool landBuildingsHasIncome = false;
    double landBuildingsIncome = 0;
    double netChargeableGains = 0;
};

struct ProfitFigures {
    double profitBeforeDeductions = 0;
    double profitsBeforeOtherDeductionsAndReliefs = 0;
    double profitsBeforeChargesAndGroupRelief = 0;
    double groupReliefClaimed = 0;
    double groupReliefClaimedForCarriedForwardLosses = 0;
    double profitsChargeable = 0;
    bool hasTradeDeductions = false;
    bool hasNonTradeDeductions = false;
    double tradeDeductionsTotal = 0;
    double nonTradeDeductionsTotal = 0;
    int deductionsAndReliefsItems = 0;
    double deductionsAndReliefsTotal = 0;
    double currentYearTradingLosses = 0;
    double lossesCarriedBack = 0;
    bool lossReliefInMiddleColumn = false;
    double chargesPaid = 0;
};

struct Payment {
    double amount = 0;
    long date = 0;
};

struct TaxFigures {
    double corporationTaxChargeable = 0;
    double reliefsInTermsOfTax = 0;
    double netCorporationTaxPayable = 0;
    // Loans to participators, controlled foreign companies, supplementary charge, bank levy, bank surcharge.
    double otherTax[5] = {};
    bool totalTaxChargeableSet = false;
    double totalTaxChargeable = 0;
    double incomeTaxSetOff = 0;
    double optionalDeduction = 0;
    double incomeTaxRepayable = 0;
    bool netOfDeductionSet = false;
    double taxPayableNetOfDeduction = 0;
    // The eighteen credit rows in print order (negative amounts), corporation tax already paid last.
    double credits[18] = {};
    double netTaxPayable = 0;
    double restitutionTax = 0;
    double coronavirusOverpayment = 0;
    double totalAfterAdjustments = 0;
    int paymentKind = 0;
    std::vector<Payment> payments;
    // Research and development expenditure credit adjustment of a repayment: the part of the repayable net liability
    // the return does not repay as corporation tax (the calculator's figure).
    double researchAndDevelopmentAdjustment = 0;
};

IncomeFigures ReadIncomeFigures(const CTAPReportData& data);
ProfitFigures ReadProfitFigures(const CTAPReportData& data);
TaxFigures ReadTaxFigures(const CTAPReportData& data);
IncomeFigures ReadIncomeFigures(const CTAPReportDataNonDimensional& data);
ProfitFigures ReadProfitFigures(const CTAPReportDataNonDimensional& data);
TaxFigures ReadTaxFigures(const CTAPReportDataNonDimensional& data);

}  // namespace summary
