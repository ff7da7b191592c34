/*
 * Keeps the enhanced expenditure of a client with several trades in step with the CTAP's own
 * total. `SetUp` fills a map from trade id to object, `InView` picks the object a form works on,
 * and `SaveEnhancedExpenditureCTAP` runs the save. That save rebuilds the working copy from the
 * trades, stores it through the broker's object, declares usage, then stores a clone of each
 * trade's object. An empty map stands for a client without several trades, and the working copy
 * then keeps its own keyed figures.
 */
#include "computation/credits/EnhancedExpenditureTrades.h"

#include "busobjects/MultipleTrade.h"
#include "computation/credits/EnhancedExpenditure.h"
#include "electronicreturn/TaxServices.h"
#include "records/client/MultipleTradesHelper.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

bool EnhancedExpenditureTrades::SetUp(const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap,
                                      long periodStart, long periodEnd) {
    // Both members are cleared before the check for several trades, so a repeated call for a
    // single-trade client leaves no trades from the previous one and puts the business total back
    // in view.
    trades_.clear();
    current_ = 0;
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client)) return false;
    for (const CMultipleTrade& t : CMultipleTrade::ReadTrades(client, periodStart, periodEnd)) {
        const long id = t.GetMultipleTradeId();
        trades_[id] = busobjects::GetCapitalAllowances(client, periodId, static_cast<int>(ctap), id);
    }
    return true;
}

counted_ptr<CCapitalAllowances> EnhancedExpenditureTrades::InView(
    const counted_ptr<CCapitalAllowances>& working) const {
    if (current_ == 0) return working;
    const auto found = trades_.find(current_);
    // `find` is used so that an id not in the map gives null and adds no entry.
    return found != trades_.end() ? found->second : nullptr;
}

void AddTradeFigures(CCapitalAllowances& total, const CCapitalAllowances& t) {
    total.SetRAndDEnhancedExpenditureCT600(total.GetRAndDEnhancedExpenditureCT600() +
                                           t.GetRAndDEnhancedExpenditureCT600());
    total.SetRAndDEnhancedExpenditureAdjDI(total.GetRAndDEnhancedExpenditureAdjDI() +
                                           t.GetRAndDEnhancedExpenditureAdjDI());
    // The cast relies on the `EnhancedSector` values running from 0 to `kEnhancedSectorCount - 1`
    // without gaps.
    for (int i = 0; i < kEnhancedSectorCount; ++i) {
        const auto s = static_cast<EnhancedSector>(i);
        total.SetEnhancedExpenditureCT600(s, total.GetEnhancedExpenditureCT600(s) + t.GetEnhancedExpenditureCT600(s));
        total.SetEnhancedExpenditureAdjDI(s, total.GetEnhancedExpenditureAdjDI(s) + t.GetEnhancedExpenditureAdjDI(s));
    }
    // The combined total is added as each trade holds it and is not worked out again from the rows
    // above.
    total.SetRAndDAndFilmsTotal(total.GetRAndDAndFilmsTotal() + t.GetRAndDAndFilmsTotal());
    total.SetSubconResearchExpenditureCT600(total.GetSubconResearchExpenditureCT600() +
                                            t.GetSubconResearchExpenditureCT600());
    total.SetSubConResExpPost2008Legislation(total.GetSubConResExpPost2008Legislation() +
                                             t.GetSubConResExpPost2008Legislation());
    total.SetSubconResearchExpenditureAdjDI(total.GetSubconResearchExpenditureAdjDI() +
                                            t.GetSubconResearchExpenditureAdjDI());
    total.SetVaccineResearchDeductionCT600(total.GetVaccineResearchDeductionCT600() +
                                           t.GetVaccineResearchDeductionCT600());
    total.SetVaccineResearchDeductionAdjDI(total.GetVaccineResearchDeductionAdjDI() +
                                           t.GetVaccineResearchDeductionAdjDI());
    total.SetLandRemEnhancedExpenditureCT600(total.GetLandRemEnhancedExpenditureCT600() +
                                             t.GetLandRemEnhancedExpenditureCT600());
    total.SetLandRemEnhancedExpenditureAdjDI(total.GetLandRemEnhancedExpenditureAdjDI() +
                                             t.GetLandRemEnhancedExpenditureAdjDI());
    total.SetLandRemEnhancedExpenditureAdjSchA(total.GetLandRemEnhancedExpenditureAdjSchA() +
                                               t.GetLandRemEnhancedExpenditureAdjSchA());
    total.SetRAndDPostLegislation(total.GetRAndDPostLegislation() + t.GetRAndDPostLegislation());
    total.SetVaccineResearchPostLegislation(total.GetVaccineResearchPostLegislation() +
                                            t.GetVaccineResearchPostLegislation());
}

