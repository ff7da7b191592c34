// The driver's pre-computation of a multiple-trade client: each trade's result and losses arising for the CTAP
// and the company's total go into the trading-losses objects.

#include "../../computation/steps_fixture.h"

#include <cstdio>

#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/MultipleTradeAllocation.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriver.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;
using Orba::Tax::DAL::Wrappers::CMultipleTradeAllocation;

constexpr std::uint32_t kSales = 4000;
constexpr std::uint32_t kDepreciation = 5000;

// The first trade takes the sales of 10,000 and the depreciation of 2,000 (added back): 10,000. The second has
// nothing in the accounts and a deduction posted to it: its loss.
class PreComputationTest : public StepsFixture {
protected:
    void LoadTwoTrades(double secondTradeDeduction) {
        const long start = Day(2021, 1, 1);
        LoadOneCTAP(start, Day(2021, 12, 31));
        Result(1)->trading_days_fraction = 1.0;
        const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
        ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Repairs", 0, 0)));
        const std::uint32_t entry = g_CTaxCurrency.posting_entry_no;
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kSales, 0, 1, 10000}));
        ASSERT_TRUE(CMultipleTradeAllocation::StoreTradeAllocation(client, entry, {kDepreciation, 0, 1, 2000}));
        AddLedgerLine(1, 0, kSales, 10000, start + 5);
        AddLedgerLine(2, kDepreciation, 0, 2000, start + 5);
        MapGroup(305, {kDepreciation});
        BuildGroups();
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 4;
        p.number = 101;
        p.amount = secondTradeDeduction;
        p.date = static_cast<std::uint32_t>(start + 20);
        p.trade_flag = 'N';
        p.trade_no = 2;
        std::snprintf(p.description, sizeof p.description, "deduction");
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
        BuildPostingMaster();
    }

    static CCorpTradingLosses Losses(long trade) {
        return CCorpTradingLosses(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade);
    }
};

// The second trade's loss, what of it was set against the other trade's income beforehand, the losses arising
// and the company's total.
void ExpectPreComputed(double loss, double usedElsewhere, double arising, double company) {
    {
        CCorpTradingLosses second(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 2);
        second.SetLessUtilisedAgainstOtherMultipleTradesIncome(usedElsewhere);
        ASSERT_TRUE(second.Save());
    }
    CTaxCompDriver driver;
    ASSERT_TRUE(driver.PreComputeMultipleTrades(true));
    const auto losses = [](long trade) {
        return CCorpTradingLosses(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, trade);
    };
    EXPECT_DOUBLE_EQ(losses(1).GetTradingProfitLoss(), 10000);
    EXPECT_DOUBLE_EQ(losses(1).GetLossesArisingInTheCTAP(), 0);  // a profit gives none
    EXPECT_DOUBLE_EQ(losses(2).GetTradingProfitLoss(), -loss);
    EXPECT_DOUBLE_EQ(losses(2).GetLossesArisingInTheCTAP(), arising);
    EXPECT_DOUBLE_EQ(losses(0).GetTradingProfitLoss(), company);
}

TEST_F(PreComputationTest, TwoTradesOf10000AndMinus4000GiveTheCompany6000) {
    LoadTwoTrades(4000);
    ExpectPreComputed(4000, 0, 4000, 6000);
}

TEST_F(PreComputationTest, ALossPartlySetAgainstTheOtherTradeLeavesTheRestArising) {
    LoadTwoTrades(5000);
    ExpectPreComputed(5000, 2000, 3000, 5000);
}

TEST_F(PreComputationTest, ATradeEndedBeforeTheCTAPIsLeftOutAndTheFlagMustBeSet) {
    LoadTwoTrades(4000);
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(3, "Closed", 0, Day(2020, 12, 31))));
    {
        CCorpTradingLosses closed = Losses(3);
        closed.SetTradingProfitLoss(777);
        ASSERT_TRUE(closed.Save());
    }
    CTaxCompDriver driver;
    ASSERT_TRUE(driver.PreComputeMultipleTrades(false));  // without the flag nothing is written
    EXPECT_DOUBLE_EQ(Losses(0).GetTradingProfitLoss(), 0);
    EXPECT_DOUBLE_EQ(Losses(1).GetTradingProfitLoss(), 0);
    ASSERT_TRUE(driver.PreComputeMultipleTrades(true));
    EXPECT_DOUBLE_EQ(Losses(3).GetTradingProfitLoss(), 777);
    EXPECT_DOUBLE_EQ(Losses(0).GetTradingProfitLoss(), 6000);
}

}  // namespace
