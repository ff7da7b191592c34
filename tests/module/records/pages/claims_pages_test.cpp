// The claims for capital allowances screen, its claims collection, and the first-year tax credit form with its
// limits, driven by keying scripts where a person works them.
#include "issue_pages_fixture.h"

#include "busobjects/Assets.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "bustax/writeaccess.h"
#include "screens/capital_allowances/claims/CapitalAllowancesFYTaxCreditUI.h"
#include "screens/capital_allowances/claims/ClaimsForCapitalAllowancesUI.h"
#include "computation/capital_allowances/claims/FirstYearTaxCredit.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class ClaimsPagesTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    const PMCO_INT_REF& Client() const { return g_CTaxCurrency.client_ref; }
    std::uint32_t Period() const { return g_CTaxCurrency.period_id; }
    double StoredOtherCA(int ctap = 1) const {
        return CClaimsForCapitalAllowances(Client(), Period(), ctap).GetOtherNonTradingCapitalAllowancesAndChargesCA();
    }
    // Runs the claims screen on the tab under the script; the launcher's answer.
    bool RunClaims(int tab, const std::string& script, long startField = 0) {
        agent_ = ua::ScriptAgent::FromText(script, "claims.key");
        ua::ScopedAgent scoped(agent_);
        return RunClaimsForCapitalAllowances(static_cast<std::int32_t>(Period()), g_CTaxCurrency.period_start.GetDay(),
                                             Client(), CTAPNo_1, tab, nullptr, static_cast<std::int32_t>(startField));
    }
    bool RunCredit(const counted_ptr<CReconciliation>& rec, long start, long end, double loss, double pooled,
                   double nonPooled, const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "credit.key");
        ua::ScopedAgent scoped(agent_);
        return RunCapitalAllowancesFYTaxCreditUI(CTAPNo_1, rec, 0, &Client(), static_cast<std::int32_t>(start),
                                                 static_cast<std::int32_t>(end), static_cast<std::int32_t>(Period()),
                                                 loss, pooled, nonPooled);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    std::vector<std::string> Forms() const { return agent_.transcript().Of(ua::EntryKind::FormOpened); }
    ua::ScriptAgent agent_;
};

TEST_F(ClaimsPagesTest, TheCreditPercentageAndLimitsFollowTheLaw) {
    const CapAllowFirstYearTaxCreditValidation v;
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditPercentage(Day(2018, 3, 31), Day(2018, 3, 31)), 19);
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditPercentage(Day(2018, 4, 1), Day(2019, 3, 31)), 12.67);
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislation::GetCapAllowFirstYearTaxCreditPercentage(Day(2023, 4, 1), Day(2024, 3, 31)), 16.67);
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislationValues::GetValue(11), 250000);

    // The expenditure (3,000 + 1,000) bounds the credit below the loss; the loss bounds it below the expenditure.
    EXPECT_DOUBLE_EQ(v.ApportionByDays(10000, 3000, 1000, 0, 0, Day(2017, 4, 1), Day(2018, 3, 31)), 760);
    EXPECT_DOUBLE_EQ(v.ApportionByDays(2000, 3000, 1000, 0, 0, Day(2017, 4, 1), Day(2018, 3, 31)), 380);
    // 90 days of 365 at 19%: 4,000 x 0.19 x 90 / 365 = 187.397... to the penny.
    EXPECT_DOUBLE_EQ(v.ApportionByDays(10000, 3000, 1000, 0, 0, Day(2018, 1, 1), Day(2018, 3, 31)), 187.40);
    // A window without days allows nothing (never a negative limit).
    EXPECT_DOUBLE_EQ(v.ApportionByDays(10000, 3000, 1000, 0, 0, Day(2018, 4, 1), Day(2018, 3, 31)), 0);
    EXPECT_DOUBLE_EQ(v.ApportionByDays(10000, 3000, 1000, 0, 0, Day(2019, 4, 1), Day(2018, 3, 31)), 0);

    EXPECT_TRUE(v.IsWithinLegislatedLimit(760, 760));
    EXPECT_FALSE(v.IsWithinLegislatedLimit(760.01, 760));
    EXPECT_TRUE(v.IsWithinLegislatedLimit(0, 0));
    EXPECT_FALSE(v.IsWithinLegislatedLimit(0.01, 0));
    EXPECT_TRUE(v.IsWithinLegislatedLimit(250000, 400000));  // legislated value 11 bounds a larger limit
    EXPECT_FALSE(v.IsWithinLegislatedLimit(250000.01, 400000));
}

