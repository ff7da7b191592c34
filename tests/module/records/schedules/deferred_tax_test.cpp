// The deferred tax schedules: their records, the calculations, the screens driven by keying scripts and the three
// reports.
#include <fstream>
#include <memory>
#include <sstream>

#include "../../computation/steps_fixture.h"
#include "busobjects/Assets.h"
#include "bustax/paths.h"
#include "computation/schedules/deferred_tax/DeferredTaxCalculation.h"
#include "forms/oldforms.h"
#include "outputs/schedules/deferred_tax/DeferredTaxReports.h"
#include "postings/PostingFile.h"
#include "records/pages/framework/PageRecords.h"
#include "records/schedules/deferred_tax/DeferredTaxDataAccess.h"
#include "records/schedules/deferred_tax/TimingDifferenceAccounts.h"
#include "recordstore/btrieve.h"
#include "reportwriter/rp.h"
#include "screens/schedules/deferred_tax/DeferredTaxScreens.h"
#include "screens/schedules/deferred_tax/TimingDifferenceRowDialog.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Base for the tests that need a client database. SetUp gives each test a fresh data file, a
// loaded period from 1 April 2023 to 31 March 2024 and an empty timing difference list. A test
// then fills the period's blocks or the ledger and calls a calculation directly, or hands a screen
// or report to a script agent through Run or Report. The agent stays in agent_ after the call, so
// its failure and its transcript can be examined once the screen has closed.
class DeferredTaxTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        // A fatal failure here ends SetUp, and the test framework then skips the body of the test,
        // so no test runs without its data file.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
        // The timing difference list is module state and not part of the fixture. It is reset here
        // and again in TearDown so that rows of one test can't be seen by the next.
        ResetTimingDifferences();
    }
    void TearDown() override {
        wp_destroyall();
        ResetTimingDifferences();
        StepsFixture::TearDown();
    }

    // Installs the script as the user agent for the length of this call and returns the screen's
    // own result: true when it ends with OK, false when it is cancelled. A script expectation that
    // isn't met is reported apart from that, through Failure, so callers check both. Every run
    // replaces agent_, so the accessors below speak of the latest run only.
    bool Run(bool (*screen)(), const std::string& script) {
        agent_ = std::make_unique<ua::ScriptAgent>(ua::ScriptAgent::FromText(script, "deferred.key"));
        ua::ScopedAgent scoped(*agent_);
        return screen();
    }
    // Needs an earlier Run or Report, because agent_ is null until then. The same holds for Boxes
    // and AllBoxes. An empty string means that the script met no failure.
    std::string Failure() const { return agent_->Failure() ? agent_->Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_->transcript().Of(ua::EntryKind::Box); }
    std::string AllBoxes() const {
        std::string all;
        for (const std::string& b : Boxes()) all += b + "\n";
        return all;
    }
    // The text file a report wrote when the script chose "Text file".
    std::string Report(void (*print)()) {
        // The list of written files keeps growing over several reports. Comparing its size before
        // and after tells a report that wrote nothing, which gives an empty string, from one whose
        // file is now the last entry.
        const std::size_t before = rp_writtenfiles().size();
        agent_ = std::make_unique<ua::ScriptAgent>(ua::ScriptAgent::FromText("answer Text file\n", "report.key"));
        ua::ScopedAgent scoped(*agent_);
        print();
        if (rp_writtenfiles().size() == before) return "";
        std::ifstream in(rp_writtenfiles().back());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Credits positive: an amount moved from `credit` to `debit`.
    void Line(std::uint32_t debit, std::uint32_t credit, double amount) {
        // line_ is raised before it is used, so the lines of a test are numbered 1, 2, 3 and so
        // on. The date lies inside the loaded period, which makes each line count towards its
        // totals.
        AddLedgerLine(++line_, debit, credit, amount, Day(2023, 6, 1));
    }
    static TaxChargeReconciliationBlock& Reconciliation() { return *TaxChargeReconciliationOfPeriod(); }
    static AcceleratedCapitalAllowancesBlock& Aca() { return *AcceleratedCapitalAllowancesOfPeriod(); }
    static void SetFirstLineRate(double rate) { GetCT600StructForCTAP(6)->tax_calculation.main_lines.fy1_rate = rate; }
    // Builds one row on the heap and links `next` behind it, so nested calls give a list in the
    // order written. The movement follows from the balances: opening 100, closing 150 and
    // adjustments 20 give 150 - 100 - 20 = 30.
    static TimingDifferenceRow* Row(std::uint32_t number, const char* description, double opening, double closing,
                                    double adjustments, TimingDifferenceRow* next = nullptr) {
        auto* r = new TimingDifferenceRow{};
        r->row_number = number;
        std::snprintf(r->description, sizeof r->description, "%s", description);
        r->opening_balance = opening;
        r->closing_balance = closing;
        r->other_adjustments = adjustments;
        r->movement = closing - opening - adjustments;
        r->next = next;
        return r;
    }

    std::unique_ptr<ua::ScriptAgent> agent_;
    std::uint32_t line_ = 0;
};

// ---- Records ----------------------------------------------------------------------------------------------------

