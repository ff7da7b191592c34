/*
 * Checks how profits are reduced by losses, deficits, expenses and group relief, then how the tax
 * on what remains is charged and set against reliefs and income tax deducted. Most tests put raw
 * fields in the file and computed figures in Result(1), call a reader or calculation, and examine
 * Return(6), the return of the same CTAP. A section's loaded mark ties the steps together: a read
 * sets it, and a write that stores something clears it so the next read goes to the file. The
 * fixtures build on one another, adding a tax year to the single 2021 CTAP, while two plain tests
 * use bare structures.
 */
#include "issue_pages_fixture.h"

#include "records/pages/schedules/SchedulePageReaders.h"

#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/TaxCalculation.h"
#include "records/pages/return/TaxPayable.h"

namespace {

class DeductionsCascade : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    }
};

TEST_F(DeductionsCascade, CVSReliefAndUnquotedSharesLossesTakeTheProfitsOnce) {
    // The stored total of 1,200 already contains the 500 for unquoted shares along with the 700 of
    // CVS loss relief set below. Adding either part to it again would count it twice.
    double unquoted = 500, shown = 1200;
    const FAC_ROW stored[] = {{101, 8, kFacNumber, &unquoted}, {110, 8, kFacNumber, &shown}, {}};
    Put(35, 6, stored);
    SetIncomeProfits(6, 1000);
    Return(6).relief_for_losses_on_shares.amount = 700;  // the CVS loss relief, stored with its page
    ASSERT_EQ(WriteReliefForLosses(6), 1);
    double incurred = 400;  // management expenses that would be used if any profit were left
    const FAC_ROW expenses[] = {{5201, 8, kFacNumber, &incurred}, {}};
    Put(202, 6, expenses);

    EXPECT_EQ(ReadDeductionsAndReliefs(6), 0);
    const CT600DeductionsAndReliefs& d = Return(6).deductions_and_reliefs;
    EXPECT_DOUBLE_EQ(d.CVSLossRelief, 1200);   // box 240 shows the stored total
    EXPECT_DOUBLE_EQ(d.ManagementExpenses, 0);  // u = 1,000 left nothing
    // The total keeps the full 1,200 although the profits are only 1,000, and the profits stop at
    // 0 instead of going to -200.
    EXPECT_DOUBLE_EQ(d.TotalDeductionsAndReliefs, 1200);
    EXPECT_DOUBLE_EQ(d.profits, 0);
    EXPECT_EQ(d.loaded, 1);
}

TEST_F(DeductionsCascade, AnOverriddenManagementExpensesUtilisationIsTakenOutOnce) {
    SetIncomeProfits(6, 10000);
    std::uint8_t overridden = 1;
    double overriding = 3000, broughtForward = 9000;
    // The flag makes the keyed 3,000 stand in place of what the 9,000 brought forward would allow.
    // Taken once it leaves 10,000 - 3,000 = 7,000; taken twice it would leave 4,000.
    const FAC_ROW stored[] = {{5205, 1, kFacNumber, &overridden},
                              {5204, 8, kFacNumber, &overriding},
                              {5200, 8, kFacNumber, &broughtForward},
                              {}};
    Put(202, 6, stored);
    ReadDeductionsAndReliefs(6);
    const CT600DeductionsAndReliefs& d = Return(6).deductions_and_reliefs;
    EXPECT_DOUBLE_EQ(d.ManagementExpenses, 3000);  // box 245
    EXPECT_DOUBLE_EQ(d.TotalDeductionsAndReliefs, 3000);
    EXPECT_DOUBLE_EQ(d.profits, 7000);
}

