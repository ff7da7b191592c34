#pragma once
// The module's reports: the report table, the state of the report being prepared, the preparation of a report's
// output (default files, font group, the reporting wrapper, the reporting context) and the pieces of printed output
// that the reports share (page footer, name and tax-district heading, warnings heading).

#include <cstdint>
#include <ctime>
#include <string>

#include "reporting/Reporting.h"
#include "reportwriter/rp.h"

// Holds what is printed while it lives, then puts it on the page whole: on a new page when it does not fit in what
// is left of this one. Blocks nest: only the outermost puts out what all of them held.
class BufferedSection {
public:
    BufferedSection() { rp_bufferon(-1, 0); }
    ~BufferedSection() { rp_bufferoff(0); }
    BufferedSection(const BufferedSection&) = delete;
    BufferedSection& operator=(const BufferedSection&) = delete;
};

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
// The name (without folder or extension) the current report's default files were given.
extern std::string g_ReportFileStem;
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
// The CTAP a report's files are named for: 1 to 4, kReportOfAllCTAPs for every CTAP of a period of several, or
// kReportOfPeriod for a report that is not one of CTAPs.
inline constexpr int kReportOfAllCTAPs = 0;
inline constexpr int kReportOfPeriod = -1;
// The name (without its extension) the files of a row's report take: the client's file name and the first three
// characters of the row's report group ("ACME01-BTC"). Where another row of the table shares those three characters,
// what the row holds takes their place, followed for a report of CTAPs by its CTAP ("ACME01-Computation-CTAP2",
// "ACME01-TaggedComputation-AllCTAPs", "ACME01-CT41G"): a print never replaces another report's files.
// The files of a client with more than one accounting period carry the period's end after that name
// ("SMALL04-CT600-CTAP1-2021-12-31"), so that one period's report never replaces another's; a client of one period
// keeps the plain name. ReportPeriodSuffix gives "-YYYY-MM-DD" or nothing for the client and period end;
// LoadedPeriodSuffix does so for the loaded client and period.
std::string ReportFileStem(const char* fileName, int index, int ctap);
std::string ReportPeriodSuffix(const PMCO_INT_REF& client, long periodEnd);
std::string LoadedPeriodSuffix();
// The CTAP the print of the row about to run is for, as far as it is known before its entry runs (the CTAP chosen
// for the print, every CTAP when grouped, the current CTAP for a row of one CTAP).
int ReportCTAPOfRow(int index);
// The entry of the current row chose the CTAP it prints after its files were named (the tagged computation's
// form): its default files are named for that CTAP (1 to 4, or kReportOfAllCTAPs). Files the person named
// otherwise are left as they were.
void NameReportFilesForCTAP(RP_INIT_t* block, int ctap);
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
// "Capital allowances computation" and the CTAP's dates, then the trade in hand when one is set.
int PrintCapitalAllowancesReportHeader();
// The same heading for the capital assets report (row 9) of the CTAP in g_CurrentCTAPData.
int PrintCapitalAssetsReportHeader();
// The trade the capital allowances report of a company with several trades is printing ("Trade: Packing"), which
// its page header names below the CTAP's dates; empty, the default, for none.
void SetCapitalAllowancesReportTrade(const std::string& heading);
// The page header of a report of the whole accounting period: PrintTaxDistrictHeader's heading, then the report's
// title and the loaded period's dates ("Accounting period 1 January 2023 to 31 December 2023").
void SetPeriodReportTitle(const std::string& title);
int PrintPeriodReportHeader();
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
