// Pages 2 to 8 of the main return, printed (fill mode 1, through the detailed or short layout) and sent (fill mode
// 2): what each section writes, what the short return leaves out and the side roads of each page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../records/pages/pages_fixture.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "btba/btba010.h"
#include "busobjects/Assets.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "busobjects/CoronavirusSupportSchemes.h"
#include "busobjects/Reconciliation.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "electronicreturn/ElementMap.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "practice/bankdetails.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/taxi.h"
#include "shell/MainEntry.h"
#include "taxdata/LegislationDates.h"

namespace {

namespace fs = std::filesystem;

std::string SourceDir() {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    return root != nullptr ? root : ".";
}

class MainPagesTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        LoadOneCTAP();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        r_ = GetCT600StructForCTAP(6);
        ASSERT_NE(r_, nullptr);
        r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
        Detailed(true);
        Library().Clear();
    }
    void TearDown() override {
        SetFullReturnRequested(false);
        lrd_reset();
        taxi_setcurrentlayout(0);
        Library().Clear();
        PagesFixture::TearDown();
    }
    // The detailed-or-short decision as the record keeps it (no full-return context).
    void Detailed(bool detailed) {
        SetFullReturnRequested(false);
        const std::uint32_t word = detailed ? 1 : 0;
        std::memcpy(r_->lead, &word, sizeof word);
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    // The last value sent under the element; "-" when none was.
    static std::string Element(const std::string& name) {
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.element == name) value = w.value;
        return value;
    }
    // Loads a main-return layout and makes it current, its boxes cleared.
    void UseLayout(int number) {
        const fs::path source = fs::path(GetDBPath()) / ("layout-source-" + std::to_string(number));
        fs::create_directories(source);
        const std::string name = std::to_string(number) + ".layout";
        fs::copy_file(SourceDir() + "/data/layouts/" + name, source / name, fs::copy_options::overwrite_existing);
        ASSERT_EQ(lrd_installlayouts(source.c_str(), GetDBPath()), 1);
        layout_ = lrd_read(number, kLayoutFileName, GetFacsimileCallbackTable(), GetDBPath());
        ASSERT_NE(layout_, 0);
        taxi_setcurrentlayout(layout_);
        taxi_clearboxes(layout_);
    }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }
    bool Written(long id) const { return taxi_boxwritten(layout_, id); }

    CT600Struct* r_ = nullptr;
    int layout_ = 0;
};

// ---- Page 2 ------------------------------------------------------------------------------------------------------

// The tax authority's rules want the net trading profits (box 165) stated once the trading profits (box 155) are
// above nothing, even at nothing.
TEST_F(MainPagesTest, Page2LossesTakingTheWholeTradingProfitPrintAndSendANetProfitOfNothing) {
    CT600IncomeBlockA& a = r_->income.a;
    a.TradingProfits = 50000;
    a.TradingLossesBroughtForward = 50000;
    a.NetTradingProfits = 0;
    a.LoanRelationshipProfits = -250;
    FillCT600Page2Income(nullptr, 2);
    EXPECT_EQ(Element("TradingAndProfessionalProfits"), "50000.00");
    EXPECT_EQ(Element("TradingLossesBroughtForwardClaimedAgainstProfits"), "50000.00");
    EXPECT_EQ(Element("NetTradingAndProfessionalProfits"), "0.00");
    EXPECT_EQ(Element("BankBuildingSocietyOrOtherInterest"), "-");  // a negative interest figure is never written
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page2IncomeBoxes();
    EXPECT_EQ(Box(605), "0.00");
    EXPECT_FALSE(Written(607));
}

TEST_F(MainPagesTest, Page2NetGainsOfZeroAreSentOnlyWhenLossesMatchRealGains) {
    // The computation holds the gains (HasCapitalAssetsGains reads the result record's gains figures).
    const struct {
        double gross, losses;
        const char* sent;
    } cases[] = {{10000, 10000, "0.00"}, {0, 0, "-"}, {10000, 4000, "6000.00"}};
    for (const auto& c : cases) {
        r_->income.b.GrossChargeableGains = c.gross;
        r_->income.b.AllowableLosses = c.losses;
        r_->income.b.NetChargeableGains = c.gross - c.losses;
        Result(1)->gains_for_period = c.gross;
        Result(1)->capital_losses_bf = c.losses;
        Library().Clear();
        FillCT600Page2ChargeableGains(nullptr, 2);
        EXPECT_EQ(Element("NetChargeableGains"), c.sent) << c.gross << " " << c.losses;
    }
}

TEST_F(MainPagesTest, Page2ShortReturnLeavesOutTheDetailedIncome) {
    CT600TurnoverFigures t;
    t.keyed = 900;
    t.from_accounts = 1200;
    t.banks_etc = 1;
    SetCT600Turnover(*r_, t);
    CT600IncomeBlockA& a = r_->income.a;
    a.AnnualPayments = 11;
    a.NonExemptDividends = 12;
    a.IncomeTaxDeducted = 13;
    a.TonnageTaxProfits = 14;
    a.PropertyIncome = 15;
    r_->non_trading_intangible_fixed_assets.gains = 16;
    for (bool detailed : {false, true}) {
        Detailed(detailed);
        UseLayout(detailed ? kLayoutMainDetailed : kLayoutMainShort);
        FetchCT600Page2TurnoverBoxes();
        FetchCT600Page2IncomeBoxes();
        EXPECT_EQ(Box(311), "1200.00");  // not overridden: the accounts' figure
        EXPECT_EQ(Box(612), "15.00");
        for (long box : {312L, 608L, 609L, 610L, 611L, 620L})
            EXPECT_EQ(Written(box), detailed) << box << (detailed ? " detailed" : " short");
        lrd_reset();
    }
    t.overridden = 1;
    SetCT600Turnover(*r_, t);
    FillCT600Page2Turnover(nullptr, 2);
    EXPECT_EQ(Element("TotalTurnover"), "900.00");
    EXPECT_EQ(Element("BanksEtc"), "1");
}

// ---- Page 3 ------------------------------------------------------------------------------------------------------

struct Page3Case {
    const char* name;
    double chargeable;
    std::uint16_t fy1;
    double profit1, rate1;
    std::uint16_t fy2;
    double profit2, rate2;
};

TEST_F(MainPagesTest, Page3FinancialYearBoxesOfADetailedReturn) {
    CTChargeStruct& m = r_->tax_calculation.main_lines;
    r_->deductions_and_reliefs.profits = 10000;
    m.fy1_year = 2019;
    m.fy1_profit = 10000;
    m.fy1_rate = 19;
    r_->tax_calculation.corporation_tax = 1900;
    FillCT600Page3FinancialYearBoxes(nullptr, 2, *r_, 30076);
    EXPECT_EQ(Element("FinancialYearOne"), "2019");
    EXPECT_EQ(Element("ProfitFY1"), "10000.00");
    EXPECT_EQ(Element("RateOfTaxFY1"), "19.00%");
    EXPECT_EQ(Element("TaxFY1"), "1900.00");
    EXPECT_EQ(Element("FinancialYearTwo"), "-");
    EXPECT_EQ(Element("CorporationTax"), "1900.00");

    // The profit is rounded to whole pounds before the tax; the tax itself is not rounded.
    Library().Clear();
    m.fy1_profit = 10000.6;
    m.fy1_rate = 19.25;
    FillCT600Page3FinancialYearBoxes(nullptr, 2, *r_, 30076);
    EXPECT_EQ(Element("ProfitFY1"), "10001.00");
    EXPECT_EQ(Element("TaxFY1"), "1925.19");  // 1,925.1925: not rounded to whole pounds

    // Two years: a zero FY1 profit is still stated, and the FY2 figures are forced.
    Library().Clear();
    m.fy1_profit = 0.0;
    m.fy2_year = 2020;
    m.fy2_profit = 0.0;
    m.fy2_rate = 19;
    FillCT600Page3FinancialYearBoxes(nullptr, 2, *r_, 30076);
    EXPECT_EQ(Element("ProfitFY1"), "0.00");
    EXPECT_EQ(Element("FinancialYearTwo"), "2020");
    EXPECT_EQ(Element("ProfitFY2"), "0.00");
    EXPECT_EQ(Element("TaxFY2"), "0.00");
}

