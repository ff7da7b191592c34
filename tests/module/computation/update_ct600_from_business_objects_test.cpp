#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "btba/btba010.h"
#include "busobjects/AboveTheLine.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "records/client/ClientSetup.h"
#include "computation/UpdateCT600Values.h"
#include "computation_fixture.h"
#include "taxdata/BusinessObjects.h"

namespace {

class UpdateCT600FromBusinessObjectsTest : public ComputationFixture {
protected:
    void Load(long start, long end) {
        LoadComputationClient(start, end, {1.0});
        CT600Struct* r = Return();
        ASSERT_NE(r, nullptr);
        r->company_information.ctap_start.SetDay(std::int32_t(start));
        r->company_information.ctap_end.SetDay(std::int32_t(end));
        special_ = ap_data{};
        general_ = ap_data{};
        Result(1)->special_pool = &special_;
        Result(1)->general_pool = &general_;
    }
    void TearDown() override {
        if (ctap_datastruct* r = Result(1)) {
            r->special_pool = nullptr;
            r->general_pool = nullptr;
        }
        g_PostingCurrency = "GBP";
        ComputationFixture::TearDown();
    }
    static CT600Struct* Return() { return GetCT600StructForCTAP(6); }
    static const PMCO_INT_REF& Client() { return g_CTaxCurrency.client_ref; }
    static std::uint32_t PeriodId() { return g_CTaxCurrency.period_id; }

    ap_data special_{};
    ap_data general_{};
};

TEST_F(UpdateCT600FromBusinessObjectsTest, CapitalAllowanceBoxesComeFromTheResultRecord) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    ctap_datastruct* r = Result(1);
    r->fya_expenditure = 1234.9;
    r->motor_balancing_charges = 10;
    r->motor_balancing_allowances = 20;
    r->motor_wda = 30;
    r->balancing_charges = 40;
    r->balancing_allowances = 50;
    r->wda = 60;
    r->iba_charges = 70;
    r->iba_allowances = 80;
    r->restricted_allowances[0] = {100, 5, 7};   // enterprise zones
    r->restricted_allowances[3] = {200, 0, 9};   // zero-emission cars
    general_.add = 1000.4;
    general_.add_aia = 500;
    special_.add = 300;
    special_.add_aia = 200.6;
    special_.wda = 36;
    special_.fya100 = 4;
    special_.bchg = -15;
    special_.write_off_small_pool_value = 2;
    // Buildings-allowance figures are not used while the result record has its own.
    BuildingsAllowanceFigures b;
    b.industrial_allowances = 999;
    ASSERT_TRUE(btba010_store_figures(Client().client_no, PeriodId(), 1, b));

    UpdateCT600Values().UpdateCT600CapitalAllowances(6);
    const CT600ChargesAndAllowances& c = Return()->charges_and_allowances;
    EXPECT_EQ(c.ExpenditureOnMachineryWhereFYAIsClaimed, 1234);
    EXPECT_DOUBLE_EQ(c.QualifyingExpenditureOnMachineryAndPlantOnOthAssets, 1500);
    EXPECT_DOUBLE_EQ(c.CarsOutsideGeneralPoolBalancingCharges, 10);
    EXPECT_DOUBLE_EQ(c.CarsOutsideGeneralPoolCapitalAllowances, 50);
    EXPECT_DOUBLE_EQ(c.MachineryAndPlantOtherBalancingCharges, 40);
    EXPECT_DOUBLE_EQ(c.MachineryAndPlantOtherCapitalAllowances, 110);
    EXPECT_DOUBLE_EQ(c.IndustrialBuildingsAndStructuresBalancingCharges, 70);
    EXPECT_DOUBLE_EQ(c.IndustrialBuildingsAndStructuresCapitalAllowances, 80);
    EXPECT_DOUBLE_EQ(c.EnterpriseZonesCapitalAllowances, 105);
    EXPECT_DOUBLE_EQ(c.EnterpriseZonesBalancingCharges, 7);
    EXPECT_DOUBLE_EQ(c.ZeroEmissionsCarsCapitalAllowances, 200);
    EXPECT_DOUBLE_EQ(c.ZeroEmissionsCarsBalancingCharges, 9);
    // After the 2008 date the long-life boxes are the special-rate pool's.
    EXPECT_DOUBLE_EQ(c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets, 501);
    EXPECT_DOUBLE_EQ(c.MachineryAndPlantLongLifeCapitalAllowances, 36 + 4 + 15 + 2);
    EXPECT_DOUBLE_EQ(c.MachineryAndPlantLongLifeBalancingCharges, 0);
}

