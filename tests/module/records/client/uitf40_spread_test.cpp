// The UITF40 adjustment period test and the spreading of the adjustment over the accounting periods.
#include "client_fixture.h"

#include "records/client/UITF40Spread.h"

namespace {

// No start is held. A period begins on the day after the one before it ends, and the first begins
// at the incorporation.
struct Period {
    int year, month, day;  // the period's end
};

class UITF40Test : public ClientFixture {
protected:
    // A company incorporated on 1 January 2004 with periods ending on the dates given, ids from 1.
    void Periods(std::initializer_list<Period> ends) {
        // The incorporation gives the first period its start, so the ends must be listed in date
        // order. The first period gets id 1, the next id 2.
        AddIncorporation(kClient, Day(2004, 1, 1));
        std::uint32_t id = 0;
        for (const Period& p : ends) AddPeriod(kClient, Day(p.year, p.month, p.day), ++id);
    }
    // A flat copy of one spread period. The tuples let a whole list of CTAPs be compared with a
    // single ==.
    struct Row {
        std::int32_t id;
        int sequence;
        long start, end;
        int actual;
        std::vector<std::tuple<int, std::int32_t, long, int>> ctaps;  // number, code, end, band
    };
    // Runs the spread on the adjustment passed in, which keeps the resulting periods, and returns
    // them as rows in their stored order.
    static std::vector<Row> Spread(CUITF40AdjustmentCTax& adjustment) {
        UITF40AdjustmentHelper(adjustment).SpreadUITF40Adjustment();
        std::vector<Row> rows;
        for (const auto& p : adjustment.GetAccountPeriods()) {
            Row r{p->GetId(), p->GetSequence(), p->GetStartDate(), p->GetEndDate(), p->IsActual(), {}};
            for (const auto& c : p->GetCTAPs())
                r.ctaps.emplace_back(c->GetNumber(), c->GetCode(), c->GetEndDate(), c->GetBand());
            rows.push_back(r);
        }
        return rows;
    }
    // Built before the test body adds its periods, so the periods have to be read when the spread
    // runs. With 0.0 given, the stored figure is the one used.
    CUITF40AdjustmentCTax adjustment_{PMCO_INT_REF{kClientKindCompany, kClient}, 0.0};
};

// The adoption date is 22/06/2005. In the second case the first period runs from 01/01/2004 to
// 31/12/2005 and so contains it, which is the one case that gives false.
TEST_F(UITF40Test, AdjustmentPeriodExistsUnlessTheAdoptionFallsInTheFirstTradingPeriod) {
    struct Case {
        const char* name;
        std::vector<Period> ends;
        bool want;
    };
    const Case cases[] = {
        {"adoption in the second period", {{2004, 12, 31}, {2005, 12, 31}}, true},
        {"adoption in the first period", {{2005, 12, 31}, {2006, 12, 31}}, false},
        {"no period holds the adoption date", {{2004, 12, 31}}, true},
    };
    std::uint32_t client = 100;
    for (const Case& c : cases) {
        // Each case has its own client, and the period ids follow from it (1011 and 1012 for
        // client 101), so the cases do not see each other's periods.
        ++client;
        AddIncorporation(client, Day(2004, 1, 1));
        std::uint32_t id = client * 10;
        for (const Period& p : c.ends) AddPeriod(client, Day(p.year, p.month, p.day), ++id);
        EXPECT_EQ(HasUITF40AdjustmentPeriod(client), c.want) << c.name;
    }
}

TEST_F(UITF40Test, SpreadTakesThePeriodsFromTheAdoptionThenComputedYearsUpToTheLimit) {
    // The adoption date (22/06/2005) falls in the 2005 period; the limit is six years after 31/12/2004.
    Periods({{2004, 12, 31}, {2005, 12, 31}, {2007, 6, 30}, {2008, 6, 30}});
    const std::vector<Row> rows = Spread(adjustment_);
    ASSERT_EQ(rows.size(), 6U);
    // Id, sequence, start, end and actual flag. A computed year has id -1 and flag 0, and runs for
    // twelve months from the end of the period before. The year to 30/06/2010 ends before the
    // limit of 31/12/2010, so one more is added.
    const std::vector<std::tuple<std::int32_t, int, long, long, int>> periods = {
        {2, 1, Day(2005, 1, 1), Day(2005, 12, 31), 1},
        {3, 2, Day(2006, 1, 1), Day(2007, 6, 30), 1},
        {4, 3, Day(2007, 7, 1), Day(2008, 6, 30), 1},
        {-1, 4, Day(2008, 7, 1), Day(2009, 6, 30), 0},
        {-1, 5, Day(2009, 7, 1), Day(2010, 6, 30), 0},
        {-1, 6, Day(2010, 7, 1), Day(2011, 6, 30), 0},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& [id, sequence, start, end, actual] = periods[i];
        EXPECT_EQ(rows[i].id, id) << i;
        EXPECT_EQ(rows[i].sequence, sequence) << i;
        EXPECT_EQ(rows[i].start, start) << i;
        EXPECT_EQ(rows[i].end, end) << i;
        EXPECT_EQ(rows[i].actual, actual) << i;
    }
    using C = std::tuple<int, std::int32_t, long, int>;
    // The band follows the CTAP's end date: 2 up to three years after the adoption, 3 up to six
    // years, 4 beyond that.
    EXPECT_EQ(rows[0].ctaps, (std::vector<C>{{1, 6, Day(2005, 12, 31), 2}}));
    // Eighteen months: two CTAPs, both ending within three years of the adoption.
    EXPECT_EQ(rows[1].ctaps, (std::vector<C>{{1, 6, Day(2006, 12, 31), 2}, {2, 7, Day(2007, 6, 30), 2}}));
    EXPECT_EQ(rows[2].ctaps, (std::vector<C>{{1, 6, Day(2008, 6, 30), 3}}));   // after 22/06/2008
    EXPECT_EQ(rows[4].ctaps, (std::vector<C>{{1, 6, Day(2010, 6, 30), 3}}));
    EXPECT_EQ(rows[5].ctaps, (std::vector<C>{{1, 6, Day(2011, 6, 30), 4}}));   // after 22/06/2011
}

TEST_F(UITF40Test, SpreadStopsAfterThePeriodThatEndsBeyondTheLimit) {
    // The 2010 period ends exactly on the limit, which does not stop the spread; 2011 is still
    // taken and 2012 is left out.
    Periods({{2004, 12, 31}, {2005, 12, 31}, {2006, 12, 31}, {2007, 12, 31}, {2008, 12, 31}, {2009, 12, 31},
             {2010, 12, 31}, {2011, 12, 31}, {2012, 12, 31}});
    const std::vector<Row> rows = Spread(adjustment_);
    ASSERT_EQ(rows.size(), 7U);  // 2005 to 2011: 2011 ends after the limit of 31/12/2010
    EXPECT_EQ(rows.front().end, Day(2005, 12, 31));
    EXPECT_EQ(rows.back().end, Day(2011, 12, 31));
    for (const Row& r : rows) EXPECT_EQ(r.actual, 1);
}

TEST_F(UITF40Test, LoadedPeriodsCTAPsTakeTheirProfitAndNothingIsSpreadWithoutAnAdoptionPeriod) {
    Periods({{2004, 12, 31}, {2005, 12, 31}, {2007, 6, 30}});
    // Period 3 becomes the loaded one. It covers eighteen months, hence the two records, with
    // codes 6 and 7.
    g_CTaxCurrency.period_id = 3;
    ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).AllocateCTAPData(&g_CTaxCurrency, 2));
    const double profits[2] = {1500.0, 750.0};
    // Writes to the first eight bytes of the income page, which is where the spread is expected to
    // find the CTAP's profit. A field put in front of it would break this set-up.
    std::memcpy(&g_CTaxCurrency.ct600->income, &profits[0], sizeof(double));
    std::memcpy(&g_CTaxCurrency.ct600->next->income, &profits[1], sizeof(double));
    Spread(adjustment_);
    const CUITF40AdjustmentCTAP* first = adjustment_.GetCTAP(3, 6);
    const CUITF40AdjustmentCTAP* second = adjustment_.GetCTAP(3, 7);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(first->GetProfit(), 1500.0);
    EXPECT_DOUBLE_EQ(second->GetProfit(), 750.0);
    const CUITF40AdjustmentCTAP* other = adjustment_.GetCTAP(2, 6);
    ASSERT_NE(other, nullptr);
    // Period 2 is not the loaded one, so its CTAP has no profit at all, which is not the same as a
    // profit of zero.
    EXPECT_FALSE(other->HasProfit());

    // This company starts in 2010, after the adoption date, so it has no adjustment period and its
    // list stays empty.
    CUITF40AdjustmentCTax later(PMCO_INT_REF{kClientKindCompany, 77}, 0.0);
    AddIncorporation(77, Day(2010, 1, 1));
    AddPeriod(77, Day(2010, 12, 31), 50);
    Spread(later);
    EXPECT_TRUE(later.GetAccountPeriods().empty());
}

