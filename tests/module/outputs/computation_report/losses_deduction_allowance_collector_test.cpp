// The losses deduction allowance record of a CTAP: what the collector fills for CTAPs before, across and after the
// losses reform, a wrapper that fails part way, and whether non-trade deficits brought forward were used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "busobjects/LossesDeductionAllowance.h"
#include "helpers/kqerror.h"
#include "outputs/computation_report/calculators/CorpTaxCalcDeductions.h"
#include "outputs/computation_report/calculators/LossesDeductionAllowanceReportData.h"

namespace {

using Orba::Tax::Wrappers::CorpLossesDeductionAllowanceWrapper;

// Each test loads a CTAP, writes figures straight into its result and return records, and then
// builds a LossesDeductionAllowanceReportData over them. Nothing is computed beforehand, so the
// records must already hold what a finished computation would leave, such as total profits after
// the losses used.
class LossesDeductionAllowanceCollectorTest : public BasicSectionsTest {
protected:
    void TearDown() override {
        // The read limit is set through a static method and so outlasts the wrapper object and the
        // test. Putting it back to -1 here keeps a test that ends early from making the wrappers
        // of later tests fail.
        CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(-1);
        BasicSectionsTest::TearDown();
    }

    // The CTAP is looked up through the global tax state at each call, so LoadCTAP has to come
    // first. The same pointer is expected back from the record in the failure test.
    static CCTAP* FirstCTAP() { return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1); }

    // Looks for part of the message rather than the whole, so text around the phrase may change
    // but the phrase itself may not. Errors gather until kq::ClearErrors is called, so a test that
    // relies on the answer clears them first.
    static bool ReportedFailure() {
        for (const kq::ErrorReport& r : kq::Errors())
            if (r.message.find("losses deduction allowance could not be worked out") != std::string::npos) return true;
        return false;
    }

    // Every field of the record as constructed.
    static void ExpectConstructed(const LossesDeductionAllowanceReportData& d) {
        // The flags are compared as numbers with 0, and the rows below by label, values and both
        // flags. A field added to the record needs a line here too, or a failure that leaves it
        // filled goes unnoticed.
        EXPECT_EQ(d.straddles_reform_date, 0);
        EXPECT_EQ(d.qualifies_for_relief_allocation, 0);
        EXPECT_EQ(d.has_restricted_brought_forward_losses, 0);
        EXPECT_EQ(d.uses_chargeable_gains, 0);
        EXPECT_EQ(d.corp_apportioned_qualifying_profit_given, 0);
        EXPECT_EQ(d.uses_group_deduction_allowance, 0);
        EXPECT_TRUE(d.pre_reform_date_range.empty());
        EXPECT_TRUE(d.post_reform_date_range.empty());
        EXPECT_TRUE(d.corp_in_year_reliefs.empty());
        // The loop takes pointers to the rows, so the record's own rows are examined without
        // copying them. A failure inside it doesn't name the row; only the caller's SCOPED_TRACE,
        // where there is one, narrows it down.
        for (const LossesDeductionAllowanceValueRow* row :
             {&d.somp_pre_reform_profits, &d.somp_post_reform_profits, &d.corp_modified_profits,
              &d.corp_in_year_reliefs_total, &d.corp_qualifying_profit, &d.corp_apportioned_qualifying_profit,
              &d.deduction_allowance, &d.corp_relevant_profits, &d.corm_relevant_profits_50_percent,
              &d.corm_relevant_maximum}) {
            EXPECT_TRUE(row->label.empty());
            for (double v : row->values) EXPECT_DOUBLE_EQ(v, 0.0);
            EXPECT_EQ(row->flags[0], 0);
            EXPECT_EQ(row->flags[1], 0);
        }
    }

