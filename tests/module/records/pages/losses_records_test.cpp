/*
 * Checks how the losses and group relief pages move figures between stored records and the
 * in-memory return. A test loads CTAPs through the fixture, puts rows into a numbered record,
 * calls a page's read, save or write, then looks at the section under Return(6) or fetches the
 * record again. Rows bind a field number to the address of a local variable, so the same array
 * shape serves for storing a value and for receiving one. Sections keep their figures between
 * calls, so the order of reads, edits and saves matters. Two parameterised suites run tables of
 * cases through one test body.
 */
#include "issue_pages_fixture.h"

#include "records/pages/losses/ManagementExpenses.h"
#include "records/pages/losses/ScheduleDIII.h"
#include "records/pages/losses/TradingLosses.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"

namespace {

class LossesRecords : public ReliefPagesFixture {};

struct SplitCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold just
    // letters, digits and underscores, as googletest requires.
    const char* name;
    long start, end;
    // What the store holds before the read: the total in field 5100 and the parts in 5104 and
    // 5105, whether or not they add up.
    double total, pre, post;
    double expectPre, expectPost;
};

class TradingLossSplit : public LossesRecords, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(TradingLossSplit, SetAgainstInterestReadsAsItsParts) {
    const SplitCase& c = GetParam();
    LoadCTAPs(c.start, c.end, {1.0});
    double total = c.total, pre = c.pre, post = c.post;
    // The size must match the variable behind the pointer, 8 bytes for a double, and the empty row
    // closes the list.
    const FAC_ROW stored[] = {{5100, 8, kFacNumber, &total}, {5104, 8, kFacNumber, &pre},
                              {5105, 8, kFacNumber, &post}, {}};
    Put(201, 6, stored);
    EXPECT_EQ(ReadTradingLosses(6), 0);
    const CT600TradingLossesRecord& t = Return(6).trading_losses.record;
    EXPECT_DOUBLE_EQ(t.set_against_interest, c.total);
    EXPECT_DOUBLE_EQ(t.set_against_interest_pre, c.expectPre);
    EXPECT_DOUBLE_EQ(t.set_against_interest_post, c.expectPost);
    EXPECT_EQ(ReadTradingLosses(6), 1);  // loaded: from the cache
}

// The stored parts count when they add up to the total and the CTAP is after the reform. 300 + 600
// = 900 is not 1000, so the whole 1000 reads as the part before the reform and 0 as the part
// after; 300 + 700 = 1000 is kept as stored. In 2015 the same matching parts are ignored and the
// whole 1000 goes before.
INSTANTIATE_TEST_SUITE_P(
    Cases, TradingLossSplit,
    ::testing::Values(SplitCase{"ReformedPartsThatDoNotAddUp", Day(2021, 1, 1), Day(2021, 12, 31), 1000, 300, 600,
                                1000, 0},
                      SplitCase{"ReformedPartsThatAddUp", Day(2021, 1, 1), Day(2021, 12, 31), 1000, 300, 700, 300,
                                700},
                      SplitCase{"BeforeTheReformTheWholeIsBefore", Day(2015, 1, 1), Day(2015, 12, 31), 1000, 300,
                                700, 1000, 0}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

TEST_F(LossesRecords, AnOverrideAmountWithoutItsFlagReadsAsZero) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double amount = 900;
    const FAC_ROW stored[] = {{5103, 8, kFacNumber, &amount}, {}};
    Put(201, 6, stored);
    ReadTradingLosses(6);
    EXPECT_DOUBLE_EQ(Return(6).trading_losses.record.utilised_override, 0);
}

TEST_F(LossesRecords, GroupReliefSaveCreatesARecordHoldingOnlyTheTwoSurrenders) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // A reference into the section itself, so the edits made further down are what the second save
    // works from.
    CT600TradingLossesRecord& t = Return(6).trading_losses.record;
    SaveTradingLossesGroupRelief(6);
    double probe = 0;
    const FAC_ROW any[] = {{5101, 8, kFacNumber, &probe}, {}};
    EXPECT_FALSE(Get(201, 6, any));  // both zero: nothing created

    t.surrendered_group_relief = 150;
    t.cf_surrendered_group_relief = 250;
    t.set_against_interest = 999;  // not part of the save
    SaveTradingLossesGroupRelief(6);
    // Starts at -1 so that the 0 expected below has to come from Get and not from the variable's
    // own starting value.
    double s5100 = -1, s5101 = 0, s5110 = 0;
    const FAC_ROW fields[] = {{5100, 8, kFacNumber, &s5100}, {5101, 8, kFacNumber, &s5101},
                              {5110, 8, kFacNumber, &s5110}, {}};
    ASSERT_TRUE(Get(201, 6, fields));
    EXPECT_DOUBLE_EQ(s5100, 0);
    EXPECT_DOUBLE_EQ(s5101, 150);
    EXPECT_DOUBLE_EQ(s5110, 250);
    EXPECT_EQ(t.set_against_interest, 999);  // the section is left as it is
}

