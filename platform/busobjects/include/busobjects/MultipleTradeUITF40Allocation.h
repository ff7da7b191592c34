// How a multiple-trade client's UITF40 adjustment of a CTAP is shared between its trades (the managed wrapper
// `CMultipleTradeUITF40Allocation`): one row per CTAP and trade with the part of the CTAP's adjustment that belongs
// to the trade.
//
// Record file botruitf.kql in the data folder (32-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 day number the CTAP ends | 8 u32 trade id | 12 u32 reserved (0)
//    16 double the trade's part of the CTAP's adjustment | 24 8 bytes reserved (0)
//   key 0 = {client, CTAP end, trade id}, unique. A missing file holds no allocations.
#pragma once

#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kTradeUITF40AllocationFile = "botruitf.kql";
inline constexpr int kTradeUITF40AllocationRecordLength = 32;
inline constexpr int kTradeUITF40AllocationKeyLength = 12;

namespace Orba::Tax::DAL::Wrappers {

class CMultipleTradeUITF40Allocation {
public:
    CMultipleTradeUITF40Allocation() = default;
    CMultipleTradeUITF40Allocation(long tradeId, double amount) : trade_id_(tradeId), amount_(amount) {}

    long GetMultipleTradeId() const { return trade_id_; }
    double GetAmount() const { return amount_; }

    // The allocations of the CTAP ending on `ctapEnd` (a day number), in trade-id order.
    static std::vector<CMultipleTradeUITF40Allocation> ReadTradeUITF40AllocationList(const PMCO_INT_REF& client,
                                                                                      long ctapEnd);
    // Stores (inserts or replaces) the trade's part, creating the file when it does not exist. False for trade id 0
    // and when the record store refuses (reported by it).
    [[nodiscard]] static bool StoreTradeUITF40Allocation(const PMCO_INT_REF& client, long ctapEnd,
                                                         const CMultipleTradeUITF40Allocation& allocation);
    // Deletes every allocation of the CTAP ending on `ctapEnd`. True when none is left.
    [[nodiscard]] static bool DeleteTradeUITF40Allocations(const PMCO_INT_REF& client, long ctapEnd);

private:
    long trade_id_ = 0;
    double amount_ = 0;
};

}  // namespace Orba::Tax::DAL::Wrappers
