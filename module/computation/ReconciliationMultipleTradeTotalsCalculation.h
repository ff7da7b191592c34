#pragma once
// The reconciliation figures of a multiple-trade client totalled over its trades, for the pages that show the
// company's credits. Stateless; build it on the stack.

#include "busobjects/CountedPtr.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

class ReconciliationMultipleTradeTotalsCalculation {
public:
    // For a client with more than one trade, replaces the credits, the tax adjustment and the schedule figures of
    // `total` by their sums over every trade's reconciliation of the CTAP (whatever the trade's dates), each trade's
    // theatre, orchestra and museums credits at the rate the law gives the CTAP from `start` to `end` (the loss
    // surrendered worked at it), and leaves its payable credit rates 0. A single-trade client's `total` is left as it is; so is a null one.
    void CalculateTotals(const PMCO_INT_REF& client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                         fpw_DATE_VALUE end, const counted_ptr<CReconciliation>& total) const;
};
