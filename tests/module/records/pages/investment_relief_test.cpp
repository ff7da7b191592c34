// CT600G investment relief rows: stored rows numbered by the master sequence, read back in order with their total,
// a list rebuilt afresh on each real read.
#include "issue_pages_fixture.h"

#include <cstring>
#include <new>

#include "bustax/paths.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/btrieve.h"

namespace {

// Rows are built by hand, linked into the return's own block and then stored and read through that
// same block.
class InvestmentReliefRows : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running without this file.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    }
    // The braces zero the row, so copying at most one character less than the array leaves the
    // text terminated. The row is handed over unlinked and unnumbered, and the tests never delete
    // it.
    static InvestmentReliefRow* NewRow(const char* name, double relief, const char* cvu) {
        auto* row = new InvestmentReliefRow{};
        std::strncpy(row->company_name, name, sizeof row->company_name - 1);
        std::strncpy(row->cvu_reference, cvu, sizeof row->cvu_reference - 1);
        row->shares = 10;
        row->investment_relief = relief;
        return row;
    }
    static int Count(const InvestmentReliefRow* row) {
        int n = 0;
        for (; row != nullptr; row = row->next) ++n;
        return n;
    }
};

TEST_F(InvestmentReliefRows, RowsStoredAreReadBackWithTheirTotal) {
    LoadCTAPs(Day(2012, 1, 1), Day(2012, 12, 31), {1.0});
    // A reference, not a copy: the store and the reads work on this block by the code 6, so their
    // effects show here.
    CT600InvestmentRelief& block = Return(6).investment_relief;
    block.rows = NewRow("First Ltd", 100.50, "CVU1");
    block.rows->next = NewRow("Second Ltd", 200.25, "CVU2");
    block.total = 300.75;
    ASSERT_TRUE(WriteInvestmentRelief(6));
    EXPECT_EQ(block.loaded, 0) << "a store sends the next read to the file";
    // The rows were built with number 0; the store gives each its own.
    EXPECT_NE(block.rows->row_number, 0u);
    EXPECT_NE(block.rows->row_number, block.rows->next->row_number);

    // Not forced, but the store has reset loaded, so this read goes to the file.
    ASSERT_EQ(ReadInvestmentRelief(6, false), 1);
    ASSERT_EQ(Count(block.rows), 2);
    EXPECT_STREQ(block.rows->company_name, "First Ltd");
    EXPECT_STREQ(block.rows->next->cvu_reference, "CVU2");
    EXPECT_EQ(block.rows->shares, 10);
    EXPECT_DOUBLE_EQ(block.total, 300.75);
    EXPECT_EQ(block.has_data, 1);
    // A forced read rebuilds the list: the same rows, not twice over.
    ASSERT_EQ(ReadInvestmentRelief(6, true), 1);
    EXPECT_EQ(Count(block.rows), 2);
    // Rows added twice over would give 601.50.
    EXPECT_DOUBLE_EQ(block.total, 300.75);
}

TEST_F(InvestmentReliefRows, NoRowsReadAsAnEmptyListAndAZeroTotalStoresNoHeader) {
    LoadCTAPs(Day(2012, 1, 1), Day(2012, 12, 31), {1.0});
    // Finding no rows still counts as a successful read: loaded becomes 1 while has_data stays 0.
    ASSERT_EQ(ReadInvestmentRelief(6, true), 1);
    CT600InvestmentRelief& block = Return(6).investment_relief;
    EXPECT_EQ(block.rows, nullptr);
    EXPECT_EQ(block.has_data, 0);
    EXPECT_EQ(block.loaded, 1);
    // The store succeeds although it leaves no header, so the header has to be looked for
    // separately.
    ASSERT_TRUE(WriteInvestmentRelief(6));
    double total = -1;
    const FAC_ROW header[] = {{6307, 8, kFacNumber, &total}, {}};
    EXPECT_FALSE(Get(kInvestmentReliefHeaderType, 6, header));
}

}  // namespace
