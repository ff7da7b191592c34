#pragma once
// What a re-import keeps of the carry-backs keyed for a client, which the practice file does not give: the trading
// losses brought back into its CTAPs (Edit > Losses: a loss carried back from a later CTAP, or keyed as brought back)
// and the trading loss each period carries back to earlier periods. (A non-trading deficit carried back stays in the
// pages' records, which an import leaves.) After the import's records, each period that carries a loss or deficit
// back has it held to what the CTAPs it reaches take now.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "practicefile/ImportPlan.h"

namespace host::practicefile {

struct KeptCarryBacks {
    std::map<long, double> brought_back;  // by the CTAP's last day: the trading loss it brings back
    std::map<long, double> carried_back;  // by the period's last day: the trading loss it carries back
};

// The client's carry-backs as the data folder keeps them, read before its earlier records are removed. False when
// a record could not be read.
[[nodiscard]] bool ReadKeptCarryBacks(std::uint32_t number, KeptCarryBacks* kept, std::string* error);

// Written after the client's periods: each to the CTAP, or the period, of the file that ends on the same day (one
// the file no longer gives is let go, and the check after the import shares its loss out again). False when a
// record could not be written.
[[nodiscard]] bool WriteKeptCarryBacks(const ClientSpec& c, std::uint32_t number, const KeptCarryBacks& kept,
                                       std::string* error);

}  // namespace host::practicefile

namespace host {

// After an import's records and pools: each period of a re-imported client that carries a trading loss or a
// non-trading deficit back is computed, and a carry-back the CTAPs it reaches no longer take (their profits now
// smaller, the loss or deficit smaller, a period gone) is shared out again within what they take, the rest staying
// with the loss or deficit; each change is named in a warning on stderr. False with the reason when a period could
// not be computed or a store failed.
[[nodiscard]] bool CheckKeptCarryBacks(const std::vector<practicefile::PlannedClient>& plan, std::string* error);

}  // namespace host
