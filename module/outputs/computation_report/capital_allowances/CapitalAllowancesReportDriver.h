#pragma once
// The capital allowances report of one CTAP as a report of its own.

#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"

// Prints the report of the CTAP of `result` (copied into g_CurrentCTAPData by the caller, with g_ReportCTAPCode
// set) between the reporting wrapper's begin and end, with the additions check of a trading CTAP whose additions
// disagree; ends with "Report completed", "Report aborted" when the person stopped it, or, when the net allowances
// could not be stored in the period record, a completion that says so.
void RunCapitalAllowancesReport(RP_INIT_t* row, ctap_datastruct* result);

// The capital allowances table of the CTAP of `result` within another report (the printed computation), kept
// together on a page: a company with several trades prints each trade's, headed by its name, each kept together.
// Answers whether the additions on the asset records disagree with the trial balance.
bool PrintCapitalAllowancesOfCTAP(const ctap_datastruct* result);
