#include "busobjects/MultipleTradeAllocation.h"

#include <cstring>

#include "store.h"

namespace Orba::Tax::DAL::Wrappers {
namespace {

const busobjects::detail::Layout kLayout{
    kTradeAllocationFile, kTradeAllocationRecordLength, {0, 4, 8, 12}, {4, 4, 4, 8}, 4};

}  // namespace

std::vector<CMultipleTradeAllocation> CMultipleTradeAllocation::ReadTradeAllocationList(const PMCO_INT_REF& client,
                                                                                         std::uint32_t postingEntry) {
    std::vector<CMultipleTradeAllocation> list;
    unsigned char key[24] = {};
    const std::uint32_t number = client.client_no;
    std::memcpy(key, &number, 4);
    std::memcpy(key + 4, &postingEntry, 4);
    busobjects::detail::ForEachRecord(kLayout, key, 8, [&](const unsigned char* r) {
        std::uint32_t account = 0, sub = 0, trade = 0;
        double amount = 0;
        std::memcpy(&account, r + 8, 4);
        std::memcpy(&sub, r + 12, 4);
        std::memcpy(&trade, r + 16, 4);
        std::memcpy(&amount, r + 20, 8);
        list.emplace_back(account, sub, long(trade), amount);
    });
    return list;
}

bool CMultipleTradeAllocation::StoreTradeAllocation(const PMCO_INT_REF& client, std::uint32_t postingEntry,
                                                    const CMultipleTradeAllocation& allocation) {
    if (allocation.GetMultipleTradeId() <= 0) return false;
    unsigned char record[kTradeAllocationRecordLength] = {};
    const std::uint32_t number = client.client_no, account = allocation.GetAccountNumber(),
                        sub = allocation.GetSubAccountNumber(),
                        trade = std::uint32_t(allocation.GetMultipleTradeId());
    const double amount = allocation.GetAmount();
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, &postingEntry, 4);
    std::memcpy(record + 8, &account, 4);
    std::memcpy(record + 12, &sub, 4);
    std::memcpy(record + 16, &trade, 4);
    std::memcpy(record + 20, &amount, 8);
    return busobjects::detail::StoreRecord(kLayout, record, record);
}

}  // namespace Orba::Tax::DAL::Wrappers