TEST_F(LossesRecords, WritingAZeroSectionDeletesTheStoredRecord) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double total = 500;
    const FAC_ROW stored[] = {{5100, 8, kFacNumber, &total}, {}};
    Put(201, 6, stored);
    ReadTradingLosses(6);
    // The total and the earlier part both have to be cleared: 500 was stored without parts, 0 + 0
    // does not match it, and so the read put the whole 500 in the part before the reform. Left
    // there, it would keep the section from being zero.
    Return(6).trading_losses.record.set_against_interest = 0;
    Return(6).trading_losses.record.set_against_interest_pre = 0;
    ASSERT_EQ(WriteTradingLosses(6), 1);
    EXPECT_FALSE(Get(201, 6, stored));
    EXPECT_EQ(Return(6).trading_losses.record.loaded, 0);
}

TEST_F(LossesRecords, ManagementExpensesBroughtForwardFollowTheEarlierCTAP) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    // CTAP 6 carries forward 1000 + 500 - 300 = 1200, the 300 being the deduction set on the
    // return below. CTAP 7 has 7777 stored as brought forward, and the read must replace it with
    // that 1200.
    double bf = 1000, incurred = 500, staleBf = 7777;
    const FAC_ROW first[] = {{5200, 8, kFacNumber, &bf}, {5201, 8, kFacNumber, &incurred}, {}};
    const FAC_ROW second[] = {{5200, 8, kFacNumber, &staleBf}, {}};
    Put(202, 6, first);
    Put(202, 7, second);
    Return(6).deductions_and_reliefs.ManagementExpenses = 300;
    // Read in CTAP order, so the figure carried forward from 6 has been worked out by the time 7
    // needs it.
    ManagementExpensesDataAccess().Read(6);
    ManagementExpensesDataAccess().Read(7);
    EXPECT_DOUBLE_EQ(Return(6).management_expenses.cf_total, 1200);
    EXPECT_DOUBLE_EQ(Return(7).management_expenses.bf_total, 1200);
    // Just the sum of the parts is checked, which leaves open how the 1200 is divided between
    // them.
    EXPECT_DOUBLE_EQ(Return(7).management_expenses.bf_pre + Return(7).management_expenses.bf_post, 1200);
}

