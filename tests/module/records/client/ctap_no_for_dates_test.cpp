// The CTAP number of a CTAP row found by its dates.
#include <gtest/gtest.h>

#include "records/client/AccountPeriodSetup.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/daynumber.h"

namespace {

long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

TEST(GetCTAPNoForDates, TheRowWithExactlyTheDatesGivesItsNumber) {
    // Eighteen months: CTAPs 1 Jan 2020 - 31 Dec 2020 and 1 Jan 2021 - 30 Jun 2021.
    G_CURRENCY client{};
    client.client_no = 42;
    client.period_start.SetDay(static_cast<std::int32_t>(Day(2020, 1, 1)));
    client.period_end.SetDay(static_cast<std::int32_t>(Day(2021, 6, 30)));
    struct Case {
        long start, end;
        std::int32_t number;
    };
    const Case cases[] = {
        {Day(2021, 1, 1), Day(2021, 6, 30), 2},
        {Day(2020, 1, 1), Day(2020, 12, 31), 1},
        {Day(2021, 1, 2), Day(2021, 6, 30), 1},  // a start one day out matches no row
        {Day(2021, 1, 1), Day(2021, 6, 29), 1},  // nor an end
        {Day(2020, 1, 1), Day(2021, 6, 30), 1},  // the whole period is no CTAP
    };
    for (const Case& c : cases) EXPECT_EQ(GetCTAPNoForDates(&client, c.start, c.end), c.number) << c.start;
}

TEST(GetCTAPNoForDates, WithoutAPeriodTheAnswerIsOne) {
    G_CURRENCY client{};
    EXPECT_EQ(GetCTAPNoForDates(&client, Day(2021, 1, 1), Day(2021, 6, 30)), 1);
    EXPECT_EQ(GetCTAPNoForDates(nullptr, Day(2021, 1, 1), Day(2021, 6, 30)), 1);
}

}  // namespace
