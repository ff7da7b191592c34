// The Schedule D case V total of the computation and the overseas income heading test, both over the lists as
// stored in the page data table.
#include "steps_fixture.h"

#include <cstdio>

#include "computation/CorporationTaxComputation.h"
#include "records/pages/schedules/ScheduleDV.h"

namespace {

// Builds the four lists of a CTAP's case V block in memory, then either stores them and drops the
// memory copy, or marks them as loaded. The first way makes the code under test read the file, the
// second makes it use the rows in memory.
class ScheduleDCaseVStepTest : public StepsFixture {
protected:
    // The CTAP must have a return record, as the pointer is used unchecked.
    static CT600ScheduleDV& Block(std::int32_t code) { return GetCT600StructForCTAP(code)->schedule_d_case_5; }

    // Walks to the end by the address of each link, so an empty list needs no special case. Rows
    // keep the order of the calls, whatever their number, and start zeroed. The list owns the new
    // row until FreeScheduleDVRows releases it.
    template <class Row>
    static Row* Append(Row*& head, const char* description, std::uint32_t number) {
        Row** link = &head;
        while (*link != nullptr) link = &(*link)->next;
        *link = new Row{};
        // Cuts a description that is too long and still ends it with a null.
        std::snprintf((*link)->description, sizeof(*link)->description, "%s", description);
        (*link)->row_number = number;
        return *link;
    }
    static void Trade(std::int32_t code, std::uint32_t number, double amount, double bf) {
        auto* row = Append(Block(code).trade, "Trade", number);
        row->profit_or_loss = amount;
        row->loss_brought_forward = bf;
    }
    static void Property(std::int32_t code, std::uint32_t number, double amount, double bf) {
        auto* row = Append(Block(code).overseas_property, "Property", number);
        row->profit_or_loss = amount;
        row->loss_brought_forward = bf;
    }
    static void Dividend(std::int32_t code, std::uint32_t number, double net, double withheld, double underlying) {
        auto* row = Append(Block(code).dividends, "Dividend", number);
        row->net_dividend = net;
        row->withholding_tax = withheld;
        row->underlying_tax = underlying;
    }
    static void Interest(std::int32_t code, std::uint32_t number, double received, double withheld) {
        auto* row = Append(Block(code).interest_and_patents, "Interest", number);
        row->amount_received = received;
        row->withholding_tax = withheld;
    }
    // Stores the CTAP's lists and drops them from its return record: what follows reads the file.
    static void StoreAndForget(std::int32_t code) {
        // Storing has to come before the freeing, and a failed write returns from this helper at
        // once, leaving the rows in memory.
        ASSERT_EQ(WriteScheduleDVAll(code, 0), 1);
        FreeScheduleDVRows(&Block(code));
    }
};

// Trade rows run on in order with a floor at each step: 100 - 300 gives 0, then 500 is added.
// Netting all rows at once would give only 300. Dividends and interest count gross, with their
// taxes added: 10 + 2 + 3 = 15 and 7 + 1 = 8.
TEST_F(ScheduleDCaseVStepTest, TheTotalComesFromTheStoredLists) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Trade(6, 1, 100, 300);  // floors at 0 ...
    Trade(6, 2, 500, 0);    // ... before this row adds 500
    Dividend(6, 1, 10, 2, 3);
    Interest(6, 1, 7, 1);
    // The floor applies to each property row, so the 50 of unused loss does not reduce the next
    // row's 200.
    Property(6, 1, 100, 150);  // adds nothing
    Property(6, 2, 300, 100);  // adds 200
    StoreAndForget(6);
    // A value the lists cannot give, so a total left unwritten would be noticed.
    Block(6).total = -1;

    DoScheduleDCaseVTotal(6);
    EXPECT_DOUBLE_EQ(Block(6).total, 500 + 15 + 8 + 200);
    EXPECT_EQ(Block(6).trade_loaded, 1);
    EXPECT_EQ(Block(6).overseas_property_loaded, 1);
}

// The second CTAP gets 1,000 - 400 = 600, although the two rows have different numbers. The first
// CTAP's own total floors at 0.
TEST_F(ScheduleDCaseVStepTest, ASecondCTAPsTotalTakesTheLossCarriedFromTheFirst) {
    LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    Trade(6, 1, -400, 0);  // carries 400
    Trade(7, 2, 1000, 0);
    StoreAndForget(6);
    StoreAndForget(7);

    g_ComputeCTAPCode = 6;  // the CTAP the pages show does not choose the CTAP totalled
    DoScheduleDCaseVTotal(7);
    EXPECT_DOUBLE_EQ(Block(7).total, 600);
    g_ComputeCTAPCode = 7;
    DoScheduleDCaseVTotal(6);
    EXPECT_DOUBLE_EQ(Block(6).total, 0);
    EXPECT_EQ(g_ComputeCTAPCode, 7);
}

