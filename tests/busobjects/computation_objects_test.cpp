/*
 * Checks the tax rate calculation and the objects that hold a computation's stored figures. The
 * rate tests need no data, while the others run on a data folder: a static Store, or a setter for
 * exchange rates, writes a record under client, 7 and CTAP, and a separately obtained object reads
 * it back. Figures differ from one another so that a value landing in the wrong place shows. The
 * tests also pin down what an object answers with no record, when it reads again, and where one
 * object takes a figure from another.
 */
#include <gtest/gtest.h>

#include "../base/base_test_folder.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/CTRatesCalculation.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/daynumber.h"

namespace {

long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

const PMCO_INT_REF kClient{kClientKindCompany, 42};
// Differs from kClient in its number alone, so a lookup that ignored the number would find the
// other client's record.
const PMCO_INT_REF kOtherClient{kClientKindCompany, 43};

// Both dates are day numbers and both days count, so start equal to end is a period of one day.
// The rate is a fraction, 0.19 and not 19.
struct RateCase {
    long start, end;
    double rate;
};

TEST(CTRatesCalculation, GivesTheMainRateAsAFractionWeightedByDays) {
    // January to March 2023 is 31 + 28 + 31 = 90 days at 19%, and the remaining 275 are at 25%:
    // (1,710 + 6,875) / 365 = 23.5205..., or about 0.2352 once divided by 100.
    const double straddle2023 = (90 * 19.0 + 275 * 25.0) / 365 / 100;  // 1 Jan - 31 Dec 2023
    const RateCase cases[] = {
        {Day(2022, 4, 1), Day(2023, 3, 31), 0.19},
        {Day(2023, 4, 1), Day(2024, 3, 31), 0.25},
        {Day(2023, 1, 1), Day(2023, 12, 31), straddle2023},
        // a single day, and a period over a row split inside one financial year
        {Day(2023, 3, 31), Day(2023, 3, 31), 0.19},
        {Day(2008, 4, 1), Day(2009, 3, 31), 0.28},
        // no rate before the first row, none for an empty period
        {Day(1992, 1, 1), Day(1992, 12, 31), 0.0},
        {Day(2023, 5, 1), Day(2023, 4, 30), 0.0},
        {0, 0, 0.0},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        EXPECT_NEAR(CTRatesCalculation().CalculateCTRateForPeriod(c.start, c.end), c.rate, 1e-12);
    }
    // The notional tax on a credit of 10,000 for a 2022 period.
    EXPECT_NEAR(10000 * busobjects::GetCTRateCalculation().CalculateCTRateForPeriod(Day(2022, 4, 1), Day(2023, 3, 31)),
                1900, 1e-9);
}

// The tests reuse the same client, 7 and CTAP, and one of them expects to find nothing stored, so
// they rely on the fixture giving each an empty data folder.
class ComputationObjectsTest : public DataFolderTest {};

// A missing record is not an error: the getters still hand back an object that can be used, and
// its figures read as zero or an empty note.
TEST_F(ComputationObjectsTest, WithoutDataTheObjectsAnswerNothing) {
    const auto rec = busobjects::GetReconciliation(kClient, 7, 1, Day(2023, 1, 1), Day(2023, 12, 31), 0);
    EXPECT_FALSE(rec->IsPopulated());
    EXPECT_DOUBLE_EQ(rec->GetTaxOutstand(), 0);
    // The argument is added to the stored figure, so with nothing stored 250 comes back as 250;
    // with 2 stored, 500 would give 502.
    EXPECT_DOUBLE_EQ(rec->GetResearchDevTaxCredit(250), 250);
    const auto ca = busobjects::GetCapitalAllowances(kClient, 7, 1);
    EXPECT_FALSE(ca->IsPopulated());
    EXPECT_EQ(ca->GetCompanySize(), 0);
    const auto atl = busobjects::GetAboveTheLine(kClient, 7, 1, 0);
    EXPECT_FALSE(atl->EnsurePopulated(false));
    EXPECT_DOUBLE_EQ(atl->GetCalculatedTaxCredit(), 0);
    EXPECT_FALSE(busobjects::GetCorpLoan(kClient, 7, 1)->IsPopulated());
    EXPECT_EQ(taxdata::bo::GetExchangeRate(kClient, 7, 1).GetDefaultNote(), "");
}

TEST_F(ComputationObjectsTest, ReconciliationKeepsEachFigureInItsPlace) {
    ReconciliationFigures f;
    f.SurrTaxLoss = 1;
    f.ResearchDevTaxCredit = 2;
    f.CISDed = 10;
    f.TaxAdjustment = 13;
    for (int s = 0; s < kCreativeSectorCount; ++s) {
        // The sector's index is built into the value, so a getter's answer tells which slot it
        // read: 111 and 211 for the touring museum mean slot 11 of each array, and 100 and 200 for
        // film mean slot 0.
        f.CreativeTaxCredit[s] = 100 + s;
        f.CreativePayableCreditRate[s] = 200 + s;
    }
    f.VaccineTaxCredit = 38;
    f.CapAllowTaxCredit = 42;
    ASSERT_TRUE(CReconciliation::Store(kClient, 7, 2, f));
    const CReconciliation r(kClient, 7, 2);
    ASSERT_TRUE(r.IsPopulated());
    EXPECT_DOUBLE_EQ(r.GetSurrTaxLoss(), 1);
    EXPECT_DOUBLE_EQ(r.GetResearchDevTaxCredit(500), 502);
    EXPECT_DOUBLE_EQ(r.GetCISDed(), 10);
    EXPECT_DOUBLE_EQ(r.GetTaxAdjustment(), 13);
    EXPECT_DOUBLE_EQ(r.GetFilmTaxCredit(), 100);
    EXPECT_DOUBLE_EQ(r.GetFilmPayableCreditRate(), 200);
    EXPECT_DOUBLE_EQ(r.GetTaxCredit(CreativeSector::TouringMuseum), 111);
    EXPECT_DOUBLE_EQ(r.GetPayableCreditRate(CreativeSector::TouringMuseum), 211);
    EXPECT_DOUBLE_EQ(r.GetVaccineTaxCredit(), 38);
    EXPECT_DOUBLE_EQ(r.GetCapAllowTaxCredit(), 42);
    // Another CTAP and another client have nothing.
    EXPECT_FALSE(CReconciliation(kClient, 7, 1).IsPopulated());
    EXPECT_FALSE(CReconciliation(kOtherClient, 7, 2).IsPopulated());
    // Storing again replaces.
    f.CISDed = 11;
    // The second Store must overwrite under the same key. A new object checks it, because r was
    // populated from the earlier record.
    ASSERT_TRUE(CReconciliation::Store(kClient, 7, 2, f));
    EXPECT_DOUBLE_EQ(CReconciliation(kClient, 7, 2).GetCISDed(), 11);
}

TEST_F(ComputationObjectsTest, CapitalAllowancesKeepTheSectorsInTheirOrder) {
    CapitalAllowancesFigures f;
    f.CompanySize = 2;
    for (int s = 0; s < kEnhancedSectorCount; ++s) {
        f.EnhancedExpenditureCT600[s] = 10 + s;
        f.EnhancedExpenditureAdjDI[s] = 50 + s;
    }
    f.LandRemEnhancedExpenditureAdjSchA = 7;
    f.RAndD = 1000;
    f.VaccineResearchDeductionAdjDI = 99;
    ASSERT_TRUE(CCapitalAllowances::Store(kClient, 7, 1, f));
    const auto a = busobjects::GetCapitalAllowances(kClient, 7, 1);
    ASSERT_TRUE(a->IsPopulated());
    EXPECT_EQ(a->GetCompanySize(), 2);
    EXPECT_DOUBLE_EQ(a->GetFilmsEnhancedExpenditureCT600(), 10);
    // 61 is 50 + 11, so the permanent museum is slot 11 here, whereas slot 11 of the
    // reconciliation's sectors is the touring museum. The two enums order their sectors
    // differently, and an index from one must not be used with the other.
    EXPECT_DOUBLE_EQ(a->GetEnhancedExpenditureAdjDI(EnhancedSector::PermanentMuseum), 61);
    EXPECT_DOUBLE_EQ(a->GetLandRemEnhancedExpenditureAdjSchA(), 7);
    // This getter takes the period's dates; for a period in 2023 the whole stored 1,000 is
    // returned.
    EXPECT_DOUBLE_EQ(a->GetRAndD(Day(2023, 1, 1), Day(2023, 12, 31)), 1000);
    EXPECT_DOUBLE_EQ(a->GetVaccineResearchDeductionAdjDI(), 99);
}

TEST_F(ComputationObjectsTest, AboveTheLineIsReadOnceUnlessReloaded) {
    AboveTheLineFigures f;
    f.CalculatedTaxCredit = 1300;
    f.QualifyingExpenditurePostApril2020 = 10000;
    f.SubsidisedAndCappedWork = 17;
    ASSERT_TRUE(CAboveTheLine::Store(kClient, 7, 1, f));
    CAboveTheLine atl(kClient, 7, 1);
    // The counter is shared by all objects of the class and may already have moved, so the test
    // compares it with a starting value. Two calls with false must raise it by exactly one.
    const long before = CAboveTheLine::ReadCount();
    ASSERT_TRUE(atl.EnsurePopulated(false));
    EXPECT_TRUE(atl.EnsurePopulated(false));
    EXPECT_EQ(CAboveTheLine::ReadCount(), before + 1);
    EXPECT_DOUBLE_EQ(atl.GetCalculatedTaxCredit(), 1300);
    EXPECT_DOUBLE_EQ(atl.GetAboveTheLineTotalQualifyingExpenditure(QualifyingExpenditurePeriod::PostApril2020), 10000);
    EXPECT_DOUBLE_EQ(atl.GetSubsidisedAndCappedWork(), 17);
    // A reload sees a change.
    f.CalculatedTaxCredit = 1400;
    ASSERT_TRUE(CAboveTheLine::Store(kClient, 7, 1, f));
    // The record now says 1,400, but the object keeps the 1,300 it read until EnsurePopulated is
    // called with true.
    EXPECT_DOUBLE_EQ(atl.GetCalculatedTaxCredit(), 1300);
    EXPECT_TRUE(atl.EnsurePopulated(true));
    EXPECT_DOUBLE_EQ(atl.GetCalculatedTaxCredit(), 1400);

    ASSERT_TRUE(CCorpLoan::Store(kClient, 7, 1, 3375));
    EXPECT_DOUBLE_EQ(CCorpLoan(kClient, 7, 1).GetCorpLoansTotals().GetTaxDue(0), 3375);
}

// Rate and note are set by separate calls, so setting the note must leave the 1.15 stored before
// it intact.
TEST_F(ComputationObjectsTest, ExchangeRateCarriesItsDefaultNote) {
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(kClient, 7, 1, 1.15));
    ASSERT_TRUE(taxdata::bo::SetExchangeRateDefaultNote(kClient, 7, 1, "Accounts in euros."));
    const CExchangeRate rate = taxdata::bo::GetExchangeRate(kClient, 7, 1);
    EXPECT_DOUBLE_EQ(rate.GetExchangeRate(), 1.15);
    EXPECT_EQ(rate.GetDefaultNote(), "Accounts in euros.");
    EXPECT_EQ(taxdata::bo::GetExchangeRate(kClient, 7, 2).GetDefaultNote(), "");
}

}  // namespace

