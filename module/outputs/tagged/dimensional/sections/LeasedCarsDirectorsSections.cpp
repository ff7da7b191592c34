// Two untagged notes of a CTAP that follow from the trade computation's add-backs: the schedule of leased expensive
// cars (per trade with cars, then the cars not tied to a trade) and the directors' remuneration memorandum.

#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/dimensional/CTAPReportData.h"
#include "outputs/tagged/dimensional/CorpTaxReportContext.h"
#include "outputs/tagged/dimensional/sections/CorpTaxSections.h"

// ---- Leased expensive cars -----------------------------------------------------------------------------------------

void CCorpTaxSectionLeasedExpensiveCars::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->leasedExpensiveCars : nullptr;
    // The tests run before StartNote, so a CTAP without leased cars leaves no empty heading. The
    // option that suppresses the trade computation takes this schedule with it.
    if (calculator_ == nullptr || report->OptionsModel.getSuppressTradeComputation() || !calculator_->HasCars()) return;
    StartNote(report, "ExpensiveLeasedCars", " SCHEDULE OF LEASED EXPENSIVE CARS ", "Schedule Of Leased Expensive Cars");
    for (const CCorpTaxReportContext::Trade& trade : report->GetTradesForCTAP(static_cast<std::int32_t>(GetCTAPNo()))) {
        // The tables are keyed by unsigned trade id, hence the cast. Walking the report's trades
        // instead of the map puts the blocks in the report's trade order.
        const auto found = calculator_->trade_tables.find(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        if (found == calculator_->trade_tables.end()) continue;  // a trade without cars gets no heading
        CreateSubHeading(trade.GetName());
        AddLeasedCarsBlock(found->second);
    }
    // The cars tied to no trade come last and get no sub-heading.
    if (!calculator_->untied.rows.empty()) AddLeasedCarsBlock(calculator_->untied);
}

// Runs once for each block, so after several trades the table and column members refer to the last
// block added.
void CCorpTaxSectionLeasedExpensiveCars::AddLeasedCarsBlock(const LeasedCarScheduleTable& block) {
    static_cast<void>(tagged::AddLeasedCarsSchedule(*this, *calculator_, block));  // the total is not tagged
    // Takes the section's newest block as the schedule just made, so nothing may be added between
    // the shared helper's call and this line. The lookups below need at least three columns, as
    // at() throws otherwise.
    table_ = GetBlocks().back().table.get();
    car_column_ = table_->GetColumns().at(0).get();
    band_column_ = table_->GetColumns().at(1).get();
    amount_column_ = table_->GetColumns().at(2).get();
}

// ---- Directors' remuneration ---------------------------------------------------------------------------------------

std::string CCorpTaxSectionDirectorsRemuneration::FormatDirectorAmount(double amount) {
    return tagged::FormatDirectorAmount(amount);
}

void CCorpTaxSectionDirectorsRemuneration::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContext* report = ReportContextOf(context);
    ctap_data_ = CTAPDataOf(report);
    calculator_ = ctap_data_ != nullptr ? ctap_data_->directorsRemuneration : nullptr;
    // HasDirectors is asked only once the calculator is known to exist, and AddDirectorsLines
    // later dereferences the calculator without a test of its own.
    if (calculator_ == nullptr || report->OptionsModel.getSuppressTradeComputation() || !calculator_->HasDirectors())
        return;
    StartNote(report, "DirectorsRemuneration", " DIRECTORS' REMUNERATION", "Directors' Remuneration");
    AddDirectorsLines();
}

// Has the shared helper build the three tables (period, heading, figures) and keeps plain pointers
// to them and their columns. BuildContent must have set calculator_ first.
void CCorpTaxSectionDirectorsRemuneration::AddDirectorsLines() {
    const tagged::DirectorsTables made = tagged::AddDirectorsRemunerationTables(*this, *calculator_);
    period_table_ = made.period;
    period_column_ = made.period->GetColumns().at(0).get();
    heading_table_ = made.heading;
    heading_columns_[0] = made.heading->GetColumns().at(0).get();
    heading_columns_[1] = made.heading->GetColumns().at(1).get();
    figures_table_ = made.figures;
    // The figures table has six columns, whose pointers the helper returns directly.
    for (int c = 0; c < 6; ++c) figures_columns_[c] = made.figureColumns[c];
}
