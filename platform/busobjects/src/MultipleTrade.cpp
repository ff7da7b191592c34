#include "busobjects/MultipleTrade.h"

#include <cstring>

#include "recordstore/kqhelpers.h"
#include "store.h"

namespace Orba::Tax::DAL::Wrappers {
namespace {

const busobjects::detail::Layout kLayout{kMultipleTradeFile, kMultipleTradeRecordLength, {0, 4}, {4, 4}, 2};

std::vector<CMultipleTrade> AllTrades(const PMCO_INT_REF& client) {
    std::vector<CMultipleTrade> trades;
    unsigned char key[8] = {};
    const std::uint32_t number = client.client_no;
    std::memcpy(key, &number, 4);
    busobjects::detail::ForEachRecord(kLayout, key, 4, [&](const unsigned char* r) {
        std::uint32_t id = 0, start = 0, end = 0;
        char name[41] = {};
        std::memcpy(&id, r + 4, 4);
        std::memcpy(&start, r + 8, 4);
        std::memcpy(&end, r + 12, 4);
        std::memcpy(name, r + 16, 40);
        trades.emplace_back(long(id), std::string(name), long(start), long(end));
    });
    return trades;
}

// True when the trade is carried on at some day from `start` to `end`.
bool Overlaps(const CMultipleTrade& t, long start, long end) {
    if (t.GetStartDate() != 0 && end != 0 && t.GetStartDate() > end) return false;
    if (t.GetEndDate() != 0 && start != 0 && t.GetEndDate() < start) return false;
    return true;
}

}  // namespace

bool CMultipleTrade::HasMultipleTrades(const PMCO_INT_REF& client) { return AllTrades(client).size() > 1; }

std::vector<CMultipleTrade> CMultipleTrade::ReadTrades(const PMCO_INT_REF& client, long start, long end) {
    std::vector<CMultipleTrade> trades;
    for (const CMultipleTrade& t : AllTrades(client))
        if (Overlaps(t, start, end)) trades.push_back(t);
    return trades;
}

std::vector<CMultipleTrade> CMultipleTrade::ReadTrades(const PMCO_INT_REF& client) { return AllTrades(client); }

std::vector<CMultipleTrade> CMultipleTrade::ReadTrades(const PMCO_INT_REF& client, long date) {
    return ReadTrades(client, date, date);
}

bool CMultipleTrade::StoreTrade(const PMCO_INT_REF& client, const CMultipleTrade& trade) {
    if (trade.GetMultipleTradeId() <= 0) return false;
    unsigned char record[kMultipleTradeRecordLength] = {};
    const std::uint32_t number = client.client_no, id = std::uint32_t(trade.GetMultipleTradeId()),
                        start = std::uint32_t(trade.GetStartDate()), end = std::uint32_t(trade.GetEndDate());
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, &id, 4);
    std::memcpy(record + 8, &start, 4);
    std::memcpy(record + 12, &end, 4);
    strncpy2(reinterpret_cast<char*>(record + 16), trade.GetName().c_str(), 41);
    return busobjects::detail::StoreRecord(kLayout, record, record);
}

}  // namespace Orba::Tax::DAL::Wrappers