namespace {

// The conditional credit belongs to the CAboveTheLine record, and the reconciliation passes it on.
TEST_F(ComputationObjectsTest, ReconciliationAnswersTheConditionalAboveTheLineCreditOfItsCTAP) {
    AboveTheLineReportFigures report;
    report.ConditionalPayableTaxCredit = 640;
    ASSERT_TRUE(CAboveTheLine::Store(kClient, 7, 2, AboveTheLineFigures{}, report));
    // The company's reconciliation of that CTAP answers it, whether or not a reconciliation record is kept; another
    // CTAP, another client and a trade's reconciliation answer 0.
    const struct {
        const PMCO_INT_REF* client;
        int ctap;
        long trade;
        double expected;
    } cases[] = {{&kClient, 2, 0, 640}, {&kClient, 1, 0, 0}, {&kOtherClient, 2, 0, 0}, {&kClient, 2, 3, 0}};
    for (const auto& c : cases) {
        // No reconciliation has been stored at this point, so the 640 can come only from the
        // credit's record. Trade 3 shares client, 7 and CTAP with the first case and still answers
        // 0.
        const auto rec = busobjects::GetReconciliation(*c.client, 7, c.ctap, Day(2014, 1, 1), Day(2014, 12, 31), c.trade);
        EXPECT_DOUBLE_EQ(rec->GetAboveTheLineConditionalTaxCredit(), c.expected) << c.ctap << " " << c.trade;
    }
    // It follows the credit object as it is stored now.
    ReconciliationFigures figures;
    figures.AboveTheLineTaxCredit = 90;
    ASSERT_TRUE(CReconciliation::Store(kClient, 7, 2, figures));
    // Obtained before the credit is stored again as 0 and asked afterwards, so the answer must not
    // be fixed when the object is handed out. The 90 comes from the reconciliation's own record
    // and is unaffected by that change.
    const auto rec = busobjects::GetReconciliation(kClient, 7, 2, Day(2014, 1, 1), Day(2014, 12, 31), 0);
    report.ConditionalPayableTaxCredit = 0;
    ASSERT_TRUE(CAboveTheLine::Store(kClient, 7, 2, AboveTheLineFigures{}, report));
    EXPECT_DOUBLE_EQ(rec->GetAboveTheLineConditionalTaxCredit(), 0);
    EXPECT_DOUBLE_EQ(rec->GetAboveTheLineTaxCredit(), 90);
}

}  // namespace
