#include <cmath>

#include "computation/CorporationTaxComputation.h"
#include "computation/FinancialYears.h"
#include "computation/FrankedInvestmentIncomeStep.h"
#include "computation_fixture.h"
#include "records/client/ModuleFiles.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/FIIAdjustmentRecord.h"

namespace {

class FiiStepTest : public ComputationFixture {
protected:
    void TearDown() override {
        if (opened_) CloseModuleFiles();
        ComputationFixture::TearDown();
    }
    // With the page data table open, for the entered franked investment income.
    void OpenPages() {
        OpenModuleFiles();
        opened_ = true;
    }
    bool opened_ = false;
    void Load(long start, long end) {
        LoadComputationClient(start, end, {1.0});
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        Result(1)->currency_factor = 1.0;
    }
    static CCTAP* Ctap() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo(1)); }
    // The financial-year set-up and the step, as a computation runs them, on profits chargeable `pcct`.
    static void Compute(double pcct) {
        ASSERT_TRUE(SetUpCTAPFinancialYears(Ctap()));
        Result(1)->pcct = pcct;
        do_fii(&g_CTaxCurrency, Ctap());
    }
    static const FinancialYearSlice& Slice(int k) { return Result(1)->fy_slices[k]; }
};

TEST_F(FiiStepTest, ACalendarYearDividesItsProfitsByDaysAndKeepsThemWhenTheyAddUp) {
    Load(Day(2023, 1, 1), Day(2023, 12, 31));
    Compute(100000);
    const ctap_datastruct* r = Result(1);
    ASSERT_EQ(r->fy1_days, 90u);
    EXPECT_NEAR(Slice(0).profits, 100000.0 * 90 / 365, 1e-6);
    EXPECT_NEAR(Slice(1).profits, 100000.0 * 275 / 365, 1e-6);  // rounded 24,658 + 75,342: nothing taken off
    EXPECT_EQ(Slice(0).days, 90u);
    EXPECT_EQ(Slice(1).days, 275u);
    // The two years' limits differ, so each is apportioned over its own year (FY2023 ends in leap 2024).
    EXPECT_EQ(Slice(0).limit_year_days, 365u);
    EXPECT_EQ(Slice(1).limit_year_days, 366u);
    EXPECT_NEAR(Slice(1).upper_limit, 250000.0 * 275 / 366, 1e-6);
    EXPECT_NEAR(Slice(1).lower_limit, 50000.0 * 275 / 366, 1e-6);
    // FY2023's share is in the marginal band; FY2022 has one rate for all.
    EXPECT_DOUBLE_EQ(Slice(1).rate, 25);
    EXPECT_GT(r->marginal_relief, 0);
    EXPECT_DOUBLE_EQ(r->fy2_rate, 25);
}

TEST_F(FiiStepTest, RoundedSharesThatOvershootTakeAPoundOffTheSecondSlice) {
    ctap_datastruct r{};
    r.pcct = 1001;
    r.fy1_days = 1;
    r.fy2_days = 1;
    FinancialYearSlice s1{}, s2{};
    ApportionProfitsToSlices(&r, true, 10, &s1, &s2);
    EXPECT_DOUBLE_EQ(s1.profits, 500.5);
    EXPECT_DOUBLE_EQ(s2.profits, 499.5);
    EXPECT_DOUBLE_EQ(s1.fii, 5);
    EXPECT_DOUBLE_EQ(s2.fii, 5);
    // Never below 0.
    r.pcct = 0.5;
    r.fy2_days = 3;
    ApportionProfitsToSlices(&r, true, 0, &s1, &s2);
    EXPECT_DOUBLE_EQ(s2.profits, 0);
    // One slice takes everything.
    r.pcct = 777;
    ApportionProfitsToSlices(&r, false, 3, &s1, &s2);
    EXPECT_DOUBLE_EQ(s1.profits, 777);
    EXPECT_DOUBLE_EQ(s1.fii, 3);
}

TEST_F(FiiStepTest, MarginalReliefOfAFullYearAndTheRateAtEachLimit) {
    struct Case {
        double profits, fii, relief, rate;
    };
    const Case cases[] = {
        {100000, 0, 2250, 25},                               // 3/200 × (250,000 − 100,000)
        {100000, 20000, 3.0 / 200 * 130000 * 100000 / 120000, 25},
        {50000, 0, 0, 19},                                   // at the lower limit: small-profits rate
        {30000, 20000, 0, 19},
        {250000, 0, 0, 25},                                  // at the upper limit: no relief
        {0, 0, 0, 19},                                       // nothing to tax: small-profits rate
    };
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    OpenPages();
    for (const Case& c : cases) {
        const double fii = c.fii;
        ASSERT_TRUE(SetUpCTAPFinancialYears(Ctap()));
        Result(1)->pcct = c.profits;
        // The franked investment income entered for the CTAP.
        ASSERT_NE(WriteFIIAdjustment(6, fii, "test"), PageStore::Failed);
        ASSERT_DOUBLE_EQ(GetFrankedInvestmentIncome(&g_CTaxCurrency, Result(1)), c.fii);
        do_fii(&g_CTaxCurrency, Ctap());
        SCOPED_TRACE(c.profits);
        EXPECT_NEAR(Result(1)->marginal_relief, c.relief, 1e-6);
        EXPECT_DOUBLE_EQ(Slice(0).rate, c.rate);
        EXPECT_DOUBLE_EQ(Slice(0).upper_limit, 250000);
        EXPECT_DOUBLE_EQ(Slice(0).days_in_year, 366);  // exactly one year, through 29 February 2024
        EXPECT_EQ(Slice(1).days, 0u);
        EXPECT_DOUBLE_EQ(Slice(1).upper_limit, 0);
        EXPECT_DOUBLE_EQ(Result(1)->fy1_rate, c.rate);
        EXPECT_DOUBLE_EQ(Result(1)->fii_fy1, c.profits > 0 ? c.fii : 0);
    }
}

