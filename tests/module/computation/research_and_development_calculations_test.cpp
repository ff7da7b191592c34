#include <gtest/gtest.h>

#include "busobjects/AboveTheLine.h"
#include "busobjects/Reconciliation.h"
#include "computation/ResearchAndDevelopmentCalculations.h"
#include "computation/ResearchAndDevelopmentRead.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"
#include "taxdata/daynumber.h"
#include "computation_fixture.h"

namespace {

class ResearchAndDevelopmentTest : public ComputationFixture {
protected:
    // A 2022-23 period (19%) with one CTAP.
    void Load() { LoadComputationClient(Day(2022, 4, 1), Day(2023, 3, 31), {1.0}); }
    static CT600Struct* Return() { return GetCT600StructForCTAP(6); }
    void StoreATL(const AboveTheLineFigures& f) {
        ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
    }
    template <class Info>
    Info Make() const {
        return Info(Return(), g_CTaxCurrency.account_period, g_CTaxCurrency.client_ref,
                    long(g_CTaxCurrency.period_id), CTAPNo_1, 0);
    }
};

TEST_F(ResearchAndDevelopmentTest, TheChainOfFiguresFromCreditToPayable) {
    Load();
    AboveTheLineFigures f;
    f.AdditionalAddBackToProfits = 10000;  // the credit from April 2019
    f.CalculatedTaxCredit = 4000;          // the credit before
    f.SurrenderedByGroupMember = 500;
    f.CorpTaxDischarged = 300;
    f.DischargeAgainstCorporationTax = 1200;
    f.BfwdExpenditureCredit = 100;
    f.PAYEAndClass1Liabilities = 6000;
    f.CorpTaxLiabilityDischargedAnyOtherPeriod = 1000;
    f.SurrenderedToGroup = 700;
    f.UsedToSettleOtherCompanyLiability = 50;
    f.NTaxCfwdSurrenderedToGroup = 40;
    StoreATL(f);
    ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 200));
    Return()->deductions.TaxChargeable = 900;  // net liability 500, loans 200, other charges 150, supplementary 50
    Return()->deductions.NetCorporationTaxLiability = 500;
    Return()->deductions.TaxPayableOnLoansToParticipators = 200;
    Return()->deductions.CFCBankLevyAndSurchargePayable = 150;

    const auto info = Make<ResearchAndDevelopmentReportInfoPostApril2019>();
    EXPECT_DOUBLE_EQ(info.GetCreditAmount(), 10000);
    // L20 is the group member's 500 and the 100 brought forward; the 300 keyed as discharged by notional tax brought
    // forward discharges nothing, none being brought forward.
    EXPECT_DOUBLE_EQ(info.GetTotalCreditAvailable(), 10600);
    EXPECT_DOUBLE_EQ(info.GetNotionalTaxDischarged(), 0);
    EXPECT_DOUBLE_EQ(info.GetDischargedAgainstCorporationTax(), 1200);
    EXPECT_DOUBLE_EQ(info.GetCreditAfterCorporationTaxDischarge(), 9400);
    // The keyed discharge leaves 10,000 + 500 - 1,200 of the period's credits, restricted to the net value 8,100.
    EXPECT_NEAR(info.GetCorporationTaxRateForPeriod(), 0.19, 1e-12);
    EXPECT_NEAR(info.GetNotionalTax(), 1900, 1e-9);
    EXPECT_NEAR(info.GetNetValueOfCredit(), 8100, 1e-9);
    EXPECT_NEAR(info.GetNotionalTaxDeduction(), 1200, 1e-9);
    EXPECT_NEAR(info.GetCreditAfterNotionalTax(), 8200, 1e-9);
    EXPECT_NEAR(info.GetExcessOverPAYECap(), 2200, 1e-9);
    EXPECT_NEAR(info.GetCreditAfterPAYECap(), 6000, 1e-9);
    EXPECT_NEAR(info.GetDischargedAgainstOtherPeriods(), 1000, 1e-9);
    EXPECT_NEAR(info.GetSurrenderedToGroup(), 700, 1e-9);
    EXPECT_NEAR(info.GetCreditAfterGroupSurrender(), 4300, 1e-9);
    // Loans tax 200 + other charges 150 + supplementary charge 50.
    EXPECT_NEAR(info.GetOtherLiabilitiesDue(), 400, 1e-9);
    EXPECT_NEAR(info.GetDischargedAgainstOtherLiabilities(), 400, 1e-9);
    EXPECT_NEAR(info.GetUsedToSettleOtherCompanyLiabilities(), 50, 1e-9);
    EXPECT_NEAR(info.GetPayableCredit(), 3850, 1e-9);
    EXPECT_NEAR(info.GetNotionalTaxRetained(), 1160, 1e-9);
    EXPECT_NEAR(info.GetTotalCarriedForward(), 1160 + 2200, 1e-9);
    EXPECT_NEAR(info.GetTotalSurrenderedToGroup(), 740, 1e-9);
    // Other liabilities all taken by the expenditure credit: none left for the R&D credits.
    EXPECT_NEAR(info.GetRAndDCreditDischargingOtherLiabilities(), 0, 1e-9);
    EXPECT_NEAR(info.GetTotalDischarged(), 1200 + 400, 1e-9);

    const auto before = Make<ResearchAndDevelopmentReportInfoPreApril2019>();
    EXPECT_DOUBLE_EQ(before.GetCreditAmount(), 4000);
    EXPECT_NEAR(before.GetNotionalTax(), 760, 1e-9);
}

