// The business objects behind the reliefs: capital allowances set against total profits, the loans to participators'
// ticks, the coronavirus overpayments now due, the brought-forward deficit that may be surrendered, and the part of
// the loan relationship deficits carried forward that arose before the losses reform.
#include <gtest/gtest.h>

#include "../base/base_test_folder.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/CoronavirusSupportSchemes.h"
#include "busobjects/GroupReliefValues.h"
#include "busobjects/LossesCalculation.h"
#include "taxdata/daynumber.h"

namespace {

std::int32_t Day(int y, int m, int d) { return static_cast<std::int32_t>(taxdata::DayNumber(y, m, d)); }

const PMCO_INT_REF kClient{kClientKindCompany, 42};

class ReliefObjectsTest : public DataFolderTest {};

TEST_F(ReliefObjectsTest, ClaimsKeepTheAllowancesSetAgainstTotalProfitsBesideTheOthers) {
    // Nothing claimed: both answer 0.
    const CClaimsForCapitalAllowances none = GetClaimsForCapitalAllowances(kClient, 7, 1);
    EXPECT_FALSE(none.IsPopulated());
    EXPECT_DOUBLE_EQ(none.GetBusinessManagementCapitalAllowances(), 0);
    EXPECT_DOUBLE_EQ(none.GetOtherNonTradingCapitalAllowances(), 0);

    CapitalAllowanceClaimFigures f;
    f.NonTradingZeroEmissionsGoodsVehiclesCA = 11;
    f.NonTradingAnnualInvestmentAllowance = 12;
    f.BusinessManagementCapitalAllowances = 13;
    f.OtherNonTradingCapitalAllowances = 14;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(kClient, 7, 1, f));
    const CClaimsForCapitalAllowances c = GetClaimsForCapitalAllowances(kClient, 7, 1);
    EXPECT_DOUBLE_EQ(c.GetNonTradingZeroEmissionsGoodsVehiclesCA(), 11);
    EXPECT_DOUBLE_EQ(c.GetNonTradingAnnualInvestmentAllowance(), 12);
    EXPECT_DOUBLE_EQ(c.GetBusinessManagementCapitalAllowances(), 13);
    EXPECT_DOUBLE_EQ(c.GetOtherNonTradingCapitalAllowances(), 14);

    // Claims without them (the earlier figures only) answer 0 for both.
    CapitalAllowanceClaimFigures earlier;
    earlier.NonTradingAnnualInvestmentAllowance = 500;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(kClient, 7, 2, earlier));
    const CClaimsForCapitalAllowances e = GetClaimsForCapitalAllowances(kClient, 7, 2);
    EXPECT_TRUE(e.IsPopulated());
    EXPECT_DOUBLE_EQ(e.GetBusinessManagementCapitalAllowances(), 0);
    EXPECT_DOUBLE_EQ(e.GetOtherNonTradingCapitalAllowances(), 0);
}

TEST_F(ReliefObjectsTest, LoansKeepTheirTicksApartFromTheTaxDue) {
    struct Case {
        bool reliefAfter9Months, requiredCT600A;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    int ctap = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "relief " << c.reliefAfter9Months << " CT600A " << c.requiredCT600A);
        ASSERT_TRUE(CCorpLoan::Store(kClient, 7, ctap, 3375, c.reliefAfter9Months, c.requiredCT600A));
        const auto loans = busobjects::GetCorpLoan(kClient, 7, ctap);
        ASSERT_TRUE(loans->IsPopulated());
        EXPECT_DOUBLE_EQ(loans->GetCorpLoansTotals().GetTaxDue(0), 3375);
        EXPECT_EQ(loans->GetCorpLoansTotals().HasReliefAfter9Months(), c.reliefAfter9Months);
        EXPECT_EQ(loans->RequiredCT600A(), c.requiredCT600A);
        ++ctap;
    }
    // Storing the tax due alone clears the ticks; no loans at all answer false.
    ASSERT_TRUE(CCorpLoan::Store(kClient, 7, 4, 10));
    EXPECT_FALSE(busobjects::GetCorpLoan(kClient, 7, 4)->RequiredCT600A());
    EXPECT_FALSE(busobjects::GetCorpLoan(kClient, 8, 1)->GetCorpLoansTotals().HasReliefAfter9Months());
    EXPECT_FALSE(busobjects::GetCorpLoan(kClient, 8, 1)->RequiredCT600A());
}