TEST_F(MainPagesTest, Page3ProfitsChargeableOfZeroWriteNoYearButTheHeaderFigures) {
    r_->deductions_and_reliefs.profits = 0;
    r_->tax_calculation.main_lines.fy1_year = 2020;
    r_->tax_calculation.main_lines.fy1_profit = 500;  // stale: the chargeable profits are what count
    r_->tax_calculation.franked_investment_income = 750;
    // The count the computation shared the limits by, the same in both years.
    Result(1)->associates_used_fy1 = 3;
    Result(1)->associates_used_fy2 = 3;
    // A CTAP ending before 1 April 2023: the electronic return has no associated companies section.
    FillCT600Page3TaxCalculation(nullptr, 2);
    EXPECT_EQ(Element("FrankedInvestmentIncome"), "750.00");
    EXPECT_EQ(Element("NumberOfAssociatedCompaniesInThisPeriod"), "-");
    EXPECT_EQ(Element("CompanyClaimsToBeChargedAtStartingRate"), "-");
    Library().Clear();
    Result(1)->ctap_end.SetDay(static_cast<std::int32_t>(Day(2023, 12, 31)));
    FillCT600Page3TaxCalculation(nullptr, 2);
    EXPECT_EQ(Element("NumberOfAssociatedCompaniesInThisPeriod"), "3");
    EXPECT_EQ(Element("AssociatedCompaniesInFirstFY"), "-");
    EXPECT_EQ(Element("FinancialYearOne"), "-");
    EXPECT_EQ(Element("ProfitFY1_Row1"), "-");
    EXPECT_EQ(Element("CorporationTax"), "-");
}

// Boxes 327 and 328 state each year's count as the computation shared that year's limits by it, where the two
// differ; box 326 the one count where they agree.
TEST_F(MainPagesTest, Page3AssociatedCompaniesPerYearWhereTheYearsCountsDiffer) {
    ctap_datastruct* result = Result(1);
    result->ctap_start.SetDay(static_cast<std::int32_t>(Day(2022, 7, 1)));
    result->ctap_end.SetDay(static_cast<std::int32_t>(Day(2023, 6, 30)));
    result->fy1_days = 274;
    result->fy2_days = 91;
    result->associates_fy1 = 1;
    result->associates_fy2 = 3;
    result->associates_used_fy1 = 1;
    result->associates_used_fy2 = 3;
    TAX_RATES first{}, second{};
    first.upper_limit = 1500000;
    first.lower_limit = 300000;
    second.upper_limit = 250000;
    second.lower_limit = 50000;
    g_CTaxCurrency.account_period->SetTaxRatesFY1(first);
    g_CTaxCurrency.account_period->SetTaxRatesFY2(second);
    r_->deductions_and_reliefs.profits = 10000;
    r_->tax_calculation.fy1_associates = 1;
    r_->tax_calculation.fy2_associates = 3;
    FillCT600Page3TaxCalculation(nullptr, 2);
    EXPECT_EQ(Element("AssociatedCompaniesInFirstFY"), "1");
    EXPECT_EQ(Element("AssociatedCompaniesInSecondFY"), "3");
    EXPECT_EQ(Element("NumberOfAssociatedCompaniesInThisPeriod"), "-");

    // The same count used in both years (as where the limits agree and the larger count serves both): one figure.
    Library().Clear();
    result->associates_fy2 = 1;
    result->associates_used_fy1 = 3;
    FillCT600Page3TaxCalculation(nullptr, 2);
    EXPECT_EQ(Element("AssociatedCompaniesInFirstFY"), "-");
    EXPECT_EQ(Element("NumberOfAssociatedCompaniesInThisPeriod"), "3");

    // A CTAP in one financial year states its one count.
    Library().Clear();
    result->fy2_days = 0;
    result->associates_used_fy1 = 2;
    result->associates_used_fy2 = 2;
    FillCT600Page3TaxCalculation(nullptr, 2);
    EXPECT_EQ(Element("NumberOfAssociatedCompaniesInThisPeriod"), "2");
}

TEST_F(MainPagesTest, Page3RowsOfALaterCTAPAreElectronicOnly) {
    // Only Northern Ireland profit in FY1: the main line is absent, so row 1 is the Northern Ireland line.
    r_->deductions_and_reliefs.profits = 8000;
    CT600TaxCalculation& t = r_->tax_calculation;
    t.main_lines.fy1_year = 2021;
    t.northern_ireland_fy1 = CT600TaxLine{8000, 19, 1520};
    t.corporation_tax = 1520;
    FillCT600Page3FinancialYearRows(*r_, 2, 30076);
    EXPECT_EQ(Element("FinancialYearOne"), "2021");
    EXPECT_EQ(Element("ProfitFY1_Row1"), "8000.00");
    EXPECT_EQ(Element("TaxRateFY1_Row1"), "19.00%");
    EXPECT_EQ(Element("TaxFY1_Row1"), "1520.00");
    EXPECT_EQ(Element("ProfitFY1_Row2"), "-");
    EXPECT_EQ(Element("CorporationTax"), "1520.00");

    // A main line beside it: rows 1 and 2; a year with no profit at all: one row of zeros.
    Library().Clear();
    t.main_lines.fy1_profit = 2000;
    t.main_lines.fy1_rate = 19;
    t.main_lines.fy1_tax = 380;
    t.main_lines.fy2_year = 2022;
    FillCT600Page3FinancialYearRows(*r_, 2, 30076);
    EXPECT_EQ(Element("ProfitFY1_Row1"), "2000.00");
    EXPECT_EQ(Element("ProfitFY1_Row2"), "8000.00");
    EXPECT_EQ(Element("ProfitFY2_Row1"), "0.00");
    EXPECT_EQ(Element("TaxFY2_Row1"), "0.00");

    // The CTAP from the version-3 date prints no financial-year figures.
    r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page3TaxCalculationBoxes();
    for (long box : {739L, 740L, 741L, 742L, 749L, 750L, 759L}) EXPECT_FALSE(Written(box)) << box;
}

// ---- Page 4 ------------------------------------------------------------------------------------------------------

TEST_F(MainPagesTest, Page4ReconciliationOfAnRAndDCreditAboveTheTaxPayable) {
    r_->reconciliation.TaxPayable = 1000;
    CT600Page4Figures figures;
    figures.rd_only_credit = 1500;
    figures.cjrs_received = 0;
    WriteCT600Page4TaxReconciliation(*r_, figures, nullptr, 2);
    EXPECT_EQ(Element("ResearchAndDevelopmentTaxCredit"), "1500.00");
    EXPECT_EQ(Element("ResearchAndDevelopmentTaxCreditPayable"), "500.00");
    EXPECT_EQ(Element("TaxOverpaid"), "500.00");
    EXPECT_EQ(Element("TaxOutstanding"), "-");
    EXPECT_EQ(Element("CJRSreceived"), "-");  // a zero coronavirus figure is left out

    // The other way round: tax outstanding, nothing overpaid.
    Library().Clear();
    r_->reconciliation.TaxPayable = 2500;
    r_->reconciliation.TaxAlreadyPaid = 300;
    WriteCT600Page4TaxReconciliation(*r_, figures, nullptr, 2);
    EXPECT_EQ(Element("TaxOutstanding"), "700.00");
    EXPECT_EQ(Element("TaxOverpaid"), "-");
    EXPECT_EQ(Element("TaxAlreadyPaid"), "300.00");
}

TEST_F(MainPagesTest, Page4NonCorporateDistributionBoxesFollowTheHighestRate) {
    Result(1)->fy1_rate = 19;
    r_->non_corporate_distributions.ncd_applies = 1;
    r_->non_corporate_distributions.currency_element[1] = 4000;
    r_->non_corporate_distributions.currency_element[2] = 760;
    r_->non_corporate_distributions.currency_element[3] = 10000;
    const struct {
        double underlying, highest;
        const char* rate;
    } cases[] = {{19, 19, "-"}, {19, 15, "-"}, {19, 25, "19.00%"}, {0, 19, "0.00%"}};
    for (const auto& c : cases) {
        Result(1)->fy1_rate = c.underlying;
        CT600Page4Figures figures;
        figures.highest_ncd_rate = c.highest;
        Library().Clear();
        WriteCT600Page4TaxCalculation(*r_, figures, nullptr, 2);
        EXPECT_EQ(Element("UnderlyingRateOfCorporationTax"), c.rate) << c.underlying << " " << c.highest;
        EXPECT_EQ(Element("ProfitsMatchedWithNCD"), std::string(c.rate) == "-" ? "-" : "4000.00");
    }
}

