// Boxes 660, 675 and 680 of the return record from the CTAP's capital allowances: the parts of a CTAP split by the
// R&D legislation date (kept beside the figures before it) are added for a CTAP running across the date, and only
// then; the sub-contracted part from the 2008 change only for a CTAP across that change.
#include <gtest/gtest.h>

#include "busobjects/CapitalAllowances.h"
#include "computation/UpdateCT600Values.h"
#include "computation_fixture.h"

namespace {

class EnhancedExpenditurePartsReturnTest : public ComputationFixture {
protected:
    void Load(long start, long end) {
        LoadComputationClient(start, end, {1.0});
        CT600Struct* r = GetCT600StructForCTAP(6);
        ASSERT_NE(r, nullptr);
        r->company_information.ctap_start.SetDay(std::int32_t(start));
        r->company_information.ctap_end.SetDay(std::int32_t(end));
    }
};

struct PartsCase {
    const char* name;
    long start, end;
    std::int16_t size;
    double rAndD, subcon, vaccine;  // boxes 660, 675, 680
};

void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

class EnhancedExpenditurePartsTest : public EnhancedExpenditurePartsReturnTest,
                                     public ::testing::WithParamInterface<PartsCase> {};

// Before the date: R&D 1,000, sub-contracted 100, vaccine 10; from it: 2,000, 200 and 20.
TEST_P(EnhancedExpenditurePartsTest, TheReturnShowsTheAmountsOfTheCTAPsDates) {
    const PartsCase& c = GetParam();
    Load(c.start, c.end);
    CapitalAllowancesFigures f;
    f.CompanySize = c.size;
    f.RAndD = 1000;
    f.SubconResearchExpenditure = 100;
    f.VaccineResearch = 10;
    ASSERT_TRUE(CCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
    // The parts from the date go to their own record beside the figures.
    CCapitalAllowances parts(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1);
    parts.SetRAndDPostLegislation(2000);
    parts.SetSubConResExpPost2008Legislation(200);
    parts.SetVaccineResearchPostLegislation(20);
    ASSERT_TRUE(parts.EnsurePersisted());
    const auto stored = busobjects::GetCapitalAllowances(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1);
    ASSERT_DOUBLE_EQ(stored->GetRAndDPostLegislation(), 2000) << "read back from its own record";
    UpdateCT600Values().UpdateCT600CapAllowancesFromBusinessObject(6, stored);
    const CT600EnhancedExpenditure& e = GetCT600StructForCTAP(6)->enhanced_expenditure;
    EXPECT_DOUBLE_EQ(e.RAndD, c.rAndD);
    EXPECT_DOUBLE_EQ(e.SubconResearchExpenditure, c.subcon);
    EXPECT_DOUBLE_EQ(e.VaccineResearch, c.vaccine);
    // The figures before the date are the object's own, whatever the CTAP.
    EXPECT_DOUBLE_EQ(stored->GetRAndDEnhancedExpenditureCT600(), 1000);
    EXPECT_DOUBLE_EQ(stored->GetSubconResearchExpenditureCT600(), 100);
    EXPECT_DOUBLE_EQ(stored->GetVaccineResearchDeductionCT600(), 10);
}

const PartsCase kPartsCases[] = {
    // An SME across 1 August 2008 (its 2008 change): every amount in two parts.
    {"SMEAcrossIts2008Change", Day(2008, 4, 1), Day(2009, 3, 31), kCompanySizeSmall, 3000, 300, 30},
    // An SME across 1 April 2011: R&D and vaccine in two parts; sub-contracted research is wholly after 2008.
    {"SMEAcrossApril2011", Day(2010, 10, 1), Day(2011, 9, 30), kCompanySizeMedium, 3000, 100, 30},
    {"SMEAcrossApril2023", Day(2023, 1, 1), Day(2023, 12, 31), kCompanySizeSmall, 3000, 100, 30},
    // A CTAP starting on the day of a change does not run across it; one ending the day before neither.
    {"SMEFromApril2012", Day(2012, 4, 1), Day(2013, 3, 31), kCompanySizeSmall, 1000, 100, 10},
    {"SMEToMarch2012", Day(2011, 4, 1), Day(2012, 3, 31), kCompanySizeSmall, 1000, 100, 10},
    {"SMEWhollyBefore2008", Day(2007, 4, 1), Day(2008, 3, 31), kCompanySizeSmall, 1000, 100, 10},
    // A large company splits only at its own 2008 change (1 April 2008).
    {"LargeAcross1April2008", Day(2007, 10, 1), Day(2008, 9, 30), kCompanySizeLarge, 3000, 300, 30},
    {"LargeAcrossApril2011", Day(2010, 10, 1), Day(2011, 9, 30), kCompanySizeLarge, 1000, 100, 10},
    {"LargeAcross1August2008", Day(2008, 4, 1), Day(2009, 3, 31), kCompanySizeLarge, 1000, 100, 10},
};

INSTANTIATE_TEST_SUITE_P(AroundTheDates, EnhancedExpenditurePartsTest, ::testing::ValuesIn(kPartsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EnhancedExpenditurePartsReturnTest, FiguresStoredWithoutPartsReadAsTheWholeAmount) {
    // Figures kept before the parts were: no record of parts, so each CTAP shows what its figures say.
    Load(Day(2010, 10, 1), Day(2011, 9, 30));
    CapitalAllowancesFigures f;
    f.CompanySize = kCompanySizeSmall;
    f.RAndD = 4000;
    f.SubconResearchExpenditure = 400;
    f.VaccineResearch = 40;
    ASSERT_TRUE(CCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
    UpdateCT600Values().UpdateCT600CapAllowancesFromBusinessObject(
        6, busobjects::GetCapitalAllowances(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1));
    const CT600EnhancedExpenditure& e = GetCT600StructForCTAP(6)->enhanced_expenditure;
    EXPECT_DOUBLE_EQ(e.RAndD, 4000);
    EXPECT_DOUBLE_EQ(e.SubconResearchExpenditure, 400);
    EXPECT_DOUBLE_EQ(e.VaccineResearch, 40);
}

}  // namespace