    // Profits of ten million with losses brought forward used against the trade and group relief claimed. The
    // result record's total profits are after the 2,000,000 the trade's profits take.
    void LargeProfitsWithLossesBroughtForward() {
        // The collector adds the 2,000,000 back to reach profits before losses: 8,000,000 +
        // 2,000,000 = 10,000,000. Setting total profits to 10,000,000 here would count the losses
        // twice over and shift every expected row.
        Result(1)->total_profits = 8000000.0;
        Result(1)->sch_d_case1 = 10000000.0;
        Result(1)->trading_losses_used = 2000000.0;
        Return().deductions_and_reliefs.GroupRelief = 400000.0;
    }
};

TEST_F(LossesDeductionAllowanceCollectorTest, ACTAPBeforeTheReformKeepsTheRecordAsConstructed) {
    // The CTAP ends three months before 1 April 2017. The figures are those that give a full set
    // of rows in the straddling test, so it is the dates alone that keep this record empty.
    LoadCTAP(Day(2016, 1, 1), Day(2016, 12, 31));
    LargeProfitsWithLossesBroughtForward();
    kq::ClearErrors();
    LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    // A CTAP the rules don't reach counts as success: the collector returns true and reports
    // nothing. A false return is kept for a wrapper that fails, so callers can tell the two empty
    // records apart.
    ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
    ExpectConstructed(data);
    EXPECT_FALSE(ReportedFailure());
}

TEST_F(LossesDeductionAllowanceCollectorTest, ACTAPAcrossTheReformIsApportionedAndRestricted) {
    // 274 days before 1 April 2017 and 91 from it.
    LoadCTAP(Day(2016, 7, 1), Day(2017, 6, 30));
    LargeProfitsWithLossesBroughtForward();
    LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
    EXPECT_EQ(data.straddles_reform_date, 1);
    EXPECT_EQ(data.qualifies_for_relief_allocation, 1);
    EXPECT_EQ(data.has_restricted_brought_forward_losses, 1);
    EXPECT_EQ(data.uses_chargeable_gains, 0);
    // The first range ends on 31 March and the second starts on 1 April, so the reform date itself
    // belongs to the later part. Counting it in the earlier part would make the split 275 and 90
    // days and move each apportioned figure.
    EXPECT_EQ(data.pre_reform_date_range, "01/07/2016 - 31/03/2017");
    EXPECT_EQ(data.post_reform_date_range, "01/04/2017 - 30/06/2017");
    // 10,000,000 x 274/365 = 7,506,849.32 and 10,000,000 x 91/365 = 2,493,150.68, which add up to
    // the whole. EXPECT_DOUBLE_EQ allows hardly any difference, so the collector has to round to
    // pence for these to pass.
    EXPECT_DOUBLE_EQ(data.somp_pre_reform_profits.values[3], 7506849.32);
    EXPECT_DOUBLE_EQ(data.somp_post_reform_profits.values[3], 2493150.68);
    EXPECT_DOUBLE_EQ(data.corp_modified_profits.values[3], 10000000.0);
    ASSERT_EQ(data.corp_in_year_reliefs.size(), 1u);
    EXPECT_EQ(data.corp_in_year_reliefs[0].label, "Group relief");
    EXPECT_DOUBLE_EQ(data.corp_in_year_reliefs_total.values[3], 400000.0);
    // Group relief comes off before the apportionment: 10,000,000 - 400,000 = 9,600,000, and
    // 9,600,000 x 91/365 = 2,393,424.66. The 2,000,000 of losses brought forward plays no part in
    // the qualifying profit.
    EXPECT_DOUBLE_EQ(data.corp_qualifying_profit.values[3], 9600000.0);
    EXPECT_DOUBLE_EQ(data.corp_apportioned_qualifying_profit.values[3], 2393424.66);
    EXPECT_EQ(data.corp_apportioned_qualifying_profit_given, 1);
    EXPECT_EQ(data.uses_group_deduction_allowance, 0);
    EXPECT_DOUBLE_EQ(data.deduction_allowance.values[3], 1246575.34);  // 91/365 of five million
    EXPECT_DOUBLE_EQ(data.corp_relevant_profits.values[3], 2393424.66);
    // Half of what the relevant profits have above the allowance: (2,393,424.66 - 1,246,575.34) /
    // 2 = 573,424.66. Adding the allowance back gives the maximum, 1,246,575.34 + 573,424.66 =
    // 1,820,000.00.
    EXPECT_DOUBLE_EQ(data.corm_relevant_profits_50_percent.values[3], 573424.66);
    EXPECT_DOUBLE_EQ(data.corm_relevant_maximum.values[3], 1820000.0);
}

