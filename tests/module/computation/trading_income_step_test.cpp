#include "steps_fixture.h"

#include <cstring>

#include "btba/btba010.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/UITF40Adjustment.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "../records/schedules/leased_cars_store.h"

namespace {

class TradingIncomeStepTest : public StepsFixture {
protected:
    // Net profit 50,000; depreciation (group 305) of 8,000; trade expenses disallowed 1,200; trading expenses
    // allowable 500; a writing-down allowance of 3,000 already in the record.
    void LoadAccounts() {
        LoadOneCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
        AddLedgerLine(1, 6000, 1200, 8000.0, Day(2021, 6, 30));
        MapGroup(305, {6000});
        BuildGroups();
        AddPosting(kPostingKindSpecific, 3, 1200.0);
        AddPosting(kPostingKindSpecific, 16, 500.0);
        BuildPostingMaster();
        SetNetProfit(50000.0);
        Result(1)->wda = 3000.0;
    }
};

TEST_F(TradingIncomeStepTest, AccountsAdjustedForDepreciationPostingsAndAllowances) {
    LoadAccounts();
    do_sdc1(&g_CTaxCurrency, Result(1));
    // 50,000 + 8,000 depreciation + 1,200 disallowed - 500 allowable - 3,000 allowances.
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 55700.0);
}

// Suppressing the trade computation leaves it out of the printed computation only: the trade's profits stay in the
// tax.
TEST_F(TradingIncomeStepTest, SuppressedTradeComputationKeepsTheTradingProfit) {
    LoadAccounts();
    CCorpTaxComputationOptionsModel options(kClient, g_CTaxCurrency.period_id, 0);
    options.setSuppressTradeComputation(true, true);
    ASSERT_TRUE(options.Save());
    Result(1)->sch_d_case1 = 999.0;
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 55700.0);  // as without the option
}

TEST_F(TradingIncomeStepTest, ChargesSetOffByTheLastComputationComeOffAndAShareApplies) {
    LoadAccounts();
    Result(1)->trade_charges_used = 700.0;
    Result(1)->period_share = 0.5;
    do_sdc1(&g_CTaxCurrency, Result(1));
    // Net profit and postings by share (25,000 + 1,200 - 500), depreciation by the currency factor (8,000).
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 25000.0 + 8000.0 + 1200.0 - 500.0 - 3000.0 - 700.0);
}

TEST_F(TradingIncomeStepTest, BuildingsAllowancesOfTheModuleAndTheStructuresAllowanceAreDeducted) {
    LoadAccounts();
    BuildingsAllowanceFigures f;
    f.industrial_allowances = 900;
    f.industrial_charges = 100;
    f.agricultural_allowances = 300;
    f.renovation_allowance = 50;
    ASSERT_TRUE(btba010_store_figures(kClient, g_CTaxCurrency.period_id, 1, f));
    Result(1)->sba_wda = 250;
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 55700.0 - 800.0 - 300.0 - 250.0 - 50.0);
}

TEST_F(TradingIncomeStepTest, LeasedCarsThatCountForThePeriodAddTheirDisallowanceByTheCTAPShare) {
    LoadAccounts();
    g_CTaxCurrency.business_type = 8002;
    StoreLeasedCars({
        {1, Day(2021, 5, 1), 0, 30000, 4000, 120},               // CO2 rules, above 110 g/km: 15% of 4,000
        {2, Day(2019, 5, 1), Day(2020, 12, 31), 30000, 4000, 200},  // ended the day before the period: nothing
        {3, Day(2005, 6, 1), Day(2021, 1, 1), 20000, 5000},        // ends on the period start: price rules, 1,000
        {4, Day(2022, 1, 1), 0, 30000, 4000, 200},                // begins after the period: never counts
    });
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_FALSE(LeasedCarsUnreadInTradingIncome());
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 55700.0 + 600.0 + 1000.0);

    // Half the period's figures belong to the CTAP: so do half the add-backs.
    Result(1)->period_share = 0.5;
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 25000.0 + 8000.0 + 1200.0 - 500.0 - 3000.0 + 800.0);
}

TEST_F(TradingIncomeStepTest, AboveTheLineAddBackOfTheCTAPIsAddedToTheProfits) {
    LoadAccounts();
    AboveTheLineFigures other;
    other.AdditionalAddBackToProfits = 9999.0;
    other.CalculatedTaxCredit = 9999.0;
    // Figures of another CTAP and of another accounting period are not this CTAP's.
    ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, other));
    ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id + 1, 1, other));
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 55700.0);

    AboveTheLineFigures own;
    own.AdditionalAddBackToProfits = 1300.0;
    own.CalculatedTaxCredit = 1300.0;  // the credit itself is not the add-back
    own.AboveTheLineTaxCredit = 400.0;
    ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, own));
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 55700.0 + 1300.0);

    // The add-back is taken whole: the CTAP's share of the accounts does not apply to it.
    Result(1)->period_share = 0.5;
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 25000.0 + 8000.0 + 1200.0 - 500.0 - 3000.0 + 1300.0);
}

TEST_F(TradingIncomeStepTest, PositiveUITF40AdjustmentOfTheCTAPIsAddedWhole) {
    // A period holding the adoption date (22 June 2005): its CTAP takes a third of the adjustment at most, or a
    // sixth of its profit.
    LoadOneCTAP(Day(2005, 1, 1), Day(2005, 12, 31));
    BuildGroups();
    BuildPostingMaster();
    SetNetProfit(50000.0);
    const double profit = 60000.0;
    std::memcpy(&g_CTaxCurrency.ct600->income, &profit, sizeof profit);
    ASSERT_TRUE(CUITF40AdjustmentCTax::StoreAdjustment(kClient, 36000.0));
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 50000.0 + 10000.0);

    // The user's own figure for the CTAP, taken whole whatever the share; a negative one is not taken.
    ASSERT_TRUE(CUITF40AdjustmentCTax::StoreCTAPAdjustment(kClient, g_CTaxCurrency.period_id, 6, 4500.0));
    Result(1)->period_share = 0.5;
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 25000.0 + 4500.0);
    ASSERT_TRUE(CUITF40AdjustmentCTax::StoreCTAPAdjustment(kClient, g_CTaxCurrency.period_id, 6, -4500.0));
    do_sdc1(&g_CTaxCurrency, Result(1));
    EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 25000.0);
}

}  // namespace
