#include <filesystem>

#include "busobjects/CorpTradingLosses.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "busobjects/MultipleTrade.h"
#include "computation/ComputationCurrency.h"
#include "computation/FinancialYears.h"
#include "recordstore/kqerror.h"
#include "computation_fixture.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

class ComputeAllCTAPsTest : public ComputationFixture {
protected:
    // A four-year period: four CTAPs.
    void LoadFourCTAPs() { LoadComputationClient(Day(2017, 1, 1), Day(2020, 12, 31), {0.25, 0.25, 0.25, 0.25}); }

    std::vector<std::string> Statuses() const { return agent_.transcript().Of(ua::EntryKind::Status); }

    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
};

TEST_F(ComputeAllCTAPsTest, NothingIsRecomputedWhenEveryCTAPIsCurrent) {
    LoadFourCTAPs();
    MarkAll(1);
    Result(2)->fy1_year = 1999;  // a recomputation would overwrite it
    EXPECT_TRUE(EnsureComputationCurrentFromMenu());
    EXPECT_EQ(Result(2)->fy1_year, 1999);
    EXPECT_TRUE(Statuses().empty());
}

TEST_F(ComputeAllCTAPsTest, OneStaleCTAPRecomputesThemAllInOrderAndRestoresTheCodes) {
    LoadFourCTAPs();
    MarkAll(1);
    Result(3)->computed = 0;
    for (int n = 1; n <= 4; ++n) Result(n)->fy1_year = 1999;
    g_CurrentCTAPCode = 13;
    g_ComputeCTAPCode = 7;
    EXPECT_TRUE(EnsureComputationCurrentFromPage());
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Result(n)->computed, 1u);
        EXPECT_EQ(Result(n)->fy1_year, 2015 + n);  // each CTAP from its own dates (1 January: the year before)
    }
    EXPECT_EQ(Statuses().size(), 1u);
    EXPECT_EQ(ua::StatusLine(), "Computation complete");
    EXPECT_EQ(g_CurrentCTAPCode, 13);
    EXPECT_EQ(g_ComputeCTAPCode, 7);
}

TEST_F(ComputeAllCTAPsTest, ALastRecordMarkedOddlyAnswersFalseWithoutRecomputing) {
    LoadFourCTAPs();
    MarkAll(1);
    Result(4)->computed = 2;
    Result(1)->fy1_year = 1999;
    EXPECT_FALSE(EnsureComputationCurrent(1));
    EXPECT_EQ(Result(1)->fy1_year, 1999);
}

TEST_F(ComputeAllCTAPsTest, ARunThatStopsEarlyIsNotCurrent) {
    LoadFourCTAPs();
    // The third CTAP has lost its result record: the run stops there.
    CCTAP* third = g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_3);
    ctap_datastruct* record = Result(3);
    *third = CCTAP(CTAPNo_3, third->GetStartDate(), third->GetEndDate(), nullptr);
    EXPECT_FALSE(EnsureComputationCurrentFromMenu());
    EXPECT_EQ(Result(1)->computed, 1u);
    EXPECT_EQ(Result(2)->computed, 1u);
    EXPECT_EQ(record->computed, 0u);
    EXPECT_EQ(Result(4)->computed, 0u);
    EXPECT_TRUE(Statuses().empty());
    EXPECT_EQ(g_ComputeCTAPCode, 0);  // as before the run
}

// The period from 1 October 1990 to 31 December 1992: the first CTAP (to 30 September 1991) lies before financial
// year 1992, the first with tax rates. It is refused, the run stops there, and neither it nor the CTAP after it is
// taken as computed; the reason names the year reached and the earliest year supported.
TEST_F(ComputeAllCTAPsTest, ACTAPReachingAYearWithoutRatesIsRefusedAndEndsTheRun) {
    LoadComputationClient(Day(1990, 10, 1), Day(1992, 9, 30), {0.5, 0.5});
    kq::ClearErrors();
    Result(1)->pcct = 999;  // no step runs: nothing of the CTAP is worked out
    EXPECT_FALSE(EnsureComputationCurrentFromMenu());
    EXPECT_EQ(Result(1)->computed, kCTAPRefused);
    EXPECT_EQ(Result(2)->computed, kCTAPNotComputed);
    EXPECT_EQ(Result(1)->pcct, 999);
    EXPECT_TRUE(Statuses().empty());
    bool named = false;
    for (const kq::ErrorReport& e : kq::Errors())
        named = named || (e.message.find("reaches financial year 1990") != std::string::npos &&
                          e.message.find("the earliest financial year supported is 1992") != std::string::npos);
    EXPECT_TRUE(named);
    EXPECT_EQ(MissingTaxRatesReason(Day(1992, 4, 1), Day(1993, 3, 31)), "");
}

TEST_F(ComputeAllCTAPsTest, WithoutALoadedPeriodNothingIsCurrent) {
    EXPECT_FALSE(EnsureComputationCurrentFromMenu());
    EXPECT_FALSE(RunComputationForAllCTAPs(nullptr));
}

