#pragma once
// The arithmetic and the store of the small forms whose figures live in a CTAP's result record rather than in a page
// record: the chargeable gains totals, advance corporation tax (ACT) and shadow ACT.

#include <cstdint>
#include <functional>

struct ctap_datastruct;

// Capital losses to carry forward from the totals: loss of the period + brought forward − gain, not below 0.
double GainsTotalsCarriedForward(double gain, double loss, double broughtForward);

// The CTAP's chargeable gains as the computation takes them without recorded totals: those of the capital-assets
// module (none when it holds none for the CTAP), with the capital losses brought forward the CTAP carries in, and
// what they leave to carry forward.
struct CapitalGainsFigures {
    double gain = 0, loss = 0, broughtForward = 0, carriedForward = 0;
};
CapitalGainsFigures CapitalGainsWithoutTotals(const ctap_datastruct& result);
// The capital losses brought forward into the CTAP apart from the capital-assets module's own: the previous CTAP's
// carried forward, or for a period's first CTAP the period's (what a result record of the module's figures keeps
// beside them).
double CapitalLossesCarriedIn(const ctap_datastruct& result);

// The ACT carried forward that the computation's ACT step works out for the CTAP from the keyed brought forward,
// brought back, paid for the year and carried back (each to the penny), the carried forward cleared first. The
// result record keeps what the step worked out.
double WorkOutACTCarriedForward(ctap_datastruct* result, double broughtForward, double broughtBack, double paid,
                                double carriedBack);

// The shadow ACT left to carry back or forward from the keyed brought forward, brought back and treated as paid:
// what they make available less what the computation's ACT step sets off in the CTAP with them (never below 0). The
// step runs on the result record itself, which is put back as it was.
double ShadowACTSurplus(ctap_datastruct* result, double broughtForward, double broughtBack, double paid);

// Stores figures of the CTAP's result record: g_CurrentCTAPData takes a copy of the record first, `apply` changes
// the record, the CTAP becomes the current and computed CTAP, batch_corp_tax recomputes it and the period and pool
// records are gathered and written. False when the CTAP has no result record or a record could not be stored (the
// record store has reported it).
[[nodiscard]] bool StoreResultRecordFigures(std::int32_t code, const std::function<void(ctap_datastruct&)>& apply);
