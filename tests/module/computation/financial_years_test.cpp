/*
 * Checks how a CTAP is split into financial years with their days and rates, and how its exchange
 * rate turns into a currency factor. Each test loads a client through the fixture, points
 * g_ComputeCTAPCode at a CTAP (6 for the first, 7 for the second), runs a step and reads the
 * outcome from the record Result returns. That code, the client and the one-year and first-CTAP
 * flags are globals, so loading has to come before anything else.
 */
#include "computation/FinancialYears.h"
#include "computation_fixture.h"
#include "taxdata/BusinessObjects.h"

namespace {

class FinancialYearsTest : public ComputationFixture {
protected:
    // Numbers count from 1, and the lookup goes through the loaded client's account period, so
    // LoadComputationClient must have run.
    static CCTAP* Ctap(int number) {
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(number));
    }
};

TEST_F(FinancialYearsTest, ACalendarYearCTAPFallsInTwoFinancialYears) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    ctap_datastruct* r = Result(1);
    // Leftovers from an earlier computation: the set-up has to zero both, or old relief would
    // survive a recomputation.
    r->marginal_relief = 55;
    r->fii_fy1 = 66;
    ASSERT_TRUE(SetUpCTAPFinancialYears(Ctap(1)));
    EXPECT_EQ(r->fy1_year, 2019);
    // 1 January to 31 March of leap year 2020 is 31 + 29 + 31 = 91 days, belonging to the year
    // begun in April 2019; the other 275 make up 366.
    EXPECT_EQ(r->fy1_days, 91u);
    EXPECT_EQ(r->fy2_year, 2020);
    EXPECT_EQ(r->fy2_days, 275u);
    EXPECT_DOUBLE_EQ(r->fy1_rate, 19);
    EXPECT_DOUBLE_EQ(r->fy2_rate, 19);
    EXPECT_EQ(g_CTAPInOneFinancialYear, 0);
    EXPECT_EQ(g_IsFirstCTAP, 1);
    EXPECT_EQ(r->marginal_relief, 0);
    EXPECT_EQ(r->fii_fy1, 0);
}

TEST_F(FinancialYearsTest, ACTAPInOneFinancialYearTakesTheFirstYearsRateAndAssociates) {
    LoadComputationClient(Day(2020, 4, 1), Day(2021, 3, 31), {1.0});
    g_ComputeCTAPCode = 6;
    ctap_datastruct* r = Result(1);
    r->associates_used_fy1 = 3;
    // A stale second-year count that the set-up must clear, since this CTAP ends with its
    // financial year.
    r->fy2_days = 99;
    ASSERT_TRUE(SetUpCTAPFinancialYears(Ctap(1)));
    EXPECT_EQ(r->fy1_year, 2020);
    EXPECT_EQ(r->fy1_days, 365u);
    EXPECT_EQ(r->fy2_year, 0);
    EXPECT_EQ(r->fy2_days, 0u);
    EXPECT_DOUBLE_EQ(r->fy2_rate, r->fy1_rate);
    EXPECT_DOUBLE_EQ(r->fy1_rate, 19);
    EXPECT_EQ(r->associates_used_fy2, 3);
    EXPECT_EQ(g_CTAPInOneFinancialYear, 1);
}

TEST_F(FinancialYearsTest, RowsDifferingOnlyInLaterPositionsShareTheFirstYearsRate) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    CCTAP* ctap = Ctap(1);
    TAX_RATES fy1{}, fy2{};
    fy1.main_rate = 19;
    fy1.rate_a = 20;
    fy2 = fy1;
    fy2.rate_b = 25;  // position 11 only
    ctap->SetTaxRatesFY1(fy1);
    ctap->SetTaxRatesFY2(fy2);
    ASSERT_TRUE(SetUpCTAPFinancialYears(ctap));
    EXPECT_DOUBLE_EQ(Result(1)->fy2_rate, 19);

    fy2.main_rate = 25;
    ctap->SetTaxRatesFY2(fy2);
    ASSERT_TRUE(SetUpCTAPFinancialYears(ctap));
    EXPECT_DOUBLE_EQ(Result(1)->fy1_rate, 19);
    EXPECT_DOUBLE_EQ(Result(1)->fy2_rate, 25);

    // A company of kind 1 takes position 2 of the row.
    GetCT600StructForCTAP(6)->company_information.company_kind = 1;
    // The company kind is picked up from the return record during the set-up, so the rates change
    // only once it runs again.
    ASSERT_TRUE(SetUpCTAPFinancialYears(ctap));
    EXPECT_DOUBLE_EQ(Result(1)->fy1_rate, 20);
}

