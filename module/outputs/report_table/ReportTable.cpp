// The module's report table. A row whose report is not built in this version runs ReportNotAvailable.
#include "outputs/computation_report/output/ReportOutput.h"

#include <string>

#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/computation_report/plain/BusinessTaxAccountsReport.h"
#include "outputs/computation_report/plain/FixedAssetReport.h"
#include "outputs/computation_report/plain/PostingReports.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/schedules/bring_forward/BringForwardReport.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/tagged/dimensional/TaggedReportEntries.h"
#include "winctl/boxes.h"

// Shows the fixed text in a message box and prints nothing. The block may be null and its title
// may be empty; in both cases the box is headed "Reports". The null test has to come first,
// because the title is read through the block.
void ReportNotAvailable(RP_INIT_t* block) {
    const std::string title = block != nullptr && block->title[0] != '\0' ? block->title : "Reports";
    wp_messagebox(title.c_str(), kReportNotAvailableText);
}

// Neither the title nor the two codes identify a row: "Corporation Tax" with VARUDE and CPN stands
// in four rows, and RunTaggedComputationReport is the function of both the first row and the
// seventeenth. Code that searches by title would stop at the first match. The account mappings row
// holds null in place of both codes, so a reader must test them before use. The size is fixed by
// kReportTableRows: one row too many does not compile, while a missing one leaves an empty row
// with a null function at the end.
ReportTableRow ReportTable[kReportTableRows] = {
    {&RunTaggedComputationReport, "Corporation Tax", "VARUDE", "CPN", 1, {}},
    {&RunTaggedCapitalAllowancesReport, "Capital Allowances", "BTCAP", "CAP", 3, {}},
    {&RunTradingPeriodReport, "Trading Period Details", "BTTRAD", "PER", 1, {}},
    {&RunPostingReport, "Posting Data", "BTPOST", "DAT", 3, {}},
    {&RunFixedAssetReport, "Fixed Asset Data", "BTFASS", "FAD", 3, {}},
    {&PrintCT600, "Print CT600", "CT20093", "600", 1, {}},
    {&RunBusinessTaxAccountsReport, "Print Account Mappings", nullptr, nullptr, 3, {}},
    {&PrintCT41G, "Print CT41G", "CT20093", "41G", 1, {}},
    {&RunTaggedComputationForCurrentCTAP, "Corporation Tax", "VARUDE", "CPN", 1, {}},
    {&RunCapitalAssetsReport, "Capital Assets", "VARUDE", "CPN", 1, {}},
    {&PrintInternetFilingCT600, "Internet Filing CT600", "CT20093", "CTE", 1, {}},
    {&RunAdditionsReport, "Additions Report", "VARUDE", "ADD", 1, {}},
    {&RunShortLifeAdditionsReport, "Short Life Additions Report", "VARUDE", "SLA", 1, {}},
    {&RunBringForwardDataReport, "Bring Forward Data Report", "VARUDE", "BFD", 1, {}},
    {&RunBasicComputationReport, "Corporation Tax", "VARUDE", "CPN", 1, {}},
    {&RunLoansToParticipatorsReport, "Loans to Participators", "VARUDE", "CPN", 1, {}},
    {&RunTaggedComputationReport, "Corporation Tax", "VARUDE", "CPN", 1, {}},
    {&RunGroupAndConsortiumReport, "Group and Consortium", "VARUDE", "GRP", 1, {}},
    {&RunStructuresAndBuildingsReport, "Structures and Buildings", "VARUDE", "GRP", 1, {}},
};
