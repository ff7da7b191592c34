#include <gtest/gtest.h>

#include <memory>

#include "../../base/base_test_folder.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/Reconciliation.h"
#include "computation/ReconciliationMultipleTradeTotalsCalculation.h"
#include "taxdata/daynumber.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

const PMCO_INT_REF kClient{kClientKindCompany, 42};
constexpr std::uint32_t kPeriod = 9;

fpw_DATE_VALUE Date(int y, int m, int d) {
    fpw_DATE_VALUE v{};
    v.SetDay(taxdata::DayNumber(y, m, d));
    return v;
}

class ReconciliationTotalsTest : public DataFolderTest {
protected:
    // The company's own reconciliation with figures in every summed place and every payable rate.
    std::shared_ptr<CReconciliation> Total() {
        ReconciliationFigures f;
        f.RAndDAndVaccTaxCredit = 5;
        f.TaxAdjustment = 5;
        f.TaxOutstand = 77;  // not a total: kept
        for (int s = 0; s < kCreativeSectorCount; ++s) {
            f.CreativeTaxCredit[s] = 5;
            f.CreativePayableCreditRate[s] = 0.2;
        }
        f.CapAllowTaxCredit = 5;
        EXPECT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, f));
        return busobjects::GetReconciliation(kClient, kPeriod, 1, 0, 0, 0);
    }
    void Calculate(const std::shared_ptr<CReconciliation>& total) {
        ReconciliationMultipleTradeTotalsCalculation().CalculateTotals(kClient, kPeriod, CTAPNo_1, Date(2023, 4, 1),
                                                                       Date(2024, 3, 31), total);
    }
};

TEST_F(ReconciliationTotalsTest, ASingleTradeClientKeepsItsFigures) {
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(1, "Only trade", 0, 0)));
    const auto total = Total();
    Calculate(total);
    EXPECT_DOUBLE_EQ(total->GetFilmTaxCredit(), 5);
    EXPECT_DOUBLE_EQ(total->GetFilmPayableCreditRate(), 0.2);
    Calculate(nullptr);  // nothing to fill
}

TEST_F(ReconciliationTotalsTest, TheTradesFiguresAreSummedAndThePayableRatesCleared) {
    // The second trade ended before the CTAP: it still counts.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(1, "Films", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(
        kClient, CMultipleTrade(2, "Old trade", 0, taxdata::DayNumber(2020, 12, 31))));
    ReconciliationFigures a, b;
    a.CreativeTaxCredit[int(CreativeSector::Film)] = 1000;
    b.CreativeTaxCredit[int(CreativeSector::Film)] = 2500;
    a.CreativeTaxCredit[int(CreativeSector::PermanentMuseum)] = 40;
    b.CreativeTaxCredit[int(CreativeSector::PermanentMuseum)] = 2;
    a.CreativePayableCreditRate[int(CreativeSector::Film)] = 0.25;
    a.RAndDAndVaccTaxCreditPostLegislation = 300;
    b.SchDITaxCredit = 16;
    b.TotalSchedules = 70;
    b.CapAllowTaxCredit = 9;
    a.TaxOutstand = 1;
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, a, 1));
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, b, 2));
    // Another CTAP's trade figures do not count.
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 2, a, 1));

    const auto total = Total();
    Calculate(total);
    EXPECT_DOUBLE_EQ(total->GetFilmTaxCredit(), 3500);
    EXPECT_DOUBLE_EQ(total->GetTaxCredit(CreativeSector::PermanentMuseum), 42);
    EXPECT_DOUBLE_EQ(total->GetTaxCredit(CreativeSector::Drama), 0);
    EXPECT_DOUBLE_EQ(total->GetRAndDAndVaccTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(total->GetRAndDAndVaccTaxCreditPostLegislation(), 300);
    EXPECT_DOUBLE_EQ(total->GetTaxAdjustment(), 0);
    EXPECT_DOUBLE_EQ(total->GetSchDITaxCredit(), 16);
    EXPECT_DOUBLE_EQ(total->GetTotalSchedules(), 70);
    EXPECT_DOUBLE_EQ(total->GetCapAllowTaxCredit(), 9);
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        SCOPED_TRACE(s);
        EXPECT_DOUBLE_EQ(total->GetPayableCreditRate(CreativeSector(s)), 0);
    }
    // Figures that are not totals stay the company's own.
    EXPECT_DOUBLE_EQ(total->GetTaxOutstand(), 77);
}

// A trade's theatre credit stored at a rate the law has changed since (20%, where the law gives 2023-24 45%): the
// totals take the law's rate, as the company's figures read do, whether the totals were stored before the change or
// after. Theatre trade: 45,000 at 45% = 100,000 of loss surrendered (225,000 at the stored 20%); film trade: 25,000
// at its chosen 25% = 100,000. The totals: 200,000, the credits 45,000 and 25,000.
TEST_F(ReconciliationTotalsTest, ATradesCreditAtAnOldRateIsTotalledAtTheLawsRate) {
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(1, "Theatre", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(2, "Films", 0, 0)));
    ReconciliationFigures theatre, film;
    theatre.CreativeTaxCredit[int(CreativeSector::TheatreMainRate)] = 45000;
    theatre.CreativePayableCreditRate[int(CreativeSector::TheatreMainRate)] = 20;
    theatre.TaxAdjustment = 225000;
    film.CreativeTaxCredit[int(CreativeSector::Film)] = 25000;
    film.CreativePayableCreditRate[int(CreativeSector::Film)] = 25;
    film.TaxAdjustment = 100000;
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, theatre, 1));
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, film, 2));

    const auto total = Total();
    Calculate(total);
    EXPECT_DOUBLE_EQ(total->GetTaxCredit(CreativeSector::TheatreMainRate), 45000);
    EXPECT_DOUBLE_EQ(total->GetFilmTaxCredit(), 25000);
    EXPECT_NEAR(total->GetTaxAdjustment(), 200000, 0.005);
    // The stored trade is not changed by totalling it.
    EXPECT_DOUBLE_EQ(busobjects::GetReconciliation(kClient, kPeriod, 1, 0, 0, 1)->GetTaxAdjustment(), 225000);

    // The company's figures read: totals stored at the old rate (325,000) or at the law's (200,000) alike.
    for (const double stored : {325000.0, 200000.0}) {
        SCOPED_TRACE(stored);
        ReconciliationFigures f = total->Figures();
        f.TaxAdjustment = stored;
        ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, f));
        const auto read = busobjects::GetReconciliation(kClient, kPeriod, 1, 0, 0, 0);
        read->TakeLawsCreditRates(taxdata::DayNumber(2023, 4, 1), taxdata::DayNumber(2024, 3, 31));
        EXPECT_NEAR(read->GetTaxAdjustment(), 200000, 0.005);
    }
    // With every trade at the law's rate the company's figures are left as stored.
    theatre.CreativePayableCreditRate[int(CreativeSector::TheatreMainRate)] = 45;
    theatre.TaxAdjustment = 100000;
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, theatre, 1));
    ReconciliationFigures own = total->Figures();
    own.TaxAdjustment = 12345;
    ASSERT_TRUE(CReconciliation::Store(kClient, kPeriod, 1, own));
    const auto kept = busobjects::GetReconciliation(kClient, kPeriod, 1, 0, 0, 0);
    kept->TakeLawsCreditRates(taxdata::DayNumber(2023, 4, 1), taxdata::DayNumber(2024, 3, 31));
    EXPECT_DOUBLE_EQ(kept->GetTaxAdjustment(), 12345);
}

}  // namespace
