#pragma once
// "Disclosure of Tax Avoidance Schemes (CT600J)": the list of the schemes disclosed for a CTAP of the period, with the
// entry dialog of one scheme. The list holds the period's shared container while it is open; whether it is closed or
// cancelled, every change is saved when it goes.

#include <cstdint>
#include <string>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kTaxAvoidanceListDialog = 110;
inline constexpr long kTaxAvoidancePicker = 1043;
inline constexpr long kTaxAvoidanceList = 1040;
inline constexpr long kTaxAvoidanceAdd = 1046;
inline constexpr long kTaxAvoidanceEdit = 1047;
inline constexpr long kTaxAvoidanceRemove = 1048;
inline constexpr int kTaxAvoidanceEntryDialog = 109;
inline constexpr long kTaxAvoidanceReference = 1044;
inline constexpr long kTaxAvoidancePeriodEnd = 1045;
inline constexpr long kTaxAvoidanceBrowse = 1049;

// Runs the list for the client's period and CTAP (the period's dates are those of the loaded period). Answers 1.
long RunTaxAvoidanceListView(std::uint32_t clientNo, std::uint32_t periodNumber, long periodStart, long periodEnd,
                             CTAPNo ctap);

// The entry dialog's check of a scheme: the message of the first check that fails (empty when the scheme may be
// kept) and the field it sends the person back to.
struct TaxAvoidanceEntryCheck {
    std::string message;
    long field = 0;
};
TaxAvoidanceEntryCheck CheckTaxAvoidanceEntry(const std::string& reference, std::uint32_t accountingPeriod,
                                              long periodEnd);
