#pragma once
// The printed capital allowances report of a CTAP: the table of the non-pooled assets and pools with its totals
// line, the make-up of a merged general pool, the items scrapped, the 100% allowances, the hybrid rate calculation
// and the summary, or "NO CAPITAL ALLOWANCES CLAIMED"; then the notes of a transition period. Printing stores the
// CTAP's net allowances in the period record and compares the additions on the asset records with the additions of
// the trial balance.

#include <cstdint>
#include <optional>
#include <string>

#include "busobjects/Assets.h"
#include "sharedtypes/sharedtypes.h"

// The state of the report in hand, shared by the printers of its table, its sections and its merged-pool make-up.
// Every report sets it afresh; the summary and additions check sets stay for the additions check that is printed
// right after the report. The allowances, balancing charges and balancing allowances of the table run in the shared
// totals wda_total, bcharge_total and ballow_total (bustaxperiod/CapitalAllowancesShared.h).
struct CapitalAllowancesReportState {
    std::uint16_t pool_set;          // the pool table: 1000 the line's name, 1001-1007 the figures
    std::uint16_t pool_heading_set;  // the pool table's layout again, for its column headings
    std::uint16_t text_set;          // one column of 80 for titles, notes and texts
    std::uint16_t heading_text_set;  // the text layout again, for the title
    std::uint16_t summary_set;       // the summary, and the additions check's heading lines
    std::uint16_t check_set;         // the additions check's lines
    std::int32_t lines_printed;      // table lines counted so far
    std::uint8_t print_column_headings;  // 1 while the title is to be followed by the column headings
    std::uint8_t heading_pending;    // 1 until the title has been printed before the first table line
    std::uint8_t heading_busy;       // 1 while the title is being printed
    double wdv_bf_total;             // running totals of the columns 1001, 1002, 1003 and 1007
    double additions_total;
    double disposals_total;
    double wdv_cf_total;
};
extern CapitalAllowancesReportState g_CapitalAllowancesReport;

// Field specifications of the report's amounts: the table's lines, the totals (and the summary's total), and the
// lines of the sections after the table.
inline constexpr const char* kPoolLineSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:da";
inline constexpr const char* kReportTotalSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:ni cs:uk";
inline constexpr const char* kSectionLineSpec = "de:0 ne:ns ne:br ro:ne co:ye ze:bl";

// Makes the six column sets of a report in their order and selects the pool table's; the sets of the report made
// before are destroyed.
void MakeCapitalAllowancesReportSets();
// Makes the summary and additions check sets when the report writer holds neither as this report's (a check
// printed in a run that has not printed the capital allowances report, or after the writer forgot its sets).
void EnsureAdditionsCheckSets();
// Puts the report state back to nothing printed (the session's reset; the sets are the report writer's).
void ResetCapitalAllowancesReportState();

// The capital allowances report of the CTAP in g_CurrentCTAPData, into the report the caller has opened (the caller
// sets g_ReportCTAPCode): true when the additions on the asset records disagree with the additions of the trial
// balance. Hands back the net allowances (unrounded) and the balancing charges as the summary leaves them
// (negative when there were any), and stores the net allowances in whole pounds in the period record; a period
// record that cannot be written is reported and the report stands (NetAllowancesStoredByLastReport says so).
bool PrintCapitalAllowancesReport(double* netAllowances, double* balancingCharges);
// The report's table and sections of the CTAP in g_CurrentCTAPData without the additions check or the store: only
// the individually treated assets of `trade` when one is given (the pools are those g_CurrentCTAPData points to).
// Answers the net allowances (unrounded); the balancing charges are left in bcharge_total.
double PrintCapitalAllowancesTable(std::optional<std::uint32_t> trade);
// Stores the net allowances in whole pounds in the period record of the client's trade in hand: false, reported,
// when they could not be (NetAllowancesStoredByLastReport says so too).
[[nodiscard]] bool StoreCapitalAllowancesNet(double netAllowances);
// Whether the last report stored its net allowances in the period record.
bool NetAllowancesStoredByLastReport();
// The title before the first table line, with the column headings while they are due: "CAPITAL ALLOWANCES", and
// the trade's name after it while a trade's table of a company with several is printed.
void PrintCapitalAllowancesHeading();
// The trade whose table is printed next (empty for none): its name goes into the title.
void SetCapitalAllowancesTableTrade(const std::string& name);
// The two column-heading lines of the table, recorded as headings.
void PrintPoolColumnHeadings();