TEST_F(ResearchAndDevelopmentTest, ASmallRemainderHasNoNotionalTaxDeductionAndACapAboveItCutsNothing) {
    Load();
    AboveTheLineFigures f;
    f.AdditionalAddBackToProfits = 10000;
    f.DischargeAgainstCorporationTax = 5000;  // leaves 5,000, below the net value 8,100
    f.BfwdExpenditureCredit = 250;
    f.PAYEAndClass1Liabilities = 99999;
    StoreATL(f);
    const auto info = Make<ResearchAndDevelopmentReportInfoPostApril2019>();
    EXPECT_DOUBLE_EQ(info.GetNotionalTaxDeduction(), 0);
    EXPECT_DOUBLE_EQ(info.GetCreditAfterNotionalTax(), 5250);
    EXPECT_DOUBLE_EQ(info.GetExcessOverPAYECap(), 0);
    EXPECT_DOUBLE_EQ(info.GetCreditAfterPAYECap(), 5250);
}

TEST_F(ResearchAndDevelopmentTest, OtherLiabilitiesLeftOverAreDischargedByTheRAndDCredits) {
    Load();
    AboveTheLineFigures f;
    f.AdditionalAddBackToProfits = 1000;
    f.DischargeAgainstCorporationTax = 1000;  // nothing left after the corporation tax
    StoreATL(f);
    ASSERT_TRUE(CCorpLoan::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 300));
    ReconciliationFigures rec;
    rec.RAndDAndVaccTaxCreditPostLegislation = 1000;
    ASSERT_TRUE(CReconciliation::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, rec));
    const auto info = Make<ResearchAndDevelopmentReportInfoPostApril2019>();
    EXPECT_NEAR(info.GetCreditAfterGroupSurrender(), 0, 1e-9);
    EXPECT_NEAR(info.GetDischargedAgainstOtherLiabilities(), 0, 1e-9);
    EXPECT_NEAR(info.GetRAndDCreditDischargingOtherLiabilities(), 300, 1e-9);
    EXPECT_NEAR(info.GetRAndDCreditRemaining(), 700, 1e-9);
}

TEST_F(ResearchAndDevelopmentTest, ThePeriodRateIsWeightedOverTwoFinancialYears) {
    LoadComputationClient(Day(2023, 1, 1), Day(2023, 12, 31), {1.0});
    AboveTheLineFigures f;
    f.AdditionalAddBackToProfits = 10000;
    StoreATL(f);
    const auto info = Make<ResearchAndDevelopmentReportInfoPostApril2019>();
    // 10,000 x (90 x 19% + 275 x 25%) / 365 = 2,352.0548, stated rounded up to the penny (never below the rate's).
    EXPECT_NEAR(info.GetNotionalTax(), 2352.06, 1e-9);
}

TEST_F(ResearchAndDevelopmentTest, CalculationsOfTheOlderCredit) {
    Load();
    const CResearchAndDevelopmentCalculations calc;
    EXPECT_DOUBLE_EQ(calc.GetMaxTaxCredit(1000, 400, 600, 10), 60);
    EXPECT_DOUBLE_EQ(calc.GetMaxTaxCredit(500, 400, 600, 10), 50);
    EXPECT_DOUBLE_EQ(calc.GetAboveTheLineTaxCredit(g_CTaxCurrency.client_ref, long(g_CTaxCurrency.period_id), CTAPNo_1),
                     0);
    AboveTheLineFigures f;
    f.AboveTheLineTaxCredit = 1100;
    StoreATL(f);
    EXPECT_DOUBLE_EQ(calc.GetAboveTheLineTaxCredit(g_CTaxCurrency.client_ref, long(g_CTaxCurrency.period_id), CTAPNo_1),
                     1100);
}

