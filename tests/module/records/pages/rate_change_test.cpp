// The rate change test of a CTAP straddling 1 April: the associated companies of each year are shown apart only when
// the years' rates and associated companies differ and the profits stay within both years' limits.
#include "issue_pages_fixture.h"

#include "bustaxperiod/AccountPeriod.h"
#include "records/pages/losses/RateChange.h"

namespace {

class RateChange : public ReliefPagesFixture {
protected:
    // A CTAP from 1 July 2022 to 30 June 2023 (computed as the CTAP being filled, whatever the pages show).
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2022, 7, 1), Day(2023, 6, 30), {1.0});
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 7;  // a code of no CTAP: the test follows the CTAP being filled
        first_.upper_limit = 1500000;
        first_.lower_limit = 300000;
        second_.upper_limit = 250000;
        second_.lower_limit = 50000;
        Result(1)->associates_fy1 = 1;
        Result(1)->associates_fy2 = 3;
        Return(6).deductions_and_reliefs.profits = 10000;
    }
    void Rates(const TAX_RATES* a, const TAX_RATES* b) {
        CAccountPeriod* period = g_CTaxCurrency.account_period;
        if (a != nullptr) period->SetTaxRatesFY1(*a);
        if (b != nullptr) period->SetTaxRatesFY2(*b);
    }
    TAX_RATES first_{}, second_{};
};

TEST_F(RateChange, TheTestInItsOrder) {
    Rates(&first_, &second_);
    EXPECT_TRUE(CTAPSpansRateChange()) << "rates and associated companies differ, profits within both limits";

    Result(1)->associates_fy2 = 1;
    EXPECT_FALSE(CTAPSpansRateChange()) << "equal associated companies";
    Result(1)->associates_fy2 = 3;

    // Profits beyond the second year's limit shared by four companies (62,500 a year).
    Return(6).deductions_and_reliefs.profits = 400000;
    EXPECT_FALSE(CTAPSpansRateChange()) << "profits beyond a year's limit";
    Return(6).deductions_and_reliefs.profits = 10000;

    Rates(&first_, &first_);
    EXPECT_FALSE(CTAPSpansRateChange()) << "equal rates";
}

TEST_F(RateChange, ACTAPInOneFinancialYearIsNeverARateChange) {
    Rates(&first_, &second_);
    Result(1)->ctap_start.SetDay(static_cast<std::int32_t>(Day(2022, 4, 1)));
    Result(1)->ctap_end.SetDay(static_cast<std::int32_t>(Day(2023, 3, 31)));
    EXPECT_FALSE(CTAPSpansRateChange());
}

TEST_F(RateChange, AMissingYearsRatesIsNoRateChange) {
    EXPECT_FALSE(TaxRatesDiffer(&first_, nullptr));
    EXPECT_FALSE(TaxRatesDiffer(nullptr, &second_));
    EXPECT_FALSE(ProfitsWithinLimitsInBothYears(nullptr, &second_));
}

TEST_F(RateChange, RatesDifferByTheirLimitsOrStartingRate) {
    struct Case {
        double TAX_RATES::*field;
        bool differ;
    } cases[] = {{&TAX_RATES::upper_limit, true},
                 {&TAX_RATES::lower_limit, true},
                 {&TAX_RATES::starting_rate, true},
                 {&TAX_RATES::main_rate, false}};
    for (const Case& c : cases) {
        TAX_RATES a = first_, b = first_;
        b.*(c.field) += 1;
        EXPECT_EQ(TaxRatesDiffer(&a, &b), c.differ);
    }
}

}  // namespace