// The trial balance's fixed-asset additions of the loaded period (debits positive): the totals of the accounts the
// additions account list names through the group-account table (every matching row), or, on a version-2 chart,
// the accounts the additions list itself names.
double TrialBalanceFixedAssetAdditions(const G_CURRENCY& client);
// Whether the two additions differ in whole pounds, unless the period's profits record (page record 226) is kept.
bool AdditionsDisagreeWithTrialBalance(const G_CURRENCY& client);

// The additions of the loaded accounting period held on the asset records, all CTAPs together: the pools'
// additions of every CTAP and the additions of the individually treated and excluded assets of the fixed-asset
// additions groups.
double SumNonPooledAssetFiguresForCTAP();
// Whether an asset's group (taken as a signed 16-bit number) is a fixed-asset additions group: on a version-2
// chart an account of account group 317, otherwise a group of the additions account list.
bool IsFixedAssetAdditionsGroup(std::uint32_t group);

// ---- The pool table's lines ----

// The writing-down allowance rate of the CTAP in g_CurrentCTAPData for a pool's rates (the main rate, which the car
// pool took too, or the special rate), as the table prints it after a line's name: "18%", or "18.50%" for a CTAP
// across a change of rate, weighted by days.
inline constexpr int kMainRatePool = 1;
inline constexpr int kSpecialRatePool = 3;
std::string WritingDownRateText(int rateType);
// Whether the CTAP's motor pool is merged into its general pool (either block's `mergeassets` set).
bool PoolsMerged(const ctap_datastruct& result);
// An asset name as the table prints it: its first 54 characters, never splitting a UTF-8 character.
std::string TableAssetName(const std::string& name);
// The line of one individually treated asset of the CTAP in g_CurrentCTAPData, added to the running totals. False
// only when the asset has no value brought forward, no additions and no disposals in the CTAP (no line); true in
// every other case, with or without a line.
bool PrintNonPooledAssetLine(const counted_ptr<CAsset>& asset, const counted_ptr<CAssetPeriod>& period);
// The car pool, general pool and special pool lines of the CTAP, each added to the running totals whether or not
// its line is printed.
void do_pools();

// ---- The sections after the table ----

// The items scrapped, the 100% allowances, the hybrid rate calculation and the summary of the CTAP in
// g_CurrentCTAPData: the net allowances (balancing charges counting negative); 0 when no summary is printed.
double PrintAllowanceSections(const G_CURRENCY* client, std::int32_t businessType);
// The hybrid rate block: printed only when a pool with a writing-down allowance straddles a change of rate.
void PrintHybridRateCalculation(const ctap_datastruct* result, std::int32_t businessType);
// One line of the special allowances included in the 100% total, with the heading before the first of them.
void PrintFirstYearAllowanceIncludeLine(const char* label, bool flag, bool* done, bool restricted, double amount);

// ---- The make-up of a merged general pool ----

// The general pool's own value brought forward and the motor pool's value transferred into it, with their total.
void MergedPoolsDetails();
// The amount with pence, its whole pounds grouped in threes, after a pound sign when `poundSign`; 0 gives "£NIL".
std::string ConvertMoneyWithPence(double amount, bool poundSign);
// The period id in which the trade's motor pool was merged into its general pool; 0 when none is found.
std::uint32_t FindMergedPoolsPeriod(std::uint32_t trade);
// Whether the merge tests, run on a blank client record set to the period's end and the client, find the period
// to be the one of the merge.
bool IsMergedPoolsPeriod(std::int32_t period, std::uint32_t clientNo);
// The report's form of the merge test on the client record's first CTAP result record: the previous period is the
// record's own period number and its end the record's date kept with it.
bool ReportCheckIfMergeAssets(long date);
