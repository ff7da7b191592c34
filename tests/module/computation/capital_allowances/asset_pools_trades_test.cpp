// The asset pools screen of a company with two trades, entered as option E does: the trade picked is the screen's
// alone (the client record's current trade and the period record are the company's again afterwards), and without
// write access neither the picked trade's period record nor its pools are stored, although the trade ends in the
// CTAP shown (which would mark its period record as its last year).
#include "../steps_fixture.h"

#include <string>

#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustax/writeaccess.h"
#include "records/client/AccountPeriodSetup.h"
#include "screens/capital_allowances/menu/AssetPoolsDialogUI.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

constexpr std::uint32_t kHaulage = 2;

class AssetPoolsTradesTest : public StepsFixture {
protected:
    // 2023 with Retail carried on and Haulage ending on 30 September 2023; Haulage's pools worked out (main pool
    // 10,000 brought forward), Retail's not.
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(1, "Retail", 0, 0)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref,
                                               CMultipleTrade(kHaulage, "Haulage", Day(2020, 1, 1), Day(2023, 9, 30))));
        CPeriodData haulage = Pools(kHaulage);
        haulage.SetPflag('Y');
        haulage.SetSpflag('Y');
        haulage.SetGp_wdv_bf(10000);
        haulage.SetOverride_gp_wdvbf(1);
        ASSERT_TRUE(haulage.EnsurePersisted());
        g_PeriodData.field_15 = 'Y';  // the company's period record as the session holds it
    }
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        StepsFixture::TearDown();
    }
    static CPeriodData Pools(std::uint32_t trade) {
        return GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade, true);
    }
    static bool TradePeriodRecordStored(std::uint32_t trade) {
        PERIOD_DATA p{};
        return BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, &p,
                                                   g_CTaxCurrency.period_id, trade);
    }
    void OpenPools(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script);
        ua::ScopedAgent scoped(agent_);
        OpenMaintainAssetPools(&g_CTaxCurrency);
    }
    ua::ScriptAgent agent_;
};

constexpr const char* kKeyHaulage = "expect form Select Trade\nchoose Trade = Haulage\nok\n"
                                    "expect form Multiple Trades - Maintain Asset Pools\nexpect field 4112 = 10000\n"
                                    "set 4130 = 1500\nok\n";

TEST_F(AssetPoolsTradesTest, WithoutWriteAccessNothingOfThePickedTradeIsStored) {
    ASSERT_FALSE(TradePeriodRecordStored(kHaulage));
    bustax::WithdrawWriteAccess(true);
    OpenPools(kKeyHaulage);
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
    EXPECT_TRUE(agent_.transcript().Contains("the asset pools have not been saved"));
    bustax::WithdrawWriteAccess(false);
    // The trade ends in the CTAP shown: with write access its period record would now be stored with its last-year
    // mark; without, none is.
    EXPECT_FALSE(TradePeriodRecordStored(kHaulage));
    EXPECT_DOUBLE_EQ(Pools(kHaulage).GetGp_disp(), 0);
    EXPECT_DOUBLE_EQ(Pools(kHaulage).GetGp_wdv_bf(), 10000);
    EXPECT_NE(Pools(0).GetPflag(), 'Y');  // the company's sums are not stored either
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u);
    EXPECT_EQ(g_PeriodData.trade_no, 0u);
    EXPECT_EQ(g_PeriodData.field_15, 'Y');
}

TEST_F(AssetPoolsTradesTest, WithWriteAccessThePickedTradeIsStoredAndTheSessionWorksOnTheCompanyAfterwards) {
    OpenPools(kKeyHaulage);
    EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->reason;
    EXPECT_FALSE(agent_.transcript().Contains("have not been saved"));
    EXPECT_DOUBLE_EQ(Pools(kHaulage).GetGp_disp(), 1500);
    EXPECT_TRUE(TradePeriodRecordStored(kHaulage));
    EXPECT_DOUBLE_EQ(Pools(0).GetGp_disp(), 1500);  // the company's pools are the trades' sums
    // The client record and the period record are the company's again: a computation run now stores its figures
    // under the company's keys.
    EXPECT_EQ(g_CTaxCurrency.trade_no, 0u);
    EXPECT_EQ(g_PeriodData.trade_no, 0u);
    EXPECT_EQ(g_PeriodData.field_15, 'Y');
}

}  // namespace