TEST_F(DeferredTaxTest, AnAllZeroReconciliationBlockRemovesItsRecordAndAReloadGivesZeros) {
    Reconciliation() = TaxChargeReconciliationBlock{};
    Reconciliation().expenses_not_deductible = 1000;
    // The per cent sign is part of the text, so the description is passed as an argument and never
    // as the format itself.
    std::snprintf(Reconciliation().freeform_description_1, 30, "%s", "Fines 100%");
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());
    TaxChargeReconciliationBlock read{};
    ASSERT_EQ(ReadStoredTaxChargeReconciliation(&read), kBsOk);
    EXPECT_DOUBLE_EQ(read.expenses_not_deductible, 1000);
    EXPECT_STREQ(read.freeform_description_1, "Fines 100%");

    Reconciliation() = TaxChargeReconciliationBlock{};
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());
    // `read` still holds the 1,000 and the description of the first read. The zeros expected below
    // therefore show that a read which finds no record clears the caller's block instead of
    // leaving old figures in it.
    EXPECT_EQ(ReadStoredTaxChargeReconciliation(&read), kBsKeyNotFound);
    EXPECT_DOUBLE_EQ(read.expenses_not_deductible, 0);
    EXPECT_STREQ(read.freeform_description_1, "");
}

TEST_F(DeferredTaxTest, TimingRowsLoadInRowOrderWithTheirMovementWorkedOutAgainAndAreReadOnceUntilASave) {
    // Stored out of order and with a movement field that disagrees with the balances.
    ASSERT_TRUE(LoadTimingDifferences(6));
    ReplaceTimingDifferenceRows(Row(7, "Accruals", 100, 150, 20, Row(3, "Provisions", 300, 250, 0)));
    // The head of the list is row 7 at this point, since the rows were handed over as 7, then 3.
    // Its true movement is 30, so a 999 after the reload would mean that the stored field was
    // trusted.
    GetTimingDifferenceRows()->movement = 999;
    TimingDifferencesScreenHeader().current_rate = 19;
    ASSERT_TRUE(SaveTimingDifferences(6));

    // Only the difference from this count is tested. Two loads in a row may add one read between
    // them, because the second finds the list already loaded.
    const int reads = TimingDifferencesFileReads();
    ASSERT_TRUE(LoadTimingDifferences(6));
    ASSERT_TRUE(LoadTimingDifferences(6));
    EXPECT_EQ(TimingDifferencesFileReads(), reads + 1);

    const TimingDifferenceRow* first = GetTimingDifferenceRows();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->row_number, 3u);
    EXPECT_EQ(first->next->row_number, 7u);
    EXPECT_DOUBLE_EQ(first->next->movement, 150 - 100 - 20);  // not the 999 stored
    // Row 7 moves by 30 and row 3 by 250 - 300 = -50, so the total is -20. The 999 must not enter
    // the total either. The opening total is 100 + 300 = 400.
    EXPECT_DOUBLE_EQ(TimingDifferencesStoredHeader().total_movement, 30 + (-50));
    EXPECT_DOUBLE_EQ(TimingDifferencesStoredHeader().total_opening, 400);
    EXPECT_DOUBLE_EQ(TimingDifferencesScreenHeader().current_rate, 19);

    // A save marks the list not loaded: the next load reads the file again.
    ASSERT_TRUE(SaveTimingDifferences(6));
    ASSERT_TRUE(LoadTimingDifferences(6));
    EXPECT_EQ(TimingDifferencesFileReads(), reads + 2);

    // A deleted row is gone at the next read.
    ASSERT_TRUE(DeleteTimingDifferenceRecord(3));
    // The reset drops the list in memory, so the load that follows has to show what the file holds
    // after the delete.
    ResetTimingDifferences();
    ASSERT_TRUE(LoadTimingDifferences(6));
    ASSERT_NE(GetTimingDifferenceRows(), nullptr);
    EXPECT_EQ(GetTimingDifferenceRows()->row_number, 7u);
    EXPECT_EQ(GetTimingDifferenceRows()->next, nullptr);
}

TEST_F(DeferredTaxTest, RowNumbersComeFromTheMasterCounter) {
    const std::uint32_t a = NextDeferredTaxSequence();
    const std::uint32_t b = NextDeferredTaxSequence();
    // The test asks only for a number other than 0 and a step of one, so it doesn't depend on
    // where the counter stands when it starts.
    EXPECT_NE(a, 0u);
    EXPECT_EQ(b, a + 1);
}

// ---- Calculations -----------------------------------------------------------------------------------------------

TEST_F(DeferredTaxTest, NetBookValuesComeFromTheChartUnlessThePeriodIsPostedToTheAccounts) {
    Line(500, 100, 1000);  // account 500: -1,000 (cost)
    Line(100, 503, 400);   // account 503: 400 (depreciation)
    ReadTotals();
    g_CTaxCurrency.version2 = 0;
    ASSERT_TRUE(CalculateAcceleratedCapitalAllowances());
    // Cost of 1,000 less depreciation of 400 gives 600. Both columns are expected to hold that
    // figure.
    EXPECT_DOUBLE_EQ(Aca().nbv_per_accounts_c, 600);
    EXPECT_DOUBLE_EQ(Aca().nbv_per_accounts_p, 600);

    // Posted to the accounts: the figures stored are the ones used, whatever the chart holds.
    Aca().nbv_per_accounts_c = 5000;
    Aca().nbv_per_accounts_p = 4000;
    Aca().other_adjustments_c = 1000;
    ASSERT_TRUE(SaveAcceleratedCapitalAllowances());
    g_CTaxCurrency.has_profits_record = 1;
    SetFirstLineRate(25);
    ASSERT_TRUE(CalculateAcceleratedCapitalAllowances());
    EXPECT_DOUBLE_EQ(Aca().nbv_per_accounts_c, 5000);
    EXPECT_DOUBLE_EQ(Aca().nbv_per_accounts_p, 4000);
    // 5,000 less the other adjustments of 1,000 is 4,000. The other column has 4,000 and no
    // adjustment, so the movement between them is 0.
    EXPECT_DOUBLE_EQ(Aca().nbv_qualifying_c, 4000);
    EXPECT_DOUBLE_EQ(Aca().nbv_qualifying_m, 0);
    // The excess figures are compared with each other and not with fixed amounts. What is pinned
    // down is that the movement is the difference of the two columns and that the tax is that
    // movement at the first line's rate of 25%.
    EXPECT_DOUBLE_EQ(Aca().excess_m, Aca().excess_c - Aca().excess_p);
    EXPECT_DOUBLE_EQ(Aca().deferred_tax, Aca().excess_m * 25 / 100);
    // The flag sits in a global, so it is put back to leave the period not posted.
    g_CTaxCurrency.has_profits_record = 0;
}

