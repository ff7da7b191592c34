// The losses record of non-trading intangible fixed assets through its data access (the brought-forward check,
// the splits, the empty-record rule, write access) and the page that edits it, driven by keying scripts.
#include "issue_pages_fixture.h"

#include "bustax/writeaccess.h"
#include "computation/capital_allowances/claims/NonTradingFixedAssetsFigures.h"
#include "screens/capital_allowances/claims/NonTradingFixedAssetsUI.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class IntangibleLossesPage : public ReliefPagesFixture {
protected:
    // Write access is given back first, so a test that ends early while it is withdrawn cannot
    // affect the next one.
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // The loss carried forward goes wholly into the earlier part, so that its split adds up with
    // nothing in the later part.
    static void Store(CTAPNo ctap, double lossBf, double pre, double post, double lossCf = 0) {
        NonTradingFixedAssetsDataAccess w(ctap);
        w.loss_bf = lossBf;
        w.loss_bf_pre = pre;
        w.loss_bf_post = post;
        w.loss_cf = lossCf;
        w.loss_cf_pre = lossCf;
        ASSERT_TRUE(w.Write());
    }
    // Each run replaces the agent, so Failure and Boxes speak of the latest script only. The
    // result is the page's own: true after OK, false after cancel.
    bool RunPage(CTAPNo ctap, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "ntfa.key");
        ua::ScopedAgent scoped(agent_);
        return RunNonTradingFixedAssetsPage(ctap, 0);
    }
    // An empty string means the script met no failure, which lets a test compare it directly.
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    ua::ScriptAgent agent_;
};

// A split of the loss brought forward that does not add up, or any split before the reform, is all before it.
TEST_F(IntangibleLossesPage, TheBroughtForwardSplitHoldsOnlyWhenItAddsUpUnderTheReformedRules) {
    // 600 + 300 = 900 falls short of 1,000, so the whole 1,000 is read as the earlier part; 400 +
    // 600 makes 1,000 and is kept as stored.
    struct Case {
        long start, end;
        double pre, post, wantPre, wantPost;
    } cases[] = {
        {Day(2021, 1, 1), Day(2021, 12, 31), 600, 300, 1000, 0},  // after the reform, 900 is not 1,000
        {Day(2021, 1, 1), Day(2021, 12, 31), 400, 600, 400, 600},
    };
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    for (const Case& c : cases) {
        Store(CTAPNo_1, 1000, c.pre, c.post);
        // A new object is read, so the figures come from the record and not from what Store set.
        NonTradingFixedAssetsDataAccess r(CTAPNo_1);
        EXPECT_EQ(r.Read(), 0);
        EXPECT_DOUBLE_EQ(r.loss_bf, 1000);
        EXPECT_DOUBLE_EQ(r.loss_bf_pre, c.wantPre) << c.pre << "/" << c.post;
        EXPECT_DOUBLE_EQ(r.loss_bf_post, c.wantPost);
    }
}

TEST_F(IntangibleLossesPage, BeforeTheReformTheWholeLossBroughtForwardArosePre2017) {
    LoadCTAPs(Day(2015, 1, 1), Day(2015, 12, 31), {1.0});
    // 400 + 600 adds up to 1,000 here too: it is the 2015 period, not the sum, that moves
    // everything to the earlier part.
    Store(CTAPNo_1, 1000, 400, 600);
    NonTradingFixedAssetsDataAccess r(CTAPNo_1);
    EXPECT_EQ(r.Read(), 0);
    EXPECT_DOUBLE_EQ(r.loss_bf_pre, 1000);
    EXPECT_DOUBLE_EQ(r.loss_bf_post, 0);
}

// Works on the object alone, with no client loaded, because the kind is passed in. For the amount
// brought forward, kind 1 puts all 500 in the earlier part and kind 2 keeps the 100 and 400 given.
TEST_F(IntangibleLossesPage, BroughtForwardAndCarriedForwardSplitsFollowTheLossesKind) {
    NonTradingFixedAssetsDataAccess a(CTAPNo_1);
    a.SetBroughtForward(1, 500, 100, 400);
    EXPECT_DOUBLE_EQ(a.loss_bf, 500);
    EXPECT_DOUBLE_EQ(a.loss_bf_pre, 500);
    EXPECT_DOUBLE_EQ(a.loss_bf_post, 0);
    a.SetBroughtForward(2, 500, 100, 400);
    EXPECT_DOUBLE_EQ(a.loss_bf_pre, 100);
    EXPECT_DOUBLE_EQ(a.loss_bf_post, 400);

    struct Case {
        int kind;
        double wantPre, wantPost;
    } cases[] = {{0, 800, 0}, {1, 100, 100}, {2, 0, 800}};
    // Each case starts from 800 with parts of 100 and 100. Kind 0 moves all 800 to the earlier
    // part and kind 2 to the later, while kind 1 leaves both parts alone even though they make
    // only 200.
    for (const Case& c : cases) {
        a.loss_cf = 800;
        a.loss_cf_pre = 100;
        a.loss_cf_post = 100;
        a.AdjustCarriedForwardSplit(c.kind);
        EXPECT_DOUBLE_EQ(a.loss_cf_pre, c.wantPre) << c.kind;
        EXPECT_DOUBLE_EQ(a.loss_cf_post, c.wantPost) << c.kind;
    }
}

