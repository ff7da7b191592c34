// A trading loss carried back under CTA 2010 s.37(3)(b): the 12 months before the loss-making period, the part of an
// earlier period within them by days (s.37(6)), and the sharing out latest period first, each at most its room.
#include <gtest/gtest.h>

#include <vector>

#include "computation/KeptCarryBacks.h"
#include "computation/LossCarryBack.h"
#include "recordstore/kqhelpers.h"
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

// A CTAP as a target of a loss: its dates, the profits its own claims leave and, for the loss-making CTAP ending an
// earlier period, what that period carries back. Its room and extension as the search gives them for the loss
// whose window starts `windowStart` with its 12 months from `twelveMonths` and begins `lossStart`.
CarryBackTarget Target(std::int32_t start, std::int32_t end, double profits, double carriedBack, std::int32_t lossStart,
                       std::int32_t windowStart, std::int32_t twelveMonths) {
    CarryBackTarget t;
    t.start = start;
    t.end = end;
    t.profits_left = profits;
    t.loss_carried_back = carriedBack;
    t.room = kqround(profits * CarryBackShareOfCTAP(start, end, lossStart, windowStart), 2, 2);
    t.extension = t.room - kqround(profits * CarryBackShareOfCTAP(start, end, lossStart, twelveMonths), 2, 2);
    return t;
}

TEST(LossCarryBackTest, TheWindowsOfPeriodEndsThatShareACap) {
    EXPECT_EQ(ExtensionCapWindowOf(Day(2020, 3, 31)), 0);
    EXPECT_EQ(ExtensionCapWindowOf(Day(2020, 4, 1)), 1);
    EXPECT_EQ(ExtensionCapWindowOf(Day(2021, 3, 31)), 1);
    EXPECT_EQ(ExtensionCapWindowOf(Day(2021, 4, 1)), 2);
    EXPECT_EQ(ExtensionCapWindowOf(Day(2022, 3, 31)), 2);
    EXPECT_EQ(ExtensionCapWindowOf(Day(2022, 4, 1)), 0);
}

// Two short periods ending in the year from 1 April 2020 share one cap (FA 2021 Sch 2), behind three years of
// 1,500,000 of profits. The period of January to June 2020 lost 2,500,000 and carried it back: 2019 took 1,500,000
// within its 12 months, 2018 the other 1,000,000 beyond them (within its cap of 2,000,000). The period of July to
// December 2020 then goes back from 1 July 2017, its 12 months from 1 July 2019: 2019 has nothing left, 2018 has
// 500,000 left, 2017 its 184 days from 1 July, 1,500,000 x 184/365 = 756,164.38. All of it lies beyond its 12 months,
// and the cap of the window has 2,000,000 - 1,000,000 = 1,000,000 left: 500,000 from 2018 and 500,000 from 2017.
// What the CTAPs bring back is kept with the earlier loss's shares: 2019 1,500,000, 2018 1,000,000.
TEST(LossCarryBackTest, TwoLossesEndingInOneWindowShareItsCap) {
    const std::int32_t lossStart = Day(2020, 7, 1), from = Day(2017, 7, 1), twelve = Day(2019, 7, 1);
    std::vector<CarryBackTarget> targets = {
        Target(Day(2020, 1, 1), Day(2020, 6, 30), 0, 2500000, lossStart, from, twelve),
        Target(Day(2019, 1, 1), Day(2019, 12, 31), 1500000, 0, lossStart, from, twelve),
        Target(Day(2018, 1, 1), Day(2018, 12, 31), 1500000, 0, lossStart, from, twelve),
        Target(Day(2017, 1, 1), Day(2017, 12, 31), 1500000, 0, lossStart, from, twelve),
    };
    const CarryBackWindow window = CarryBackWindowOf(lossStart, Day(2020, 12, 31), 0);
    ASSERT_EQ(window.start, from);
    const double cap = AllowForEarlierCarryBacks(&targets, Day(2020, 12, 31), window);
    EXPECT_DOUBLE_EQ(cap, 1000000);
    EXPECT_DOUBLE_EQ(targets[1].brought_back, 1500000);
    EXPECT_DOUBLE_EQ(targets[2].brought_back, 1000000);
    EXPECT_DOUBLE_EQ(targets[3].brought_back, 0);
    EXPECT_DOUBLE_EQ(targets[1].room, 0);
    EXPECT_DOUBLE_EQ(targets[2].room, 500000);
    EXPECT_DOUBLE_EQ(targets[3].room, 756164.38);
    CapCarryBackExtension(&targets, cap);
    EXPECT_DOUBLE_EQ(targets[2].room, 500000);
    EXPECT_DOUBLE_EQ(targets[3].room, 500000);
    EXPECT_DOUBLE_EQ(CarryBackRoom(targets), 1000000);
    // With a cap of its own the loss would have reached 2,000,000 of the 3,000,000 beyond its 12 months (2019's 181
    // days before 1 July 2019, 743,835.62, 2018 and 2017's part) besides 2019's 756,164.38 within them.
}

