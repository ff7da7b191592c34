#pragma once
// The enhanced expenditure of a client with several trades: one capital allowances object per trade of the CTAP,
// the business total added up from them into the CTAP's working copy, and a CTAP's save with its trades and its
// usage event.

#include <cstdint>
#include <map>

#include "busobjects/CapitalAllowances.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The trades of the CTAP shown and which one is in view.
class EnhancedExpenditureTrades {
public:
    // Reads one object per trade of the client carried on from `periodStart` to `periodEnd` (the client record's
    // period) for the CTAP, when the client has several trades; else the map stays empty. True for several trades.
    bool SetUp(const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap, long periodStart, long periodEnd);
    bool HasTrades() const { return !trades_.empty(); }
    const std::map<long, counted_ptr<CCapitalAllowances>>& Trades() const { return trades_; }

    // The trade in view; 0 while the business total is shown.
    long CurrentTrade() const { return current_; }
    void SetCurrentTrade(long tradeId) { current_ = tradeId; }
    // The object in view: the current trade's object when a trade with an object is shown, else the working copy.
    // A trade without an object (no figures can be kept for it) gives null.
    counted_ptr<CCapitalAllowances> InView(const counted_ptr<CCapitalAllowances>& working) const;

    // The business total: the working copy's summed figures zeroed, its size set, each trade's added in ascending
    // trade id. Nothing without trades.
    void SumTradesIntoTotal(CCapitalAllowances& working, std::int16_t size) const;
    // Stores every trade's object, in ascending trade id. False at the first refusal (reported by the store).
    [[nodiscard]] bool SaveTrades() const;

private:
    std::map<long, counted_ptr<CCapitalAllowances>> trades_;
    long current_ = 0;
};

// Adds a trade's 37 figures (every figure but the company size) to the total's.
void AddTradeFigures(CCapitalAllowances& total, const CCapitalAllowances& trade);
// The object that stores a trade's figures: a copy of the trade's object for that trade id.
counted_ptr<CCapitalAllowances> CloneForTrade(const CCapitalAllowances& trade, long tradeId);

// The usage product and event of the enhanced expenditure.
inline constexpr const char* kEnhancedExpenditureUsageProduct = "Vazivudi Rur";
inline constexpr const char* kEnhancedExpenditureUsageEvent =
    "Enhanced Expenditure - R&D and Creative Enhanced Expenditure";
// True when any of the fourteen watched figures (the R&D and creative total, the R&D adjustment and the twelve
// creative adjustments) is above 0.
bool EnhancedExpenditureIsUsed(const CCapitalAllowances& stored);
// Declares the usage event for stored figures that use the enhanced expenditure, while tracking is on.
void DeclareEnhancedExpenditureUsage(const CCapitalAllowances& stored);

// Saves a CTAP of the form: for several trades the working copy first becomes their total; the broker's object
// takes the working copy's figures and is stored with the return record's block (`SaveEnhancedExpenditure`), the
// usage event is declared, then each trade's object is stored. False when a store was refused (reported by it).
[[nodiscard]] bool SaveEnhancedExpenditureCTAP(CTAPNo ctap, const counted_ptr<CCapitalAllowances>& broker,
                                               CCapitalAllowances& working, const EnhancedExpenditureTrades& trades);
