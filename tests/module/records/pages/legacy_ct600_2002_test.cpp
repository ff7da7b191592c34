// The CT600 (2002) data-entry screen: five figures of the 2002 edition kept on their own pages' blocks and the
// reconciliation business object, the repayment and construction-industry entries closed from 6 April 2002, a
// refused store said with the screen kept open, Cancel storing nothing and a change of CTAP storing the CTAP shown.
#include "issue_pages_fixture.h"

#include <string>
#include <vector>

#include "busobjects/Reconciliation.h"
#include "bustax/writeaccess.h"
#include "computation/pages/return/LegacyCT600Figures2002.h"
#include "screens/pages/return/LegacyCT600DataEntry2002UI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

constexpr std::int32_t kCTAP1 = 6;
constexpr std::int32_t kCTAP2 = 7;

class LegacyCT600Screen2002 : public ReliefPagesFixture {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        ua::SetAgent(nullptr);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    bool Run(const std::string& script, CTAPNo ctap = CTAPNo_1) {
        agent_ = ua::ScriptAgent::FromText(script, "legacy2002.key");
        ua::ScopedAgent scoped(agent_);
        return RunLegacyCT600DataEntry2002Screen(g_CTaxCurrency.client_no, ctap, g_CTaxCurrency.period_id);
    }
    // The figures as the files hold them: every block read again.
    static LegacyCT600Figures2002 Stored(std::int32_t code) {
        CT600Struct& r = Return(code);
        r.income.a.loaded = 0;
        r.income.b.loaded = 0;
        r.repayment_claims.loaded = 0;
        r.deductions.loaded = 0;
        LegacyCT600Figures2002 f;
        static_cast<void>(LoadLegacyCT600Figures2002(code, &f));
        return f;
    }
    static double StoredCIS(int ctapNo = 1) {
        return CReconciliation(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo).GetCISDed();
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }
    ua::ScriptAgent agent_;
};

TEST(LegacyCT600Rules2002, RepaymentEntriesCloseForCTAPsStartingFrom6April2002) {
    EXPECT_TRUE(LegacyCT600RepaymentEntriesOpen(Day(2002, 4, 5)));
    EXPECT_FALSE(LegacyCT600RepaymentEntriesOpen(Day(2002, 4, 6)));
    EXPECT_TRUE(LegacyCT600RepaymentEntriesOpen(Day(1999, 4, 6)));
    EXPECT_FALSE(LegacyCT600RepaymentEntriesOpen(Day(2021, 1, 1)));
}

