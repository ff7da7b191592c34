#pragma once
// The printed capital allowances report of a CTAP: its column sets, kept for the additions check that the
// computation report prints right after it, and the comparison of the additions on the asset records with the
// additions of the trial balance.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

// The column sets of the report in hand. Every report makes them afresh; the report writer forgets them between
// report runs.
struct CapitalAllowancesReportState {
    std::uint16_t pool_set;          // the pool table: 1000 the line's name, 1001-1007 the figures
    std::uint16_t text_set;          // one column of 80 for titles, notes and texts
    std::uint16_t summary_set;       // the summary, and the additions check's heading lines
    std::uint16_t check_set;         // the additions check's lines
    std::uint16_t pool_heading_set;  // the pool table's layout again, for its column headings
    std::uint16_t heading_text_set;  // the text layout again, for the title
};
extern CapitalAllowancesReportState g_CapitalAllowancesReport;

// Makes the six column sets of a report in their order and selects the pool table's; the sets of the report made
// before are destroyed.
void MakeCapitalAllowancesReportSets();
// Makes the summary and additions check sets when the report writer holds neither as this report's (a check
// printed in a run that has not printed the capital allowances report, or after the writer forgot its sets).
void EnsureAdditionsCheckSets();

// The capital allowances report of the CTAP in g_CurrentCTAPData, into the report the caller has opened: true when
// the additions on the asset records disagree with the additions of the trial balance. The report's pool table
// and allowance sections are not part of this version: it makes its column sets and answers the comparison; both
// amounts handed back are 0 and the period record is left as it is.
bool PrintCapitalAllowancesReport(double* netAllowances, double* balancingCharges);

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
