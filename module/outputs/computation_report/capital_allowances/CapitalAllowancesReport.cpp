/*
 * Builds and prints the capital allowances table of the CTAP in g_CurrentCTAPData, compares the
 * additions on the asset records with the trial balance, and stores the net allowances. A table
 * run makes new column sets, clears the running totals, prints the asset lines and pools, then the
 * totals, the later sections and the closing notes. The line printers share
 * g_CapitalAllowancesReport and the totals wda_total, bcharge_total and ballow_total, so two
 * tables cannot be in progress at once. PrintCapitalAllowancesReport puts table, comparison and
 * store together; a caller that prints trade by trade can call the table and the store separately.
 */
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "bustax/btshfunctions.h"
#include "bustax/writeaccess.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/HybridRateCalculation.h"
#include "computation/capital_allowances/AssetCTAPValues.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/rp.h"

// Starts as all zeros; a set number of 0 means that no set has been made yet.
CapitalAllowancesReportState g_CapitalAllowancesReport{};

namespace {

// Each row begins with the column's number and its width, so a table line is 20 + 7 x 12 = 104
// wide. MakeSet passes on no row count, so the empty row at the end is what closes the list and
// must stay last.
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
// The additions check prints the account number in 1000, its description in 1001 and the amount in
// 1002.
constexpr RP_COLUMN_ROW kCheckRows[] = {
    {1000, 5, 1, 10, 10, 1, 4, 0},  {1001, 34, 1, 10, 10, 1, 4, 0}, {1002, 12, 1, 10, 10, 2, 4, 1},
    {1003, 12, 1, 10, 10, 2, 4, 0}, {1004, 12, 1, 10, 10, 2, 4, 0}, {},
};

std::uint16_t MakeSet(const RP_COLUMN_ROW* rows) { return rp_columnset(0, rows, 0, 0, 2); }

constexpr const char* kSource = "CapitalAllowancesReport.cpp";
constexpr int kFirstFigureColumn = 1001;
constexpr int kLastFigureColumn = 1007;
// The pound sign the column headings put in each figure column.
constexpr const char* kPound = "\u00a3";

// Goes back to false at the start of every table and on a reset; only StoreCapitalAllowancesNet
// can make it true. A table printed without a store therefore answers false.
bool g_NetAllowancesStored = false;

// Goes to each figure column in turn, 1001 to 1007, and ends the line after the last. The name
// column 1000 gets no rule.
void RuleUnderFigureColumns(int kind) {
    for (int column = kFirstFigureColumn; column <= kLastFigureColumn; ++column) {
        rp_gotocolumn(column);
        rp_printIBM(kind, -1, 1);
    }
    rp_print("\n");
}

void PrintTotalsLine() {
    const CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    rp_bufferon(-1, 0);
    RuleUnderFigureColumns(1);
    // Columns 1001 to 1003 and 1007 come from the report state, while 1004 to 1006 come from the
    // shared totals. Both groups have to be cleared together before a table, or the line would mix
    // two reports.
    rp_print("@%ulf@%ulf@%ulf@%ulf@%ulf@%ulf@%ulf\n", 1001, s.wdv_bf_total, kReportTotalSpec, 1002,
             s.additions_total, kReportTotalSpec, 1003, s.disposals_total, kReportTotalSpec, 1004, bcharge_total,
             kReportTotalSpec, 1005, ballow_total, kReportTotalSpec, 1006, wda_total, kReportTotalSpec, 1007,
             s.wdv_cf_total, kReportTotalSpec);
    RuleUnderFigureColumns(2);
    rp_bufferoff(0);
}

// The make-up of a merged general pool is printed in the report of the period of the merge only, for the first
// CTAP (or a later one whose first CTAP kept the pools apart), and not when the pools brought forward were keyed.
bool MergedPoolsDetailsDue(const G_CURRENCY& client) {
    // The search answers 0 when it finds no merge, which does not match a period with a real id.
    if (FindMergedPoolsPeriod(client.trade_no) != client.period_id) return false;
    const ctap_datastruct* first = GetCTAPDataForCTAP(6);
    // Code 7 is the second CTAP. It shows the make-up only when the first CTAP has a general pool
    // that was not merged; if the first was already merged, the details belong to its report.
    if (g_ReportCTAPCode == 7) {
        if (first == nullptr || first->general_pool == nullptr || first->general_pool->mergeassets != 0) return false;
    } else if (g_ReportCTAPCode != 6) {
        return false;
    }
    const CCTAPCollection* ctaps = client.account_period != nullptr ? client.account_period->GetCTAPCollection() : nullptr;
    // With several CTAPs the keyed brought-forward mark is read from the first CTAP's result, even
    // when the second is being printed. With one CTAP it is read from the period's data.
    const bool severalCTAPs = ctaps != nullptr && ctaps->GetNumberOfCTAPs() > 1;
    if (severalCTAPs) return first != nullptr && first->override_gp_wdvbf == 0;
    return g_PeriodData.override_gp_wdvbf == 0;
}

// The notes of a period within the transition to current-year rules, or of the last trading period of a
// transitional basis.
void PrintTransitionNotes(const G_CURRENCY& client) {
    const CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    // Bases 2 and 3 get a fixed note and basis 4 a note with the rate; any other basis prints
    // nothing. Each note is printed in the text set and then gives the pool set back.
    if (client.ca_basis == 2 || client.ca_basis == 3) {
        rp_selectset(s.text_set);
        rp_print("\n%aThis trading period falls within the transition period to current year%a\n", 2, 0);
        rp_print("%atax rules but it is not the last account in the period so no capital allowances%a\n", 2, 0);
        rp_print("%aare shown.  The capital allowances for the transition period will appear%a\n", 2, 0);
        rp_print("%aon the report for the last account in the transition period.%a\n", 2, 0);
        rp_selectset(s.pool_set);
        return;
    }
    if (client.ca_basis != 4) return;
    const counted_ptr<CHybridRateCalculation> hybrid = busobjects::GetHybridRateCalculation();
    hybrid->Initialise(client.period_start.GetDay(), client.period_end.GetDay(), 0, client.business_type);
    char rate[64];
    // The rate comes as a fraction: 0.25 becomes "25.00", and the percent sign is added by the %%
    // in the notes.
    std::snprintf(rate, sizeof rate, "%.2lf", hybrid->CalculateHybridRate() * 100.0);
    const int kind = g_PeriodData.transitional_basis_kind;
    if (kind == 1 || kind == 2) {
        rp_selectset(s.text_set);
        rp_print("\nThis is the last trading period in the transitional basis period;\n");
        rp_print("capital allowances have been set to %s%% regardless of\n", rate);
        rp_print("trading period length.\n");
        rp_selectset(s.pool_set);
    } else if (kind == 3) {
        rp_selectset(s.text_set);
        rp_print("\nThis is the transitional basis period.  The capital allowances shown\n");
        rp_print("are made up of %s%% for FY 1997 and a pro-rata for the remainder of\n", rate);
        rp_print("of the trading period.\n");
        rp_selectset(s.pool_set);
    }
}

// Stores the net allowances in whole pounds in the period record: false, reported, when they could not be.
bool StoreNetAllowances(const G_CURRENCY& client, double netAllowances) {
    // Rounded to no decimal places. The figure goes into the period data in memory before write
    // access is tested, so it stays there even when the record cannot be written.
    g_PeriodData.field_90 = kqround(netAllowances, 0, 2);
    if (!write_access())
        return bustax::ReportNoWriteAccess("the net capital allowances of the period", kSource, __LINE__);
    if (BusinessTaxPeriods().WritePeriodData(&client, client.trade_no)) return true;
    _exgen_error(0, "The net capital allowances could not be stored in the period record", 0, kSource, __LINE__);
    return false;
}

}  // namespace