TEST_F(UpdateCT600FromBusinessObjectsTest, WithoutIndustrialFiguresTheBuildingsModuleFillsBothPairs) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    BuildingsAllowanceFigures b;
    b.industrial_allowances = 800;
    b.industrial_charges = 300;
    b.agricultural_allowances = 60;
    b.agricultural_charges = 20;
    ASSERT_TRUE(btba010_store_figures(Client().client_no, PeriodId(), 1, b));
    UpdateCT600Values().UpdateCT600CapitalAllowances(6);
    const CT600ChargesAndAllowances& c = Return()->charges_and_allowances;
    EXPECT_DOUBLE_EQ(c.IndustrialBuildingsAndStructuresBalancingCharges, 300);
    EXPECT_DOUBLE_EQ(c.IndustrialBuildingsAndStructuresCapitalAllowances, 800);
    EXPECT_DOUBLE_EQ(c.OtherChargesAndAllowancesBalancingCharges, 20);
    EXPECT_DOUBLE_EQ(c.OtherChargesAndAllowancesCapitalAllowances, 60);
    // The result record's own agricultural figures win over the module's.
    Result(1)->aba_allowances = 5;
    UpdateCT600Values().UpdateCT600CapitalAllowances(6);
    EXPECT_DOUBLE_EQ(c.OtherChargesAndAllowancesBalancingCharges, 0);
    EXPECT_DOUBLE_EQ(c.OtherChargesAndAllowancesCapitalAllowances, 5);
}

struct LongLifeCase {
    int year, month;  // the CTAP starts on the first of this month and lasts a year
    double expenditure, allowances, charges;
};

TEST_F(UpdateCT600FromBusinessObjectsTest, LongLifeBoxesFollowThe2008Date) {
    const LongLifeCase cases[] = {
        // wholly before: the result record's own figures
        {2006, 4, 700, 70, 7},
        // straddling: both
        {2007, 7, 700 + 1000, 70 + 120 + 5, 30 + 7},
        // from the date: the special-rate pool alone
        {2008, 4, 1000, 120 + 5, 30},
    };
    for (const LongLifeCase& lc : cases) {
        SCOPED_TRACE(lc.year);
        const long start = Day(lc.year, lc.month, 1);
        const long end = Day(lc.year + 1, lc.month, 1) - 1;
        Load(start, end);
        ctap_datastruct* r = Result(1);
        r->field_98 = 700;
        r->field_96 = 70;
        r->field_97 = 7;
        special_.add = 1000;
        special_.wda = 120;
        special_.write_off_small_pool_value = 5;
        special_.bchg = 30;
        UpdateCT600Values().UpdateCT600CapitalAllowances(6);
        const CT600ChargesAndAllowances& c = Return()->charges_and_allowances;
        EXPECT_DOUBLE_EQ(c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets, lc.expenditure);
        EXPECT_DOUBLE_EQ(c.MachineryAndPlantLongLifeCapitalAllowances, lc.allowances);
        EXPECT_DOUBLE_EQ(c.MachineryAndPlantLongLifeBalancingCharges, lc.charges);
        TearDown();
        SetUp();
    }
}

