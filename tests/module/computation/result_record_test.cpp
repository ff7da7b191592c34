/*
 * Checks the life of a computation result record, which owns four separately allocated blocks. The
 * tests allocate, copy and free records, and compare the tracked allocation count before and after
 * to catch leaks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "records/computation/ResultRecord.h"
#include "recordstore/kqhelpers.h"

namespace {

TEST(ResultRecord, ANewRecordIsClearedWithItsFourBlocks) {
    const std::size_t before = kq::TrackedAllocationCount();
    ctap_datastruct* r = AllocateResultRecord();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(ResultRecordHasBlocks(r));
    // Five allocations: the record itself and its four blocks.
    EXPECT_EQ(kq::TrackedAllocationCount(), before + 5);
    EXPECT_EQ(r->computed, 0u);
    EXPECT_EQ(r->next, nullptr);
    EXPECT_DOUBLE_EQ(r->pcct, 0.0);
    EXPECT_EQ(r->fy_slices[1].days, 0u);
    EXPECT_DOUBLE_EQ(r->special_pool->wdvcf, 0.0);
    FreeResultRecord(r);
    EXPECT_EQ(kq::TrackedAllocationCount(), before);
}

// The source sits second in a chain, so its previous link is set and the copy has to clear it.
// Block pointers must differ while their contents match, or freeing the copy would free the
// source's blocks too.
TEST(ResultRecord, ACopyIsDeepWithLinksCleared) {
    ctap_datastruct* a = AllocateResultRecord();
    ctap_datastruct* b = AllocateResultRecord();
    a->next = b;
    b->previous = a;
    b->pcct = 1234.5;
    b->ctap_no = 2;
    b->fy_slices[1].fii = 10;
    b->general_pool->wdvcf = 99;
    b->motor_pool->mergeassets = 1;
    b->special_pool->fromLLP = 7;

    ctap_datastruct* c = CopyResultRecord(b);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->previous, nullptr);
    EXPECT_DOUBLE_EQ(c->pcct, 1234.5);
    EXPECT_EQ(c->ctap_no, 2u);
    EXPECT_NE(c->fy_slices, b->fy_slices);
    EXPECT_DOUBLE_EQ(c->fy_slices[1].fii, 10);
    EXPECT_NE(c->general_pool, b->general_pool);
    EXPECT_DOUBLE_EQ(c->general_pool->wdvcf, 99);
    EXPECT_EQ(c->motor_pool->mergeassets, 1);
    EXPECT_DOUBLE_EQ(c->special_pool->fromLLP, 7);
    FreeResultRecord(c);

    // Frees b along with a and sets the caller's pointer to null; c was never linked in, so it is
    // freed on its own.
    FreeResultChain(a);
    EXPECT_EQ(a, nullptr);
}

TEST(ResultRecord, ACopyIsWholeOrNothing) {
    ctap_datastruct* r = AllocateResultRecord();
    // Kept so that the block can be put back before the record is freed; otherwise it would leak.
    ap_data* pool = r->motor_pool;
    r->motor_pool = nullptr;  // a record that lost a block
    const std::size_t before = kq::TrackedAllocationCount();
    EXPECT_EQ(CopyResultRecord(r), nullptr);
    EXPECT_EQ(kq::TrackedAllocationCount(), before);  // nothing half-made left behind
    EXPECT_EQ(CopyResultRecord(nullptr), nullptr);
    r->motor_pool = pool;
    FreeResultRecord(r);
}

}  // namespace