// A loss of the year 2021, ending in the second window, keeps a cap of its own whatever the losses of the first
// took. Behind it: July to December 2020 with profits of 400,000 (within its 12 months from 1 January 2020), the
// loss-making January to June 2020 (2,500,000 carried back: 1,500,000 to 2019 within its 12 months, 1,000,000 to
// 2018 of 5,000,000 beyond them), 2019 and 2018. The loss of 2021 finds 2019 taken, 4,000,000 left in 2018 beyond its
// 12 months, capped at 2,000,000: 2,400,000 in all. The same CTAPs behind a loss ending in the first window (by
// 31 March 2021) leave it the first window's 1,000,000: 1,400,000.
TEST(LossCarryBackTest, LossesEndingInEachWindowHaveTheirOwnCaps) {
    const std::int32_t lossStart = Day(2021, 1, 1), from = Day(2018, 1, 1), twelve = Day(2020, 1, 1);
    const std::vector<CarryBackTarget> behind = {
        Target(Day(2020, 7, 1), Day(2020, 12, 31), 400000, 0, lossStart, from, twelve),
        Target(Day(2020, 1, 1), Day(2020, 6, 30), 0, 2500000, lossStart, from, twelve),
        Target(Day(2019, 1, 1), Day(2019, 12, 31), 1500000, 0, lossStart, from, twelve),
        Target(Day(2018, 1, 1), Day(2018, 12, 31), 5000000, 0, lossStart, from, twelve),
    };
    const struct {
        std::int32_t lossEnd;
        double cap, room;
    } cases[] = {{Day(2021, 12, 31), 2000000, 2400000}, {Day(2021, 3, 31), 1000000, 1400000}};
    for (const auto& c : cases) {
        std::vector<CarryBackTarget> targets = behind;
        const double cap = AllowForEarlierCarryBacks(&targets, c.lossEnd, CarryBackWindowOf(lossStart, c.lossEnd, 0));
        EXPECT_DOUBLE_EQ(cap, c.cap) << c.lossEnd;
        EXPECT_DOUBLE_EQ(targets[2].brought_back, 1500000);
        EXPECT_DOUBLE_EQ(targets[3].brought_back, 1000000);
        CapCarryBackExtension(&targets, cap);
        EXPECT_DOUBLE_EQ(CarryBackRoom(targets), c.room) << c.lossEnd;
    }
}

// Outside the extension the 12 months alone, but an earlier loss carried back still takes its share first: a loss of
// January to June 2023 carried 30,000 back to 2022 (profits 50,000); a loss of July to December 2023 reaches 2022's
// 184 days from 1 July, 50,000 x 184/365 = 25,205.48, but only the 20,000 the earlier loss leaves. No cap.
TEST(LossCarryBackTest, AnEarlierLossCarriedBackToTheSameYearComesFirst) {
    const std::int32_t lossStart = Day(2023, 7, 1), twelve = Day(2022, 7, 1);
    std::vector<CarryBackTarget> targets = {
        Target(Day(2023, 1, 1), Day(2023, 6, 30), 0, 30000, lossStart, twelve, twelve),
        Target(Day(2022, 1, 1), Day(2022, 12, 31), 50000, 0, lossStart, twelve, twelve),
    };
    ASSERT_DOUBLE_EQ(targets[1].room, 25205.48);
    const double cap = AllowForEarlierCarryBacks(&targets, Day(2023, 12, 31), CarryBackWindowOf(lossStart, Day(2023, 12, 31), 0));
    EXPECT_DOUBLE_EQ(cap, -1);
    EXPECT_DOUBLE_EQ(targets[1].brought_back, 30000);
    EXPECT_DOUBLE_EQ(targets[1].room, 20000);
    EXPECT_EQ(ShareCarryBack(targets, 20000), (std::vector<double>{0, 20000}));
}

