/*
 * Prepares the column sets of the capital allowances report and checks the fixed asset additions
 * against the trial balance. The set handles live in g_CapitalAllowancesReport, where 0 stands for
 * no set. PrintCapitalAllowancesReport makes the sets afresh, stamps the report time, zeroes the
 * caller's totals and answers with the result of the check. EnsureAdditionsCheckSets makes only
 * the two sets the check needs, when they are missing.
 */
#include "capital_allowances/report/CapitalAllowancesReport.h"

#include <ctime>

#include "bustax/btshfunctions.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "client/ClientRecord.h"
#include "computation_report/output/ReportOutput.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"

CapitalAllowancesReportState g_CapitalAllowancesReport{};

namespace {

// The tables are passed on as bare pointers, so the zeroed last row has to stay at the end of
// each.
constexpr RP_COLUMN_ROW kPoolTableRows[] = {
    {1000, 20, 1, 10, 10, 1, 4, 0}, {1001, 12, 1, 10, 10, 2, 4, 1}, {1002, 12, 1, 10, 10, 2, 4, 1},
    {1003, 12, 1, 10, 10, 2, 4, 1}, {1004, 12, 1, 10, 10, 2, 4, 1}, {1005, 12, 1, 10, 10, 2, 4, 1},
    {1006, 12, 1, 10, 10, 2, 4, 1}, {1007, 12, 1, 10, 10, 2, 4, 1}, {},
};
constexpr RP_COLUMN_ROW kTextRows[] = {{0, 80, 0, 10, 10, 1, 4, 1}, {}};
constexpr RP_COLUMN_ROW kSummaryRows[] = {
    {1000, 40, 1, 10, 10, 1, 4, 0}, {1001, 20, 1, 10, 10, 2, 4, 0}, {1002, 12, 1, 10, 10, 2, 4, 1},
    {1003, 3, 1, 10, 10, 2, 4, 0}, {},
};
constexpr RP_COLUMN_ROW kCheckRows[] = {
    {1000, 5, 1, 10, 10, 1, 4, 0},  {1001, 34, 1, 10, 10, 1, 4, 0}, {1002, 12, 1, 10, 10, 2, 4, 1},
    {1003, 12, 1, 10, 10, 2, 4, 0}, {1004, 12, 1, 10, 10, 2, 4, 0}, {},
};

std::uint16_t MakeSet(const RP_COLUMN_ROW* rows) { return rp_columnset(0, rows, 0, 0, 2); }

}  // namespace

void MakeCapitalAllowancesReportSets() {
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    // The previous report's sets go first, so that a long session does not pile them up in the report writer.
    for (std::uint16_t* old : {&s.pool_set, &s.text_set, &s.summary_set, &s.check_set, &s.pool_heading_set,
                               &s.heading_text_set}) {
        // A handle may outlive its set, so the report writer is asked before the set is destroyed.
        if (*old != 0 && rp_setexists(*old)) rp_destroyset(*old, 0);
        *old = 0;
    }
    s.pool_set = MakeSet(kPoolTableRows);
    s.text_set = MakeSet(kTextRows);
    s.summary_set = MakeSet(kSummaryRows);
    s.check_set = MakeSet(kCheckRows);
    // The headings share the rows of the pool and text tables but have sets of their own, with
    // separate handles.
    s.pool_heading_set = MakeSet(kPoolTableRows);
    s.heading_text_set = MakeSet(kTextRows);
    rp_selectset(s.pool_set);
}

// Sets that still exist are kept, so this can be called repeatedly without making duplicates.
void EnsureAdditionsCheckSets() {
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    if (!rp_setexists(s.summary_set)) s.summary_set = MakeSet(kSummaryRows);
    if (!rp_setexists(s.check_set)) s.check_set = MakeSet(kCheckRows);
}

double TrialBalanceFixedAssetAdditions(const G_CURRENCY& client) {
    const std::vector<BT_ADDITIONS_ROW> additions = CBusinessTaxAccounts::GetAdditionsListCTax();
    const std::vector<BT_GROUP_ACCOUNT_ROW> groups = CBusinessTaxAccounts::GetGroupAccounts();
    double sum = 0.0;
    for (const BT_ADDITIONS_ROW& entry : additions) {
        // A group of 0 ends the additions list, as kGroupAccountsEnd ends the group accounts; rows
        // after either are not read.
        if (entry.group == 0) break;
        for (const BT_GROUP_ACCOUNT_ROW& row : groups) {
            if (row.group == kGroupAccountsEnd) break;
            if (row.group != entry.group) continue;
            // With version2 set the account is named by the addition's own group and second,
            // otherwise by the account and sub-account of the matching group row.
            const BT_ORBA_ACCOUNT account = client.version2 != 0
                                                ? BT_ORBA_ACCOUNT{entry.group, entry.second, 0, 0}
                                                : BT_ORBA_ACCOUNT{row.account, row.sub_account, 0, 0};
            // The sign is turned round: an account total of -500 adds 500 to the additions.
            sum -= BTSHFunctions::round(CAccountTotalHelper::acc_total(account));
        }
    }
    return sum;
}

bool AdditionsDisagreeWithTrialBalance(const G_CURRENCY& client) {
    // A client with a profits record is not checked and counts as agreeing.
    if (client.has_profits_record != 0) return false;
    // Both sides are rounded first, so a difference that disappears in the rounding is not
    // reported.
    return kqdoubcmp(BTSHFunctions::round(SumNonPooledAssetFiguresForCTAP()),
                     BTSHFunctions::round(TrialBalanceFixedAssetAdditions(client))) != 0;
}

// The result is true when the additions disagree, so it is not a sign of success. Either pointer
// may be null.
bool PrintCapitalAllowancesReport(double* netAllowances, double* balancingCharges) {
    MakeCapitalAllowancesReportSets();
    g_ReportTime.time = std::time(nullptr);
    localtime_r(&g_ReportTime.time, &g_ReportTime.local);
    if (netAllowances != nullptr) *netAllowances = 0.0;
    if (balancingCharges != nullptr) *balancingCharges = 0.0;
    return AdditionsDisagreeWithTrialBalance(g_CTaxCurrency);
}
