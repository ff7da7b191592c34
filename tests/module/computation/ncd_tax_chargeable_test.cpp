#include <gtest/gtest.h>

#include "records/client/Brokers.h"
#include "computation/CorporationTaxComputation.h"
#include "computation_fixture.h"
#include "ncd/NCDAccountPeriod.h"
#include "ncd/NCDFinancialYearData.h"

namespace {

TEST(NCDFinancialYearData, TheDistributedPartPaysTheNCDRateAndTheRestTheUnderlyingRate) {
    const CNCDFinancialYearData y(2005, 8000, 5000, 19, 10);
    EXPECT_DOUBLE_EQ(y.GetTaxAtNCDRate(), 950);
    EXPECT_DOUBLE_EQ(y.GetTaxAtUnderlyingRate(), 300);
    EXPECT_DOUBLE_EQ(y.GetTax(), 800);
    // Distributions above the profits leave nothing at the underlying rate; a loss pays nothing.
    EXPECT_DOUBLE_EQ(CNCDFinancialYearData(2005, 4000, 6000, 19, 10).GetTaxAtUnderlyingRate(), 0);
    EXPECT_DOUBLE_EQ(CNCDFinancialYearData(2005, -4000, 0, 19, 10).GetTax(), 0);
    double tax = -1, ncdTax = -1;
    EXPECT_FALSE(IsNCDTaxHigher(nullptr, &tax, &ncdTax));
    EXPECT_DOUBLE_EQ(tax, 0);
    EXPECT_DOUBLE_EQ(ncdTax, 0);
}

class NCDTaxChargeable : public ComputationFixture {
protected:
    void TearDown() override {
        CNCDBroker::Instance().Reset(nullptr);
        ComputationFixture::TearDown();
    }
    // One CTAP of a year in financial year `fy`, with profits taxed at `rate` in its one slice and `distributions`
    // to non-corporate shareholders kept by the NCD module.
    void Load(int fy, double profits, double rate, double distributions) {
        LoadComputationClient(Day(fy, 4, 1), Day(fy + 1, 3, 31), {1.0});
        ctap_datastruct* r = Result(1);
        ASSERT_NE(r->fy_slices, nullptr);
        r->fy1_year = std::uint16_t(fy);
        r->fy1_days = 365;
        r->fy_slices[0].days = 365;
        r->fy_slices[0].profits = profits;
        r->fy_slices[0].rate = rate;
        CT600Struct* ret = GetCT600StructForCTAP(6);
        ret->deductions_and_reliefs.profits = profits;
        ASSERT_EQ(CreateNCDDataFile(false), kBsOk);
        ASSERT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, distributions), kBsOk);
        CNCDAccountPeriod* period = CNCDBroker::Instance().Reset(&g_CTaxCurrency);
        ASSERT_NE(period, nullptr);
        MapNCDToAllCTAPs(period);
    }
};

TEST_F(NCDTaxChargeable, InFinancialYear2005TheDistributedPartPaysTheNCDRate) {
    // Profits within the starting-rate band (0%), of which 5,000 distributed: 5,000 at 19%.
    Load(2005, 8000, 0, 5000);
    ASSERT_EQ(GetCT600StructForCTAP(6)->non_corporate_distributions.ncd_applies, 1);
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 950);
    // The underlying rate pays the rest.
    Result(1)->fy_slices[0].rate = 10;
    CNCDBroker::Instance().Reset(&g_CTaxCurrency);
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 950 + 300);
}

TEST_F(NCDTaxChargeable, WithoutDistributionsTheSlicesAreTaxed) {
    Load(2005, 8000, 0, 0);
    EXPECT_EQ(GetCT600StructForCTAP(6)->non_corporate_distributions.ncd_applies, 0);
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 0);
}

TEST_F(NCDTaxChargeable, AfterFinancialYear2005TheYearsOwnTaxIsCharged) {
    Load(2006, 8000, 19, 5000);
    // The NCD rate no longer applies; a record still marked under the rules is charged the year's own tax.
    GetCT600StructForCTAP(6)->non_corporate_distributions.ncd_applies = 1;
    EXPECT_DOUBLE_EQ(GetCorporationTaxChargeable(&g_CTaxCurrency, 1), 1520);
}

TEST_F(NCDTaxChargeable, PeriodsAndMarginalReliefOfTheNCDData) {
    Load(2005, 40000, 19, 5000);
    // Relief of 19/400 x (50,000 - 40,000) = 475 in the starting-rate band leaves the underlying rate below the NCD
    // rate, so the rules apply.
    Result(1)->marginal_relief = 475;
    MapNCDToAllCTAPs(CNCDBroker::Instance().Reset(&g_CTaxCurrency));
    CNCDAccountPeriod* period = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    ASSERT_EQ(GetCT600StructForCTAP(6)->non_corporate_distributions.ncd_applies, 1);
    g_CurrentCTAPCode = 6;
    EXPECT_EQ(GetNumberOfPeriods(period), 1);
    kq::ClearErrors();
    EXPECT_EQ(GetNumberOfPeriods(nullptr), 0);
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_EQ(kq::Errors()[0].sub_code, 373);

    // Profits in the marginal band: under the NCD rules at a rate at or above the underlying rate, no relief.
    FinancialYearSlice& s = Result(1)->fy_slices[0];
    s.lower_limit = 300000;
    s.upper_limit = 1500000;
    s.starting_lower_limit = 10000;
    s.starting_upper_limit = 50000;
    const CNCDCTAPData* data = period->GetCTAPData(1);
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(DoesCTAPMarginalReliefApply(1, &s, data));
    GetCT600StructForCTAP(6)->non_corporate_distributions.ncd_applies = 0;
    EXPECT_TRUE(DoesCTAPMarginalReliefApply(1, &s, data));
    kq::ClearErrors();
    EXPECT_FALSE(DoesCTAPMarginalReliefApply(1, nullptr, data));
    EXPECT_EQ(kq::Errors().size(), 1u);
}

}  // namespace