TEST_F(DeferredTaxTest, TheExcessOfDepreciationIsTheStoredFigureWhenPostedAndWorkedOutOtherwise) {
    CT600ChargesAndAllowances& c = GetCT600StructForCTAP(6)->charges_and_allowances;
    c.MachineryAndPlantOtherCapitalAllowances = 3000;
    Result(1)->balancing_charges = 500;  // the other machinery charges are the result record's
    Reconciliation() = TaxChargeReconciliationBlock{};
    // 777 can't come out of the allowances and charges set above, which give 2,500. The same saved
    // block is calculated twice, with only the posted flag changed in between, so the flag alone
    // decides which of the two figures appears.
    Reconciliation().capital_allowances_excess = 777;
    Reconciliation().rate = 19;
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());

    g_CTaxCurrency.has_profits_record = 1;
    ASSERT_TRUE(CalculateReconciliationOfTaxCharge());
    EXPECT_DOUBLE_EQ(Reconciliation().capital_allowances_excess, 777);
    g_CTaxCurrency.has_profits_record = 0;
    ASSERT_TRUE(CalculateReconciliationOfTaxCharge());
    // No depreciation in the accounts: 0 - (500 - 3,000).
    EXPECT_DOUBLE_EQ(Reconciliation().capital_allowances_excess, 2500);
    // 19% of 2,500 is 475, so the effect follows the figure worked out and not the stored 777.
    EXPECT_DOUBLE_EQ(Reconciliation().effect_capital_allowances_excess, 475);
}

TEST_F(DeferredTaxTest, LossesUtilisedShowNegativeAndTheRateStaysZeroOnlyWhenSavedSo) {
    // Never saved: the stored rate 0 gives way to the effective rate (0 here: no profits chargeable).
    ASSERT_TRUE(CalculateReconciliationOfTaxCharge());
    // Compared with the function and not with a literal 0, so the check states where the rate
    // comes from and not just what it happens to be here.
    EXPECT_DOUBLE_EQ(Reconciliation().rate, CalculateEffectiveTaxRate());

    // A stored rate: the losses of the return record, shown negative, at that rate.
    Reconciliation() = TaxChargeReconciliationBlock{};
    Reconciliation().rate = 20;
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());
    CT600Struct* r = GetCT600StructForCTAP(6);
    r->income.a.TradingLossesBroughtForward = 1200;
    r->income.b.NonTradeDeficitsBroughtForward = 300;
    EXPECT_DOUBLE_EQ(CalculateLossesUtilised(), 1500);
    ASSERT_TRUE(CalculateReconciliationOfTaxCharge());
    // The function returns the losses as a positive 1,200 + 300 = 1,500, and the reconciliation
    // turns the sign. At 20% the effect is -300. There is no profit and no other effect, so the
    // whole current tax charge is -300 as well.
    EXPECT_DOUBLE_EQ(Reconciliation().losses_utilised, -1500);
    EXPECT_DOUBLE_EQ(Reconciliation().effect_losses_utilised, -300);
    EXPECT_DOUBLE_EQ(Reconciliation().current_tax_charge, -300);

    Reconciliation().rate = 0;
    // A rate of 0 alone reads as "never entered" and gives way to the effective rate. This flag
    // marks the 0 as one that was meant, so it has to be saved together with the rate.
    Reconciliation().zero_rate = 1;
    Reconciliation().expenses_not_deductible = 50;
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());
    // With profits chargeable, the earlier reason for an effective rate of 0 is gone. The rate and
    // the profit at that rate must still stay 0, because the saved flag comes first.
    r->deductions_and_reliefs.profits = 1000;
    ASSERT_TRUE(CalculateReconciliationOfTaxCharge());
    EXPECT_DOUBLE_EQ(Reconciliation().rate, 0);
    EXPECT_DOUBLE_EQ(Reconciliation().profit_at_rate, 0);
}

// An asset of the register treated on its own, with its figures for the loaded period.
void StoreOwnAsset(std::uint32_t number, long bought, long disposed, char pooled, char excluded, double broughtForward,
                   double wda) {
    AssetData a;
    a.group = 1;
    a.asset_no = number;
    a.purchase_date = static_cast<std::int32_t>(bought);
    a.disposal_date = static_cast<std::int32_t>(disposed);
    a.price = a.initial_wdv = broughtForward;
    a.pool_type = 'G';
    a.pooled_flag = pooled;
    a.ca_exclude_flag = excluded;
    ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, a));
    AssetPeriodData p;
    p.group = 1;
    p.asset_no = number;
    std::strcpy(p.chart_code, g_CTaxCurrency.chart_code);
    p.wdv_bf = broughtForward;
    p.wda = wda;
    ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, p));
}