void MakeCapitalAllowancesReportSets() {
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    // The previous report's sets go first, so that a long session does not pile them up in the report writer.
    for (std::uint16_t* old : {&s.pool_set, &s.text_set, &s.summary_set, &s.check_set, &s.pool_heading_set,
                               &s.heading_text_set}) {
        // A number is destroyed only if the report writer still knows it, since the writer may
        // have dropped its sets in the meantime. Each number is then cleared, so it cannot be
        // destroyed twice.
        if (*old != 0 && rp_setexists(*old)) rp_destroyset(*old, 0);
        *old = 0;
    }
    s.pool_set = MakeSet(kPoolTableRows);
    s.text_set = MakeSet(kTextRows);
    s.summary_set = MakeSet(kSummaryRows);
    s.check_set = MakeSet(kCheckRows);
    // Made from the same rows as the pool set, so the headings stand over the figures they name. A
    // change to the rows moves both.
    s.pool_heading_set = MakeSet(kPoolTableRows);
    s.heading_text_set = MakeSet(kTextRows);
    rp_selectset(s.pool_set);
}

// Clears the set numbers without destroying the sets, so the next MakeCapitalAllowancesReportSets
// finds none to destroy.
void ResetCapitalAllowancesReportState() {
    g_CapitalAllowancesReport = CapitalAllowancesReportState{};
    wda_total = 0.0;
    bcharge_total = 0.0;
    ballow_total = 0.0;
    g_NetAllowancesStored = false;
}

// Makes only what is missing: a check printed right after the report goes on using that report's
// own sets.
void EnsureAdditionsCheckSets() {
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    if (!rp_setexists(s.summary_set)) s.summary_set = MakeSet(kSummaryRows);
    if (!rp_setexists(s.check_set)) s.check_set = MakeSet(kCheckRows);
}

