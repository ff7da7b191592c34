#pragma once
// The working copies of the reconciliation of each trade of a client with several, for one CTAP, that the credit
// forms key into: read for the trades carried on in the CTAP, stored together, and totalled into the CTAP's own.

#include <map>
#include <vector>

#include "busobjects/CountedPtr.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

class TradeReconciliationCopies {
public:
    // A copy of the stored reconciliation of each trade carried on at some time from `start` to `end`.
    TradeReconciliationCopies(const PMCO_INT_REF& client, long periodId, CTAPNo ctap, long start, long end);

    const std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade>& Trades() const { return trades_; }
    bool empty() const { return copies_.empty(); }
    // The copy of a trade; null for a trade that has none.
    CReconciliation* Find(long tradeId) const;
    // The first-year tax credit the copies of the other trades hold.
    double OtherTradesFirstYearCredit(long tradeId) const;
    // Stores every copy, in the trades' order; false at the first refused (reported by the store).
    [[nodiscard]] bool StoreAll() const;
    // Tells the business objects the trades' figures changed and makes `total` (the CTAP's own reconciliation)
    // hold their totals.
    void TotalInto(const counted_ptr<CReconciliation>& total) const;

private:
    PMCO_INT_REF client_;
    long period_;
    CTAPNo ctap_;
    long start_, end_;
    std::vector<Orba::Tax::DAL::Wrappers::CMultipleTrade> trades_;
    std::map<long, counted_ptr<CReconciliation>> copies_;
};