TEST_F(IntangibleLossesPage, AnEmptyRecordIsNeverCreatedAndAStoredOneIsDeletedWhenEmptied) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    NonTradingFixedAssetsDataAccess empty(CTAPNo_1);
    ASSERT_TRUE(empty.Write());
    // Read answers 0 for a record found and 4 when there is none. Write still succeeds for an
    // empty record, so its result does not tell whether a record exists.
    EXPECT_EQ(NonTradingFixedAssetsDataAccess(CTAPNo_1).Read(), 4);  // nothing was written
    Store(CTAPNo_1, 1000, 1000, 0);
    EXPECT_EQ(NonTradingFixedAssetsDataAccess(CTAPNo_1).Read(), 0);
    // This object was never read and holds no figures, so writing it removes the stored record.
    ASSERT_TRUE(NonTradingFixedAssetsDataAccess(CTAPNo_1).Write());
    EXPECT_EQ(NonTradingFixedAssetsDataAccess(CTAPNo_1).Read(), 4);
}

TEST_F(IntangibleLossesPage, WithoutWriteAccessTheRecordIsNotStored) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    bustax::WithdrawWriteAccess(true);
    NonTradingFixedAssetsDataAccess w(CTAPNo_1);
    // A figure is needed: an empty record would not be stored even with write access, and the test
    // would prove nothing.
    w.gains = 3000;
    EXPECT_FALSE(w.Write());
    bustax::WithdrawWriteAccess(false);
    EXPECT_EQ(NonTradingFixedAssetsDataAccess(CTAPNo_1).Read(), 4);
}

TEST_F(IntangibleLossesPage, TheLossFiguresSplitWhatIsAvailable) {
    // The first amount is limited to what is available: 500 against 400 uses 400 and leaves 0.
    // Below, a second amount of 150 fits and leaves 400 - 150 = 250.
    const LossFiguresHelper keyedFirst(500, 0, 400);
    EXPECT_DOUBLE_EQ(keyedFirst.GetFirstUsed(), 400);
    EXPECT_DOUBLE_EQ(keyedFirst.GetRemainingAfterFirst(), 0);
    const LossFiguresHelper keyedSecond(0, 150, 400);
    EXPECT_DOUBLE_EQ(keyedSecond.GetSecondUsed(), 150);
    EXPECT_DOUBLE_EQ(keyedSecond.GetRemainingAfterSecond(), 250);
    // Gains 3,000 against 5,000 brought forward with 4,000 available: 3,000 used, 2,000 left; no gains, none used.
    EXPECT_DOUBLE_EQ(UsedAgainstGains(3000, 5000, 4000), 3000);
    EXPECT_DOUBLE_EQ(5000 - UsedAgainstGains(3000, 5000, 4000), 2000);
    EXPECT_DOUBLE_EQ(UsedAgainstGains(0, 5000, 4000), 0);
    // Gains of 6,000 exceed both other figures, so the 4,000 available is the limit.
    EXPECT_DOUBLE_EQ(UsedAgainstGains(6000, 5000, 4000), 4000);
    // The last argument is a ceiling: with the same first three figures, lowering it from 1,000 to
    // 700 lowers the result to 700.
    EXPECT_DOUBLE_EQ(MaximumUtilisable(500, 800, 300, 1000), 1000);
    EXPECT_DOUBLE_EQ(MaximumUtilisable(500, 800, 300, 700), 700);
    // 500 + 800 - 300 - 200 - 100 = 700. In the next case 0 + 100 - 300 would be -200, and the
    // result stops at 0.
    EXPECT_DOUBLE_EQ(NonTradingLossCarriedForward(500, 800, 300, 200, 100), 700);
    EXPECT_DOUBLE_EQ(NonTradingLossCarriedForward(0, 100, 300, 0, 0), 0);
}

TEST_F(IntangibleLossesPage, ALaterCTAPBringsForwardWhatTheCTAPBeforeCarriedForward) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.7, 0.3});
    Store(CTAPNo_1, 0, 0, 0, 1750);
    // The second CTAP has no record of its own yet; the page offers the 1,750 from the first, and
    // OK stores it as the second's loss brought forward.
    EXPECT_TRUE(RunPage(CTAPNo_2, "expect field Loss brought forward = 1750\nok\n")) << Failure();
    NonTradingFixedAssetsDataAccess second(CTAPNo_2);
    EXPECT_EQ(second.Read(), 0);
    EXPECT_DOUBLE_EQ(second.loss_bf, 1750);
}

// Without profits left for the losses the maximum is 0: a keyed 1,200 is refused and the maximum put back.
TEST_F(IntangibleLossesPage, AUtilisedAmountAboveTheMaximumIsRefusedAndTheMaximumPutBack) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Store(CTAPNo_1, 5000, 5000, 0);
    const bool ok = RunPage(CTAPNo_1, "tick Utilised amount keyed\nset Utilised = 1200\nset Gains = 0\n"
                                      "expect field Utilised = 0\ncancel\n");
    // False comes from the cancel. Only together with the empty failure does it show that the
    // script got that far, past the expected 0 in Utilised.
    EXPECT_FALSE(ok);
    EXPECT_EQ(Failure(), "");
    const std::vector<std::string> boxes = Boxes();
    // Stops the test here if no box was shown, since front() on an empty vector is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find("Amount utilised cannot exceed \u00a30"), std::string::npos) << boxes.front();
}

}  // namespace
