#pragma once
// Keeping the computation of every CTAP of the loaded period current before a page or a command reads the
// results, and computing all CTAPs in order with each CTAP's opening balances carried from the previous one.

#include <cstdint>

#include "records/client/ComputationInputs.h"
#include "sharedtypes/sharedtypes.h"

// Recomputes every CTAP when a result record is not marked computed (or there is none). True when the results
// may be used: after a recomputation only when it ran to the end; otherwise when the last record is marked
// computed (exactly 1). The argument is not used.
[[nodiscard]] bool EnsureComputationCurrent(int fromMenu);

// EnsureComputationCurrent(0): after a page has been saved.
[[nodiscard]] bool EnsureComputationCurrentFromPage();

// EnsureComputationCurrent(1): before a menu command.
[[nodiscard]] bool EnsureComputationCurrentFromMenu();

// Computes every CTAP of the client record's period in CTAP order, unless IsEveryCTAPComputationCurrent (then the
// figures of the last run stand, nothing is computed or written again, and the answer is true) (the codes g_CurrentCTAPCode and
// g_ComputeCTAPCode are set to each CTAP in turn and put back afterwards), then runs the capital-allowance passes
// and shows "Computation complete". True when every CTAP was computed; false when the run stopped at a CTAP
// missing from the period's collection or without a result record (then no passes and no message), at a CTAP the
// computation refused (a financial year without tax rates; the reason is reported), at a CTAP left not computed
// although the client has business-tax postings (a step or a trade's losses brought forward could not be stored),
// when a pool record could not be stored, or when the client has no period. A client without business-tax
// postings has nothing to compute: its CTAPs' records stay as they were and the answer is true.
[[nodiscard]] bool RunComputationForAllCTAPs(G_CURRENCY* client);

// Whether the figures of the last complete RunComputationForAllCTAPs still stand for the client record: the same
// client, period, result records and return records; no change to a record file by this process since
// (recordstore::WriteGeneration); no CTAP computed on its own, no return record read and no page record read since
// (NoteComputationInputsChanged); the result records, the return records' own members, the client record and the
// period record byte for byte as that run left them; and every CTAP marked computed.
bool IsEveryCTAPComputationCurrent(const G_CURRENCY* client);

// How many times a CTAP's computation (batch_corp_tax) has been started in this process, runs without postings
// included: for tests that check a computation is not repeated needlessly.
std::uint64_t CTAPComputationRunCount();


// Sets the opening balances of the CTAP about to be computed (`result`) from the previous CTAP's closing
// balances: capital losses, property losses, ACT and shadow ACT for every client; trading losses in total and
// before and from 1 April 2017, per trade for a client with several trades (stored in each trade's losses record).
// Nothing for the first CTAP. False when a trade's losses record could not be stored (reported by the record store).
[[nodiscard]] bool CarryForwardMultipleTradeLosses(G_CURRENCY* client, ctap_datastruct* result);
