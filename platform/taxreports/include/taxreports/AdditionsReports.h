#pragma once
// Two reports of the accounting period's additions to fixed assets, from the client's asset register, printed into
// the report the caller has begun (the caller begins and ends the report run).
//
// CAdditions lists every asset bought in the period that qualifies for capital allowances (not excluded), with the
// pool it joins, the total cost, and the period's writing-down allowance rates. CShortLifeAssetsReport lists the
// additions kept outside the pools (short-life assets), with any disposal in the period.

#include "reportwriter/rp.h"
#include "sharedtypes/client.h"

class CAdditions {
public:
    // `withTotals` adds the total line; the two rates are the period's (hybrid) writing-down allowance rates as
    // fractions (0.18 for 18%), printed as percentages.
    CAdditions(G_CURRENCY* client, bool withTotals, double firstRate, double secondRate);
    // Prints the report; false when the client or its asset register could not be read (nothing printed).
    [[nodiscard]] bool printAdditionsReport(RP_INIT_t* block);

private:
    G_CURRENCY* client_;
    bool with_totals_;
    double first_rate_;
    double second_rate_;
};

class CShortLifeAssetsReport {
public:
    CShortLifeAssetsReport(G_CURRENCY* client, long start, long end);
    // Prints the report; false when the client or its asset register could not be read (nothing printed).
    [[nodiscard]] bool printShortLifeAssetsReport(RP_INIT_t* block);

private:
    G_CURRENCY* client_;
    long start_;
    long end_;
};
