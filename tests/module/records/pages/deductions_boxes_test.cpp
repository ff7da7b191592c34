// The tax payable boxes of the printed return (callback 28): fetched from the open layout, filled from the tax
// payable section of the CTAP being filled after it is read afresh.
#include "issue_pages_fixture.h"

#include <filesystem>
#include <fstream>

#include "busobjects/AboveTheLine.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/pages/return/DeductionsFormFilling.h"
#include "records/pages/return/TaxPayable.h"
#include "recordstore/kqerror.h"
#include "reportwriter/BoxHelper.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"

namespace {

// The fetcher asks for the boxes of both returns whatever the layout. Layout boxes of the tax payable part without
// box 871 (box 71 of the detailed return), and all of them.
constexpr long kWithout71[] = {560, 562, 563, 568, 569, 570, 572, 859, 860, 881, 9869, 9998, 861, 8611,
                               884, 862, 863, 864, 865, 866, 867, 868, 869, 870, 872, 889};
constexpr long kAll[] = {560, 562, 563, 568, 569, 570, 572, 859, 860, 881, 9869, 9998, 861, 8611,
                         884, 862, 863, 864, 865, 866, 867, 868, 869, 870, 871, 872, 889};

class DeductionsBoxes : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        path_ = std::filesystem::temp_directory_path() /
                ("deductions_boxes_" + std::to_string(::getpid()) + ".layout");
    }
    void TearDown() override {
        if (layout_ > 0) taxi_freelayout(layout_);
        taxi_setcurrentlayout(0);
        SetFullReturnRequested(false);
        std::filesystem::remove(path_);
        ReliefPagesFixture::TearDown();
    }
    template <std::size_t N>
    void OpenLayout(const long (&ids)[N]) {
        std::ofstream out(path_);
        out << "layout deductions-test\n";
        int y = 1;
        for (long id : ids) out << "box " << id << " 1 10 " << y++ << " 14\n";
        out.close();
        layout_ = taxi_loadlayout(path_.c_str(), 0);
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    // Profits chargeable of 10,000 charged at 30%: corporation tax chargeable 3,000.
    void Chargeable() {
        ctap_datastruct* r = Result(1);
        r->pcct = 10000;
        r->fy1_year = 2021;
        r->fy1_rate = 19;
        r->fy1_days = 365;
        FinancialYearSlice& s = r->fy_slices[0];
        s.days = 365;
        s.profits = 10000;
        s.lower_limit = 300000;
        s.ring_fence_lower_limit = 300000;  // the ring fence profits' own limit, as the computation fills it
        s.rate_b = 19;
        s.rate_d = 30;
        s.rate = 30;
        Return(6).deductions_and_reliefs.profits = 10000;
    }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }

    std::filesystem::path path_;
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(DeductionsBoxes, TheDetailedReturnIsFilledAndAMissingBoxIsReported) {
    Chargeable();
    Result(1)->tax_calculation_figure = 5000;
    ReadDeductions(6);
    Return(6).deductions.UnderlyingRateRelief = 1;
    Return(6).deductions.DTRIncludesCarriedBack = 1;
    ASSERT_EQ(WriteDeductions(6, false), 1);
    OpenLayout(kWithout71);
    SetFullReturnRequested(true);
    kq::ClearErrors();
    ua::ScopedAgent scoped(agent_);
    g_ComputeCTAPCode = 6;
    ASSERT_NE(FindCT600Callback(kDeductionsCallback), nullptr);
    EXPECT_EQ(FindCT600Callback(kDeductionsCallback)(), 0);

    const std::vector<std::string> shown = agent_.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("CT600 Form Error"), std::string::npos);
    EXPECT_NE(shown[0].find("Box 71 could not be retrieved"), std::string::npos);
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_EQ(kq::Errors()[0].code, 701);
    EXPECT_EQ(kq::Errors()[0].source_file, "DeductionsFormFilling.cpp");

    EXPECT_EQ(Box(859), "10000.00");  // profits chargeable
    EXPECT_EQ(Box(861), "0.00");      // double taxation relief
    EXPECT_EQ(Box(8611), "\u2713");
    EXPECT_EQ(Box(884), "\u2713");
    EXPECT_FALSE(taxi_boxwritten(layout_, 865)) << "box A70 not completed: no tick";
    EXPECT_FALSE(taxi_boxwritten(layout_, 866)) << "no tax on loans to participators";
    EXPECT_EQ(Box(864), "3000.00");  // net corporation tax liability
    EXPECT_EQ(Box(868), "3000.00");  // tax chargeable
    EXPECT_EQ(Box(889), "3000.00");  // tax chargeable carried
    EXPECT_EQ(Box(869), "5000.00");  // income tax deducted
    EXPECT_EQ(Box(870), "2000.00");  // income tax repayable
    EXPECT_EQ(Box(872), "0.00");     // tax payable
    EXPECT_FALSE(taxi_boxwritten(layout_, 562)) << "the short return's boxes are not written";
}

