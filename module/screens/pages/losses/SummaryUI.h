#pragma once
// The "Summary" screen of a CTAP: the repayment claim, the return's other answers, whether iXBRL accounts and
// computations go with it (or why not), transfer pricing and which supplementary pages are included.

#include <cstdint>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kSummaryDialog = 4800;
inline constexpr long kSummaryCTAPPicker = 4871;
inline constexpr long kSummaryRepaymentYes = 4853, kSummaryRepaymentNo = 4854, kSummaryRepaymentComputed = 4855;
inline constexpr long kSummaryEarlierPeriod = 4807, kSummaryMoreThanOneReturn = 4808, kSummaryField303 = 4809;
inline constexpr long kSummaryAccountsReturnPeriod = 4810, kSummaryAccountsDifferentPeriod = 4811;
inline constexpr long kSummaryAccountsReasonText = 4812, kSummaryAccountsPdf = 4816;
inline constexpr long kSummaryComputationReturnPeriod = 4813, kSummaryComputationDifferentPeriod = 4814;
inline constexpr long kSummaryComputationReasonText = 4815;
inline constexpr long kSummaryAccountsReason = 50003, kSummaryComputationReason = 50004;
inline constexpr long kSummaryEstimatedFigures = 4868, kSummaryGroupNotSmall = 31047;
inline constexpr long kSummaryCompensatingAdjustment = 4875, kSummarySmeExemption = 4876;
inline constexpr long kSummaryAvoidanceSchemes = 4877;
// The "Yes" button of each supplementary page's group, CT600A to CT600L (its "No" and "Use Computed" buttons are
// listed with it in the screen's table).
inline constexpr long kSummaryPageGYes = 4859;

// Runs the screen for the CTAP. True when it was confirmed (and the page stored), false when cancelled.
bool EditSummary(CTAPNo ctap);