// The trade ceased on 31 March 2024; both its last periods' losses lie within its final 12 months and go back 3
// years (s.39). April to September 2023 carried back 160,000; October 2023 to March 2024 (the loss keyed) goes back
// from 1 October 2020, its 12 months from 1 October 2022. The earlier loss's own window runs from 1 April 2020: it
// took 100,000 of 2023 and 60,000 of 2022, so 2022 has 40,000 left and 2021's 182 of 365 days from 1 October 2020,
// 73,000 x 182/365 = 36,400: 76,400 in all. Taken as a loss of a trade carried on (12 months, from 1 April 2022), the
// earlier loss would reach 2023 alone and leave 2022 whole.
TEST(LossCarryBackTest, AnEarlierTerminalLossGoesBackItsThreeYearsBeforeTheLaterOne) {
    const std::int32_t ceased = Day(2024, 3, 31), lossStart = Day(2023, 10, 1);
    const CarryBackWindow window = CarryBackWindowOf(lossStart, ceased, ceased);
    ASSERT_EQ(window.start, Day(2020, 10, 1));
    const std::vector<CarryBackTarget> behind = {
        Target(Day(2023, 4, 1), Day(2023, 9, 30), 0, 160000, lossStart, window.start, window.twelveMonths),
        Target(Day(2022, 4, 1), Day(2023, 3, 31), 100000, 0, lossStart, window.start, window.twelveMonths),
        Target(Day(2021, 4, 1), Day(2022, 3, 31), 100000, 0, lossStart, window.start, window.twelveMonths),
        Target(Day(2020, 4, 1), Day(2021, 3, 31), 73000, 0, lossStart, window.start, window.twelveMonths),
    };
    std::vector<CarryBackTarget> targets = behind;
    targets[0].loss_of_ctap = 160000;
    EXPECT_DOUBLE_EQ(AllowForEarlierCarryBacks(&targets, ceased, window, ceased), -1);
    EXPECT_DOUBLE_EQ(targets[1].brought_back, 100000);
    EXPECT_DOUBLE_EQ(targets[2].brought_back, 60000);
    EXPECT_DOUBLE_EQ(targets[3].brought_back, 0);
    EXPECT_EQ(ShareCarryBack(targets, CarryBackRoom(targets)), (std::vector<double>{0, 0, 40000, 36400}));

    std::vector<CarryBackTarget> carriedOn = behind;
    static_cast<void>(AllowForEarlierCarryBacks(&carriedOn, ceased, window, 0));
    EXPECT_DOUBLE_EQ(carriedOn[2].brought_back, 0);
    EXPECT_DOUBLE_EQ(CarryBackRoom(carriedOn), 136400) << "the fault: 2022's 60,000 taken twice";
}