TEST_F(FiiStepTest, ACloseInvestmentHoldingCompanyHasNoMarginalRelief) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    GetCT600StructForCTAP(6)->company_information.company_type = kCompanyTypeCloseInvestmentHolding;
    Compute(100000);
    EXPECT_DOUBLE_EQ(Result(1)->marginal_relief, 0);
    EXPECT_DOUBLE_EQ(Slice(0).rate, 25);
}

TEST_F(FiiStepTest, TwoCompaniesShareTheLimits) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    Result(1)->associates_fy1 = 1;
    Compute(100000);
    EXPECT_DOUBLE_EQ(Slice(0).upper_limit, 125000);
    EXPECT_DOUBLE_EQ(Slice(0).lower_limit, 25000);
    EXPECT_NEAR(Result(1)->marginal_relief, 3.0 / 200 * 25000, 1e-6);
}

TEST_F(FiiStepTest, EnteredAssociatesReachTheLimitsAtTheNextComputationAndThenSettle) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    Compute(100000);
    EXPECT_DOUBLE_EQ(Slice(0).upper_limit, 250000);
    // The user enters one associated company: the next computation shares the limits with it.
    Result(1)->associates_fy1 = 1;
    Result(1)->associates_fy2 = 1;
    Compute(100000);
    EXPECT_EQ(Result(1)->associates_used_fy1, 1);
    EXPECT_EQ(Result(1)->associates_used_fy2, 1);
    EXPECT_DOUBLE_EQ(Slice(0).upper_limit, 125000);
    const double relief = Result(1)->marginal_relief;
    EXPECT_NEAR(relief, 3.0 / 200 * 25000, 1e-6);
    Compute(100000);  // nothing changes any more
    EXPECT_DOUBLE_EQ(Slice(0).upper_limit, 125000);
    EXPECT_DOUBLE_EQ(Result(1)->marginal_relief, relief);
    EXPECT_EQ(Result(1)->associates_used_fy1, 1);
}

TEST_F(FiiStepTest, TwoYearsOfTheSameLimitsUseTheLargerNumberAndOtherwiseEachItsOwn) {
    ctap_datastruct r{};
    r.associates_fy1 = 2;
    r.associates_fy2 = 4;
    TAX_RATES row{};
    row.upper_limit = 250000;
    row.lower_limit = 50000;
    row.fraction_numerator = 3;
    row.fraction_denominator = 200;
    // Over two financial years whose limits and fractions agree: the larger number for both years.
    g_CTAPInOneFinancialYear = 0;
    SetAssociatesUsed(&r, row, row);
    EXPECT_EQ(r.associates_used_fy1, 4);
    EXPECT_EQ(r.associates_used_fy2, 4);
    r.associates_fy1 = 1;
    r.associates_fy2 = 0;
    SetAssociatesUsed(&r, row, row);
    EXPECT_EQ(r.associates_used_fy1, 1);
    EXPECT_EQ(r.associates_used_fy2, 1);
    // Where the limits differ, or only the fraction does, each year keeps its own number.
    r.associates_fy1 = 2;
    r.associates_fy2 = 4;
    TAX_RATES higher = row;
    higher.upper_limit = 1500000;
    TAX_RATES otherFraction = row;
    otherFraction.fraction_numerator = 1;
    otherFraction.fraction_denominator = 400;
    for (const TAX_RATES* other : {&higher, &otherFraction}) {
        SetAssociatesUsed(&r, row, *other);
        EXPECT_EQ(r.associates_used_fy1, 2);
        EXPECT_EQ(r.associates_used_fy2, 4);
    }
    // Within one financial year the first year's number stands for the CTAP.
    g_CTAPInOneFinancialYear = 1;
    SetAssociatesUsed(&r, row, higher);
    EXPECT_EQ(r.associates_used_fy1, 2);
    EXPECT_EQ(r.associates_used_fy2, 2);
    g_CTAPInOneFinancialYear = 0;
    r.associates_fy2 = -1;
    SetAssociatesUsed(&r, row, higher);
    EXPECT_EQ(r.associates_used_fy2, 0) << "never below none";
    ClampAssociatesUsed(&r);
    r.associates_used_fy1 = -3;
    ClampAssociatesUsed(&r);
    EXPECT_EQ(r.associates_used_fy1, 0);
}

TEST(FiiStepDays, AFinancialYearHasTheDaysOfTheCalendarYearItEndsIn) {
    EXPECT_EQ(GetDaysInYearForFY(2024), 366u);
    EXPECT_EQ(GetDaysInYearForFY(2023), 365u);
    EXPECT_EQ(GetDaysInYearForFY(2000), 366u);
    EXPECT_EQ(GetDaysInYearForFY(1900), 365u);
}

}  // namespace
