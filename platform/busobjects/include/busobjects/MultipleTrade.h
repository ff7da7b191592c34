// The trades of a client that carries on more than one trade (the managed multiple-trade wrapper).
//
// Record file botrades.kql in the data folder (64-byte records, packed, little-endian), one record per trade of a
// client; the host's import fills it:
//     0 u32 client number | 4 u32 trade id (non-zero) | 8 u32 day number the trade began (0: before any period
//     kept) | 12 u32 day number the trade ceased (0: still carried on) | 16 char[41] trade name (UTF-8, NUL-ended)
//     | 57 char[7] the trade's visible id (the short code people key for it, UTF-8, NUL-ended; empty: none)
//   key 0 = {client, trade id}, unique.
// A client has multiple trades when it has more than one trade record. A missing file holds no trades.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kMultipleTradeFile = "botrades.kql";
inline constexpr int kMultipleTradeRecordLength = 64;
inline constexpr int kMultipleTradeKeyLength = 8;

namespace Orba::Tax::DAL::Wrappers {

class CMultipleTrade {
public:
    CMultipleTrade() = default;
    CMultipleTrade(long tradeId, std::string name, long start, long end)
        : id_(tradeId), name_(std::move(name)), start_(start), end_(end) {}
    CMultipleTrade(long tradeId, std::string name, long start, long end, std::string visibleId)
        : id_(tradeId), name_(std::move(name)), start_(start), end_(end), visible_id_(std::move(visibleId)) {}

    long GetMultipleTradeId() const { return id_; }
    const std::string& GetName() const { return name_; }
    long GetStartDate() const { return start_; }  // 0 when not known
    long GetEndDate() const { return end_; }      // 0 while the trade is carried on
    // The code people key for the trade; the trade id in decimal when none was given.
    std::string GetVisibleId() const { return visible_id_.empty() ? std::to_string(id_) : visible_id_; }
    // The longest visible id a trade record holds.
    static constexpr std::size_t kMaxVisibleIdLength = 6;

    // True when the client has more than one trade.
    static bool HasMultipleTrades(const PMCO_INT_REF& client);

    // The client's trade with this id, copied to `trade` when given; false when the client has no such trade.
    static bool FindTrade(const PMCO_INT_REF& client, long tradeId, CMultipleTrade* trade);

    // The client's trades carried on at some time from `start` to `end` (day numbers), in trade-id order.
    static std::vector<CMultipleTrade> ReadTrades(const PMCO_INT_REF& client, long start, long end);
    // Every trade of the client, whatever its dates, in trade-id order.
    static std::vector<CMultipleTrade> ReadTrades(const PMCO_INT_REF& client);
    // The client's trades carried on at `date`.
    static std::vector<CMultipleTrade> ReadTrades(const PMCO_INT_REF& client, long date);

    // Stores (inserts or replaces) a trade of the client, creating the file when it does not exist. False for
    // trade id 0, for a visible id longer than kMaxVisibleIdLength and when the record store refuses (reported by it).
    [[nodiscard]] static bool StoreTrade(const PMCO_INT_REF& client, const CMultipleTrade& trade);

private:
    long id_ = 0;
    std::string name_;
    long start_ = 0;
    long end_ = 0;
    std::string visible_id_;
};

}  // namespace Orba::Tax::DAL::Wrappers
