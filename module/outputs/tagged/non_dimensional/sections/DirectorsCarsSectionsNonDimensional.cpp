// The directors' remuneration memorandum and the schedule of leased expensive cars of a CTAP in the non-dimensional
// tagged computation: schedules behind add-backs of the trade computation, left out with it.

#include "outputs/computation_report/calculators/CorpTaxCalcDirectorsRemuneration.h"
#include "outputs/computation_report/calculators/CorpTaxCalcLeasedExpensiveCars.h"
#include "outputs/tagged/SharedNoteTables.h"
#include "outputs/tagged/non_dimensional/CTAPReportDataNonDimensional.h"
#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionsNonDimensional.h"

namespace {
// The code under which the schedule's totals are tagged.
constexpr int kLeasedCarsTotalCode = 4;
// Reaches the schedule only for a client of subtype 1; for other subtypes GetLeasedCarsTagName
// returns an empty name instead.
constexpr const char* kPropertyLeasedCarsTotal =
    "IncomeFromUKLandBuildingsAdjustmentsExpensiveLeasedCarsComputationAmountDisallowableTotal";
}  // namespace

// ---- Directors' remuneration ---------------------------------------------------------------------------------------

void CCorpTaxSectionDirectorsRemunerationNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CorpTaxCalcDirectorsRemuneration* calc = CTAPDataOf(report).directorsRemuneration;
    // The null test has to come first because the last test calls through calc. Returning before
    // StartNote means no heading is written for a note that would have no tables.
    if (calc == nullptr || report->OptionsModel.getSuppressTradeComputation() || !calc->HasDirectors()) return;
    StartNote(report, SectionKey::DirectorsRemuneration, " DIRECTORS' REMUNERATION", " - Directors' Remuneration");
    static_cast<void>(tagged::AddDirectorsRemunerationTables(*this, *calc));  // the tables stay in the section
}

// ---- Leased expensive cars -----------------------------------------------------------------------------------------

std::string CCorpTaxSectionLeasedExpensiveCarsNonDimensional::GetLeasedCarsTagName(
    int code, const CCorpTaxReportContextNonDimensional& report) {
    // Both conditions must hold: code 4 with subtype 1 gives the property element, while code 4
    // with another subtype, or a different code, falls through to the empty name.
    if (code == kLeasedCarsTotalCode && report.ClientRecord.subtype == 1) return kPropertyLeasedCarsTotal;
    return {};
}

void CCorpTaxSectionLeasedExpensiveCarsNonDimensional::BuildContent(CXBRLReportContext* context) {
    CCorpTaxReportContextNonDimensional* report = ReportContextOf(context);
    const CTAPReportDataNonDimensional& data = CTAPDataOf(report);
    const CorpTaxCalcLeasedExpensiveCars* calc = data.leasedExpensiveCars;
    if (calc == nullptr || report->OptionsModel.getSuppressTradeComputation() || !calc->HasCars()) return;
    StartNote(report, SectionKey::ExpensiveLeasedCars, " SCHEDULE OF LEASED EXPENSIVE CARS ",
              " - Schedule Of Leased Expensive Cars");
    const std::string element = GetLeasedCarsTagName(kLeasedCarsTotalCode, *report);
    // Shared by the trades and the untied cars, so each schedule is given the same element and
    // year context. It captures by reference and is only valid within this call.
    const auto schedule = [&](const LeasedCarScheduleTable& cars) {
        tagged::AddLeasedCarsSchedule(*this, *calc, cars)
            ->SetTag(element, report->MoneyAttributes.get(), data.YearContext, nullptr, false);
    };
    for (const CCorpTaxReportContextNonDimensional::Trade& trade : report->GetTradesInCTAP(GetCTAPNo())) {
        // The loop follows the report's order of trades, not the map's, and looks each one up by
        // its id, cast to unsigned for the search. Entries whose id matches no trade of this CTAP
        // are not printed by this loop.
        const auto found = calc->trade_tables.find(static_cast<std::uint32_t>(trade.GetMultipleTradeId()));
        if (found == calc->trade_tables.end()) continue;  // a trade without cars gets no heading
        CreateSubHeading(trade.GetName());
        schedule(found->second);
    }
    // The untied cars follow the trades and get no subheading of their own; an empty list prints
    // nothing.
    if (!calc->untied.rows.empty()) schedule(calc->untied);
}
