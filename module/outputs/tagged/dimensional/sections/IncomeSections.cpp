// The income notes of a CTAP of the dimensional tagged computation, each behind its row of the corporation tax
// summary: profits and gains from non-trading loan relationships, investment income, intra-group income, income
// from UK land and buildings, overseas income by source, income from which income tax has been deducted and other
// income. Each reads its calculator of the CTAP's record; only a few figures are tagged.

#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "outputs/computation_report/calculators/CorpTaxCalcIncome.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLosses.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/ElementNames.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

using namespace ctcomp;

namespace {

// A money column headed "£".
void AddMoneyColumn(CXBRLTable* table, unsigned spacing) { table->CreateColumn(10, spacing)->AddToHeading(kPoundSign); }

// A row with a text in the description column.
CXBRLTableRow* AddLabelRow(CXBRLTable* table, const std::string& label) {
    CXBRLTableRow* row = table->CreateRow();
    row->AddValue(0, label);
    return row;
}

// Writes the name of a trade of the client followed by a blank, and then the label, into the description column.
// A trade the report does not know leaves the label alone.
void StreamTradeLabel(CXBRLTableRow* row, const CCorpTaxReportContext& report, long tradeId, const char* label) {
    CXBRLTextStream stream = row->StreamTo(0);
    if (const CCorpTaxReportContext::Trade* trade = report.FindTrade(tradeId); trade != nullptr)
        stream << trade->GetName() << " ";
    stream << label;
}

}  // namespace

// ---- Profits and gains from non-trading loan relationships ---------------------------------------------------

void CCorpTaxSectionProfitGain::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcProfitGain* calc = data != nullptr ? data->profitGain : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || calc->lines.empty()) return;
    StartNote(report, "ProfitsAndGainsFromNonTradingLoanRelationships",
              " PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS",
              "Profits And Gains From Non-Trading Loan Relationships");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    AddMoneyColumn(table, 4);
    constexpr int kAmount = 1;
    // Every line counts, a line of nothing too, though only those with an amount print.
    const std::size_t count = calc->lines.size();
    for (const IncomeLine& line : calc->lines)
        if (!IsNil(line.amount)) AddFigure(AddLabelRow(table, line.description), kAmount, line.amount, WholeAmountLayout);
    const bool netNotPositive = !IsAboveZero(calc->profit);
    if (count > 1 || netNotPositive) AddSingleLineRow(table, kAmount);
    if (netNotPositive) {
        AddFigure(table->CreateRow(), kAmount, calc->profit, WholeCurrencyLayout);
        AddDoubleLineRow(table, kAmount);
    }
    // With losses brought back set off: the lines' sum, the losses and what is left of the sum.
    if (calc->show_subtotal != 0 && !IsNil(calc->subtotal))
        AddFigure(table->CreateRow(), kAmount, calc->subtotal, WholeCurrencyLayout);
    if (calc->has_set_off_line != 0 && !IsNil(calc->deficit_brought_back_set_off))
        AddFigure(AddLabelRow(table, "Less losses brought back"), kAmount, calc->deficit_brought_back_set_off,
                  WholeAmountZeroLayout);
    if (calc->show_total_line != 0 && !IsNil(calc->profit))
        AddFigure(table->CreateRow(), kAmount, calc->profit, WholeAmountZeroLayout);
}

// ---- Investment income --------------------------------------------------------------------------------------------

void CCorpTaxSectionInvestmentIncome::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcInvestmentIncome* calc = data != nullptr ? data->investmentIncome : nullptr;
    // The note goes with the loan relationships: the same option leaves it out.
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || calc->lines.empty()) return;
    StartNote(report, "InvestmentIncome", " INVESTMENT INCOME", "Investment Income");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    AddMoneyColumn(table, 4);
    constexpr int kAmount = 1;
    for (const IncomeLine& line : calc->lines)
        if (!IsNil(line.amount)) AddFigure(AddLabelRow(table, line.description), kAmount, line.amount, WholeAmountLayout);
    if (calc->lines.size() > 1) {
        AddSingleLineRow(table, kAmount);
        AddFigure(table->CreateRow(), kAmount, calc->total, WholeAmountZeroLayout);
        AddDoubleLineRow(table, kAmount);
    }
}

// ---- Intra-group income -------------------------------------------------------------------------------------------

