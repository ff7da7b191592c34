#include "busobjects/MultipleTrade.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "recordstore/changes.h"
#include "recordstore/kqhelpers.h"
#include "store.h"

namespace Orba::Tax::DAL::Wrappers {
namespace {

const busobjects::detail::Layout kLayout{kMultipleTradeFile, kMultipleTradeRecordLength, {0, 4}, {4, 4}, 2};

// Reads every trade of the client from the file; `whole` is false when the read failed part way.
std::vector<CMultipleTrade> ReadAllTrades(const PMCO_INT_REF& client, bool* whole) {
    std::vector<CMultipleTrade> trades;
    unsigned char key[8] = {};
    const std::uint32_t number = client.client_no;
    std::memcpy(key, &number, 4);
    *whole = busobjects::detail::ReadEachRecord(kLayout, key, 4, [&](const unsigned char* r) {
        std::uint32_t id = 0, start = 0, end = 0;
        char name[41] = {};
        char visible[8] = {};
        std::memcpy(&id, r + 4, 4);
        std::memcpy(&start, r + 8, 4);
        std::memcpy(&end, r + 12, 4);
        std::memcpy(name, r + 16, 40);
        std::memcpy(visible, r + 57, 7);
        trades.emplace_back(long(id), std::string(name), long(start), long(end), std::string(visible));
    });
    return trades;
}

// The trades of the last client read, kept within a load while this process has not written the trades file: the
// computation asks for them in every step of every trade's run, and a client may carry on thousands of trades.
struct KeptTrades {
    std::uint32_t client_no = 0;
    std::uint64_t epoch = 0;
    std::uint64_t generation = 0;
    std::shared_ptr<const std::vector<CMultipleTrade>> trades;
};

std::shared_ptr<const std::vector<CMultipleTrade>> AllTrades(const PMCO_INT_REF& client) {
    static std::mutex mutex;
    static KeptTrades kept;
    const std::uint32_t number = client.client_no;
    const std::uint64_t epoch = recordstore::ValuesReadOnceEpoch();
    const std::uint64_t generation = recordstore::FileWriteGeneration(kMultipleTradeFile);
    {
        std::lock_guard lock(mutex);
        if (kept.trades != nullptr && epoch != 0 && kept.client_no == number && kept.epoch == epoch &&
            kept.generation == generation)
            return kept.trades;
    }
    bool whole = true;
    auto trades = std::make_shared<const std::vector<CMultipleTrade>>(ReadAllTrades(client, &whole));
    // Nothing is kept outside a load, from a read that failed, nor what a write batch may still roll back.
    if (epoch != 0 && whole && !recordstore::InWriteBatch()) {
        std::lock_guard lock(mutex);
        kept = KeptTrades{number, epoch, generation, trades};
    }
    return trades;
}

// True when the trade is carried on at some day from `start` to `end`.
bool Overlaps(const CMultipleTrade& t, long start, long end) {
    if (t.GetStartDate() != 0 && end != 0 && t.GetStartDate() > end) return false;
    if (t.GetEndDate() != 0 && start != 0 && t.GetEndDate() < start) return false;
    return true;
}

}  // namespace

bool CMultipleTrade::HasMultipleTrades(const PMCO_INT_REF& client) { return AllTrades(client)->size() > 1; }

bool CMultipleTrade::FindTrade(const PMCO_INT_REF& client, long tradeId, CMultipleTrade* trade) {
    const auto trades = AllTrades(client);
    const auto it = std::lower_bound(trades->begin(), trades->end(), tradeId,
                                     [](const CMultipleTrade& t, long id) { return t.GetMultipleTradeId() < id; });
    if (it == trades->end() || it->GetMultipleTradeId() != tradeId) return false;
    if (trade != nullptr) *trade = *it;
    return true;
}

std::vector<CMultipleTrade> CMultipleTrade::ReadTrades(const PMCO_INT_REF& client, long start, long end) {
    std::vector<CMultipleTrade> trades;
    const auto all = AllTrades(client);
    for (const CMultipleTrade& t : *all)
        if (Overlaps(t, start, end)) trades.push_back(t);
    return trades;
}

std::vector<CMultipleTrade> CMultipleTrade::ReadTrades(const PMCO_INT_REF& client) { return *AllTrades(client); }

std::vector<CMultipleTrade> CMultipleTrade::ReadTrades(const PMCO_INT_REF& client, long date) {
    return ReadTrades(client, date, date);
}

bool CMultipleTrade::StoreTrade(const PMCO_INT_REF& client, const CMultipleTrade& trade) {
    if (trade.GetMultipleTradeId() <= 0 || trade.visible_id_.size() > kMaxVisibleIdLength) return false;
    unsigned char record[kMultipleTradeRecordLength] = {};
    const std::uint32_t number = client.client_no, id = std::uint32_t(trade.GetMultipleTradeId()),
                        start = std::uint32_t(trade.GetStartDate()), end = std::uint32_t(trade.GetEndDate());
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, &id, 4);
    std::memcpy(record + 8, &start, 4);
    std::memcpy(record + 12, &end, 4);
    strncpy2(reinterpret_cast<char*>(record + 16), trade.GetName().c_str(), 41);
    strncpy2(reinterpret_cast<char*>(record + 57), trade.visible_id_.c_str(), 7);
    return busobjects::detail::StoreRecord(kLayout, record, record);
}

}  // namespace Orba::Tax::DAL::Wrappers