TEST_F(LossesDeductionAllowanceCollectorTest, WithoutLossesBroughtForwardOnlyTheAllowanceIsGiven) {
    LoadCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Result(1)->total_profits = 250000.0;
    LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
    EXPECT_EQ(data.straddles_reform_date, 0);
    EXPECT_EQ(data.qualifies_for_relief_allocation, 0);
    // A CTAP of a whole year after the reform has the full 5,000,000 even with no losses to
    // restrict. This differs from a CTAP before the reform, where the allowance row stays at zero
    // too.
    EXPECT_DOUBLE_EQ(data.deduction_allowance.values[3], 5000000.0);
    EXPECT_EQ(data.uses_group_deduction_allowance, 0);
    // An empty label shows that the row was never filled, which a value of 0.0 alone could not
    // tell from a row worked out as nil.
    EXPECT_TRUE(data.corp_modified_profits.label.empty());
    EXPECT_DOUBLE_EQ(data.corm_relevant_maximum.values[3], 0.0);
    EXPECT_TRUE(data.pre_reform_date_range.empty());
}

TEST_F(LossesDeductionAllowanceCollectorTest, LossesBroughtForwardWithinTheAllowanceGiveOnlyTheAllowance) {
    LoadCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Result(1)->total_profits = 700000.0;  // 800,000 before the 100,000 the trade takes
    Result(1)->trading_losses_used = 100000.0;
    LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
    // 800,000 is well inside the 5,000,000, so the losses of 100,000 can be used in full and there
    // is no restriction to set out. Having losses brought forward is therefore not enough to fill
    // the rows.
    EXPECT_EQ(data.qualifies_for_relief_allocation, 0);
    EXPECT_EQ(data.has_restricted_brought_forward_losses, 0);
    EXPECT_DOUBLE_EQ(data.deduction_allowance.values[3], 5000000.0);
    EXPECT_TRUE(data.corp_modified_profits.label.empty());
}

// The restriction bites where the profits before the losses brought forward exceed the allowance, whatever the
// losses leave: a year's trading profit of 12,000,000 of which 10,000,000 of losses brought forward take all they can
// (the record's total profits are the 2,000,000 left) qualifies, with a relevant maximum of 5,000,000 + 50% x
// 7,000,000 = 8,500,000; the same losses against profits of 5,000,000 do not.
TEST_F(LossesDeductionAllowanceCollectorTest, TheProfitsBeforeTheLossesBroughtForwardMeetTheAllowance) {
    const struct {
        double profits, left, most;
        // The second case has profits exactly equal to the allowance and must not qualify, so the
        // comparison is strictly "above". Its expected maximum of 0.0 stands for a row that isn't
        // filled, not for a maximum of nil.
        int qualifies;
    } cases[] = {{12000000.0, 2000000.0, 8500000.0, 1}, {5000000.0, 0.0, 0.0, 0}};
    LoadCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profits);
        Result(1)->sch_d_case1 = c.profits;
        // All three fields are written in each round, as the result record is shared by the rounds
        // and would otherwise keep the first case's figures. What is used and what is left add up
        // to the profits: 10,000,000 + 2,000,000 = 12,000,000.
        Result(1)->trading_losses_used = c.profits - c.left;
        Result(1)->total_profits = c.left;
        // A new record is built for each case, so rows filled by the qualifying case can't show up
        // in the one that doesn't qualify.
        LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
        ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
        EXPECT_EQ(data.qualifies_for_relief_allocation, c.qualifies);
        EXPECT_DOUBLE_EQ(data.corm_relevant_maximum.values[3], c.most);
        if (c.qualifies == 1) EXPECT_DOUBLE_EQ(data.corp_modified_profits.values[3], c.profits);
    }
}