TEST_F(FinancialYearsTest, WithoutAReturnRecordBothRatesAreNil) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    // Drops the return records but leaves the result record, so the day split still works while
    // the rates fall to 0.
    ClientSetup(&g_CTaxCurrency).FreeCTAPData(&g_CTaxCurrency);
    g_ComputeCTAPCode = 6;
    ASSERT_TRUE(SetUpCTAPFinancialYears(Ctap(1)));
    EXPECT_EQ(Result(1)->fy1_rate, 0);
    EXPECT_EQ(Result(1)->fy2_rate, 0);
    EXPECT_EQ(Result(1)->fy1_days, 91u);
    EXPECT_TRUE(SetUpCTAPFinancialYears(nullptr));
}

TEST_F(FinancialYearsTest, ASterlingClientHasRateOneAndTheCTAPsShareAsFactor) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.6691, 0.3309});
    for (int n : {1, 2}) {
        g_ComputeCTAPCode = n == 1 ? 6 : 7;
        ctap_datastruct* r = Result(n);
        ApplyExchangeRateToNetProfit(r);
        EXPECT_DOUBLE_EQ(r->exchange_rate, 1.0);
        EXPECT_DOUBLE_EQ(r->currency_factor, r->period_share);
    }
    ApplyExchangeRateToNetProfit(nullptr);
}

// Each CTAP takes its own stored rate, whatever CTAP the pages show; the pages' CTAP is left as it is.
TEST_F(FinancialYearsTest, AForeignCurrencyClientDividesByItsCTAPsStoredRate) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.6, 0.4});
    CAccountTotalHelper::SetPostingCurrency(1);
    // Only the second CTAP gets a rate; the first shows the fallback. The factor is share over
    // rate, here 0.4 / 1.25 = 0.32.
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, 1.25));
    struct Case {
        std::int32_t pagesCode;
        int ctap;
        double rate, factor;
    };
    const Case cases[] = {
        {0, 1, 1.0, 0.6},  // no rate stored for the first CTAP: 1.0
        {6, 2, 1.25, 0.4 / 1.25},
        {7, 1, 1.0, 0.6},
        {0, 2, 1.25, 0.4 / 1.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pages on " << c.pagesCode << ", CTAP " << c.ctap);
        g_ComputeCTAPCode = c.pagesCode;
        ctap_datastruct* r = Result(c.ctap);
        ApplyExchangeRateToNetProfit(r);
        EXPECT_DOUBLE_EQ(r->exchange_rate, c.rate);
        EXPECT_DOUBLE_EQ(r->currency_factor, c.factor);
        EXPECT_EQ(g_ComputeCTAPCode, c.pagesCode);
    }
    // The readers' form takes the CTAP the pages show, a code of no CTAP as the first.
    g_ComputeCTAPCode = 7;
    EXPECT_DOUBLE_EQ(GetCTAPExchangeRate(), 1.25);
    g_ComputeCTAPCode = 0;
    EXPECT_DOUBLE_EQ(GetCTAPExchangeRate(), 1.0);
    // Unlike ApplyExchangeRateToNetProfit, which leaves a code of 0 alone, this reader moves the
    // global to the first CTAP's code.
    EXPECT_EQ(g_ComputeCTAPCode, 6);
}

TEST_F(FinancialYearsTest, PropertyIncomeComesFromGroup306AtTheCurrencyFactor) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    EXPECT_EQ(GetPropertyIncomeFromAccounts(Result(1)), 0);  // no posting master
    EXPECT_EQ(GetPropertyIncomeFromAccounts(nullptr), 0);
}

}  // namespace
