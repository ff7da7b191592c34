#pragma once
// Figures summed over every trade of a client from the trades' losses records. The computation of a client with
// several trades runs once for each trade, and every run asks for the same sums of the CTAP: worked out once, they
// are kept within a load while this process has written neither the trades file nor the losses file (nor stored a
// losses record that a hold keeps).

#include <cstdint>
#include <functional>
#include <optional>

enum class TradeFigure : std::uint8_t {
    ScheduleDCaseOne,          // the trades' profits less what other trades' income took
    LossesBroughtForwardUsed,  // the losses brought forward that the trades' profits take
    LossesAgainstTotalProfits, // the trades' losses set against total profits
    SurrenderToGroupCleared,   // every trade's surrender to group relief put back to nothing (a write, kept as done)
    LossesBroughtForward,      // the trades' losses brought forward
    LossesBroughtForwardPre,   // their part that arose before 1 April 2017
    LossesWithoutClaim,        // the losses of the trades that make no claim against total profits
    LossesArising,             // the trades' losses arising in the CTAP
    LossesLeftToSurrender,     // what the claims leave of them, which may be surrendered
    LossesSurrenderableAtMost, // what the claims other than against total profits leave of them
};

struct TradeFigureKey {
    TradeFigure figure;
    std::uint8_t client_kind;
    std::uint32_t client_no;
    std::uint32_t period_id;
    int ctap_no;
    long start;  // the dates whose trades are summed (day numbers)
    long end;

    bool operator<(const TradeFigureKey& other) const;
};

// The figure `work` answers for the key, or the one it answered before for the same key while neither the trades
// file nor the losses file has been written since (work that writes the losses file itself is kept as of after
// its writes). A work that answers nothing (a write that failed) is not kept, and nothing is kept outside a load or
// inside a write batch. The answer of a work that answered nothing is 0.
double KeptTradeFigure(const TradeFigureKey& key, const std::function<std::optional<double>()>& work);
