#pragma once
// The loss a CTAP brings back from a later period (CTA 2010 s.37(3)(b)) is that period's loss carried back: where
// the later period is held beside it, the figure the CTAP's Trading Losses page shows is the later period's share,
// and a figure keyed there is what the later period carries back to it. Worked out here from the later periods as
// computed, so that the page holds the figure to what the later loss can give and keeps both periods in step.

#include <cstdint>
#include <vector>

// A later period of the client, held beside the loaded one, whose trading loss reaches a CTAP of it.
struct LaterLossSource {
    std::uint32_t period_id = 0;
    std::int32_t end = 0;      // the period's last day
    double carried_back = 0;   // what it carries back to earlier periods (its period record's figure)
    double share = 0;          // its share of that brought back into the CTAP, as stored
    // The most its share in the CTAP can be: the CTAP's room for it (its profits the loss may take, less the shares of
    // other losses) and what the loss leaves once its own period's claims and its other shares have taken it.
    double most = 0;
    // Whether its share may grow: the CTAPs after the CTAP that it reaches (a loss goes to the latest first) take all
    // they can of it.
    bool raisable = false;
    // Whether its share may shrink: the CTAPs before the CTAP hold none of it.
    bool lowerable = false;
};

// What the held later periods carry back into the loaded period's CTAP `ctapNo` (1 to 4), computed.
struct LaterLossesBroughtBack {
    std::vector<LaterLossSource> periods;  // earliest first; none when no later period held reaches the CTAP
    // A later CTAP of the loaded period makes a trading loss: its carry-back into the CTAP is of the same figure.
    bool own_period_loss = false;
};
// Computes each later period the CTAP may bring a loss back from (one starting within 3 years of the loaded period's
// end); the loaded period is computed again afterwards. False when a period could not be computed.
[[nodiscard]] bool FindLaterLossesBroughtBack(int ctapNo, LaterLossesBroughtBack* found);
