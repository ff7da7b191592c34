#pragma once
// The three printed deferred tax reports of the loaded period (Reports > Deferred Tax). Each works its block out
// again first, so that it agrees with the screen of its schedule; the reports store nothing. The person chooses the
// output; choosing none prints nothing.

void PrintAcceleratedCapitalAllowancesReport();
void PrintSummaryOfTimingDifferencesReport();
void PrintReconciliationOfTaxChargeReport();

// The summary's deferred tax provision worked out from the rows and the accelerated capital allowances: the closing
// provision, the opening provision at the current and at last year's rate, and the movements.
struct DeferredTaxProvision {
    double closing = 0;             // CP
    double opening_current = 0;     // OP1
    double opening_last = 0;        // OP0
    double rate_movement = 0;       // RM
    double provision_movement = 0;  // PM
    double total_movement = 0;      // TM
};
struct TimingDifferenceRow;
struct TimingDifferencesHeader;
DeferredTaxProvision CalculateDeferredTaxProvision(const TimingDifferenceRow* rows,
                                                   const TimingDifferencesHeader& header, double excessCurrent,
                                                   double excessComparative);