TEST_F(DeferredTaxTest, OnlyAssetsHeldTreatedOnTheirOwnAndNotExcludedAddTheirWrittenDownValues) {
    // Starting from -1 shows that the sum writes both results even when there are no assets, and
    // doesn't leave or add to what the caller had.
    double bf = -1, cf = -1;
    SumNonPooledAssetWDV(&bf, &cf, Result(1));
    EXPECT_DOUBLE_EQ(bf, 0);
    EXPECT_DOUBLE_EQ(cf, 0);
    ASSERT_NO_FATAL_FAILURE(StoreOwnAsset(1, Day(2020, 5, 1), 0, 'N', 'N', 1000, 180));
    SumNonPooledAssetWDV(&bf, &cf, Result(1));
    // The sums with asset 1 alone serve as the base line for the rest of the test. Later assets
    // are judged by whether they move these two figures, so no exact written down value has to be
    // fixed here.
    const double held_bf = bf, held_cf = cf;
    EXPECT_GT(held_bf, 0);
    EXPECT_LT(held_cf, held_bf);  // its allowance of the period is taken off
    // Disposed of before the period, pooled, or excluded from capital allowances: nothing more.
    ASSERT_NO_FATAL_FAILURE(StoreOwnAsset(2, Day(2019, 5, 1), Day(2022, 6, 30), 'N', 'N', 500, 0));
    ASSERT_NO_FATAL_FAILURE(StoreOwnAsset(3, Day(2020, 5, 1), 0, 'Y', 'N', 700, 0));
    ASSERT_NO_FATAL_FAILURE(StoreOwnAsset(4, Day(2020, 5, 1), 0, 'N', 'Y', 900, 0));
    // Each call sums all the assets stored so far. Assets 2, 3 and 4 each break one condition and
    // carry a value of their own, 500, 700 and 900, so any of them counted by mistake would lift
    // the value brought forward above the base line.
    SumNonPooledAssetWDV(&bf, &cf, Result(1));
    EXPECT_DOUBLE_EQ(bf, held_bf);
    EXPECT_DOUBLE_EQ(cf, held_cf);
    // Disposed of within the CTAP: its value brought forward counts, nothing is carried forward.
    ASSERT_NO_FATAL_FAILURE(StoreOwnAsset(5, Day(2020, 5, 1), Day(2023, 9, 30), 'N', 'N', 400, 0));
    SumNonPooledAssetWDV(&bf, &cf, Result(1));
    // Asset 5 was sold on 30 September 2023, inside the period, whereas asset 2 was sold in June
    // 2022, before it began. That is why this one still adds to the value brought forward.
    EXPECT_GT(bf, held_bf);
    EXPECT_DOUBLE_EQ(cf, held_cf);
}