TEST_F(LossesRecords, ManagementExpensesCarriedForwardNeverGoBelowZero) {
    LoadCTAPs(Day(2015, 1, 1), Day(2015, 12, 31), {1.0});
    double bf = 100, pre = 40, post = 60, cf = 5;
    const FAC_ROW stored[] = {{5200, 8, kFacNumber, &bf}, {5210, 8, kFacNumber, &pre}, {5211, 8, kFacNumber, &post},
                              {5203, 8, kFacNumber, &cf}, {}};
    Put(202, 6, stored);
    // Far more than the 100 brought forward: 100 - 5000 would be -4900, which is held at 0. The 5
    // stored as carried forward in field 5203 has no say in the result.
    Return(6).deductions_and_reliefs.ManagementExpenses = 5000;
    ManagementExpensesDataAccess().Read(6);
    const CT600ManagementExpenses& m = Return(6).management_expenses;
    EXPECT_DOUBLE_EQ(m.cf_total, 0);
    EXPECT_DOUBLE_EQ(m.cf_pre, 0);  // before the reform the parts are 0
    EXPECT_DOUBLE_EQ(m.cf_post, 0);
    // The stored parts of 40 and 60 give way to the whole 100, because the CTAP ends before the
    // reform.
    EXPECT_DOUBLE_EQ(m.bf_pre, 100);
}

TEST_F(LossesRecords, ScheduleDIIIGroupReliefSaveKeepsTheOtherFields) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double broughtBack = 300;
    const FAC_ROW stored[] = {{3201, 8, kFacNumber, &broughtBack}, {}};
    Put(86, 6, stored);
    ReadScheduleDIII(6);
    Return(6).schedule_d_case_3.record.surrendered_group_relief = 75;
    Return(6).schedule_d_case_3.record.brought_back = 1;  // an unsaved edit is not stored by the save
    // The save has to merge the surrender into the stored record. Writing out the whole section
    // would replace the stored 300 with the unsaved 1.
    SaveScheduleDIIIGroupRelief(6);
    double back = 0, surrendered = 0;
    const FAC_ROW fields[] = {{3201, 8, kFacNumber, &back}, {3205, 8, kFacNumber, &surrendered}, {}};
    ASSERT_TRUE(Get(86, 6, fields));
    EXPECT_DOUBLE_EQ(back, 300);
    EXPECT_DOUBLE_EQ(surrendered, 75);
}

TEST_F(LossesRecords, GroupReliefTotalsLeaveNorthernIrelandOut) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double trading = 100, ni = 40, mgmtBf = 60;
    // The total takes the 100 of field 5006 and leaves out the 40 of 5032, so 100 is expected and
    // not 140; the 60 of 5029 counts as brought forward.
    const FAC_ROW header[] = {{5006, 8, kFacNumber, &trading}, {5032, 8, kFacNumber, &ni},
                              {5029, 8, kFacNumber, &mgmtBf}, {}};
    Put(101, 6, header);
    // A claimant row with a negative amount still gives a row on reading, but with amount 0 and
    // has_amount 0.
    double negative = -10;
    const FAC_ROW row[] = {{4905, 8, kFacNumber, &negative}, {}};
    ASSERT_TRUE(IsStored(WritePageRecord(102, 6, 1, row, "test")));

    // The light read comes first because the full read below attaches rows to the same section,
    // after which the null check would no longer tell the two apart.
    ReadGroupRelief(6);
    EXPECT_DOUBLE_EQ(Return(6).group_relief_surrendered.total, 100);
    EXPECT_DOUBLE_EQ(Return(6).group_relief_surrendered.total_bf, 60);
    EXPECT_EQ(Return(6).group_relief_surrendered.rows, nullptr);  // the light read takes no rows

    ReadSurrenderedGroupRelief(6);
    CT600GroupReliefSurrendered& g = Return(6).group_relief_surrendered;
    ASSERT_NE(g.rows, nullptr);
    EXPECT_DOUBLE_EQ(g.rows->amount, 0);
    EXPECT_EQ(g.rows->has_amount, 0);
    EXPECT_EQ(g.rows->sequence, 1u);
    EXPECT_EQ(g.has_data, 1);
    // The rows hang from the section as a linked list and are released by hand here;
    // GroupReliefRowsGoWithTheReturnRecordChain leaves that to the chain.
    FreeGroupReliefSurrenderedRows(&g);
}

}  // namespace

