// The asset pools screen without write access over pools never worked out (they are worked out in memory, shown,
// and nothing is stored), and the captions of the AIA rows by the change of the cap the CTAP straddles.
#include "../steps_fixture.h"

#include <string>

#include "busobjects/Assets.h"
#include "busobjects/PeriodData.h"
#include "bustax/writeaccess.h"
#include "computation/PoolRecalculation.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "records/client/AccountPeriodSetup.h"
#include "screens/capital_allowances/menu/AssetPoolsDialogUI.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using namespace poolsform;

class AssetPoolsInMemoryTest : public StepsFixture {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        StepsFixture::TearDown();
    }
    static CPeriodData Stored(int n) {
        const bool single = g_CTaxCurrency.ctap_data->next == nullptr;
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, n, 0, single);
    }
    static PERIOD_DATA StoredPeriod() {
        PERIOD_DATA p{};
        (void)BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &p,
                                                  g_CTaxCurrency.period_id, 0);
        return p;
    }
    static void AddMainPoolAsset(std::uint32_t number, long bought, double value) {
        AssetData d;
        d.group = 2;
        d.asset_no = number;
        d.purchase_date = static_cast<std::int32_t>(bought);
        d.price = d.initial_wdv = value;
        d.pool_type = 'G';
        d.pooled_flag = 'Y';
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, d));
    }
    // Runs option E's entry with a keying script.
    void OpenPools(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script);
        ua::ScopedAgent scoped(agent_);
        OpenMaintainAssetPools(&g_CTaxCurrency);
    }
    ua::ScriptAgent agent_;
};

// 2023, a calendar year: 10,000 brought forward (keyed) and a purchase of 4,000 covered by the AIA. The screen
// shows the pools worked out (WDA 18% of 10,000 = 1,800; AIA 4,000) although nothing could be stored, takes a
// keyed WDA, and afterwards neither the period data, the period record nor the CTAP's blocks hold anything of it.
TEST_F(AssetPoolsInMemoryTest, WithoutWriteAccessPoolsNeverWorkedOutAreWorkedOutForTheScreenAlone) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    AddMainPoolAsset(1, Day(2023, 5, 1), 4000);
    const ap_data before = *Result(1)->general_pool;
    const PERIOD_DATA periodBefore = StoredPeriod();
    g_PoolsRecalculated = 0;
    bustax::WithdrawWriteAccess(true);
    OpenPools(
        "answer Yes\n"
        "expect form Pools Brought Forward\nset Main pool brought forward = 10000\nok\n"
        "expect form Maintain Asset Pools\n"
        "expect field 4112 = 10000\nexpect field 4127 = 1800\nexpect field 4142 = 4000\nexpect field 4171 = 4000\n"
        "set 4127 = 500\nok\n");
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
    EXPECT_TRUE(agent_.Finished());
    EXPECT_TRUE(agent_.transcript().Contains(kPoolsWorkedInMemoryText));
    EXPECT_TRUE(agent_.transcript().Contains("the asset pools have not been saved"));
    EXPECT_FALSE(agent_.transcript().Contains("could not be recalculated"));
    bustax::WithdrawWriteAccess(false);

    const CPeriodData stored = Stored(1);
    EXPECT_NE(stored.GetPflag(), 'Y');
    EXPECT_DOUBLE_EQ(stored.GetGp_wdv_bf(), 0);
    EXPECT_DOUBLE_EQ(stored.GetGp_wda(), 0);
    EXPECT_DOUBLE_EQ(stored.GetGp_aia(), 0);
    EXPECT_EQ(stored.GetOverride_gp_wdvbf(), 0);
    const PERIOD_DATA period = StoredPeriod();
    EXPECT_EQ(period.pflag, periodBefore.pflag);
    EXPECT_EQ(period.spflag, periodBefore.spflag);
    // The blocks are as they were before the screen: neither the pools worked out nor the WDA keyed stay.
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->wdv_bf, before.wdv_bf);
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->wda, before.wda);
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->aia, before.aia);
    EXPECT_EQ(g_PoolsRecalculated, 0);  // nothing stored, so nothing for the menu to compute again
}

