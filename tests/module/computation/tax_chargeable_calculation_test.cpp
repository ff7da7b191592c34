/*
 * Pins down how a profit is charged over one or two financial years, which rate a profit gets, and
 * how the tax comes out after marginal relief. The charge cases pass plain numbers and a local
 * record, so they need no client. The rate and relief cases load a one-CTAP client first, because
 * they write to the session's return and result records and expect the functions under test to
 * follow them.
 */
#include "computation/CorporationTaxComputation.h"
#include "computation/TaxChargeableCalculation.h"
#include "computation_fixture.h"

namespace {

struct ChargeCase {
    const char* name;
    double p1, p2;
    int y1, y2;
    double single, rate1, rate2, a1, a2, pcct;
    // The total is compared with fy1_tax plus fy2_tax, so expected.total_tax is never read and
    // stands at 0 in the table.
    CTChargeStruct expected;
};

class ChargeableLines : public ::testing::TestWithParam<ChargeCase> {};

TEST_P(ChargeableLines, FillEachYearAndTheTotal) {
    const ChargeCase& c = GetParam();
    CTChargeStruct out{};
    TaxChargeableCalculation().CalculateChargeable(out, c.p1, c.p2, c.y1, c.y2, c.single, c.rate1, c.rate2, c.a1,
                                                   c.a2, c.pcct);
    EXPECT_EQ(out.fy1_year, c.expected.fy1_year);
    EXPECT_DOUBLE_EQ(out.fy1_profit, c.expected.fy1_profit);
    EXPECT_DOUBLE_EQ(out.fy1_rate, c.expected.fy1_rate);
    EXPECT_DOUBLE_EQ(out.fy1_tax, c.expected.fy1_tax);
    EXPECT_EQ(out.fy2_year, c.expected.fy2_year);
    EXPECT_DOUBLE_EQ(out.fy2_profit, c.expected.fy2_profit);
    EXPECT_DOUBLE_EQ(out.fy2_rate, c.expected.fy2_rate);
    EXPECT_DOUBLE_EQ(out.fy2_tax, c.expected.fy2_tax);
    EXPECT_DOUBLE_EQ(out.total_tax, c.expected.fy1_tax + c.expected.fy2_tax);
}

// A second year number alone does not split the charge. With p1 and p2 both 0 the single profit is
// taxed at rate1, 7,000 at 19% being 1,330, and the second year's fields are 0. With p2 set, both
// years are filled even when p1 or the second rate is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChargeableLines,
    ::testing::Values(
        ChargeCase{"OneYear", 100000, 0, 2021, 0, 100000, 19, 0, 100000, 0, 100000,
                   {2021, 100000, 19, 19000, 0, 0, 0, 0, 0}},
        ChargeCase{"SplitFirstYearEmpty", 0, 50000, 2022, 2023, 50000, 19, 25, 0, 50000, 50000,
                   {2022, 0, 19, 0, 2023, 50000, 25, 12500, 0}},
        ChargeCase{"SplitSecondRateZero", 30000, 10000, 2022, 2023, 40000, 19, 0, 30000, 10000, 40000,
                   {2022, 30000, 19, 5700, 2023, 10000, 0, 0, 0}},
        ChargeCase{"SecondYearWithoutProfitsIsNotSplit", 0, 0, 2022, 2023, 7000, 19, 25, 0, 0, 7000,
                   {2022, 7000, 19, 1330, 0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<ChargeCase>& i) { return std::string(i.param.name); });

TEST(ChargeableLines, ALossYearHasNoTaxWhateverTheRecordHeld) {
    CTChargeStruct out{};
    out.fy1_tax = 123;
    out.fy2_tax = 456;
    // At 19% a loss of 500 would give -95, but the tax is held at 0, and the 456 left in the
    // second year must not reach the total.
    TaxChargeableCalculation().CalculateChargeable(out, 0, 0, 2021, 0, -500, 19, 0, 0, 0, -500);
    EXPECT_DOUBLE_EQ(out.fy1_profit, -500);
    EXPECT_DOUBLE_EQ(out.fy1_tax, 0);
    EXPECT_DOUBLE_EQ(out.total_tax, 0);
    // A split CTAP whose second year made a loss: that year's tax is 0 too.
    out.fy2_tax = 456;
    TaxChargeableCalculation().CalculateChargeable(out, 1000, -300, 2022, 2023, 700, 19, 25, 1000, -300, 700);
    EXPECT_DOUBLE_EQ(out.fy1_tax, 190);
    EXPECT_DOUBLE_EQ(out.fy2_profit, -300);
    EXPECT_DOUBLE_EQ(out.fy2_tax, 0);
    EXPECT_DOUBLE_EQ(out.total_tax, 190);
}

class RateSelection : public ComputationFixture {
protected:
    void SetUp() override {
        ComputationFixture::SetUp();
        LoadComputationClient(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    }
};

TEST_F(RateSelection, ByTheLimitAndTheCompanyType) {
    const ProfitLimitRateSelector s;
    EXPECT_DOUBLE_EQ(s.SelectRate(100, 300, 50, 19, 30, 6), 19);
    // Profits that do not exceed the limit pay the lower rate (CTA 2010 s.279A); a penny above, the higher.
    EXPECT_DOUBLE_EQ(s.SelectRate(300, 300, 50, 19, 30, 6), 19);
    EXPECT_DOUBLE_EQ(s.SelectRate(300.01, 300, 50, 19, 30, 6), 30);
    // A profit of 0 gives rate 0, and so does a 0 in the third argument even when the profit is
    // within the limit.
    EXPECT_DOUBLE_EQ(s.SelectRate(0, 300, 50, 19, 30, 6), 0);
    EXPECT_DOUBLE_EQ(s.SelectRate(100, 300, 0, 19, 30, 6), 0);
    // This changes the shared return, so it comes after the other cases: from here 100 gets 30
    // although it is below the limit of 300.
    GetCT600StructForCTAP(6)->company_information.company_type = kCompanyTypeCloseInvestmentHolding;
    EXPECT_DOUBLE_EQ(s.SelectRate(100, 300, 50, 19, 30, 6), 30);
}

TEST_F(RateSelection, CorporationTaxChargeableIsTheSliceTaxLessMarginalRelief) {
    ctap_datastruct* r = Result(1);
    ASSERT_NE(r->fy_slices, nullptr);
    r->fy_slices[0].days = 365;
    r->fy_slices[0].profits = 100000;
    r->fy_slices[0].rate = 19;
    GetCT600StructForCTAP(6)->deductions_and_reliefs.profits = 100000;
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 19000);
    // The relief comes straight off the tax, 19,000 less 250, and stays set below, where 20% gives
    // 20,000 less 250.
    r->marginal_relief = 250;
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 18750);
    // A company of kind 1 is charged at the slice's rate_a.
    GetCT600StructForCTAP(6)->company_information.company_kind = 1;
    r->fy_slices[0].rate_a = 20;
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 19750);
}

}  // namespace