TEST_F(DeductionsCascade, AStoredNonTradeDeficitOverrideIsKeptAndNotTakenTwice) {
    // A deficit is negative in the computed result and positive in the return, so -2,000 becomes
    // an original value of 2,000. The stored override of 800 is what reduces the profits: 5,000 -
    // 800 = 4,200, with the original kept beside it.
    Result(1)->loan_relationships = -2000;
    SetIncomeProfits(6, 5000);
    std::uint8_t flag = 1;
    double amount = 800;
    const FAC_ROW stored[] = {{112, 1, kFacNumber, &flag}, {113, 8, kFacNumber, &amount}, {}};
    Put(35, 6, stored);
    ReadDeductionsAndReliefs(6);
    const ORValue& v = Return(6).deductions_and_reliefs.NonTradeDeficits;
    EXPECT_TRUE(v.GetOverridden());
    EXPECT_DOUBLE_EQ(v.GetVal(), 800);
    EXPECT_DOUBLE_EQ(v.GetOriginal(), 2000);
    EXPECT_DOUBLE_EQ(Return(6).deductions_and_reliefs.profits, 4200);
}

TEST_F(DeductionsCascade, WritingAnEmptySectionStoresNothingAndAKeyedFigureSurvives) {
    ReadDeductionsAndReliefs(6);
    // The write reports 1 even though there was nothing to store; the lookup below shows that no
    // record was made.
    ASSERT_EQ(WriteDeductionsAndReliefs(6), 1);
    double any = 0;
    const FAC_ROW probe[] = {{100, 8, kFacNumber, &any}, {}};
    EXPECT_FALSE(Get(35, 6, probe));
    EXPECT_EQ(Return(6).deductions_and_reliefs.loaded, 1);  // nothing stored: still loaded

    // One figure other than zero is enough for a record to be written. The cleared mark then sends
    // the next read to the file, so the 2,500 found there is the stored one.
    Return(6).deductions_and_reliefs.RingFencedProfitsIncluded = 2500;
    ASSERT_EQ(WriteDeductionsAndReliefs(6), 1);
    EXPECT_EQ(Return(6).deductions_and_reliefs.loaded, 0);
    ReadDeductionsAndReliefs(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions_and_reliefs.RingFencedProfitsIncluded, 2500);
}

// A claim to group relief is given before a loss of a later period brought back: the claimant's profits are not
// reduced by it (CTA 2010 s.137(4)). Profits of 30,000 with a claim of 25,000 and a loss of 30,000 brought back: the
// loss takes only the 5,000 the claim leaves (box 160 5,000, its carry-back tick set), box 310 stays 25,000 and
// nothing is chargeable. With a claim of 10,000 the loss takes 20,000; with none, all 30,000; with a claim of 30,000
// none (box 160 0, the tick clear).
TEST_F(DeductionsCascade, ALossBroughtBackTakesOnlyWhatTheGroupReliefLeaves) {
    const struct {
        double claimed, lossTaken;
    } cases[] = {{25000, 5000}, {10000, 20000}, {0, 30000}, {30000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimed);
        SetIncomeProfits(6, 30000);
        Result(1)->losses_claimed_a = 30000;
        CT600ScheduleC1& claims = Return(6).schedule_c_part_1;
        // The claim is set in memory and marked as loaded, so the total given here is the one the
        // deductions work with.
        claims.loaded = 1;  // as the group and consortium entry keeps it
        claims.total_claimed = c.claimed;
        // The previous pass left the section marked as loaded; clearing the mark has it worked out
        // afresh for this claim.
        Return(6).deductions_and_reliefs.loaded = 0;
        ReadDeductionsAndReliefs(6);
        const CT600DeductionsAndReliefs& d = Return(6).deductions_and_reliefs;
        EXPECT_DOUBLE_EQ(d.TradingLosses, c.lossTaken);
        EXPECT_EQ(d.TradingLossesIncludeCarryBack, c.lossTaken > 0 ? 1 : 0);
        EXPECT_DOUBLE_EQ(d.GroupRelief, c.claimed);
        // Claim and loss together use up the 30,000 in each case, for example 10,000 + 20,000 or
        // 30,000 + 0.
        EXPECT_DOUBLE_EQ(d.profits, 0);
        // What is not taken is named (a figure kept from before the claim: the Trading Losses entry refuses it).
        const std::vector<std::string> said = ReliefLimitWarnings(6, false);
        std::string all;
        for (const std::string& s : said) all += s + "\n";
        const bool named = all.find("loss brought back from a later period of \u00a330,000.00 is more than the profits of") !=
                           std::string::npos;
        // Only the case without a claim takes the whole loss, so it alone must give no warning;
        // the other three must name the loss that was cut.
        EXPECT_EQ(named, c.lossTaken < 30000) << all;
        if (c.claimed == 25000)
            EXPECT_NE(all.find("the profits of \u00a35,000.00 the period's own loss and group relief leave it; "
                               "\u00a35,000.00 is taken (box 160)"),
                      std::string::npos)
                << all;
    }
}

