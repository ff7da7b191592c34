// A trading loss carried back under CTA 2010 s.37(3)(b): the 12 months before the loss-making period, the part of an
// earlier period within them by days (s.37(6)), and the sharing out latest period first, each at most its room.
#include <gtest/gtest.h>

#include <vector>

#include "computation/LossCarryBack.h"
#include "taxdata/daynumber.h"

namespace {

std::int32_t Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

TEST(LossCarryBackTest, TheTwelveMonthsAndThePartOfAPeriodWithinThem) {
    EXPECT_EQ(CarryBackWindowStart(Day(2022, 4, 1)), Day(2021, 4, 1));
    EXPECT_EQ(CarryBackWindowStart(Day(2024, 2, 29)), Day(2023, 3, 1));  // from 29 February, the 1 March a year before
    const struct {
        std::int32_t start, end, lossStart;
        double share;
    } cases[] = {
        {Day(2022, 1, 1), Day(2022, 3, 31), Day(2022, 4, 1), 1.0},              // a short period wholly within
        {Day(2021, 1, 1), Day(2021, 12, 31), Day(2022, 4, 1), 275.0 / 365.0},    // 1 April to 31 December 2021
        {Day(2020, 1, 1), Day(2020, 12, 31), Day(2022, 4, 1), 0.0},              // wholly before the 12 months
        {Day(2021, 1, 1), Day(2021, 12, 31), Day(2022, 1, 1), 1.0},              // the year just before
        {Day(2020, 7, 1), Day(2021, 12, 31), Day(2022, 1, 1), 365.0 / 549.0},    // a long period: its last 365 days
        {Day(2022, 4, 1), Day(2023, 3, 31), Day(2022, 4, 1), 0.0},               // the loss-making period itself
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(CarryBackShareOfCTAP(c.start, c.end, c.lossStart), c.share);
}

TEST(LossCarryBackTest, SharedOutLatestFirstEachAtMostItsRoom) {
    std::vector<CarryBackTarget> targets(3);
    targets[0].room = 4000;    // the latest
    targets[1].room = 0;       // no profits left
    targets[2].room = 27500;
    EXPECT_DOUBLE_EQ(CarryBackRoom(targets), 31500);
    EXPECT_EQ(ShareCarryBack(targets, 31500), (std::vector<double>{4000, 0, 27500}));
    EXPECT_EQ(ShareCarryBack(targets, 3000), (std::vector<double>{3000, 0, 0}));
    EXPECT_EQ(ShareCarryBack(targets, 10000.5), (std::vector<double>{4000, 0, 6000.5}));
    // More than the room: what the targets cannot take is not shared (the form refuses it before).
    EXPECT_EQ(ShareCarryBack(targets, 50000), (std::vector<double>{4000, 0, 27500}));
    EXPECT_EQ(ShareCarryBack(targets, 0), (std::vector<double>{0, 0, 0}));
    EXPECT_TRUE(ShareCarryBack({}, 100).empty());
}

// How far back a loss goes. The 12 months before the loss-making CTAP, unless: the CTAP lies wholly within the final
// 12 months of a trade that ceased, when it goes 3 years back with no cap (s.39); or the CTAP ends from 1 April 2020
// to 31 March 2022, when it goes 3 years back with at most 2,000,000 before the 12 months (FA 2021 Sch 2). Each
// start is the loss-making CTAP's first day the number of years earlier.
TEST(LossCarryBackTest, TheWindowOfATerminalLossAndOfTheTemporaryExtension) {
    const struct {
        std::int32_t lossStart, lossEnd, ceased;
        std::int32_t start, twelveMonths;
        double cap;
    } cases[] = {
        // A trade carried on, the CTAP ending after 31 March 2022: 12 months.
        {Day(2022, 4, 1), Day(2023, 3, 31), 0, Day(2021, 4, 1), Day(2021, 4, 1), -1},
        // A CTAP ending on 31 March 2020, the day before the extension: 12 months.
        {Day(2019, 4, 1), Day(2020, 3, 31), 0, Day(2018, 4, 1), Day(2018, 4, 1), -1},
        // CTAPs ending on the first and the last day of the extension, and one between: 3 years, capped.
        {Day(2019, 4, 2), Day(2020, 4, 1), 0, Day(2016, 4, 2), Day(2018, 4, 2), 2000000},
        {Day(2021, 1, 1), Day(2021, 12, 31), 0, Day(2018, 1, 1), Day(2020, 1, 1), 2000000},
        {Day(2021, 4, 1), Day(2022, 3, 31), 0, Day(2018, 4, 1), Day(2020, 4, 1), 2000000},
        // The last CTAP of a trade that ceased on 31 December 2024, wholly within the final 12 months: 3 years.
        {Day(2024, 1, 1), Day(2024, 12, 31), Day(2024, 12, 31), Day(2021, 1, 1), Day(2023, 1, 1), -1},
        // A CTAP that ended before the final 12 months: 12 months only.
        {Day(2023, 1, 1), Day(2023, 12, 31), Day(2024, 12, 31), Day(2022, 1, 1), Day(2022, 1, 1), -1},
        // A CTAP that began before them: 3 years for the part of its loss within them (below).
        {Day(2023, 10, 1), Day(2024, 9, 30), Day(2024, 12, 31), Day(2020, 10, 1), Day(2022, 10, 1), -1},
        // A trade ceasing on 29 February 2024: the final 12 months run from 1 March 2023, 3 years back 1 March 2020.
        {Day(2023, 3, 1), Day(2024, 2, 29), Day(2024, 2, 29), Day(2020, 3, 1), Day(2022, 3, 1), -1},
        // A terminal loss within the extension's dates goes back 3 years without the cap.
        {Day(2021, 1, 1), Day(2021, 12, 31), Day(2021, 12, 31), Day(2018, 1, 1), Day(2020, 1, 1), -1},
    };
    for (const auto& c : cases) {
        const CarryBackWindow w = CarryBackWindowOf(c.lossStart, c.lossEnd, c.ceased);
        EXPECT_EQ(w.start, c.start) << c.lossStart;
        EXPECT_EQ(w.twelveMonths, c.twelveMonths) << c.lossStart;
        EXPECT_DOUBLE_EQ(w.extensionCap, c.cap) << c.lossStart;
    }
    // The CTAP of 1 October 2023 to 30 September 2024 (366 days) holds 274 days of the final 12 months from
    // 1 January 2024; one wholly within them goes back whole.
    EXPECT_DOUBLE_EQ(CarryBackWindowOf(Day(2023, 10, 1), Day(2024, 9, 30), Day(2024, 12, 31)).terminalShare,
                     274.0 / 366.0);
    EXPECT_DOUBLE_EQ(CarryBackWindowOf(Day(2024, 1, 1), Day(2024, 12, 31), Day(2024, 12, 31)).terminalShare, 0.0);
    EXPECT_DOUBLE_EQ(CarryBackWindowOf(Day(2023, 1, 1), Day(2023, 12, 31), Day(2024, 12, 31)).terminalShare, 0.0);
    // A CTAP of 2017-07-01 to 2018-06-30 against a window from 1 January 2018: its last 181 days of 365.
    EXPECT_DOUBLE_EQ(CarryBackShareOfCTAP(Day(2017, 7, 1), Day(2018, 6, 30), Day(2021, 1, 1), Day(2018, 1, 1)),
                     181.0 / 365.0);
    EXPECT_DOUBLE_EQ(CarryBackShareOfCTAP(Day(2018, 7, 1), Day(2019, 6, 30), Day(2021, 1, 1), Day(2018, 1, 1)), 1.0);
}

// The part of the carry-back before the 12 months is held to the cap, latest first: three years of profits of
// 1,500,000 behind a loss of 2021 take 1,500,000 within the 12 months and 2,000,000 (1,500,000 + 500,000) beyond.
TEST(LossCarryBackTest, TheExtensionBeyondTheTwelveMonthsIsHeldToItsCap) {
    std::vector<CarryBackTarget> targets(3);
    targets[0].room = 1500000;  // 2020, within the 12 months
    targets[1].room = targets[1].extension = 1500000;
    targets[2].room = targets[2].extension = 1500000;
    CapCarryBackExtension(&targets, 2000000);
    EXPECT_DOUBLE_EQ(targets[0].room, 1500000);
    EXPECT_DOUBLE_EQ(targets[1].room, 1500000);
    EXPECT_DOUBLE_EQ(targets[2].room, 500000);
    EXPECT_DOUBLE_EQ(CarryBackRoom(targets), 3500000);
    // A CTAP across the 12 months' first day: its room of 100.50 holds 60.25 before them; a cap of 50 keeps 90.25.
    std::vector<CarryBackTarget> across(1);
    across[0].room = 100.5;
    across[0].extension = 60.25;
    CapCarryBackExtension(&across, 50);
    EXPECT_DOUBLE_EQ(across[0].room, 90.25);
    // No cap (a terminal loss): every room stands.
    std::vector<CarryBackTarget> terminal(2);
    terminal[0].room = terminal[0].extension = 3000000;
    terminal[1].room = terminal[1].extension = 4000000;
    CapCarryBackExtension(&terminal, -1);
    EXPECT_DOUBLE_EQ(CarryBackRoom(terminal), 7000000);
}

}  // namespace
