// Restitution tax: the two stored amounts of record 253, the interest apportioned over the CTAP's financial years
// by days and taxed at 45% in each (the rate the law charges restitution interest at, whatever the main rate), the
// totals, and the screen that stores only on OK.
#include "issue_pages_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "screens/pages/return/RestitutionTaxUI.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class RestitutionTaxPage : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }

    // A CTAP of 2021 (365 days) of the version-3 return whose days fall `first` in one financial year and the
    // rest in the next (all in one when `first` is 365).
    void LoadYear(std::uint32_t first, double rate1, double rate2) {
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
        ctap_datastruct* d = Result(1);
        d->fy1_year = 2020;
        d->fy_slices[0].days = first;
        d->fy_slices[0].rate = rate1;
        d->fy2_year = first < 365 ? 2021 : 0;
        d->fy_slices[1].days = 365 - first;
        d->fy_slices[1].rate = rate2;
    }

    static void Store(double interest, double withheld) { ASSERT_TRUE(WriteRestitutionTax(6, interest, withheld)); }
    static bool Stored(double* interest, double* withheld) {
        const FAC_ROW rows[] = {{12500, 8, kFacNumber, interest}, {12501, 8, kFacNumber, withheld}, {}};
        return Get(kRestitutionTaxRecordType, 6, rows);
    }
    static RestitutionTaxBlock Block() { return RestitutionTaxBlockOf(Return(6)); }

    bool Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "restitution.key");
        ua::ScopedAgent scoped(agent_);
        g_CurrentCTAPCode = 6;
        return RunRestitutionTaxDialog(static_cast<CTAPNo>(1), 0);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }

    ua::ScriptAgent agent_;
};

TEST_F(RestitutionTaxPage, InterestIsApportionedByDaysAndTaxedAt45PercentInEachYear) {
    // Main rates of 19% and 25% in the two years: the restitution interest pays 45% in both.
    LoadYear(90, 19, 25);
    Return(6).reconciliation.TaxPayable = 1000;
    Store(1000, 100);
    ASSERT_EQ(ReadRestitutionTax(6, true), 1);
    const RestitutionTaxBlock b = Block();
    EXPECT_EQ(b.year1, 2020u);
    EXPECT_DOUBLE_EQ(b.interest1, 247);  // 1,000 x 90/365 = 246.58
    EXPECT_DOUBLE_EQ(b.rate1, 45);
    EXPECT_DOUBLE_EQ(b.tax1, 111.15);  // 247 x 45%
    EXPECT_EQ(b.year2, 2021u);
    EXPECT_DOUBLE_EQ(b.interest2, 753);  // 1,000 x 275/365 = 753.42
    EXPECT_DOUBLE_EQ(b.rate2, 45);
    EXPECT_DOUBLE_EQ(b.tax2, 338.85);  // 753 x 45%
    EXPECT_DOUBLE_EQ(b.k20, 450);
    EXPECT_DOUBLE_EQ(b.k25, 100);
    EXPECT_DOUBLE_EQ(b.k5, 1000);
    EXPECT_DOUBLE_EQ(b.k30, 1350);  // 1,000 + 450 - 100
    EXPECT_NEAR(b.k35, 350, 1e-9);
    EXPECT_EQ(b.stored_interest, 1000);
    EXPECT_EQ(b.has_interest, 1);
    EXPECT_EQ(b.loaded, 1);
    EXPECT_TRUE(HasRestitutionInterest(&Return(6)));
}