void CCorpTaxSectionIntraGroupIncome::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcIntraGroupIncome* calc = data != nullptr ? data->intraGroupIncome : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || IsNil(calc->intra_group_income))
        return;
    StartNote(report, "IntraGroupIncome", " INTRA-GROUP INCOME", "Inta-Group Income");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    table->CreateColumn(6, 2);
    for (int c = 2; c <= 4; ++c) table->CreateColumn(10, 4);
    AddFigure(AddLabelRow(table, "Intra-Group Income"), 4, calc->intra_group_income, WholeAmountLayout);
}

// ---- Income from UK land and buildings ---------------------------------------------------------------------------

void CCorpTaxSectionLandBuildingsIncome::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcLandBuildingsIncome* calc = data != nullptr ? data->landBuildingsIncome : nullptr;
    // A UK property business has its property income in the trade's own note.
    if (calc == nullptr || report->OptionsModel.getSuppressPropertyIncome() || report->ClientRecordCopy.subtype == 1)
        return;
    const CorpTaxCalcLandBuildingsIncome& c = *calc;
    if (IsNil(c.income_and_charges_subtotal) && IsNil(c.total_deductions) &&
        IsNil(c.land_remediation_enhanced_expenditure))
        return;
    StartNote(report, "LandBuildingsIncome", " INCOME FROM UK LAND AND BUILDINGS", "Income from UK Land and Buildings");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    for (int col = 1; col <= 3; ++col) AddMoneyColumn(table, 6);
    constexpr int kFirst = 1, kSecond = 2, kResult = 3;
    const ContextSet* set = report->GetUKPropertyContextSet(static_cast<std::int32_t>(GetCTAPNo()));
    const CXBRLContext* period = set != nullptr ? set->GetPeriodContext(NoQualifiers) : nullptr;
    const double propertyLoss =
        (IsBelowZero(c.income_and_charges_subtotal) ? 0.0 : c.income_and_charges_subtotal) -
        (IsBelowZero(c.total_deductions) ? 0.0 : c.total_deductions);

    if (!IsNil(c.rent_receivable)) {
        CXBRLTableRow* row = table->CreateRow();
        if (c.allocated_rent.empty()) {
            row->AddValue(0, "Rent receivable");
        } else {
            double allocated = 0.0;
            for (const auto& [tradeId, amount] : c.allocated_rent) {  // ascending trade ids
                StreamTradeLabel(row, *report, tradeId, "Rent receivable");
                AddFigure(row, kFirst, amount, WholeAmountZeroLayout);
                allocated += amount;
                row = table->CreateRow();
            }
            // What the trades' shares leave of the rent, over or under, so that the column adds up to the rent.
            const double balance = c.rent_receivable - allocated;
            if (!IsNil(balance)) {
                row->AddValue(0, "Rent receivable");
                AddFigure(row, kFirst, balance, WholeAmountZeroLayout);
                row = table->CreateRow();
            }
        }
        AddFigure(row, kSecond, c.rent_receivable, WholeAmountZeroLayout);
    }
    if (!IsNil(c.balancing_charges))
        AddFigure(AddLabelRow(table, "Balancing Charges"), kSecond, c.balancing_charges, WholeAmountLayout)
            ->SetTag(kTotalBalancingCharges, report->MoneyAttributes.get(), period, nullptr, false);
    const struct {
        const char* label;
        double amount;
    } charges[] = {
        {"Business Premises Renovation Charges", c.business_premises_renovation_charges},
        {"Enterprise Zones", c.enterprise_zones_charges},
        {"Zero Emissions Goods Vehicles", c.zero_emission_goods_vehicles_charges},
    };
    for (const auto& charge : charges)
        if (!IsNil(charge.amount)) AddFigure(AddLabelRow(table, charge.label), kSecond, charge.amount, WholeAmountLayout);

    if (!IsNil(c.total_deductions)) {
        table->CreateRow();
        AddLabelRow(table, "Less:");
        for (const IncomeLine& line : c.expense_lines)
            if (!IsNil(line.amount)) AddFigure(AddLabelRow(table, line.description), kFirst, line.amount, WholeAmountLayout);
        const int column = c.expense_lines.empty() ? kSecond : kFirst;
        if (!IsNil(c.land_remediation_enhanced_expenditure)) {
            if (c.land_remediation_adjustment.empty()) {
                AddFigure(AddLabelRow(table, "Land remediation enhanced expenditure"), column,
                          c.land_remediation_enhanced_expenditure, WholeAmountLayout);
            } else {
                for (const auto& [tradeId, amount] : c.land_remediation_adjustment) {
                    CXBRLTableRow* row = table->CreateRow();
                    StreamTradeLabel(row, *report, tradeId, "Land remediation enhanced expenditure");
                    AddFigure(row, column, amount, WholeAmountLayout);
                }
            }
        }
        const struct {
            const char* label;
            double amount;
        } allowances[] = {
            {"Annual Investment Allowance", c.annual_investment_allowance},
            {"Capital allowances", c.capital_allowances},
            {"Business Premises Renovation Allowance", c.business_premises_renovation_allowance},
            {"Enterprise Zones", c.enterprise_zones_allowance},
            {"Zero Emissions Goods Vehicles", c.zero_emission_goods_vehicles_allowance},
        };
        for (const auto& allowance : allowances)
            if (!IsNil(allowance.amount))
                AddFigure(AddLabelRow(table, allowance.label), column, allowance.amount, WholeAmountLayout);
        AddSingleLineRow(table, column);
        AddFigure(table->CreateRow(), kSecond, c.total_deductions, WholeAmountLayout);
        AddSingleLineRow(table, kSecond);
        if (IsBelowZero(propertyLoss)) {
            AddFigure(AddLabelRow(table, "Property losses"), kSecond, propertyLoss, WholeAmountLayout);
            AddDoubleLineRow(table, kSecond);
        }
    }

    if (c.has_figures != 0) {
        CXBRLDataValue* result =
            AddFigure(AddLabelRow(table, "Income from UK land and buildings"), kResult, c.net_income, WholeAmountZeroLayout);
        if (!IsBelowZero(c.net_income))
            result->SetTag(kAdjustedProfitForThePeriod, report->MoneyAttributes.get(), period, nullptr, false);
        AddDoubleLineRow(table, kResult);
    }
}

