#pragma once
// The printed basic computation: report row 14. One run prints, for every CTAP of the loaded period, the sections,
// memos and warnings of the computation in their fixed order, each CTAP between its own begin and end of report
// output; then the account analysis report; and in the practice manager's report mode posts the tax to the client
// account and refreshes the data-mining record.

#include <cstdint>
#include <string>

#include "btba/btba010.h"
#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"

class AccountsExpenseTotalsSource;
class CCTAP;

// The report row's entry.
void RunBasicComputationReport(RP_INIT_t* report);
// The CTAP (1 to 4) chosen for one print, 0 when none was, as it is outside such a print: the printed computation
// prints that CTAP alone, the tagged computation of a period of several CTAPs takes it without asking. Set around
// one print by ctax::PrintReportForChosenCTAP.
extern int g_PrintedComputationCTAP;
// Set around one print by ctax::PrintReportGroupingCTAPs: the tagged computation of a period of several CTAPs groups
// them all without asking.
extern bool g_PrintedComputationGroupAll;
// One CTAP: nothing when the client has no postings for the period.
void PrintBasicComputationForCTAP(RP_INIT_t* report, ctap_datastruct* result, AccountsExpenseTotalsSource* expenses);
// The account analysis report after the last CTAP: nothing once the person has quit or without accounts.
void PrintAccountAnalysisReport(RP_INIT_t* report, AccountsExpenseTotalsSource* expenses);
// Stores the report date in the client record and tells the practice manager of it (report mode 3: event 1002,
// mode 2: event 1001, other modes nothing).
void SetReportDate(long date);
// The warnings page of a CTAP: the capital allowances additions check of a trading CTAP whose pool additions
// disagree with the accounts, the non-corporate distribution warnings, and the additions warning of a non-trading
// CTAP. Nothing when none of them is due or the person has quit.
void PrintNCDWarningsMemo(RP_INIT_t* report, bool additionsDisagree, bool ncdWarnings, bool nonTradingAdditions,
                          CCTAP* ctap, ctap_datastruct* result);
// Whether the CTAP has capital additions: in its general or motor pool, or on an asset of the period's register.
bool CheckPoolAdditionsAgainstAssets(const PMCO_INT_REF* client, const std::string& chartCode, long periodId,
                                     CCTAP* ctap);
// The parameters the buildings-allowance module is handed to print a CTAP's allowances into the report: the
// client record's period and the report writer's session (kept in `session`, which must outlive the parameters).
BTBA_REPORT_PARAMETERS MakeBuildingsAllowanceParameters(const G_CURRENCY& client, RP_SESSIONDATA* session);

// The marker of the report's last page (rp_lastreportlastpage after the deficits memo and the leased cars
// schedule; 1 after the capital allowances report and the warnings memo).
extern int g_LastReportLastPage;
