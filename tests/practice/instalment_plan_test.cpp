// The quarterly instalments a CTAP calls for, by the Corporation Tax (Instalment Payments) Regulations 1998: who is
// large or very large, on which days the instalments fall and what each comes to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "practice/CorpPaymentsOnAccount.h"
#include "taxdata/daynumber.h"

namespace {

using instalments::CompanySize;
using taxdata::DayNumber;

// A due date in calendar form with its amount in pounds. ExpectDues turns the date into a day
// number, so the table can be checked against a calendar.
struct Due {
    int year, month, day;
    double amount;
};

// One row of the table, filled by position, so a field added or moved here shifts the meaning of
// each row below. `companies` counts the other companies in the group, not this one: 2 means
// thresholds divided by 3. `ring_fence` is not taken out of `liability`; the last row expects 4 x
// 100,000 for a liability of 400,000 and, apart from that, 3 x 100,000 for ring fence tax of
// 300,000.
struct PlanCase {
    const char* what;
    std::int32_t start, end;
    double profits, liability, ring_fence;
    int companies;
    bool large_before;
    CompanySize size;
    std::vector<Due> main;
    std::vector<Due> ring_fence_dues;
};

// Used only in the message when the number of instalments is wrong. The dates come out as raw day
// numbers, not calendar dates.
std::string PlanText(const std::vector<instalments::Instalment>& list) {
    std::string t;
    for (const instalments::Instalment& i : list) t += std::to_string(i.date) + ":" + std::to_string(i.amount) + " ";
    return t;
}

// The size is asserted first because the loop indexes `got` by the length of `want`. A failed
// ASSERT leaves this helper only, so the calling test goes on to its next check. An empty `want`
// demands that no instalment is planned at all.
void ExpectDues(const std::vector<instalments::Instalment>& got, const std::vector<Due>& want) {
    ASSERT_EQ(got.size(), want.size()) << PlanText(got);
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].date, DayNumber(want[k].year, want[k].month, want[k].day)) << "instalment " << k + 1;
        // Half a penny of tolerance: an instalment is worked in floating point as a fraction of
        // the liability, and 3/7 or 3/9.17 of a sum need not come out exact.
        EXPECT_NEAR(got[k].amount, want[k].amount, 0.005) << "instalment " << k + 1;
    }
}

