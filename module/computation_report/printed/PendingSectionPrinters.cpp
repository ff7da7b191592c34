// The printers of the printed computation whose sections are not part of this version yet: each prints nothing.
#include "computation_report/printed/PendingSectionPrinters.h"

bool PrintCapitalAllowancesReport(double* poolAdditions, double* accountsAdditions) {
    if (poolAdditions != nullptr) *poolAdditions = 0.0;
    if (accountsAdditions != nullptr) *accountsAdditions = 0.0;
    return false;
}

void PrintCapitalAllowancesAdditionsCheck() {}