TEST_F(UpdateCT600FromBusinessObjectsTest, AnUnknownCodeOrMissingRecordChangesNothing) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    const UpdateCT600Values u;
    u.UpdateCT600CapitalAllowances(13);
    u.UpdateCT600ReconciliationFromBusinessObject(13, busobjects::GetReconciliation(Client(), PeriodId(), 3, 0, 0, 0));
    u.UpdateCT600CapAllowancesFromBusinessObject(99, busobjects::GetCapitalAllowances(Client(), PeriodId(), 1));
    u.UpdateCT600ExchangeRateFromBusinessObject(7, std::make_shared<CExchangeRate>(2.0));
    u.UpdateCT600Reconciliation(14);
    EXPECT_DOUBLE_EQ(Return()->exchange_rate.exchange_rate, 0);
    EXPECT_EQ(Return()->reconciliation.FromBusinessObjects, 0);
}

TEST_F(UpdateCT600FromBusinessObjectsTest, ReconciliationFiguresAndCreditsComeFromTheBusinessObjects) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    ReconciliationFigures f;
    f.ResearchDevTaxCredit = 400;
    f.TotalSchedules = 50;
    f.TaxOutstand = 60;
    f.RAndDAndVaccTaxCredit = 100;
    f.RAndDAndVaccTaxCreditPostLegislation = 900;
    f.CISDed = 70;
    f.CreativeTaxCredit[int(CreativeSector::TouringMuseum)] = 11;
    // The rate the law gives a touring exhibition's credit over 2023-24 (percent).
    f.CreativePayableCreditRate[int(CreativeSector::TouringMuseum)] = 50;
    f.AboveTheLineTaxCredit = 12;
    f.CapAllowTaxCredit = 13;
    ASSERT_TRUE(CReconciliation::Store(Client(), PeriodId(), 1, f));
    Result(1)->reconciliation_figure = 321;
    UpdateCT600Values().UpdateCT600ReconciliationFromBusinessObject(
        6, busobjects::GetReconciliation(Client(), PeriodId(), 1, 0, 0, 0));
    const CT600Reconciliation& c = Return()->reconciliation;
    // From 2019 the credit is what is left of the R&D credits (900, nothing else due) with the other R&D credit.
    EXPECT_DOUBLE_EQ(c.ResearchDevTaxCredit, 900 + 400);
    EXPECT_DOUBLE_EQ(c.TotalSchedules, 50);
    EXPECT_DOUBLE_EQ(c.TaxOutstanding, 60);
    EXPECT_DOUBLE_EQ(c.TaxAlreadyPaid, 321);
    EXPECT_DOUBLE_EQ(c.RAndDAndVaccTaxCredit, 1000);
    EXPECT_DOUBLE_EQ(c.CISDeductions, 70);
    EXPECT_DOUBLE_EQ(c.TouringMuseum.TaxCredit, 11);
    EXPECT_DOUBLE_EQ(c.TouringMuseum.PayableCreditRate, 50);
    EXPECT_DOUBLE_EQ(c.PermanentMuseum.TaxCredit, 0);
    EXPECT_DOUBLE_EQ(c.AboveTheLineTaxCredit, 12);
    EXPECT_DOUBLE_EQ(c.CapitalAllowancesTaxCredit, 13);
    EXPECT_EQ(c.FromBusinessObjects, 1);
}

// Before April 2015 the return's R&D credit is the older above-the-line credit (2,500) with the SME's payable credit
// claimed on the R&D form (900), set against the tax together: 3,400. No steps discharge any of it.
TEST_F(UpdateCT600FromBusinessObjectsTest, BeforeApril2015TheAboveTheLineAndPayableCreditsAreTaken) {
    Load(Day(2014, 1, 1), Day(2014, 12, 31));
    ReconciliationFigures f;
    f.RAndDAndVaccTaxCreditPostLegislation = 900;
    f.CapAllowTaxCredit = 13;
    ASSERT_TRUE(CReconciliation::Store(Client(), PeriodId(), 1, f));
    AboveTheLineFigures atl;
    atl.AboveTheLineTaxCredit = 2500;
    ASSERT_TRUE(CAboveTheLine::Store(Client(), PeriodId(), 1, atl));
    UpdateCT600Values().UpdateCT600ReconciliationFromBusinessObject(
        6, busobjects::GetReconciliation(Client(), PeriodId(), 1, 0, 0, 0));
    EXPECT_DOUBLE_EQ(Return()->reconciliation.ResearchDevTaxCredit, 2500 + 900);
    EXPECT_DOUBLE_EQ(Return()->reconciliation.CapitalAllowancesTaxCredit, 13);
}