TEST(InstalmentPlanTest, SizeDueDatesAndAmountsFollowTheRegulations) {
    // Each full instalment expected is 3 x liability / n, with n the CTAP's length in months, and
    // the last takes what is left. For 16 October 2011 to 20 July 2012, n is 9.17, so 3 x 917,000
    // / 9.17 = 300,000 falls due three times and 17,000 remains. The first date is the start plus
    // six months and 13 days, here 29 April; the last is three months and 14 days after the end,
    // 20 October plus 14 days = 3 November. For very large companies the first date is 14 March
    // for a 1 January start.
    const PlanCase cases[] = {
        {"a large company's twelve months: the 14th of months 7, 10, 13 and 16, a quarter each",
         DayNumber(2023, 4, 1), DayNumber(2024, 3, 31), 3000000, 750000, 0, 0, true, CompanySize::Large,
         {{2023, 10, 14, 187500}, {2024, 1, 14, 187500}, {2024, 4, 14, 187500}, {2024, 7, 14, 187500}}, {}},
        {"seven months: two instalments of 3/7 from month 7, the rest in month 4 after the end",
         DayNumber(2024, 1, 1), DayNumber(2024, 7, 31), 2000000, 700000, 0, 0, true, CompanySize::Large,
         {{2024, 7, 14, 300000}, {2024, 10, 14, 300000}, {2024, 11, 14, 100000}}, {}},
        {"an instalment on a month's last day: the next on the last day three months on",
         DayNumber(2009, 7, 18), DayNumber(2010, 7, 17), 4000000, 400000, 0, 0, true, CompanySize::Large,
         {{2010, 1, 31, 100000}, {2010, 4, 30, 100000}, {2010, 7, 31, 100000}, {2010, 10, 31, 100000}}, {}},
        {"29 February, a month's last day in a leap year",
         DayNumber(2011, 5, 16), DayNumber(2012, 5, 15), 4000000, 400000, 0, 0, true, CompanySize::Large,
         {{2011, 11, 29, 100000}, {2012, 2, 29, 100000}, {2012, 5, 31, 100000}, {2012, 8, 29, 100000}}, {}},
        {"nine months and five days: n = 9.17, the last instalment what is left",
         DayNumber(2011, 10, 16), DayNumber(2012, 7, 20), 4000000, 917000, 0, 0, true, CompanySize::Large,
         {{2012, 4, 29, 300000}, {2012, 7, 29, 300000}, {2012, 10, 29, 300000}, {2012, 11, 3, 17000}}, {}},
        {"three months: one payment 3 months and 14 days after the end",
         DayNumber(2012, 6, 1), DayNumber(2012, 8, 31), 4000000, 90000, 0, 0, true, CompanySize::Large,
         {{2012, 12, 14, 90000}}, {}},
        {"very large, twelve months: the 14th of months 3, 6, 9 and 12",
         DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 25000000, 6250000, 0, 0, false, CompanySize::VeryLarge,
         {{2024, 3, 14, 1562500}, {2024, 6, 14, 1562500}, {2024, 9, 14, 1562500}, {2024, 12, 14, 1562500}}, {}},
        {"very large, six months: the threshold in proportion, the last in the CTAP's last month",
         DayNumber(2024, 1, 1), DayNumber(2024, 6, 30), 15000000, 3000000, 0, 0, false, CompanySize::VeryLarge,
         {{2024, 3, 14, 1500000}, {2024, 6, 14, 1500000}}, {}},
        {"very large profits before April 2019: a large company's dates",
         DayNumber(2018, 1, 1), DayNumber(2018, 12, 31), 25000000, 4750000, 0, 0, true, CompanySize::Large,
         {{2018, 7, 14, 1187500}, {2018, 10, 14, 1187500}, {2019, 1, 14, 1187500}, {2019, 4, 14, 1187500}}, {}},
        {"£15 million with one 51% group company: above £20 million shared, very large",
         DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 15000000, 3750000, 0, 1, false, CompanySize::VeryLarge,
         {{2024, 3, 14, 937500}, {2024, 6, 14, 937500}, {2024, 9, 14, 937500}, {2024, 12, 14, 937500}}, {}},
        {"profits of exactly £1.5 million: not above the threshold", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31),
         1500000, 375000, 0, 0, true, CompanySize::NotLarge, {}, {}},
        {"£1.5 million shared by three companies", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 600000, 150000, 0,
         2, true, CompanySize::Large,
         {{2024, 7, 14, 37500}, {2024, 10, 14, 37500}, {2025, 1, 14, 37500}, {2025, 4, 14, 37500}}, {}},
        {"large for the first time with £9 million: no instalments", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31),
         9000000, 2250000, 0, 0, false, CompanySize::NotLarge, {}, {}},
        {"large for the first time with £6 million and one group company: above £5 million",
         DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 6000000, 1500000, 0, 1, false, CompanySize::Large,
         {{2024, 7, 14, 375000}, {2024, 10, 14, 375000}, {2025, 1, 14, 375000}, {2025, 4, 14, 375000}}, {}},
        {"six months with £800,000: above £1.5 million x 182/365", DayNumber(2024, 1, 1), DayNumber(2024, 6, 30),
         800000, 200000, 0, 0, true, CompanySize::Large, {{2024, 7, 14, 100000}, {2024, 10, 14, 100000}}, {}},
        {"six months with £700,000: not above it", DayNumber(2024, 1, 1), DayNumber(2024, 6, 30), 700000, 175000, 0, 0,
         true, CompanySize::NotLarge, {}, {}},
        {"a liability of £10,000 or less", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 2000000, 9000, 0, 0, true,
         CompanySize::NotLarge, {}, {}},
        {"ring fence tax: thirds, the last 14 days after the end", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31),
         3000000, 400000, 300000, 0, true, CompanySize::Large,
         {{2024, 7, 14, 100000}, {2024, 10, 14, 100000}, {2025, 1, 14, 100000}, {2025, 4, 14, 100000}},
         {{2024, 7, 14, 100000}, {2024, 10, 14, 100000}, {2025, 1, 14, 100000}}},
    };
    for (const PlanCase& c : cases) {
        // Names the row in each failure below, including those raised inside ExpectDues, which
        // isn't told which case it is checking.
        SCOPED_TRACE(c.what);
        instalments::InstalmentCompany company;
        company.start = c.start;
        company.end = c.end;
        company.profits = c.profits;
        company.liability = c.liability;
        company.ring_fence_liability = c.ring_fence;
        company.companies = c.companies;
        company.large_before = c.large_before;
        const instalments::InstalmentPlan plan = instalments::PlanQuarterlyInstalments(company);
        EXPECT_EQ(plan.size, c.size) << plan.reason;
        // A reason is required whatever the outcome, so a company that is not large also gets an
        // explanation for having no instalments.
        EXPECT_FALSE(plan.reason.empty());
        ExpectDues(plan.main, c.main);
        // Only the ring fence row expects dates here. For the others the list must be empty, which
        // also checks that ring fence instalments don't appear without ring fence tax.
        ExpectDues(plan.ring_fence, c.ring_fence_dues);
    }
}

