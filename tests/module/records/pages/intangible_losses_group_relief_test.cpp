// What the non-trading intangible fixed assets page hands on when stored: the part of the loss brought forward that
// arose under the reformed rules, as surrenderable to the group, and the losses page's record.
#include "issue_pages_fixture.h"

#include "busobjects/GroupReliefValues.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "screens/capital_allowances/claims/NonTradingFixedAssetsUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Runs each test on a loaded client. The keying agent is a member, so its failure can still be
// read after the page has closed.
class IntangibleLossesGroupRelief : public ReliefPagesFixture {
protected:
    // Windows left by a page go before the base fixture takes down what they were opened on.
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Fetches the values anew at each call. The number counts from 1, so Values(1) goes with
    // CTAPNo_1.
    static CGroupReliefValues Values(int ctapNo) {
        return GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo);
    }
    // Writes from a fresh object without reading first, so each store states the whole loss
    // brought forward and its split. A failed ASSERT here leaves only this helper; the calling
    // test goes on.
    static void Store(CTAPNo ctap, double lossBf, double pre, double post) {
        NonTradingFixedAssetsDataAccess w(ctap);
        w.loss_bf = lossBf;
        w.loss_bf_pre = pre;
        w.loss_bf_post = post;
        ASSERT_TRUE(w.Write());
    }
    ua::ScriptAgent agent_;
};

TEST_F(IntangibleLossesGroupRelief, TheReformedPartBroughtForwardIsSurrenderableAndTheOtherAmountsStay) {
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 6, 30), {0.7, 0.3});
    {
        // Other amounts are persisted before the page's record is stored, so the checks below show
        // that the store changes one amount and leaves these alone.
        CGroupReliefValues v = Values(1);
        v.SetBroughtForwardTradingLossSurrenderable(300.0);
        v.SetBroughtForwardExcessManagementExpensesSurrenderable(40.0);
        v.SetTradingLossMaxGR(900.0);
        ASSERT_TRUE(v.EnsurePersisted());
    }
    Store(CTAPNo_1, 1000.0, 400.0, 600.0);
    CGroupReliefValues v = Values(1);
    EXPECT_DOUBLE_EQ(v.GetBroughtForwardNonTradingLossOnFixedAssetsSurrenderable(), 600.0);
    EXPECT_DOUBLE_EQ(v.GetBroughtForwardTradingLossSurrenderable(), 300.0);
    EXPECT_DOUBLE_EQ(v.GetBroughtForwardExcessManagementExpensesSurrenderable(), 40.0);
    EXPECT_DOUBLE_EQ(v.GetTradingLossMaxGR(), 900.0);
    EXPECT_DOUBLE_EQ(Values(2).GetBroughtForwardNonTradingLossOnFixedAssetsSurrenderable(), 0.0)
        << "another CTAP's values are its own";

    // The amount follows the record: a later store with nothing after the reform clears it.
    Store(CTAPNo_1, 1000.0, 1000.0, 0.0);
    // Fetched again, because v was taken before the second store.
    EXPECT_DOUBLE_EQ(Values(1).GetBroughtForwardNonTradingLossOnFixedAssetsSurrenderable(), 0.0);
    EXPECT_DOUBLE_EQ(Values(1).GetBroughtForwardTradingLossSurrenderable(), 300.0);
}

TEST_F(IntangibleLossesGroupRelief, OKOnThePageStoresTheLossesRecord) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Store(CTAPNo_1, 5000.0, 0.0, 5000.0);
    double available = -1.0;
    const FAC_ROW rows[] = {{2114, 8, kFacNumber, &available}, {}};
    EXPECT_FALSE(Get(71, 6, rows)) << "no losses record before the page is stored";

    // Gains of 3,000 are keyed against the 5,000 brought forward, yet the surrenderable amount
    // expected below is the full 5,000.
    agent_ = ua::ScriptAgent::FromText("set Gains = 3000\nok\n", "ntfa71.key");
    {
        // The agent drives the page only within this block; its failure is looked at afterwards.
        ua::ScopedAgent scoped(agent_);
        EXPECT_TRUE(RunNonTradingFixedAssetsPage(CTAPNo_1, 0));
    }
    EXPECT_FALSE(agent_.Failure()) << agent_.Failure()->Message();
    EXPECT_TRUE(Get(71, 6, rows)) << "the losses page's record is written with the page";
    EXPECT_DOUBLE_EQ(Values(1).GetBroughtForwardNonTradingLossOnFixedAssetsSurrenderable(), 5000.0);
}

}  // namespace