void EnhancedExpenditureTrades::SumTradesIntoTotal(CCapitalAllowances& working, std::int16_t size) const {
    // Without this return a client with no trades would have its keyed figures wiped by the reset
    // below.
    if (trades_.empty()) return;
    // Resetting first makes the sum repeatable: trades of 100 and 250 give 350 however often this
    // runs.
    working.ResetFigures();
    working.SetCompanySize(size);
    for (const auto& [id, trade] : trades_)
        if (trade != nullptr) AddTradeFigures(working, *trade);
}

// The copy reads the trade's stored state and then takes every figure the trade's object holds: figures keyed
// for the trade on this form or the input form (the vaccine figures and the amounts from the legislation date
// among them) are kept, not only those of the R&D, sub-contracted and land remediation rows.
counted_ptr<CCapitalAllowances> CloneForTrade(const CCapitalAllowances& trade, long tradeId) {
    counted_ptr<CCapitalAllowances> copy = trade.Clone();
    // The id is set before the stored state is read, so that the read is made for this trade.
    copy->SetMultipleTradeID(tradeId);
    static_cast<void>(copy->EnsurePopulated(true));  // a trade without stored figures holds zeros
    copy->Copy(trade);
    return copy;
}

bool EnhancedExpenditureTrades::SaveTrades() const {
    // Trades stored before a refusal stay stored, and those after it are not tried.
    for (const auto& [id, trade] : trades_)
        if (trade != nullptr && !CloneForTrade(*trade, id)->EnsurePersisted()) return false;
    return true;
}

bool EnhancedExpenditureIsUsed(const CCapitalAllowances& a) {
    // Only figures above 0 count as use; a negative adjustment does not.
    if (a.GetRAndDAndFilmsTotal() > 0 || a.GetRAndDEnhancedExpenditureAdjDI() > 0) return true;
    for (int i = 0; i < kEnhancedSectorCount; ++i)
        if (a.GetEnhancedExpenditureAdjDI(static_cast<EnhancedSector>(i)) > 0) return true;
    return false;
}

void DeclareEnhancedExpenditureUsage(const CCapitalAllowances& stored) {
    if (telemetry::IsEnabled() && EnhancedExpenditureIsUsed(stored))
        telemetry::DeclareEvent(kEnhancedExpenditureUsageProduct, kEnhancedExpenditureUsageEvent);
}

bool SaveEnhancedExpenditureCTAP(CTAPNo ctap, const counted_ptr<CCapitalAllowances>& broker,
                                 CCapitalAllowances& working, const EnhancedExpenditureTrades& trades) {
    // The size is passed by value, so it is read before the reset inside and put back afterwards.
    trades.SumTradesIntoTotal(working, working.GetCompanySize());
    if (!SaveEnhancedExpenditure(ctap, broker, working)) return false;
    // Usage is judged on the broker's object after its store has succeeded, so a refused save
    // declares nothing. A refusal among the trades below still returns false, though by then the
    // total is stored.
    DeclareEnhancedExpenditureUsage(*broker);
    return trades.SaveTrades();
}
