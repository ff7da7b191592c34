// The trading-losses and chargeable-gains calculators of the computation report over every demo company: after
// `ctax compute --json`, the client loaded in this process gives, CTAP by CTAP, the losses carried forward and the
// capital figures that the computation printed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/MultipleTrade.h"
#include "client/CTAPAccessors.h"
#include "client/ClientSetup.h"
#include "client/ModuleFiles.h"
#include "computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "useragent/agents.h"
#include "../module/shell/loaded_client.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

constexpr double kPenny = 0.005;

class LossesGainsDemoTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
        kq::SetDataFolder(dir_.string());
    }
    void TearDown() override {
        ReleaseLoadedClient();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    // Loads the client's latest period as the module does (its return set up, every CTAP computed).
    static void Load(const host::ClientSummary& c) {
        ReleaseLoadedClient();
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, c.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = static_cast<std::uint32_t>(c.periods.size());
        toolbar->business_no = c.client_no;
        toolbar->liable_for_ct = 1;
        GetPostingPath(posting_path, sizeof posting_path);
        OpenModuleFiles();
        ClientSetup setup(&g_CTaxCurrency);
        ASSERT_EQ(setup.ProcessLoadClientResult(setup.SelectCtaxClient(true), &g_CTaxCurrency), LoadClientLoaded);
        ASSERT_TRUE(setup.SetUpCT600Structure(true));
    }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
};

TEST_F(LossesGainsDemoTest, TheCalculatorsGiveTheComputedLossesAndGainsOfEveryCTAP) {
    const std::vector<host::ClientSummary> clients = host::ListClients();
    ASSERT_EQ(clients.size(), 5u);
    bool smallSeen = false, gainsSeen = false;
    for (const host::ClientSummary& c : clients) {
        SCOPED_TRACE(c.id);
        const Result run = Ctax("compute " + Q(dir_) + " --client " + c.id + " --json");
        ASSERT_EQ(run.code, 0) << run.err;
        const json computed = json::parse(run.out, nullptr, false);
        ASSERT_FALSE(computed.is_discarded()) << run.out;
        const json& ctaps = computed["ctaps"];

        Load(c);
        ASSERT_NE(g_CTaxCurrency.account_period, nullptr);
        std::vector<CMultipleTrade> trades = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref);
        CCTAPCollection* collection = g_CTaxCurrency.account_period->GetCTAPCollection();
        ASSERT_EQ(static_cast<std::size_t>(collection->GetNumberOfCTAPs()), ctaps.size());
        for (int n = 1; n <= collection->GetNumberOfCTAPs(); ++n) {
            SCOPED_TRACE("CTAP " + std::to_string(n));
            CCTAP* ctap = collection->Get(static_cast<CTAPNo>(n));
            ASSERT_NE(ctap, nullptr);
            const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap->GetCTAPNo()));
            CT600Struct* returnRecord = GetCT600StructForCTAP(code);
            const json& figures = ctaps[n - 1];

            CorpTaxCalcTradingLosses losses(&g_CTaxCurrency, ctap, returnRecord, &trades);
            losses.Calculate();
            EXPECT_NEAR(losses.GetCompanyLosses().GetLossesCarriedForward(), figures["trading_losses_cf"].get<double>(),
                        kPenny);
            EXPECT_NEAR(losses.GetCompanyLosses().losses_bf, figures["trading_losses_bf"].get<double>(), kPenny);

            CorpTaxCalcChargeableGains gains(&g_CTaxCurrency, ctap, returnRecord);
            gains.Calculate();
            EXPECT_NEAR(gains.gross_gains, figures["gains_for_period"].get<double>(), kPenny);
            EXPECT_NEAR(gains.allowable_losses_in_year, figures["capital_loss_for_period"].get<double>(), kPenny);
            EXPECT_NEAR(gains.losses_brought_forward, figures["capital_losses_bf"].get<double>(), kPenny);
            EXPECT_NEAR(gains.net_chargeable_gains, figures["net_chargeable_gains"].get<double>(), kPenny);

            if (c.id == "SMALL04") {
                // The 2021 loss of 15,000 brought into 2022 and set against its profit.
                smallSeen = true;
                EXPECT_NEAR(losses.GetCompanyLosses().losses_bf, 15000, kPenny);
                EXPECT_TRUE(losses.HasTradingLosses());
            }
            if (c.id == "BRIDGE02") {
                gainsSeen = true;
                EXPECT_NEAR(gains.gross_gains, 48000, kPenny);
                EXPECT_NEAR(gains.allowable_losses_in_year, 6500, kPenny);
                EXPECT_NEAR(gains.net_chargeable_gains, 41500, kPenny);
            }
        }
    }
    EXPECT_TRUE(smallSeen);
    EXPECT_TRUE(gainsSeen);
}

}  // namespace
