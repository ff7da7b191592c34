// The Schedule D case V lists: rows stored one record each under their numbers and read back in number order, the
// derived figures, the loss brought forward from the previous CTAP, the empty-row rule, row deletion, the numbering
// from the master sequence file and the work lists.
#include "pages_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "records/pages/schedules/ScheduleDV.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "../../../recordstore/read_only_handle.h"

namespace {

// The Add helpers only extend the lists held in memory under a CTAP's block. Nothing reaches the
// file until one of the WriteScheduleDV functions runs, so a test that checks storage has to
// write, drop the rows with Forget and read again.
class ScheduleDVTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        // A failed ASSERT here makes GoogleTest skip the test body, while TearDown still runs.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    }
    // The work lists are globals, so one left set would carry over into the next test. They go
    // before the base tear-down because a work list can be the very list a CTAP block points to,
    // and releasing it then also clears that block's pointer and loaded flag.
    void TearDown() override {
        FreeScheduleDVTradeWorkList();
        FreeScheduleDVDividendWorkList();
        FreeScheduleDVInterestWorkList();
        FreeScheduleDVOverseasWorkList();
        PagesFixture::TearDown();
    }

    static CT600ScheduleDV& Block(std::int32_t code) { return GetCT600StructForCTAP(code)->schedule_d_case_5; }

    // Row number 0 marks a row that has not been numbered yet: the writer gives it the next number
    // of its type. A number passed in is kept, as 9 and 7 are in the first test. Overseas property
    // rows use the same row type.
    static ScheduleDVTradeRow* NewTrade(const char* description, double amount, double bf, std::uint32_t number = 0) {
        // The braces zero the members, so next is null, which Append relies on to find the end of
        // a list.
        auto* row = new ScheduleDVTradeRow{};
        // The size limit cuts a description that is too long and still leaves it terminated.
        std::snprintf(row->description, sizeof row->description, "%s", description);
        row->profit_or_loss = amount;
        row->loss_brought_forward = bf;
        row->row_number = number;
        return row;
    }
    // Takes the head by reference and walks the links rather than the rows, so an empty list needs
    // no case of its own: the link written is then the head pointer in the CTAP's block. The list
    // owns the row afterwards.
    template <class Row>
    static void Append(Row*& head, Row* row) {
        Row** link = &head;
        while (*link != nullptr) link = &(*link)->next;
        *link = row;
    }
    static void AddTrade(std::int32_t code, const char* description, double amount, double bf,
                         std::uint32_t number = 0) {
        Append(Block(code).trade, NewTrade(description, amount, bf, number));
    }
    static void AddProperty(std::int32_t code, const char* description, double amount, double bf) {
        Append(Block(code).overseas_property, NewTrade(description, amount, bf));
    }
    // The total is not set here. It is expected after a read as the sum of the three amounts: 100
    // net, 15 withheld and 5 underlying give 120.
    static void AddDividend(std::int32_t code, const char* description, double net, double withheld,
                            double underlying) {
        auto* row = new ScheduleDVDividendRow{};
        std::snprintf(row->description, sizeof row->description, "%s", description);
        row->net_dividend = net;
        row->withholding_tax = withheld;
        row->underlying_tax = underlying;
        Append(Block(code).dividends, row);
    }
    // As with dividends the total is left to the reader: 80 received and 20 withheld give 100.
    static void AddInterest(std::int32_t code, const char* description, double received, double withheld) {
        auto* row = new ScheduleDVInterestRow{};
        std::snprintf(row->description, sizeof row->description, "%s", description);
        row->amount_received = received;
        row->withholding_tax = withheld;
        Append(Block(code).interest_and_patents, row);
    }

    // Drops what the return record holds, so that the next read goes to the file.
    static void Forget(std::int32_t code) { FreeScheduleDVRows(&Block(code)); }

    // Copies the text out in list order, so the result stays valid after the rows are freed. A
    // null list gives an empty vector.
    static std::vector<std::string> Descriptions(const ScheduleDVTradeRow* row) {
        std::vector<std::string> out;
        for (; row != nullptr; row = row->next) out.emplace_back(row->description);
        return out;
    }
    static std::vector<std::uint32_t> Numbers(const ScheduleDVTradeRow* row) {
        std::vector<std::uint32_t> out;
        for (; row != nullptr; row = row->next) out.push_back(row->row_number);
        return out;
    }

