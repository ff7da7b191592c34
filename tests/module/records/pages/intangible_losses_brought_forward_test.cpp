/*
 * Losses of the non-trading intangible fixed assets are written as raw records of type 234, read
 * back through ReadNonTradingIntangibleFixedAssets and compared with the CTAP's block in the
 * return. The reader empties the block when the record is missing, and it keeps a brought-forward
 * split only if the two parts add up and the period reaches the reformed rules. The last test goes
 * a level higher and adds these losses to the CTAP's other brought-forward losses. The CTAPs must
 * be loaded before a record is put or read.
 */
#include "issue_pages_fixture.h"

#include <string>

#include "records/pages/losses/LossesLegislation.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"

namespace {

// PutIntangibles writes a Stored for one CTAP, so a test sets only the members it cares about and
// the rest go to the record as 0.
class IntangibleLosses : public ReliefPagesFixture {
protected:
    // The losses record of the non-trading intangible fixed assets as the page stores it.
    struct Stored {
        double gains = 0, loss_bf = 0, loss_bf_pre = 0, loss_bf_post = 0, against_gains = 0, incurred_pre = 0,
               incurred_post = 0, utilised = 0, loss_cf = 0, loss_cf_pre = 0, loss_cf_post = 0;
        // The two flags are single bytes, which is why their rows below give size 1 while the
        // amounts give 8.
        std::uint8_t utilised_entered = 0, split_entered = 0;
    };
    // The record is taken by plain reference because the field rows hold the addresses of its
    // members.
    static void PutIntangibles(std::int32_t code, Stored& s) {
        const FAC_ROW fields[] = {
            {6933, 8, kFacNumber, &s.gains},         {6934, 8, kFacNumber, &s.loss_bf},
            {6946, 8, kFacNumber, &s.loss_bf_pre},   {6947, 8, kFacNumber, &s.loss_bf_post},
            {6945, 8, kFacNumber, &s.against_gains}, {6950, 8, kFacNumber, &s.incurred_pre},
            {6951, 8, kFacNumber, &s.incurred_post}, {6938, 8, kFacNumber, &s.utilised},
            {6939, 1, kFacNumber, &s.utilised_entered}, {6935, 8, kFacNumber, &s.loss_cf},
            {6948, 8, kFacNumber, &s.loss_cf_pre},   {6949, 8, kFacNumber, &s.loss_cf_post},
            {6952, 1, kFacNumber, &s.split_entered}, {}};
        Put(234, code, fields);
    }
};

TEST_F(IntangibleLosses, TheReaderCopiesEveryFigureOfTheRecord) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Stored s;
    // The amounts all differ, so a reader that put one in another's place would be caught.
    s.gains = 1;
    s.loss_bf = 1000;
    s.loss_bf_pre = 400;
    s.loss_bf_post = 600;
    s.against_gains = 13;
    s.incurred_pre = 9;
    s.incurred_post = 10;
    s.utilised = 11;
    s.utilised_entered = 1;
    // The parts 6 and 7 do not add up to 5 and are still copied as they stand: unlike the
    // brought-forward split, the carried-forward one is not checked.
    s.loss_cf = 5;
    s.loss_cf_pre = 6;
    s.loss_cf_post = 7;
    s.split_entered = 1;
    PutIntangibles(6, s);
    EXPECT_EQ(ReadNonTradingIntangibleFixedAssets(6), 1);
    const CT600NonTradingIntangibleFixedAssets& b = Return(6).non_trading_intangible_fixed_assets;
    EXPECT_DOUBLE_EQ(b.gains, 1);
    EXPECT_DOUBLE_EQ(GetIntangiblesGains(&Return(6)), 1);
    EXPECT_DOUBLE_EQ(b.loss_bf, 1000);
    EXPECT_DOUBLE_EQ(b.loss_bf_pre, 400);  // a split that adds up is kept under the reformed rules
    EXPECT_DOUBLE_EQ(b.loss_bf_post, 600);
    EXPECT_DOUBLE_EQ(b.loss_cf, 5);
    EXPECT_DOUBLE_EQ(b.loss_cf_pre, 6);
    EXPECT_DOUBLE_EQ(b.loss_cf_post, 7);
    EXPECT_EQ(b.loss_cf_split_entered, 1u);
    EXPECT_DOUBLE_EQ(b.incurred_pre, 9);
    EXPECT_DOUBLE_EQ(b.incurred_post, 10);
    EXPECT_DOUBLE_EQ(b.utilised, 11);
    EXPECT_EQ(b.utilised_entered, 1u);
    EXPECT_DOUBLE_EQ(b.utilised_against_gains, 13);
}