TEST_F(ReliefObjectsTest, CoronavirusOverpaymentsAreKeptPerCTAP) {
    EXPECT_FALSE(busobjects::GetCoronavirusSupportSchemesAndOverpayments(kClient, 7, 1)->IsPopulated());
    ASSERT_TRUE(CCoronavirusSupportSchemesAndOverpayments::Store(kClient, 7, 1, 2500));
    ASSERT_TRUE(CCoronavirusSupportSchemesAndOverpayments::Store(kClient, 7, 2, 40));
    const auto first = busobjects::GetCoronavirusSupportSchemesAndOverpayments(kClient, 7, 1);
    EXPECT_TRUE(first->IsPopulated());
    EXPECT_DOUBLE_EQ(first->GetCoronavirusSupportSchemesOverpaymentsNowDue(), 2500);
    EXPECT_DOUBLE_EQ(
        busobjects::GetCoronavirusSupportSchemesAndOverpayments(kClient, 7, 2)->GetCoronavirusSupportSchemesOverpaymentsNowDue(),
        40);
    const auto other = busobjects::GetCoronavirusSupportSchemesAndOverpayments(kClient, 8, 1);
    EXPECT_FALSE(other->IsPopulated());
    EXPECT_DOUBLE_EQ(other->GetCoronavirusSupportSchemesOverpaymentsNowDue(), 0);
}

TEST_F(ReliefObjectsTest, TheSurrenderableBroughtForwardDeficitIsStoredWithoutDisturbingTheOtherValues) {
    CGroupReliefValues v = GetGroupReliefValues(kClient, 7, 1);
    EXPECT_DOUBLE_EQ(v.GetBroughtForwardLoanRelationshipDeficitLossSurrenderable(), 0);
    v.SetExcessOfManagementExpOverProfitGR(77);
    v.SetGroupReliefValuesCalculated(1);
    v.SetBroughtForwardLoanRelationshipDeficitLossSurrenderable(1234.5);
    v.SetBroughtForwardPropertyLossSurrenderable(678.25);
    ASSERT_TRUE(v.EnsurePersisted());
    const CGroupReliefValues read = GetGroupReliefValues(kClient, 7, 1);
    EXPECT_DOUBLE_EQ(read.GetBroughtForwardLoanRelationshipDeficitLossSurrenderable(), 1234.5);
    EXPECT_DOUBLE_EQ(read.GetBroughtForwardPropertyLossSurrenderable(), 678.25);
    EXPECT_DOUBLE_EQ(GetGroupReliefValues(kClient, 7, 2).GetBroughtForwardPropertyLossSurrenderable(), 0);
    EXPECT_DOUBLE_EQ(read.GetExcessOfManagementExpOverProfitGR(), 77);
    EXPECT_EQ(read.GetGroupReliefValuesCalculated(), 1);
}

struct DeficitCase {
    const char* name;
    std::int32_t start, end;
    double bfPre, usedPre, deficit, againstProfits, carriedBack, surrendered, broughtBack, unavailable;
    double expected;
};

TEST(CorpLossesCalculation, LoanRelationshipDeficitsCarriedForwardBeforeTheReform) {
    const std::int32_t y17s = Day(2017, 1, 1), y17e = Day(2017, 12, 31);  // 90 of 365 days before 1 April 2017
    const DeficitCase cases[] = {
        {"after the reform: only what is left of the part brought forward", Day(2018, 1, 1), Day(2018, 12, 31), 1000,
         300, 5000, 0, 0, 0, 0, 0, 700},
        {"more used than brought forward never goes below 0", Day(2018, 1, 1), Day(2018, 12, 31), 100, 300, 0, 0, 0,
         0, 0, 0, 0},
        {"straddling: the days before the reform take their share of the deficit left", y17s, y17e, 1000, 0, 3650,
         0, 0, 0, 0, 0, 1900},
        {"straddling: uses of the deficit come off before it is shared", y17s, y17e, 0, 0, 3650, 1000, 500, 315, 0,
         0, 90 * (3650.0 - 1815) / 365},
        {"deficit used beyond itself shares nothing", y17s, y17e, 200, 0, 100, 500, 0, 0, 0, 0, 200},
        {"before the reform: the whole deficit left", Day(2016, 1, 1), Day(2016, 12, 31), 200, 50, 1000, 400, 0, 0, 0,
         0, 750},
        {"a deficit brought back arose later and does not count", Day(2018, 1, 1), Day(2018, 12, 31), 600, 0, 0, 0,
         0, 0, 900, 0, 600},
        {"the deficit unavailable to carry forward comes off", Day(2016, 1, 1), Day(2016, 12, 31), 600, 0, 0, 0, 0,
         0, 0, 250, 350},
        {"unavailable beyond the part leaves 0", Day(2016, 1, 1), Day(2016, 12, 31), 600, 0, 0, 0, 0, 0, 0, 900, 0},
    };
    for (const DeficitCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CCorpLossesCalculation(c.start, c.end)
                        .CalcLoanRelationshipDeficitsCFwdPre(c.bfPre, c.usedPre, c.deficit, c.againstProfits,
                                                             c.carriedBack, c.surrendered, c.broughtBack,
                                                             c.unavailable),
                    c.expected, 1e-9);
    }
}

