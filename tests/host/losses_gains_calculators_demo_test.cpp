// The trading-losses and chargeable-gains calculators of the computation report over every demo company: after
// `ctax compute --json`, the client loaded in this process gives, CTAP by CTAP, the losses carried forward and the
// capital figures that the computation printed.
#include <gtest/gtest.h>

#include <vector>

#include "busobjects/MultipleTrade.h"
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "outputs/computation_report/calculators/CorpTaxCalcTradingLosses.h"
#include "demo_calculators_fixture.h"

namespace {

using namespace ctaxtest;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

constexpr double kPenny = 0.005;

using LossesGainsDemoTest = DemoCalculatorsTest;

TEST_F(LossesGainsDemoTest, TheCalculatorsGiveTheComputedLossesAndGainsOfEveryCTAP) {
    ASSERT_EQ(host::ListClients().size(), 7u);
    bool smallSeen = false, gainsSeen = false;
    std::vector<CMultipleTrade> trades;
    ForEachComputedCTAP(
        [&](const ComputedCTAP& c) {
            CorpTaxCalcTradingLosses losses(&g_CTaxCurrency, c.ctap, c.return_record, &trades);
            losses.Calculate();
            EXPECT_NEAR(losses.GetCompanyLosses().GetLossesCarriedForward(),
                        c.figures["trading_losses_cf"].get<double>(), kPenny);
            EXPECT_NEAR(losses.GetCompanyLosses().losses_bf, c.figures["trading_losses_bf"].get<double>(), kPenny);

            CorpTaxCalcChargeableGains gains(&g_CTaxCurrency, c.ctap, c.return_record);
            gains.Calculate();
            EXPECT_NEAR(gains.gross_gains, c.figures["gains_for_period"].get<double>(), kPenny);
            EXPECT_NEAR(gains.allowable_losses_in_year, c.figures["capital_loss_for_period"].get<double>(), kPenny);
            EXPECT_NEAR(gains.losses_brought_forward, c.figures["capital_losses_bf"].get<double>(), kPenny);
            EXPECT_NEAR(gains.net_chargeable_gains, c.figures["net_chargeable_gains"].get<double>(), kPenny);

            if (c.client.id == "SMALL04") {
                // The 2021 loss of 15,000 brought into 2022 and set against its profit.
                smallSeen = true;
                EXPECT_NEAR(losses.GetCompanyLosses().losses_bf, 15000, kPenny);
                EXPECT_TRUE(losses.HasTradingLosses());
            }
            if (c.client.id == "BRIDGE02") {
                gainsSeen = true;
                EXPECT_NEAR(gains.gross_gains, 48000, kPenny);
                EXPECT_NEAR(gains.allowable_losses_in_year, 6500, kPenny);
                EXPECT_NEAR(gains.net_chargeable_gains, 41500, kPenny);
            }
        },
        [&](const host::ClientSummary&) { trades = CMultipleTrade::ReadTrades(g_CTaxCurrency.client_ref); });
    EXPECT_TRUE(smallSeen);
    EXPECT_TRUE(gainsSeen);
}

}  // namespace
