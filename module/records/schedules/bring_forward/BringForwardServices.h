#pragma once
// What the bring-forward run asks of the modules that bring their own data forward, and of pages this version does
// not keep yet. Each service is a replaceable function; until its owner provides it, it answers that there was
// nothing to bring forward, so the run reports that item as "Nothing to bring forward" (or adds no line).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sharedtypes/sharedtypes.h"

struct BringForwardServices {
    // Schedule D Case V trade and overseas property rows: true when brought forward.
    std::function<bool(std::int32_t previousPeriod)> schedule_dv_trades;
    std::function<bool(std::int32_t previousPeriod)> schedule_dv_overseas;
    // Loans to participators: true when brought forward (by default the loans outstanding at the end of the previous
    // period come into the new period's first CTAP); `cleared` receives the participants whose loan an earlier run
    // brought in and the previous period no longer carries (taken out of the new period).
    std::function<bool(const PMCO_INT_REF& client, std::int32_t previousPeriod, std::int32_t newPeriod,
                       std::vector<std::string>* cleared)>
        corp_loans;
    // Whether the client selected on the toolbar is a charity, and its company number from practice management.
    std::function<bool()> client_is_charity;
};

// The services the run uses; tests and the owners replace members.
BringForwardServices& GetBringForwardServices();
// Puts every service back to its "nothing to bring forward" answer.
void ResetBringForwardServices();
