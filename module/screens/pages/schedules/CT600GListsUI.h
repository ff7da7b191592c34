#pragma once
// The three list screens of supplementary page CT600G (before the version-3 return): investment relief (24800),
// relief for losses on shares (25000) and deferral relief (25100). Each lists the CTAP's rows under a prompt row
// ("Click here to add information": a click adds a row through the entry dialog), changes a row by a double click
// (with the page's checks) or by Select (without them), deletes a stored row at once, and stores the list on OK or
// when its CTAP picker moves to another CTAP. For a CTAP of the version-3 return the list and its buttons are
// disabled and OK stores the rows unchanged.

#include <string>

#include "taxdata/CTAPEnumerationSupport.h"

// Each runs its screen for the CTAP and answers true on OK; the callers recompute.
bool EditInvestmentRelief(CTAPNo ctap);
bool EditReliefForLosses(CTAPNo ctap);
bool EditDeferralRelief(CTAPNo ctap);

// The checks of one entered row: true when they pass, else a message box (caption string 143) lists, under string
// 451, one line for each failed check, and false.
bool ValidateInvestmentReliefRow(const std::string& name, long dateOfIssue, const std::string& cvuReference);
bool ValidateReliefForLossesRow(const std::string& name, long dateOfIssue);
bool ValidateDeferralReliefRow(const std::string& name, const std::string& originalName,
                               const std::string& issuingCompany, long dateOfIssue);
