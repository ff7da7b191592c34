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

}  // namespace