class TaxByFinancialYear : public DeductionsCascade {
protected:
    // Sets up one financial year of 365 days with the same profits in the result, its first slice
    // and the return, so the tax can be calculated without running the deductions first. The ring
    // fence figure goes through the page record instead. A failed assertion here ends only this
    // helper, and the calling test carries on.
    void OneYear(double pcct, double ringFence) {
        double rf = ringFence;
        const FAC_ROW stored[] = {{114, 8, kFacNumber, &rf}, {}};
        ASSERT_NE(WritePageRecord(35, 6, 0, stored, "test"), PageStore::Failed);  // none kept when 0
        ctap_datastruct* r = Result(1);
        r->pcct = pcct;
        r->fy1_year = 2021;
        r->fy2_year = 0;
        r->fy1_rate = 19;
        r->fy1_days = 365;
        FinancialYearSlice& s = r->fy_slices[0];
        s.days = 365;
        s.profits = pcct;
        s.lower_limit = 300000;
        s.ring_fence_lower_limit = 300000;  // the ring fence profits' own limit, as the computation fills it
        s.rate_b = 19;
        s.rate_d = 30;
        Return(6).deductions_and_reliefs.profits = pcct;
    }
};

TEST_F(TaxByFinancialYear, RingFenceProfitsAreChargedOnTheirOwnLine) {
    OneYear(250000, 100000);
    CalculateTaxChargeable(6);
    const CT600TaxCalculation& t = Return(6).tax_calculation;
    // The 100,000 is taken out of the 250,000, not added to it: 19% of 100,000 is 19,000, 19% of
    // the remaining 150,000 is 28,500, and together they make 47,500.
    EXPECT_DOUBLE_EQ(t.ring_fence_fy1.profit, 100000);
    EXPECT_DOUBLE_EQ(t.ring_fence_fy1.rate, 19);
    EXPECT_DOUBLE_EQ(t.ring_fence_fy1.tax, 19000);
    EXPECT_DOUBLE_EQ(t.main_lines.fy1_profit, 150000);
    EXPECT_DOUBLE_EQ(t.main_lines.fy1_tax, 28500);
    EXPECT_DOUBLE_EQ(t.corporation_tax, 47500);  // box 430
    EXPECT_DOUBLE_EQ(t.ring_fence_fy2.profit, 0);

    TaxCalculationLines lines;
    // The first argument is the financial year counted from 0. The two lines are the main one,
    // kind 0, and the ring fence one, kind 1; the getters give 0 for a kind that wasn't found.
    BuildTaxCalculationLines(0, &Return(6), &lines);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(GetTaxCalculationLineProfit(FindTaxCalculationLine(1, &lines)), 100000);
    EXPECT_DOUBLE_EQ(GetTaxCalculationLineTax(FindTaxCalculationLine(2, &lines)), 0);  // no such line
}

TEST_F(TaxByFinancialYear, RemovingTheRingFenceProfitsRemovesTheLine) {
    OneYear(250000, 100000);
    CalculateTaxChargeable(6);
    // The second calculation runs over the results of the first, so it has to clear the old ring
    // fence line and give the main line the full 250,000. The tax stays at 47,500 because both
    // lines were charged at 19%.
    OneYear(250000, 0);
    CalculateTaxChargeable(6);
    EXPECT_DOUBLE_EQ(Return(6).tax_calculation.ring_fence_fy1.profit, 0);
    EXPECT_DOUBLE_EQ(Return(6).tax_calculation.main_lines.fy1_profit, 250000);
    EXPECT_DOUBLE_EQ(Return(6).tax_calculation.corporation_tax, 47500);
    EXPECT_DOUBLE_EQ(TaxCalculation(&g_CTaxCurrency, 6).GetAmount(4), 0);
}

