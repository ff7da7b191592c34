// The capital-assets module's calculation of a CTAP's chargeable gains.
//
// Results file kelvcgt.kql in the data folder (128-byte records, key 17 bytes {u8 client kind, u32 client number,
// u32 assets period, u32 period id, u32 CTAP code}); from byte 17 the results block packed: eleven doubles in the
// member order of CAPASS_RESULTS without the flag (gains, losses of the period, losses brought forward, further,
// overridden allowable losses, net gains, further 1-4, reserved), then the override flag (u8).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// The context callback of the dimensional tagged computation: for a gain's context kind (0 brought forward,
// 1 period, 2 carried forward), its asset-type code, its number, its key text and an instance id (or null), the id
// of the context its tags go into. The text stays valid until the next call of the callback; the module copies it
// at once.
using ChargeableGainContextFunction = const char* (*)(int kind, int assetType, int gainNumber, const char* gainKey,
                                                      const char* instanceId);

// What a report hands the capital-assets module's report printed inside it (or on its own). Its first word says
// which report and so which of the further fields it fills; the texts stay the caller's and must outlive the call.
inline constexpr std::int32_t kCapitalGainsReportOnItsOwn = 0;  // no tagged report: only `losses_brought_in`
inline constexpr std::int32_t kCapitalGainsEmbedDimensional = 1;
inline constexpr std::int32_t kCapitalGainsEmbedNonDimensional = 2;
struct CapitalGainsEmbedParameters {
    std::int32_t kind = kCapitalGainsEmbedNonDimensional;
    // The non-dimensional computation's words.
    std::int32_t options = 0;                        // none defined
    std::int32_t reserved[3] = {};                   // 0
    const char* yearContextId = nullptr;             // the CTAP's period: where the net gains are tagged
    const char* broughtForwardContextId = nullptr;   // the day before the CTAP (no figure of the report goes there)
    // The dimensional computation's words.
    ChargeableGainContextFunction context_callback = nullptr;  // the contexts of each gain
    std::int32_t pass = 0;                                     // 1 while the report is built, 0 when it prints
    const char* context_reference = nullptr;                   // the company's period context of the CTAP
    std::int32_t last = -1;
    // Every kind: the capital losses the calling module brings into the CTAP besides the module's own brought
    // forward (what the CTAP before it, or the period before, carries forward), which it sets against the CTAP's
    // gains after the module's losses. The report counts them among the losses brought forward and takes them off
    // its net gains, so that it states the gains the computation charges.
    double losses_brought_in = 0;
};

// The capital-assets module's report of a CTAP's chargeable gains, printed into the report in hand: the heading
// "CAPITAL ASSETS REPORT", the CTAP's dates and the gains, allowable losses and net gains of the calculation the
// module keeps for the client of the suite's toolbar (assets period `periodId`) with the calling module's losses
// brought in (`losses_brought_in`), or "No chargeable gains" when it keeps none and none are brought in. `host` is
// the suite's context of the calling module. `embed` is null, or of kind `kCapitalGainsReportOnItsOwn`, when the
// report is printed on its own. Inside a tagged report: the module asks the block's callback, when it has one, for the contexts of its
// gain (kinds 0, 1 and 2), prints nothing at pass 1, and tags the net chargeable gains it prints in the block's
// year context when it names one (its other figures are printed untagged). 0.
struct kqdllctl;
int CGTDevuReportEmbedded(const kqdllctl* host, long start, long end, std::int32_t ctapCode, std::uint32_t periodId,
                          const CapitalGainsEmbedParameters* embed);

// One call of CGTDevuReportEmbedded as the module saw it: its arguments (the block copied, its context reference
// as text) and the context ids the callback gave for kinds 0, 1 and 2 (empty without a callback).
struct CGTDevuEmbeddedCall {
    const kqdllctl* host = nullptr;
    long start = 0;
    long end = 0;
    std::int32_t ctap_code = 0;
    std::uint32_t period_id = 0;
    bool tagged = false;
    CapitalGainsEmbedParameters tagging{};
    std::string context_reference;
    std::vector<std::string> gain_contexts;
    bool printed = false;
    double losses_brought_in = 0;  // the calling module's, as counted
};
// The calls since the last clear, in order (the module keeps the latest 64).
const std::vector<CGTDevuEmbeddedCall>& CGTDevuEmbeddedCalls();
void ClearCGTDevuEmbeddedCalls();

// The capital-assets module's bring forward of a client's capital assets from one CTAP (the previous period's last,
// or the CTAP before) into a CTAP of a new period. The module works each CTAP's results out from the assets it
// holds, so nothing of its results file is copied: the capital losses a CTAP carries forward reach the new period
// through the corporation-tax period record, and copied here as well they would count twice. Each hand-off is
// noted, in order (the latest 64), for the module's own log.
struct CGTDevuBroughtForward {
    std::uint32_t client_no = 0;
    std::int32_t client_value = 0;
    long from_start = 0;
    long from_end = 0;
    std::int32_t from_period = 0;
    std::int32_t from_ctap_code = 0;
    std::int32_t to_period = 0;
    std::int32_t to_ctap_code = 0;
};
void CGTDevuBringForward(std::uint32_t clientNo, std::int32_t clientValue, long fromStart, long fromEnd,
                         std::int32_t fromPeriod, std::int32_t fromCTAPCode, std::int32_t toPeriod,
                         std::int32_t toCTAPCode);
const std::vector<CGTDevuBroughtForward>& CGTDevuBroughtForwardCalls();
void ClearCGTDevuBroughtForwardCalls();