TEST_F(UpdateCT600FromBusinessObjectsTest, ACTAPEndingBefore2008TakesNoCapitalAllowancesCredit) {
    Load(Day(2007, 1, 1), Day(2007, 12, 31));
    ReconciliationFigures f;
    f.CapAllowTaxCredit = 13;
    ASSERT_TRUE(CReconciliation::Store(Client(), PeriodId(), 1, f));
    UpdateCT600Values().UpdateCT600ReconciliationFromBusinessObject(
        6, busobjects::GetReconciliation(Client(), PeriodId(), 1, 0, 0, 0));
    EXPECT_DOUBLE_EQ(Return()->reconciliation.CapitalAllowancesTaxCredit, 0);
}

TEST_F(UpdateCT600FromBusinessObjectsTest, EnhancedExpenditureKeepsTheSectorsApart) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    CapitalAllowancesFigures f;
    f.CompanySize = 1;
    f.EnhancedExpenditureCT600[int(EnhancedSector::TouringMuseum)] = 31;
    f.EnhancedExpenditureAdjDI[int(EnhancedSector::PermanentMuseum)] = 32;
    f.RAndD = 5000;
    f.SubconResearchExpenditure = 600;
    f.RAndDAndFilmsTotal = 7000;
    ASSERT_TRUE(CCapitalAllowances::Store(Client(), PeriodId(), 1, f));
    UpdateCT600Values().UpdateCT600CapAllowancesFromBusinessObject(
        6, busobjects::GetCapitalAllowances(Client(), PeriodId(), 1));
    const CT600EnhancedExpenditure& e = Return()->enhanced_expenditure;
    EXPECT_EQ(e.CompanySize, 1);
    EXPECT_DOUBLE_EQ(e.TouringMuseum.EnhancedExpenditure, 31);
    EXPECT_DOUBLE_EQ(e.PermanentMuseum.AdjDI, 32);
    EXPECT_DOUBLE_EQ(e.PermanentMuseum.EnhancedExpenditure, 0);
    EXPECT_DOUBLE_EQ(e.RAndD, 5000);
    EXPECT_DOUBLE_EQ(e.SubconResearchExpenditure, 600);
    EXPECT_DOUBLE_EQ(e.RAndDAndFilmsTotal, 7000);
}

TEST_F(UpdateCT600FromBusinessObjectsTest, RenovationChargesOnlyWithoutRenovationAllowances) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    CapitalAllowanceClaimFigures claims;
    claims.BusinessPremisesRenovationBC = 450;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(Client(), PeriodId(), 1, claims));
    const auto claimsObject =
        std::make_shared<CClaimsForCapitalAllowances>(GetClaimsForCapitalAllowances(Client(), PeriodId(), 1));
    const CT600ChargesAndAllowances& c = Return()->charges_and_allowances;
    UpdateCT600Values().UpdateCT600CapAllowancesClaimsFromBusinessObject(6, claimsObject);
    EXPECT_DOUBLE_EQ(c.BusinessPremisesRenovationCapitalAllowances, 0);
    EXPECT_DOUBLE_EQ(c.BusinessPremisesRenovationBalancingCharges, 450);

    BuildingsAllowanceFigures b;
    b.renovation_allowance = 100;
    b.renovation_improvements = 25;
    ASSERT_TRUE(btba010_store_figures(Client().client_no, PeriodId(), 1, b));
    UpdateCT600Values().UpdateCT600CapAllowancesClaimsFromBusinessObject(6, claimsObject);
    EXPECT_DOUBLE_EQ(c.BusinessPremisesRenovationCapitalAllowances, 125);
    EXPECT_DOUBLE_EQ(c.BusinessPremisesRenovationBalancingCharges, 0);
}

