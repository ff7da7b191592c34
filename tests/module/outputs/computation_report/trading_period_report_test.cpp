// The trading period report: one block of carried and brought forward figures per CTAP, the buildings allowances
// from the result record when it holds them and from the buildings allowances module otherwise (which fills both
// readings of its totals record alike), and nothing for a client that is not a corporation-tax business.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "basic_sections_fixture.h"
#include "btba/btba010.h"
#include "outputs/computation_report/plain/PostingReports.h"
#include "reportwriter/rp.h"

namespace {

class TradingPeriodReportTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        LoadCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        block_ = RP_INIT_t{};
        std::strcpy(block_.title, "Trading Period Details");
    }
    std::string Run() {
        rp_reset();
        RunTradingPeriodReport(&block_);
        return rp_rendertext(rp_currentreport());
    }
    static std::string LineWith(const std::string& all, const std::string& text) {
        const std::size_t at = all.find(text);
        if (at == std::string::npos) return {};
        const std::size_t nl = all.rfind('\n', at);
        const std::size_t from = nl == std::string::npos ? 0 : nl + 1;
        return all.substr(from, all.find('\n', at) - from);
    }
    // The line after the one holding `labels`.
    static std::string FiguresUnder(const std::string& all, const std::string& labels) {
        const std::size_t at = all.find(labels);
        if (at == std::string::npos) return {};
        const std::size_t from = all.find('\n', at) + 1;
        return all.substr(from, all.find('\n', from) - from);
    }
    RP_INIT_t block_{};
};

TEST_F(TradingPeriodReportTest, TheCTAPsFiguresStandInTheirBlocks) {
    ctap_datastruct* r = Result(1);
    std::strcpy(r->field_10, "123");
    std::strcpy(r->field_11, "45678");
    std::strcpy(r->field_12, "90123");
    r->associates_fy1 = 2;
    r->associates_fy2 = 3;
    r->trading_losses_bf = 12000.0;
    r->losses_claimed_a = 0.0;
    r->losses_claimed_b = 4500.0;
    r->capital_losses_bf = 700.0;
    r->reconciliation_figure = 2500.0;
    r->field_96 = 800.0;   // long-life allowances
    r->field_97 = 150.0;   // long-life balancing charges
    const std::string all = Run();
    EXPECT_NE(all.find("Corporation tax accounting period from 1/1/2023 to 31/12/2023"), std::string::npos) << all;
    EXPECT_NE(LineWith(all, "CT203 reference").find("123 45678 90123"), std::string::npos) << all;
    const std::string associates = LineWith(all, "No. of associated companies");
    EXPECT_NE(associates.find("2 (year 1)"), std::string::npos) << all;
    EXPECT_NE(associates.find("3 (year 2)"), std::string::npos) << all;
    const std::string losses = FiguresUnder(all, "Loss brought forward     Loss brought back");
    const std::size_t bf = losses.find("12,000");
    ASSERT_NE(bf, std::string::npos) << all;
    EXPECT_LT(losses.find("NIL"), losses.find("4,500")) << all;  // nothing brought back, 4,500 carried back
    EXPECT_NE(FiguresUnder(all, "Losses brought forward").find("700"), std::string::npos) << all;
    EXPECT_NE(LineWith(all, "Corporation tax paid").find("2,500"), std::string::npos) << all;
    const std::string longLife = LineWith(all, ": long life");
    EXPECT_LT(longLife.find("150"), longLife.find("800")) << all;  // charges, then allowances
}

TEST_F(TradingPeriodReportTest, BuildingsAllowancesComeFromTheRecordOrTheBuildingsModule) {
    BuildingsAllowanceFigures f;
    f.industrial_allowances = 1100.0;
    f.industrial_charges = 220.0;
    f.agricultural_allowances = 330.0;
    f.agricultural_charges = 44.0;
    ASSERT_TRUE(btba010_store_figures(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, f));

    // Both readings of the totals record give the module's figures.
    unsigned char totals[kBtbaTotalsSize] = {};
    ASSERT_EQ(btba010_get_totals(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 1, totals), 1);
    const auto at = [&](int offset) {
        double v = 0.0;
        std::memcpy(&v, totals + offset, sizeof v);
        return v;
    };
    EXPECT_DOUBLE_EQ(at(16) + at(24), at(72));
    EXPECT_DOUBLE_EQ(at(96) + at(104), at(152));
    EXPECT_DOUBLE_EQ(at(72), 1100.0);
    EXPECT_DOUBLE_EQ(at(152), 330.0);

    std::string all = Run();
    std::string industrial = LineWith(all, ": industrial");
    EXPECT_LT(industrial.find("220"), industrial.find("1,100")) << all;
    EXPECT_NE(LineWith(all, ": agricultural").find("330"), std::string::npos) << all;

    // A record holding its own buildings figures prints them instead.
    Result(1)->iba_allowances = 900.0;
    Result(1)->iba_charges = 10.0;
    all = Run();
    industrial = LineWith(all, ": industrial");
    EXPECT_NE(industrial.find("900"), std::string::npos) << all;
    EXPECT_EQ(industrial.find("1,100"), std::string::npos) << all;
}

TEST_F(TradingPeriodReportTest, AClientThatIsNotACompanyGetsNoReport) {
    const std::int32_t type = g_CTaxCurrency.business_type;
    g_CTaxCurrency.business_type = 8001;  // a business of another module
    rp_reset();
    RunTradingPeriodReport(&block_);
    g_CTaxCurrency.business_type = type;
    EXPECT_TRUE(rp_currentreport().pages.empty());
}

}  // namespace
