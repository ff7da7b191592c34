#include "busobjects/MultipleTradeUITF40Allocation.h"

#include <cstring>

#include "store.h"

namespace Orba::Tax::DAL::Wrappers {
namespace {

const busobjects::detail::Layout kLayout{kTradeUITF40AllocationFile, kTradeUITF40AllocationRecordLength,
                                         {0, 4, 8}, {4, 4, 4}, 3};

void PutKey(unsigned char* key, const PMCO_INT_REF& client, long ctapEnd, long trade) {
    const std::uint32_t number = client.client_no, end = static_cast<std::uint32_t>(ctapEnd),
                        id = static_cast<std::uint32_t>(trade);
    std::memcpy(key, &number, 4);
    std::memcpy(key + 4, &end, 4);
    std::memcpy(key + 8, &id, 4);
}

}  // namespace

std::vector<CMultipleTradeUITF40Allocation> CMultipleTradeUITF40Allocation::ReadTradeUITF40AllocationList(
    const PMCO_INT_REF& client, long ctapEnd) {
    std::vector<CMultipleTradeUITF40Allocation> list;
    unsigned char key[kTradeUITF40AllocationKeyLength] = {};
    PutKey(key, client, ctapEnd, 0);
    busobjects::detail::ForEachRecord(kLayout, key, 8, [&](const unsigned char* r) {
        std::uint32_t trade = 0;
        double amount = 0;
        std::memcpy(&trade, r + 8, 4);
        std::memcpy(&amount, r + 16, 8);
        list.emplace_back(static_cast<long>(trade), amount);
    });
    return list;
}

bool CMultipleTradeUITF40Allocation::StoreTradeUITF40Allocation(const PMCO_INT_REF& client, long ctapEnd,
                                                                const CMultipleTradeUITF40Allocation& allocation) {
    if (allocation.GetMultipleTradeId() <= 0) return false;
    unsigned char record[kTradeUITF40AllocationRecordLength] = {};
    PutKey(record, client, ctapEnd, allocation.GetMultipleTradeId());
    const double amount = allocation.GetAmount();
    std::memcpy(record + 16, &amount, 8);
    return busobjects::detail::StoreRecord(kLayout, record, record);
}

bool CMultipleTradeUITF40Allocation::DeleteTradeUITF40Allocations(const PMCO_INT_REF& client, long ctapEnd) {
    bool deleted = true;
    for (const CMultipleTradeUITF40Allocation& a : ReadTradeUITF40AllocationList(client, ctapEnd)) {
        unsigned char key[kTradeUITF40AllocationKeyLength] = {};
        PutKey(key, client, ctapEnd, a.GetMultipleTradeId());
        deleted = busobjects::detail::DeleteRecord(kLayout, key) && deleted;
    }
    return deleted;
}

}  // namespace Orba::Tax::DAL::Wrappers