TEST_F(MainPagesTest, Page4CoronavirusFiguresPrintInBoxes471To474AndTheShortReturnKeepsOnlyTaxAlreadyPaid) {
    r_->reconciliation.TaxAlreadyPaid = 120;
    r_->reconciliation.TaxPayable = 1000;
    CT600Page4Figures figures;
    figures.cjrs_received = 5000;
    figures.cjrs_entitlement = 3000;
    figures.cjrs_overpayment = 0;
    figures.jrb_overpayments = 250;
    figures.rd_only_credit = 10;
    Detailed(false);
    UseLayout(kLayoutMainShort);
    TAXI_BOXDATA boxes[21] = {};
    const long ids[21] = {8102, 8103, 8126, 8104, 8105, 8125, 8123, 8124, 8106, 8107, 8108,
                          8109, 60540, 60545, 60555, 60560, 60586, 60471, 60472, 60473, 60474};
    for (int i = 8; i < 11; ++i) ASSERT_EQ(taxi_getbox(layout_, ids[i], 0, &boxes[i]), 0);
    for (int i = 17; i < 21; ++i) ASSERT_EQ(taxi_getbox(layout_, ids[i], 0, &boxes[i]), 0);
    WriteCT600Page4TaxReconciliation(*r_, figures, boxes, 1);
    EXPECT_EQ(Box(8106), "120.00");
    EXPECT_FALSE(Written(8107));  // fetched, but the short return leaves them empty
    EXPECT_FALSE(Written(8108));
    EXPECT_EQ(Box(60471), "5000.00");
    EXPECT_EQ(Box(60472), "3000.00");
    EXPECT_EQ(Box(60474), "250.00");
    WriteCT600Page4TaxReconciliation(*r_, figures, nullptr, 2);
    EXPECT_EQ(Element("CJRSreceived"), "5000.00");
    EXPECT_EQ(Element("CJRSdue"), "3000.00");
    EXPECT_EQ(Element("CJRSoverpaymentAlreadyAssessed"), "-");  // a nil figure is left out of the return
    EXPECT_EQ(Element("JobRetentionBonusOverpayment"), "250.00");

    // Other overpayments alone: box 471 is stated at nil, as the return's group of the four opens with it.
    Library().Clear();
    figures.cjrs_received = figures.cjrs_entitlement = 0;
    WriteCT600Page4TaxReconciliation(*r_, figures, nullptr, 2);
    EXPECT_EQ(Element("CJRSreceived"), "0.00");
    EXPECT_EQ(Element("CJRSdue"), "-");
    EXPECT_EQ(Element("JobRetentionBonusOverpayment"), "250.00");
}

// ---- Page 5 ------------------------------------------------------------------------------------------------------

TEST_F(MainPagesTest, Page5TaxOutstandingForcesTheCFCTaxWhenPageBIsRequired) {
    // The electronic return states box 490 only with page CT600B enclosed, and then whatever its figure: the page's
    // total of the CFC charge (B30) must find it, 0.00 for a company charged nothing.
    r_->summary.supplementary_page_required[kPageB] = 1;
    r_->deductions.CFCTaxPayable = 0;
    r_->deductions.TaxChargeable = 0;
    WriteCT600Page5TaxOutstanding(*r_, false, nullptr, 2);
    EXPECT_EQ(Element("TaxPayableUnderS747ICTA"), "0.00");
    EXPECT_EQ(Element("CorporationTaxChargeable83"), "0.00");
    EXPECT_EQ(Element("TaxPayableUnderS419ICTA"), "-");  // box 480 without page CT600A

    Library().Clear();
    r_->deductions.CFCTaxPayable = 900;
    WriteCT600Page5TaxOutstanding(*r_, false, nullptr, 2);
    EXPECT_EQ(Element("TaxPayableUnderS747ICTA"), "900.00");

    Library().Clear();
    r_->summary.supplementary_page_required[kPageB] = 0;
    r_->deductions.CFCBankLevyAndSurchargePayable = 900;
    WriteCT600Page5TaxOutstanding(*r_, true, nullptr, 2);  // before the version-3 return: the combined figure
    EXPECT_EQ(Element("TaxPayableUnderS747ICTA"), "-");     // but no page B enclosed
    Library().Clear();
    r_->summary.supplementary_page_required[kPageB] = 1;
    WriteCT600Page5TaxOutstanding(*r_, true, nullptr, 2);
    EXPECT_EQ(Element("TaxPayableUnderS747ICTA"), "900.00");

    // Box 480 with page CT600A enclosed and a figure; the printed page keeps its box either way.
    Library().Clear();
    r_->deductions.TaxPayableOnLoansToParticipators = 3250;
    WriteCT600Page5TaxOutstanding(*r_, false, nullptr, 2);
    EXPECT_EQ(Element("TaxPayableUnderS419ICTA"), "-");
    r_->summary.supplementary_page_required[kPageA] = 1;
    WriteCT600Page5TaxOutstanding(*r_, false, nullptr, 2);
    EXPECT_EQ(Element("TaxPayableUnderS419ICTA"), "3250.00");
}

// Boxes 526 to 528: the coronavirus overpayments now due, the restitution tax now payable (K35) and box 528 their
// sum with box 525, printed and stated; box 526 stated even at nil once the CTAP states coronavirus figures (box 471
// calls for it), and box 528 with either of the others.
TEST_F(MainPagesTest, Page5SelfAssessmentAddsTheCoronavirusOverpaymentsAndTheRestitutionTaxNowPayable) {
    struct Case {
        double payable, overpayments, restitution;
        bool stated;
        const char *box526, *box527, *box528;
    } cases[] = {
        {41785.21, 2750, 0, true, "2750.00", "-", "44535.21"},
        {41785.21, 0, 0, true, "0.00", "-", "41785.21"},  // received all due: 526 at nil
        {41785.21, 0, 4500, false, "-", "4500.00", "46285.21"},
        {1000, 2750, 3500, true, "2750.00", "3500.00", "7250.00"},
        {500, 0, 0, false, "-", "-", "500.00"},  // neither: 528 only as a figure
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box528);
        Library().Clear();
        r_->reconciliation.TaxPayable = c.payable;
        r_->deductions.CoronavirusOverpaymentsDue = c.overpayments;
        RestitutionTaxBlock k{};
        k.k20 = c.restitution + 100;  // the total, of which 100 was withheld
        k.k25 = 100;
        k.k35 = c.restitution;
        SetRestitutionTaxBlock(*r_, k);
        r_->reconciliation.TaxPayableIncludingRestitutionTax = c.payable + c.overpayments + c.restitution;
        WriteCT600Page5TaxOutstanding(*r_, false, nullptr, 2, c.stated);
        EXPECT_EQ(Element("CJRSoverpaymentsNowDue"), c.box526);
        EXPECT_EQ(Element("RestitutionTax"), c.box527);
        EXPECT_EQ(Element("TaxPayableIncludingRestitutionTax"), c.box528);

        UseLayout(kLayoutMainDetailed);
        TAXI_BOXDATA boxes[15] = {};
        const long ids[3] = {60526, 60527, 60528};
        for (int i = 0; i < 3; ++i) ASSERT_EQ(taxi_getbox(layout_, ids[i], 0, &boxes[9 + i]), 0);
        WriteCT600Page5TaxOutstanding(*r_, false, boxes, 1, c.stated);
        EXPECT_EQ(Box(60528), c.box528);
        EXPECT_EQ(Box(60527), std::string(c.box527) == "-" ? "0.00" : c.box527);
    }
}

TEST_F(MainPagesTest, Page5Indicators) {
    const struct {
        std::int32_t instalments;
        std::uint16_t crossBorder;
        bool rows;
        const char* quarterly;
        const char* veryLarge;
        const char* royalties;
    } cases[] = {{1, 39, false, "1", "-", "1"}, {2, 41, false, "-", "1", "-"}, {0, 41, true, "-", "-", "1"},
                 {3, 40, true, "-", "-", "-"}};
    for (const auto& c : cases) {
        CT600IndicatorFigures i;
        i.instalments = c.instalments;
        i.cross_border = c.crossBorder;
        SetCT600Indicators(*r_, i);
        // Kept on the page, the answer stands whatever the workings find.
        ASSERT_EQ(WriteIndicators(6), 1);
        r_->cross_border_royalties.rows = c.rows ? reinterpret_cast<CT600CrossBorderRoyaltyNode*>(r_) : nullptr;
        Library().Clear();
        FillCT600Page5Indicators(nullptr, 2);
        EXPECT_EQ(Element("ShouldHaveMadeQuarterlyPaymentsUnderCorpTaxReg1998"), c.quarterly) << c.instalments;
        EXPECT_EQ(Element("ShouldHaveMadeInstalmentPaymentsAsVeryLargeCompany"), c.veryLarge) << c.instalments;
        EXPECT_EQ(Element("HasMadeCrossBorderRoyaltyPayments"), c.royalties) << c.crossBorder;
        r_->cross_border_royalties.rows = nullptr;
    }
    // Instalment code 2 prints no tick: the page has no box for it.
    CT600IndicatorFigures i;
    i.instalments = 2;
    SetCT600Indicators(*r_, i);
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page5IndicatorsBoxes();
    EXPECT_FALSE(Written(879));
}

