#pragma once
// The module's reports: the report table, the state of the report being prepared, the preparation of a report's
// output (default files, font group, the reporting wrapper, the reporting context) and the pieces of printed output
// that the reports share (page footer, name and tax-district heading, warnings heading).

#include <cstdint>
#include <ctime>

#include "reporting/Reporting.h"
#include "reportwriter/rp.h"

// A report's entry: called with the row's settings block (null for a row without a report group).
using ReportEntry = void (*)(RP_INIT_t* block);

struct ReportTableRow {
    ReportEntry entry;
    const char* title;
    const char* group;     // null: none
    const char* category;  // null: none
    std::uint8_t flag;
    RP_INIT_t block;
};

inline constexpr int kReportTableRows = 19;
extern ReportTableRow ReportTable[kReportTableRows];

// The entry of every report not built in this version: tells the person so and returns.
void ReportNotAvailable(RP_INIT_t* block);
inline constexpr const char* kReportNotAvailableText = "This report is not available in this version.";

// Report state.
struct ReportDate {
    std::uint32_t year;
    std::uint8_t day;
    std::uint8_t month;
};
struct ReportTime {
    std::time_t time;
    std::tm local;
};
extern int g_CurrentReportIndex;
extern ReportTableRow* g_CurrentReportRow;
extern FilePaths g_ReportFilePaths;
extern ReportDate g_ReportDate;
extern std::uint32_t g_ReportStartPage;
extern bool g_GroupReliefLinesPrinted;
extern ReportTime g_ReportTime;
// When the menu handler started the report run (for the suite's timing message).
extern std::clock_t g_ReportRunStartClock;

// Runs the report of the row with the index (0 to 18). True when the report was prepared and its entry ran.
bool PrepareReportOutput(int index, void* parameters);
// The report's date, default files, title and output. False for a row without a report group (its entry has then
// run) and when the person cancels the choice of output.
bool SelectReportOutput(int index, ReportTableRow* row, FilePaths* paths);
// Sets the reporting context (and the document tracking of a tracked launch) and runs the row's entry.
void SetReportingContext(int index, ReportTableRow* row);
// Asks the reporting wrapper to prepare the current row's report. False with no row current.
bool PrepareReportHeader(void* parameters);

// The page footer: the page number, with the preparation stamp when the computation options ask for it. 0.
int PrintPageHeader();
// The client's name, trade names, tax district and tax reference heading. 0.
int PrintTaxDistrictHeader();
// The page header of a CTAP's printed computation: PrintTaxDistrictHeader's heading, then "Corporation tax
// computation" and the dates of the CTAP being printed (g_CurrentCTAPData).
int PrintComputationHeader();
// The page header of a CTAP's capital allowances report printed as a report of its own: the same heading, then
// "Capital allowances computation" and the CTAP's dates.
int PrintCapitalAllowancesReportHeader();
// Releases buffered lines, starts a new page and prints the warnings heading.
void PrintWarningsHeading();
void SetBasicReportFlag(bool value);
// The start column of a heading line of n characters (trailing blanks not counted): mode 1 centred in 80
// ((80 - n) / 2), mode 2 ending at column 79 (79 - n), otherwise 1; a null text gives 0.
int CentreTextColumn(int mode, const char* text);

// Progress of the user-interface access object: nothing to do.
void StartSilentProgress();
void StartProgressDisplay();
void EndProgressDisplay();