// What the workings print of the plan: the size as stated, each threshold with how it was shared and cut, and
// whether the company is large for the first time.
TEST(InstalmentPlanTest, ThePlanSaysHowItsThresholdsWereWorked) {
    // The working is bare when nothing was cut, even for 2024 with its 366 days: a full year is
    // not scaled up to 366/365. A shorter CTAP shows days over 365, rounded to the pound:
    // 1,500,000 x 183/365 = 752,054.79, printed as 752,055. An empty `very_large` means no such
    // threshold applies, as for the CTAP ending in 2018.
    const struct {
        const char* what;
        std::int32_t start, end;
        double profits;
        int companies;
        bool large_before;
        const char* size;
        const char* large;
        const char* very_large;
    } cases[] = {
        {"a year alone", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 3000000, 0, true, "Large", "\u00a31,500,000",
         "\u00a320,000,000"},
        {"183 days", DayNumber(2024, 4, 1), DayNumber(2024, 9, 30), 3000000, 0, true, "Large",
         "\u00a31,500,000 x 183/365 = \u00a3752,055", "\u00a320,000,000 x 183/365 = \u00a310,027,397"},
        {"two 51% group companies", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 600000, 2, true, "Large",
         "\u00a31,500,000 / 3 companies = \u00a3500,000", "\u00a320,000,000 / 3 companies = \u00a36,666,667"},
        {"large for the first time", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 3000000, 0, false,
         "Not large (large for the first time)", "\u00a31,500,000", "\u00a320,000,000"},
        {"not above the threshold", DayNumber(2024, 1, 1), DayNumber(2024, 12, 31), 1500000, 0, false, "Not large",
         "\u00a31,500,000", "\u00a320,000,000"},
        {"before very large companies", DayNumber(2018, 1, 1), DayNumber(2018, 12, 31), 3000000, 0, true, "Large",
         "\u00a31,500,000", ""},
    };
    for (const auto& c : cases) {
        instalments::InstalmentCompany company;
        company.start = c.start;
        company.end = c.end;
        company.profits = c.profits;
        // A quarter of the profits keeps every row well over the £10,000 liability limit (the
        // smallest is 600,000 / 4 = 150,000), so the size depends on profits, group and history
        // alone.
        company.liability = c.profits / 4;
        company.companies = c.companies;
        company.large_before = c.large_before;
        const instalments::InstalmentPlan plan = instalments::PlanQuarterlyInstalments(company);
        EXPECT_EQ(instalments::CompanySizeText(plan), c.size) << c.what;
        EXPECT_EQ(plan.threshold_working, c.large) << c.what;
        EXPECT_EQ(plan.very_large_working, c.very_large) << c.what;
        // The expected flag hangs on the row's name, so renaming that row changes what is tested.
        // The row with profits of exactly 1,500,000 also has `large_before` false but must not be
        // flagged: it isn't above the threshold in the first place.
        EXPECT_EQ(plan.first_time, std::string(c.what) == "large for the first time") << c.what;
    }
}