TEST_F(MainPagesTest, Page5LargeCompanyTickOnlyAfterTheCutoff) {
    const std::int32_t saved = CDatesDEvu::CutoffDate();
    r_->enhanced_expenditure.CompanySize = 37;
    r_->enhanced_expenditure.RAndD = 5000;
    const long end = Result(1)->ctap_end.GetDay();
    for (long cutoff : {end, end - 1}) {
        CDatesDEvu::SetCutoffDate(static_cast<std::int32_t>(cutoff));
        Library().Clear();
        FillCT600Page5ResearchAndDevelopment(nullptr, 2);
        EXPECT_EQ(Element("ClaimMadeByLargeCompany"), cutoff == end ? "-" : "1");
        EXPECT_EQ(Element("RandDandCreativeEnhancedExpenditure"), "5000.00");
    }
    CDatesDEvu::SetCutoffDate(saved);
    // Only a land remediation amount: written once; nothing at all: nothing.
    r_->enhanced_expenditure = CT600EnhancedExpenditure{};
    r_->enhanced_expenditure.LandRemEnhancedExpenditureCT600 = 750;
    Library().Clear();
    FillCT600Page5ResearchAndDevelopment(nullptr, 2);
    EXPECT_EQ(Library().Writes().size(), 1u);
    EXPECT_EQ(Element("AmountEqualTo150PercentOfActualExpenditure"), "750.00");
    r_->enhanced_expenditure.LandRemEnhancedExpenditureCT600 = 0;
    Library().Clear();
    FillCT600Page5ResearchAndDevelopment(nullptr, 2);
    EXPECT_TRUE(Library().Writes().empty());
}

// An SME's R&D enhanced expenditure prints in box 660 as well as in the total of box 670, as the return states it.
TEST_F(MainPagesTest, Page5AnSMEsEnhancedExpenditurePrintsInBox660AndTheTotal) {
    r_->enhanced_expenditure.CompanySize = 35;
    r_->enhanced_expenditure.RAndD = 8600;
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page5ResearchAndDevelopmentBoxes();
    EXPECT_EQ(Box(60660), "8600.00");
    EXPECT_EQ(Box(3114), "8600.00");
    EXPECT_TRUE(Written(3112)) << "box 650, the SME's tick";
    r_->enhanced_expenditure = CT600EnhancedExpenditure{};
}

TEST_F(MainPagesTest, Page5AnnualInvestmentAllowancePrintsEvenWhenZero) {
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page5ChargesAndAllowancesBoxes();
    EXPECT_EQ(Box(9124), "0.00");
    EXPECT_FALSE(Written(996));  // a zero rounded allowance writes nothing
}

TEST_F(MainPagesTest, Page5AllowancesAndChargesNotIncludedInTheTradingFigures) {
    CapitalAllowanceClaimFigures f;
    f.NonTradingAnnualInvestmentAllowance = 100;
    f.NonTradingBusinessPremisesRenovationCA = 200;
    f.NonTradingBusinessPremisesRenovationBC = 210;
    f.NonTradingEnterpriseZonesCA = 300;
    f.NonTradingEnterpriseZonesBC = 310;
    f.NonTradingZeroEmissionsGoodsVehiclesCA = 400;
    f.NonTradingZeroEmissionsGoodsVehiclesBC = 410;
    f.StructuresAndBuildingsAllowances = 500;
    f.ElectricChargePointsAllowances = 600;
    f.ElectricChargePointsCharges = 610;
    f.NonTradingZeroEmissionsCarsCA = 700;
    f.NonTradingZeroEmissionsCarsBC = 710;
    // The other allowances and charges: UK land and buildings, management of the business and other non-trading.
    f.UKLandAndBuildingsCA = 10;
    f.BusinessManagementCapitalAllowances = 20;
    f.OtherNonTradingCapitalAllowances = 30;
    f.UKLandAndBuildingsBC = 1;
    f.BusinessManagementBalancingCharges = 2;
    f.OtherNonTradingBalancingCharges = 3;
    f.Box115IncludesFlatConversionAllowance = true;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));

    const struct {
        const char* element;
        const char* value;
        const char* place;  // where the 2014 return carries it; nullptr when it has no such element
    } sent[] = {
        {"ChargesAndAllowancesAIA", "100.00", "NotIncluded/AIACapitalAllowancesNotInc"},
        {"ChargesAndAllowancesBRPCA", "200.00", "NotIncluded/BusinessPremisesRenovationNotIncluded/CapitalAllowances"},
        {"ChargesAndAllowancesBRPBC", "210.00", "NotIncluded/BusinessPremisesRenovationNotIncluded/BalancingCharges"},
        {"EnterpriseZonesCapitalAllowances", "300.00", "NotIncluded/EnterpriseZones/CapitalAllowances"},
        {"EnterpriseZonesBalancingCharges", "310.00", "NotIncluded/EnterpriseZones/BalancingCharges"},
        {"ZeroEmissionsGoodsVehiclesCapitalAllowances", "400.00", "NotIncluded/ZeroEmissionsGoodsVehicles/CapitalAllowances"},
        {"ZeroEmissionsGoodsVehiclesBalancingCharges", "410.00", "NotIncluded/ZeroEmissionsGoodsVehicles/BalancingCharges"},
        {"StructuresAndBuildingsAllowances", "500.00", "NotIncluded/StructuresAndBuildingsCapitalAllowances"},
        {"ElectricChargePointsCA", "600.00", "NotIncluded/ElectricChargePoints/CapitalAllowances"},
        {"ElectricChargePointsBC", "610.00", "NotIncluded/ElectricChargePoints/BalancingCharges"},
        {"ZeroEmissionsCarsCapitalAllowances", "700.00", "NotIncluded/ZeroEmissionsCars/CapitalAllowances"},
        {"ZeroEmissionsCarsBalancingCharges", "710.00", "NotIncluded/ZeroEmissionsCars/BalancingCharges"},
        {"ChargesAndAllowancesOtherNonTradingCA", "60.00", "NotIncluded/OtherAllowancesAndCharges/CapitalAllowances"},
        {"ChargesAndAllowancesOtherNonTradingBC", "6.00", "NotIncluded/OtherAllowancesAndCharges/BalancingCharges"},
        {"ChargesAndAllowancesIncludesFlatConversionAllowances", "1", nullptr},
    };
    FillCT600Page5ChargesAndAllowancesNotIncluded(nullptr, 2);
    ASSERT_EQ(Library().Writes().size(), std::size(sent));
    for (const auto& e : sent) EXPECT_EQ(Element(e.element), e.value) << e.element;
    // Each goes under the section and has its place in the return, or is left out of it by name.
    for (const auto& w : Library().Writes()) {
        EXPECT_EQ(w.parent, "ChargesAndAllowancesNotIncluded") << w.element;
        const auto* entry = electronicreturn::FindElementMapEntry(w.parent, w.element);
        ASSERT_NE(entry, nullptr) << w.element;
        for (const auto& e : sent) {
            if (w.element != e.element) continue;
            if (e.place == nullptr) {
                EXPECT_EQ(entry->kind, electronicreturn::ElementMapKind::Dropped) << w.element;
            } else {
                EXPECT_EQ(std::string(entry->target), std::string("IRenvelope/CompanyTaxReturn/") + e.place);
            }
        }
    }

    // Printed: the detailed return shows the annual investment allowance, renovation, the other allowances and
    // charges and the tick; the short return the allowance alone.
    for (bool detailed : {true, false}) {
        Detailed(detailed);
        SetFullReturnRequested(detailed);
        UseLayout(kLayoutMainDetailed);
        FetchCT600Page5ChargesAndAllowancesBoxes();
        EXPECT_EQ(Box(3142), "100.00") << detailed;
        EXPECT_EQ(Written(3140), detailed);
        if (detailed) {
            EXPECT_EQ(Box(3140), "200.00");
            EXPECT_EQ(Box(3141), "210.00");
            EXPECT_EQ(Box(3117), "60.00");
            EXPECT_EQ(Box(3118), "6.00");
            EXPECT_TRUE(Written(3119));
        }
        for (long box : {3141L, 3117L, 3118L, 3119L}) EXPECT_EQ(Written(box), detailed) << box;
    }

    // Nothing claimed, or only amounts that are not above 0: nothing at all.
    CapitalAllowanceClaimFigures none;
    none.NonTradingZeroEmissionsCarsCA = -50;
    none.OtherNonTradingBalancingCharges = -5;
    ASSERT_TRUE(CClaimsForCapitalAllowances::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, none));
    Library().Clear();
    FillCT600Page5ChargesAndAllowancesNotIncluded(nullptr, 2);
    EXPECT_TRUE(Library().Writes().empty());
}

