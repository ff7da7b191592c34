#pragma once
// What the bring-forward run asks of the modules that bring their own data forward, and of pages this version does
// not keep yet. Each service is a replaceable function; until its owner provides it, it answers that there was
// nothing to bring forward, so the run reports that item as "Nothing to bring forward" (or adds no line).

#include <cstdint>
#include <functional>

#include "sharedtypes/sharedtypes.h"

// The client block handed to the buildings-allowance module.
struct BuildingsAllowanceClientBlock {
    std::uint32_t client_no = 0;
    std::uint32_t period_id = 0;
    char chart_code[5] = {};
    std::int32_t chart_value = 0;
    std::int32_t version2 = 0;
};

struct BringForwardServices {
    // Buildings allowances brought forward: a count, above 0 when anything was brought forward.
    std::function<int(const BuildingsAllowanceClientBlock&)> buildings_allowance;
    // Capital gains of one CTAP from the CTAP before it.
    std::function<void(std::uint32_t clientNo, long fromStart, long fromEnd, std::int32_t fromPeriod,
                       std::int32_t fromCTAPCode, std::int32_t toPeriod, std::int32_t toCTAPCode)>
        capital_gains;
    // Individual assets recalculated for the new period: true when brought forward.
    std::function<bool(std::int32_t newPeriod)> individual_assets;
    // Business-tax postings from the previous posting entry into the current one: non-zero when brought forward.
    std::function<int(std::int32_t previousEntry, std::int32_t currentEntry, int calledFrom)> postings;
    // Schedule D Case V trade and overseas property rows: true when brought forward.
    std::function<bool(std::int32_t previousPeriod)> schedule_dv_trades;
    std::function<bool(std::int32_t previousPeriod)> schedule_dv_overseas;
    // Non-corporate distributions carried forward from the previous period into CTAP 1 of the new: the amount
    // brought forward (0 when none).
    std::function<double(std::int32_t previousPeriod, std::int32_t newPeriod)> non_corporate_distributions;
    // Loans to participators: true when brought forward (by default the loans outstanding at the end of the previous
    // period come into the new period's first CTAP).
    std::function<bool(const PMCO_INT_REF& client, std::int32_t previousPeriod, std::int32_t newPeriod)> corp_loans;
    // Non-trading losses on intangible fixed assets: the previous total carried forward, brought forward into
    // CTAP 1 of the new period; false when the previous period has none.
    std::function<bool(std::int32_t previousPeriod, std::int32_t newPeriod, double* total)> non_trading_intangibles;
    // The above-the-line credit: the previous period's notional tax and expenditure credit carried forward brought
    // forward into CTAP 1 of the new period; true when either was above 0 and was brought forward.
    std::function<bool(std::int32_t previousPeriod, std::int32_t newPeriod)> above_the_line;
    // Whether the client selected on the toolbar is a charity, and its company number from practice management.
    std::function<bool()> client_is_charity;
};

// The services the run uses; tests and the owners replace members.
BringForwardServices& GetBringForwardServices();
// Puts every service back to its "nothing to bring forward" answer.
void ResetBringForwardServices();
