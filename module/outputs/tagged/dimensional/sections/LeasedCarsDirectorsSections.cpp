// Two untagged notes of a CTAP that follow from the trade computation's add-backs: the schedule of leased expensive
// cars (per trade with cars, then the cars not tied to a trade) and the directors' remuneration memorandum.

#include <algorithm>
#include <array>

#include "bustaxaccounts/AccountTotals.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/tagged/TaggedReportConstants.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"
#include "records/client/FunctionalCurrency.h"
#include "reportwriter/ReportingHelper.h"

// ---- Leased expensive cars -----------------------------------------------------------------------------------------

void CCorpTaxSectionLeasedExpensiveCars::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->leasedExpensiveCars : nullptr;
    if (calculator_ == nullptr || report->OptionsModel.getSuppressTradeComputation() || !calculator_->HasCars()) return;
    StartNote(report, "ExpensiveLeasedCars", " SCHEDULE OF LEASED EXPENSIVE CARS ", "Schedule Of Leased Expensive Cars");
    for (const CCorpTaxReportContext::Trade& trade : report->GetTradesForCTAP(static_cast<std::int32_t>(GetCTAPNo()))) {
        const auto found = calculator_->trade_tables.find(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        if (found == calculator_->trade_tables.end()) continue;  // a trade without cars gets no heading
        CreateSubHeading(trade.GetName());
        AddLeasedCarsBlock(found->second);
    }
    if (!calculator_->untied.rows.empty()) AddLeasedCarsBlock(calculator_->untied);
}

void CCorpTaxSectionLeasedExpensiveCars::AddLeasedCarsBlock(const LeasedCarScheduleTable& block) {
    table_ = CreateTable();
    car_column_ = table_->CreateColumn(20, 17);
    band_column_ = table_->CreateColumn(45, 17);
    amount_column_ = table_->CreateColumn(10, 4);
    amount_column_->AddToHeading(kPoundSign);
    constexpr int kCar = 0, kBand = 1, kAmount = 2;
    if (calculator_->number_of_ctaps > 1)
        table_->CreateRow()->AddValue(kBand, calculator_->period_text)->SetUsingString(WholeAmountLayout);
    for (const LeasedCarScheduleRow& car : block.rows) {
        CXBRLTableRow* row = table_->CreateRow();
        row->AddValue(kCar, car.description);
        row->AddValue(kBand, car.working);
        AddFigure(row, kAmount, car.amount, WholeAmountZeroLayout);
    }
    AddSingleLineRow(table_, kAmount);
    AddFigure(table_->CreateRow(), kAmount, block.total, WholeAmountLayout);
    AddDoubleLineRow(table_, kAmount);
}

// ---- Directors' remuneration ---------------------------------------------------------------------------------------

std::string CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(double amount) {
    if (IsNil(amount)) return "          -";
    constexpr std::size_t kWidth = 12;
    std::string text = format_pounds(convert_pounds(amount));
    // Blanks the figure does not need go, down to the width; a figure wider than it is kept whole.
    const std::size_t blanks = text.find_first_not_of(' ');
    if (text.size() > kWidth && blanks != std::string::npos) text.erase(0, std::min(blanks, text.size() - kWidth));
    return text;
}

void CCorpTaxSectionDirectorsRemuneration::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->directorsRemuneration : nullptr;
    if (calculator_ == nullptr || report->OptionsModel.getSuppressTradeComputation() || !calculator_->HasDirectors())
        return;
    StartNote(report, "DirectorsRemuneration", " DIRECTORS' REMUNERATION", "Directors' Remuneration");

    period_table_ = CreateTable();
    period_column_ = period_table_->CreateColumn(80, 17);
    heading_table_ = CreateTable();
    heading_columns_[0] = heading_table_->CreateColumn(30, 17);
    heading_columns_[1] = heading_table_->CreateColumn(76, 17);
    figures_table_ = CreateTable();
    figures_columns_[0] = figures_table_->CreateColumn(34, 17);
    const char* headings[5] = {"this year", "B/fwd", "Now paid", "Unpaid this year", "C/fwd"};
    for (int c = 1; c <= 5; ++c) {
        figures_columns_[c] = figures_table_->CreateColumn(16, 4);
        figures_columns_[c]->AddToHeading(headings[c - 1]);
        figures_columns_[c]->AddToHeading(kPoundSign);
    }
    AddDirectorsLines();
}

void CCorpTaxSectionDirectorsRemuneration::AddDirectorsLines() {
    if (calculator_->several_ctaps != 0) {
        period_table_->CreateRow()->AddValue(0, "The remuneration section of this report relates to the");
        period_table_->CreateRow()->AddValue(0, "entire company period from " + calculator_->period_text)->SetBold();
    }
    heading_table_->CreateRow()->AddValue(
        1, "Remuneration voted<-------------------------------- Remuneration not paid by statutory period "
           "-------------------------------->");

    // The columns in print order: voted, brought forward, now paid, unpaid this year, carried forward.
    const auto amounts = [](const DirectorRemunerationRow& r) {
        return std::array<double, 5>{r.voted, r.brought_forward, r.now_paid, r.unpaid_this_year, r.carried_forward};
    };
    for (const DirectorRemunerationRow& director : calculator_->rows) {
        CXBRLTableRow* row = figures_table_->CreateRow();
        row->AddValue(0, director.name);
        const auto figures = amounts(director);
        for (int c = 0; c < 5; ++c) row->AddValue(c + 1, FormatDirectorAmount(figures[static_cast<std::size_t>(c)]));
    }
    if (calculator_->rows.size() >= 2) {
        CXBRLTableRow* rules = figures_table_->CreateRow();
        for (int c = 1; c <= 5; ++c) rules->AddValue(c, new CXBRLSingleLine());
        CXBRLTableRow* totals = figures_table_->CreateRow();
        const auto figures = amounts(calculator_->totals);
        for (int c = 0; c < 5; ++c) AddFigure(totals, c + 1, figures[static_cast<std::size_t>(c)], WholeCurrencyLayout);
    }
    if (!calculator_->rows.empty()) {
        CXBRLTableRow* rules = figures_table_->CreateRow();
        for (int c = 1; c <= 5; ++c) rules->AddValue(c, new CXBRLDoubleLine());
    }
    if (CAccountTotalHelper::GetPostingCurrency() != 0) {
        period_table_ = CreateTable();
        period_column_ = period_table_->CreateColumn(80, 17);
        period_table_->CreateRow()->AddValue(0, GetReportCurrencyConversionNote("Directors' remuneration figures"));
    }
}
