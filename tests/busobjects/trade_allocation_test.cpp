// The trade allocations of a multiple-trade client: one amount per account, trade and director.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../base/base_test_folder.h"
#include "bustax/paths.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "recordstore/btrieve.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

const PMCO_INT_REF kClient{kClientKindCompany, 42};
constexpr std::uint32_t kEntry = 3;

struct Row {
    std::uint32_t account, sub;
    long trade;
    double amount;
    std::uint32_t director;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Row& r) {
    return o << "{" << r.account << "/" << r.sub << " trade " << r.trade << " " << r.amount << " director "
             << r.director << "}";
}

std::vector<Row> Read() {
    std::vector<Row> out;
    for (const CMultipleTradeAllocation& a : CMultipleTradeAllocation::ReadTradeAllocationList(kClient, kEntry))
        out.push_back({a.GetAccountNumber(), a.GetSubAccountNumber(), a.GetMultipleTradeId(), a.GetAmount(),
                       a.GetDirectorOrderNumber()});
    return out;
}

class TradeAllocationTest : public DataFolderTest {};

TEST_F(TradeAllocationTest, EachDirectorKeepsAnAllocationOfTheSameAccountAndTrade) {
    const Row stored[] = {
        {43, 1, 1, -30000, 1}, {43, 1, 1, -20000, 2}, {43, 2, 2, -5000, 1}, {1, 0, 1, 60000, 0},
        {43, 1, 1, -32000, 1},  // replaces the first: same account, trade and director
    };
    for (const Row& r : stored)
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(
            kClient, kEntry, CMultipleTradeAllocation(r.account, r.sub, r.trade, r.amount, r.director)))
            << r;
    // Another entry's allocation is not read with this one's.
    ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(kClient, kEntry + 1, {43, 1, 1, -1, 1}));
    const std::vector<Row> expected = {
        {1, 0, 1, 60000, 0}, {43, 1, 1, -32000, 1}, {43, 1, 1, -20000, 2}, {43, 2, 2, -5000, 1}};
    EXPECT_EQ(Read(), expected);
}

TEST_F(TradeAllocationTest, AFileKeyedWithoutDirectorsStaysReadableAndTakesNoDirectorsAllocation) {
    // The file as it was made before allocations carried a director: keyed on the first 20 bytes only.
    FileSpec spec;
    spec.record_length = kTradeAllocationRecordLength;
    spec.key_count = 1;
    spec.keys[0].segment_count = 4;
    spec.keys[0].segments[0] = {0, 4, KeyType::Unsigned};
    spec.keys[0].segments[1] = {4, 4, KeyType::Unsigned};
    spec.keys[0].segments[2] = {8, 4, KeyType::Unsigned};
    spec.keys[0].segments[3] = {12, 8, KeyType::Unsigned};
    ASSERT_EQ(_btcreate(GetDBPath(0, nullptr, 0, 0), kTradeAllocationFile, spec, owner, false, "test", __LINE__, 0),
              kBsOk);
    ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(kClient, kEntry, {43, 1, 1, -30000}));
    ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(kClient, kEntry, {43, 1, 2, -10000}));
    EXPECT_FALSE(CMultipleTradeAllocation::StoreTradeAllocation(kClient, kEntry, {43, 1, 1, -20000, 2}))
        << "it would replace the allocation of no director";
    const std::vector<Row> expected = {{43, 1, 1, -30000, 0}, {43, 1, 2, -10000, 0}};
    EXPECT_EQ(Read(), expected);
}

}  // namespace
