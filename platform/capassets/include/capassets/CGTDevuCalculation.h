// The capital-assets module's calculation of a CTAP's chargeable gains.
//
// Results file kelvcgt.kql in the data folder (128-byte records, key 17 bytes {u8 client kind, u32 client number,
// u32 assets period, u32 period id, u32 CTAP code}); from byte 17 the results block packed: eleven doubles in the
// member order of CAPASS_RESULTS without the flag (gains, losses of the period, losses brought forward, further,
// overridden allowable losses, net gains, further 1-4, reserved), then the override flag (u8).
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"

struct CAPASS_RESULTS {
    double gains;
    double losses_of_period;
    double losses_bf;
    double further;
    std::uint8_t override_flag;
    double overridden_allowable_losses;
    double net_gains;
    double further_1;
    double further_2;
    double further_3;
    double further_4;
};

inline constexpr const char* kCapAssResultsFile = "kelvcgt.kql";
inline constexpr int kCapAssResultsRecordLength = 128;
inline constexpr int kCapAssResultsKeyLength = 17;
int CreateCapAssResultsFile(bool replace);
[[nodiscard]] int WriteCapAssResults(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId,
                       std::int32_t ctapCode, const CAPASS_RESULTS& results);

// Start, fetch and end one calculation. GetResults clears the block and fills it from the results file when the
// CTAP has results there. Start answers 0.
int CGTDevuCalculationStart(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId, long start,
                            long end, std::int32_t ctapCode);
int CGTDevuCalculationGetResults(CAPASS_RESULTS* out);
int CGTDevuCalculationEnd();

// What a tagged report hands the capital-assets module's report printed inside it: the ids of the tagged
// report's contexts in which the module's figures belong. The texts stay the caller's and must outlive the call.
struct CapitalGainsEmbedParameters {
    std::int32_t kind = 2;                           // the embedding report: 2, a tagged computation
    std::int32_t options = 0;                        // none defined
    std::int32_t reserved[3] = {};                   // 0
    const char* yearContextId = nullptr;             // the CTAP's period: the gains and losses of the period
    const char* broughtForwardContextId = nullptr;   // the day before the CTAP: the losses brought forward
};

// The capital-assets module's report of a CTAP's chargeable gains, printed into the report in hand: the heading
// "CAPITAL ASSETS REPORT", the CTAP's dates and the gains, allowable losses and net gains of the calculation the
// module keeps for the client of the suite's toolbar (assets period `periodId`), or "No chargeable gains" when it
// keeps none. `host` is the suite's context of the calling module. `embed` is null when the report is printed on
// its own; inside a tagged report it names the contexts, and the module tags the figures it prints in them (the
// gains, losses of the period and net gains in the year's, the losses brought forward in the brought-forward
// one). 0.
struct kqdllctl;
int CGTDevuReportEmbedded(const kqdllctl* host, long start, long end, std::int32_t ctapCode, std::uint32_t periodId,
                          const CapitalGainsEmbedParameters* embed);