    // Is a record of the type stored for the CTAP under the row number.
    static bool Stored(std::uint16_t type, std::int32_t code, std::uint32_t number) {
        // A field list holding just the empty end entry asks for no fields, so the read serves
        // only for its status.
        static const FAC_ROW none[] = {{}};
        // Only kBsOk counts as stored; every other status answers false.
        return ReadPageRecord(type, code, number, none, "test") == kBsOk;
    }
};

TEST_F(ScheduleDVTest, RowsAreNumberedStoredAndReadBackInNumberOrder) {
    LoadOneCTAP();
    AddTrade(6, "Alpha", 100, 0);
    AddTrade(6, "Beta", -25, 0);
    AddTrade(6, "Gamma", 10, 5);
    // Period 0 means the current period and works on the rows in the return record. The writer
    // puts the numbers it assigns into those same rows, which is why they can be checked without a
    // read.
    ASSERT_TRUE(WriteScheduleDVTrade(6, 0));
    EXPECT_EQ(Numbers(Block(6).trade), (std::vector<std::uint32_t>{1, 2, 3})) << "numbers from sequence 3050";
    // A successful write clears the loaded flag, so the next read goes to the file even if it is
    // not forced.
    EXPECT_EQ(Block(6).trade_loaded, 0);

    // Rows keyed out of order come back in number order.
    AddTrade(6, "Delta", 1, 0, 9);
    AddTrade(6, "Epsilon", 2, 0, 7);
    // The first three rows already carry 1, 2 and 3 and are stored again under those numbers, so
    // the second write adds no copies of them.
    ASSERT_TRUE(WriteScheduleDVTrade(6, 0));
    Forget(6);
    ReadScheduleDVTrade(6, 0);
    const ScheduleDVTradeRow* rows = Block(6).trade;
    EXPECT_EQ(Block(6).trade_loaded, 1);
    EXPECT_EQ(Descriptions(rows), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Epsilon", "Delta"}));
    EXPECT_EQ(Numbers(rows), (std::vector<std::uint32_t>{1, 2, 3, 7, 9}));
    ASSERT_NE(rows, nullptr);
    // The loss carried forward is the loss brought forward less the profit, stopping at zero:
    // Alpha 0 - 100 gives 0, Beta 0 + 25 gives 25, Gamma 5 - 10 gives 0.
    EXPECT_DOUBLE_EQ(rows->loss_carried_forward, 0);
    EXPECT_DOUBLE_EQ(rows->next->profit_or_loss, -25);
    EXPECT_DOUBLE_EQ(rows->next->loss_carried_forward, 25) << "a loss with nothing brought forward is carried";
    EXPECT_DOUBLE_EQ(rows->next->next->loss_brought_forward, 5);
    EXPECT_DOUBLE_EQ(rows->next->next->loss_carried_forward, 0);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(ScheduleDVTest, EachListHasItsOwnRecordTypeAndNumbers) {
    LoadOneCTAP();
    AddTrade(6, "Trade", 10, 0);
    AddDividend(6, "Dividend", 100, 15, 5);
    AddInterest(6, "Interest", 80, 20);
    AddProperty(6, "Villa", 40, 0);
    AddProperty(6, "Flat", 60, 0);
    EXPECT_EQ(WriteScheduleDVAll(6, 0), 1);
    EXPECT_EQ(Block(6).dividends->row_number, 1u);
    EXPECT_EQ(Block(6).interest_and_patents->row_number, 1u);
    EXPECT_EQ(Numbers(Block(6).overseas_property), (std::vector<std::uint32_t>{1, 2}));
    // The record types are 203 for trade, 204 for dividends, 205 for interest and patents and 206
    // for overseas property. Each has its own sequence, so every list starts at 1.
    for (std::uint16_t type : {203, 204, 205, 206}) EXPECT_TRUE(Stored(type, 6, 1)) << type;
    EXPECT_TRUE(Stored(206, 6, 2));
    // The second property row took number 2 of type 206 only; the trade list has one row and so no
    // record 2.
    EXPECT_FALSE(Stored(203, 6, 2));

    Forget(6);
    EXPECT_EQ(ReadScheduleDVAll(6, false), 1);
    const CT600ScheduleDV& b = Block(6);
    EXPECT_EQ(Descriptions(b.trade), (std::vector<std::string>{"Trade"}));
    EXPECT_EQ(Descriptions(b.overseas_property), (std::vector<std::string>{"Villa", "Flat"}));
    ASSERT_NE(b.dividends, nullptr);
    EXPECT_STREQ(b.dividends->description, "Dividend");
    EXPECT_DOUBLE_EQ(b.dividends->total_assessable, 120);
    EXPECT_EQ(b.dividends->next, nullptr);
    ASSERT_NE(b.interest_and_patents, nullptr);
    EXPECT_DOUBLE_EQ(b.interest_and_patents->withholding_tax, 20);
    EXPECT_DOUBLE_EQ(b.interest_and_patents->total_assessable, 100);
    EXPECT_EQ(b.interest_and_patents->next, nullptr);
    // Trade 10, dividend 120, interest 100, property 40 and 60.
    EXPECT_DOUBLE_EQ(SumScheduleDVIncome(6), 330);
}

TEST_F(ScheduleDVTest, RowsOfAnotherCTAPOrPeriodAreNotMixedIn) {
    LoadTwoCTAPs();
    AddTrade(6, "First A", 1, 0);
    AddTrade(6, "First B", 2, 0);
    AddDividend(6, "First dividend", 3, 0, 0);
    AddTrade(7, "Second A", 4, 0);
    AddDividend(7, "Second dividend", 5, 0, 0);
    ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
    ASSERT_EQ(WriteScheduleDVAll(7, 0), 1);
    const std::uint32_t otherPeriod = g_CTaxCurrency.period_id + 1;
    // For a period other than the current one the rows come from the work list. The block of CTAP
    // 6 still holds First A and First B at this point, and the read of the other period below
    // shows that they were not written there.
    g_ScheduleDVTradeWorkList = NewTrade("Other period", 9, 0);
    ASSERT_TRUE(WriteScheduleDVTrade(6, otherPeriod));
    FreeScheduleDVTradeWorkList();

    Forget(6);
    Forget(7);
    ReadScheduleDVAll(6, false);
    ReadScheduleDVAll(7, false);
    EXPECT_EQ(Descriptions(Block(6).trade), (std::vector<std::string>{"First A", "First B"}));
    EXPECT_EQ(Descriptions(Block(7).trade), (std::vector<std::string>{"Second A"}));
    ASSERT_NE(Block(6).dividends, nullptr);
    EXPECT_STREQ(Block(6).dividends->description, "First dividend");
    EXPECT_EQ(Block(6).dividends->next, nullptr);
    ASSERT_NE(Block(7).dividends, nullptr);
    EXPECT_STREQ(Block(7).dividends->description, "Second dividend");
    EXPECT_EQ(Block(7).dividends->next, nullptr);

    // An explicit period gives the caller a list of its own and leaves the return record alone.
    ScheduleDVTradeRow* other = ReadScheduleDVTrade(6, otherPeriod);
    EXPECT_EQ(Descriptions(other), (std::vector<std::string>{"Other period"}));
    // A list read for an explicit period belongs to the caller, who has to free it.
    FreeScheduleDVTradeRows(other);
    EXPECT_EQ(Descriptions(Block(6).trade), (std::vector<std::string>{"First A", "First B"}));
    // No stored rows gives a null list.
    EXPECT_EQ(ReadScheduleDVTrade(7, otherPeriod), nullptr);
}

TEST_F(ScheduleDVTest, EmptiedRowsAreDeletedAndEmptyNewRowsNeverStored) {
    LoadOneCTAP();
    AddTrade(6, "Alpha", 100, 0);
    AddTrade(6, "Beta", 50, 0);
    AddDividend(6, "Dividend", 10, 0, 0);
    ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
    ASSERT_TRUE(Stored(203, 6, 1));
    ASSERT_TRUE(Stored(203, 6, 2));
    ASSERT_TRUE(Stored(204, 6, 1));

    // These rows keep their numbers 1 and 2, so the writer knows which records to delete once
    // description and amounts are empty.
    for (ScheduleDVTradeRow* row = Block(6).trade; row != nullptr; row = row->next) {
        std::memset(row->description, 0, sizeof row->description);
        row->profit_or_loss = 0;
    }
    std::strcpy(Block(6).dividends->description, "   ");  // blanks count as empty
    Block(6).dividends->net_dividend = 0;
    AddTrade(6, "", 0, 0);  // a new row left empty
    ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
    EXPECT_FALSE(Stored(203, 6, 1));
    EXPECT_FALSE(Stored(203, 6, 2));
    EXPECT_FALSE(Stored(204, 6, 1));
    EXPECT_EQ(Block(6).trade->next->next->row_number, 0u) << "an empty new row takes no number";
    // With 1 and 2 handed out, 3 is the number the empty row would have been stored under.
    EXPECT_FALSE(Stored(203, 6, 3));

    // No Forget is needed, because the write cleared the loaded flags. The emptied rows stay in
    // memory after the write and go with this read.
    ReadScheduleDVAll(6, false);
    EXPECT_EQ(Block(6).trade, nullptr);
    EXPECT_EQ(Block(6).dividends, nullptr);
    // An empty list still counts as loaded.
    EXPECT_EQ(Block(6).trade_loaded, 1);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(ScheduleDVTest, DeletingARowTakesOnlyThatRowOfThePagesCTAP) {
    LoadTwoCTAPs();
    AddProperty(6, "Villa", 10, 0);
    AddProperty(6, "Flat", 20, 0);
    AddProperty(7, "Chalet", 30, 0);
    ASSERT_TRUE(WriteScheduleDVOverseasProperty(6, 0));
    ASSERT_TRUE(WriteScheduleDVOverseasProperty(7, 0));
    // The sequence of a type runs on across CTAPs: Villa is 1, Flat is 2, and the first row of the
    // second CTAP is 3.
    const std::uint32_t chalet = Block(7).overseas_property->row_number;
    ASSERT_EQ(chalet, 3u);

    // DeleteScheduleDVRow takes no CTAP argument and works on the current one, so this has to be
    // set before the calls below.
    g_CurrentCTAPCode = 6;
    EXPECT_TRUE(DeleteScheduleDVRow(206, 1));
    // True means that no such row of this CTAP remains, so a row that was not there to delete
    // answers true as well.
    EXPECT_TRUE(DeleteScheduleDVRow(206, 3));   // another CTAP's number: not this CTAP's row
    EXPECT_TRUE(DeleteScheduleDVRow(206, 42));  // never stored
    EXPECT_TRUE(DeleteScheduleDVRow(203, 2));   // another list
    EXPECT_FALSE(Stored(206, 6, 1));
    EXPECT_TRUE(Stored(206, 6, 2));
    EXPECT_TRUE(Stored(206, 7, chalet));
    EXPECT_TRUE(kq::Errors().empty());
}

// Through a page table that may only be read, the writers answer that rows were not stored, every row is still
// tried, and the lists keep their loaded flags (what they hold was not stored); the rows stored before stay.
TEST_F(ScheduleDVTest, RowsTheTableRefusesAreAnsweredAndTheListsStayLoaded) {
    LoadOneCTAP();
    AddTrade(6, "Alpha", 100, 0);
    AddDividend(6, "Dividend", 10, 0, 0);
    ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
    // This read sets the loaded flags that the write above cleared; the checks after the refusal
    // need them at 1 to show that a refused write leaves them alone.
    ReadScheduleDVAll(6, false);
    ASSERT_NE(Block(6).trade, nullptr);
    // Memory now holds 200 and the file 100, so a later read shows which of the two was stored.
    Block(6).trade->profit_or_loss = 200;
    AddInterest(6, "Interest", 5, 0);  // a new row: numbered, then refused
    g_CurrentCTAPCode = 6;
    {
        ReadOnlyHandle readOnly(dvar1350_fcb, GetDBPath(), owner);
        EXPECT_EQ(WriteScheduleDVAll(6, 0), 0);
        EXPECT_FALSE(WriteScheduleDVTrade(6, 0));
        EXPECT_FALSE(WriteScheduleDVDividend(6));
        EXPECT_FALSE(WriteScheduleDVInterestAndPatents(6));
        EXPECT_TRUE(WriteScheduleDVOverseasProperty(6, 0)) << "no rows: nothing to refuse";
        EXPECT_FALSE(DeleteScheduleDVRow(203, 1));
        EXPECT_TRUE(DeleteScheduleDVRow(203, 42)) << "never stored: nothing to delete";
    }
    EXPECT_EQ(Block(6).trade_loaded, 1);
    EXPECT_EQ(Block(6).dividends_loaded, 1);
    EXPECT_EQ(Block(6).interest_and_patents_loaded, 1);
    // The number assigned before the refusal stays in the row, and the later write stores the row
    // under it instead of taking a new one.
    EXPECT_EQ(Block(6).interest_and_patents->row_number, 1u);
    EXPECT_FALSE(Stored(205, 6, 1));
    // Naming the current period outright returns a separate list from the file. Reading with
    // period 0 would not do, since the list is flagged as loaded and holds the unsaved 200.
    ScheduleDVTradeRow* stored = ReadScheduleDVTrade(6, g_CTaxCurrency.period_id);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->profit_or_loss, 100) << "the stored row is as it was";
    FreeScheduleDVTradeRows(stored);
    EXPECT_FALSE(kq::Errors().empty()) << "the refusals are reported";
    // Cleared so that the last check sees only errors from the write that should succeed.
    kq::ClearErrors();

    // With the table writable again the same lists are stored.
    ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
    EXPECT_EQ(Block(6).trade_loaded, 0);
    EXPECT_TRUE(Stored(205, 6, 1));
    stored = ReadScheduleDVTrade(6, g_CTaxCurrency.period_id);
    ASSERT_NE(stored, nullptr);
    EXPECT_DOUBLE_EQ(stored->profit_or_loss, 200);
    FreeScheduleDVTradeRows(stored);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(ScheduleDVTest, ASecondCTAPRowWithNothingBroughtForwardTakesThePreviousCTAPsLossCarried) {
    LoadTwoCTAPs();
    // The case differs from the second CTAP's "Alpha" on purpose: rows are matched on description
    // without regard to case.
    AddTrade(6, "ALPHA", 30, 100);   // carries 70
    AddTrade(6, "Beta", -20, 0);     // carries 20
    AddProperty(6, "Villa", -15, 0);  // carries 15
    AddTrade(7, "Alpha", 40, 0);
    AddTrade(7, "Beta", 5, 8);       // its own figure stays
    AddTrade(7, "Gamma", 5, 0);      // no match
    AddProperty(7, "villa", 10, 0);
    ASSERT_EQ(WriteScheduleDVAll(6, 0), 1);
    ASSERT_EQ(WriteScheduleDVAll(7, 0), 1);
    Forget(6);
    Forget(7);

    ReadScheduleDVAll(7, false);
    const ScheduleDVTradeRow* alpha = Block(7).trade;
    ASSERT_EQ(Descriptions(alpha), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    // Alpha takes the 70 left from 100 - 30 in the first CTAP, and its own profit of 40 brings
    // that down to 30.
    EXPECT_DOUBLE_EQ(alpha->loss_brought_forward, 70);
    EXPECT_DOUBLE_EQ(alpha->loss_carried_forward, 30);
    EXPECT_DOUBLE_EQ(alpha->next->loss_brought_forward, 8);
    // Beta keeps its own 8, not the 20 carried by the first CTAP, and 8 - 5 leaves 3.
    EXPECT_DOUBLE_EQ(alpha->next->loss_carried_forward, 3);
    EXPECT_DOUBLE_EQ(alpha->next->next->loss_brought_forward, 0);
    EXPECT_DOUBLE_EQ(alpha->next->next->loss_carried_forward, 0);
    ASSERT_NE(Block(7).overseas_property, nullptr);
    EXPECT_DOUBLE_EQ(Block(7).overseas_property->loss_brought_forward, 15);
    EXPECT_DOUBLE_EQ(Block(7).overseas_property->loss_carried_forward, 5);

    // The first CTAP looks nothing up: its rows keep what they store.
    ReadScheduleDVAll(6, false);
    EXPECT_DOUBLE_EQ(Block(6).trade->loss_brought_forward, 100);
    EXPECT_DOUBLE_EQ(Block(6).trade->next->loss_brought_forward, 0);
    // The code passed is that of the CTAP whose rows are searched, here the earlier one itself. No
    // match gives 0.
    EXPECT_DOUBLE_EQ(FindPreviousCTAPCarriedForward(6, "beta", 203, 0), 20);
    EXPECT_DOUBLE_EQ(FindPreviousCTAPCarriedForward(6, "Villa", 203, 0), 0) << "only rows of the type asked";
    EXPECT_DOUBLE_EQ(FindPreviousCTAPCarriedForward(6, "Villa", 206, 0), 15);
}

TEST_F(ScheduleDVTest, ALoadedListIsNotReadAgainUntilAWriteOrAForcedRead) {
    LoadOneCTAP();
    AddDividend(6, "Dividend", 10, 0, 0);
    ASSERT_TRUE(WriteScheduleDVDividend(6));
    Forget(6);
    ReadScheduleDVDividend(6);
    ASSERT_NE(Block(6).dividends, nullptr);
    Block(6).dividends->net_dividend = 99;  // keyed, not stored
    // The loaded flag is set, so this read leaves the keyed 99 in place.
    ReadScheduleDVDividend(6);
    EXPECT_DOUBLE_EQ(Block(6).dividends->net_dividend, 99);
    // A forced read ignores the flag and replaces the keyed figure with the stored 10.
    ReadScheduleDVAll(6, true);
    EXPECT_DOUBLE_EQ(Block(6).dividends->net_dividend, 10);

    Block(6).dividends->net_dividend = 30;
    ASSERT_TRUE(WriteScheduleDVDividend(6));
    EXPECT_EQ(Block(6).dividends_loaded, 0);
    ReadScheduleDVDividend(6);
    EXPECT_DOUBLE_EQ(Block(6).dividends->net_dividend, 30);
    EXPECT_DOUBLE_EQ(Block(6).dividends->total_assessable, 30);
}

TEST_F(ScheduleDVTest, TheWorkListBecomesTheCTAPsListAndIsReleasedOnce) {
    LoadTwoCTAPs();
    AddTrade(6, "Old", 1, 0);
    g_ScheduleDVTradeWorkList = NewTrade("Edited", 7, 0);
    // With a work list set, the writer stores that list in place of the CTAP's own, so "Old" is
    // dropped before it gets a number.
    ASSERT_TRUE(WriteScheduleDVTrade(6, 0));
    // Both pointers now name the same rows, so whichever is released first has to clear the other.
    EXPECT_EQ(Block(6).trade, g_ScheduleDVTradeWorkList);
    EXPECT_TRUE(Stored(203, 6, 1));
    EXPECT_FALSE(Stored(203, 6, 2)) << "the replaced list's row is not stored";

    // Reading the CTAP again releases the rows, and the work list with them.
    ReadScheduleDVTrade(6, 0);
    // A pointer left here would name freed rows, and TearDown would free them a second time.
    EXPECT_EQ(g_ScheduleDVTradeWorkList, nullptr);
    EXPECT_EQ(Descriptions(Block(6).trade), (std::vector<std::string>{"Edited"}));

    // The page's own list as work list: releasing it leaves the CTAP to read its rows again.
    g_ScheduleDVTradeWorkList = Block(6).trade;
    FreeScheduleDVTradeWorkList();
    EXPECT_EQ(Block(6).trade, nullptr);
    EXPECT_EQ(Block(6).trade_loaded, 0);
    ReadScheduleDVTrade(6, 0);
    EXPECT_EQ(Descriptions(Block(6).trade), (std::vector<std::string>{"Edited"}));

    // A work list that fills another CTAP does not stay with the first.
    g_ScheduleDVOverseasWorkList = NewTrade("Moved", 3, 0);
    // Makes CTAP 6 hold the same rows as the work list before they are written to CTAP 7.
    Block(6).overseas_property = g_ScheduleDVOverseasWorkList;
    ASSERT_TRUE(WriteScheduleDVOverseasProperty(7, 0));
    EXPECT_EQ(Block(7).overseas_property, g_ScheduleDVOverseasWorkList);
    // Left in place, this pointer would have two CTAPs sharing one list, and freeing both would
    // release the rows twice.
    EXPECT_EQ(Block(6).overseas_property, nullptr);
    EXPECT_TRUE(Stored(206, 7, 1));
}

TEST_F(ScheduleDVTest, NewNumbersContinueFromTheSequenceFile) {
    LoadOneCTAP();
    // Each call uses up a number whether or not a row is stored under it.
    EXPECT_EQ(NextScheduleDVRowNumber(203), 1u);
    EXPECT_EQ(NextScheduleDVRowNumber(203), 2u);
    EXPECT_EQ(NextScheduleDVRowNumber(206), 1u);
    // 202 is not one of the four list types, so the answer is 0, the value that also marks a row
    // without a number.
    EXPECT_EQ(NextScheduleDVRowNumber(202), 0u);
    AddTrade(6, "Next", 5, 0);
    ASSERT_TRUE(WriteScheduleDVTrade(6, 0));
    // The two direct calls took 1 and 2, so the row gets 3 although no trade row was stored before
    // it.
    EXPECT_EQ(Block(6).trade->row_number, 3u);
    EXPECT_TRUE(kq::Errors().empty());
}

}  // namespace