TEST_F(ScheduleDCaseVStepTest, NoListsGiveATotalOfZero) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    // A stale total must be overwritten with 0 even when there are no rows to add.
    Block(6).total = 55;
    g_ComputeCTAPCode = 0;
    DoScheduleDCaseVTotal(0);  // a code of no CTAP is taken as the first CTAP's
    EXPECT_EQ(g_ComputeCTAPCode, 0);
    EXPECT_DOUBLE_EQ(Block(6).total, 0);
}

TEST_F(ScheduleDCaseVStepTest, TheHeadingIsPrintedForStoredRowsWithFigures) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    g_ComputeCTAPCode = 6;
    EXPECT_EQ(CheckSchDVHeadingPrint(), 0) << "no rows";

    // A loss counts as a figure, so a negative amount is enough to print the heading.
    Property(6, 1, -5, 0);
    StoreAndForget(6);
    g_ComputeCTAPCode = 0;
    EXPECT_EQ(CheckSchDVHeadingPrint(), 1) << "read from the file";
    // Called without a code, the check moves an unset CTAP to the first one and leaves it there;
    // called with a code, it leaves the global alone, as the next test shows.
    EXPECT_EQ(g_ComputeCTAPCode, 6);
}

// The heading of a CTAP named by its code comes from that CTAP's lists, whatever CTAP the pages show.
TEST_F(ScheduleDCaseVStepTest, TheHeadingOfANamedCTAPIsThatCTAPs) {
    LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    Interest(7, 1, 80, 0);
    StoreAndForget(7);
    // Runs with no CTAP shown, the other CTAP shown and the named CTAP shown; the answers must be
    // the same each time.
    for (const std::int32_t pages : {0, 6, 7}) {
        SCOPED_TRACE(pages);
        g_ComputeCTAPCode = pages;
        EXPECT_EQ(CheckSchDVHeadingPrint(7), 1);
        EXPECT_EQ(CheckSchDVHeadingPrint(6), 0);
        EXPECT_EQ(CheckSchDVHeadingPrint(0), 0);  // a code of no CTAP is the first CTAP's
        EXPECT_EQ(g_ComputeCTAPCode, pages);
    }
}

TEST_F(ScheduleDCaseVStepTest, WhichRowsPrintTheHeading) {
    LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and call only
        // static helpers.
        void (*add)();
        int expected;
    };
    // Any one figure is enough for most rows, but withholding tax alone does not count for
    // interest, while underlying tax alone does for a dividend. The last case shows that empty
    // rows do not end the search.
    const Case cases[] = {
        {"trade row without figures", [] { Trade(6, 1, 0, 0); }, 0},
        {"trade profit", [] { Trade(6, 1, 12, 0); }, 1},
        {"trade loss brought forward only", [] { Trade(6, 1, 0, 30); }, 1},
        {"dividend without figures", [] { Dividend(6, 1, 0, 0, 0); }, 0},
        {"dividend underlying tax only", [] { Dividend(6, 1, 0, 0, 4); }, 1},
        {"interest withholding tax only", [] { Interest(6, 1, 0, 6); }, 0},
        {"interest received", [] { Interest(6, 1, 80, 0); }, 1},
        {"property without figures", [] { Property(6, 1, 0, 0); }, 0},
        {"property loss brought forward only", [] { Property(6, 1, 0, 9); }, 1},
        {"empty rows before one with figures",
         [] {
             Trade(6, 1, 0, 0);
             Dividend(6, 1, 0, 0, 0);
             Property(6, 1, 3, 0);
         },
         1},
    };
    for (const Case& c : cases) {
        // Drops the rows of the case before, which would otherwise still print the heading.
        FreeScheduleDVRows(&Block(6));
        c.add();
        CT600ScheduleDV& b = Block(6);
        // Marks all four lists as loaded so that the check takes the rows just added instead of
        // reading stored ones.
        b.trade_loaded = b.dividends_loaded = b.interest_and_patents_loaded = b.overseas_property_loaded = 1;
        g_ComputeCTAPCode = 6;
        EXPECT_EQ(CheckSchDVHeadingPrint(), c.expected) << c.what;
    }
}

}  // namespace
