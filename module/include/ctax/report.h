#pragma once
// The module's face for printing a report of the report table for a loaded client.

namespace ctax {

// The number of rows of the report table (rows 0 to ReportTableRows() - 1).
int ReportTableRows();
// The title of a row of the report table.
const char* ReportTitle(int row);

// Prints the report of the row for the loaded period's first CTAP through the report writer (its output folder and
// agent as the caller set them). True when the report was prepared and its entry ran; a row that names no output
// files prepares its report inside its entry, so true means only that the entry ran: the files written tell.
[[nodiscard]] bool PrintReport(int row);
// The same for CTAP `ctap` (1 to 4) of the loaded period: the rows that print one CTAP (the CT600, the CT41G) print
// that one. False, with nothing printed, when the period has no such CTAP.
[[nodiscard]] bool PrintReportForCTAP(int row, int ctap);
// PrintReportForCTAP for a CTAP the person chose: a row that prints every CTAP of the period (the printed
// computation) prints that one only, and the tagged computation of a period of several CTAPs takes that one
// without asking which.
[[nodiscard]] bool PrintReportForChosenCTAP(int row, int ctap);
// PrintReport with "Group all Corporation Tax Accounting Periods" ticked: the tagged computation of a period of
// several CTAPs groups them all without asking.
[[nodiscard]] bool PrintReportGroupingCTAPs(int row);
// How many CTAPs the loaded period has (0 when none is loaded).
int LoadedPeriodCTAPs();

}  // namespace ctax
