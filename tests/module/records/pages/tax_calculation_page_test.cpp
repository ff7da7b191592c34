// The "Tax Calculation" page and the tax calculation boxes of the older layouts (callbacks 53 and 54): the rows
// filled with the lines that exist, the edition's sections, the boxes of the short and the detailed return, and
// the CTAP the boxes are worked out for.
#include "issue_pages_fixture.h"

#include <cstdlib>

#include "outputs/ct600/CT600BoxWriters.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxCalculation.h"
#include "outputs/ct600/pages/return/TaxCalculationFormFilling.h"
#include "screens/pages/return/TaxCalculationUI.h"
#include "recordstore/kqerror.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Each test puts its profits into the stored record and the CTAP's result by hand, then lets a
// script drive the page and checks what the page shows. OneYear sets up the data and Run plays the
// script through EditTaxCalculation. The agent is a member rather than a local of Run, so that
// Failure and FirstForm can still read its transcript once Run has returned.
class TaxCalculationPageTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // One CTAP in financial year 2021 with profits chargeable of `pcct`, `ringFence` of them ring fenced.
    void OneYear(double pcct, double ringFence) {
        // This has to come first: code 6 and Result(1), which the lines below fill, both stand for
        // the CTAP loaded here.
        LoadCTAPs(Day(2021, 4, 1), Day(2022, 3, 31), {1.0});
        double rf = ringFence;
        const FAC_ROW stored[] = {{114, 8, kFacNumber, &rf}, {}};
        // A failed assertion leaves this helper but not the test that called it, so the test would
        // go on with the result unfilled.
        ASSERT_NE(WritePageRecord(35, 6, 0, stored, "test"), PageStore::Failed);
        SetIncomeProfits(6, pcct);
        ctap_datastruct* r = Result(1);
        r->pcct = pcct;
        r->fy1_year = 2021;
        r->fy2_year = 0;
        r->fy1_rate = 19;
        r->fy1_days = 365;
        r->fy2_days = 0;
        FinancialYearSlice& s = r->fy_slices[0];
        s.days = 365;
        s.profits = pcct;
        s.lower_limit = 300000;
        s.ring_fence_lower_limit = 300000;  // the ring fence profits' own limit, as the computation fills it
        s.rate_b = 19;
        s.rate_d = 30;
        MarkAll(1);
    }
    bool Run(const std::string& script) {
        agent_ = ua::ScriptAgent::FromText(script, "tax.key");
        ua::ScopedAgent scoped(agent_);
        // False comes back after a script's cancel and also when a script stops on a failure, so
        // the tests check Failure() to tell the two apart.
        return EditTaxCalculation(CTAPNo_1);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::string FirstForm() const {
        const auto forms = agent_.transcript().Of(ua::EntryKind::FormOpened);
        return forms.empty() ? "" : forms.front();
    }
    ua::ScriptAgent agent_;
};