// With write access the same keying works the pools out, stores them and keeps the WDA keyed.
TEST_F(AssetPoolsInMemoryTest, WithWriteAccessThePoolsWorkedOutAndTheWDAKeyedAreStored) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    AddMainPoolAsset(1, Day(2023, 5, 1), 4000);
    OpenPools(
        "answer Yes\n"
        "expect form Pools Brought Forward\nset Main pool brought forward = 10000\nok\n"
        "expect form Maintain Asset Pools\nexpect field 4127 = 1800\nset 4127 = 500\nok\n");
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
    EXPECT_FALSE(agent_.transcript().Contains(kPoolsWorkedInMemoryText));
    const CPeriodData stored = Stored(1);
    EXPECT_EQ(stored.GetPflag(), 'Y');
    EXPECT_DOUBLE_EQ(stored.GetGp_wdv_bf(), 10000);
    EXPECT_DOUBLE_EQ(stored.GetGp_wda(), 500);
    EXPECT_DOUBLE_EQ(stored.GetGp_aia(), 4000);
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->wda, 500);
}

// Without write access, the brought-forward figures cancelled: nothing could be worked out, and the screen still
// shows what is stored.
TEST_F(AssetPoolsInMemoryTest, WithoutWriteAccessACancelledBroughtForwardStillShowsTheScreen) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    bustax::WithdrawWriteAccess(true);
    OpenPools("answer Yes\nexpect form Pools Brought Forward\ncancel\nexpect form Maintain Asset Pools\n"
              "expect field 4127 = 0\ncancel\nanswer Yes\n");
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
    EXPECT_TRUE(agent_.transcript().Contains("could not be recalculated"));
    bustax::WithdrawWriteAccess(false);
    EXPECT_NE(Stored(1).GetPflag(), 'Y');
}

// ---- captions of the AIA rows ----

struct CaptionCase {
    int y1, m1, d1, y2, m2, d2;
    std::vector<std::string> captions;
};

class AssetPoolsRowCaptionsTest : public AssetPoolsInMemoryTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(AssetPoolsRowCaptionsTest, EachSplitOfTheCapTakesItsOwnCaptions) {
    const CaptionCase& c = GetParam();
    LoadOneCTAP(Day(c.y1, c.m1, c.d1), Day(c.y2, c.m2, c.d2));
    CapitalAllowancesPooledDialog dialog(&g_CTaxCurrency, g_CTaxCurrency.period_id, Day(c.y1, c.m1, c.d1));
    dialog.OpenForm();
    ASSERT_EQ(dialog.AIARows(), int(c.captions.size()));
    const long ids[3] = {kRowCaption1, kRowCaption2, kRowCaption3};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool used = i < c.captions.size();
        EXPECT_EQ(dialog.Marker(ids[i]), used ? c.captions[i] : std::string()) << "row " << i + 1;
        EXPECT_EQ(dialog.Field(ids[i])->is_visible(), used) << "row " << i + 1;
    }
    EXPECT_EQ(dialog.Field(kMain.row1)->is_visible(), !c.captions.empty());
}

INSTANTIATE_TEST_SUITE_P(
    AIARowSplits, AssetPoolsRowCaptionsTest,
    ::testing::Values(
        // Across the fall of 1 April 2012 and the rise of 1 January 2013: three rows.
        CaptionCase{2012, 3, 1, 2013, 2, 28,
                    {"Additions AIA to 31/03/2012", "Additions AIA 01/04/12 - 31/12/12",
                     "Additions AIA from 01/01/2013"}},
        // Across 1 January 2013 alone: the last two.
        CaptionCase{2012, 7, 1, 2013, 6, 30, {"Additions AIA 01/04/12 - 31/12/12", "Additions AIA from 01/01/2013"}},
        CaptionCase{2014, 1, 1, 2014, 12, 31, {"Additions AIA to 31/03/2014", "Additions AIA from 01/04/2014"}},
        CaptionCase{2015, 7, 1, 2016, 6, 30, {"Additions AIA to 31/12/2015", "Additions AIA from 01/01/2016"}},
        CaptionCase{2018, 4, 1, 2019, 3, 31, {"Additions AIA to 31/12/2018", "Additions AIA from 01/01/2019"}},
        // The changes without captions of their own: the start of the allowance, the rise of 2010, the fall of
        // 2012 on its own.
        CaptionCase{2008, 1, 1, 2008, 12, 31, {"Additions AIA to 31/03/2008", "Additions AIA from 01/04/2008"}},
        CaptionCase{2010, 1, 1, 2010, 12, 31, {"Additions AIA to 31/03/2010", "Additions AIA from 01/04/2010"}},
        CaptionCase{2011, 7, 1, 2012, 6, 30, {"Additions AIA to 31/03/2012", "Additions AIA from 01/04/2012"}},
        // The cut once due on 1 January 2022 never took effect: no split; nor inside one cap.
        CaptionCase{2021, 7, 1, 2022, 6, 30, {}}, CaptionCase{2023, 1, 1, 2023, 12, 31, {}}));

}  // namespace
