#pragma once
// The plain checking reports of the report table that list what the module holds for the loaded period: the
// posting report (row 3) and the trading period report (row 2), with the start and end the plain reports share.

#include "reportwriter/rp.h"
#include "sharedtypes/client.h"
#include "sharedtypes/ctapdata.h"
#include "sharedtypes/postings.h"

// The report writer's titles the plain reports begin with; each names its report kind for the reporting wrapper.
inline constexpr const char* kPostingReportTitle = "Business Taxation - Posting report";
inline constexpr const char* kFixedAssetReportTitle = "Business Taxation - Fixed assets report";
inline constexpr const char* kTradingPeriodReportTitle = "Business Taxation - Trading period report";

// 1 for the posting report's title, 2 the fixed assets report's, 5 the trading period report's, else -1.
int PostingsReportKind(const char* title);

// The shared start: clears the quit flag, deletes the block's old output file (only a plain file of the output
// folder: another name is refused, reported and left in place), takes the report time, begins the wrapper's run and report,
// shows it or says "Report in progress...", and gives the wrapper the first CTAP's period under the title's kind.
void BeginPostingsReport(RP_INIT_t* block, G_CURRENCY* client, const char* title);
// The same start for any plain report: the wrapper is given the period from `start` to `end` under `reportKind`.
void BeginPlainReport(RP_INIT_t* block, G_CURRENCY* client, int reportKind, long start, long end);
// The shared end: the page thrown, the wrapper's report and run ended (a run whose output could not be written is
// reported), "Report aborted" or "Report completed".
void EndPostingsReport(RP_INIT_t* block);

// While it lives, each page of the report opens with the company, the report's title and the accounting period's
// dates (its first page is begun afresh); the pages after it have no heading.
class PeriodReportPages {
public:
    explicit PeriodReportPages(const char* title);
    ~PeriodReportPages();
    PeriodReportPages(const PeriodReportPages&) = delete;
    PeriodReportPages& operator=(const PeriodReportPages&) = delete;
};

// Row 3: nothing at all when the client has no business-tax postings.
void RunPostingReport(RP_INIT_t* block);
// Row 2: nothing at all for a client that is not a corporation-tax business.
void RunTradingPeriodReport(RP_INIT_t* block);

// Sections of the posting report; each true when it printed anything.
bool PrintDisallowedExpenseAccounts(G_CURRENCY* client);
bool PrintPostingTypeSection(G_CURRENCY* client, int postingType);
bool PrintDirectorsRemunerationPostings(G_CURRENCY* client);
// The account column: nothing for 0/0, "1234" without a sub-account, else "1234/5".
void PrintAccountNumber(const BT_ORBA_ACCOUNT& account);
// The CTAP's carried and brought forward figures (index counts the CTAPs from 1).
void PrintTradingPeriodDetails(G_CURRENCY* client, const ctap_datastruct* record, int index);
