// The non-corporate distribution rules by the CTAP's dates: the NCD rate applies to distributions of the financial
// years 2004 and 2005, that is from 1 April 2004 to 31 March 2006 with both days included. A CTAP that ends on 31
// March 2006 lies wholly in those years; one across either date has only its share inside them charged.
#include <gtest/gtest.h>

#include "records/client/Brokers.h"
#include "computation_fixture.h"
#include "ncd/NCDAccountPeriod.h"
#include "ncd/NCDFinancialYearData.h"
#include "taxdata/LegislationDates.h"

namespace {

class NCDDates : public ComputationFixture {
protected:
    void TearDown() override {
        CNCDBroker::Instance().Reset(nullptr);
        ComputationFixture::TearDown();
    }
    // One CTAP from `start` to `end` with profits of 8,000 (5,000 distributed) split over its financial years by
    // days; each year's slice taxed at `rate` (the underlying rate).
    bool Higher(long start, long end, int fy1, int fy2, double rate, double* tax, double* ncdTax) {
        LoadComputationClient(start, end, {1.0});
        ctap_datastruct* r = Result(1);
        EXPECT_NE(r->fy_slices, nullptr);
        const long fy2Start = Day(fy1 + 1, 4, 1);
        const int days = static_cast<int>(end - start + 1);
        const int days1 = fy2 != 0 && fy2Start <= end ? static_cast<int>(fy2Start - start) : days;
        r->fy1_year = std::uint16_t(fy1);
        r->fy2_year = std::uint16_t(fy2);
        r->fy1_days = days1;
        r->fy2_days = days - days1;
        r->fy_slices[0].days = days1;
        r->fy_slices[0].profits = 8000.0 * days1 / days;
        r->fy_slices[0].rate = rate;
        r->fy_slices[1].days = days - days1;
        r->fy_slices[1].profits = 8000.0 - r->fy_slices[0].profits;
        r->fy_slices[1].rate = rate;
        GetCT600StructForCTAP(6)->deductions_and_reliefs.profits = 8000;
        EXPECT_EQ(CreateNCDDataFile(false), kBsOk);
        EXPECT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 5000), kBsOk);
        CNCDAccountPeriod* period = CNCDBroker::Instance().Reset(&g_CTaxCurrency);
        EXPECT_NE(period, nullptr);
        MapNCDToAllCTAPs(period);
        return IsNCDTaxHigher(period != nullptr ? period->GetCTAPData(1) : nullptr, tax, ncdTax);
    }
};

TEST_F(NCDDates, ACTAPInsideTheNCDYearsIncludingOneEndingOn31March2006PaysTheNCDRate) {
    struct Case {
        int fy;
        const char* what;
    } cases[] = {{2004, "starts on 1 April 2004"}, {2005, "ends on 31 March 2006"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double tax = -1, ncdTax = -1;
        EXPECT_TRUE(Higher(Day(c.fy, 4, 1), Day(c.fy + 1, 3, 31), c.fy, 0, 0, &tax, &ncdTax));
        EXPECT_DOUBLE_EQ(tax, 0);
        EXPECT_DOUBLE_EQ(ncdTax, 950);  // 5,000 at 19%
        TearDown();
        SetUp();
    }
}

TEST_F(NCDDates, ACTAPOutsideTheNCDYearsIsNotCharged) {
    double tax = -1, ncdTax = -1;
    EXPECT_FALSE(Higher(Day(2006, 4, 1), Day(2007, 3, 31), 2006, 0, 0, &tax, &ncdTax));  // starts after the end
    EXPECT_DOUBLE_EQ(ncdTax, 0);
    TearDown();
    SetUp();
    EXPECT_FALSE(Higher(Day(2003, 4, 1), Day(2004, 3, 31), 2003, 0, 0, &tax, &ncdTax));  // ends before the start
}

TEST_F(NCDDates, ACTAPAcrossAnEndOfTheNCDYearsIsChargedOnItsDaysInside) {
    double tax = -1, ncdTax = -1;
    // 1 October 2005 to 30 September 2006: 182 of its 365 days (to 31 March 2006, included) are inside.
    EXPECT_TRUE(Higher(Day(2005, 10, 1), Day(2006, 9, 30), 2005, 2006, 0, &tax, &ncdTax));
    EXPECT_NEAR(ncdTax, 5000.0 * 182 / 365 * 0.19, 1e-6);
    TearDown();
    SetUp();
    // 1 January 2004 to 31 December 2004: 275 of its 366 days (from 1 April 2004) are inside.
    EXPECT_TRUE(Higher(Day(2004, 1, 1), Day(2004, 12, 31), 2003, 2004, 0, &tax, &ncdTax));
    EXPECT_NEAR(ncdTax, 5000.0 * 275 / 366 * 0.19, 1e-6);
}

TEST_F(NCDDates, AnUnderlyingRateAtTheNCDRateLeavesTheOrdinaryTax) {
    double tax = -1, ncdTax = -1;
    EXPECT_FALSE(Higher(Day(2005, 4, 1), Day(2006, 3, 31), 2005, 0, 19, &tax, &ncdTax));
    EXPECT_DOUBLE_EQ(tax, 1520);
    EXPECT_DOUBLE_EQ(ncdTax, 1520);
}

}  // namespace