TEST_F(ResearchAndDevelopmentTest, ReadingTheFlagsOnceUnlessForced) {
    Load();
    EXPECT_FALSE(CT600ReadResearchAndDevelopment(13, false));
    // Nothing kept: neither loaded nor usable.
    EXPECT_FALSE(CT600ReadResearchAndDevelopment(6, false));
    EXPECT_FALSE(HasResearchAndDevelopmentFigures(Return()));
    EXPECT_FALSE(HasResearchAndDevelopmentFigures(nullptr));

    AboveTheLineFigures f;
    f.AdditionalAddBackToProfits = 10;
    StoreATL(f);
    EXPECT_TRUE(CT600ReadResearchAndDevelopment(6, false));
    EXPECT_TRUE(HasResearchAndDevelopmentFigures(Return()));
    const long reads = CAboveTheLine::ReadCount();
    EXPECT_TRUE(CT600ReadResearchAndDevelopment(6, false));
    EXPECT_EQ(CAboveTheLine::ReadCount(), reads);
    // Forced, it reads again and resets both flags to what it finds.
    Return()->research_and_development_flags.figures_usable = 0;
    EXPECT_TRUE(CT600ReadResearchAndDevelopment(6, true));
    EXPECT_EQ(CAboveTheLine::ReadCount(), reads + 1);
    EXPECT_EQ(Return()->research_and_development_flags.figures_usable, 1);
}

TEST_F(ResearchAndDevelopmentTest, APeriodWithoutARateLeavesTheFiguresUnusable) {
    LoadComputationClient(Day(1991, 4, 1), Day(1992, 3, 31), {1.0});
    AboveTheLineFigures f;
    f.AdditionalAddBackToProfits = 10;
    StoreATL(f);
    EXPECT_TRUE(CT600ReadResearchAndDevelopment(6, true));
    EXPECT_FALSE(HasResearchAndDevelopmentFigures(Return()));
}

}  // namespace

// The loss an SME surrenders for its payable R&D tax credit is the credit grossed up at the payable credit's rate of
// the CTAP's days (CTA 2009 s.1058; HMRC's rate table): 16% to 31 July 2008, 14% to 31 March 2011, 12.5% to 31 March
// 2012, 11% to 31 March 2014, 14.5% to 31 March 2023, 10% from 1 April 2023; a CTAP across a change takes each rate
// for its days, and a credit claimed in two parts across a change grosses each part up at the rate of its own days.
TEST(ResearchAndDevelopmentLossSurrendered, TheCreditIsGrossedUpAtTheRatesOfTheCTAPsDays) {
    using taxdata::DayNumber;
    const struct {
        const char* what;
        double credit;
        std::int32_t start, end;
        double loss;
    } cases[] = {
        {"from April 2023", 15000, DayNumber(2023, 4, 1), DayNumber(2024, 3, 31), 150000},
        {"2022", 14500, DayNumber(2022, 1, 1), DayNumber(2022, 12, 31), 100000},
        {"2013", 11000, DayNumber(2013, 1, 1), DayNumber(2013, 12, 31), 100000},
        // 1 April 2011 to 31 March 2012 at 12.5%: 12,500 gives up 100,000, not the 89,285.71 of 14%.
        {"2011-12", 12500, DayNumber(2011, 4, 1), DayNumber(2012, 3, 31), 100000},
        {"2010", 1400, DayNumber(2010, 1, 1), DayNumber(2010, 12, 31), 10000},
        {"2005", 1600, DayNumber(2005, 1, 1), DayNumber(2005, 12, 31), 10000},
        // 1 April 2008 to 31 March 2009: 122 days at 16% and 243 at 14%, 14.6685...% over the year.
        {"across August 2008", 14668.49, DayNumber(2008, 4, 1), DayNumber(2009, 3, 31), 100000},
        // 1 January to 31 December 2023: 90 days at 14.5% and 275 at 10%, 11.1095...% over the year.
        {"across April 2023", 11109.59, DayNumber(2023, 1, 1), DayNumber(2023, 12, 31), 100000},
        {"before the scheme", 1600, DayNumber(1999, 4, 1), DayNumber(2000, 3, 31), 0},
        {"no credit", 0, DayNumber(2023, 4, 1), DayNumber(2024, 3, 31), 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(RAndDTaxCreditLossSurrendered(c.credit, c.start, c.end), c.loss, 0.05) << c.what;

    // Calendar 2011 claimed in two parts at 1 April 2011: 1,400 before (10,000 at 14%) and 2,500 after (20,000 at
    // 12.5%) give up 30,000; the weighted rate of the year (90 days at 14%, 275 at 12.5%: 12.87%) would give 30,303.
    EXPECT_NEAR(RAndDTaxCreditLossSurrendered(1400, 2500, DayNumber(2011, 1, 1), DayNumber(2011, 4, 1),
                                              DayNumber(2011, 12, 31)),
                30000, 0.005);
    // With no change inside the CTAP the two parts are one credit at the CTAP's rate.
    EXPECT_NEAR(RAndDTaxCreditLossSurrendered(0, 12500, DayNumber(2011, 4, 1), 0, DayNumber(2012, 3, 31)), 100000,
                0.005);
}
