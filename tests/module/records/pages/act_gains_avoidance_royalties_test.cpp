// The return's smaller forms and lists: the chargeable gains totals, ACT and shadow ACT forms over the CTAP's result
// record; the tax avoidance schemes (CT600J) kept in their shared container and deciding page J; the cross-border
// royalty payments (CT600H) kept as rows and listed in the return record.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "outputs/ct600/CT600RequiredPages.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/TaxAvoidanceDataAccess.h"
#include "records/pages/losses/TaxAvoidanceSchemes.h"
#include "screens/pages/losses/CrossBorderRoyaltiesUI.h"
#include "screens/pages/losses/ResultRecordFormsUI.h"
#include "screens/pages/losses/TaxAvoidanceUI.h"
#include "computation/pages/losses/ResultRecordForms.h"
#include "bustax/DateFormatter.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class ScriptedPagesFixture : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    }
    void TearDown() override {
        ua::SetAgent(nullptr);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    template <typename Run>
    auto Script(const std::string& script, Run run) {
        agent_ = ua::ScriptAgent::FromText(script, "page.key");
        ua::ScopedAgent scoped(agent_);
        return run();
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::string Boxes() const {
        std::string all;
        for (const std::string& b : agent_.transcript().Of(ua::EntryKind::Box)) all += b + "\n";
        return all;
    }
    std::string Transcript() const { return agent_.transcript().Text(); }
    ua::ScriptAgent agent_;
};

// ---- Chargeable gains totals, ACT and shadow ACT --------------------------------------------------------------

TEST(ResultRecordFormRules, GainsCarriedForwardNeverGoesBelowZero) {
    EXPECT_DOUBLE_EQ(GainsTotalsCarriedForward(100, 300, 50), 250);
    EXPECT_DOUBLE_EQ(GainsTotalsCarriedForward(1000, 300, 50), 0);
    EXPECT_DOUBLE_EQ(GainsTotalsCarriedForward(350, 300, 50), 0);
}

TEST(ResultRecordFormRules, ActAndShadowActFieldsFollowTheirDates) {
    const long cutOff = CDatesDEvu::ACTCutOffDate;         // 5 April 1999
    const long shadow = CDatesDEvu::ShadowACTStartDate;    // 6 April 1999
    EXPECT_FALSE(ACTPaidForYearDisabled(cutOff));
    EXPECT_FALSE(ACTPaidForYearDisabled(cutOff - 365));
    EXPECT_TRUE(ACTPaidForYearDisabled(cutOff + 1));
    struct Case {
        long start, end;
        bool disabled;
    } cases[] = {
        {shadow, shadow + 364, true},        // starts on the shadow ACT start date
        {shadow - 100, shadow, true},        // ends on it
        {shadow - 100, shadow + 200, true},  // contains it
        {shadow - 365, shadow - 1, false},   // ends the day before
        {shadow + 1, shadow + 365, false},   // starts after it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowACTCarriedBackDisabled(c.start, c.end), c.disabled) << c.start << " " << c.end;
}

class ResultRecordForms : public ScriptedPagesFixture {};

TEST_F(ResultRecordForms, GainsTotalsAllZeroShowTheTickClearAndEveryFieldClosedThenKeyedTotalsAreKept) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    // Opening with nothing keyed: the tick is clear and no amount can be keyed.
    EXPECT_FALSE(Script("expect form Chargeable Gains Totals\nexpect field 21280 = not ticked\nset 1061 = 10\n",
                        [] { return EditChargeableGainsTotals(6); }));
    EXPECT_NE(Failure().find("1061"), std::string::npos) << Failure() << Transcript();

    ASSERT_TRUE(Script("tick 21280\nset 1061 = 1,000\nset 1054 = 3,000\nset 1058 = 500\nset 1061 = 1,000\nexpect field 1056 = 2,500.00\n"
                       "ok\n",
                       [] { return EditChargeableGainsTotals(6); }))
        << Failure();
    const ctap_datastruct* r = Result(1);
    EXPECT_DOUBLE_EQ(r->gains_for_period, 1000);
    EXPECT_DOUBLE_EQ(r->capital_loss_for_period, 3000);
    // The recomputation keeps keyed totals and carries the loss forward.
    EXPECT_DOUBLE_EQ(r->capital_losses_cf, 2500);
    ASSERT_TRUE(Script("expect field 21280 = ticked\nexpect field 1061 = 1,000.00\nok\n",
                       [] { return EditChargeableGainsTotals(6); }))
        << Failure();
}

// The tick is kept as keyed: ticked with every figure nil, the result record keeps it and the form reopens ticked
// with the figures open; cleared, it is gone. A CTAP kept without it shows the tick from its figures, as before.
TEST_F(ResultRecordForms, GainsTotalsTickIsKeptWithEveryFigureNilAndACTAPWithoutItShowsItFromItsFigures) {
    LoadCTAPs(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    ASSERT_TRUE(Script("tick 21280\nok\n", [] { return EditChargeableGainsTotals(6); })) << Failure();
    EXPECT_EQ(Result(1)->gains_totals_only, 1);
    EXPECT_DOUBLE_EQ(Result(1)->gains_for_period, 0);
    ASSERT_TRUE(Script("expect field 21280 = ticked\nexpect field 1061 = 0.00\nset 1061 = 10\nset 1054 = 4\nok\n",
                       [] { return EditChargeableGainsTotals(6); }))
        << Failure() << Transcript();
    EXPECT_DOUBLE_EQ(Result(1)->gains_for_period, 10);
    ASSERT_TRUE(Script("untick 21280\nok\n", [] { return EditChargeableGainsTotals(6); })) << Failure();
    EXPECT_EQ(Result(1)->gains_totals_only, 0);
    EXPECT_DOUBLE_EQ(Result(1)->gains_for_period, 0);
    EXPECT_FALSE(Script("expect field 21280 = not ticked\ncancel\n", [] { return EditChargeableGainsTotals(6); }));
    EXPECT_EQ(Failure(), "");

    // Figures kept before the tick was: the tick is worked out from them.
    Result(1)->capital_losses_bf = 300;
    ASSERT_TRUE(Script("expect field 21280 = ticked\nexpect field 1058 = 300.00\nok\n",
                       [] { return EditChargeableGainsTotals(6); }))
        << Failure();
    EXPECT_EQ(Result(1)->gains_totals_only, 1);
}

TEST_F(ResultRecordForms, ActCarryBackUpToTheTotalSurplusAndCancelLeavesTheResultRecordAsItWas) {
    LoadCTAPs(Day(1998, 4, 1), Day(1999, 3, 31), {1.0});
    ctap_datastruct* r = Result(1);
    r->act_carried_back = 100;
    r->act_cf = 400;  // total surplus ACT 500
    const ctap_datastruct before = *r;
    // "Paid for year" works the carried forward out in the result record; Cancel puts the record back.
    EXPECT_FALSE(Script("expect form Advance Corporation Tax\nset 9551 = 1,000\nset 9566 = 200\nset 9567 = 0\n"
                        "cancel\nanswer Yes\n",
                        [] { return EditAdvanceCorporationTax(6); }));
    EXPECT_EQ(std::memcmp(r, &before, sizeof before), 0);
    // A penny more than the total surplus is refused and keeps the person in the field; equal to it is accepted.
    EXPECT_TRUE(Script("set 9554 = 500.01\nok\nanswer OK\nset 9554 = 500\nok\n",
                       [] { return EditAdvanceCorporationTax(6); }))
        << Failure();
    EXPECT_NE(Boxes().find("Carry back cannot exceed total surplus ACT of \u00a3500.00"), std::string::npos) << Boxes();
    EXPECT_DOUBLE_EQ(r->act_carried_back, 500);
}

TEST_F(ResultRecordForms, ActPaidForYearClosedAfterTheCutOffAndShadowActCarriedBackClosedAcrossItsStart) {
    LoadCTAPs(Day(1999, 1, 1), Day(1999, 12, 31), {1.0});
    EXPECT_FALSE(Script("set 9566 = 10\n", [] { return EditAdvanceCorporationTax(6); }));
    EXPECT_TRUE(Failure().empty()) << "paid for year is open before the cut-off";
    EXPECT_FALSE(Script("set 9604 = 10\n", [] { return EditShadowACT(6); }));
    EXPECT_NE(Failure().find("9604"), std::string::npos) << Failure();
    // Keyed shadow ACT is stored in the result record and the CTAP becomes the current one.
    g_CurrentCTAPCode = 7;
    ASSERT_TRUE(Script("set 9601 = 250\nset 9616 = 40\nok\n", [] { return EditShadowACT(6); })) << Failure();
    EXPECT_EQ(g_CurrentCTAPCode, 6);
    EXPECT_DOUBLE_EQ(Result(1)->shadow_act_bf, 250);
    EXPECT_DOUBLE_EQ(Result(1)->shadow_act_paid, 40);
}

TEST_F(ResultRecordForms, ActPaidForYearClosedForACTAPStartingAfterTheCutOff) {
    LoadCTAPs(Day(1999, 4, 6), Day(2000, 4, 5), {1.0});
    EXPECT_FALSE(Script("set 9566 = 10\n", [] { return EditAdvanceCorporationTax(6); }));
    EXPECT_NE(Failure().find("9566"), std::string::npos) << Failure();
}

// ---- Tax avoidance schemes (CT600J) --------------------------------------------------------------------------

class TaxAvoidanceSchemesTest : public ScriptedPagesFixture {
protected:
    void SetUp() override {
        ScriptedPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        end_ = DateFormatter::FormatDate(g_CTaxCurrency.period_end.GetDay());
    }
    void TearDown() override {
        while (TaxAvoidanceContainerUseCount() > 0) ReleaseTaxAvoidanceContainer();
        ScriptedPagesFixture::TearDown();
    }
    long RunList(const std::string& script) {
        return Script(script, [] {
            return RunTaxAvoidanceListView(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0, 0, CTAPNo_1);
        });
    }
    static std::vector<TaxAvoidanceScheme> Stored() {
        return TaxAvoidanceSchemesOf(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id);
    }
    std::string end_;
};

TEST_F(TaxAvoidanceSchemesTest, TheClientsPeriodsAnswerTheAccountingPeriodPicker) {
    const std::uint32_t id = AccountingPeriodEndingOn(g_CTaxCurrency.client_no, g_CTaxCurrency.period_end.GetDay());
    ASSERT_NE(id, 0u);
    EXPECT_EQ(AccountingPeriodEndOf(g_CTaxCurrency.client_no, id), g_CTaxCurrency.period_end.GetDay());
    EXPECT_EQ(AccountingPeriodEndingOn(g_CTaxCurrency.client_no, g_CTaxCurrency.period_end.GetDay() - 1), 0u);
}

TEST_F(TaxAvoidanceSchemesTest, EntryChecksInTheirOrder) {
    EXPECT_EQ(CheckTaxAvoidanceEntry("", 0, 0).message, "Reference Number must be completed");
    const TaxAvoidanceEntryCheck seven = CheckTaxAvoidanceEntry("1234567", 5, 100);
    EXPECT_EQ(seven.message, "Reference Number must be 8 characters long");
    EXPECT_EQ(seven.field, kTaxAvoidanceReference);
    EXPECT_EQ(CheckTaxAvoidanceEntry("12345678", 0, 0).message, "Account period end must be completed");
    EXPECT_EQ(CheckTaxAvoidanceEntry("12345678", 0, 100).field, kTaxAvoidancePeriodEnd);
    EXPECT_TRUE(CheckTaxAvoidanceEntry("12345678", 5, 100).message.empty());
    // The return carries the scheme reference number as eight digits: letters are refused on the page.
    const TaxAvoidanceEntryCheck letters = CheckTaxAvoidanceEntry("AB123456", 5, 100);
    EXPECT_EQ(letters.message, "Reference Number must be the scheme's 8-digit reference number");
    EXPECT_EQ(letters.field, kTaxAvoidanceReference);
}

TEST_F(TaxAvoidanceSchemesTest, ASchemeAddedIsSavedEvenWhenTheListIsCancelledAndDecidesPageJ) {
    GetCT600StructForCTAP(6)->summary.supplementary_page_included[kPageJ] = 0;
    EXPECT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(GetCT600StructForCTAP(6)->summary.supplementary_page_required[kPageJ], 0);

    RunList("expect form Disclosure of Tax Avoidance Schemes (CT600J)\npush Add\n"
            "expect form Disclosable Tax Avoidance Schemes\nset 1044 = 1234567\nset 1045 = " + end_ + "\nok\n"
            "answer OK\nset 1044 = 12345678\nok\ncancel\n");
    EXPECT_NE(Boxes().find("Reference Number must be 8 characters long"), std::string::npos) << Boxes() << Failure();
    EXPECT_EQ(TaxAvoidanceContainerUseCount(), 0);
    const std::vector<TaxAvoidanceScheme> stored = Stored();
    ASSERT_EQ(stored.size(), 1u) << Transcript();
    EXPECT_EQ(stored[0].reference, "12345678");
    EXPECT_EQ(stored[0].ctap_code, 6);
    EXPECT_EQ(stored[0].advantage_period_end, g_CTaxCurrency.period_end.GetDay());

    EXPECT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(GetCT600StructForCTAP(6)->summary.supplementary_page_required[kPageJ], 1);
    // Never printing page J keeps it out whatever the schemes.
    GetCT600StructForCTAP(6)->summary.supplementary_page_included[kPageJ] = SupplementaryPageNeverCode(kPageJ);
    EXPECT_EQ(LoadCT600DataAndRequiredPages(true), 0);
    EXPECT_EQ(GetCT600StructForCTAP(6)->summary.supplementary_page_required[kPageJ], 0);
}

TEST_F(TaxAvoidanceSchemesTest, RemovingANewSchemeLeavesNoRowAndRemovingAStoredOneDeletesItOnClose) {
    RunList("push Add\nset 1044 = 11111111\nset 1045 = " + end_ + "\nok\nselect 1040 = 11111111\npush Remove\n"
            "answer Yes\ncancel\n");
    EXPECT_TRUE(Stored().empty()) << Transcript();

    RunList("push Add\nset 1044 = 22222222\nset 1045 = " + end_ + "\nok\npush Add\nset 1044 = 33333333\n"
            "set 1045 = " + end_ + "\nok\ncancel\n");
    ASSERT_EQ(Stored().size(), 2u) << Transcript() << Failure();
    // Editing changes the reference in place; removing a stored scheme deletes its row when the list goes.
    RunList("select 1040 = 22222222\npush Edit\nset 1044 = 44444444\nok\nselect 1040 = 33333333\npush Remove\n"
            "answer No\nselect 1040 = 33333333\npush Remove\nanswer Yes\ncancel\n");
    const std::vector<TaxAvoidanceScheme> left = Stored();
    ASSERT_EQ(left.size(), 1u) << Transcript();
    EXPECT_EQ(left[0].reference, "44444444");
}

TEST_F(TaxAvoidanceSchemesTest, SchemesOfAnotherCTAPStayAndTheSharedContainerFollowsItsHolders) {
    {
        const TaxAvoidanceContainerHold hold(g_CTaxCurrency.client_ref, static_cast<long>(g_CTaxCurrency.period_id));
        ASSERT_NE(hold.get(), nullptr);
        hold.get()->AddScheme(CTAPNo_2, 0, "OTHERCTA", 0);
        hold.get()->AddScheme(CTAPNo_1, 0, "THISCTAP", 0);
        EXPECT_TRUE(hold.get()->Save());
        EXPECT_EQ(TaxAvoidanceContainerUseCount(), 1);
        // Acquired for another period, the container is replaced and counts one holder.
        TaxAvoidanceContainer_Corp* other =
            AcquireTaxAvoidanceContainer(g_CTaxCurrency.client_ref, static_cast<long>(g_CTaxCurrency.period_id) + 1);
        EXPECT_EQ(other->Size(), 0u);
        EXPECT_EQ(TaxAvoidanceContainerUseCount(), 1);
        ReleaseTaxAvoidanceContainer();
        EXPECT_EQ(TaxAvoidanceContainerUseCount(), 0);
    }
    EXPECT_EQ(GetTaxAvoidanceContainer(), nullptr);
    // The list shows the picker's CTAP only; closing it saves the other CTAP's scheme as it was.
    RunList("select 1040 = THISCTAP\ncancel\n");
    EXPECT_TRUE(Failure().empty()) << Failure();
    const std::vector<TaxAvoidanceScheme> stored = Stored();
    // Read back in key order: the first CTAP's scheme, then the second's.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].reference, "THISCTAP");
    EXPECT_EQ(stored[1].ctap_code, 7);
    EXPECT_EQ(stored[1].reference, "OTHERCTA");
}

// ---- Cross-border royalty payments (CT600H) -------------------------------------------------------------------

class CrossBorderRoyaltiesTest : public ScriptedPagesFixture {
protected:
    void SetUp() override {
        ScriptedPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    }
    int RunPage(const std::string& script) {
        return Script(script, [] { return EditCrossBorderRoyalties(CTAPNo_1); });
    }
    static const CT600CrossBorderRoyaltyNode* Listed() {
        static_cast<void>(ReadCrossBorderRoyalties(6, true));
        return GetCT600StructForCTAP(6)->cross_border_royalties.rows;
    }
};

// What the return needs of a payment beside its recipient and amount: an address of two lines, the type of royalty
// and the agreement; the entry refuses a payment without them.
const char* const kRestOfEntry = "set 30205 = 1 Rue Haute\nset 30206 = Quartier\nset 30216 = Patent\nset 30212 = Directive\n";

TEST_F(CrossBorderRoyaltiesTest, APaymentKeyedIsStoredWithItsTaxDeductedAndTheRateIsChecked) {
    const int result = RunPage(
        "expect form Cross Border Royalty Payments (CT600H)\nselect 30101 = #1\n"
        "expect form Cross Border Royalty Payment\nset 30204 = Société Générale\nset 30205 = 1 Rue Haute\n"
        "set 30206 = Quartier\nset 30216 = Patent\nset 30211 = 1,000\nchoose 30215 = Interest And Royalties\n"
        "set 30212 = Directive\nset 30213 = 100.01\nok\nanswer OK\nset 30213 = 20\nok\n"
        "select 30101 = #1\nset 30204 = Full rate\nset 30211 = 10\nset 30213 = 100\n" + std::string(kRestOfEntry) +
        "ok\nselect 30101 = #1\nset 30204 = No rate\nset 30211 = 10\nset 30213 = 0\n" + kRestOfEntry + "ok\nok\n");
    EXPECT_EQ(result, 1) << Failure() << Transcript();
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("cannot be more than 100"), std::string::npos) << Boxes();
    const CT600CrossBorderRoyaltyNode* row = Listed();
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->recipient_name, "Société Générale");
    EXPECT_DOUBLE_EQ(row->gross_amount, 1000);
    EXPECT_DOUBLE_EQ(row->rate, 20);
    EXPECT_DOUBLE_EQ(row->tax_deducted, 200);
    EXPECT_EQ(row->agreement_kind, 2);
    EXPECT_NE(row->sequence, 0u);
    EXPECT_EQ(RoyaltyAddressCell(*row), "1 Rue Haute, Quartier, ");
    ASSERT_NE(row->next, nullptr);
    EXPECT_DOUBLE_EQ(row->next->rate, 100);
    ASSERT_NE(row->next->next, nullptr);
    EXPECT_DOUBLE_EQ(row->next->next->rate, 0);
    EXPECT_EQ(row->next->next->next, nullptr);
}