// ---- Overseas income ----------------------------------------------------------------------------------------------

void CCorpTaxSectionOverseasIncome::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcOverseasIncome* calc = data != nullptr ? data->overseasIncome : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressOverseasIncome()) return;
    if (IsNil(calc->total) && calc->trades.empty() && calc->dividends.empty() && calc->interest_and_patents.empty() &&
        calc->property.empty())
        return;
    StartNote(report, "OverseasIncome", " OVERSEAS INCOME", "Overseas Income");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    for (int col = 1; col <= 3; ++col) AddMoneyColumn(table, 6);
    constexpr int kDetail = 1, kSource = 2, kTotal = 3;
    const CXBRLContext* period = CompanyPeriodContext(report);
    // A concept is one fact of the period: the rows of one kind (the property businesses' net profits, the
    // dividends) are tagged on the row when only one row has a figure; with two or more the rows stay untagged and
    // their sum, as printed, is tagged once as an unprinted fact.
    int property_profits = 0, dividends = 0;
    long long property_sum = 0, dividend_sum = 0;
    for (const OverseasIncomeRow& r : calc->property)
        if (!IsNil(r.amounts[0])) ++property_profits, property_sum += std::llround(r.amounts[0]);
    for (const OverseasIncomeRow& r : calc->dividends)
        if (!IsNil(r.amounts[0])) ++dividends, dividend_sum += std::llround(r.amounts[0]);
    const auto tagged = [&](CXBRLDataValue* value, const char* element) {
        const int rows = std::string_view(element) == kNetOverseasPropertyBusinessProfits ? property_profits : dividends;
        if (rows == 1) value->SetTag(element, report->MoneyAttributes.get(), period, nullptr, false);
    };
    if (property_profits > 1)
        report->CreateHiddenTag(std::to_string(property_sum), kNetOverseasPropertyBusinessProfits,
                                report->MoneyAttributes.get(), period, nullptr);
    if (dividends > 1)
        report->CreateHiddenTag(std::to_string(dividend_sum), kOverseasIncomeDividendIncomeGross,
                                report->MoneyAttributes.get(), period, nullptr);

    // A trade or a property business: its name, its profit or loss, the loss brought forward and carried forward,
    // and what it adds to the overseas income.
    const auto source = [&](const OverseasIncomeRow& r, bool property) {
        AddLabelRow(table, r.name);
        for (int i = 0; i < 3; ++i) {
            if (IsNil(r.amounts[i])) continue;
            CXBRLDataValue* v = AddFigure(AddLabelRow(table, r.captions[i]), kDetail, r.amounts[i], WholeAmountLayout);
            if (i == 0 && property) tagged(v, kNetOverseasPropertyBusinessProfits);
        }
        if (!IsNil(r.source_total)) {
            AddSingleLineRow(table, kDetail);
            AddFigure(table->CreateRow(), kSource, r.source_total, WholeAmountLayout);
        }
    };
    // A dividend or an item of interest or patent royalties: one row with its amount, when it has one.
    const auto item = [&](const OverseasIncomeRow& r, bool dividend) {
        if (IsNil(r.amounts[0])) return;
        CXBRLDataValue* v = AddFigure(AddLabelRow(table, r.name), kSource, r.amounts[0], WholeAmountLayout);
        if (dividend) tagged(v, kOverseasIncomeDividendIncomeGross);
    };
    for (const OverseasIncomeRow& r : calc->trades) source(r, false);
    for (const OverseasIncomeRow& r : calc->dividends) item(r, true);
    for (const OverseasIncomeRow& r : calc->interest_and_patents) item(r, false);
    for (const OverseasIncomeRow& r : calc->property) source(r, true);

    if (!IsNil(calc->total)) {
        AddSingleLineRow(table, kSource);
        AddFigure(table->CreateRow(), kTotal, calc->total, WholeAmountLayout);
        AddDoubleLineRow(table, kTotal);
    }
}