TEST(DeferredTaxRounding, EachEffectIsRoundedToPoundsBeforeItIsAdded) {
    struct Case {
        double profit_at_rate;
        double effects[8];
        double charge;
    };
    // In the second case 20,500 + 205 + 205 gives 20,910, where unrounded effects would leave
    // 20,910.41. In the third, 0.5 becomes 1 and -0.5 becomes -1, so 1 + 1 - 1 = 1. The profit at
    // the rate is thus rounded too, and the sign of a half decides its direction.
    const Case cases[] = {
        {19000, {190, 0, 0, 0, 0, 0, 0, 0}, 19190},
        // 20.5% of 1,001 twice (205.205): rounded each to 205 before adding.
        {20500, {205.205, 205.205, 0, 0, 0, 0, 0, 0}, 20910},
        // Halves round away from zero.
        {0.5, {0.5, -0.5, 0, 0, 0, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CurrentTaxChargeOf(c.profit_at_rate, c.effects), c.charge);
}

TEST(DeferredTaxAccountText, TheTypedAccountSplitsAtItsFirstSlash) {
    struct Case {
        const char* text;
        std::uint32_t account, sub;
    };
    // Text without a slash gives sub-account 0, the number the account totals use for a main
    // account. In 510/12/3 the sub-account is 12 and the rest is dropped. Empty text gives 0 for
    // both parts and is not an error.
    for (const Case& c : {Case{"510", 510, 0}, Case{"510/1", 510, 1}, Case{"510/12/3", 510, 12}, Case{"", 0, 0}}) {
        const TypedAccount t = ParseTypedAccount(c.text);
        EXPECT_EQ(t.account, c.account) << c.text;
        EXPECT_EQ(t.sub_account, c.sub) << c.text;
    }
}

TEST(DeferredTaxProvisionFigures, RowsAreCutToPoundsAndTheRateMovementComesFromLastYearsRate) {
    TimingDifferencesHeader h{};
    h.current_rate = 19;
    h.last_year_rate = 25;
    // Declared before the first row because that row holds its address. Both rows live on the
    // stack, so this list must stay within the test and never be handed to the module's own list.
    TimingDifferenceRow second{2, "", "B", 0, 1999, 0, 0, 0, 1999, nullptr};
    TimingDifferenceRow first{1, "", "A", 1000, 0, 0, 0, 0, -1000, &second};
    // Set by hand to agree with the one opening balance of 1,000, since no load has added up the
    // rows here.
    h.total_opening = 1000;
    const DeferredTaxProvision p = CalculateDeferredTaxProvision(&first, h, 100, 200);
    // 19% of 1,999 is 379.81, of which 379 is kept, and 19% of 100 adds 19, giving 398. The
    // opening side is 190 + 38 = 228 at the current rate and 25% of 1,200 = 300 at last year's, so
    // the change of rate accounts for 228 - 300 = -72.
    EXPECT_DOUBLE_EQ(p.closing, 379 + 19);          // 379.81 cut toward zero, plus 19% of 100
    EXPECT_DOUBLE_EQ(p.opening_current, 190 + 38);  // 190 rounded, plus 19% of 200
    EXPECT_DOUBLE_EQ(p.opening_last, (200 + 1000) * 0.25);
    EXPECT_DOUBLE_EQ(p.rate_movement, p.opening_current - p.opening_last);
    EXPECT_DOUBLE_EQ(p.total_movement, p.provision_movement + p.rate_movement);
}

// ---- Screens ----------------------------------------------------------------------------------------------------

TEST_F(DeferredTaxTest, OtherAdjustmentsLowerTheQualifyingValueTheExcessAndItsMovementAtOnce) {
    SetFirstLineRate(19);
    // There are no assets in the accounts, so 0 less the adjustment of 1,000 makes all three
    // expected fields -1,000. They are checked before OK is pressed, which shows that the screen
    // works them out while it is open and not only when it saves.
    EXPECT_TRUE(Run(EditAcceleratedCapitalAllowances,
                    "expect form Accelerated Capital Allowances\n"
                    "set &Other adjustments = 1,000\n"
                    "set 27139 = 0\n"  // leaving the field works it out
                    "expect field 27133 = -1,000.00\n"
                    "expect field 27123 = -1,000.00\n"
                    "expect field 27121 = -1,000.00\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    AcceleratedCapitalAllowancesBlock stored{};
    ASSERT_EQ(ReadStoredAcceleratedCapitalAllowances(&stored), kBsOk);
    EXPECT_DOUBLE_EQ(stored.other_adjustments_c, 1000);
    // The rate the calculation uses, not a fixed one.
    EXPECT_DOUBLE_EQ(stored.deferred_tax, -190);
}

TEST_F(DeferredTaxTest, ReconciliationOfProfitAtNineteenPercentWithExpensesNotDeductible) {
    SetNetProfit(100000);
    // 19% of the profit of 100,000 is 19,000, and 19% of the 1,000 keyed is 190, which makes a
    // charge of 19,190. Zero is set in field 30016 only to move the focus off the expenses.
    EXPECT_TRUE(Run(EditReconciliationOfTaxCharge,
                    "expect form Reconciliation of Tax Charge\n"
                    "set 30035 = 19\n"
                    "set Expenses not deductible for tax purposes = 1,000\n"
                    "set 30016 = 0\n"  // leaving the field works it out
                    "expect field 30021 = 19,000.00\n"
                    "expect field 30036 = 190.00\n"
                    "expect field 30045 = 1,000.00\n"
                    "expect field 30015 = 19,190.00\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    TaxChargeReconciliationBlock stored{};
    ASSERT_EQ(ReadStoredTaxChargeReconciliation(&stored), kBsOk);
    EXPECT_DOUBLE_EQ(stored.current_tax_charge, 19190);
    EXPECT_DOUBLE_EQ(stored.rate, 19);
    // The accounts' charge is 0 and differs: the tax-charge warning was given; 19% is not above the full rate.
    const std::string boxes = AllBoxes();
    EXPECT_NE(boxes.find("Tax charge per this screen: \u00a319190"), std::string::npos) << boxes;
}

TEST_F(DeferredTaxTest, ReconciliationWarningsFollowTheRateAndThePostedFlag) {
    SetNetProfit(100000);
    const double full = GetFY1FullCorporationTaxRate();
    // The cases are built around the full rate of the loaded period and not a fixed percentage. A
    // rate of 0 would make the first two cases meaningless.
    ASSERT_GT(full, 0);
    struct Case {
        double rate;
        std::uint8_t posted;
        bool tax_warning;
        bool rate_warning;
    };
    // The four cases show that the two warnings are independent. The one on the tax charge depends
    // on the period not being posted. The one on the rate needs a rate above the full one, so a
    // rate exactly equal to it gives none.
    for (const Case& c : {Case{full, 0, true, false}, Case{full, 1, false, false}, Case{full + 5, 1, false, true},
                          Case{full + 5, 0, true, true}}) {
        g_CTaxCurrency.has_profits_record = c.posted;
        char script[128];
        std::snprintf(script, sizeof script, "set 30035 = %.2f\nok\n", c.rate);
        EXPECT_TRUE(Run(EditReconciliationOfTaxCharge, script)) << Failure();
        // Each run has a new agent, so these are the boxes of this case alone.
        const std::string boxes = AllBoxes();
        EXPECT_EQ(boxes.find("Tax charge per this screen") != std::string::npos, c.tax_warning) << c.rate << boxes;
        EXPECT_EQ(boxes.find("The current full corporation tax rate is") != std::string::npos, c.rate_warning)
            << c.rate << boxes;
    }
    g_CTaxCurrency.has_profits_record = 0;
}

TEST_F(DeferredTaxTest, ADescriptionWithAPercentSignShowsAndStoresOnce) {
    EXPECT_TRUE(Run(EditReconciliationOfTaxCharge, "set 30029 = 50% disallowed\nok\n")) << Failure();
    TaxChargeReconciliationBlock stored{};
    ASSERT_EQ(ReadStoredTaxChargeReconciliation(&stored), kBsOk);
    EXPECT_STREQ(stored.freeform_description_1, "50% disallowed");
    // The form is opened a second time to show the stored text as the person would see it. Cancel
    // makes the screen return false, so false is the expected result here, and the field check
    // itself is judged by Failure.
    EXPECT_TRUE(Run(EditReconciliationOfTaxCharge, "expect field 30029 = 50% disallowed\ncancel\n") == false);
    EXPECT_FALSE(agent_->Failure().has_value()) << Failure();
}

TEST_F(DeferredTaxTest, CancellingTheReconciliationAfterKeyingStoresNothing) {
    EXPECT_FALSE(Run(EditReconciliationOfTaxCharge, "set 30020 = 2,000\ncancel\n"));
    TaxChargeReconciliationBlock stored{};
    // Nothing had been saved for this period before, so any record found would have come from the
    // cancelled screen.
    EXPECT_EQ(ReadStoredTaxChargeReconciliation(&stored), kBsKeyNotFound);
}

TEST_F(DeferredTaxTest, TimingRowsKeyedAsFreeformGiveTheTotalsAndAreStoredInWholePounds) {
    // Line #1 of the list opens the dialog for a new row, and ticking 27320 makes it a freeform
    // one. After two rows the openings are 100 + 300 = 400, the closings 150 + 250 = 400, and the
    // movements of 50 and -50 cancel out. The last rate is keyed because OK asks a question when
    // it is zero.
    EXPECT_TRUE(Run(EditShortTermTimingDifferences,
                    "expect form Short Term Timing Differences\n"
                    "select 27209 = #1\n"
                    "tick 27320\n"
                    "set 27302 = Accruals\n"
                    "set 27303 = 100\n"
                    "set 27304 = 150\n"
                    "ok\n"
                    "select 27209 = #1\n"
                    "tick 27320\n"
                    "set 27302 = Provisions\n"
                    "set 27303 = 300\n"
                    "set 27304 = 250\n"
                    "ok\n"
                    "expect field 27208 = 400.00\n"
                    "expect field 27216 = 400.00\n"
                    "expect field 27217 = 0.00\n"
                    "select 27209 = #1\n"
                    "tick 27320\n"
                    "set 27302 = Rounded\n"
                    "set 27303 = 1,234.56\n"
                    "ok\n"
                    "set 27228 = 20\n"
                    "ok\n"))
        << Failure() << AllBoxes();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    ResetTimingDifferences();
    ASSERT_TRUE(LoadTimingDifferences(6));
    std::vector<double> openings;
    for (const TimingDifferenceRow* r = GetTimingDifferenceRows(); r != nullptr; r = r->next)
        openings.push_back(r->opening_balance);
    // 1,234.56 is stored as 1,235, so it is rounded and not cut. The rows come back in the order
    // in which they were keyed.
    EXPECT_EQ(openings, (std::vector<double>{100, 300, 1235}));
    EXPECT_DOUBLE_EQ(TimingDifferencesStoredHeader().last_year_rate, 20);
}

TEST_F(DeferredTaxTest, OkWithLastYearsRateZeroAsksAndNoReturnsToTheForm) {
    // The first OK doesn't close the screen: it brings up the question, and No leads back to the
    // form with the entry still open. The second OK passes without a question because the rate is
    // now 19.
    EXPECT_TRUE(Run(EditShortTermTimingDifferences,
                    "ok\n"
                    "answer No\n"
                    "expect form Short Term Timing Differences\n"
                    "set 27228 = 19\n"
                    "ok\n"))
        << Failure();
    ASSERT_FALSE(agent_->Failure().has_value()) << Failure();
    EXPECT_DOUBLE_EQ(TimingDifferencesStoredHeader().last_year_rate, 19);
}

// Records the first view of each opening of the timing difference row dialog, as the person saw it.
class RowDialogWatcher : public ua::ScriptAgent {
public:
    explicit RowDialogWatcher(ua::ScriptAgent script) : ua::ScriptAgent(std::move(script)) {}
    // Asked for every action, so the same dialog is seen many times while it is open. open_
    // remembers whether the previous view was this dialog, and a view is kept only on the change
    // from another form to it. The script then decides the action as usual.
    ua::Action NextFormAction(const ua::FormView& form) override {
        if (form.dialog_id == 27300 && !open_) opened.push_back(form);
        open_ = form.dialog_id == 27300;
        return ua::ScriptAgent::NextFormAction(form);
    }
    std::vector<ua::FormView> opened;

private:
    bool open_ = false;
};

// An account of the chart as a timing difference: typed by its number, or chosen from the account list with the
// browse key. An account an account group holds is refused either way; the row keeps the account with its
// balances, the report lists it, and the row opens again as an account row.
TEST_F(DeferredTaxTest, AnAccountRowTypedOrChosenKeepsItsAccountAndOpensAgainAsOne) {
    ASSERT_EQ(WriteChartAccount(kChart, 0, 600, 0, "Accruals"), kBsOk);
    ASSERT_EQ(WriteChartAccount(kChart, 0, 610, 0, "Deferred income"), kBsOk);
    Line(600, 100, 6500);
    Line(610, 100, 2500);
    Line(620, 100, 900);
    MapGroup(313, {620});  // 620 belongs to the disallowed items
    // The groups are built once the ledger lines and the mapping are in place. From then on
    // account 620 is held by a group, which is what makes the dialog and the list refuse it.
    BuildGroups();
    // The first row is typed: 620 is refused by a box and the dialog stays open, then 600 is
    // accepted. The second row goes through the list opened by F4, where the marked account can't
    // be chosen and 610 can. The rate of 19 at the end keeps OK from asking its question.
    auto watcher = std::make_unique<RowDialogWatcher>(ua::ScriptAgent::FromText(
        "select 27209 = #1\n"
        "set ORBA Account Number = 620\n"
        "ok\n"
        "answer OK\n"  // "This account can not be selected": the dialog stays at the account
        "set ORBA Account Number = 600\n"
        "ok\n"
        "select 27209 = #1\n"
        "set ORBA Account Number = 6\n"
        "press F4\n"
        "expect form Select Account\n"
        "select 27401 = Account\n"  // marked: the list refuses the row
        "select 27401 = Deferred income\n"
        "ok\n"
        "expect field ORBA Account Number = 610\n"
        "expect field 27304 = 2,500.00\n"
        "ok\n"
        "set 27228 = 19\n"
        "ok\n",
        "rows.key"));
    {
        // The inner block ends the agent's installation before the watcher is examined, and before
        // it is replaced further down, so no destroyed agent is ever left installed.
        ua::ScopedAgent scoped(*watcher);
        EXPECT_TRUE(EditShortTermTimingDifferences());
    }
    ASSERT_FALSE(watcher->Failure().has_value()) << watcher->Failure()->Message();
    const std::vector<std::string> boxes = watcher->transcript().Of(ua::EntryKind::Box);
    // One box only, for the account typed by number. The refusal in the list shows no box and is
    // found among the notes of the transcript instead.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("This account can not be selected"), std::string::npos) << boxes[0];
    bool refused = false;
    for (const std::string& note : watcher->transcript().Of(ua::EntryKind::Note))
        refused = refused || note.find("refused") != std::string::npos;
    EXPECT_TRUE(refused) << "the marked account was not refused in the list";

    // The saved rows, read afresh: the accounts kept beside their descriptions and balances.
    ResetTimingDifferences();
    ASSERT_TRUE(LoadTimingDifferences(6));
    struct Kept {
        std::string account, description;
        double opening, closing;
    };
    std::vector<Kept> kept;
    for (const TimingDifferenceRow* r = GetTimingDifferenceRows(); r != nullptr; r = r->next)
        kept.push_back({r->account, r->description, r->opening_balance, r->closing_balance});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].account, "600");
    EXPECT_EQ(kept[0].description, "Accruals");
    EXPECT_DOUBLE_EQ(kept[0].closing, 6500);
    EXPECT_DOUBLE_EQ(kept[0].opening, 0);  // no earlier period: no balance last year
    EXPECT_EQ(kept[1].account, "610");
    EXPECT_EQ(kept[1].description, "Deferred income");
    EXPECT_DOUBLE_EQ(kept[1].closing, 2500);

    const std::string report = Report(PrintSummaryOfTimingDifferencesReport);
    for (const char* line : {"Accruals", "Deferred income", "6,500", "2,500"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

    // Edit mode: the row opens as an account row, its account shown and open to change, the balances its own.
    watcher = std::make_unique<RowDialogWatcher>(ua::ScriptAgent::FromText(
        "dblclick 27209 = #2\n"
        "expect field ORBA Account Number = 600\n"
        "expect field 27319 = ticked\n"
        "expect field 27320 = not ticked\n"
        "expect field 27304 = 6,500.00\n"
        "cancel\n"
        "cancel\n",
        "edit.key"));
    {
        ua::ScopedAgent scoped(*watcher);
        EXPECT_FALSE(EditShortTermTimingDifferences());
    }
    ASSERT_FALSE(watcher->Failure().has_value()) << watcher->Failure()->Message();
    ASSERT_EQ(watcher->opened.size(), 1u);
    // The first view shows the dialog before any key was pressed. The account can be changed, but
    // the description and the two balances are locked, since for an account row they come from the
    // chart and not from the keyboard.
    for (const ua::FieldView& f : watcher->opened[0].fields) {
        if (f.id == 27314) EXPECT_TRUE(f.enabled);
        if (f.id == 27302 || f.id == 27303 || f.id == 27304) EXPECT_FALSE(f.enabled) << f.id;
    }
}

TEST_F(DeferredTaxTest, AMainAccountsBalanceLeavesOutItsSubAccounts) {
    // 510: -5,000 in all, of which 510/1 -1,000 and 510/2 -500.
    Line(510, 100, 5000);
    ReadTotals();
    const AccountTotals totals{{{510, 0}, -5000}, {{510, 1}, -1000}, {{510, 2}, -500}, {{511, 0}, -7}};
    // The total of 510 includes its sub-accounts, so they are taken out: -5,000 less -1,500 is
    // -3,500, shown with its sign turned as 3,500. Account 511 is there to show that a
    // neighbouring number is left alone.
    EXPECT_DOUBLE_EQ(TimingDifferenceBalance(totals, 510, 0), 3500);
    EXPECT_DOUBLE_EQ(TimingDifferenceBalance(totals, 510, 1), 1000);  // a sub-account: its own total only
    EXPECT_DOUBLE_EQ(SumSubAccountTotals(totals, 510, 0), -1500);
    // A sub-account has nothing below it, so the sum is 0 and its balance is its own total.
    EXPECT_DOUBLE_EQ(SumSubAccountTotals(totals, 510, 2), 0);
    // The loaded block as the screen reads it.
    EXPECT_DOUBLE_EQ(TimingDifferenceBalance(CurrentAccountTotals(), 510, 0), 5000);
}

TEST_F(DeferredTaxTest, APostingCodeWithASeparatorOpensNoFileAndSelectSaysSo) {
    for (const char* code : {"A/B", "..", "A.B"}) {
        std::snprintf(g_CTaxCurrency.posting_code, sizeof g_CTaxCurrency.posting_code, "%s", code);
        EXPECT_EQ(PostingFileName(g_CTaxCurrency.chart_code, code), "") << code;
        TimingDifferencesPostingFile file;
        EXPECT_FALSE(file.Open()) << code;
    }
    // The errors raised by the loop are cleared so that only those of the screen count. The
    // posting code is still "A.B", the last one tried, and that is the code Select works with. The
    // row just keyed is line #2, and the screen must carry on to a normal OK after the failed
    // opening.
    kq::ClearErrors();
    EXPECT_TRUE(Run(EditShortTermTimingDifferences,
                    "select 27209 = #1\n"
                    "tick 27320\n"
                    "set 27302 = Item\n"
                    "set 27304 = 10\n"
                    "ok\n"
                    "select 27209 = #2\n"
                    "push &Select\n"
                    "set 27228 = 19\n"
                    "ok\n"))
        << Failure();
    bool reported = false;
    for (const auto& e : kq::Errors())
        reported = reported || e.message.find("could not be opened") != std::string::npos;
    EXPECT_TRUE(reported);
    // A plain code still gives a name: the chart code, the posting code and then "p.kql".
    EXPECT_EQ(PostingFileName("ELTD", "ABC"), "ELTDABCp.kql");
}

// ---- Reports ----------------------------------------------------------------------------------------------------

TEST_F(DeferredTaxTest, TheSummaryLeavesOutAcceleratedAllowancesWhenBothExcessFiguresAreZero) {
    std::string text = Report(PrintSummaryOfTimingDifferencesReport);
    ASSERT_NE(text.find("Summary of timing differences"), std::string::npos) << text;
    EXPECT_EQ(text.find("Accelerated capital allowances"), std::string::npos) << text;
    EXPECT_NE(text.find("Total movement"), std::string::npos) << text;

    Aca() = AcceleratedCapitalAllowancesBlock{};
    // The non-qualifying value is deducted, so 0 - (-250) gives an excess of 250. One figure other
    // than zero is enough to bring the line into the summary.
    Aca().nbv_non_qualifying_c = -250;  // the excess becomes 250
    ASSERT_TRUE(SaveAcceleratedCapitalAllowances());
    text = Report(PrintSummaryOfTimingDifferencesReport);
    EXPECT_NE(text.find("Accelerated capital allowances"), std::string::npos) << text;
}

TEST_F(DeferredTaxTest, ALossPrintsTheLossLinesAndEqualChargesGiveNoWarning) {
    Reconciliation() = TaxChargeReconciliationBlock{};
    Reconciliation().rate = 19;
    ASSERT_TRUE(SaveReconciliationOfTaxCharge());
    SetNetProfit(-1000);
    std::string text = Report(PrintReconciliationOfTaxChargeReport);
    // 19% of -1,000 is -190, which doesn't match the accounts' charge of 0, so the warning appears
    // along with the wording for a loss.
    EXPECT_NE(text.find("Loss on ordinary activities multiplied by the rate"), std::string::npos) << text;
    EXPECT_EQ(text.find("Profit on ordinary activities"), std::string::npos) << text;
    EXPECT_NE(text.find("Warning, Tax Charge does not match"), std::string::npos) << text;
    EXPECT_NE(text.find("Tax Charge is Nil"), std::string::npos) << text;
    // Posted to the accounts: no warning, whatever the charges.
    g_CTaxCurrency.has_profits_record = 1;
    text = Report(PrintReconciliationOfTaxChargeReport);
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
    // The period must count as not posted again before the last print. Otherwise the missing
    // warning would be due to the flag and not to the equal charges.
    g_CTaxCurrency.has_profits_record = 0;

    // A charge of 0 equal to the accounts' 0: no warning.
    SetNetProfit(0);
    text = Report(PrintReconciliationOfTaxChargeReport);
    // A result of exactly 0 takes the wording for a profit.
    EXPECT_NE(text.find("Profit on ordinary activities"), std::string::npos) << text;
    EXPECT_EQ(text.find("Warning"), std::string::npos) << text;
}

TEST_F(DeferredTaxTest, ChoosingNoOutputPrintsNothing) {
    const std::size_t before = rp_writtenfiles().size();
    // The agent is set up by hand because Report always answers with the text file.
    agent_ = std::make_unique<ua::ScriptAgent>(ua::ScriptAgent::FromText("answer Cancel\n", "report.key"));
    ua::ScopedAgent scoped(*agent_);
    PrintAcceleratedCapitalAllowancesReport();
    EXPECT_EQ(rp_writtenfiles().size(), before);
}

TEST_F(DeferredTaxTest, TheAcceleratedAllowancesReportShowsTheBlockAsTheScreenDoes) {
    Line(500, 100, 1000);
    ReadTotals();
    const std::string text = Report(PrintAcceleratedCapitalAllowancesReport);
    EXPECT_NE(text.find("NBV of assets per Accounts"), std::string::npos) << text;
    EXPECT_NE(text.find("Excess of NBV over WDV"), std::string::npos) << text;
    // The only cost posted is 1,000 and there is no depreciation, so that is the net book value
    // printed. The date checked below is the last day of the loaded period.
    EXPECT_NE(text.find("1,000"), std::string::npos) << text;
    EXPECT_NE(text.find("31 March 2024"), std::string::npos) << text;
}

}  // namespace
