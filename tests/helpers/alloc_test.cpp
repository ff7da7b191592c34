// Tracked allocation, the host instance and the session switch.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"

namespace {

struct Record {
    int a;
    char name[12];
    double amount;
};

// Counts are compared with a baseline taken at the start of each test, because blocks allocated
// earlier in the process may still be listed. Errors are cleared at both ends so that none leak
// between tests.
class TrackedAllocation : public ::testing::Test {
protected:
    void SetUp() override {
        baseline_ = kq::TrackedAllocationCount();
        kq::ClearErrors();
    }
    void TearDown() override { kq::ClearErrors(); }
    std::size_t baseline_ = 0;
};

TEST_F(TrackedAllocation, CopiesTheSourceAndListsWhatIsStillAllocated) {
    Record source{7, "ACME", 12.5};
    // The last two arguments name the caller's file and line; they are what the list of blocks
    // reports.
    auto* copy = static_cast<Record*>(_kqbc_init_struct(&source, sizeof source, 0, "ClientSetup", 101));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(static_cast<void*>(copy), static_cast<void*>(&source));
    EXPECT_EQ(copy->a, 7);
    EXPECT_STREQ(copy->name, "ACME");
    EXPECT_EQ(copy->amount, 12.5);

    // With no source to copy, the block comes back filled with zeros.
    auto* zeroed = static_cast<unsigned char*>(_kqbc_init_struct(nullptr, 40, 0, "PoolBlocks", 202));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(zeroed[i], 0);

    EXPECT_EQ(kq::TrackedAllocationCount(), baseline_ + 2);
    auto blocks = kq::TrackedAllocations();
    ASSERT_GE(blocks.size(), 2u);
    // The list runs in order of allocation, so the two newest blocks are at its end. The size
    // check above guards this index.
    const auto& first = blocks[blocks.size() - 2];
    const auto& second = blocks.back();
    EXPECT_EQ(first.address, copy);
    EXPECT_EQ(first.size, sizeof(Record));
    EXPECT_EQ(first.source_file, "ClientSetup");
    EXPECT_EQ(first.line, 101);
    EXPECT_EQ(second.address, zeroed);
    EXPECT_EQ(second.source_file, "PoolBlocks");
    EXPECT_EQ(second.line, 202);

    // The block to free is the second argument; the first is the source in one call and null in
    // the other, and both succeed.
    EXPECT_EQ(_kqbc_free_struct(&source, copy, "ClientSetup", 150), 0);
    EXPECT_EQ(kq::TrackedAllocationCount(), baseline_ + 1);
    EXPECT_EQ(kq::TrackedAllocations().back().source_file, "PoolBlocks");  // the leak left is the one listed
    EXPECT_EQ(_kqbc_free_struct(nullptr, zeroed, "PoolBlocks", 250), 0);
    EXPECT_EQ(kq::TrackedAllocationCount(), baseline_);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(TrackedAllocation, DoubleFreeAndForeignPointersAreReportedNotFreed) {
    void* block = _kqbc_init_struct(nullptr, 8, 0, "A", 1);
    ASSERT_EQ(_kqbc_free_struct(nullptr, block, "A", 2), 0);
    // The refusal returns -1 and logs an error with the line of the second call, 3.
    EXPECT_EQ(_kqbc_free_struct(nullptr, block, "A", 3), -1);  // the second free is refused
    int local = 0;
    EXPECT_EQ(_kqbc_free_struct(nullptr, &local, "B", 4), -1);
    EXPECT_EQ(_kqbc_free_struct(nullptr, nullptr, "C", 5), 0);  // null is a no-op
    auto errors = kq::Errors();
    // One error each for the second free and the local variable; freeing null adds none.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].line, 3);
    EXPECT_EQ(errors[1].source_file, "B");
    EXPECT_EQ(kq::TrackedAllocationCount(), baseline_);
}

TEST_F(TrackedAllocation, EmptySizeIsRefused) {
    // A size of zero gives null, logs one error and leaves the count alone.
    EXPECT_EQ(_kqbc_init_struct(nullptr, 0, 0, "Z", 9), nullptr);
    EXPECT_EQ(kq::Errors().size(), 1u);
    EXPECT_EQ(kq::TrackedAllocationCount(), baseline_);
}

TEST_F(TrackedAllocation, ConcurrentAllocationsAreAllTracked) {
    // 1,800 blocks in all, with each thread freeing its own. An update lost between threads would
    // leave the count off the baseline.
    constexpr int kThreads = 6, kEach = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            std::vector<void*> mine;
            for (int i = 0; i < kEach; ++i) mine.push_back(_kqbc_init_struct(nullptr, 16, 0, "T", i));
            for (void* p : mine) _kqbc_free_struct(nullptr, p, "T", 0);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(kq::TrackedAllocationCount(), baseline_);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST(Session, InstanceAndWindowCompatibility) {
    int module_a = 0, module_b = 0;
    kq_setinstance(&module_a);
    // Saves the current instance so that it can be put back after a temporary switch, as a caller
    // would do.
    void* kept = kq_getinstance();
    kq_setinstance(&module_b);
    EXPECT_EQ(kq_getinstance(), &module_b);
    kq_setinstance(kept);
    EXPECT_EQ(kq_getinstance(), &module_a);
    kq_setinstance(nullptr);

    kqsess_setwincompat(1);
    EXPECT_EQ(kqsess_getwincompat(), 1);
    kqsess_setwincompat(0);
    EXPECT_EQ(kqsess_getwincompat(), 0);
}

}  // namespace