TEST_F(RestitutionTaxPage, WithheldTaxAgainstTheTotal) {
    struct Case {
        double withheld;
        double k25;
        double k35;
    };
    // One financial year (main rate 25%): interest 1,000 gives K20 of 450 at 45%.
    LoadYear(365, 25, 0);
    for (const Case c : {Case{450, 450, 0}, Case{450.01, 0, 450}, Case{0, 0, 450}, Case{120.5, 120.5, 329.5}}) {
        Store(1000, c.withheld);
        ASSERT_EQ(ReadRestitutionTax(6, true), 1);
        const RestitutionTaxBlock b = Block();
        EXPECT_EQ(b.year2, 0u) << "one financial year has no second row";
        EXPECT_DOUBLE_EQ(b.rate1, 45);
        EXPECT_DOUBLE_EQ(b.k20, 450);
        EXPECT_DOUBLE_EQ(b.k25, c.k25) << c.withheld;
        EXPECT_NEAR(b.k35, c.k35, 1e-9) << c.withheld;
        // The stored amount is left as it is.
        double interest = 0, withheld = 0;
        ASSERT_TRUE(Stored(&interest, &withheld));
        EXPECT_DOUBLE_EQ(withheld, c.withheld);
    }
}

TEST_F(RestitutionTaxPage, WithoutRecordTheBlockIsEmptyAndLoadedOnce) {
    LoadYear(90, 19, 25);
    ASSERT_EQ(ReadRestitutionTax(6, false), 1);
    EXPECT_DOUBLE_EQ(Block().k20, 0);
    EXPECT_EQ(Block().loaded, 1);
    EXPECT_FALSE(HasRestitutionInterest(&Return(6)));
    EXPECT_FALSE(HasRestitutionInterest(nullptr));
    // A loaded block is kept until a forced read.
    Store(1000, 0);
    ASSERT_EQ(ReadRestitutionTax(6, false), 1);
    EXPECT_DOUBLE_EQ(Block().k20, 0);
    ASSERT_EQ(ReadRestitutionTax(6, true), 1);
    EXPECT_DOUBLE_EQ(Block().k20, 450);
}

TEST_F(RestitutionTaxPage, ScreenStoresOnOKAndRefusesWithheldAboveTheTotal) {
    LoadYear(90, 19, 25);
    ASSERT_TRUE(Run("expect form Restitution Tax (CT600K)\n"
                    "set 20090 = 1,000\n"
                    "set 20098 = 450.01\n"
                    "ok\n"
                    "answer OK\n"
                    "set 20098 = 450\n"
                    "ok\n"))
        << Failure();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Tax already withheld cannot exceed the total restitution tax.\nPlease amend this entry."),
              std::string::npos)
        << boxes[0];
    double interest = 0, withheld = 0;
    ASSERT_TRUE(Stored(&interest, &withheld));
    EXPECT_DOUBLE_EQ(interest, 1000);
    EXPECT_DOUBLE_EQ(withheld, 450);
    EXPECT_DOUBLE_EQ(Block().k35, 0) << "K25 equal to K20 leaves nothing payable";
}

TEST_F(RestitutionTaxPage, CancelLeavesTheRecordAndNegativeInterestIsRefused) {
    LoadYear(365, 25, 0);
    Store(400, 50);
    ASSERT_FALSE(Run("set 20090 = 900\n"
                     "cancel\n"
                     "answer Yes\n"));
    double interest = 0, withheld = 0;
    ASSERT_TRUE(Stored(&interest, &withheld));
    EXPECT_DOUBLE_EQ(interest, 400);
    EXPECT_DOUBLE_EQ(withheld, 50);

    // A negative interest is refused at the field, naming it, and nothing is stored: the 400 stays.
    EXPECT_FALSE(Run("set 20090 = -200\n"
                     "ok\n"));
    EXPECT_NE(Failure().find("takes no negative amounts"), std::string::npos) << Failure();
    ASSERT_TRUE(Stored(&interest, &withheld));
    EXPECT_DOUBLE_EQ(interest, 400);
}

TEST_F(RestitutionTaxPage, CTAPBeforeTheVersionThreeReturnShowsZerosAndStoresNothing) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2014, 1, 1)));
    ASSERT_TRUE(Run("expect field 20090 = 0.00\n"
                    "ok\n"))
        << Failure();
    double interest = 0, withheld = 0;
    EXPECT_FALSE(Stored(&interest, &withheld));
}

}  // namespace