TEST_F(LossesDeductionAllowanceCollectorTest, LossesOfSeveralKindsAfterTheReform) {
    // A whole year after the reform, with profits above the allowance: the rows are filled but, not straddling,
    // the date ranges stay empty.
    LoadCTAP(Day(2021, 1, 1), Day(2021, 12, 31));
    Result(1)->total_profits = 5700000.0;  // 5,800,000 before the 100,000 the trade takes
    Result(1)->sch_d_case1 = 5600000.0;
    Result(1)->gains_for_period = 50000.0;
    Result(1)->capital_losses_bf = 80000.0;  // only the 50000 of gains can take them
    Result(1)->trading_losses_used = 100000.0;
    Result(1)->sch_a_losses_entered = 20000.0;
    Return().deductions_and_reliefs.ManagementExpenses = 30000.0;
    Return().income.b.NonTradeDeficitsBroughtForward = 10000.0;
    Return().deductions_and_reliefs.QualifyingDonations = 5000.0;
    LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
    EXPECT_EQ(data.straddles_reform_date, 0);
    EXPECT_TRUE(data.pre_reform_date_range.empty());
    EXPECT_TRUE(data.post_reform_date_range.empty());
    EXPECT_EQ(data.qualifies_for_relief_allocation, 1);
    EXPECT_EQ(data.uses_chargeable_gains, 1);
    // The flag goes with profits above the allowance, not with losses above the maximum: the
    // losses here come nowhere near 5,397,500 and it is still set.
    EXPECT_EQ(data.has_restricted_brought_forward_losses, 1);
    // Only the donations count as an in-year relief here. Management expenses of 30,000 are
    // entered as well but give no row, and the qualifying profit bears this out: 5,800,000 - 5,000
    // = 5,795,000.
    ASSERT_EQ(data.corp_in_year_reliefs.size(), 1u);
    EXPECT_EQ(data.corp_in_year_reliefs[0].label, "Qualifying charitable donations");
    EXPECT_DOUBLE_EQ(data.corp_qualifying_profit.values[3], 5795000.0);
    EXPECT_DOUBLE_EQ(data.corp_apportioned_qualifying_profit.values[3], 5795000.0);
    // With no reform date inside the CTAP there is nothing to apportion, so the apportioned figure
    // equals the qualifying profit and the flag says it isn't given separately.
    EXPECT_EQ(data.corp_apportioned_qualifying_profit_given, 0);
    EXPECT_DOUBLE_EQ(data.deduction_allowance.values[3], 5000000.0);
    EXPECT_DOUBLE_EQ(data.corm_relevant_profits_50_percent.values[3], 397500.0);
    EXPECT_DOUBLE_EQ(data.corm_relevant_maximum.values[3], 5397500.0);  // 5,000,000 + half of 795,000
}

TEST_F(LossesDeductionAllowanceCollectorTest, AFailingWrapperLeavesTheRecordAsConstructedAndIsReported) {
    LoadCTAP(Day(2016, 7, 1), Day(2017, 6, 30));
    LargeProfitsWithLossesBroughtForward();
    // Fail at the first flag, at the texts, among the rows and at the last row.
    for (int reads : {0, 4, 9, 17}) {
        SCOPED_TRACE(reads);
        kq::ClearErrors();
        LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
        CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(reads);
        EXPECT_FALSE(data.CollectLossesDeductionAllowanceData());
        // The limit is lifted before the checks, so only the collection above runs with a failing
        // wrapper.
        CorpLossesDeductionAllowanceWrapper::FailAfterReadsForTesting(-1);
        EXPECT_TRUE(ReportedFailure());
        ExpectConstructed(data);
        EXPECT_EQ(data.ctap, FirstCTAP());  // the pointers stay
        EXPECT_EQ(data.return_record, &Return());
    }
    // With the wrapper well again, the same record fills in full.
    LossesDeductionAllowanceReportData data(&g_CTaxCurrency, FirstCTAP(), &Return());
    ASSERT_TRUE(data.CollectLossesDeductionAllowanceData());
    EXPECT_DOUBLE_EQ(data.corm_relevant_maximum.values[3], 1820000.0);
}

