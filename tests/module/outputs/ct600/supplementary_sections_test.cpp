// The electronic-only sections (Northern Ireland, restitution tax, R&D expenditure credit) and pages CT600D and
// CT600I: what each sends, what it leaves out, and that the facsimile mode sends nothing of the electronic-only ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "records/pages/losses/InsuranceDataAccess.h"
#include "../../records/pages/pages_fixture.h"
#include "busobjects/AboveTheLine.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/CT600D.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600I.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "reportwriter/taxi.h"

namespace {

class SupplementarySections : public PagesFixture {
protected:
    void TearDown() override {
        Library().Clear();
        PagesFixture::TearDown();
    }
    void Load(long start, long end) {
        LoadComputationClient(start, end, {1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        record_ = GetCT600StructForCTAP(6);
        ASSERT_NE(record_, nullptr);
        // What the company information reader takes from the CTAP; the page-G choice follows it.
        record_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(start));
        record_->company_information.ctap_end.SetDay(static_cast<std::int32_t>(end));
        Library().Clear();
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    static int CountUnder(const std::string& parent, const std::string& operation = "") {
        int n = 0;
        for (const auto& w : Library().Writes())
            n += w.parent == parent && (operation.empty() || w.operation == operation);
        return n;
    }
    static std::string Element(const std::string& parent, const std::string& name) {
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.parent == parent && w.element == name) value = w.value;
        return value;
    }
    CT600Struct* record_ = nullptr;
};

// ---- Northern Ireland -------------------------------------------------------------------------------------------

// An item goes with its columns only where the whole company has a figure for it (the main return's box it splits is
// then completed); all nil, only the flags of 1 are sent. With a figure, every column the item has is sent, a nil
// Northern Ireland figure as 0.
TEST_F(SupplementarySections, NorthernIrelandSendsTheColumnsOfEachFigureAndOnlyFlagsOfOne) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 0] = 2;  // not 1: no flag
    record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 2] = 1;
    ASSERT_TRUE(FillCT600PageGElements(2, 2));
    EXPECT_EQ(CountUnder("NorthernIreland", "SetMoneyElement"), 0);
    EXPECT_EQ(Element("NorthernIreland", "Trading_Profits_NorthernIreland"), "-");
    EXPECT_EQ(Element("NorthernIreland", "DeductionsAndReliefs_TradingLossesCBack"), "-");
    EXPECT_EQ(Element("NorthernIreland", "Indicators_PreCommencementAssets"), "1");
    EXPECT_EQ(CountUnder("NorthernIreland", "SetFlagElement"), 1);

    for (int item = 0; item < 36; ++item) {
        const double one = 1;
        std::memcpy(record_->northern_ireland.trading[0].data + item * 8, &one, 8);
    }
    Library().Clear();
    ASSERT_TRUE(FillCT600PageGElements(2, 2));
    EXPECT_EQ(CountUnder("NorthernIreland", "SetMoneyElement"), 100);
    EXPECT_EQ(Element("NorthernIreland", "Trading_Profits_NorthernIreland"), "0.00");
    EXPECT_EQ(Element("NorthernIreland", "Trading_LossesBFwdUsed_NorthernIreland"), "-");
    EXPECT_EQ(Element("NorthernIreland", "Trading_LossesBFwdUsed_RestOfUK"), "0.00");
    EXPECT_EQ(Element("NorthernIreland", "Trading_LossesBFwdUsed_Total"), "1.00");
    std::memset(record_->northern_ireland.trading[0].data, 0, sizeof record_->northern_ireland.trading[0].data);

    // Columns: 0 the whole company, 1 Northern Ireland, 2 the rest of the UK; item 3 is the net profits.
    const double ni = 1234.5, rest = 200, total = 1434.5, heldOnly = 77;
    std::memcpy(record_->northern_ireland.trading[1].data + 3 * 8, &ni, 8);
    std::memcpy(record_->northern_ireland.trading[2].data + 3 * 8, &rest, 8);
    std::memcpy(record_->northern_ireland.trading[0].data + 3 * 8, &total, 8);
    std::memcpy(record_->northern_ireland.trading[1].data + 35 * 8, &heldOnly, 8);
    Library().Clear();
    ASSERT_TRUE(FillCT600NorthernIrelandElements(2, 1));
    EXPECT_EQ(Element("NorthernIreland", "Trading_NetProfits_NorthernIreland"), "1234.50");
    EXPECT_EQ(Element("NorthernIreland", "Trading_NetProfits_RestOfUK"), "200.00");
    EXPECT_EQ(Element("NorthernIreland", "Trading_NetProfits_Total"), "1434.50");
    EXPECT_EQ(Element("NorthernIreland", "LossesDeficitsAndExcess_LossesOfTradesOutsideUK_NorthernIreland"), "-");

    Library().Clear();
    ASSERT_TRUE(FillCT600NorthernIrelandElements(1, 0));
    EXPECT_TRUE(Library().Writes().empty());
}

