// The capital allowances object per trade: a company record of the older layout reads as trade 0 and keeps its
// bytes when trades are stored beside it; moving an object to a trade, clearing a business total, the sectors'
// figures by name.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../base/base_test_folder.h"
#include "busobjects/CapitalAllowances.h"

namespace {

const PMCO_INT_REF kClient{kClientKindCompany, 42};

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

class CapitalAllowancesTradesTest : public DataFolderTest {
protected:
    // Every figure of the company record, each different: 1 to 34, and the company size 36 (medium).
    static CapitalAllowancesFigures CompanyFigures() {
        CapitalAllowancesFigures f;
        f.CompanySize = kCompanySizeMedium;
        double v = 1;
        for (int i = 0; i < kEnhancedSectorCount; ++i) {
            f.EnhancedExpenditureCT600[i] = v++;
            f.EnhancedExpenditureAdjDI[i] = v++;
        }
        for (double* d : {&f.LandRemEnhancedExpenditureCT600, &f.LandRemEnhancedExpenditureAdjDI,
                          &f.LandRemEnhancedExpenditureAdjSchA, &f.RAndDAndFilmsTotal, &f.RAndD,
                          &f.SubconResearchExpenditure, &f.VaccineResearch, &f.RAndDEnhancedExpenditureAdjDI,
                          &f.SubconResearchExpenditureAdjDI, &f.VaccineResearchDeductionAdjDI})
            *d = v++;
        return f;
    }
    static void ExpectSame(const CapitalAllowancesFigures& a, const CapitalAllowancesFigures& b) {
        const auto* x = reinterpret_cast<const double*>(&a);
        const auto* y = reinterpret_cast<const double*>(&b);
        for (std::size_t i = 0; i < sizeof(CapitalAllowancesFigures) / sizeof(double); ++i)
            EXPECT_DOUBLE_EQ(x[i], y[i]) << "figure " << i;
    }
};

TEST_F(CapitalAllowancesTradesTest, AnOlderCompanyRecordReadsAsTradeZeroAndKeepsItsBytesBesideTrades) {
    // Only bocapall.kql, as a folder written before trades and the parts from the legislation date were kept.
    const CapitalAllowancesFigures company = CompanyFigures();
    ASSERT_TRUE(CCapitalAllowances::Store(kClient, 7, 1, company));
    const std::filesystem::path file = folder_ / kCapitalAllowancesFile;
    const std::string before = Bytes(file);
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / kCapitalAllowancesTradeFile));

    const counted_ptr<CCapitalAllowances> read = busobjects::GetCapitalAllowances(kClient, 7, 1, 0);
    EXPECT_TRUE(read->IsPopulated());
    EXPECT_EQ(read->GetTradeId(), 0u);
    ExpectSame(read->Figures(), company);
    EXPECT_DOUBLE_EQ(read->GetPermanentMuseumEnhancedExpenditureAdjDI(), 24);
    EXPECT_DOUBLE_EQ(read->GetVaccineResearchDeductionAdjDI(), 34);

    // A trade stored beside it goes to its own file; the company record keeps every byte.
    const counted_ptr<CCapitalAllowances> trade = read->Clone();
    trade->SetMultipleTradeID(3);
    EXPECT_FALSE(trade->EnsurePopulated(true));  // trade 3 has nothing stored: zeros
    EXPECT_DOUBLE_EQ(trade->GetFilmsEnhancedExpenditureCT600(), 0);
    trade->SetDramaEnhancedExpenditureCT600(700);
    ASSERT_TRUE(trade->EnsurePersisted());
    EXPECT_EQ(Bytes(file), before);
    ExpectSame(busobjects::GetCapitalAllowances(kClient, 7, 1, 0)->Figures(), company);
    EXPECT_DOUBLE_EQ(busobjects::GetCapitalAllowances(kClient, 7, 1, 3)->GetDramaEnhancedExpenditureCT600(), 700);
    // A trade id of 0 or below is the company's.
    const counted_ptr<CCapitalAllowances> back = trade->Clone();
    back->SetMultipleTradeID(-1);
    ASSERT_TRUE(back->EnsurePopulated(true));
    ExpectSame(back->Figures(), company);
}

TEST_F(CapitalAllowancesTradesTest, ClearingForATotalKeepsTheSizeAndTheObjectRead) {
    ASSERT_TRUE(CCapitalAllowances::Store(kClient, 7, 1, CompanyFigures()));
    CCapitalAllowances total(kClient, 7, 1);
    total.SetRAndDPostLegislation(5);
    total.SetSubConResExpPost2008Legislation(6);
    total.SetVaccineResearchPostLegislation(7);
    total.ResetFigures();
    CapitalAllowancesFigures zero;
    zero.CompanySize = kCompanySizeMedium;
    ExpectSame(total.Figures(), zero);
    // Still read: asking again does not bring the stored figures back over the total.
    EXPECT_TRUE(total.EnsurePopulated(true));
    ExpectSame(total.Figures(), zero);
}

TEST_F(CapitalAllowancesTradesTest, TheSectorsByNameAreTheSectorsInTheirOrder) {
    CCapitalAllowances a(kClient, 7, 1);
    a.SetFilmsEnhancedExpenditureCT600(1);
    a.SetTelevisionEnhancedExpenditureAdjDI(2);
    a.SetTheatreTourProdEnhancedExpenditureCT600(3);
    a.SetTouringMuseumEnhancedExpenditureAdjDI(4);
    a.SetPermanentMuseumEnhancedExpenditureCT600(5);
    EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureCT600(EnhancedSector::Films), 1);
    EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureAdjDI(EnhancedSector::Television), 2);
    EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureCT600(EnhancedSector::TheatreTourProd), 3);
    EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureAdjDI(EnhancedSector::TouringMuseum), 4);
    EXPECT_DOUBLE_EQ(a.GetEnhancedExpenditureCT600(EnhancedSector::PermanentMuseum), 5);
    EXPECT_DOUBLE_EQ(a.GetChildrensProgrammingEnhancedExpenditureCT600(), 0);
}

}  // namespace