TEST_F(UpdateCT600FromBusinessObjectsTest, AnExchangeRateOf0StoresOne) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    UpdateCT600Values().UpdateCT600ExchangeRateFromBusinessObject(6, std::make_shared<CExchangeRate>(0.0));
    EXPECT_DOUBLE_EQ(Return()->exchange_rate.exchange_rate, 1.0);
    UpdateCT600Values().UpdateCT600ExchangeRateFromBusinessObject(6, std::make_shared<CExchangeRate>(1.15));
    EXPECT_DOUBLE_EQ(Return()->exchange_rate.exchange_rate, 1.15);
    // A sterling client gets no note.
    EXPECT_STREQ(Return()->exchange_rate.functional_currency_note, "");
}

TEST_F(UpdateCT600FromBusinessObjectsTest, AForeignCurrencyClientGetsTheDefaultNoteOrTheFixedText) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    ReadTotals();
    ASSERT_NE(acc_block, nullptr);
    CAccountTotalHelper::SetPostingCurrency(1);
    g_PostingCurrency = "EUR";
    UpdateCT600Values().UpdateCT600ExchangeRateFromBusinessObject(
        6, std::make_shared<CExchangeRate>(1.15, "Prepared in euros."));
    EXPECT_STREQ(Return()->exchange_rate.functional_currency_note, "Prepared in euros.");

    UpdateCT600Values().UpdateCT600ExchangeRateFromBusinessObject(6, std::make_shared<CExchangeRate>(1.15));
    EXPECT_EQ(std::string(Return()->exchange_rate.functional_currency_note),
              "The annual accounts have been prepared in EUR. The values as per the financial statements as "
              "calculated on the corporation tax computation report has been converted at an exchange rate of "
              "\u00A31.00GBP = 1.1500");
}

TEST_F(UpdateCT600FromBusinessObjectsTest, ReadingTheReturnRecordFillsTheBlocksFromTheBusinessObjects) {
    Load(Day(2023, 4, 1), Day(2024, 3, 31));
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(Client(), PeriodId(), 1, 0.0));
    CapitalAllowancesFigures ca;
    ca.RAndD = 800;
    ASSERT_TRUE(CCapitalAllowances::Store(Client(), PeriodId(), 1, ca));
    ReconciliationFigures rec;
    rec.CISDed = 75;
    ASSERT_TRUE(CReconciliation::Store(Client(), PeriodId(), 1, rec));
    Result(1)->motor_wda = 45;
    Return()->reconciliation.TaxPayable = 1000;

    ClientSetup setup(&g_CTaxCurrency);
    setup.CT600Read_ExchangeRate(6);
    setup.CT600Read_ChargesAllowances(6);
    setup.CT600Read_Reconciliation(6);
    const CT600Struct* r = Return();
    EXPECT_DOUBLE_EQ(r->exchange_rate.exchange_rate, 1.0);
    EXPECT_DOUBLE_EQ(r->enhanced_expenditure.RAndD, 800);
    EXPECT_DOUBLE_EQ(r->charges_and_allowances.CarsOutsideGeneralPoolCapitalAllowances, 45);
    EXPECT_DOUBLE_EQ(r->reconciliation.CISDeductions, 75);
    EXPECT_EQ(r->reconciliation.FromBusinessObjects, 1);
    // The reconciliation was worked out again after the pages were read: the tax less the deductions.
    EXPECT_DOUBLE_EQ(r->reconciliation.TaxOutstanding + r->reconciliation.TaxOverpaid,
                     std::abs(r->reconciliation.TaxPayable - 75));
}

}  // namespace
