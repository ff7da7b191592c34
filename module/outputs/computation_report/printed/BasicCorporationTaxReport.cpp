// The section printers of the printed basic computation, as the run calls them.
#include "outputs/computation_report/printed/BasicCorporationTaxReport.h"

#include "outputs/computation_report/basic/BasicComputation.h"
#include "outputs/computation_report/output/ReportOutput.h"

// PrintBPRALines clears and refills both arrays for each CTAP it is asked about, and hands them by
// address to the buildings-allowance module, which writes its own records into them. Their lengths
// must therefore never fall below the sizes of those records.
double BPRATotals[kBPRATotalsCount] = {};
double BPRAImprovements[kBPRAImprovementsCount] = {};
// Starts at 0, so that deductions collected before the trade computation has set it take the
// figures of the result record and not the module's zeroed arrays.
int BPRAState = 0;

// The flag is report-wide, so constructing a second object changes what the first one prints as
// well.
BasicCorporationTaxReport::BasicCorporationTaxReport(bool basicReport) { SetBasicReportFlag(basicReport); }


// The leading :: here and below picks the free function of the same name. Without it the member's
// own name would be found first and the call would recurse without end.
void BasicCorporationTaxReport::PrintNonTradingLoanRelationships(G_CURRENCY* client) {
    ::PrintNonTradingLoanRelationships(client);
}
void BasicCorporationTaxReport::PrintInvestmentIncome(G_CURRENCY* client) { ::PrintInvestmentIncome(client); }
void BasicCorporationTaxReport::PrintOverseasIncome() { ::PrintOverseasIncome(); }
void BasicCorporationTaxReport::PrintOtherIncome(G_CURRENCY* client) { ::PrintOtherIncome(client); }
void BasicCorporationTaxReport::PrintTaxedIncome(G_CURRENCY* client) { ::PrintTaxedIncome(client); }
void BasicCorporationTaxReport::PrintIntraGroupIncome() { ::PrintIntraGroupIncome(); }
void BasicCorporationTaxReport::PrintLandAndBuildingsIncome(G_CURRENCY* client) { ::PrintLandAndBuildingsIncome(client); }
void BasicCorporationTaxReport::PrintChargeableGains() { ::PrintChargeableGains(); }
void BasicCorporationTaxReport::PrintProfits() { ::PrintProfits(); }
void BasicCorporationTaxReport::PrintNonTradeDeductions() { ::PrintNonTradeDeductions(); }
void BasicCorporationTaxReport::PrintLossesSetOff() { ::PrintLossesSetOff(); }
void BasicCorporationTaxReport::PrintChargesPaid(G_CURRENCY* client, std::int32_t code) { ::PrintChargesPaid(client, code); }
void BasicCorporationTaxReport::PrintFrankedInvestmentIncome(CCTAP* ctap) { ::PrintFrankedInvestmentIncome(ctap); }
// The tax figure that the free function works out is passed back unchanged.
double BasicCorporationTaxReport::PrintCorporationTaxChargeable(RP_INIT_t* block) {
    return ::PrintCorporationTaxChargeable(block);
}
void BasicCorporationTaxReport::PrintShadowACTMemo() { ::PrintShadowACTMemo(); }
void BasicCorporationTaxReport::PrintManagementExpensesMemo() { ::PrintManagementExpensesMemo(); }
void BasicCorporationTaxReport::PrintComputationNotes(std::uint32_t periodId) { ::PrintComputationNotes(periodId); }
void BasicCorporationTaxReport::PrintNonTradeDeficitsMemo(G_CURRENCY* client) { ::PrintNonTradeDeficitsMemo(client); }