TEST_F(SupplementarySections, PageGBeforeTheVersion3DateSendsNoNorthernIreland) {
    Load(Day(2014, 1, 1), Day(2014, 12, 31));
    ASSERT_TRUE(CTAPStartsBeforeLegislationDate(6));
    ASSERT_TRUE(FillCT600PageGElements(2, 0));
    EXPECT_EQ(CountUnder("NorthernIreland"), 0);
}

// ---- Restitution tax --------------------------------------------------------------------------------------------

TEST_F(SupplementarySections, RestitutionTaxSendsTheSecondYearOnlyWhenThereIsOne) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    RestitutionTaxBlock b{};
    b.year1 = 2020;
    b.rate1 = 0;
    b.year2 = 0;
    SetRestitutionTaxBlock(*record_, b);
    ASSERT_TRUE(FillRestitutionTaxElements(2, 0));
    EXPECT_EQ(CountUnder("RestitutionTax"), 10);
    EXPECT_EQ(Element("RestitutionTax", "TaxRateFY1"), "0.00%");
    EXPECT_EQ(Element("RestitutionTax", "FinancialYearOne"), "2020");
    EXPECT_EQ(Element("RestitutionTax", "SAbeforeRestitutionTax"), "0.00");
    EXPECT_EQ(Element("RestitutionTax", "FinancialYearTwo"), "-");

    b.year2 = 2021;
    b.rate2 = 20;
    b.tax2 = 12.34;
    SetRestitutionTaxBlock(*record_, b);
    Library().Clear();
    ASSERT_TRUE(FillRestitutionTaxElements(2, 0));
    EXPECT_EQ(CountUnder("RestitutionTax"), 14);
    EXPECT_EQ(Element("RestitutionTax", "TaxRateFY2"), "20.00%");
    EXPECT_EQ(Element("RestitutionTax", "TaxFY2"), "12.34");

    Library().Clear();
    ASSERT_TRUE(FillRestitutionTaxElements(1, 0));
    EXPECT_TRUE(Library().Writes().empty());
    EXPECT_EQ(PercentText(19), "19.00%");
}

// ---- R&D expenditure credit -------------------------------------------------------------------------------------

TEST_F(SupplementarySections, RDECWithoutFiguresSendsOnlyTheCompanyInformation) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    ASSERT_TRUE(FillResearchAndDevelopmentElements(2, 2));
    EXPECT_EQ(CountUnder("ResearchAndDevelopment"), 0);
    EXPECT_EQ(Element("Company Information", "PeriodFrom"), "2021-01-01");
    EXPECT_EQ(Element("Company Information", "PeriodTo"), "2021-12-31");
    EXPECT_EQ(CountUnder("CompanyInformation"), 0);

    Library().Clear();
    ASSERT_TRUE(FillResearchAndDevelopmentElements(1, 0));
    EXPECT_TRUE(Library().Writes().empty());
}

// The claim is the work subcontracted by a large company and the subsidised work when either is there, else the
// credit amount, which is the calculated tax credit before 1 April 2019 and the add-back from that day.
TEST_F(SupplementarySections, RDECClaimFollowsTheWorkAndTheStartDate) {
    struct Case {
        long start;
        double subcontracted;
        const char* claim;
    };
    const Case cases[] = {{Day(2019, 3, 31), 0, "300.00"},
                          {Day(2019, 4, 1), 0, "700.00"},
                          {Day(2019, 4, 1), 1000, "1000.00"}};
    for (const Case& c : cases) {
        Load(c.start, c.start + 364);
        AboveTheLineFigures f{};
        f.CalculatedTaxCredit = 300;
        f.AdditionalAddBackToProfits = 700;
        f.WorkSubcontractedByLargeCompany = c.subcontracted;
        ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
        ASSERT_TRUE(FillResearchAndDevelopmentElements(2, 2));
        EXPECT_EQ(Element("ResearchAndDevelopment", "RDECclaimForThisAccountingPeriod"), c.claim) << c.start;
        EXPECT_EQ(Element("ResearchAndDevelopment", "RDECclaimFromWorkSubcontractedToItByALargeCompany"),
                  c.subcontracted > 0 ? "1000.00" : "-");
        EXPECT_EQ(Element("ResearchAndDevelopment", "RDECclaimFromSubsidisedAndCappedWork"), "-");
        PagesFixture::TearDown();
        PagesFixture::SetUp();
    }
}

// ---- CT600D -----------------------------------------------------------------------------------------------------

TEST_F(SupplementarySections, InsuranceSendsItsDeclarationAloneAndATickOfOne) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    // D2 450 makes D3 and D16 450; the block is marked as read, so the page's reader only works its boxes out again.
    InsuranceFigures keyed;
    keyed.declaration = 2;
    keyed.d[2] = 450;
    keyed.has_data = 1;
    keyed.loaded = 1;
    SetInsurance(*record_, keyed);
    ASSERT_TRUE(FillCT600DInsurance(nullptr, 2));
    // The figures of the earlier page a record still keeps have no place in the return of today.
    EXPECT_EQ(CountUnder("Sch19ABICTA1988Repayments"), 0);
    EXPECT_EQ(CountUnder("OverseasLifeAssuranceBusiness"), 0);

    keyed.declaration = 1;
    SetInsurance(*record_, keyed);
    Library().Clear();
    ASSERT_TRUE(FillCT600DInsurance(nullptr, 2));
    EXPECT_EQ(Element("OverseasLifeAssuranceBusiness", "OverseasLifeAssuranceBusinessTickBox"), "1");
}