namespace {
// Rows read into a return record are released with the record's chain (the fixture frees the chain; a leak of the
// rows fails the run under the leak checker).
TEST_F(LossesRecords, GroupReliefRowsGoWithTheReturnRecordChain) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double amount = 250;
    const FAC_ROW row[] = {{4905, 8, kFacNumber, &amount}, {}};
    ASSERT_TRUE(IsStored(WritePageRecord(102, 6, 1, row, "test")));
    ASSERT_TRUE(IsStored(WritePageRecord(102, 6, 2, row, "test")));
    // Records 1 and 2 must come back as two linked rows. They are not freed in this test, since
    // that would leave the chain nothing to release.
    ReadSurrenderedGroupRelief(6);
    ASSERT_NE(Return(6).group_relief_surrendered.rows, nullptr);
    ASSERT_NE(Return(6).group_relief_surrendered.rows->next, nullptr);
}
}  // namespace

namespace {
// The consent names the full read takes from the declaration mark the block as holding data, but they surrender
// nothing; an amount of the period or brought forward (Northern Ireland's too), a claimant row or a consent
// indicator does.
struct SurrenderCase {
    const char* what;
    std::uint16_t field;  // 0: a claimant row; otherwise a header field (amount or 32-bit indicator)
    // For a claimant row this is the value of field 4905; otherwise it goes to the header field,
    // provided the indicator is 0.
    double amount;
    std::uint32_t indicator;
    bool surrenders;
};

class GroupReliefSurrenders : public LossesRecords, public ::testing::WithParamInterface<SurrenderCase> {};

TEST_P(GroupReliefSurrenders, OnlyWhatIsSurrenderedMakesTheBlockASurrender) {
    const SurrenderCase& c = GetParam();
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    double amount = c.amount;
    std::uint32_t indicator = c.indicator;
    // The case picks one place to store its value: a row in record 102, or a field of header
    // record 101. An indicator is looked at before an amount, and when both are 0 nothing is
    // stored.
    if (c.field == 0) {
        const FAC_ROW row[] = {{4905, 8, kFacNumber, &amount}, {}};
        ASSERT_TRUE(IsStored(WritePageRecord(102, 6, 1, row, "test")));
    } else if (c.indicator != 0) {
        // Four bytes here, to match the 32-bit variable; the amounts take eight.
        const FAC_ROW header[] = {{c.field, 4, kFacNumber, &indicator}, {}};
        Put(101, 6, header);
    } else if (c.amount != 0.0) {
        const FAC_ROW header[] = {{c.field, 8, kFacNumber, &amount}, {}};
        Put(101, 6, header);
    }
    ReadSurrenderedGroupRelief(6);
    CT600GroupReliefSurrendered& g = Return(6).group_relief_surrendered;
    EXPECT_EQ(g.has_data, 1);  // the defaulted consent names
    EXPECT_EQ(GroupReliefSurrenderedHasSurrenders(g), c.surrenders);
    FreeGroupReliefSurrenderedRows(&g);
}

// NothingStored names field 5006 but has neither amount nor indicator, so the read finds no header
// or row, yet the block still has data through the consent names. Field 5032 alone does count as a
// surrender, although the totals leave it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupReliefSurrenders,
    ::testing::Values(SurrenderCase{"NothingStored", 5006, 0.0, 0, false},
                      SurrenderCase{"TradingLossesOfThePeriod", 5006, 100.0, 0, true},
                      SurrenderCase{"ManagementExpensesBroughtForward", 5029, 60.0, 0, true},
                      SurrenderCase{"NorthernIrelandLossesAlone", 5032, 40.0, 0, true},
                      SurrenderCase{"AClaimantRow", 0, 250.0, 0, true},
                      SurrenderCase{"AConsentIndicator", 5016, 0.0, 1, true}),
    [](const ::testing::TestParamInfo<SurrenderCase>& info) { return std::string(info.param.what); });
}  // namespace
