#pragma once
// Printers of the printed computation whose sections are not part of this version yet. The run calls each in its
// place; each prints nothing (and answers what a CTAP without such figures answers) until its section lands and
// replaces the definition in PendingSectionPrinters.cpp.

#include "sharedtypes/sharedtypes.h"

// The capital allowances report of the CTAP being printed; true when the pool additions disagree with the additions
// of the accounts (both amounts returned). Until it lands: nothing printed, both amounts 0, false.
bool PrintCapitalAllowancesReport(double* poolAdditions, double* accountsAdditions);
// The comparison of the fixed-asset additions with the trial balance, printed under the warnings heading with the
// capital allowances report's column sets. Until that report lands: nothing.
void PrintCapitalAllowancesAdditionsCheck();