// Figures left in the block from an earlier read do not survive a CTAP whose record is gone.
TEST_F(IntangibleLosses, WithoutTheRecordTheBlockReadsAsZero) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    CT600NonTradingIntangibleFixedAssets& b = Return(6).non_trading_intangible_fixed_assets;
    // Left-over figures are put in the block by hand, so the zeros below show that the reader
    // cleared it and did not merely find it empty.
    b.gains = 50;
    b.loss_bf = 60;
    b.utilised_entered = 1;
    // A missing record is not a failure: the result is 1, as it is when the record is found.
    EXPECT_EQ(ReadNonTradingIntangibleFixedAssets(6), 1);
    EXPECT_DOUBLE_EQ(b.gains, 0);
    EXPECT_DOUBLE_EQ(b.loss_bf, 0);
    EXPECT_EQ(b.utilised_entered, 0u);
    EXPECT_EQ(ReadNonTradingIntangibleFixedAssets(99), 1);  // no such CTAP: nothing to fill
}

// The bf, pre and post members go into the record; the last two are what the block should hold
// after the read.
struct SplitCase {
    const char* name;
    long start, end;
    double bf, pre, post;
    double expected_pre, expected_post;
};

class IntangibleBroughtForwardSplit : public IntangibleLosses, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(IntangibleBroughtForwardSplit, TheSplitHoldsOnlyUnderTheReformedRulesWhenItAddsUp) {
    const SplitCase& c = GetParam();
    LoadCTAPs(c.start, c.end, {1.0});
    Stored s;
    s.loss_bf = c.bf;
    s.loss_bf_pre = c.pre;
    s.loss_bf_post = c.post;
    PutIntangibles(6, s);
    ReadNonTradingIntangibleFixedAssets(6);
    const CT600NonTradingIntangibleFixedAssets& b = Return(6).non_trading_intangible_fixed_assets;
    // The total is kept whatever happens to its parts; only the split is changed.
    EXPECT_DOUBLE_EQ(b.loss_bf, c.bf);
    EXPECT_DOUBLE_EQ(b.loss_bf_pre, c.expected_pre);
    EXPECT_DOUBLE_EQ(b.loss_bf_post, c.expected_post);
}

// In the first case 300 and 600 make 900, not 1000, so the whole 1000 goes to the earlier part. In
// 2015 the parts add up, but the period ends before the reform, so the result is again 1000 and 0.
// The period from October 2016 to September 2017 reaches past the reform, and 300 and 700 are
// kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntangibleBroughtForwardSplit,
    ::testing::Values(SplitCase{"PartsThatDoNotAddUp", Day(2021, 1, 1), Day(2021, 12, 31), 1000, 300, 600, 1000, 0},
                      SplitCase{"BeforeTheReform", Day(2015, 1, 1), Day(2015, 12, 31), 1000, 300, 700, 1000, 0},
                      SplitCase{"StraddlingTheReform", Day(2016, 10, 1), Day(2017, 9, 30), 1000, 300, 700, 300,
                                700}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

TEST_F(IntangibleLosses, TotalLossesBroughtForwardOfACTAP) {
    // Eighteen months make two CTAPs, and the second, code 7, is the one added up.
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.67, 0.33});
    ctap_datastruct* second = GetCTAPDataForCTAP(7);
    second->trading_losses_bf = 1000;
    CT600Struct& r = Return(7);
    // These three totals are set in memory and are used as they stand, unlike the intangible
    // losses.
    r.schedule_d_case_3.record.bf_total = 200;
    r.schedule_a_losses.record.brought_forward = 30;
    r.management_expenses.bf_total = 4;
    r.non_trading_intangible_fixed_assets.loss_bf = 777;  // read afresh from the record, not taken as it stands
    Stored s;
    s.loss_bf = 0.5;
    PutIntangibles(7, s);
    // Figures of the other CTAP are not counted.
    GetCTAPDataForCTAP(6)->trading_losses_bf = 90000;
    Return(6).management_expenses.bf_total = 90000;

    const LossesAmountHelper helper;
    // 1000, 200, 30, 4 and 0.5 give 1234.5. Each amount shows in its own digit, so a loss left out
    // or counted twice can be told from the total.
    EXPECT_DOUBLE_EQ(helper.GetTotalLossesBroughtForward(&g_CTaxCurrency.client_ref, long(g_CTaxCurrency.period_id),
                                                         CTAPNo_2),
                     1234.5);
    EXPECT_DOUBLE_EQ(helper.GetTotalLossesBroughtForward(&g_CTaxCurrency.client_ref, long(g_CTaxCurrency.period_id),
                                                         CTAPNo_3),
                     0);  // the period has no third CTAP
}

}  // namespace