TEST_F(ClaimsPagesTest, TheCreditFormHoldsEachPartToItsWindowAndStoresOnOK) {
    LoadCTAPs(Day(2018, 4, 1), Day(2019, 3, 31), {1.0});
    const PMCO_INT_REF client = Client();
    auto rec = std::make_shared<CReconciliation>(client, Period(), 1);
    // Wholly after the split date: nothing before it, 12.67% of 4,000 for the whole year after it = 506.80.
    const bool ok = RunCredit(rec, Day(2018, 4, 1), Day(2019, 3, 31), 10000, 3000, 1000,
                              // a penny more is refused and keeps the person in the field until it is mended
                              "set Pre 1 April 2018 = 0\nset Post 1 April 2018 = 506.81\nset Post 1 April 2018 = 506.80\n"
                              "set Pre 1 April 2018 = 0\n"
                              "expect field Capital allowances first year tax credit total = 506.80\nok\n");
    EXPECT_TRUE(ok) << Failure();
    const CReconciliation stored(client, Period(), 1);
    EXPECT_DOUBLE_EQ(stored.GetCapAllowTaxCreditPre(), 0);
    EXPECT_DOUBLE_EQ(stored.GetCapAllowTaxCreditPost(), 506.80);
    EXPECT_DOUBLE_EQ(stored.GetCapAllowTaxCredit(), 506.80);

    // F8 sets every figure to 0; Cancel stores nothing and answers false.
    auto again = std::make_shared<CReconciliation>(client, Period(), 1);
    EXPECT_FALSE(RunCredit(again, Day(2018, 4, 1), Day(2019, 3, 31), 10000, 3000, 1000,
                           "key F8\nexpect field Post 1 April 2018 = 0\ncancel\n"))
        << Failure();
    EXPECT_DOUBLE_EQ(CReconciliation(client, Period(), 1).GetCapAllowTaxCredit(), 506.80);

    bustax::WithdrawWriteAccess(true);
    auto refused = std::make_shared<CReconciliation>(client, Period(), 1);
    EXPECT_FALSE(RunCredit(refused, Day(2018, 4, 1), Day(2019, 3, 31), 10000, 3000, 1000,
                           "set Post 1 April 2018 = 100\nok\n"));
    bustax::WithdrawWriteAccess(false);
    EXPECT_DOUBLE_EQ(CReconciliation(client, Period(), 1).GetCapAllowTaxCredit(), 506.80);
}

TEST_F(ClaimsPagesTest, TheCollectionCopiesItsCloneAndStoresOnlyWithWriteAccess) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    auto saved = GetClaimsForCapitalAllowancesCollection(Client(), Period());
    auto working = saved->Clone();
    working->Get(1).SetOtherNonTradingCapitalAllowancesAndChargesCA(2000);
    working->Get(1).SetUKLandAndBuildingsCA(500);
    working->Get(1).SetForPurposesOfManagementOfBusinessBC(300);
    EXPECT_DOUBLE_EQ(saved->Get(1).GetOtherNonTradingCapitalAllowancesAndChargesCA(), 0);  // the clone is apart
    EXPECT_DOUBLE_EQ(working->GetTotalNonTradingChargesAndAllowancesCA(), 2500);
    EXPECT_DOUBLE_EQ(working->GetTotalNonTradingChargesAndAllowancesBC(), 300);

    bustax::WithdrawWriteAccess(true);
    saved->Copy(*working);
    EXPECT_FALSE(saved->EnsurePersisted());
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 0);
    bustax::WithdrawWriteAccess(false);
    EXPECT_TRUE(saved->EnsurePersisted());
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 2000);
    EXPECT_FALSE(CClaimsForCapitalAllowances(Client(), Period(), 2).IsPopulated());  // an empty CTAP is not written
}

TEST_F(ClaimsPagesTest, TheScreenOpensOnItsTabAndStoresOnlyOnOK) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    struct Case {
        int tab;
        const char* title;
    } cases[] = {{1, "Trading Charges And Allowances"}, {2, "Non"},
                 {3, "Qualifying expenditure"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(RunClaims(c.tab, "cancel\n")) << Failure();
        ASSERT_FALSE(Forms().empty());
        EXPECT_NE(Forms().front().find(std::string("on tab \"") + c.title), std::string::npos)
            << Forms().front().substr(0, 120);
    }
    // Cancel leaves the claims as they were; the launcher answers 1 either way.
    EXPECT_TRUE(RunClaims(2, "set 50075 = 2000\nset 50014 = 0\ncancel\n")) << Failure();
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 0);
    EXPECT_TRUE(RunClaims(2, "set 50075 = 2000\nok\n")) << Failure();
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 2000);
    // The other allowances and charges show what the claims work out.
    EXPECT_TRUE(RunClaims(2, "expect field 50018 = 2000\ncancel\n")) << Failure();
}