TEST_F(MainPagesTest, Page5AllowancesIncludedInTheTradingFiguresHaveTheirPlaceInTheReturn) {
    // The restricted allowances of the result record, in the order enterprise zones, zero-emission goods vehicles,
    // charge points, zero-emission cars.
    Result(1)->restricted_allowances[0].charges = 120;
    Result(1)->restricted_allowances[2].charges = 55;
    Result(1)->restricted_allowances[3].charges = 80;
    Result(1)->sba_wda = 900;
    FillCT600Page5ChargesAndAllowances(nullptr, 2);
    const struct {
        const char* element;
        const char* value;
        const char* place;
    } sent[] = {
        {"ElectricChargePointsCharges", "55.00", "AllowancesAndCharges/ElectricChargePoints/BalancingCharges"},
        {"StructuresAndBuildingsAllowances", "900.00", "AllowancesAndCharges/StructuresAndBuildingsCapitalAllowances"},
        {"EnterpriseZonesBalancingCharges", "120.00", "AllowancesAndCharges/EnterpriseZones/BalancingCharges"},
        {"ZeroEmissionsCarsBalancingCharges", "80.00", "AllowancesAndCharges/ZeroEmissionsCars/BalancingCharges"},
    };
    for (const auto& e : sent) {
        bool found = false;
        for (const auto& w : Library().Writes()) {
            if (w.element != e.element) continue;
            found = true;
            EXPECT_EQ(w.parent, "ChargesAndAllowancesIncluded") << e.element;
            EXPECT_EQ(w.value, e.value) << e.element;
            const auto* entry = electronicreturn::FindElementMapEntry(w.parent, w.element);
            ASSERT_NE(entry, nullptr) << e.element;
            EXPECT_EQ(std::string(entry->target), std::string("IRenvelope/CompanyTaxReturn/") + e.place);
        }
        EXPECT_TRUE(found) << e.element;
    }
}

// ---- Pages 6 and 7 -----------------------------------------------------------------------------------------------

TEST_F(MainPagesTest, Page6FirstYearExpenditureInBothModes) {
    r_->charges_and_allowances.ExpenditureOnMachineryWhereFYAIsClaimed = 12345;
    FillCT600Page6QualifyingExpenditure(nullptr, 2);
    EXPECT_EQ(Element("ExpenditureOnMachineryWhereFYAIsClaimed"), "12345.00");
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page6QualifyingExpenditureBoxes();
    EXPECT_EQ(Box(3120), "12345.00");
}

TEST_F(MainPagesTest, Page7RepaymentChoiceNoWritesNothing) {
    // Stored: the small-repayments amount and the joint notice; worked out: the tax paid (1,400) that no tax
    // payable takes comes back as a repayment of corporation tax.
    CT600RepaymentFigures f;
    f.do_not_repay_sums_of = 20;
    f.do_not_repay_20_pounds = 1;  // a later CTAP states the amount, not the tick
    SetCT600Repayments(*r_, f);
    ASSERT_TRUE(WriteRepayments(6));
    CT600RepaymentClaimFigures claims;
    claims.joint_notice = 2;
    claims.surrendered = 300;
    SetCT600RepaymentClaims(*r_, claims);
    ASSERT_TRUE(WriteRepaymentClaims(6));
    Result(1)->reconciliation_figure = 1400;
    r_->summary.loaded = 1;  // the summary as the test keys it
    r_->summary.repayment_claimed = 23;
    FillCT600Page7Repayments(nullptr, 2);
    EXPECT_TRUE(Library().Writes().empty());
    for (std::uint16_t choice : {std::uint16_t{0}, std::uint16_t{24}}) {
        r_->summary.repayment_claimed = choice;
        Library().Clear();
        FillCT600Page7Repayments(nullptr, 2);
        EXPECT_EQ(Element("DoNotRepaySumsOf"), "20.00") << choice;
        EXPECT_EQ(Element("RepaymentOfCorporationTax"), "1400.00") << choice;
        EXPECT_EQ(Element("FollowingAmountSurrenderedUnderS102"), "300.00") << choice;
        EXPECT_EQ(Element("TheJointNoticeWillFollow"), "1") << choice;
        EXPECT_EQ(Element("TheJointNoticeIsAttached"), "-") << choice;
        EXPECT_EQ(Element("DoNotRepay20PoundsOrLess"), "-") << choice;
    }
    // A CTAP before the April 2015 return ticks the box instead.
    r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2014, 1, 1)));
    Library().Clear();
    FillCT600Page7Repayments(nullptr, 2);
    EXPECT_EQ(Element("DoNotRepay20PoundsOrLess"), "1");
    EXPECT_EQ(Element("DoNotRepaySumsOf"), "-");
    r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    // The printed page shows the same figures.
    r_->summary.repayment_claimed = 22;
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page7RepaymentsBoxes();
    EXPECT_EQ(Box(10129), "20.00");
    EXPECT_EQ(Box(10111), "1400.00");
    EXPECT_EQ(Box(10124), "300.00");
}

