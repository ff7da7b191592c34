/*
 * Keeps a clone of each trade's reconciliation, so that keyed figures stay apart from the
 * reconciliations they were read from until they are stored. A form changes the copies through
 * Find, calls StoreAll and then TotalInto. The totals calculation is not handed the copies, so the
 * storing has to come first.
 */
#include "computation/credits/TradeReconciliationCopies.h"

#include "computation/ReconciliationMultipleTradeTotalsCalculation.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace {
constexpr int kTradeFiguresChanged = 8;  // the broker's event: per-trade figures were stored
}  // namespace

TradeReconciliationCopies::TradeReconciliationCopies(const PMCO_INT_REF& client, long periodId, CTAPNo ctap,
                                                     long start, long end)
    : client_(client), period_(periodId), ctap_(ctap), start_(start), end_(end) {
    trades_ = Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client_, start_, end_);
    for (const auto& t : trades_)
        copies_[t.GetMultipleTradeId()] = busobjects::GetReconciliation(client_, std::uint32_t(period_), int(ctap_),
                                                                        start_, end_, t.GetMultipleTradeId())
                                              ->Clone();
}

CReconciliation* TradeReconciliationCopies::Find(long tradeId) const {
    const auto it = copies_.find(tradeId);
    return it != copies_.end() ? it->second.get() : nullptr;
}

double TradeReconciliationCopies::OtherTradesFirstYearCredit(long tradeId) const {
    // Copies of 100, 50 and 25 give 125 when the trade holding 50 is left out; an id without a
    // copy leaves nothing out.
    double others = 0;
    for (const auto& [id, copy] : copies_)
        if (id != tradeId) others += copy->GetCapAllowTaxCredit();
    return others;
}

bool TradeReconciliationCopies::StoreAll() const {
    // The constructor made a copy for each trade in this list, so the lookup finds one.
    for (const auto& t : trades_)
        if (!copies_.at(t.GetMultipleTradeId())->EnsurePersisted()) return false;
    return true;
}

void TradeReconciliationCopies::TotalInto(const counted_ptr<CReconciliation>& total) const {
    CTaxBusinessObjectBroker::Event(kTradeFiguresChanged, client_);
    ReconciliationMultipleTradeTotalsCalculation().CalculateTotals(
        client_, period_, ctap_, fpw_DATE_VALUE::FromDay(std::int32_t(start_)),
        fpw_DATE_VALUE::FromDay(std::int32_t(end_)), total);
}
