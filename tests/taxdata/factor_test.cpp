/*
 * Checks the factor made from a period or trading share and an exchange rate, and the yearly
 * factor that divides a period's days by 365 or 366. Both run over tables of cases and stream the
 * inputs into the failure message. An unknown type gives 0 and leaves an entry in the kq error
 * list, which outlives a single call.
 */
#include <gtest/gtest.h>

#include "recordstore/kqerror.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/daynumber.h"

using taxdata::DayNumber;

namespace {

TEST(FactorCalculation, ShareByTypeInSterling) {
    const struct {
        double period_share, trading_share, rate;
        int type;
        double expected;
    } cases[] = {
        {0.75, 0.5, 1.0, 1, 0.75},   // sterling
        {0.75, 0.5, 1.0, 2, 0.5},    //
        {0.75, 0.5, 0.0, 1, 0.75},   // no rate stored counts as sterling
        {0.75, 0.5, 1.25, 1, 0.6},   // 1.25 units per pound
        {0.75, 0.5, 1.25, 2, 0.4},   //
        {0.75, 0.5, 1.25, 0, 0.6},   // type 0 apportions by the period share too
    };
    // The share picked by type is divided by the rate: 0.75 / 1.25 = 0.6 for type 1, 0.5 / 1.25 =
    // 0.4 for type 2.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(
            CTaxBusinessObjectBroker::GetFactorCalculation(c.period_share, c.trading_share, c.rate, c.type)
                .CalculateFactor(),
            c.expected)
            << "type " << c.type << " rate " << c.rate;
    }
}

TEST(FactorCalculation, UnknownTypeIsReported) {
    // Cleared first so that the one error counted below comes from type 3.
    kq::ClearErrors();
    EXPECT_DOUBLE_EQ(CFactorCalculation(0.5, 0.5, 1, 3).CalculateFactor(), 0);
    EXPECT_EQ(kq::Errors().size(), 1u);
    kq::ClearErrors();
}

TEST(FactorYear, DaysOver365Or366) {
    // Start and end days both count: 1 January to 30 June 2020 is 182 days, divided by 365
    // although the span holds 29 February.
    const struct {
        std::int32_t start, end;
        double expected;
    } cases[] = {
        {DayNumber(2021, 4, 1), DayNumber(2022, 3, 31), 1.0},          // 365-day year
        {DayNumber(2019, 4, 1), DayNumber(2020, 3, 31), 1.0},          // a year holding 29 February: 366 / 366
        {DayNumber(2020, 2, 29), DayNumber(2021, 2, 28), 1.0},         // a year from 29 February: 366 / 366
        {DayNumber(2019, 3, 1), DayNumber(2020, 2, 29), 1.0},          // a year to 29 February: 366 / 366
        {DayNumber(2020, 3, 1), DayNumber(2021, 2, 28), 1.0},          // 365 / 365
        {DayNumber(2020, 1, 1), DayNumber(2020, 6, 30), 182.0 / 365},  // part year holding 29 February
        {DayNumber(2021, 1, 1), DayNumber(2021, 1, 1), 1.0 / 365},
        {DayNumber(2021, 1, 2), DayNumber(2021, 1, 1), 0.0},           // ends before it starts
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CPeriodFactorCalculation::CalculateFactorYear(1, c.start, c.end), c.expected)
            << c.start << ".." << c.end;
    }
}

}  // namespace