TEST(LegacyCT600Rules2002, SelfAssessmentOfTaxPayableIsNeverBelowZero) {
    struct Case {
        double chargeable, incomeTax, act, payable;
    };
    const Case cases[] = {
        {10'000.00, 1'500.00, 2'000.00, 6'500.00},
        {10'000.00, 1'500.00, 8'500.00, 0.0},     // the ACT takes exactly what is left
        {10'000.00, 1'500.00, 9'000.01, 0.0},     // ACT larger than the tax chargeable left
        {1'000.00, 0.0, 0.0, 1'000.00},
        {1'000.00, 1'200.00, 0.0, 0.0},           // income tax deducted above the tax chargeable
        {1'000.10, 0.0, 1'000.09, 0.01},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(LegacySelfAssessmentOfTaxPayable(c.chargeable, c.incomeTax, c.act), c.payable, 1e-9)
            << c.chargeable << " " << c.incomeTax << " " << c.act;
}

TEST_F(LegacyCT600Screen2002, OKStoresEachFigureThroughItsOwner) {
    LoadCTAPs(Day(2001, 4, 6), Day(2002, 4, 5), {1.0});
    EXPECT_TRUE(Run("expect form CT600 (2002) Data Entry\n"
                    "set 1030 = 1,200.50\nset 1031 = 340\nset 1032 = 75.25\nset 1033 = 910\ntick 1035\nok\n"))
        << Failure();
    const LegacyCT600Figures2002 f = Stored(kCTAP1);
    EXPECT_DOUBLE_EQ(f.intra_group_income, 1200.50);
    EXPECT_DOUBLE_EQ(f.act_on_foreign_dividends, 75.25);
    EXPECT_DOUBLE_EQ(f.repayment_amount, 910);
    EXPECT_EQ(f.repay_to, 2U);
    EXPECT_DOUBLE_EQ(StoredCIS(), 340);
    EXPECT_DOUBLE_EQ(f.cis_deductions, 340);

    // The second run shows what was stored; choosing the company is kept as 1.
    EXPECT_TRUE(Run("expect field 1030 = 1,200.50\nexpect field 1031 = 340\nexpect field 1032 = 75.25\n"
                    "expect field 1033 = 910\ntick 1034\nok\n"))
        << Failure();
    EXPECT_EQ(Stored(kCTAP1).repay_to, 1U);
}

TEST_F(LegacyCT600Screen2002, ACTOnForeignDividendsComesOffTheTaxPayable) {
    LoadCTAPs(Day(2001, 4, 6), Day(2002, 4, 5), {1.0});
    CT600Struct& r = Return(kCTAP1);
    EXPECT_TRUE(Run("set 1032 = 99,999,999\nok\n")) << Failure();
    static_cast<void>(Stored(kCTAP1));
    EXPECT_DOUBLE_EQ(r.deductions.LegacyDeduction, 99'999'999);
    EXPECT_DOUBLE_EQ(r.reconciliation.TaxPayable, 0.0);
}

TEST_F(LegacyCT600Screen2002, RepaymentAndConstructionEntriesByTheCTAPStart) {
    // A CTAP starting on 5 April 2002 keys them all.
    LoadCTAPs(Day(2002, 4, 5), Day(2003, 4, 4), {1.0});
    EXPECT_TRUE(Run("set 1031 = 10\nset 1033 = 20\ntick 1034\nok\n")) << Failure();
    EXPECT_DOUBLE_EQ(StoredCIS(), 10);
    EXPECT_DOUBLE_EQ(Stored(kCTAP1).repayment_amount, 20);
}

TEST_F(LegacyCT600Screen2002, EntriesClosedForACTAPStarting6April2002) {
    LoadCTAPs(Day(2002, 4, 6), Day(2003, 4, 5), {1.0});
    for (const char* line : {"set 1031 = 10\n", "set 1033 = 20\n", "tick 1034\n", "tick 1035\n"}) {
        EXPECT_FALSE(Run(line)) << line;
        EXPECT_NE(Failure().find("disabled"), std::string::npos) << line << Failure();
    }
    // The other two figures are still keyed and stored.
    EXPECT_TRUE(Run("set 1030 = 55\nset 1032 = 5\nok\n")) << Failure();
    const LegacyCT600Figures2002 f = Stored(kCTAP1);
    EXPECT_DOUBLE_EQ(f.intra_group_income, 55);
    EXPECT_DOUBLE_EQ(f.act_on_foreign_dividends, 5);
    EXPECT_DOUBLE_EQ(f.repayment_amount, 0);
    EXPECT_DOUBLE_EQ(StoredCIS(), 0);
}

TEST_F(LegacyCT600Screen2002, CancelStoresNothing) {
    LoadCTAPs(Day(2001, 4, 6), Day(2002, 4, 5), {1.0});
    EXPECT_TRUE(Run("set 1030 = 100\nok\n")) << Failure();
    EXPECT_FALSE(Run("set 1030 = 400\nset 1031 = 30\nset 1032 = 12\ncancel\nanswer Yes\n")) << Failure();
    const LegacyCT600Figures2002 f = Stored(kCTAP1);
    EXPECT_DOUBLE_EQ(f.intra_group_income, 100);
    EXPECT_DOUBLE_EQ(f.act_on_foreign_dividends, 0);
    EXPECT_DOUBLE_EQ(StoredCIS(), 0);
}

TEST_F(LegacyCT600Screen2002, ARefusedStoreIsSaidAndKeepsTheScreenOpen) {
    LoadCTAPs(Day(2001, 4, 6), Day(2002, 4, 5), {1.0});
    bustax::WithdrawWriteAccess(true);
    // OK is refused, the screen stays open with the figures keyed; the person then cancels.
    EXPECT_FALSE(Run("set 1031 = 250\nset 1032 = 40\nok\nanswer OK\nexpect field 1031 = 250\ncancel\nanswer Yes\n"))
        << Failure();
    const std::vector<std::string> shown = Boxes();
    bool said = false;
    for (const std::string& b : shown) said = said || b.find("could not be saved") != std::string::npos;
    EXPECT_TRUE(said);
    bustax::WithdrawWriteAccess(false);
    EXPECT_DOUBLE_EQ(StoredCIS(), 0);
    EXPECT_DOUBLE_EQ(Stored(kCTAP1).act_on_foreign_dividends, 0);
}

TEST_F(LegacyCT600Screen2002, ChangingCTAPStoresTheCTAPShown) {
    // CTAP 1 from 1 October 2001 keys every entry; CTAP 2 from 1 October 2002 does not.
    LoadCTAPs(Day(2001, 10, 1), Day(2002, 12, 31), {0.8, 0.2});
    EXPECT_TRUE(Run("set 1030 = 700\nset 1033 = 15\nchoose 1036 = #2\nexpect field 1030 = 0\n"
                    "set 1032 = 3\nok\n"))
        << Failure();
    EXPECT_DOUBLE_EQ(Stored(kCTAP1).intra_group_income, 700);
    EXPECT_DOUBLE_EQ(Stored(kCTAP1).repayment_amount, 15);
    EXPECT_DOUBLE_EQ(Stored(kCTAP2).act_on_foreign_dividends, 3);
    EXPECT_FALSE(Run("set 1033 = 1\n", CTAPNo_2));
    EXPECT_NE(Failure().find("disabled"), std::string::npos) << Failure();
}

}  // namespace
