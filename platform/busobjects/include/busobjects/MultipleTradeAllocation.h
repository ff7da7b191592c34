// How a multiple-trade client's accounts are shared between its trades (the managed wrapper
// `CMultipleTradeAllocation`): one row per trade and account (or sub-account), with the amount of the account
// that belongs to the trade.
//
// Record file botralloc.kql in the data folder (40-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 posting entry | 8 u32 account number | 12 u32 sub-account number
//    16 u32 trade id | 20 double amount of the account for the trade
//    28 u32 the director's number: the place of the director in the ledger's director list, from 1 (0: the
//       allocation is of no one director) | 32 8 bytes reserved (0)
//   key 0 = {client, posting entry, account, sub-account, trade id, director}, unique.
// A missing file holds no allocations. Files made before allocations carried a director were keyed without it;
// their records read as allocations of no director, and an allocation of a director is not stored into them
// (it would replace the allocation of another director of the same account and trade).
#pragma once

#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kTradeAllocationFile = "botralloc.kql";
inline constexpr int kTradeAllocationRecordLength = 40;
inline constexpr int kTradeAllocationKeyLength = 24;
inline constexpr int kTradeAllocationKeyLengthWithoutDirector = 20;

namespace Orba::Tax::DAL::Wrappers {

class CMultipleTradeAllocation {
public:
    CMultipleTradeAllocation() = default;
    CMultipleTradeAllocation(std::uint32_t account, std::uint32_t subAccount, long tradeId, double amount,
                             std::uint32_t director = 0)
        : account_(account), sub_account_(subAccount), trade_id_(tradeId), amount_(amount), director_(director) {}

    std::uint32_t GetAccountNumber() const { return account_; }
    std::uint32_t GetSubAccountNumber() const { return sub_account_; }
    long GetMultipleTradeId() const { return trade_id_; }
    double GetAmount() const { return amount_; }
    // The number of the director whose remuneration the allocation shares out; 0 for none.
    std::uint32_t GetDirectorOrderNumber() const { return director_; }

    // The allocations of the client's posting entry, in key order.
    static std::vector<CMultipleTradeAllocation> ReadTradeAllocationList(const PMCO_INT_REF& client,
                                                                          std::uint32_t postingEntry);
    // Stores (inserts or replaces) an allocation, creating the file when it does not exist. False for trade id 0,
    // for an allocation of a director into a file keyed without directors, and when the record store refuses
    // (reported by it).
    [[nodiscard]] static bool StoreTradeAllocation(const PMCO_INT_REF& client, std::uint32_t postingEntry,
                                     const CMultipleTradeAllocation& allocation);

private:
    std::uint32_t account_ = 0;
    std::uint32_t sub_account_ = 0;
    long trade_id_ = 0;
    double amount_ = 0;
    std::uint32_t director_ = 0;
};

}  // namespace Orba::Tax::DAL::Wrappers