TEST_F(UITF40Test, ComputeTakesTheLeastOfAThirdASixthOfProfitAndWhatIsLeftThenTheBalanceAtTheEnd) {
    // 2005 to 2007 are the client's own periods; 2008 to 2010 are computed years up to the limit.
    Periods({{2004, 12, 31}, {2005, 12, 31}, {2006, 12, 31}, {2007, 12, 31}});
    ASSERT_TRUE(CUITF40AdjustmentCTax::StoreAdjustment(kClient, 30000.0));
    ASSERT_TRUE(CUITF40AdjustmentCTax::StoreCTAPAdjustment(kClient, 4, 6, 2500.0));  // the user's own for 2007
    // The order matters: the spread creates the CTAPs that GetCTAP finds, Populate brings in the
    // stored figures, and Compute needs both these and the profits.
    UITF40AdjustmentHelper(adjustment_).SpreadUITF40Adjustment();
    adjustment_.GetCTAP(2, 6)->SetProfit(90000.0);  // a sixth is 15,000: a third (10,000) applies
    adjustment_.GetCTAP(3, 6)->SetProfit(24000.0);  // a sixth: 4,000
    // A sixth is 100,000, so the computed figure is the third, 10,000, but the user's 2,500 is
    // what is taken.
    adjustment_.GetCTAP(4, 6)->SetProfit(600000.0);
    ASSERT_TRUE(adjustment_.Populate());
    EXPECT_DOUBLE_EQ(adjustment_.GetAdjustmentAmount(), 30000.0);
    adjustment_.Compute();

    std::vector<double> taken;
    // 30,000 less 10,000, 4,000 and 2,500 leaves 13,500 for the last CTAP, so the six figures add
    // up to the whole adjustment. Here the last computed year ends on the limit and no further
    // year follows.
    for (const auto& p : adjustment_.GetAccountPeriods())
        for (const auto& c : p->GetCTAPs()) taken.push_back(c->GetAdjustment());
    // Computed years have no profit, so nothing until the last, which takes the balance.
    EXPECT_EQ(taken, (std::vector<double>{10000.0, 4000.0, 2500.0, 0.0, 0.0, 13500.0}));
    // The computed figure is kept beside the user's own and is not overwritten by it.
    EXPECT_DOUBLE_EQ(adjustment_.GetCTAP(4, 6)->GetComputedAdjustment(), 10000.0);
    EXPECT_TRUE(adjustment_.GetCTAP(4, 6)->HasAdjustedAdjustment());

    // A figure given to the constructor is spread in place of the stored one; nothing stored for a stranger.
    CUITF40AdjustmentCTax given(PMCO_INT_REF{kClientKindCompany, kClient}, 600.0);
    UITF40AdjustmentHelper(given).SpreadUITF40Adjustment();
    given.Populate();
    EXPECT_DOUBLE_EQ(given.GetAdjustmentAmount(), 600.0);
    CUITF40AdjustmentCTax stranger(PMCO_INT_REF{kClientKindCompany, 9999}, 0.0);
    // Populate returns false when no figure was given and none is stored.
    EXPECT_FALSE(stranger.Populate());
}

// Neither the third (-300) nor a share of profit limits a negative figure, and no profit is set
// here. The first CTAP takes all of the -900, which leaves nothing for the next.
TEST_F(UITF40Test, NegativeAdjustmentIsGivenWholeInTheFirstCTAP) {
    Periods({{2004, 12, 31}, {2005, 12, 31}, {2006, 12, 31}});
    ASSERT_TRUE(CUITF40AdjustmentCTax::StoreAdjustment(kClient, -900.0));
    UITF40AdjustmentHelper(adjustment_).SpreadUITF40Adjustment();
    adjustment_.Populate();
    adjustment_.Compute();
    EXPECT_DOUBLE_EQ(adjustment_.GetCTAP(2, 6)->GetAdjustment(), -900.0);
    EXPECT_DOUBLE_EQ(adjustment_.GetCTAP(3, 6)->GetAdjustment(), 0.0);
}

}  // namespace