// The trading tab's rows of machinery and plant are the figures the return files (boxes 695 to 710), whole pounds,
// and a zero-emission car's 100% allowance is its own row (box 726), out of the main pool's: each figure is shown
// once. By hand, a CTAP of 2024 whose pools are as the computation left them: the main pool's writing-down allowance
// 3,600 (18% of 20,000) and its 100% allowance 25,600 (a zero-emission car of 25,000 and 600 of other 100%
// plant); box 705 is 3,600 + 600 = 4,200, where the pools alone would say 29,200. The special rate
// pool's 600.40 (6% of 10,006.67) is box 695 in whole pounds, 600. The car sold in the CTAP for 6,000 makes the
// main pool's charge of 6,000 the car's (box 727), none left for box 710. A press of 40,000 on the register, bought
// on 1 June 2024 with the 100% allowance ticked, is full expensing (box 688, its own row): with it the main pool's
// 100% allowance is 65,600 and box 705 stays 4,200.
TEST_F(ClaimsPagesTest, TheTradingTabShowsThePoolsFiguresTheReturnFiles) {
    LoadCTAPs(Day(2024, 1, 1), Day(2024, 12, 31), {1.0});
    Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2024, 1, 1)));
    AssetData press;
    press.group = 2;
    press.asset_no = 1;
    press.purchase_date = static_cast<std::int32_t>(Day(2024, 6, 1));
    press.price = press.initial_wdv = 40000;
    press.pooled_flag = 'Y';
    press.fya100_flag = 'Y';
    ASSERT_TRUE(busobjects::StoreAsset(Client(), g_CTaxCurrency.chart_code, press));
    for (const double sold : {0.0, 6000.0}) {
        SCOPED_TRACE(sold);
        ctap_datastruct* res = GetCTAPDataForCTAP(6);
        ASSERT_NE(res, nullptr);
        *res->general_pool = ap_data{};
        *res->special_pool = ap_data{};
        res->general_pool->wda = 3600;
        res->general_pool->fya100 = 65600;
        res->general_pool->bchg = sold;
        res->special_pool->wda = 600.4;
        // The car's blocks as the computation leaves them.
        for (RestrictedAllowances& block : res->restricted_allowances) block = RestrictedAllowances{};
        res->restricted_allowances[3].pooled_allowance = 25000;
        res->restricted_allowances[3].charges = sold;
        const std::string charge = sold > 0 ? "6000" : "0";
        EXPECT_TRUE(RunClaims(1, "expect field 1140 = 4200\nexpect field 1141 = 0\nexpect field 1205 = 600\n"
                                 "expect field 1206 = 0\nexpect field 20095 = 25000\nexpect field 20099 = 40000\n"
                                 "expect field 20096 = " +
                                     charge + "\ncancel\n"))
            << Failure();
        EXPECT_EQ(Failure(), "");
    }
}

TEST_F(ClaimsPagesTest, AnAmountOutOfRangeIsRefusedAndTheStoredFigureComesBack) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    // The field keeps the focus, said once: the run cannot go on past it, and nothing is stored.
    static_cast<void>(RunClaims(2, "set 50075 = 2147483648\nset 50014 = 0\nok\n"));  // answers 1 either way
    EXPECT_NE(Failure().find("kept the focus"), std::string::npos) << Failure();
    std::vector<std::string> said;
    for (const std::string& box : Boxes())
        if (box.find("out of range") != std::string::npos) said.push_back(box);
    ASSERT_EQ(said.size(), 1u) << Failure();
    EXPECT_NE(said.front().find("box \"Error\": Money value entered out of range: "), std::string::npos)
        << said.front();
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 0);
    EXPECT_TRUE(RunClaims(2, "expect field 50075 = 0\ncancel\n")) << Failure();
}

TEST_F(ClaimsPagesTest, ADrillDownStartsTheNonTradingPageAtItsField) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    EXPECT_TRUE(RunClaims(2, "set 50075 = 700\nok\n", claimsform::kNTAIA));
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 700);
}

TEST_F(ClaimsPagesTest, WithoutWriteAccessOKStoresNothing) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    bustax::WithdrawWriteAccess(true);
    EXPECT_TRUE(RunClaims(2, "set 50075 = 2000\nok\n"));
    bustax::WithdrawWriteAccess(false);
    EXPECT_DOUBLE_EQ(StoredOtherCA(), 0);
}

}  // namespace