TEST_F(MainPagesTest, Page7FirstYearCreditPayableLeftOnceTheTaxIsMet) {
    // A first-year tax credit of 1,000 with no tax to pay: paid as that credit, not as a repayment of tax.
    ReconciliationFigures f;
    f.CapAllowTaxCredit = 1000;
    ASSERT_TRUE(CReconciliation::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
    r_->summary.repayment_claimed = 24;
    FillCT600Page7Repayments(nullptr, 2);
    EXPECT_EQ(Element("PayableCapitalAllowancesFirstYearTaxCredit"), "1000.00");
    EXPECT_EQ(Element("RepaymentOfCorporationTax"), "-");
}

// ---- Page 8 ------------------------------------------------------------------------------------------------------

TEST_F(MainPagesTest, Page8BankDetailsAndTheSortCode) {
    std::string error;
    ASSERT_TRUE(WriteBank(BankDetails{7, "North Bank & Co", "99-88-77"}, &error)) << error;
    ASSERT_TRUE(WriteBankAccount(BankAccountDetails{3, 7, "12345678", "Acme <Trading>", "", "12 34 56"}, &error))
        << error;
    ASSERT_TRUE(WriteBankAccount(BankAccountDetails{4, 7, "87654321", "Acme", "", ""}, &error)) << error;
    ASSERT_TRUE(WriteBankAccount(BankAccountDetails{5, 0, "1", "No bank", "", ""}, &error)) << error;
    EXPECT_FALSE(WriteBankAccount(BankAccountDetails{6, 7, "1", "x", "", "12-34-5"}, &error));
    EXPECT_NE(error.find("12-34-5"), std::string::npos);

    const struct {
        std::int32_t account;
        std::uint16_t choice;
        const char* sortCode;
        const char* bank;
    } cases[] = {{3, 22, "123456", "North Bank & Co"},    // the account's own sort code, as the return's six digits
                 {4, 0, "998877", "North Bank & Co"},     // the bank's when the account has none
                 {5, 24, "", "-"},                        // neither: an empty element is still sent
                 {3, 23, "-", "-"},                       // no repayment
                 {0, 22, "-", "-"}};                      // no account chosen
    for (const auto& c : cases) {
        CT600RepaymentFigures f;
        f.bank_account_id = static_cast<std::uint32_t>(c.account);
        SetCT600Repayments(*r_, f);
        ASSERT_TRUE(WriteRepayments(6));  // the filler reads the stored account
        r_->summary.repayment_claimed = c.choice;
        Library().Clear();
        FillCT600Page8BankDetails(nullptr, 2);
        EXPECT_EQ(Element("SortCode"), c.sortCode) << c.account << " " << c.choice;
        EXPECT_EQ(Element("BankOrBuildingSocietyName"), c.bank) << c.account;
    }
    CT600RepaymentFigures f;
    f.bank_account_id = 3;
    SetCT600Repayments(*r_, f);
    ASSERT_TRUE(WriteRepayments(6));
    r_->summary.repayment_claimed = 22;
    Library().Clear();
    FillCT600Page8BankDetails(nullptr, 2);
    EXPECT_EQ(Element("NameOfAccount"), "Acme <Trading>");
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page8BankDetailsBoxes();
    EXPECT_EQ(Box(821), "12-34-56");
    EXPECT_EQ(Box(11137), "12345678");
}

TEST_F(MainPagesTest, Page8DeclarationNameAndDate) {
    CT600Declaration& d = r_->declaration;
    // 50 characters, the 40th a two-byte character: the print keeps it whole.
    const std::string name = std::string(39, 'a') + "\xC3\xA9" + std::string(10, 'b');
    std::strcpy(d.declarant_name, name.c_str());
    std::strcpy(d.declarant_status, "Director");
    const long saved = g_StartUpDate;
    g_StartUpDate = Day(2024, 3, 5);
    const struct {
        long entered;
        std::uint16_t choice;
        const char* date;
    } cases[] = {{0, 33, "2024-03-05"},                // today's date, even with a date entered
                 {Day(2024, 1, 2), 33, "2024-03-05"},
                 {Day(2024, 1, 2), 34, "2024-01-02"},  // the date entered
                 {Day(2024, 1, 2), 32, "-"},           // left blank
                 {Day(2024, 1, 2), 0, "-"}};
    for (const auto& c : cases) {
        d.date.SetDay(static_cast<std::int32_t>(c.entered));
        d.blank_date = c.choice;
        Library().Clear();
        FillCT600Page8Declaration(nullptr, 2);
        EXPECT_EQ(Element("Date"), c.date) << c.choice;
        EXPECT_EQ(Element("Name"), name);
        EXPECT_EQ(Element("Status"), "Director");
    }
    d.date.SetDay(0);
    d.blank_date = kDeclarationDateToday;
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page8DeclarationBoxes();
    EXPECT_EQ(Box(150), std::string(39, 'a') + "\xC3\xA9");
    EXPECT_EQ(Box(139), "05/03/2024");
    g_StartUpDate = saved;
}

TEST_F(MainPagesTest, Page8PaymentsToAPersonSkipEmptyLinesAndACompanyWithoutStatus) {
    CT600PaymentToPersonTexts t;
    t.company_name = "Acme Ltd";
    t.authorised = "J Smith";
    t.address[0] = "1 Road";
    t.address[2] = "Town";
    t.postcode = "AB1 2CD";
    SetCT600PaymentToPerson(*r_, t);
    FillCT600Page8PaymentsToAPerson(nullptr, 2);
    EXPECT_EQ(Element("OfCompany"), "-");
    EXPECT_EQ(Element("Authorise"), "J Smith");
    // The return holds the lines given one after another (its address has no empty line) and the postcode apart.
    EXPECT_EQ(Element("Address1"), "1 Road");
    EXPECT_EQ(Element("Address2"), "Town");
    EXPECT_EQ(Element("Address3"), "-");
    EXPECT_EQ(Element("Address6"), "AB1 2CD");
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page8PaymentsToAPersonBoxes();
    EXPECT_EQ(Box(11131), "1 Road\nTown");
    EXPECT_FALSE(Written(11129));
}

// ---- Every filler -------------------------------------------------------------------------------------------------

TEST_F(MainPagesTest, EveryFillerWritesNothingForACTAPWithoutAReturnRecord) {
    using Filler = bool (*)(TAXI_BOXDATA*, int);
    const Filler fillers[] = {FillCT600Page2Turnover,
                              FillCT600Page2Income,
                              FillCT600Page2ChargeableGains,
                              FillCT600Page3DeductionsAndReliefs,
                              FillCT600Page3TaxCalculation,
                              FillCT600Page4TaxCalculation,
                              FillCT600Page4TaxReconciliation,
                              FillCT600Page5TaxOutstanding,
                              FillCT600Page5Indicators,
                              FillCT600Page5ResearchAndDevelopment,
                              FillCT600Page5ChargesAndAllowances,
                              FillCT600Page5ChargesAndAllowancesNotIncluded,
                              FillCT600Page6QualifyingExpenditure,
                              FillCT600Page6LossesDeficitsAndExcessAmounts,
                              FillCT600Page7Repayments,
                              FillCT600Page8BankDetails,
                              FillCT600Page8PaymentsToAPerson,
                              FillCT600Page8Declaration};
    g_ComputeCTAPCode = 7;  // a one-CTAP period has no second record
    g_CurrentCTAPCode = 7;
    for (Filler f : fillers) EXPECT_TRUE(f(nullptr, 2));
    EXPECT_TRUE(Library().Writes().empty());

    // A return record without its result record: the fillers that read the result write nothing either.
    g_ComputeCTAPCode = 6;
    g_CurrentCTAPCode = 6;
    r_->tax_calculation.franked_investment_income = 10;
    r_->deductions.TaxPayableOnLoansToParticipators = 20;
    r_->enhanced_expenditure.RAndD = 30;
    r_->charges_and_allowances.ExpenditureOnMachineryWhereFYAIsClaimed = 40;
    ctap_datastruct* results = g_CTaxCurrency.ctap_data;
    g_CTaxCurrency.ctap_data = nullptr;
    const Filler readersOfTheResult[] = {FillCT600Page3TaxCalculation,        FillCT600Page4TaxCalculation,
                                         FillCT600Page4TaxReconciliation,     FillCT600Page5TaxOutstanding,
                                         FillCT600Page5ResearchAndDevelopment, FillCT600Page5ChargesAndAllowances,
                                         FillCT600Page6QualifyingExpenditure};
    for (Filler f : readersOfTheResult) EXPECT_TRUE(f(nullptr, 2));
    g_CTaxCurrency.ctap_data = results;
    EXPECT_TRUE(Library().Writes().empty());
}


// ---- Capital allowances of page 5 and qualifying expenditure of page 6 ------------------------------------------

// Assets treated one by one, stored in the client's register for the loaded period.
void StoreSingleAsset(std::uint32_t group, std::uint32_t number, long bought, char pool, double price, double wda,
                      double aia, long disposed = 0, double disposal = 0, double broughtForward = 0,
                      char environmental = 'N') {
    AssetData a;
    a.group = group;
    a.asset_no = number;
    a.purchase_date = static_cast<std::int32_t>(bought);
    a.disposal_date = static_cast<std::int32_t>(disposed);
    a.price = a.initial_wdv = price;
    a.disposal_value = disposal;
    a.pool_type = pool;
    a.pooled_flag = 'N';
    a.environ_friend_flag = environmental;
    ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, a));
    AssetPeriodData p;
    p.group = group;
    p.asset_no = number;
    std::strcpy(p.chart_code, g_CTaxCurrency.chart_code);
    p.wdv_bf = broughtForward;
    p.wda = wda;
    p.aia = aia;
    p.disp = disposal;
    ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, p));
}

TEST_F(MainPagesTest, Page5PoolsPatentsAndOtherAllowancesEitherSideOfTheApril2015Return) {
    ctap_datastruct* res = Result(1);
    res->general_pool->wda = 1000.4;
    res->general_pool->fya100 = 200;
    res->general_pool->aia = 5000;
    res->special_pool->wda = 400;
    res->special_pool->bchg = 150;  // a charge of the special pool is not an allowance of it
    res->motor_wda = 300;           // cars outside the pool
    res->aba_allowances = 200;      // other allowances
    // A patent: 250 of allowance; a patent sold at 500 above its value: a balancing charge; a machine treated on
    // its own: 100 of allowance and 40 of AIA.
    const long bought = Day(2021, 3, 1);
    StoreSingleAsset(CAsset::kPatentsAndLicencesGroup, 1, bought, 'G', 1000, 250, 0);
    StoreSingleAsset(CAsset::kPatentsAndLicencesGroup, 2, Day(2020, 3, 1), 'G', 1000, 0, 0, Day(2021, 6, 1), 1500,
                     1000);
    StoreSingleAsset(2, 3, bought, 'G', 800, 100, 40);

    // From the April 2015 return the car outside the pool and the machine treated on its own, both at the main
    // rate, are machinery and plant of the main pool's box (705); the other allowances keep the record's other 200
    // and the patents' 250.
    const struct {
        long start;
        const char* mainPool;
        const char* otherAllowances;
        const char* otherCharges;
    } cases[] = {{Day(2021, 1, 1), "1600.00", "450.00", "500.00"},   // main pool 1,200 + car 300 + own machine 100
                 {Day(2014, 1, 1), "1200.00", "450.00", "500.00"}};  // the record's other 200 and the patents 250
    for (const auto& c : cases) {
        r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(c.start));
        Library().Clear();
        FillCT600Page5ChargesAndAllowances(nullptr, 2);
        EXPECT_EQ(Element("AnnualInvestmentAllowance"), "5040.00") << c.start;
        EXPECT_EQ(Element("MachineryAndPlantOtherCapitalAllowances"), c.mainPool) << c.start;
        EXPECT_EQ(Element("MachineryAndPlantOtherBalancingCharges"), "-") << c.start;
        EXPECT_EQ(Element("MachineryAndPlantLongLifeCapitalAllowances"), "400.00") << c.start;
        EXPECT_EQ(Element("CarsOutsideGeneralPoolCapitalAllowances"), "300.00") << c.start;
        EXPECT_EQ(Element("OtherChargesAndAllowancesCapitalAllowances"), c.otherAllowances) << c.start;
        EXPECT_EQ(Element("OtherChargesAndAllowancesBalancingCharges"), c.otherCharges) << c.start;
    }
    // The main pool closed with a balancing allowance: it counts among the pool's allowances.
    res->general_pool->bchg = -250;
    Library().Clear();
    FillCT600Page5ChargesAndAllowances(nullptr, 2);
    EXPECT_EQ(Element("MachineryAndPlantOtherCapitalAllowances"), "1450.00");
    UseLayout(kLayoutMainDetailed);
    FetchCT600Page5ChargesAndAllowancesBoxes();
    EXPECT_EQ(Box(998), "1450.00");
    EXPECT_EQ(Box(996), "400.00");

    // Both printed forms, detailed and short, print every box of machinery and plant, the annual investment
    // allowance and the other allowances and charges that the return files, with the figure it files; a box the
    // return leaves out stays blank. A main pool charge of 80 and a special rate pool charge of 150 make boxes 710
    // and 700 filed as well.
    r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
    res->general_pool->bchg = 80;
    const struct {
        const char* element;
        long box;
    } filed[] = {
        {"AnnualInvestmentAllowance", 9124},                   // 690: 5,000 + the machine's 40
        {"MachineryAndPlantLongLifeCapitalAllowances", 996},   // 695: 400
        {"MachineryAndPlantLongLifeBalancingCharges", 997},    // 700: 150
        {"MachineryAndPlantOtherCapitalAllowances", 998},      // 705: 1,000 + 200 + car 300 + machine 100
        {"MachineryAndPlantOtherBalancingCharges", 999},       // 710: 80
        {"OtherChargesAndAllowancesCapitalAllowances", 9104},  // 725: 200 + patents 250
        {"OtherChargesAndAllowancesBalancingCharges", 9105},   // 730: the patent's 500
    };
    for (bool detailed : {true, false}) {
        SCOPED_TRACE(detailed ? "detailed" : "short");
        Detailed(detailed);
        Library().Clear();
        FillCT600Page5ChargesAndAllowances(nullptr, 2);
        UseLayout(detailed ? kLayoutMainDetailed : kLayoutMainShort);
        FetchCT600Page5ChargesAndAllowancesBoxes();
        for (const auto& f : filed) {
            ASSERT_NE(Element(f.element), "-") << f.element;
            EXPECT_EQ(Box(f.box), Element(f.element)) << f.element;
        }
        EXPECT_EQ(Box(998), "1600.00");
        EXPECT_EQ(Box(997), "150.00");
        EXPECT_EQ(Box(999), "80.00");
    }
    Detailed(true);
}