TEST(LossesDeductionAllowanceWrapperGroup, AGroupAllocationTakesThePlaceOfTheCompanysOwnAllowance) {
    // The braces set every figure not named below to zero, so the first wrapper sees no group
    // allocation and falls back on the company's own allowance.
    Orba::Tax::Wrappers::LossesDeductionAllowanceData figures{};
    figures.ctap_start = Day(2021, 1, 1);
    figures.ctap_end = Day(2021, 6, 30);  // half a year: 181 days
    figures.total_profits = 3000000.0;
    figures.bf_non_trade_deficits = 1000000.0;
    {
        CorpLossesDeductionAllowanceWrapper own(1, 1, CTAPNo_1, figures);
        EXPECT_FALSE(own.GetIsUsingCORPGroupDeductionAllowance());
        // The company's own allowance is cut to the length of the CTAP: 5,000,000 x 181/365 =
        // 2,479,452.05. Profits of 3,000,000 are above that, so the losses are restricted.
        EXPECT_DOUBLE_EQ(own.GetCORPDeductionAllowance().values[3], 2479452.05);
        EXPECT_TRUE(own.GetHasRestrictedBroughtForwardLosses());
    }
    figures.group_deduction_allowance = 4000000.0;
    CorpLossesDeductionAllowanceWrapper group(1, 1, CTAPNo_1, figures);
    EXPECT_TRUE(group.GetIsUsingCORPGroupDeductionAllowance());
    EXPECT_TRUE(group.GetIsUsingSODAGroupDeductionAllowance());
    // The group's allocation is taken as it stands and not reduced for the half year: 4,000,000
    // stays 4,000,000.
    EXPECT_DOUBLE_EQ(group.GetCORPDeductionAllowance().values[3], 4000000.0);
    EXPECT_FALSE(group.GetHasRestrictedBroughtForwardLosses());
    // The maximum never goes above the profits in this case: all of the 3,000,000 lies within the
    // 4,000,000, so the answer is 3,000,000 and not the allowance.
    EXPECT_DOUBLE_EQ(group.GetCORMRelevantMaximum().values[3], 3000000.0);
}

TEST(LossesDeductionAllowanceUsesNonTradeDeficits, BroughtForwardAgainstEitherKindOfProfit) {
    // A report without the calculator is a valid state and answers false.
    EXPECT_FALSE(LossesDeductionAllowanceReportData::UsesNonTradeDeficits(nullptr));
    const struct {
        const char* name;
        bool hasDeficits;
        double againstTotalProfits;
        double againstNonTradingProfits;
        bool uses;
    } cases[] = {
        {"against total profits", true, 1200.0, 0.0, true},
        {"against non-trading profits", true, 0.0, 800.0, true},
        {"against non-trading profits, stored negative", true, 0.0, -800.0, true},
        {"both", true, 1200.0, 800.0, true},
        {"none used", true, 0.0, 0.0, false},
        {"no deficits in the calculator", false, 1200.0, 800.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CT600Struct record{};
        record.deductions_and_reliefs.CarriedForwardNonTradeDeficits = c.againstTotalProfits;
        record.income.b.NonTradeDeficitsBroughtForward = c.againstNonTradingProfits;
        // The calculator is given the address of the record, so the record is declared first and
        // outlives it. Calculate isn't called; the count of lines is set by hand instead.
        CorpTaxCalcDeficitsNonTradeLoans calculator(nullptr, nullptr, &record, nullptr);
        calculator.brought_forward_lines = c.hasDeficits ? 1 : 0;
        EXPECT_EQ(LossesDeductionAllowanceReportData::UsesNonTradeDeficits(&calculator), c.uses);
    }
}

}  // namespace