// The result is rounded to two places, and the instalment amounts depend on that. 1 January to 28
// July is six whole months and 28 days, 28/30 = 0.933, giving 6.93. From 16 January the sixth
// month ends on 15 July, leaving 13 days, 13/30 = 0.433, giving 6.43.
TEST(InstalmentPlanTest, MonthsCountWholeMonthsAndSpareDaysOverThirty) {
    EXPECT_DOUBLE_EQ(instalments::CTAPMonths(DayNumber(2012, 1, 1), DayNumber(2012, 12, 31)), 12.0);
    EXPECT_DOUBLE_EQ(instalments::CTAPMonths(DayNumber(2012, 1, 1), DayNumber(2012, 7, 31)), 7.0);
    EXPECT_DOUBLE_EQ(instalments::CTAPMonths(DayNumber(2012, 1, 1), DayNumber(2012, 7, 28)), 6.93);
    EXPECT_DOUBLE_EQ(instalments::CTAPMonths(DayNumber(2012, 1, 16), DayNumber(2012, 7, 28)), 6.43);
    // An end before the start gives zero, not a negative length.
    EXPECT_DOUBLE_EQ(instalments::CTAPMonths(DayNumber(2012, 7, 28), DayNumber(2012, 7, 1)), 0.0);
}

// The third argument picks the payment and the fourth says whether the company is very large. Type
// 0 is the date nine months and a day after the end, 1 to 4 are the ordinary instalments and 5 to
// 7 those of ring fence tax.
TEST(InstalmentPlanTest, DueDatesByPaymentType) {
    const std::int32_t start = DayNumber(2024, 1, 1), end = DayNumber(2024, 12, 31);
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(start, end, 0, false), DayNumber(2025, 10, 1));
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(start, end, 4, false), DayNumber(2025, 4, 14));
    // The same fourth instalment falls four months earlier for a very large company, inside the
    // CTAP's last month instead of after its end.
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(start, end, 4, true), DayNumber(2024, 12, 14));
    // The last ring fence payment is 14 days after the end, so 31 December gives 14 January, three
    // months before the ordinary fourth instalment.
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(start, end, 7, false), DayNumber(2025, 1, 14));
    // A very large company's short CTAP ending on a day its last month's month before lacks: 14 days after that
    // month's last day.
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(DayNumber(2023, 1, 1), DayNumber(2023, 3, 30), 1, true),
              DayNumber(2023, 3, 14));
    // Ring fence tax of a CTAP ending before the first date: one payment 14 days after the end.
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(DayNumber(2024, 1, 1), DayNumber(2024, 5, 31), 5, false),
              DayNumber(2024, 6, 14));
    // Zero means the payment is not called for. The CTAP ends on 31 May, before the usual first
    // date of 14 July, so type 5 carries the single payment and type 6 has no date.
    EXPECT_EQ(CCorpPaymentsOnAccount::GetDueDateForDates(DayNumber(2024, 1, 1), DayNumber(2024, 5, 31), 6, false), 0);
}

}  // namespace
