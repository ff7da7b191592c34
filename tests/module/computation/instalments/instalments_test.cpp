// The quarterly instalment workings (figures, shares, workings texts, totals, instalments) and their printed
// report as plain text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "busobjects/QuarterlyInstalmentTaxCalculation.h"
#include "computation/instalments/QuarterlyInstalmentWorkings.h"
#include "outputs/instalments/QuarterlyPaymentsReport.h"
#include "reportwriter/rp.h"
#include "sharedtypes/dates.h"
#include "useragent/agents.h"

namespace fs = std::filesystem;
using Orba::Tax::DAL::Wrappers::CQuarterlyInstalmentTaxCalculation;

namespace {

constexpr PMCO_INT_REF kClient{2, 501};
constexpr long kPeriod = 7;
constexpr int kCode = 6;

// A CTAP of the year to 31 March 2024 (FY2023), marginal relief 3/200 below the upper limit of 250,000.
ClientAccountFigures OneYear() {
    ClientAccountFigures f;
    f.financialYear1 = 2023;
    f.daysShareFY1 = 1.0;
    f.daysFY1Text = "366/366";
    f.upperLimitFY1 = 250000;
    f.mainRateFY1 = 0.25;
    f.mainProfitFY1 = 200000.4;
    f.mainTaxFY1 = 50000;
    f.mainMarginalReliefFY1 = 750;
    f.marginalFractionFY1Text = "3/200";
    f.ringFenceFractionFY1Text = "11/400";
    f.ctapStartDate = civil::DayNumber(2023, 4, 1);
    f.ctapEndDate = civil::DayNumber(2024, 3, 31);
    f.showInstalments = 1;
    return f;
}

// Keeps current figures for the test's CTAP in the quarterly-instalment data.
void Keep(std::initializer_list<std::pair<CQuarterlyInstalmentTaxCalculation::Figure, double>> values) {
    CQuarterlyInstalmentTaxCalculation data;
    for (const auto& [figure, value] : values) data.Set(figure, value);
    CQuarterlyInstalmentTaxCalculation::Store(kClient, kPeriod, kCode, data);
}

class InstalmentWorkingsTest : public ::testing::Test {
protected:
    void SetUp() override { CQuarterlyInstalmentTaxCalculation::Forget(); }
    void TearDown() override { CQuarterlyInstalmentTaxCalculation::Forget(); }
};

TEST_F(InstalmentWorkingsTest, MarginalReliefWorkingsAndTotals) {
    Keep({{CQuarterlyInstalmentTaxCalculation::CurrentIncome, 190000},
          {CQuarterlyInstalmentTaxCalculation::CurrentChargeableGains, 15000},
          {CQuarterlyInstalmentTaxCalculation::CurrentDeductionsReliefs, 5000},
          {CQuarterlyInstalmentTaxCalculation::CurrentFrankedInvestmentIncome, 10000},
          {CQuarterlyInstalmentTaxCalculation::CurrentAssociatedCompaniesFirst, 1},
          {CQuarterlyInstalmentTaxCalculation::CurrentLoansParticipators, 300},
          {CQuarterlyInstalmentTaxCalculation::CurrentOtherReliefsDeductions, 100}});
    const QuarterlyInstalmentWorkings w(PMCO_INT_REF{7, 501}, kPeriod, kCode, OneYear());
    EXPECT_EQ(w.ClientKey().kind, 2);  // whatever the caller passed
    EXPECT_DOUBLE_EQ(w.CurrentProfits(), 200000);
    EXPECT_DOUBLE_EQ(w.MainShare(), 1.0);
    EXPECT_DOUBLE_EQ(w.RingFenceShare(), 0.0);
    // L = 1 x 250,000 x 1 / (1 + 1); A = P + F; B = P, the year's profits to the penny; then the year's relief.
    EXPECT_EQ(w.WorkingText(0, 1, 1), "(125,000.00 - 210,000.40) x 200,000.40 / 210,000.40 x 3/200");
    EXPECT_EQ(w.WorkingText(0, 1, 2), "= 750.00");
    EXPECT_EQ(w.LimitsText(0, 1), "Upper limit 250,000 / 2 companies = 125,000.00; lower limit 0 / 2 companies = 0.00");
    // No ring fence profits: its limit is 0, and the franked investment income is none of its augmented profits (it
    // stands with the other profits, CTA 2010 s.279D, s.279DA).
    EXPECT_EQ(w.WorkingText(1, 1, 1), "(0.00 - 0.00) x 0.00 / 0.00 x 11/400");
    EXPECT_EQ(w.WorkingText(1, 1, 2), "= 0.00");
    EXPECT_DOUBLE_EQ(w.MainProfitWhole(1), 200000);
    EXPECT_DOUBLE_EQ(w.AugmentedMainProfits(1), 210000);
    EXPECT_DOUBLE_EQ(w.MainCorporationTax(), 49250);
    EXPECT_DOUBLE_EQ(w.MainOtherTax(), 200);
    EXPECT_DOUBLE_EQ(w.MainTaxPayable(), 49450);
    EXPECT_EQ(w.MainRateText(1), " @ 25%");
    EXPECT_EQ(w.FinancialYearText(1), "FY2023");
    // From 1 April 2023 the threshold is shared with associated companies again, as before April 2015.
    EXPECT_EQ(w.AssociatedCompaniesCaption(1), "Associated companies in FY2023:");
    EXPECT_TRUE(w.MainMarginalReliefPresent(1));
    EXPECT_FALSE(w.MainMarginalReliefPresent(2));
}

// 400,000 of ring fence profits beside 200,000 of other profits in FY2023: the ring fence part's limits are the
// ring fence limits (CTA 2010 s.279E), its share 4/6 of 1,500,000 = 1,000,000: (1,000,000 - 400,000) x 11/400 =
// 16,500; the other profits' relief, worked by the ring fence limits where the computation says so (s.279DA), takes
// their share 2/6: (500,000 - 200,000) x 3/200 = 4,500; otherwise their own limits stand.
TEST_F(InstalmentWorkingsTest, RingFenceWorkingsQuoteTheRingFenceLimits) {
    Keep({{CQuarterlyInstalmentTaxCalculation::CurrentIncome, 600000},
          {CQuarterlyInstalmentTaxCalculation::CurrentRingFencedProfits, 400000}});
    ClientAccountFigures f = OneYear();
    f.mainProfitFY1 = 200000;
    f.ringFenceProfitFY1 = 400000;
    f.ringFenceUpperLimitFY1 = 1500000;
    f.ringFenceLowerLimitFY1 = 300000;
    f.lowerLimitFY1 = 50000;
    f.mainMarginalReliefFY1 = 4500;
    f.ringFenceMarginalReliefFY1 = 16500;
    f.mainReliefByRingFenceLimitsFY1 = 1;
    const QuarterlyInstalmentWorkings w(kClient, kPeriod, kCode, f);
    EXPECT_EQ(w.LimitsText(1, 1),
              "Upper limit 1,500,000 x ring fence profits share = 1,000,000.00; lower limit 300,000 x ring fence "
              "profits share = 200,000.00");
    EXPECT_EQ(w.WorkingText(1, 1, 1), "(1,000,000.00 - 400,000.00) x 400,000.00 / 400,000.00 x 11/400");
    EXPECT_EQ(w.WorkingText(1, 1, 2), "= 16,500.00");
    EXPECT_EQ(w.LimitsText(0, 1),
              "Upper limit 1,500,000 x main profits share = 500,000.00; lower limit 300,000 x main profits share = "
              "100,000.00");
    EXPECT_EQ(w.WorkingText(0, 1, 1), "(500,000.00 - 200,000.00) x 200,000.00 / 200,000.00 x 3/200");
    EXPECT_EQ(w.WorkingText(0, 1, 2), "= 4,500.00");
    f.mainReliefByRingFenceLimitsFY1 = 0;
    const QuarterlyInstalmentWorkings own(kClient, kPeriod, kCode, f);
    EXPECT_EQ(own.LimitsText(0, 1),
              "Upper limit 250,000 x main profits share = 83,333.33; lower limit 50,000 x main profits share = "
              "16,666.67");
}

TEST_F(InstalmentWorkingsTest, OneFinancialYearHasNoSecondYearWorkings) {
    ClientAccountFigures f = OneYear();
    f.mainTaxFY2 = 0;
    f.comparativeFinancialYear1 = 2022;
    const QuarterlyInstalmentWorkings one(kClient, kPeriod, kCode, f);
    EXPECT_EQ(one.FinancialYear(2), 0);
    EXPECT_FALSE(one.HasSecondFinancialYear());
    for (int section = 0; section <= 1; ++section)
        for (int line = 1; line <= 2; ++line) EXPECT_EQ(one.WorkingText(section, 2, line), "");
    EXPECT_EQ(one.MainTax(2), 0);
    EXPECT_FALSE(one.EitherPeriodHasSecondFinancialYear());
    // The comparative period's second year is enough for the FY2 lines of the associated companies.
    f.comparativeFinancialYear2 = 2023;
    EXPECT_TRUE(QuarterlyInstalmentWorkings(kClient, kPeriod, kCode, f).EitherPeriodHasSecondFinancialYear());
}

TEST_F(InstalmentWorkingsTest, NoProfitsGiveZeroSharesAndZeroLimits) {
    Keep({{CQuarterlyInstalmentTaxCalculation::CurrentIncome, 0},
          {CQuarterlyInstalmentTaxCalculation::CurrentFrankedInvestmentIncome, 5000},
          {CQuarterlyInstalmentTaxCalculation::CurrentRingFencedProfits, 1000}});
    ClientAccountFigures f = OneYear();
    f.financialYear2 = 2024;
    f.daysShareFY2 = 0.5;
    f.upperLimitFY2 = 250000;
    const QuarterlyInstalmentWorkings w(kClient, kPeriod, kCode, f);
    EXPECT_DOUBLE_EQ(w.CurrentProfits(), 0);
    EXPECT_EQ(w.MainShare(), 0);
    EXPECT_EQ(w.RingFenceShare(), 0);
    for (int section = 0; section <= 1; ++section)
        for (int year = 1; year <= 2; ++year) {
            SCOPED_TRACE(section * 10 + year);
            const std::string text = w.WorkingText(section, year, 1);
            EXPECT_EQ(text.rfind("(0.00 - ", 0), 0u) << text;
            EXPECT_EQ(text.find("nan"), std::string::npos);
            EXPECT_EQ(text.find("inf"), std::string::npos);
        }
}

TEST_F(InstalmentWorkingsTest, ComparativeFiguresFallBackOnlyWhenTheDataHasNone) {
    ClientAccountFigures f = OneYear();
    f.comparativeIncome = 80000;
    f.comparativeChargeableGains = 2000;
    f.comparativeMainTax = 16000;
    f.comparativeMainMarginalRelief = 100;
    f.comparativeRingFenceTax = 40;
    f.comparativeSuppChargeRingFencedTrades = 60;
    Keep({{CQuarterlyInstalmentTaxCalculation::ComparativeChargeableGains, 0}});
    const QuarterlyInstalmentWorkings w(kClient, kPeriod, kCode, f);
    EXPECT_EQ(w.ComparativeIncome(), 80000);       // none kept: the figures record's
    EXPECT_EQ(w.ComparativeChargeableGains(), 0);  // kept as 0: taken as 0
    EXPECT_DOUBLE_EQ(w.ComparativeMainCorporationTax(), 15900);
    EXPECT_DOUBLE_EQ(w.ComparativeRingFenceTaxPayable(), 100);
    EXPECT_DOUBLE_EQ(w.ComparativeProfits(), 80000);
}

TEST_F(InstalmentWorkingsTest, InstalmentListsAreCutAtFourAndThree) {
    ClientAccountFigures f = OneYear();
    for (int i = 0; i < 5; ++i) f.instalments.push_back({civil::DayNumber(2023, 10 + i % 3, 14), 1000.005 + i});
    f.ringFenceInstalments.push_back({civil::DayNumber(2023, 10, 14), 10});
    const QuarterlyInstalmentWorkings w(kClient, kPeriod, kCode, f);
    EXPECT_EQ(w.InstalmentDueDate(1), "14/10/2023");
    EXPECT_EQ(w.InstalmentDueDate(5), "");
    EXPECT_DOUBLE_EQ(w.InstalmentAmount(1), 1000.01);
    EXPECT_DOUBLE_EQ(w.InstalmentTotal(), 1000.01 + 1001.01 + 1002.01 + 1003.01);
    EXPECT_EQ(w.RingFenceInstalmentDueDate(2), "");
    EXPECT_DOUBLE_EQ(w.RingFenceInstalmentTotal(), 10);
}

// The report printed unattended into a folder of its own, read back from the page model.
class QuarterlyPaymentsReportTest : public InstalmentWorkingsTest {
protected:
    void SetUp() override {
        InstalmentWorkingsTest::SetUp();
        folder_ = fs::temp_directory_path() / ("qip_report_" + std::to_string(::getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        rp_reset();
        rp_setoutputfolder((folder_ / "out").string());
    }
    void TearDown() override {
        rp_reset();
        rp_setoutputfolder("");
        kq::SetDataFolder("");
        fs::remove_all(folder_);
        InstalmentWorkingsTest::TearDown();
    }
    std::string Print(const ClientAccountFigures& f) {
        EXPECT_TRUE(CQuarterlyPaymentsReport::PrintQuarterlyPaymentsReport(kClient, kPeriod, kCode, f));
        return rp_rendertext(rp_currentreport());
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    ua::UnattendedAgent agent_;
    ua::ScopedAgent scoped_{agent_};
    fs::path folder_;
};

TEST_F(QuarterlyPaymentsReportTest, TwoInstalmentsAndOneFinancialYear) {
    Keep({{CQuarterlyInstalmentTaxCalculation::CurrentIncome, 200000}});
    ClientAccountFigures f = OneYear();
    f.instalments.push_back({civil::DayNumber(2023, 10, 14), 12312.5});
    f.instalments.push_back({civil::DayNumber(2024, 1, 14), 12312.5});
    const std::string text = Print(f);
    EXPECT_EQ(Count(text, "Instalment 1"), 1);
    EXPECT_EQ(Count(text, "Instalment 2"), 1);
    EXPECT_EQ(Count(text, "Instalment 3"), 0);
    EXPECT_NE(text.find("14/01/2024"), std::string::npos);
    EXPECT_NE(text.find("24,625.00"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "Apportioned days"), 0);
    EXPECT_NE(text.find("Corporation tax chargeable and payable"), std::string::npos);
    EXPECT_NE(text.find("(250,000.00 - 200,000.40) x"), std::string::npos) << text;  // relief present: its working
    EXPECT_NE(text.find("49,250.00"), std::string::npos);                    // tax less relief
    EXPECT_EQ(text.find('\f'), std::string::npos);                          // no ring fence page
    EXPECT_FALSE(rp_writtenfiles().empty());
}

TEST_F(QuarterlyPaymentsReportTest, RingFencePageOnlyForAFirstYearProfit) {
    struct Case {
        double fy1;
        double fy2;
        bool page;
    };
    const Case cases[] = {{0, 5000, false}, {-20, 0, false}, {0.4, 0, false}, {0.5, 0, true}, {3000, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fy1);
        ClientAccountFigures f = OneYear();
        f.financialYear2 = 2024;
        f.daysShareFY2 = 0;
        f.ringFenceProfitFY1 = c.fy1;
        f.ringFenceProfitFY2 = c.fy2;
        f.ringFenceInstalments.push_back({civil::DayNumber(2023, 10, 14), 10});
        const std::string text = Print(f);
        EXPECT_EQ(text.find('\f') != std::string::npos, c.page);
        EXPECT_EQ(text.find("Ring fence tax chargeable and payable") != std::string::npos, c.page);
        EXPECT_EQ(text.find("Quarterly instalment payments on Ring fence Tax") != std::string::npos, c.page);
        EXPECT_EQ(Count(text, "Apportioned days"), c.page ? 2 : 1);  // two years side by side: a line per section
    }
}

TEST_F(QuarterlyPaymentsReportTest, WithoutInstalmentsEachSectionEndsAtItsTaxPayable) {
    ClientAccountFigures f = OneYear();
    f.showInstalments = 0;
    f.instalments.push_back({civil::DayNumber(2023, 10, 14), 100});
    const std::string text = Print(f);
    EXPECT_EQ(text.find("Quarterly instalment payments"), std::string::npos);
    EXPECT_EQ(text.find("Instalment 1"), std::string::npos);
    EXPECT_NE(text.find("Tax Payable"), std::string::npos);
    // No income, gains or deductions in either period: no profit lines.
    EXPECT_EQ(text.find("Income"), std::string::npos);
    EXPECT_EQ(text.find("Chargeable gains"), std::string::npos);
}

TEST_F(QuarterlyPaymentsReportTest, ADeclinedOutputPrintsNothing) {
    auto agent = ua::ScriptAgent::FromText("answer cancel\n");
    ua::ScopedAgent scope(agent);
    EXPECT_FALSE(CQuarterlyPaymentsReport::PrintQuarterlyPaymentsReport(kClient, kPeriod, kCode, OneYear()));
    EXPECT_TRUE(rp_writtenfiles().empty());
}

}  // namespace