// The allowances with boxes of their own (charge points 713/714, enterprise zones 721/722, zero-emission goods
// vehicles 723/724 and cars 726/727) come out of the pools' boxes: the printed form, short or detailed, and the
// electronic return state each figure once, in the same box. The blocks are set as the computation leaves them: a
// 100% allowance of a kind is part of its pool's `fya100` and its block's pooled allowance, a charge on such an
// asset part of the pool's balancing charge and of its block's charges.
TEST_F(MainPagesTest, Page5AllowancesWithBoxesOfTheirOwnLeaveThePoolsBoxes) {
    struct Case {
        const char* name;
        double mainFya100, specialFya100, mainCharge;  // pool figures: main pool also has 3,600 of WDA
        double chargePoints, enterpriseZones, goodsVehicles, cars, carCharges;
        const char *box705, *box710, *box695, *box713, *box721, *box723, *box726, *box727;
    };
    const Case cases[] = {
        // A zero-emission car of 25,000 at 100%: the main pool keeps its 18% WDA on 20,000 = 3,600.
        {"car", 25000, 0, 0, 0, 0, 0, 25000, 0, "3600.00", "-", "-", "-", "-", "-", "25000.00", "-"},
        // Add a goods vehicle of 40,000 and a charge point of 1,500, both at 100%, and main-rate plant of 10,000
        // with 100% (full expensing): the main pool keeps 3,600 + 10,000 = 13,600.
        {"four kinds", 76500, 0, 0, 1500, 0, 40000, 25000, 0, "13600.00", "-", "-", "1500.00", "-", "40000.00",
         "25000.00", "-"},
        // A car of 25,000 sold for 6,000 after its 100% allowance: the pool's charge of 6,000 is the car's alone
        // (box 727), none is left for box 710.
        {"car sold", 0, 0, 6000, 0, 0, 0, 0, 6000, "3600.00", "-", "-", "-", "-", "-", "-", "6000.00"},
        // The same sale when the main pool also has a charge of its own, 1,000 of the 7,000 charge.
        {"car and pool sold", 0, 0, 7000, 0, 0, 0, 0, 6000, "3600.00", "1000.00", "-", "-", "-", "-", "-",
         "6000.00"},
        // Enterprise-zone plant of 8,000 in the special rate pool (its 100% allowance there), which also has a
        // WDA of 600: the main pool's 3,600 has nothing of it, the special rate pool keeps its 600.
        {"zone in special pool", 0, 8000, 0, 0, 8000, 0, 0, 0, "3600.00", "-", "600.00", "-", "8000.00", "-", "-",
         "-"},
    };
    ctap_datastruct* res = Result(1);
    r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(2024, 4, 1)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        *res->general_pool = ap_data{};
        *res->special_pool = ap_data{};
        res->general_pool->wda = 3600;
        res->general_pool->fya100 = c.mainFya100;
        res->general_pool->bchg = c.mainCharge;
        res->special_pool->wda = c.specialFya100 > 0 ? 600 : 0;
        res->special_pool->fya100 = c.specialFya100;
        for (RestrictedAllowances& block : res->restricted_allowances) block = RestrictedAllowances{};
        res->restricted_allowances[2].pooled_allowance = c.chargePoints;
        res->restricted_allowances[0].pooled_allowance = c.enterpriseZones;
        res->restricted_allowances[1].pooled_allowance = c.goodsVehicles;
        res->restricted_allowances[3].pooled_allowance = c.cars;
        res->restricted_allowances[3].charges = c.carCharges;

        Library().Clear();
        FillCT600Page5ChargesAndAllowances(nullptr, 2);
        const struct {
            const char* element;
            long layoutBox;
            const char* expected;
        } boxes[] = {
            {"MachineryAndPlantOtherCapitalAllowances", 998, c.box705},
            {"MachineryAndPlantOtherBalancingCharges", 999, c.box710},
            {"MachineryAndPlantLongLifeCapitalAllowances", 996, c.box695},
            {"ElectricChargePointsAllowances", 60713, c.box713},
            {"EnterpriseZonesCapitalAllowances", 60721, c.box721},
            {"ZeroEmissionsGoodsVehiclesCapitalAllowances", 60723, c.box723},
            {"ZeroEmissionsCarsCapitalAllowances", 60726, c.box726},
            {"ZeroEmissionsCarsBalancingCharges", 60727, c.box727},
        };
        for (const auto& b : boxes) EXPECT_EQ(Element(b.element), b.expected) << b.element;
        // The same boxes printed, on either return.
        for (bool detailed : {true, false}) {
            Detailed(detailed);
            UseLayout(detailed ? kLayoutMainDetailed : kLayoutMainShort);
            FetchCT600Page5ChargesAndAllowancesBoxes();
            for (const auto& b : boxes) {
                if (std::string(b.expected) == "-")
                    EXPECT_FALSE(Written(b.layoutBox)) << b.element << " detailed " << detailed;
                else
                    EXPECT_EQ(Box(b.layoutBox), b.expected) << b.element << " detailed " << detailed;
            }
        }
        Detailed(true);
    }
}

