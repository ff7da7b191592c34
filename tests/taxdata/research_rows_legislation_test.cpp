// Which rows of a CTAP's enhanced expenditure the legislation gives by the CTAP's start and the company's size:
// vaccine research relief and a large company's sub-contracted research.
#include <gtest/gtest.h>

#include "taxdata/LegislationDates.h"
#include "taxdata/LegislationValues.h"

using taxdata::DayNumber;

namespace {

// Company size codes as DoesVaccineResearchApply takes them; 0 means that no size is stored.
constexpr int kSmall = 35, kMedium = 36, kLarge = 37;

TEST(EnhancedExpenditureRowsLegislation, VaccineResearchEndsBySizeOnTheCTAPsStart) {
    // Small and medium companies lose the relief for a CTAP starting on or after 1 April 2012,
    // large ones from 1 April 2017. With no size stored, a start of 1 January 2016 gives false
    // where a large company would still get true. A start of 0 also gives false: it counts as no
    // date, not as a very early one.
    const struct {
        std::int32_t start;
        int size;
        bool applies;
    } cases[] = {
        {DayNumber(2011, 4, 1), kSmall, true},   {DayNumber(2012, 3, 31), kSmall, true},
        {DayNumber(2012, 3, 31), kMedium, true}, {DayNumber(2012, 4, 1), kSmall, false},
        {DayNumber(2012, 4, 1), kMedium, false}, {DayNumber(2012, 4, 1), kLarge, true},
        {DayNumber(2017, 3, 31), kLarge, true},  {DayNumber(2017, 4, 1), kLarge, false},
        {DayNumber(2023, 4, 1), kLarge, false},  {DayNumber(2016, 1, 1), 0, false},  // no size stored: as an SME
        {0, kLarge, false},                      {0, kSmall, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBusinessTaxLegislation::DoesVaccineResearchApply(c.start, c.size), c.applies)
            << c.start << " size " << c.size;
    // Ids 171 and 172 hold the two end dates that the cases above step across.
    EXPECT_EQ(CBusinessTaxLegislationDates::GetDate(171), DayNumber(2012, 4, 1));
    EXPECT_EQ(CBusinessTaxLegislationDates::GetDate(172), DayNumber(2017, 4, 1));
}

TEST(EnhancedExpenditureRowsLegislation, ALargeCompanysSubcontractedResearchEndsWithIts2008Change) {
    EXPECT_TRUE(CBusinessTaxLegislation::DoesSubContractedResearchApply(DayNumber(2007, 4, 1)));
    EXPECT_TRUE(CBusinessTaxLegislation::DoesSubContractedResearchApply(DayNumber(2008, 3, 31)));
    EXPECT_FALSE(CBusinessTaxLegislation::DoesSubContractedResearchApply(DayNumber(2008, 4, 1)));
    EXPECT_FALSE(CBusinessTaxLegislation::DoesSubContractedResearchApply(DayNumber(2019, 4, 1)));
    // As a plain number 0 lies before the 2008 change, so a comparison of dates alone would
    // wrongly give true here.
    EXPECT_FALSE(CBusinessTaxLegislation::DoesSubContractedResearchApply(0));
}

TEST(EnhancedExpenditureRowsLegislation, TheFirstYearTaxCreditLimitIsMoneyEleven) {
    EXPECT_TRUE(CBusinessTaxLegislationValues::HasValue(11));
    EXPECT_DOUBLE_EQ(CBusinessTaxLegislationValues::GetValue(11), 250000.0);
}

}  // namespace
