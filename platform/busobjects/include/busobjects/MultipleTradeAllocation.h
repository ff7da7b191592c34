// How a multiple-trade client's accounts are shared between its trades (the managed wrapper
// `CMultipleTradeAllocation`): one row per trade and account (or sub-account), with the amount of the account
// that belongs to the trade.
//
// Record file botralloc.kql in the data folder (40-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 posting entry | 8 u32 account number | 12 u32 sub-account number
//    16 u32 trade id | 20 double amount of the account for the trade | 28 12 bytes reserved (0)
//   key 0 = {client, posting entry, account, sub-account, trade id}, unique.
// A missing file holds no allocations.
#pragma once

#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kTradeAllocationFile = "botralloc.kql";
inline constexpr int kTradeAllocationRecordLength = 40;

namespace Orba::Tax::DAL::Wrappers {

class CMultipleTradeAllocation {
public:
    CMultipleTradeAllocation() = default;
    CMultipleTradeAllocation(std::uint32_t account, std::uint32_t subAccount, long tradeId, double amount)
        : account_(account), sub_account_(subAccount), trade_id_(tradeId), amount_(amount) {}

    std::uint32_t GetAccountNumber() const { return account_; }
    std::uint32_t GetSubAccountNumber() const { return sub_account_; }
    long GetMultipleTradeId() const { return trade_id_; }
    double GetAmount() const { return amount_; }

    // The allocations of the client's posting entry, in key order.
    static std::vector<CMultipleTradeAllocation> ReadTradeAllocationList(const PMCO_INT_REF& client,
                                                                          std::uint32_t postingEntry);
    // Stores (inserts or replaces) an allocation, creating the file when it does not exist. False for trade id 0
    // and when the record store refuses (reported by it).
    [[nodiscard]] static bool StoreTradeAllocation(const PMCO_INT_REF& client, std::uint32_t postingEntry,
                                     const CMultipleTradeAllocation& allocation);

private:
    std::uint32_t account_ = 0;
    std::uint32_t sub_account_ = 0;
    long trade_id_ = 0;
    double amount_ = 0;
};

}  // namespace Orba::Tax::DAL::Wrappers