// Full expensing (box 688, CAA 2001 s.45S as FA 2023 s.7 has it): the main pool's 100% allowance on the register's
// pooled main-rate plant bought from 1 April 2023 with the 100% allowance ticked leaves box 705 for box 688, printed
// on either form and sent. The CTAP is the year to 31 December 2023, straddling 1 April 2023; the main pool has a
// writing-down allowance of 3,600. In the register: a press of 50,000 bought on 1 June 2023 (full expensing), a
// lathe of 12,000 bought on 1 February 2023 with the 100% allowance (before full expensing began: it stays in 705),
// a zero-emission car of 25,000 bought on 1 July 2023 (box 726, its block as the computation leaves it), a drill of
// 4,000 bought on 1 May 2023 without the tick (the annual investment allowance's) and a special rate chiller of
// 8,000 bought on 1 May 2023 with the tick (the special rate pool's, never full expensing).
TEST_F(MainPagesTest, Page5FullExpensingIsBox688OutOfTheMainPool) {
    const auto store = [](std::uint32_t number, long bought, char pool, double price, char fya100,
                          std::uint32_t kinds = 0) {
        AssetData a;
        a.group = 2;
        a.asset_no = number;
        a.purchase_date = static_cast<std::int32_t>(bought);
        a.price = a.initial_wdv = price;
        a.pool_type = pool;
        a.pooled_flag = 'Y';
        a.fya100_flag = fya100;
        a.additional_flags = kinds;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, a));
    };
    store(1, Day(2023, 6, 1), 'G', 50000, 'Y');
    store(2, Day(2023, 2, 1), 'G', 12000, 'Y');
    store(3, Day(2023, 7, 1), 'G', 25000, 'Y', kAssetZeroEmissionsCar);
    store(4, Day(2023, 5, 1), 'G', 4000, 'N');
    store(5, Day(2023, 5, 1), 'S', 8000, 'Y');
    ctap_datastruct* res = Result(1);
    struct Case {
        const char* name;
        long start, end;
        double mainFya100, car;
        const char *box688, *box705;
    } cases[] = {
        // 100% allowance 50,000 + 12,000 + 25,000 = 87,000: 688 = 50,000, 726 = 25,000, 705 = 3,600 + 12,000.
        {"the year to December 2023", Day(2023, 1, 1), Day(2023, 12, 31), 87000, 25000, "50000.00", "15600.00"},
        // The pool's 100% allowance held to 40,000 on the pools screen: the car's 25,000 first, then full expensing
        // takes the 15,000 left; 705 keeps the writing-down allowance alone.
        {"the pool's allowance held down", Day(2023, 1, 1), Day(2023, 12, 31), 40000, 25000, "15000.00", "3600.00"},
        // A CTAP ending on 31 March 2023 holds only the lathe: no full expensing, 705 = 3,600 + 12,000.
        {"a CTAP before April 2023", Day(2023, 1, 1), Day(2023, 3, 31), 12000, 0, "-", "15600.00"},
        // The year to December 2024: the press was bought in an earlier CTAP; 100% keyed on the pool alone (2,000,
        // nothing tells its kind) stays in 705.
        {"a later CTAP", Day(2024, 1, 1), Day(2024, 12, 31), 2000, 0, "-", "5600.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(c.start));
        res->ctap_start.SetDay(static_cast<std::int32_t>(c.start));
        res->ctap_end.SetDay(static_cast<std::int32_t>(c.end));
        *res->general_pool = ap_data{};
        *res->special_pool = ap_data{};
        res->general_pool->wda = 3600;
        res->general_pool->fya100 = c.mainFya100;
        res->special_pool->fya100 = c.start < Day(2024, 1, 1) && c.end >= Day(2023, 5, 1) ? 8000 : 0;
        for (RestrictedAllowances& block : res->restricted_allowances) block = RestrictedAllowances{};
        res->restricted_allowances[3].pooled_allowance = c.car;
        for (bool detailed : {true, false}) {
            SCOPED_TRACE(detailed ? "detailed" : "short");
            Detailed(detailed);
            Library().Clear();
            FillCT600Page5ChargesAndAllowances(nullptr, 2);
            EXPECT_EQ(Element("FullExpensingCapitalAllowances"), c.box688);
            EXPECT_EQ(Element("MachineryAndPlantOtherCapitalAllowances"), c.box705);
            EXPECT_EQ(Element("MachineryAndPlantLongLifeCapitalAllowances"),
                      res->special_pool->fya100 > 0 ? "8000.00" : "-");
            UseLayout(detailed ? kLayoutMainDetailed : kLayoutMainShort);
            FetchCT600Page5ChargesAndAllowancesBoxes();
            if (std::string(c.box688) == "-")
                EXPECT_FALSE(Written(60688));
            else
                EXPECT_EQ(Box(60688), c.box688);
            EXPECT_FALSE(Written(60689));  // the charge of s.45S is not worked out
            EXPECT_EQ(Box(998), c.box705);
        }
    }
    Detailed(true);
    // The allowance goes to the return's own place for box 688.
    const auto* entry = electronicreturn::FindElementMapEntry("ChargesAndAllowancesIncluded",
                                                              "FullExpensingCapitalAllowances");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->target),
              "IRenvelope/CompanyTaxReturn/AllowancesAndCharges/FullExpensing/CapitalAllowances");
}

TEST_F(MainPagesTest, Page6StructuresExpenditureIsSentWithoutABox) {
    BuildingsAllowanceFigures b;
    b.structures_allowance = 150;
    b.structures_qualifying_expenditure = 5000;
    ASSERT_TRUE(btba010_store_figures(g_CTaxCurrency.client_ref.client_no, g_CTaxCurrency.period_id, 1, b));
    FillCT600Page6QualifyingExpenditure(nullptr, 2);
    EXPECT_EQ(Element("QualifyingExpenditureSBA"), "5000.00");
    // The environmentally beneficial plant of a 2021 CTAP is past the enhanced allowances: the total is 0, even
    // with the result record's mark that the pools hold some (a mark, not an amount).
    EXPECT_EQ(Element("DesignatedEnvironmentallyFriendlyMachineryAndPlant"), "-");
    Result(1)->environmental_fya = 1;
    Library().Clear();
    FillCT600Page6QualifyingExpenditure(nullptr, 2);
    EXPECT_EQ(Element("DesignatedEnvironmentallyFriendlyMachineryAndPlant"), "-");
}

TEST_F(MainPagesTest, EnvironmentallyBeneficialPlantTreatedOnItsOwn) {
    // Bought inside the window and treated on its own: counted; pooled, ordinary, or bought after the window:
    // not.
    StoreSingleAsset(2, 1, Day(2019, 6, 1), 'G', 800, 0, 0, 0, 0, 0, 'Y');
    StoreSingleAsset(2, 2, Day(2019, 6, 1), 'G', 300, 0, 0);
    StoreSingleAsset(2, 3, Day(2020, 6, 1), 'G', 700, 0, 0, 0, 0, 0, 'Y');
    AssetData pooled;
    pooled.group = 2;
    pooled.asset_no = 4;
    pooled.purchase_date = static_cast<std::int32_t>(Day(2019, 6, 1));
    pooled.price = pooled.initial_wdv = 500;
    pooled.pooled_flag = 'Y';
    pooled.environ_friend_flag = 'Y';
    ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, pooled));
    const struct {
        long start, end;
        double total;
    } cases[] = {{Day(2019, 1, 1), Day(2019, 12, 31), 800},
                 {Day(2020, 1, 1), Day(2020, 12, 31), 0},
                 {Day(2018, 1, 1), Day(2018, 12, 31), 0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CCapitalAllowancesShared::GetTotalOfEnvFriendlyNonPooledAssets(
                             g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, c.start, c.end),
                         c.total)
            << c.start;
        // The pooled plant is counted apart: the 500 in the pool, bought in 2019.
        EXPECT_DOUBLE_EQ(CCapitalAllowancesShared::GetTotalOfEnvFriendlyPooledAssets(
                             g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, c.start, c.end),
                         c.total > 0 ? 500 : 0)
            << c.start;
    }
}

// ---- Coronavirus support and the losses page --------------------------------------------------------------------

TEST_F(MainPagesTest, Page4CoronavirusFiguresAreSentFromTheirStoredRecord) {
    CoronavirusSupportFigures f;
    f.cjrs_received = 5000;
    f.cjrs_entitlement = 4500;
    f.jrb_overpayments = 1000;
    ASSERT_TRUE(CCoronavirusSupportSchemesAndOverpayments::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id,
                                                                 1, f));
    FillCT600Page4TaxReconciliation(nullptr, 2);
    EXPECT_EQ(Element("CJRSreceived"), "5000.00");
    EXPECT_EQ(Element("CJRSoverpaymentAlreadyAssessed"), "-");  // 0 is left out
    EXPECT_EQ(Element("CJRSdue"), "4500.00");
    EXPECT_EQ(Element("JobRetentionBonusOverpayment"), "1000.00");
}

TEST_F(MainPagesTest, LossesPageHasDataOnlyForAmountsAvailableOrNorthernIreland) {
    EXPECT_FALSE(LossesPageHasData(6));
    EXPECT_FALSE(LossesPageHasData(7));  // no return record
    const struct {
        double CT600Losses::*field;
        double amount;
        bool has;
    } cases[] = {{&CT600Losses::TradingLossesCaseIMaxAvail, 10, true},
                 {&CT600Losses::ExcessChargesMaxAvail, 10, true},
                 {&CT600Losses::NIGroupReliefRestOfUKLossesAgainstNI, 10, true},
                 {&CT600Losses::NonTradingLossesOnIntangiableFixedAssetsArising, 10, true},
                 {&CT600Losses::ExcessManagementExpensesMaxAvail, -10, false},
                 {&CT600Losses::TradingLossesCaseIArising, 10, false},
                 {&CT600Losses::CapitalLossesArising, 10, false}};
    for (const auto& c : cases) {
        r_->losses = CT600Losses{};
        r_->losses.*c.field = c.amount;
        EXPECT_EQ(LossesPageHasData(6), c.has) << c.amount;
    }
}

}  // namespace