// ---- CT600I -----------------------------------------------------------------------------------------------------

TEST_F(SupplementarySections, RingFenceShowsProfitsOrLossesAndAlwaysTheAdjustedProfits) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    struct Case {
        double profits, losses;
        const char* flag;
        const char* amount;
    };
    // The trades' amount is a box every CT600I states (the schema requires it): 0 with neither profits nor losses.
    const Case cases[] = {{0, 0, "ProfitsOnRingFencedTrades", "0.00"},
                          {0, 500, "LossesOnRingFencedTrades", "500.00"},
                          {100, 500, "ProfitsOnRingFencedTrades", "100.00"}};
    for (const Case& c : cases) {
        DVAR1350_TLD_CT600_RFT rft{};
        rft.profits = c.profits;
        rft.losses = c.losses;
        std::memcpy(record_->ring_fence_trades.record232.data, &rft, sizeof rft);
        Library().Clear();
        ASSERT_TRUE(FillCT600ISupplementaryCharge(nullptr, 2));
        EXPECT_EQ(Element("CalculationOfSupplementaryCharge", c.flag), "1") << c.profits << " " << c.losses;
        EXPECT_EQ(Element("CalculationOfSupplementaryCharge", "RingFencedTrade"), c.amount) << c.profits;
        EXPECT_EQ(Element("CalculationOfSupplementaryCharge", "AdjustedProfits"), "0.00");
        EXPECT_EQ(Element("CalculationOfSupplementaryCharge", "RevisedProfits"), "-");
        EXPECT_EQ(Element("CalculationOfSupplementaryCharge", "NetProfitsSubjectToRingFenceCharge"), "0.00")
            << "the net profits are stated at 0 too";
    }
}

TEST_F(SupplementarySections, FieldAllowanceOnlyAfterTheCutOffDay) {
    for (const auto& [end, sent] : {std::pair{Day(2009, 4, 21), false}, std::pair{Day(2009, 4, 22), true}}) {
        Load(end - 364, end);
        DVAR1350_TLD_CT600_RFT rft{};
        rft.field_allowance = 75;
        std::memcpy(record_->ring_fence_trades.record232.data, &rft, sizeof rft);
        ASSERT_TRUE(FillCT600ISupplementaryCharge(nullptr, 2));
        EXPECT_EQ(Element("CalculationOfSupplementaryCharge", "FieldAllowance"), sent ? "75.00" : "-") << end;
        PagesFixture::TearDown();
        PagesFixture::SetUp();
    }
}

// Two assets: every element numbered by the asset, all 45 amounts with zeros, "no" for a clear flag; the
// transferred tax history flags only when set; nothing of the lists in fill mode 1.
TEST_F(SupplementarySections, RingFenceAssetListCarriesEveryAmountOfEachAsset) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    for (std::uint32_t seq : {1u, 2u}) {
        char text[512] = {};
        std::snprintf(text, sizeof text, "Platform %u", seq);
        char reference[20] = "REF";
        std::int32_t included = 1;
        double first = 10.0 * seq;
        const FAC_ROW rows[] = {{14000, 512, kFacText, text},
                                {14001, 20, kFacText, reference},
                                {14004, 4, kFacNumber, &included},
                                {14005, 8, kFacNumber, &first},
                                {}};
        ASSERT_EQ(WriteTypedPageRecord(kRingFenceAssetRecordType, 6, seq, rows, "test"), 0);
    }
    DVAR1350_TLD_CT600_RFT rft{};
    rft.asset_disposed_this_period = 1;
    rft.asset_acquired_previous_period = 2;
    std::memcpy(record_->ring_fence_trades.record232.data, &rft, sizeof rft);
    ASSERT_TRUE(FillCT600ISupplementaryCharge(nullptr, 2));
    EXPECT_EQ(CountUnder("RFTAssetInformationList", "SetMoneyElement"), 90);
    EXPECT_EQ(Element("RFTAssetInformationList", "DescriptionOfAsset2"), "Platform 2");
    EXPECT_EQ(Element("RFTAssetInformationList", "OGAapprovedCessation1"), "no");
    EXPECT_EQ(Element("RFTAssetInformationList", "IncludedInTaxComputations1"), "1");
    EXPECT_EQ(Element("RFTAssetInformationList", "RingFenceCorporationTax_AmountBroughtForward_Profits2"), "20.00");
    EXPECT_EQ(Element("RFTAssetInformationList", "ActivatedSupplementaryCharge_TotalUsed_Tax1"), "0.00");
    EXPECT_EQ(Element("RFTTransferredTaxHistory", "AssetDisposedOfThisPeriod"), "1");
    EXPECT_EQ(CountUnder("RFTTransferredTaxHistory"), 1);

    Library().Clear();
    ASSERT_TRUE(FillCT600ISupplementaryCharge(nullptr, 1));
    EXPECT_TRUE(Library().Writes().empty());
}

}  // namespace