TEST_F(CrossBorderRoyaltiesTest, CellsOfTheList) {
    CT600CrossBorderRoyaltyNode row{};
    std::strcpy(row.address_line1, "1 High St");
    std::strcpy(row.address_line3, "Lyon");
    std::strcpy(row.postcode, "69001");
    EXPECT_EQ(RoyaltyAddressCell(row), "1 High St, Lyon, 69001");
    EXPECT_EQ(RoyaltyNotesCell("first line\r\nsecond"), "first line second");
    EXPECT_EQ(RoyaltyNotesCell(""), "");
}

TEST_F(CrossBorderRoyaltiesTest, DeletingAndCancellingAndRowsOfEachCTAP) {
    // A payment added and deleted before any save leaves no record.
    EXPECT_EQ(RunPage("select 30101 = #1\nset 30204 = Gone\nset 30211 = 5\n" + std::string(kRestOfEntry) +
                      "ok\nselect 30101 = Gone\npush Delete\nanswer Yes\nok\n"),
              1)
        << Failure();
    EXPECT_EQ(Listed(), nullptr);
    // Cancel stores nothing keyed.
    EXPECT_EQ(RunPage("select 30101 = #1\nset 30204 = Never\nset 30211 = 5\n" + std::string(kRestOfEntry) +
                      "ok\ncancel\nanswer Yes\n"),
              0)
        << Failure();
    EXPECT_EQ(Listed(), nullptr);
    // A stored row deleted leaves the file with OK: Cancel, answered "Yes" to losing the changes, keeps it.
    EXPECT_EQ(RunPage("select 30101 = #1\nset 30204 = Kept\nset 30211 = 7\n" + std::string(kRestOfEntry) + "ok\nok\n"), 1)
        << Failure();
    ASSERT_NE(Listed(), nullptr);
    EXPECT_EQ(RunPage("select 30101 = Kept\npush Delete\nanswer Yes\ncancel\nanswer Yes\n"), 0) << Failure();
    ASSERT_NE(Listed(), nullptr);
    EXPECT_STREQ(Listed()->recipient_name, "Kept");
    EXPECT_EQ(RunPage("select 30101 = Kept\npush Delete\nanswer Yes\nok\n"), 1) << Failure();
    EXPECT_EQ(Listed(), nullptr);
}

TEST_F(CrossBorderRoyaltiesTest, TextsLongerThanTheirFieldsAreCutAtAWholeCharacter) {
    // Twelve two-byte characters do not fit the recipient's 20 bytes and their terminator: ten are kept.
    const std::string twelve = "éééééééééééé";
    EXPECT_EQ(RunPage("select 30101 = #1\nset 30204 = " + twelve + "\nset 30211 = 1\n" + kRestOfEntry + "ok\nok\n"), 1)
        << Failure();
    const CT600CrossBorderRoyaltyNode* row = Listed();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::string(row->recipient_name), twelve.substr(0, 20));
    // A row handed over unterminated is stored terminated within every field.
    CT600CrossBorderRoyaltyNode full{};
    std::memset(full.notes, 'n', sizeof full.notes);
    std::memset(full.postcode, 'p', sizeof full.postcode);
    full.gross_amount = 5;
    ASSERT_TRUE(SaveCrossBorderRoyaltyRow(full, 6));
    row = Listed();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->next, nullptr);
    EXPECT_EQ(std::string(row->next->notes), std::string(sizeof full.notes - 1, 'n'));
    EXPECT_EQ(std::string(row->next->postcode), std::string(sizeof full.postcode - 1, 'p'));
}

}  // namespace