TEST(TaxCalculationLines, AYearWithNothingHasOneMainLineOfZeros) {
    CT600Struct r{};
    TaxCalculationLines lines;
    BuildTaxCalculationLines(1, &r, &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(FindTaxCalculationLine(0, &lines), nullptr);
    r.tax_calculation.northern_ireland_fy2 = CT600TaxLine{5000, 10, 500};
    // The same vector is used again and still ends with one line, so building replaces its
    // contents. With a Northern Ireland line for the second year, the main line of zeros is no
    // longer needed.
    BuildTaxCalculationLines(1, &r, &lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(GetTaxCalculationLineTax(FindTaxCalculationLine(2, &lines)), 500);
    // Negative profits give no tax, not a negative amount of -19.
    EXPECT_DOUBLE_EQ(CalculateTaxAtRate(-100, 19), 0);
}

TEST(TaxCalculationSplit, RingFenceProfitsSplitByDays) {
    ctap_datastruct r{};
    r.fy1_days = 90;
    r.fy2_days = 275;
    double a = 0, b = 0;
    // 90 + 275 days make 365, so 36,500 is 100 a day: 9,000 for the first year and 27,500 for the
    // second.
    SplitAmountOverFinancialYears(36500, &r, 19, &a, &b);
    EXPECT_DOUBLE_EQ(a, 9000);
    EXPECT_DOUBLE_EQ(b, 27500);
    // With the third argument 0 the first year gets nothing, and its 9,000 is not moved to the
    // second year, which keeps 27,500.
    SplitAmountOverFinancialYears(36500, &r, 0, &a, &b);
    EXPECT_DOUBLE_EQ(a, 0);
    EXPECT_DOUBLE_EQ(b, 27500);
}

class TaxPayableRecord : public TaxByFinancialYear {};

TEST_F(TaxPayableRecord, IncomeTaxDeductedAboveTheTaxChargeableIsRepayable) {
    OneYear(10000, 0);
    Result(1)->fy_slices[0].rate = 30;  // corporation tax chargeable 3,000
    Result(1)->tax_calculation_figure = 5000;
    // This read also works out the tax chargeable, which the test never calculates itself: 10,000
    // at the slice's 30% is 3,000. The 5,000 deducted covers it, so tax payable stops at 0 and the
    // other 2,000 is repayable.
    ReadDeductions(6);
    const CT600Deductions& b = Return(6).deductions;
    EXPECT_DOUBLE_EQ(Return(6).tax_calculation.corporation_tax_chargeable, 3000);
    EXPECT_DOUBLE_EQ(b.TaxChargeable, 3000);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxPayable, 0);
    EXPECT_DOUBLE_EQ(b.IncomeTaxRepayable, 2000);  // box 520
}

TEST_F(TaxPayableRecord, CommunityInvestmentReliefIsKeptAndATickOfTwoReadsAsZero) {
    OneYear(10000, 0);
    Result(1)->fy_slices[0].rate = 30;
    // Fills the section first, so that the two fields changed below are written together with the
    // rest of it.
    ReadDeductions(6);
    Return(6).deductions.CommunityInvestmentRelief = 400;
    // The field is a tick, and 2 is neither set nor clear; it comes back from the file as 0.
    Return(6).deductions.UnderlyingRateRelief = 2;
    ASSERT_EQ(WriteDeductions(6, false), 1);
    EXPECT_EQ(Return(6).deductions.loaded, 0);
    ReadDeductions(6);
    const CT600Deductions& b = Return(6).deductions;
    EXPECT_DOUBLE_EQ(b.CommunityInvestmentRelief, 400);
    EXPECT_DOUBLE_EQ(b.TotalReliefsInTermsOfTax, 400);
    // The relief comes off the tax chargeable: 3,000 - 400 = 2,600, and with no income tax
    // deducted the same figure is payable.
    EXPECT_DOUBLE_EQ(b.NetCorporationTaxLiability, 2600);
    EXPECT_EQ(b.UnderlyingRateRelief, 0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxPayable, 2600);
}

}  // namespace
