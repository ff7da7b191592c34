// The asset pools screen on the last CTAP of a trade: no WDA, AIA or first-year allowance is given there, and the
// additions that would have had one stay in their pool as additions, relieved by the balancing allowance, both on
// the screen and in what OK stores.
#include "../steps_fixture.h"

#include <string>

#include "busobjects/PeriodData.h"
#include "records/client/AccountPeriodSetup.h"
#include "screens/capital_allowances/menu/AssetPoolsDialogUI.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

class AssetPoolsLastYearTest : public StepsFixture {
protected:
    static CPeriodData Stored() {
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true);
    }
    bool Run(const std::string& script) {
        CapitalAllowancesPooledDialog dialog(&g_CTaxCurrency, g_CTaxCurrency.period_id,
                                             g_CTaxCurrency.period_start.GetDay());
        agent_ = ua::ScriptAgent::FromText(script);
        ua::ScopedAgent scoped(agent_);
        return dialog.process();
    }
    ua::ScriptAgent agent_;
};

// 2023, the trade's last year: the main pool brought 42,000 forward and added 92,500 under the AIA and 1,000 under
// the 100% first-year allowance; the special rate pool brought 12,500 forward and added 15,000 under the AIA.
TEST_F(AssetPoolsLastYearTest, AdditionsThatLoseTheirAllowancesStayInTheirPools) {
    LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
    CPeriodData d = Stored();
    d.SetPflag('Y');
    d.SetSpflag('Y');
    d.SetOverride_gp_wdvbf(1);
    d.SetGp_wdv_bf(42000), d.SetGp_add_aia(92500), d.SetGp_aia(92500), d.SetGp_wda(7560);
    d.SetGp_add_fya100(1000), d.SetGp_fya100(1000);
    d.SetSp_wdv_bf(12500), d.SetSp_add_aia(15000), d.SetSp_aia(15000), d.SetSp_wda(750);
    ASSERT_TRUE(d.EnsurePersisted());
    for (ap_data* pool : {Result(1)->general_pool, Result(1)->motor_pool, Result(1)->special_pool}) pool->last_yr = 1;

    EXPECT_TRUE(Run("expect field 4127 = 0\nexpect field 4142 = 0\nexpect field 4171 = 0\nexpect field 4152 = 0\n"
                    "expect field 4133 = 93500\nexpect field 4110 = 135500\nexpect field 4105 = -135500\n"
                    "expect field 4103 = 0\n"
                    "expect field 4183 = 0\nexpect field 4180 = 0\nexpect field 4187 = 15000\n"
                    "expect field 4181 = -27500\nexpect field 4170 = 0\nok\n"));
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
    const CPeriodData stored = Stored();
    EXPECT_DOUBLE_EQ(stored.GetGp_add(), 93500);
    EXPECT_DOUBLE_EQ(stored.GetGp_add_aia(), 0);
    EXPECT_DOUBLE_EQ(stored.GetGp_aia(), 0);
    EXPECT_DOUBLE_EQ(stored.GetGp_add_fya100(), 0);
    EXPECT_DOUBLE_EQ(stored.GetGp_wda(), 0);
    EXPECT_DOUBLE_EQ(stored.GetSp_add(), 15000);
    EXPECT_DOUBLE_EQ(stored.GetSp_add_aia(), 0);
    EXPECT_DOUBLE_EQ(stored.GetSp_aia(), 0);
    // The whole of each pool is the balancing allowance: 42,000 + 92,500 + 1,000 and 12,500 + 15,000.
    EXPECT_DOUBLE_EQ(Result(1)->general_pool->bchg, -135500);
    EXPECT_DOUBLE_EQ(Result(1)->special_pool->bchg, -27500);
}

}  // namespace