// ---- Income from which income tax has been deducted ---------------------------------------------------------------

void CCorpTaxSectionUnfrankedIncome::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcUnfrankedIncome* calc = data != nullptr ? data->unfrankedIncome : nullptr;
    // The note goes with the loan relationships: the same option leaves it out.
    if (calc == nullptr || report->OptionsModel.getSuppressLoanRelationships() || IsNil(calc->total)) return;
    StartNote(report, "UnfrankedIncome", " INCOME FROM WHICH INCOME TAX HAS BEEN DEDUCTED",
              "Income From Which Income Tax Has Been Deducted");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    AddMoneyColumn(table, 6);
    AddMoneyColumn(table, 6);
    constexpr int kLine = 1, kTotal = 2;
    // A single line is the total and stands in its column.
    const bool several = calc->lines.size() > 1;
    for (const IncomeLine& line : calc->lines)
        if (!IsNil(line.amount))
            AddFigure(AddLabelRow(table, line.description), several ? kLine : kTotal, line.amount, WholeAmountLayout);
    if (several) {
        AddSingleLineRow(table, kLine);
        AddFigure(table->CreateRow(), kTotal, calc->total, WholeAmountZeroLayout);
        AddDoubleLineRow(table, kTotal);
    }
}

// ---- Other income -------------------------------------------------------------------------------------------------

void CCorpTaxSectionOtherIncome::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    const CTAPReportData* data = CTAPDataOf(report);
    const CorpTaxCalcOtherIncome* calc = data != nullptr ? data->otherIncome : nullptr;
    if (calc == nullptr || report->OptionsModel.getSuppressOtherIncome()) return;
    const double total = calc->net_other_income;
    const double otherLosses = calc->losses_utilised_against_other_profit;
    if (calc->posting_count == 0 && IsNil(otherLosses)) return;
    StartNote(report, "OtherIncome", " OTHER INCOME", "Other Income");
    CXBRLTable* table = CreateTable();
    table->CreateColumn(20, 17);
    AddMoneyColumn(table, 6);
    AddMoneyColumn(table, 6);
    constexpr int kAmount = 1, kNet = 2;
    int printed = 0;
    for (const IncomeLine& line : calc->lines) {
        if (IsNil(line.amount)) continue;
        AddFigure(AddLabelRow(table, line.description), kAmount, line.amount, WholeAmountLayout);
        ++printed;
    }
    const double net = total - otherLosses;
    if (printed > 1) {
        AddSingleLineRow(table, kAmount);
        CXBRLDataValue* v = AddFigure(table->CreateRow(), kAmount, total, WholeAmountZeroLayout);
        // The summary tags the net other income under the same element in the same context whenever it is not
        // negative: the total is tagged only where the two cannot differ, so the document never holds two values
        // of one fact.
        const bool summaryTagsAnotherValue = !IsNil(otherLosses) && !IsBelowZero(net);
        if (CCorpTaxReportContext::GetTaxonomyId() == 12 && !summaryTagsAnotherValue)
            v->SetTag(kIncomeWithinScheduleDCaseVI, report->MoneyAttributes.get(), CompanyPeriodContext(report), nullptr,
                      true);
    }
    if (!IsNil(otherLosses)) AddFigure(AddLabelRow(table, "Other Losses"), kAmount, -otherLosses, WholeAmountZeroLayout);
    AddDoubleLineRow(table, kAmount);
    if (!IsBelowZero(net)) {
        AddFigure(AddLabelRow(table, "Net Other Income"), kNet, net, WholeAmountZeroLayout);
        AddDoubleLineRow(table, kNet);
    }
}
