// The pages over the tax payable section: the reliefs page holds the double taxation relief to the corporation tax
// it shows and labels its boxes by edition; the tax outstanding page keys the income tax deducted into the result
// record and the section, and its Cancel puts back what it found, also what its fields stored on the way.
#include "issue_pages_fixture.h"

#include <string>

#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "screens/pages/return/TaxPayableUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

class TaxPayablePagesTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // One CTAP from `start` in one financial year with profits chargeable of 250,000 taxed at 19%: corporation
    // tax of 47,500.
    void OneYear(long start, long end, std::uint16_t year) {
        LoadCTAPs(start, end, {1.0});
        SetIncomeProfits(6, 250000);
        ctap_datastruct* r = Result(1);
        r->pcct = 250000;
        r->fy1_year = year;
        r->fy2_year = 0;
        r->fy1_rate = 19;
        r->fy1_days = 365;
        r->fy2_days = 0;
        FinancialYearSlice& s = r->fy_slices[0];
        s.days = 365;
        s.profits = 250000;
        s.lower_limit = 300000;
        s.ring_fence_lower_limit = 300000;  // the ring fence profits' own limit, as the computation fills it
        s.rate_b = 19;
        s.rate_d = 30;
        s.rate = 19;
        MarkAll(1);
    }
    void Recent() { OneYear(Day(2021, 4, 1), Day(2022, 3, 31), 2021); }
    int Reliefs(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "reliefs.key");
        ua::ScopedAgent scoped(agent_);
        return EditReliefsAndDeductionsInTermsOfTax(CTAPNo_1);
    }
    int Outstanding(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "outstanding.key");
        ua::ScopedAgent scoped(agent_);
        return EditTaxOutstandingOrOverpaid(CTAPNo_1, 0);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::string Forms() const {
        std::string all;
        for (const std::string& f : agent_.transcript().Of(ua::EntryKind::FormOpened)) all += f + "\n";
        return all;
    }
    std::string Boxes() const {
        std::string all;
        for (const std::string& b : agent_.transcript().Of(ua::EntryKind::Box)) all += b + "\n";
        return all;
    }
    // The section as stored, read afresh.
    static CT600Deductions Stored() {
        CT600Struct& r = Return(6);
        r.deductions.loaded = 0;
        if (CT600Deductions* cache = TaxPayableCache(6)) *cache = CT600Deductions{};
        static_cast<void>(ReadDeductions(6));
        return r.deductions;
    }
    ua::ScriptAgent agent_;
};

TEST_F(TaxPayablePagesTest, ReliefAboveTheCorporationTaxShownIsRefusedAndTheFieldEmptied) {
    Recent();
    EXPECT_EQ(Reliefs("expect form Reliefs and Deductions in Terms of Tax\n"
                      "expect field 21405 = 47,500.00\n"
                      "set 21443 = 47,500.01\n"
                      "set 21481 = 0\n"
                      "expect box Warning\n"
                      "answer OK\n"
                      "expect field 21443 = 0.00\n"
                      "cancel\n"),
              0);
    EXPECT_TRUE(Failure().empty()) << Failure();
    EXPECT_NE(Boxes().find("Amount cannot exceed \xC2\xA3" "47500.00"), std::string::npos) << Boxes();
    EXPECT_DOUBLE_EQ(Stored().DoubleTaxationRelief, 0.0);
}

TEST_F(TaxPayablePagesTest, ReliefUpToTheCorporationTaxIsKeptAndTakenOffTheNetLiability) {
    Recent();
    EXPECT_EQ(Reliefs("set 21443 = 47,500.00\n"
                      "set 21481 = 0\n"
                      "expect field 21466 = 0.00\n"
                      "ok\n"),
              1);
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CT600Deductions b = Stored();
    // The total is worked out again from its parts: the keyed total is in the relief excluding the training
    // allowance.
    EXPECT_DOUBLE_EQ(b.DoubleTaxationRelief, 47500.0);
    EXPECT_DOUBLE_EQ(b.DTRExcludingTrainingAllowance, 47500.0);
    EXPECT_DOUBLE_EQ(b.NetCorporationTaxLiability, 0.0);
}

TEST_F(TaxPayablePagesTest, TheThirdEditionHidesTheInvestmentReliefAndShowsTheBankLevyRows) {
    Recent();
    EXPECT_EQ(Reliefs("cancel\n"), 0);
    std::string forms = Forms();
    EXPECT_EQ(forms.find("21474 "), std::string::npos) << "no investment relief row on the third edition\n" << forms;
    EXPECT_EQ(Outstanding("expect form Calculation of Tax Outstanding or Overpaid\ncancel\n"), 0);
    forms = Forms();
    EXPECT_NE(forms.find("21558 "), std::string::npos) << forms;  // bank levy
    EXPECT_NE(forms.find("21581 "), std::string::npos) << forms;  // self-assessment of tax payable
}

TEST_F(TaxPayablePagesTest, TheEarlierEditionShowsTheInvestmentReliefAndHidesTheBankLevyRows) {
    OneYear(Day(2013, 4, 1), Day(2014, 3, 31), 2013);
    EXPECT_EQ(Reliefs("cancel\n"), 0);
    std::string forms = Forms();
    EXPECT_NE(forms.find("21474 "), std::string::npos) << forms;
    EXPECT_EQ(Outstanding("cancel\n"), 0);
    forms = Forms();
    EXPECT_EQ(forms.find("21558 "), std::string::npos) << "no bank levy before the third edition\n" << forms;
    EXPECT_EQ(forms.find("21581 "), std::string::npos) << forms;
}

TEST_F(TaxPayablePagesTest, IncomeTaxDeductedComesOffTheTaxPayableAndCancelPutsBackWhatThePageFound) {
    Recent();
    const double payable = [] {
        static_cast<void>(Stored());
        return Return(6).reconciliation.TaxPayable;
    }();
    ASSERT_GT(payable, 500.0);
    EXPECT_EQ(Outstanding("set 21514 = 500\nok\n"), 1) << Failure();
    EXPECT_DOUBLE_EQ(Result(1)->tax_calculation_figure, 500.0);
    EXPECT_DOUBLE_EQ(Stored().IncomeTaxDeducted, 500.0);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.TaxPayable, payable - 500.0);

    // Keyed and left (its exit stores it), then cancelled: the page's first figures come back.
    EXPECT_EQ(Outstanding("set 21514 = 800\nset 21558 = 40\ncancel\nanswer Yes\n"), 0);
    EXPECT_DOUBLE_EQ(Result(1)->tax_calculation_figure, 500.0);
    const CT600Deductions after = Stored();
    EXPECT_DOUBLE_EQ(after.IncomeTaxDeducted, 500.0);
    EXPECT_DOUBLE_EQ(after.BankLevyPayable, 0.0);
}

}  // namespace
