// Copies of the return-record chain: deep copies of the row lists, nothing shared with the live records, every
// row and record freed once, and allocation failures reported without a partly linked copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/ct600/CT600Helper.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"

namespace {

// A live chain of three return records; the second holds two group-relief rows and two overseas trade rows.
class LiveChain {
public:
    LiveChain() {
        for (int i = 0; i < 3; ++i) {
            auto* r = new CT600Struct;
            std::memset(static_cast<void*>(r), 0, sizeof *r);
            r->schedule_d_case_5.total = 100.0 * (i + 1);
            records_.push_back(r);
        }
        records_[0]->next = records_[1];
        records_[1]->next = records_[2];
        CT600Struct* second = records_[1];
        for (double amount : {500.0, 250.0}) {
            auto* row = new CT600GroupReliefSurrenderedRow{};
            row->amount = amount;
            row->next = second->group_relief_surrendered.rows;
            second->group_relief_surrendered.rows = row;
        }
        for (double profit : {-40.0, 75.0}) {
            auto* row = new ScheduleDVTradeRow{};
            row->profit_or_loss = profit;
            row->next = second->schedule_d_case_5.trade;
            second->schedule_d_case_5.trade = row;
        }
    }
    ~LiveChain() {
        for (CT600Struct* r : records_) {
            FreeRows(r->group_relief_surrendered.rows);
            FreeRows(r->schedule_d_case_5.trade);
            delete r;
        }
    }
    template <typename Row>
    static void FreeRows(Row*& head) {
        while (head != nullptr) {
            Row* next = head->next;
            delete head;
            head = next;
        }
    }
    CT600Struct* First() const { return records_[0]; }
    CT600Struct* At(int i) const { return records_[i]; }

private:
    std::vector<CT600Struct*> records_;
};

std::vector<double> Amounts(const CT600GroupReliefSurrenderedRow* row) {
    std::vector<double> out;
    for (; row != nullptr; row = row->next) out.push_back(row->amount);
    return out;
}

int g_allocations = 0;
int g_failAt = 0;
void* FailingAllocator(std::size_t size, const char* file, int line) {
    if (++g_allocations == g_failAt) return nullptr;
    return _kqbc_init_struct(nullptr, size, 0, file, line);
}

TEST(CT600Helper, CopiesEveryRecordInOrderWithListsOfTheirOwn) {
    LiveChain live;
    const std::size_t blocksBefore = kq::TrackedAllocationCount();
    std::vector<CT600Struct*> copies{reinterpret_cast<CT600Struct*>(&live)};  // emptied first
    CopyCT600StructChain(live.First(), copies);
    ASSERT_EQ(copies.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copies[i], live.At(i));
        EXPECT_EQ(copies[i]->schedule_d_case_5.total, 100.0 * (i + 1));
        EXPECT_EQ(copies[i]->next, nullptr);  // nothing leads back into the live chain
    }
    // Empty lists give null heads.
    EXPECT_EQ(copies[0]->group_relief_surrendered.rows, nullptr);
    EXPECT_EQ(copies[2]->schedule_d_case_5.trade, nullptr);
    EXPECT_EQ(copies[0]->investment_relief.rows, nullptr);
    // Three records, two group-relief rows and two trade rows.
    EXPECT_EQ(kq::TrackedAllocationCount() - blocksBefore, 7u);

    // The live rows change and are freed; the copies keep theirs.
    CT600Struct* second = live.At(1);
    EXPECT_NE(copies[1]->group_relief_surrendered.rows, second->group_relief_surrendered.rows);
    second->group_relief_surrendered.rows->amount = 9999;
    LiveChain::FreeRows(second->group_relief_surrendered.rows);
    LiveChain::FreeRows(second->schedule_d_case_5.trade);
    EXPECT_EQ(Amounts(copies[1]->group_relief_surrendered.rows), (std::vector<double>{250.0, 500.0}));
    ASSERT_NE(copies[1]->schedule_d_case_5.trade, nullptr);
    EXPECT_EQ(copies[1]->schedule_d_case_5.trade->profit_or_loss, 75.0);
    EXPECT_EQ(copies[1]->schedule_d_case_5.trade->next->profit_or_loss, -40.0);

    // Freeing gives back every block once: none is left and none is freed twice (the store reports that).
    FreeCT600StructChain(copies);
    EXPECT_EQ(kq::TrackedAllocationCount(), blocksBefore);
    copies.clear();
}

TEST(CT600Helper, AFailedAllocationIsReportedAndTheCopyStaysWhole) {
    struct Case {
        const char* name;
        int failAt;          // the allocation that fails, counted in copy order
        std::size_t records; // records in the copy
        std::vector<double> rows;  // group-relief rows of the second record's copy
    };
    // Order of allocations: record 1; record 2, its two group-relief rows, its two trade rows; record 3.
    const Case cases[] = {
        {"the first record", 1, 2, {250.0, 500.0}},
        {"the first row of a list", 3, 3, {500.0}},
        {"the last row of a list", 4, 3, {250.0}},
        {"the last record", 7, 2, {250.0, 500.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveChain live;
        kq::ClearErrors();
        g_allocations = 0;
        g_failAt = c.failAt;
        ct600helper::SetAllocatorForTesting(&FailingAllocator);
        std::vector<CT600Struct*> copies;
        CopyCT600StructChain(live.First(), copies);
        ct600helper::SetAllocatorForTesting(nullptr);
        ASSERT_EQ(copies.size(), c.records);
        const std::vector<kq::ErrorReport> errors = kq::Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].code, 9001);
        EXPECT_EQ(errors[0].sub_code, 283);
        EXPECT_EQ(errors[0].source_file, "CT600Helper");
        const CT600Struct* second = nullptr;
        for (const CT600Struct* copy : copies)
            if (copy->schedule_d_case_5.total == 200.0) second = copy;
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(Amounts(second->group_relief_surrendered.rows), c.rows);
        const std::size_t before = kq::TrackedAllocationCount();
        FreeCT600StructChain(copies);
        EXPECT_LT(kq::TrackedAllocationCount(), before);
    }
}

}  // namespace