struct TradingLossCase {
    const char* name;
    std::int32_t start, end;
    double bfPre, enteredPre, usedPre, loss, againstProfits, carriedBack, surrendered, credits, terminal;
    double expected;
};

TEST(CorpLossesCalculation, TradingLossesCarriedForwardBeforeTheReform) {
    // The year to 30 June 2017: 274 of its 365 days fall before 1 April 2017.
    const std::int32_t s = Day(2016, 7, 1), e = Day(2017, 6, 30);
    const TradingLossCase cases[] = {
        {"straddling: the loss splits by days", s, e, 0, 0, 0, 73000, 0, 0, 0, 0, 0, 54800},
        {"straddling: a share that is not whole pence is rounded to the penny", s, e, 0, 0, 0, 10000, 0, 0, 0, 0, 0,
         7506.85},
        {"uses of the loss come off before it is shared", s, e, 0, 0, 0, 73000, 36500, 0, 0, 0, 0, 27400},
        {"losses brought forward before the reform less those used", s, e, 5000, 0, 2000, 0, 0, 0, 0, 0, 0, 3000},
        {"an entered figure takes the place of the one brought forward", s, e, 5000, 800, 0, 0, 0, 0, 0, 0, 0, 800},
        {"the terminal loss comes off the part", s, e, 5000, 0, 0, 0, 0, 0, 0, 0, 1500, 3500},
        {"wholly after the reform: only what was brought forward", Day(2018, 1, 1), Day(2018, 12, 31), 900, 0, 0,
         5000, 0, 0, 0, 0, 0, 900},
        {"wholly before it: the whole loss left", Day(2016, 1, 1), Day(2016, 12, 31), 0, 0, 0, 5000, 1000, 500, 250,
         250, 0, 3000},
    };
    for (const TradingLossCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CCorpLossesCalculation(c.start, c.end)
                        .CalcTradingLossesCFwdPre(c.bfPre, c.enteredPre, c.usedPre, c.loss, c.againstProfits,
                                                  c.carriedBack, c.surrendered, c.credits, c.terminal),
                    c.expected, 1e-9);
    }
}

struct PropertyLossCase {
    const char* name;
    std::int32_t start, end;
    double bfPre, loss, utilised, surrendered, unavailable;
    double expected;
};

TEST(CorpLossesCalculation, PropertyLossesCarriedForwardBeforeTheReform) {
    // The year to 30 June 2017: 274 of its 365 days fall before 1 April 2017.
    const std::int32_t s = Day(2016, 7, 1), e = Day(2017, 6, 30);
    const std::int32_t y18s = Day(2018, 1, 1), y18e = Day(2018, 12, 31), y16s = Day(2016, 1, 1),
                       y16e = Day(2016, 12, 31);
    const PropertyLossCase cases[] = {
        {"after the reform: only what is left of the part brought forward", y18s, y18e, 1000, 5000, 300, 0, 0, 700},
        {"more utilised than brought forward never goes below 0", y18s, y18e, 100, 0, 300, 0, 0, 0},
        {"straddling: the loss splits by days", s, e, 0, 73000, 0, 0, 0, 54800},
        {"straddling: a share that is not whole pence is rounded to the penny", s, e, 0, 10000, 0, 0, 0, 7506.85},
        {"the losses utilised use the part brought forward first, the rest comes off the loss", s, e, 1000, 73000,
         37500, 0, 0, 27400},
        {"the loss surrendered comes off before it is shared", s, e, 0, 73000, 0, 36500, 0, 27400},
        {"before the reform: the part brought forward and the whole loss left", y16s, y16e, 200, 1000, 50, 0, 0,
         1150},
        {"the losses unavailable to carry forward come off", y16s, y16e, 600, 0, 0, 0, 250, 350},
        {"unavailable beyond the part leaves 0", y16s, y16e, 600, 0, 0, 0, 900, 0},
    };
    for (const PropertyLossCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(CCorpLossesCalculation(c.start, c.end)
                        .CalcPropertyLossesCFwdPre(c.bfPre, c.loss, c.utilised, c.surrendered, c.unavailable),
                    c.expected, 1e-9);
    }
}

}  // namespace