double TrialBalanceFixedAssetAdditions(const G_CURRENCY& client) {
    const std::vector<BT_ADDITIONS_ROW> additions = CBusinessTaxAccounts::GetAdditionsListCTax();
    const std::vector<BT_GROUP_ACCOUNT_ROW> groups = CBusinessTaxAccounts::GetGroupAccounts();
    double sum = 0.0;
    // Both lists are read up to their end marks, a zero group here and kGroupAccountsEnd in the
    // inner loop, so rows after a mark do not count.
    for (const BT_ADDITIONS_ROW& entry : additions) {
        if (entry.group == 0) break;
        for (const BT_GROUP_ACCOUNT_ROW& row : groups) {
            if (row.group == kGroupAccountsEnd) break;
            if (row.group != entry.group) continue;
            // On a version-2 chart the matching row only lets the entry in, and the account
            // totalled is the entry's own. On an older chart the row supplies the account, so a
            // group with several rows adds several accounts.
            const BT_ORBA_ACCOUNT account = client.version2 != 0
                                                ? BT_ORBA_ACCOUNT{entry.group, entry.second, 0, 0}
                                                : BT_ORBA_ACCOUNT{row.account, row.sub_account, 0, 0};
            // Each account is rounded before it is added, so the sum is one of rounded figures.
            // Subtracting turns the sign: totals of -1200 and -300 give additions of 1500.
            sum -= BTSHFunctions::round(CAccountTotalHelper::acc_total(account));
        }
    }
    return sum;
}

bool AdditionsDisagreeWithTrialBalance(const G_CURRENCY& client) {
    // A period with a profits record is never reported as disagreeing; neither side is worked out.
    if (client.has_profits_record != 0) return false;
    return kqdoubcmp(BTSHFunctions::round(SumNonPooledAssetFiguresForCTAP()),
                     BTSHFunctions::round(TrialBalanceFixedAssetAdditions(client))) != 0;
}

void PrintPoolColumnHeadings() {
    rp_selectset(g_CapitalAllowancesReport.pool_heading_set);
    // What is printed between the two column heading calls is taken as headings. The set selected
    // here stays current, so the next line printer has to select its own.
    rp_columnheadingon();
    rp_print("\n\n@WDV b/f@ADDITIONS@DISPOSALS@B/CHARGE@B/ALLOW@CAP ALLOW@WDV c/f\n\n", 1001, 1002, 1003, 1004, 1005,
             1006, 1007);
    rp_print("@%s@%s@%s@%s@%s@%s@%s\n\n", 1001, kPound, 1002, kPound, 1003, kPound, 1004, kPound, 1005, kPound, 1006,
             kPound, 1007, kPound);
    rp_columnheadingoff();
}

namespace {

// Kept outside the report state, so neither a new table nor a reset clears it. After a trade's
// table, the plain title comes back only when an empty name is set.
std::string g_TableTrade;

}  // namespace

void SetCapitalAllowancesTableTrade(const std::string& name) { g_TableTrade = name; }

void PrintCapitalAllowancesHeading() {
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    // A call that arrives while the title is being printed returns at once, so the title is not
    // printed inside itself.
    if (s.heading_busy != 0) return;
    s.heading_busy = 1;
    rp_selectset(s.heading_text_set);
    // The trade's name stands between the two %a values in the arguments because %s stands between
    // the two marks in the format.
    if (g_TableTrade.empty())
        rp_print("\n\n%aCAPITAL ALLOWANCES%a\n\n", 2, 0);
    else
        rp_print("\n\n%aCAPITAL ALLOWANCES - %s%a\n\n", 2, g_TableTrade.c_str(), 0);
    // The column headings follow only while the table is being printed. heading_pending is left
    // alone here; the caller clears it once the title is out.
    if (s.print_column_headings != 0) PrintPoolColumnHeadings();
    s.heading_busy = 0;
}

bool NetAllowancesStoredByLastReport() { return g_NetAllowancesStored; }