TEST_F(ComputeAllCTAPsTest, TheSecondCTAPBringsForwardWhatTheFirstCarriedForward) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.67, 0.33});
    ctap_datastruct* first = Result(1);
    ctap_datastruct* second = Result(2);
    first->trading_losses_cf = 1500;
    first->trading_losses_cf_pre = 1000;
    first->trading_losses_cf_post = 500;
    first->capital_losses_cf = 700;
    first->sch_a_losses_cf = 300;
    first->act_bf = 40;  // nothing to set it against: carried forward whole
    first->shadow_act_bf = 20;
    first->trading_losses_bf = 11;  // the first CTAP keeps its own opening balances
    first->capital_losses_bf = 12;

    ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    // The first CTAP's closing balances are those its own computation worked out.
    EXPECT_EQ(second->trading_losses_bf, first->trading_losses_cf);
    EXPECT_EQ(second->trading_losses_bf_pre, first->trading_losses_cf_pre);
    EXPECT_EQ(second->trading_losses_bf_post, first->trading_losses_cf_post);
    EXPECT_EQ(second->capital_losses_bf, first->capital_losses_cf);
    EXPECT_EQ(second->sch_a_losses_bf, first->sch_a_losses_cf);
    EXPECT_EQ(second->act_bf, 40);
    EXPECT_EQ(second->shadow_act_bf, 20);
    EXPECT_EQ(first->trading_losses_cf, 11);  // nothing of the trade used its losses
    EXPECT_EQ(first->capital_losses_cf, 12);
    EXPECT_EQ(first->trading_losses_bf, 11);
    EXPECT_EQ(first->capital_losses_bf, 12);
}

TEST_F(ComputeAllCTAPsTest, ATradeByTradeClientBringsForwardEachTradesLosses) {
    LoadComputationClient(Day(2015, 1, 1), Day(2016, 6, 30), {0.67, 0.33});  // before the reform: type 0
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    const std::uint32_t period = g_CTaxCurrency.period_id;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Haulage", 0, 0)));
    const int firstNo = Result(1)->row_ctap_no, secondNo = Result(2)->row_ctap_no;
    {
        CCorpTradingLosses retail(client, period, firstNo, 1);
        retail.SetTradingProfitLoss(-1000);
        ASSERT_TRUE(retail.Save());
        CCorpTradingLosses haulage(client, period, firstNo, 2);
        haulage.SetTradingProfitLoss(-5000);
        haulage.SetAmountToCarryForwardOverride(600, 0, 0);  // kept, not recalculated
        ASSERT_TRUE(haulage.Save());
    }
    ASSERT_TRUE(CarryForwardMultipleTradeLosses(&g_CTaxCurrency, Result(2)));
    EXPECT_DOUBLE_EQ(Result(2)->trading_losses_bf, 1600);
    EXPECT_DOUBLE_EQ(Result(2)->trading_losses_bf_pre, 1600);
    EXPECT_DOUBLE_EQ(Result(2)->trading_losses_bf_post, 0);

    const CCorpTradingLosses retail(client, period, secondNo, 1);
    EXPECT_DOUBLE_EQ(retail.GetBroughtForward(), 1000);
    EXPECT_DOUBLE_EQ(retail.GetBroughtForwardPre2017(), 1000);
    EXPECT_DOUBLE_EQ(retail.GetBroughtForwardPost2017(), 0);
    EXPECT_DOUBLE_EQ(CCorpTradingLosses(client, period, secondNo, 2).GetBroughtForward(), 600);

    // The first CTAP has no previous one.
    Result(1)->trading_losses_bf = 5;
    EXPECT_TRUE(CarryForwardMultipleTradeLosses(&g_CTaxCurrency, Result(1)));
    EXPECT_EQ(Result(1)->trading_losses_bf, 5);
}

// A trade's losses brought forward that cannot be stored stop the run at that CTAP: it is left not computed and the
// answer is false, never a run reported complete from figures the files do not hold.
TEST_F(ComputeAllCTAPsTest, ATradesLossesThatCannotBeStoredLeaveTheCTAPNotComputed) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.67, 0.33});
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(1, "Retail", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(client, CMultipleTrade(2, "Haulage", 0, 0)));
    ASSERT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    ASSERT_EQ(Result(2)->computed, kCTAPComputed);

    // Something that is not a record file stands where the losses file was.
    recordstore::CloseAllFiles();
    const std::filesystem::path losses = std::filesystem::path(GetDBPath()) / kCorpTradingLossesFile;
    std::filesystem::remove(losses);
    std::filesystem::create_directory(losses);
    MarkAll(0);
    const std::size_t shown = Statuses().size();
    EXPECT_FALSE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    EXPECT_NE(Result(2)->computed, kCTAPComputed);
    EXPECT_FALSE(IsEveryCTAPComputationCurrent(&g_CTaxCurrency));
    EXPECT_EQ(Statuses().size(), shown) << "no \"Computation complete\"";

    // Once the file can be written again the run completes.
    std::filesystem::remove(losses);
    EXPECT_TRUE(RunComputationForAllCTAPs(&g_CTaxCurrency));
    EXPECT_EQ(Result(2)->computed, kCTAPComputed);
}

}  // namespace