// The same two losses keyed the other way round: the later loss (from 1 October 2023) carried back 120,000 first,
// 100,000 of 2023 and 20,000 of 2022. The earlier loss, keyed now for 160,000, takes 100,000 and 60,000 first (its
// targets' room is not narrowed by the later loss's shares); the later loss's 120,000 moves to what that leaves
// within its reach: 2023 nothing, 2022 40,000, 2021 36,400 (its 182 days), and 43,600 finds no room, coming off its
// claim. Its 12 months (from 1 October 2022) hold none of it; being a terminal loss it has no cap.
TEST(LossCarryBackTest, ALaterLossesSharesMoveWhenTheEarlierLossIsKeyed) {
    const std::int32_t ceased = Day(2024, 3, 31), lossStart = Day(2023, 4, 1);
    const CarryBackWindow window = CarryBackWindowOf(lossStart, Day(2023, 9, 30), ceased);
    ASSERT_EQ(window.start, Day(2020, 4, 1));
    std::vector<CarryBackTarget> targets = {
        Target(Day(2022, 4, 1), Day(2023, 3, 31), 100000, 0, lossStart, window.start, window.twelveMonths),
        Target(Day(2021, 4, 1), Day(2022, 3, 31), 100000, 0, lossStart, window.start, window.twelveMonths),
        Target(Day(2020, 4, 1), Day(2021, 3, 31), 73000, 0, lossStart, window.start, window.twelveMonths),
    };
    targets[0].later_brought_back = 100000;
    targets[1].later_brought_back = 20000;
    EXPECT_DOUBLE_EQ(CarryBackRoom(targets), 273000);
    const std::vector<double> shares = ShareCarryBack(targets, 160000);
    EXPECT_EQ(shares, (std::vector<double>{100000, 60000, 0}));
    LaterCarryBack later;
    later.start = Day(2023, 10, 1);
    later.end = ceased;
    later.claim = 120000;
    later.loss = 120000;
    const LaterPlacement moved = PlaceLaterCarryBacks(targets, shares, {later}, ceased);
    EXPECT_EQ(moved.taken, (std::vector<double>{0, 40000, 36400}));
    EXPECT_EQ(moved.cut, (std::vector<double>{43600}));

    // Keyed lower, 50,000, the earlier loss leaves 2023's 50,000 and 2022 whole: the later loss's 120,000 fits
    // latest first, 50,000 and 70,000, and nothing is cut.
    const std::vector<double> fewer = ShareCarryBack(targets, 50000);
    const LaterPlacement back = PlaceLaterCarryBacks(targets, fewer, {later}, ceased);
    EXPECT_EQ(back.taken, (std::vector<double>{50000, 70000, 0}));
    EXPECT_EQ(back.cut, (std::vector<double>{0}));
}

// A deficit carried back again (CTA 2009 s.459(1)(b)): the CTAPs within its 12 months, each holding what it brings
// back as stored, the deficit's own share first (latest CTAP first, as far as its carry-back before goes), the rest
// the other later deficits'. The room is the loan relationship profits for the days within, no more than what its own
// reliefs and its group relief leave (`profits_for_deficits`, group relief first), less the others' shares.
// - the year to 31 March 2023 brings back 30,000, all this deficit's, and its group relief leaves 5,000: it keeps its
//   30,000 as this deficit's (not 5,000 of it and 25,000 as another's), and may take 5,000 now;
// - the same year with no group relief (30,000 left) and 20,000 of what it brings back another deficit's: 10,000 is
//   this deficit's, and it may take 30,000 - 20,000 = 10,000;
// - a year ending before the 12 months is not reached.
TEST(LossCarryBackTest, ADeficitsTargetsKeepItsOwnSharesWithinWhatGroupReliefLeaves) {
    const struct {
        double profitsForDeficits, broughtBack, carriedBefore;
        double before, others, room;
    } cases[] = {{5000, 30000, 30000, 30000, 0, 5000}, {30000, 30000, 10000, 10000, 20000, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profitsForDeficits);
        std::vector<CarryBackTarget> all(2);
        all[0].start = Day(2022, 4, 1);
        all[0].end = Day(2023, 3, 31);
        all[0].loan_relationship_profits = 30000;
        all[0].profits_for_deficits = c.profitsForDeficits;
        all[0].deficits_brought_back = c.broughtBack;
        all[1].start = Day(2021, 4, 1);
        all[1].end = Day(2022, 3, 31);
        all[1].loan_relationship_profits = 50000;
        all[1].profits_for_deficits = 50000;
        const DeficitTargets within = DeficitCarryBackTargets(all, Day(2023, 4, 1), c.carriedBefore);
        ASSERT_EQ(within.targets.size(), 1u);
        EXPECT_DOUBLE_EQ(within.before[0], c.before);
        EXPECT_DOUBLE_EQ(within.others[0], c.others);
        EXPECT_DOUBLE_EQ(within.targets[0].room, c.room);
        EXPECT_DOUBLE_EQ(within.targets[0].extension, 0.0);
    }
}

}  // namespace