TEST_F(TaxCalculationPageTest, RingFencedProfitsTakeTheSecondRowAndTheSecondYearIsHidden) {
    // Of the 250,000, 150,000 lies outside the ring fence and is taxed at 19% = 28,500 in row one.
    // The ring fenced 100,000 gives 19,000 in row two, and field 8015 shows the sum, 47,500.
    OneYear(250000, 100000);
    EXPECT_FALSE(Run("expect form Tax Calculation\n"
                     "expect field 7860 = 2021\n"
                     "expect field 8009 = 150,000.00\n"
                     "expect field 8013 = 28,500.00\n"
                     "expect field 8027 = 100,000.00\n"
                     "expect field 8045 = 19,000.00\n"
                     "expect field 8048 = 0.00\n"
                     "expect field 8054 = 0.00\n"
                     "expect field 8015 = 47,500.00\n"
                     "cancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    const std::string form = FirstForm();
    // The blank after the number keeps a longer control number that begins with the same digits
    // from matching.
    EXPECT_EQ(form.find("8010 "), std::string::npos) << form;  // second year, row 1
    EXPECT_EQ(form.find("8057 "), std::string::npos) << form;
    EXPECT_EQ(form.find("7841 "), std::string::npos) << form;  // no associated companies on the third edition
    EXPECT_NE(form.find("8048 "), std::string::npos) << form;
}

TEST_F(TaxCalculationPageTest, ProfitsAllRingFencedPutTheRingFenceLineInTheFirstRow) {
    // Nothing is left outside the ring fence, so 80,000 at 19% = 15,200 moves up to row one and
    // row two shows profits of 0.
    OneYear(80000, 80000);
    EXPECT_FALSE(Run("expect field 8009 = 80,000.00\n"
                     "expect field 8013 = 15,200.00\n"
                     "expect field 8027 = 0.00\n"
                     "cancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
}

TEST_F(TaxCalculationPageTest, DisplayedFiguresCannotBeKeyed) {
    OneYear(1000, 0);
    EXPECT_FALSE(Run("set 17947 = 1\n"));
    EXPECT_NE(Failure().find("display only"), std::string::npos) << Failure();
}

// ---- The boxes ----

class TaxCalculationBoxesTest : public TaxCalculationPageTest {
protected:
    void SetUp() override {
        TaxCalculationPageTest::SetUp();
        // The layout is looked for below the directory this variable names, or below the working
        // directory when it is not set.
        const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
        const std::string path =
            std::string(root != nullptr ? root : ".") + "/platform/reportwriter/layouts/tax_calculation_test.layout";
        layout_ = taxi_loadlayout(path.c_str(), 0);
        // GoogleTest skips the test body after a fatal failure in SetUp, but TearDown still runs
        // with this id.
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    void TearDown() override {
        taxi_freelayout(layout_);
        // The flag outlives the test, so it goes back to the short return for the next one.
        SetFullReturnRequested(false);
        TaxCalculationPageTest::TearDown();
    }
    int layout_ = 0;
};

TEST_F(TaxCalculationBoxesTest, TheShortReturnLeavesAZeroTaxEmptyAndNamesAMissingBox) {
    OneYear(1000, 0);
    // The rate stands both here and in the slice that OneYear filled, so both are set to 0 to
    // agree. The tax on 1,000 is then 0.
    Result(1)->fy1_rate = 0;  // a year charged at 0%
    Result(1)->fy_slices[0].rate_b = 0;
    g_ComputeCTAPCode = 6;
    kq::ClearErrors();
    ua::ScopedAgent scoped(agent_);
    // The callback still answers 0 when one of its figures cannot be fetched; the message box is
    // the sign of it.
    EXPECT_EQ(FindCT600Callback(kTaxCalculationShortCallback)(), 0);
    const std::vector<std::string> shown = agent_.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("PCCT could not be retrieved"), std::string::npos) << shown[0];
    EXPECT_EQ(taxi_boxtext(layout_, 539), "2021");
    EXPECT_EQ(taxi_boxtext(layout_, 540), "1000.00");
    EXPECT_EQ(taxi_boxtext(layout_, 541), "0.00%");
    EXPECT_FALSE(taxi_boxwritten(layout_, 542)) << "a tax of 0 leaves its box empty";
    EXPECT_FALSE(taxi_boxwritten(layout_, 549)) << "no second financial year";
    EXPECT_FALSE(taxi_boxwritten(layout_, 734)) << "the detailed boxes are not the short return's";
}

TEST_F(TaxCalculationBoxesTest, TheDetailedReturnFillsTheCTAPBeingFilledNotTheOneShown) {
    OneYear(250000, 0);
    g_ComputeCTAPCode = 6;
    g_CurrentCTAPCode = 7;  // the pages show another CTAP
    SetFullReturnRequested(true);
    ua::ScopedAgent scoped(agent_);
    EXPECT_EQ(FindCT600Callback(kTaxCalculationDetailedCallback)(), 0);
    EXPECT_EQ(taxi_boxtext(layout_, 739), "2021");
    EXPECT_EQ(taxi_boxtext(layout_, 740), "250000.00");
    EXPECT_EQ(taxi_boxtext(layout_, 741), "19.00%");
    // Code 6 holds 250,000 at 19% = 47,500, which appears in the tax box and again in box 759.
    EXPECT_EQ(taxi_boxtext(layout_, 742), "47500.00");
    EXPECT_EQ(taxi_boxtext(layout_, 759), "47500.00");
    EXPECT_FALSE(taxi_boxwritten(layout_, 540)) << "the short boxes are not the detailed return's";
}

}  // namespace
