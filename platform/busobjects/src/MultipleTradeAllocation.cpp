#include "busobjects/MultipleTradeAllocation.h"

#include <cstring>

#include "bustax/paths.h"
#include "store.h"

namespace Orba::Tax::DAL::Wrappers {
namespace {

// Client and posting entry, account, sub-account and trade, director. The first 20 bytes of the packed key are
// the whole key of a file made before allocations carried a director.
const busobjects::detail::Layout kLayout{
    kTradeAllocationFile, kTradeAllocationRecordLength, {0, 8, 12, 28}, {8, 4, 8, 4}, 4};
constexpr int kKeyLengthWithoutDirector = kTradeAllocationKeyLengthWithoutDirector;

// True when the file exists and is keyed without the director: it opens with a key buffer too short for the key
// that has it.
bool KeyedWithoutDirector() {
    KQ_FCB* fcb = nullptr;
    const int opened = _btopen(&fcb, 0, 0, kTradeAllocationRecordLength, kKeyLengthWithoutDirector,
                               GetDBPath(0, nullptr, 0, 0), kTradeAllocationFile, owner, kBtModeReadOnly,
                               "MultipleTradeAllocation", __LINE__, 0);
    if (opened != kBsOk) return false;
    _btclose(&fcb, "MultipleTradeAllocation", __LINE__, 0);
    return true;
}

}  // namespace

std::vector<CMultipleTradeAllocation> CMultipleTradeAllocation::ReadTradeAllocationList(const PMCO_INT_REF& client,
                                                                                         std::uint32_t postingEntry) {
    std::vector<CMultipleTradeAllocation> list;
    unsigned char key[24] = {};
    const std::uint32_t number = client.client_no;
    std::memcpy(key, &number, 4);
    std::memcpy(key + 4, &postingEntry, 4);
    busobjects::detail::ForEachRecord(kLayout, key, 8, [&](const unsigned char* r) {
        std::uint32_t account = 0, sub = 0, trade = 0, director = 0;
        double amount = 0;
        std::memcpy(&account, r + 8, 4);
        std::memcpy(&sub, r + 12, 4);
        std::memcpy(&trade, r + 16, 4);
        std::memcpy(&amount, r + 20, 8);
        std::memcpy(&director, r + 28, 4);
        list.emplace_back(account, sub, long(trade), amount, director);
    });
    return list;
}

bool CMultipleTradeAllocation::StoreTradeAllocation(const PMCO_INT_REF& client, std::uint32_t postingEntry,
                                                    const CMultipleTradeAllocation& allocation) {
    if (allocation.GetMultipleTradeId() <= 0) return false;
    if (allocation.GetDirectorOrderNumber() != 0 && KeyedWithoutDirector()) return false;
    unsigned char record[kTradeAllocationRecordLength] = {};
    const std::uint32_t number = client.client_no, account = allocation.GetAccountNumber(),
                        sub = allocation.GetSubAccountNumber(),
                        trade = std::uint32_t(allocation.GetMultipleTradeId()),
                        director = allocation.GetDirectorOrderNumber();
    const double amount = allocation.GetAmount();
    std::memcpy(record, &number, 4);
    std::memcpy(record + 4, &postingEntry, 4);
    std::memcpy(record + 8, &account, 4);
    std::memcpy(record + 12, &sub, 4);
    std::memcpy(record + 16, &trade, 4);
    std::memcpy(record + 20, &amount, 8);
    std::memcpy(record + 28, &director, 4);
    unsigned char key[24] = {};
    std::memcpy(key, record, kKeyLengthWithoutDirector);
    std::memcpy(key + kKeyLengthWithoutDirector, &director, 4);
    return busobjects::detail::StoreRecord(kLayout, key, record);
}

}  // namespace Orba::Tax::DAL::Wrappers
