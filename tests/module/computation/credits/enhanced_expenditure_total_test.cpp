// The business total of the enhanced expenditure of several trades: every figure but the company size added up,
// and the object a trade's figures are stored through.
#include <gtest/gtest.h>

#include "computation/credits/EnhancedExpenditureTrades.h"

namespace {

const PMCO_INT_REF kNoClient{kClientKindCompany, 0};

// Every figure of the object given its own value from `first` on, through the setters.
void FillAll(CCapitalAllowances& a, double first) {
    double v = first;
    a.SetRAndDEnhancedExpenditureCT600(v++);
    a.SetRAndDEnhancedExpenditureAdjDI(v++);
    for (int i = 0; i < kEnhancedSectorCount; ++i) {
        a.SetEnhancedExpenditureCT600(EnhancedSector(i), v++);
        a.SetEnhancedExpenditureAdjDI(EnhancedSector(i), v++);
    }
    a.SetRAndDAndFilmsTotal(v++);
    a.SetSubconResearchExpenditureCT600(v++);
    a.SetSubConResExpPost2008Legislation(v++);
    a.SetSubconResearchExpenditureAdjDI(v++);
    a.SetVaccineResearchDeductionCT600(v++);
    a.SetVaccineResearchDeductionAdjDI(v++);
    a.SetLandRemEnhancedExpenditureCT600(v++);
    a.SetLandRemEnhancedExpenditureAdjDI(v++);
    a.SetLandRemEnhancedExpenditureAdjSchA(v++);
    a.SetRAndDPostLegislation(v++);
    a.SetVaccineResearchPostLegislation(v++);
}

// The 37 figures a total adds up, company size left out.
std::vector<double> Summed(const CCapitalAllowances& a) {
    const CapitalAllowancesFigures& f = a.Figures();
    const auto* d = reinterpret_cast<const double*>(&f);
    return std::vector<double>(d + 1, d + sizeof(CapitalAllowancesFigures) / sizeof(double));
}

TEST(EnhancedExpenditureTotal, EveryFigureButTheSizeIsAddedUp) {
    CCapitalAllowances a(kNoClient, 0, 1), b(kNoClient, 0, 1), total(kNoClient, 0, 1);
    FillAll(a, 1);
    FillAll(b, 1000);
    FillAll(total, 555);  // what the working copy held before is not part of the total
    total.SetCompanySize(kCompanySizeSmall);
    ASSERT_EQ(Summed(a).size(), 37u);

    total.ResetFigures();
    total.SetCompanySize(kCompanySizeLarge);
    AddTradeFigures(total, a);
    AddTradeFigures(total, b);
    const std::vector<double> x = Summed(a), y = Summed(b), sum = Summed(total);
    for (std::size_t i = 0; i < sum.size(); ++i) EXPECT_DOUBLE_EQ(sum[i], x[i] + y[i]) << "figure " << i + 1;
    EXPECT_EQ(total.GetCompanySize(), kCompanySizeLarge);
}

TEST(EnhancedExpenditureTotal, WithoutTradesTheWorkingCopyIsLeftAsItIs) {
    const EnhancedExpenditureTrades none;
    CCapitalAllowances working(kNoClient, 0, 1);
    FillAll(working, 3);
    const std::vector<double> before = Summed(working);
    none.SumTradesIntoTotal(working, kCompanySizeMedium);
    EXPECT_EQ(Summed(working), before);
    EXPECT_EQ(working.GetCompanySize(), 0);
    // The object in view without trades is the working copy.
    const counted_ptr<CCapitalAllowances> copy = working.Clone();
    EXPECT_EQ(none.InView(copy), copy);
    EXPECT_TRUE(none.SaveTrades());
}

TEST(EnhancedExpenditureTotal, ATradeIsStoredWithEveryFigureItHolds) {
    CCapitalAllowances trade(kNoClient, 0, 1, 4);
    FillAll(trade, 10);
    const counted_ptr<CCapitalAllowances> stored = CloneForTrade(trade, 4);
    EXPECT_EQ(stored->GetTradeId(), 4u);
    EXPECT_EQ(Summed(*stored), Summed(trade));
}

}  // namespace