double PrintCapitalAllowancesTable(std::optional<std::uint32_t> trade) {
    // Has to come first: it destroys the sets of the last report and makes the ones every line
    // below is printed in. The fields set afterwards are the counters, flags and totals, not the
    // set numbers.
    MakeCapitalAllowancesReportSets();
    CapitalAllowancesReportState& s = g_CapitalAllowancesReport;
    G_CURRENCY& client = g_CTaxCurrency;
    s.lines_printed = 0;
    fya_item_count = 0;
    g_ReportTime.time = std::time(nullptr);
    // The local time is written into the report's own structure, so later calls to localtime
    // elsewhere do not change it.
    localtime_r(&g_ReportTime.time, &g_ReportTime.local);
    s.print_column_headings = 1;
    s.heading_pending = 1;
    s.heading_busy = 0;
    s.wdv_bf_total = s.additions_total = s.disposals_total = s.wdv_cf_total = 0.0;
    wda_total = bcharge_total = ballow_total = 0.0;
    g_NetAllowancesStored = false;

    // The table: the individually treated assets held in the CTAP (of the trade, when one is given), then the pools.
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        client.client_ref, client.chart_code, client.period_start.GetDay(), client.period_end.GetDay(), false);
    const counted_ptr<CAssetPeriodCollection> periods = busobjects::GetAssetPeriodCollection(
        client.client_ref, client.chart_code, static_cast<std::uint32_t>(client.period_id));
    // Found by the number in g_CurrentCTAPData and used to test the assets' dates. Without an
    // accounting period it is null; the asset lines are then left out, but the pools are still
    // printed.
    const CCTAP* ctap = client.account_period != nullptr
                            ? client.account_period->GetCTAPCollection()->Get(
                                  static_cast<CTAPNo>(g_CurrentCTAPData.ctap_no))
                            : nullptr;
    if (assets != nullptr && periods != nullptr && ctap != nullptr) {
        for (int i = 0; i < periods->GetNumberOfAssetPeriods(); ++i) {
            const counted_ptr<CAssetPeriod> period = periods->GetAssetPeriod(i);
            if (period == nullptr) continue;
            // The loop runs over the asset records of the period, and the asset itself is found by
            // group and asset number. A record without an asset, or one whose dates fall outside
            // the CTAP, prints nothing.
            const counted_ptr<CAsset> asset = assets->GetAsset(period->GetGroupNo(), period->GetAssetNo());
            if (asset == nullptr || !ctap->IsAssetInCTAP(asset->GetPurchase_date(), asset->GetDisposal_date()))
                continue;
            if (trade.has_value() &&
                MultipleTradesHelper::GetAssetTrade(client.client_ref, asset->GetMultipleTradeID()) != *trade)
                continue;
            // Only an exclusion flag of exactly 'N' lets an asset in, while any pooled flag except
            // 'Y' counts as not pooled. The printing call stands last because it adds to the
            // totals, so it must run only for assets that passed both tests.
            if (asset->GetCAexclude_flag() == 'N' && asset->GetPooled_flag() != 'Y' &&
                PrintNonPooledAssetLine(asset, period))
                ++s.lines_printed;
        }
    }
    do_pools();

    if (s.lines_printed != 0) {
        PrintTotalsLine();
        if (MergedPoolsDetailsDue(client)) MergedPoolsDetails();
    }
    // Cleared before the sections, so a title printed from here on comes without the table's
    // column headings.
    s.print_column_headings = 0;
    const double net = PrintAllowanceSections(&client, client.business_type);

    // A company's structures and buildings allowance is a capital allowance too: its block follows the table.
    const bool structures = !trade.has_value() && g_CurrentCTAPData.sba_wda > 0.0;
    // All three must be missing before the report says there is nothing claimed. With no table
    // lines and a net of 0, a sba_wda of 500 is enough to hold the text back, and the transition
    // notes are printed instead.
    if (s.lines_printed == 0 && net == 0.0 && !structures) {
        // A trade's table says whose allowances are none.
        if (!g_TableTrade.empty() && s.heading_pending != 0) {
            PrintCapitalAllowancesHeading();
            s.heading_pending = 0;
        }
        // The title leaves a heading set selected, so the text set is chosen after it, and the
        // pool set is put back for whatever follows.
        rp_selectset(s.text_set);
        rp_print("\n%aNO CAPITAL ALLOWANCES CLAIMED%a\n", 2, 0);
        rp_selectset(s.pool_set);
    } else {
        PrintTransitionNotes(client);
    }
    return net;
}

bool StoreCapitalAllowancesNet(double netAllowances) {
    g_NetAllowancesStored = StoreNetAllowances(g_CTaxCurrency, netAllowances);
    return g_NetAllowancesStored;
}

bool PrintCapitalAllowancesReport(double* netAllowances, double* balancingCharges) {
    // The table comes first because it works out the net figure and leaves the balancing charges
    // in bcharge_total, which is read below. The result of the comparison is what the function
    // returns, so true means a disagreement, not success.
    const double net = PrintCapitalAllowancesTable(std::nullopt);
    const bool disagree = AdditionsDisagreeWithTrialBalance(g_CTaxCurrency);
    static_cast<void>(StoreCapitalAllowancesNet(net));  // a refusal is reported and kept for the caller to ask
    // Either pointer may be null when the caller does not want that figure. The net handed back is
    // the unrounded one, although the stored figure is in whole pounds.
    if (netAllowances != nullptr) *netAllowances = net;
    if (balancingCharges != nullptr) *balancingCharges = bcharge_total;
    return disagree;
}