TEST_F(DeductionsBoxes, TheFillerReadsTheCTAPBeingFilledAfresh) {
    Chargeable();
    Result(1)->tax_calculation_figure = 5000;
    ReadDeductions(6);  // the block now holds the repayment of 2,000
    Result(1)->tax_calculation_figure = 1000;
    OpenLayout(kAll);
    g_CurrentCTAPCode = 7;  // the screens are elsewhere: the CTAP being filled decides
    g_ComputeCTAPCode = 6;
    ua::ScopedAgent scoped(agent_);
    FetchDeductionsBoxes();
    EXPECT_TRUE(agent_.transcript().Of(ua::EntryKind::Box).empty());
    EXPECT_EQ(Box(568), "3000.00");  // tax chargeable
    EXPECT_EQ(Box(569), "1000.00");  // income tax deducted, as the result record holds it now
    EXPECT_EQ(Box(570), "0.00");     // nothing repayable
    EXPECT_EQ(Box(572), "2000.00");  // tax payable
    EXPECT_EQ(Box(563), "0.00");
    EXPECT_FALSE(taxi_boxwritten(layout_, 868)) << "the detailed return's boxes are not written";
    EXPECT_EQ(Return(6).deductions.loaded, 1);
}

TEST_F(DeductionsBoxes, TaxOnLoansToParticipatorsComesFromTheLoansAndReachesBox66) {
    Chargeable();
    ReadDeductions(6);
    Return(6).deductions.TaxPayableOnLoansToParticipators = 99;  // a stored figure stands without the loans
    ASSERT_EQ(WriteDeductions(6, false), 1);
    ReadDeductions(6);
    EXPECT_DOUBLE_EQ(Return(6).deductions.TaxPayableOnLoansToParticipators, 99);
    EXPECT_DOUBLE_EQ(Return(6).deductions.TaxChargeable, 3099);

    ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 1250));
    OpenLayout(kAll);
    SetFullReturnRequested(true);
    g_ComputeCTAPCode = 6;
    ua::ScopedAgent scoped(agent_);
    FetchDeductionsBoxes();
    EXPECT_DOUBLE_EQ(Return(6).deductions.TaxPayableOnLoansToParticipators, 1250);
    EXPECT_EQ(Box(866), "1250.00");
    EXPECT_EQ(Box(868), "4250.00");  // tax chargeable: 3,000 and the tax on the loans
    EXPECT_EQ(Box(872), "4250.00");  // tax payable
}

TEST_F(DeductionsBoxes, Box66ShowsNothingOwedWhenTheCT600AIsRequiredAndIsEmptyOtherwise) {
    Chargeable();
    OpenLayout(kAll);
    SetFullReturnRequested(true);
    g_ComputeCTAPCode = 6;
    ua::ScopedAgent scoped(agent_);
    // Loans with no tax due that do not call for the CT600A: box 66 stays empty.
    ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, false, false));
    FetchDeductionsBoxes();
    EXPECT_FALSE(taxi_boxwritten(layout_, 866));
    EXPECT_EQ(Box(868), "3000.00");
    // The CT600A is required: box 66 shows 0.
    ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, true, true));
    FetchDeductionsBoxes();
    EXPECT_EQ(Box(866), "0.00");
    EXPECT_EQ(Box(865), kBoxTick) << "relief due after nine months ticks box 65";
}

}  // namespace
