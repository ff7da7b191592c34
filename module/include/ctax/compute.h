#pragma once
// The module's face for computing a client's period without anyone at the keyboard: the client is loaded through
// the computation driver, as another module of the suite computes one, and every CTAP of the period is computed.
// What was loaded stays in the session for reading the figures until ctax::EndSession.

#include <cstdint>
#include <string>
#include <vector>

namespace ctax {

// One CTAP of the loaded period: its number in the period (from 1), its dates (day numbers) and whether its result
// record exists and was computed to the end.
struct CtapRun {
    int number = 0;
    long start = 0;
    long end = 0;
    bool has_result = false;
    bool computed = false;
};

struct ComputeRun {
    bool loaded = false;               // the driver loaded the client's period
    bool completed = false;            // the computation of the period ran to its end (passes after the CTAPs too)
    long period_start = 0;             // the loaded period (day numbers)
    long period_end = 0;
    std::vector<CtapRun> ctaps;        // every CTAP of the loaded period, in order
    std::vector<std::string> reasons;  // what the module reported while it ran, each reason once

    // Loaded and completed, with at least one CTAP, and every CTAP computed.
    bool AllComputed() const;
    // The first CTAP that was not computed; null when there is none.
    const CtapRun* FirstNotComputed() const;
};

// Opens the module files and computes the company `clientNo` for its period ending on `periodEnd` (a day number).
// The client's visible id and chart are on the toolbar. The session stays open: end it with ctax::EndSession.
[[nodiscard]] ComputeRun ComputeClientPeriod(std::uint32_t clientNo, long periodEnd);

// Opens the module files and loads the company `clientNo` for its period ending on `periodEnd` through the
// computation driver, which computes it, as ComputeClientPeriod does but with the agent the caller put in place.
// False when the driver could not load the period. The session stays open: end it with ctax::EndSession.
[[nodiscard]] bool LoadClientPeriod(std::uint32_t clientNo, long periodEnd);

// For a loaded company with several trades, the figures of the period not yet allocated among its trades, one
// line each (the computation gives them to the first trade); empty when every figure is allocated or the company
// has one trade.
[[nodiscard]] std::string UnallocatedTradeFigures();

// Computes every CTAP of the loaded period again and answers the state of each, as ComputeClientPeriod does.
[[nodiscard]] ComputeRun RecomputeLoadedPeriod();

// Works out the capital-allowance pools of the loaded period from its fixed asset register, as the capital
// allowances menu's recalculation of the pools does, with nobody at the keyboard: the pools brought forward are the
// previous period's worked-out pools, or those keyed or imported for the period. Then computes every CTAP again.
// False with the reasons when the pools could not be worked out or a CTAP was not computed.
[[nodiscard]] bool WorkOutLoadedPools(std::vector<std::string>* reasons);

// The trading loss of CTAP `ctapNo` (from 1) of the loaded period that its creative industry reliefs may surrender
// for their credits, together: the trade's loss less what is, or could be, set against the CTAP's other profits,
// carried back, given as group relief or surrendered for the other credits. 0 for a CTAP not computed.
[[nodiscard]] double CreativeCreditLossAvailable(int ctapNo);
}  // namespace ctax
