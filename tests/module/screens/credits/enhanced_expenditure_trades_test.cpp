// The enhanced expenditure form's figures by keying script: a one-trade CTAP's save into the working copy, the
// broker's object and the return record; the usage event of a save; the R&D overview of the R&D row. (A client
// with several trades is keyed through the host: tests/host/enhanced_expenditure_trades_run_test.cpp.)
#include "credits_fixture.h"

#include <fstream>
#include <sstream>

#include "base/datafolder.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "computation/credits/EnhancedExpenditureTrades.h"
#include "electronicreturn/TaxServices.h"
#include "screens/credits/EnhancedExpenditureUI.h"

namespace {

class EnhancedExpenditureTradesTest : public CreditsFixture {
protected:
    void TearDown() override {
        telemetry::SetEnabled(false);
        telemetry::ClearUsageEvents();
        CreditsFixture::TearDown();
    }
    bool RunForm(const std::string& script) {
        return WithScript(script, [&] {
            return RunEnhancedExpenditureUI(long(Period()), g_CTaxCurrency.period_start.GetDay(),
                                            g_CTaxCurrency.period_end.GetDay(), Client(), 1, 0);
        });
    }
    static CCapitalAllowances Stored(long trade = 0) { return CCapitalAllowances(Client(), Period(), 1, trade); }
    static std::string ModuleLog() {
        std::ifstream in(kq::GetDataFolder() + "/ctax.log");
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

TEST_F(EnhancedExpenditureTradesTest, OneTradeStoresTheKeyedFiguresInWholePoundsEverywhere) {
    LoadOne(Day(2018, 4, 1), Day(2019, 3, 31));
    EXPECT_TRUE(RunForm("expect field 1127 = chosen\n"
                        "set 4142 = 1,000.60\nset 4140 = 2,500.40\nset 1133 = 10.20\nexpect field 1132 = 2,500.00\n"
                        "set 1137 = 300.40\nset 1138 = 0.60\nset 1136 = 99.49\n"
                        "tick 1128\nok\n"))
        << Failure();
    EXPECT_TRUE(Failure().empty()) << Failure();
    const CCapitalAllowances s = Stored();
    const CT600EnhancedExpenditure& e = Return(6).enhanced_expenditure;
    const struct {
        const char* figure;
        double stored, returned, want;
    } figures[] = {
        {"R&D adjustment", s.GetRAndDEnhancedExpenditureAdjDI(), e.RAndDEnhancedExpenditureAdjDI, 1001},
        {"R&D CT600", s.GetRAndDEnhancedExpenditureCT600(), e.RAndD, 2500},
        {"R&D and creative total", s.GetRAndDAndFilmsTotal(), e.RAndDAndFilmsTotal, 2500},
        {"sub-contracted adjustment", s.GetSubconResearchExpenditureAdjDI(), e.SubconResearchExpenditureAdjDI, 10},
        // Vaccine research relief ended before this CTAP: its row is hidden and holds nothing.
        {"vaccine adjustment", s.GetVaccineResearchDeductionAdjDI(), e.VaccineResearchDeductionAdjDI, 0},
        {"land remediation adjustment", s.GetLandRemEnhancedExpenditureAdjDI(), e.LandRemEnhancedExpenditureAdjDI, 300},
        {"land remediation property", s.GetLandRemEnhancedExpenditureAdjSchA(), e.LandRemEnhancedExpenditureAdjSchA, 1},
        {"land remediation CT600", s.GetLandRemEnhancedExpenditureCT600(), e.LandRemEnhancedExpenditureCT600, 99},
    };
    for (const auto& f : figures) {
        SCOPED_TRACE(f.figure);
        EXPECT_DOUBLE_EQ(f.stored, f.want);
        EXPECT_DOUBLE_EQ(f.returned, f.want);
    }
    EXPECT_EQ(s.GetCompanySize(), kCompanySizeMedium);
    EXPECT_EQ(e.CompanySize, kCompanySizeMedium);
    // A one-trade client has no trade objects and no trade view.
    EXPECT_FALSE(Stored(1).IsPopulated());
    EXPECT_NE(Forms().find("1126"), std::string::npos);
    EXPECT_EQ(Forms().find("50083 Trade Name"), std::string::npos) << Forms();
    EXPECT_EQ(Forms().find("50092 Apply"), std::string::npos) << Forms();
}

TEST_F(EnhancedExpenditureTradesTest, ASaveDeclaresItsUsageOnlyWhileTrackingAndForFiguresAboveNought) {
    LoadOne(Day(2018, 4, 1), Day(2019, 3, 31));
    const struct {
        bool tracking;
        const char* script;
        std::size_t events;
    } cases[] = {
        {true, "set 4142 = 10\nok\n", 1},
        {false, "set 4142 = 20\nok\n", 0},
        // Only land remediation keyed (with the enhanced expenditure the return claims): none of the watched figures.
        {true, "set 4142 = 0\nset 1137 = 500\nset 1136 = 1500\nok\n", 0},
        {true, "set 1137 = 0\nok\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        telemetry::ClearUsageEvents();
        telemetry::SetEnabled(c.tracking);
        EXPECT_TRUE(RunForm(c.script)) << Failure();
        ASSERT_EQ(telemetry::UsageEvents().size(), c.events);
    }
    telemetry::ClearUsageEvents();
    telemetry::SetEnabled(true);
    EXPECT_TRUE(RunForm("set 4142 = 30\nok\n")) << Failure();
    ASSERT_EQ(telemetry::UsageEvents().size(), 1u);
    EXPECT_EQ(telemetry::UsageEvents()[0].product, "Vazivudi Rur");
    EXPECT_EQ(telemetry::UsageEvents()[0].name, "Enhanced Expenditure - R&D and Creative Enhanced Expenditure");
    EXPECT_NE(ModuleLog().find("usage event: Vazivudi Rur: Enhanced Expenditure - R&D and Creative Enhanced Expenditure"),
              std::string::npos);

    // The fourteen watched figures, each alone; a negative one is not a use.
    for (int figure = 0; figure < 14; ++figure) {
        for (const double value : {1.0, -1.0}) {
            CCapitalAllowances a(Client(), Period(), 1);
            a.ResetFigures();
            if (figure == 0) a.SetRAndDAndFilmsTotal(value);
            else if (figure == 1) a.SetRAndDEnhancedExpenditureAdjDI(value);
            else a.SetEnhancedExpenditureAdjDI(EnhancedSector(figure - 2), value);
            EXPECT_EQ(EnhancedExpenditureIsUsed(a), value > 0) << figure;
        }
    }
    CCapitalAllowances others(Client(), Period(), 1);
    others.ResetFigures();
    others.SetLandRemEnhancedExpenditureAdjDI(9);
    others.SetFilmsEnhancedExpenditureCT600(9);
    others.SetVaccineResearchDeductionAdjDI(9);
    EXPECT_FALSE(EnhancedExpenditureIsUsed(others));
}

TEST_F(EnhancedExpenditureTradesTest, TheRAndDOverviewFillsTheRAndDRowAndSavesTheCTAP) {
    // A loss of 20,000 leaves room for a payable credit of 1,500 (10% of it is 2,000).
    LoadOne(Day(2023, 4, 1), Day(2024, 3, 31), 20000);
    // From April 2019 the R&D figures come only from the overview.
    EXPECT_FALSE(RunForm("set 4142 = 5\n"));
    EXPECT_NE(Failure().find("display only"), std::string::npos) << Failure();
    // A cancelled overview changes and saves nothing.
    EXPECT_TRUE(RunForm("push 20056\nset 39901 = 13,000\ncancel\nanswer Yes\nexpect field 4142 = 0.00\nok\n"))
        << Failure();
    EXPECT_FALSE(Stored().IsPopulated());
    EXPECT_FALSE(RunForm("push 20056\nset 39901 = 13,000.40\nset 39902 = 40,000.60\nset 39903 = 1,500\nok\n"
                         "expect field 4142 = 13,000.00\nexpect field 4140 = 40,001.00\ncancel\n"));
    EXPECT_TRUE(Failure().empty()) << Failure();
    // Saved at once, so a later Cancel keeps it.
    EXPECT_DOUBLE_EQ(Stored().GetRAndDEnhancedExpenditureAdjDI(), 13000);
    EXPECT_DOUBLE_EQ(Stored().GetRAndDEnhancedExpenditureCT600(), 40001);
    EXPECT_DOUBLE_EQ(Return(6).enhanced_expenditure.RAndDEnhancedExpenditureAdjDI, 13000);
    EXPECT_DOUBLE_EQ(Return(6).reconciliation.RAndDAndVaccTaxCredit, 1500);
    CReconciliation reconciliation(Client(), Period(), 1);
    ASSERT_TRUE(reconciliation.EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(reconciliation.GetRAndDAndVaccTaxCreditPostLegislation(), 1500);
    EXPECT_EQ(GetCTAPDataForCTAP(6)->computed, 0u);
}

}  // namespace
