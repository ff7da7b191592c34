// The electronic-only sections (Northern Ireland, restitution tax, R&D expenditure credit) and page F as filed: a return that
// carries their figures is written, its return meets the CT-2014 schema (xmllint) and the message meets the tax
// authority's business rules (xsltproc).
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../records/pages/pages_fixture.h"
#include "busobjects/AboveTheLine.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "electronicreturn/ElementMap.h"
#include "busobjects/CorpLoan.h"
#include "outputs/ct600/CT600A.h"
#include "outputs/ct600/CT600C.h"
#include "outputs/ct600/CT600E.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600F.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/RestitutionTaxDataAccess.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/btrieve.h"
#include "taxdata/CTAPEnumerationSupport.h"

namespace {

namespace fs = std::filesystem;

fs::path HmrcDir() {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    return (root != nullptr ? fs::path(root) : fs::current_path()) / "data" / "hmrc";
}

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs a fixed command line of the test; its exit status, its output in `out`.
int RunCommand(const std::string& command, std::string* out) {
    out->clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out->append(buffer.data(), n);
    return pclose(pipe);
}

class ElectronicSectionsFiling : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        folder_ = fs::temp_directory_path() / ("ctax-sections-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override {
        Library().Clear();
        fs::remove_all(folder_);
        PagesFixture::TearDown();
    }
    // A CTAP after the version-3 date (by default financial year 2021) with its return record.
    void Load(long start = Day(2021, 4, 1), long end = Day(2022, 3, 31)) {
        LoadComputationClient(start, end, {1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        record_ = GetCT600StructForCTAP(6);
        ASSERT_NE(record_, nullptr);
        record_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(start));
        record_->company_information.ctap_end.SetDay(static_cast<std::int32_t>(end));
        Library().Clear();
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }

    // The main return of a small company with profits of 10,000 as its fillers write it, with the supplementary page
    // ticked; a period of calendar year 2021 splits the profits over financial years 2020 and 2021.
    void StartSmallReturn(const char* page, bool calendarYear = false) {
        SYSTEMTIME start{};
        start.wYear = 2021;
        start.wMonth = calendarYear ? 1 : 4;
        start.wDay = 1;
        CElectronicTaxReturnDataAccess& lib = Library();
        ASSERT_TRUE(lib.StartReturn(1));
        lib.SetChannelTimestamp("2026-12-13T06:00:00");
        ASSERT_TRUE(lib.SetGatewayDetails("SENDER1", "s3cret-Pa55word", "", "1234", &start, 1, 1, "agent@example.com"));
        lib.SetTextElement("NewOrAmended", "ReturnType", "new");
        lib.SetTextElement("CompanyInformation", "Name", "Acme Trading Ltd");
        lib.SetTextElement("CompanyInformation", "RegistrationNumber", "01234567");
        lib.SetTextElement("CompanyInformation", "TaxReferenceDistrictNumber", "123");
        lib.SetTextElement("CompanyInformation", "TaxReferenceUTR", "1234567890");
        lib.SetTextElement("CompanyInformation", "Type", "0");
        lib.SetTextElement("AboutThisReturn", "PeriodFrom", calendarYear ? "2021-01-01" : "2021-04-01");
        lib.SetTextElement("AboutThisReturn", "PeriodTo", calendarYear ? "2021-12-31" : "2022-03-31");
        lib.SetFlagElement("AboutThisReturn", "AccountsThisPeriod", 1);
        lib.SetFlagElement("AboutThisReturn", "ComputationsThisPeriod", 1);
        if (page != nullptr) lib.SetFlagElement("AboutThisReturn", page, 1);
        lib.SetMoneyElement("Income", "TradingAndProfessionalProfits", 10000);
        lib.SetMoneyElement("Income", "NetTradingAndProfessionalProfits", 10000);
        lib.SetMoneyElement("ChargeableGains", "ProfitsBeforeOtherDeductionsAndReliefs", 10000);
        // Group relief claimed (never with a calendar-year period here) comes off the profits chargeable.
        const double chargeable = 10000 - group_relief_ - group_relief_brought_forward_;
        const double tax = chargeable * 19 / 100;
        lib.SetMoneyElement("DeductionsAndReliefs", "ProfitsBeforeChargesAndGroupRelief", 10000);
        if (group_relief_ > 0) lib.SetMoneyElement("DeductionsAndReliefs", "GroupRelief", group_relief_);
        if (group_relief_brought_forward_ > 0)
            lib.SetMoneyElement("DeductionsAndReliefs", "GroupReliefForCarriedForwardLosses",
                                group_relief_brought_forward_);
        lib.SetMoneyElement("DeductionsAndReliefs", "ProfitsChargeableToCorporationTax", chargeable);
        lib.SetTextElement("TaxCalculation", "FinancialYearOne", calendarYear ? "2020" : "2021");
        // Over calendar year 2021, 90 of its 365 days fall in financial year 2020.
        lib.SetMoneyElement("TaxCalculation", "ProfitFY1", calendarYear ? 2466 : chargeable);
        lib.SetTextElement("TaxCalculation", "RateOfTaxFY1", "19.00%");
        lib.SetMoneyElement("TaxCalculation", "TaxFY1", calendarYear ? 468.54 : tax);
        if (calendarYear) {
            lib.SetTextElement("TaxCalculation", "FinancialYearTwo", "2021");
            lib.SetMoneyElement("TaxCalculation", "ProfitFY2", 7534);
            lib.SetTextElement("TaxCalculation", "RateOfTaxFY2", "19.00%");
            lib.SetMoneyElement("TaxCalculation", "TaxFY2", 1431.46);
        }
        lib.SetMoneyElement("TaxCalculation", "CorporationTax", tax);
        lib.SetMoneyElement("TaxCalculation", "CorporationTaxChargeable70", tax);
        lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "NetCorporationTaxLiability", tax);
        // The tax on loans to participators (box 480) is chargeable and payable with the corporation tax.
        if (loans_tax_ > 0)
            lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayableUnderS419ICTA", loans_tax_);
        lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "CorporationTaxChargeable83", tax + loans_tax_);
        lib.SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayable", tax + loans_tax_);
        lib.SetTextElement("Declaration", "Date", "2026-12-13");
        lib.SetTextElement("Declaration", "Name", "A Director");
        lib.SetTextElement("Declaration", "Status", "Director");
    }

    // Writes the return; its XML, with the schema's verdict checked. The business rules' too, unless `rules` is
    // given: then the texts of the rules broken are handed back in it.
    std::string WriteAndCheck(std::vector<std::string>* rules = nullptr) {
        std::string irmark, xml;
        EXPECT_TRUE(Library().WriteReturn(folder_.string(), "CT7_5", "", irmark, xml)) << Library().LastError();
        if (xml.empty()) return xml;
        const std::size_t from = xml.find("<IRenvelope");
        const std::size_t to = xml.find("</IRenvelope>");
        EXPECT_TRUE(from != std::string::npos && to != std::string::npos) << xml;
        if (from == std::string::npos || to == std::string::npos) return xml;
        const fs::path body = folder_ / "irenvelope.xml";
        const fs::path message = folder_ / "message.xml";
        std::ofstream(body) << "<?xml version=\"1.0\"?>\n" << xml.substr(from, to + 13 - from) << "\n";
        std::ofstream(message) << xml;
        std::string out;
        EXPECT_EQ(RunCommand("xmllint --nonet --noout --schema " + Quote(HmrcDir() / "CT-2014-v1-993.xsd") + " " +
                          Quote(body) + " 2>&1",
                      &out),
                  0)
            << out << "\n" << xml.substr(from, to + 13 - from);
        EXPECT_EQ(RunCommand("xsltproc --nonet " + Quote(HmrcDir() / "rules" / "CT-2014-v1-993.xslt") + " " + Quote(message) +
                          " 2>&1",
                      &out),
                  0)
            << out;
        // The rules broken, but for those the accounts and computations attached to a filed return clear.
        std::set<std::string> broken;
        const std::string open = "<err:Number>";
        for (std::size_t at = out.find(open); at != std::string::npos; at = out.find(open, at + 1))
            broken.insert(out.substr(at + open.size(), out.find('<', at + open.size()) - at - open.size()));
        broken.erase("9113");
        broken.erase("9965");
        if (rules != nullptr) {
            rules->clear();
            const std::string textOpen = "<err:Text>";
            for (std::size_t at = out.find(textOpen); at != std::string::npos; at = out.find(textOpen, at + 1)) {
                const std::string text = out.substr(at + textOpen.size(),
                                                    out.find('<', at + textOpen.size()) - at - textOpen.size());
                if (text.rfind("You must provide", 0) != 0) rules->push_back(text);
            }
            return xml;
        }
        std::string list;
        for (const std::string& n : broken) list += n + " ";
        EXPECT_TRUE(broken.empty()) << list << "\n" << out;
        return xml;
    }
    static std::size_t Count(const std::string& xml, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
        return n;
    }
    static void SetColumn(CT600Struct& r, int column, int item, double amount) {
        std::memcpy(r.northern_ireland.trading[column].data + item * 8, &amount, 8);
    }

    // A company's claim to group relief stored for the CTAP (record type 100), with its tax reference.
    static void Claim(std::uint32_t seq, const char* name, double amount, double broughtForward, long start, long end) {
        char text[256] = {};
        std::strncpy(text, name, sizeof text - 1);
        char district[5] = "123", first[7] = "12345", second[7] = "67890";
        std::uint32_t s = static_cast<std::uint32_t>(start), e = static_cast<std::uint32_t>(end);
        const FAC_ROW fields[] = {{4700, 256, kFacText, text},          {4701, 4, kFacNumber, &s},
                                  {4706, 4, kFacNumber, &e},            {4702, 5, kFacText, district},
                                  {4703, 7, kFacText, first},           {4704, 7, kFacText, second},
                                  {4705, 8, kFacNumber, &amount},       {4711, 8, kFacNumber, &broughtForward},
                                  {}};
        ASSERT_TRUE(IsStored(WritePageRecord(100, 6, seq, fields, "test")));
    }

    fs::path folder_;
    CT600Struct* record_ = nullptr;
    double group_relief_ = 0;
    double group_relief_brought_forward_ = 0;
    double loans_tax_ = 0;
};

// Every element the Northern Ireland section writes has its one place: the section's names are the 2014 return's
// steps under NorthernIreland joined with "_", with BroughtForward, CarriedForward and CarriedBack shortened.
TEST_F(ElectronicSectionsFiling, EveryNorthernIrelandElementHasItsPlaceInTheSchema) {
    Load();
    record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 0] = 1;
    record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 1] = 1;
    record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 2] = 1;
    record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 3] = 1;
    // Every item with a whole-company figure, so that every element is written.
    for (int item = 0; item < 36; ++item) SetColumn(*record_, 0, item, 1);
    ASSERT_TRUE(FillCT600PageGElements(2, 2));
    std::set<std::string> targets;
    int written = 0;
    for (const auto& w : Library().Writes()) {
        if (w.parent != "NorthernIreland") continue;
        ++written;
        const auto* e = electronicreturn::FindElementMapEntry(w.parent, w.element);
        ASSERT_NE(e, nullptr) << w.element;
        ASSERT_EQ(e->kind, electronicreturn::ElementMapKind::Mapped) << w.element;
        EXPECT_GE(electronicreturn::CT2014PathOrder(e->target), 0) << e->target;
        EXPECT_TRUE(targets.insert(e->target).second) << w.element << " shares " << e->target;
    }
    EXPECT_EQ(written, 104);
    const struct {
        const char* element;
        const char* target;
    } cases[] = {
        {"Trading_LossesBFwd_RestOfUK", "NorthernIreland/Trading/LossesBroughtForward/RestOfUK"},
        {"ProfitsBeforeDeductions_DeficitsBFwd_Total", "NorthernIreland/ProfitsBeforeDeductions/DeficitsBroughtForward/Total"},
        {"DeductionsAndReliefs_CFwdNonTradeDeficits_NorthernIreland",
         "NorthernIreland/DeductionsAndReliefs/CarriedForwardNonTradeDeficits/NorthernIreland"},
        {"DeductionsAndReliefs_TradingLossesCFwdUsed_RestOfUK",
         "NorthernIreland/DeductionsAndReliefs/TradingLossesCarriedForwardUsed/RestOfUK"},
        {"DeductionsAndReliefs_GroupReliefForCFwdLosses_Total",
         "NorthernIreland/DeductionsAndReliefs/GroupReliefForCarriedForwardLosses/Total"},
        {"DeductionsAndReliefs_TradingLossesCBack", "NorthernIreland/DeductionsAndReliefs/TradingLossesCarriedBack"},
        {"LossesDeficitsAndExcess_LossesOfTradesOutsideUK_Total", "NorthernIreland/LossesDeficitsAndExcess/LossesOfTradesOutsideUK/Total"},
        {"Indicators_SMEelectionIntoLargeCompanyRegime", "NorthernIreland/Indicators/SMEelectionIntoLargeCompanyRegime"},
    };
    for (const auto& c : cases) {
        const auto* e = electronicreturn::FindElementMapEntry("NorthernIreland", c.element);
        ASSERT_NE(e, nullptr) << c.element;
        EXPECT_EQ(std::string(e->target), std::string("IRenvelope/CompanyTaxReturn/") + c.target);
    }
    // A column the 2014 return does not have for an item has no entry: it could never be filed.
    EXPECT_EQ(electronicreturn::FindElementMapEntry("NorthernIreland", "Trading_LossesBFwdUsed_NorthernIreland"),
              nullptr);
}

// All zero, and then with split figures: both returns meet the schema. The business rules of schema 1.993 take the
// Northern Ireland company flags (boxes 5 to 8) only for periods ending on or after 1 April 2050 (rule 9102), so a
// return of this 2021 period breaks that rule whatever its page G holds, as the warning a user filing it is given
// says (a return with Northern Ireland figures cannot yet be filed); page G itself holds each figure the main
// return states, split so that the two parts add up to it, and no rule of its boxes is broken. All nil, page G
// holds nothing, which the rules refuse beside its tick (box 125).
TEST_F(ElectronicSectionsFiling, AReturnWithTheNorthernIrelandSectionMeetsTheSchema) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split);
        Load();
        if (split) {
            // Columns: 0 the whole company, 1 Northern Ireland, 2 the rest of the UK. The small return's profits of
            // 10,000 are its trading profits (box 155), net trading profits (165), profits before other deductions
            // (235), before donations and group relief (300) and chargeable (315); items 0, 3, 5, 8, 22 and 26
            // split them 4,000 to Northern Ireland and 6,000 to the rest of the UK.
            for (const int item : {0, 3, 5, 8, 22, 26}) {
                SetColumn(*record_, 1, item, 4000);
                SetColumn(*record_, 2, item, 6000);
                SetColumn(*record_, 0, item, 10000);
            }
            record_->northern_ireland.spare[kNorthernIrelandFlagsAt + 2] = 1;  // pre-commencement assets
        }
        StartSmallReturn("CT600G");
        Library().SetFlagElement("CompanyInformation", "NorthernIreland_NItradingActivity", 1);
        ASSERT_TRUE(FillCT600PageGElements(2, 2));
        std::vector<std::string> rules;
        const std::string xml = WriteAndCheck(&rules);
        EXPECT_EQ(Count(xml, "<RestOfUK>"), split ? 6u : 0u);
        std::vector<std::string> expected = {
            "Boxes 5, 6, 7 and 8 can only be completed if the To date in Box 35 is on or after 01 April 2050"};
        if (!split) expected.push_back("Supplementary form CT600G must be present if Box 125 is completed");
        EXPECT_EQ(rules, expected);
        if (!split) {
            EXPECT_EQ(xml.find("<NorthernIreland><Trading>"), std::string::npos) << xml;
        } else {
            EXPECT_NE(xml.find("<NorthernIreland><Trading><Profits><NorthernIreland>4000.00</NorthernIreland>"
                               "<RestOfUK>6000.00</RestOfUK><Total>10000.00</Total></Profits>"),
                      std::string::npos)
                << xml;
            EXPECT_NE(xml.find("<ChargeableProfits><NorthernIreland>4000.00</NorthernIreland><RestOfUK>6000.00"
                               "</RestOfUK><Total>10000.00</Total></ChargeableProfits>"),
                      std::string::npos)
                << xml;
            EXPECT_NE(xml.find("<Indicators><PreCommencementAssets>yes</PreCommencementAssets></Indicators>"),
                      std::string::npos);
        }
        Library().Clear();
        PagesFixture::TearDown();
        PagesFixture::SetUp();
    }
}

// Restitution tax in one financial year and over two: the years, rates and amounts reach their places, the second
// year only when there is one, and the return is valid and accepted.
TEST_F(ElectronicSectionsFiling, AReturnWithRestitutionTaxIsValidAndAccepted) {
    struct Case {
        std::uint32_t year2;
        double rate1, rate2;
    };
    // The restitution interest is taxed at 45%, the rate the rules check.
    for (const Case c : {Case{0, 45, 0}, Case{2021, 45, 45}}) {
        const bool twoYears = c.year2 != 0;
        if (twoYears) Load(Day(2021, 1, 1), Day(2021, 12, 31));
        else Load();
        RestitutionTaxBlock b{};
        b.k5 = 1900;
        b.interest = 1000;
        b.year1 = twoYears ? 2020 : 2021;
        b.interest1 = c.year2 == 0 ? 1000 : 600;
        b.rate1 = c.rate1;
        b.tax1 = b.interest1 * c.rate1 / 100;
        b.year2 = c.year2;
        b.interest2 = c.year2 == 0 ? 0 : 400;
        b.rate2 = c.rate2;
        b.tax2 = b.interest2 * c.rate2 / 100;
        b.k20 = b.tax1 + b.tax2;
        b.k25 = 0;
        b.k30 = b.k5 + b.k20;
        b.k35 = b.k20;
        SetRestitutionTaxBlock(*record_, b);
        StartSmallReturn("CT600K", twoYears);
        // What the main return's tax-outstanding section states of it.
        Library().SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "RestitutionTax", b.k35);
        Library().SetMoneyElement("CalculationOfTaxOutstandingOrOverpaid", "TaxPayableIncludingRestitutionTax", b.k30);
        ASSERT_TRUE(FillRestitutionTaxElements(2, 0));
        const std::string xml = WriteAndCheck();
        SCOPED_TRACE(c.year2);
        EXPECT_NE(xml.find("<RestitutionTax><TaxCalculation><SAbeforeRestitutionTax>1900.00</SAbeforeRestitutionTax>"
                           "<RestitutionInterest>1000.00</RestitutionInterest>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find(twoYears ? "<FinancialYearOne><Year>2020</Year>" : "<FinancialYearOne><Year>2021</Year>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<TaxRate>45.00</TaxRate>"), std::string::npos);
        EXPECT_EQ(xml.find("<FinancialYearTwo>") != std::string::npos, c.year2 != 0);
        if (c.year2 != 0) {
            EXPECT_NE(xml.find("<FinancialYearTwo><Year>2021</Year><AmountOfInterest>400.00</AmountOfInterest>"
                               "<TaxRate>45.00</TaxRate><Tax>180.00</Tax></FinancialYearTwo>"),
                      std::string::npos)
                << xml;
        }
        EXPECT_NE(xml.find("<RestitutionTaxNowPayable>"), std::string::npos);
        Library().Clear();
        PagesFixture::TearDown();
        PagesFixture::SetUp();
    }
}

// An R&D expenditure credit claim: the steps go under ResearchAndDevelopment, the section's own company information
// is left to the return's, step 1 sets the credit of 1,300 against the corporation tax of 1,900 (box 530 states the
// same, as the reconciliation's filler writes it), and the return is valid and accepted.
TEST_F(ElectronicSectionsFiling, AReturnWithTheRDECSectionIsValidAndAccepted) {
    Load();
    AboveTheLineFigures f{};
    f.QualifyingExpenditurePostApril2020 = 10000;
    f.CalculatedTaxCredit = 1300;
    f.AdditionalAddBackToProfits = 1300;
    ASSERT_TRUE(CAboveTheLine::Store(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, f));
    record_->tax_calculation.corporation_tax_chargeable = 1900;
    StartSmallReturn("CT600L");
    Library().SetMoneyElement("TaxReconciliation", "RandDOnlyTaxCredit", 1300);
    Library().SetMoneyElement("TaxReconciliation", "ResearchAndDevelopmentTaxCredit", 1300);
    Library().SetMoneyElement("TaxReconciliation", "TaxOutstanding", 600);
    ASSERT_TRUE(FillResearchAndDevelopmentElements(2, 2));
    int underParent = 0;
    for (const auto& w : Library().Writes()) underParent += w.parent == "ResearchAndDevelopment";
    EXPECT_GT(underParent, 0);
    const std::string xml = WriteAndCheck();
    EXPECT_NE(xml.find("<ResearchAndDevelopment><Step1><RandDExpenditureOnWhichRDECisClaimedInThisAccountingPeriod>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<RDECclaimForThisAccountingPeriod>1300.00</RDECclaimForThisAccountingPeriod>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Count(xml, "<CompanyName>"), 1u);
    EXPECT_NE(xml.find("<AmountOfRDECusedToDischargeCorporationTaxAtStep1>1300.00<"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<RDECstep1DischargeAmount>1300.00</RDECstep1DischargeAmount><Total>1300.00</Total>"),
              std::string::npos)
        << xml;
}

// Page C's claims to group relief, of this period and brought forward: each company goes to its own Company of the
// list, numbered as claimed, its period only when it is not the return's own, and the totals to theirs.
TEST_F(ElectronicSectionsFiling, AReturnWithClaimsToGroupReliefIsValidAndAccepted) {
    Load();
    Claim(1, "Sister Company Ltd", 300, 0, 0, 0);
    Claim(2, "Cousin Company Ltd", 200, 0, Day(2021, 1, 1), Day(2021, 12, 31));
    Claim(3, "Brought Forward Ltd", 0, 900, 0, 0);
    // Both claims authorised by copies of the notices of consent.
    std::uint32_t attached = 1;
    const FAC_ROW header[] = {{4806, 4, kFacNumber, &attached}, {4813, 4, kFacNumber, &attached}, {}};
    PutRecord(99, 6, header);
    group_relief_ = 500;
    group_relief_brought_forward_ = 900;
    StartSmallReturn("CT600C");
    ASSERT_TRUE(FillCT600CClaimsToGroupRelief(nullptr, 2));
    // The copies of the notices travel with the return as a PDF.
    const fs::path notices = folder_ / "notices.pdf";
    std::ofstream(notices) << "%PDF-1.4 notices of consent";
    AttachmentRecord attachment;
    attachment.path = notices.string();
    attachment.kind = 0;
    attachment.format = 0;
    Library().AddAttachment(&attachment);
    const std::string xml = WriteAndCheck();
    EXPECT_NE(xml.find("<ClaimToGroupRelief><CompanyInformation><Company><Name>Sister Company Ltd</Name>"
                       "<TaxReference>1234567890</TaxReference><AmountClaimed>300.00</AmountClaimed></Company>"
                       "<Company><Name>Cousin Company Ltd</Name><AccountingPeriod><From>2021-01-01</From>"
                       "<To>2021-12-31</To></AccountingPeriod><TaxReference>1234567890</TaxReference>"
                       "<AmountClaimed>200.00</AmountClaimed></Company>"
                       "<TotalAmountClaimed>500.00</TotalAmountClaimed></CompanyInformation>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<GroupReliefForCarriedForwardLosses><CompanyInformation><Company><Name>Brought Forward Ltd"
                       "</Name><TaxReference>1234567890</TaxReference><AmountClaimed>900.00</AmountClaimed>"
                       "</Company><TotalAmountClaimed>900.00</TotalAmountClaimed></CompanyInformation>"
                       "<ClaimAuthorisation><CopyOfNoticesOfConsentAttached>yes</CopyOfNoticesOfConsentAttached>"),
              std::string::npos)
        << xml;
    // Every row of the longest list the return can hold has its places; one more has none.
    for (const char* list : {"ClaimsToGroupReliefList", "ClaimsToGroupReliefBFwdList",
                             "AmountsSurrenderedAsGroupReliefList", "AmountsSurrenderedAsGroupReliefBFwdList"}) {
        const auto* name = electronicreturn::FindElementMapEntry(list, "NameOfCompanyClaiming99");
        ASSERT_NE(name, nullptr) << list;
        EXPECT_NE(std::string(name->target).find("/Company[99]/Name"), std::string::npos) << name->target;
        EXPECT_EQ(electronicreturn::FindElementMapEntry(list, "NameOfCompanyClaiming100"), nullptr) << list;
    }
}

// A step of the R&D expenditure credit that the return carries states the amounts the schema requires of it, as
// 0.00 when they are nothing (its filler sends no amount of 0): a step 2 with only its charge on the credit, a step 6
// with only the credit used for another company of this return. A step the return does not carry is not made up.
TEST_F(ElectronicSectionsFiling, AnRDECStepWithNilRequiredAmountsStatesThemAsZero) {
    Load();
    StartSmallReturn("CT600L");
    CElectronicTaxReturnDataAccess& lib = Library();
    lib.SetMoneyElement("ResearchAndDevelopment", "RDECclaimForThisAccountingPeriod", 1300);
    lib.SetMoneyElement("ResearchAndDevelopment", "TotalRDECforTheAccountingPeriod", 1300);
    lib.SetMoneyElement("ResearchAndDevelopment", "CorporationTaxChargeOnRDECforThisAccountingPeriod", 247);
    lib.SetMoneyElement("ResearchAndDevelopment", "AmountUsedToDischargeOtherCompanyLiabilityOnThisCTSA", 100);
    std::vector<std::string> rules;
    const std::string xml = WriteAndCheck(&rules);
    EXPECT_NE(xml.find("<Step2><Step1BalanceCarriedForwardToStep2>0.00</Step1BalanceCarriedForwardToStep2>"
                       "<CorporationTaxChargeOnRDECforThisAccountingPeriod>247.00"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<Step2RestrictionCarriedForwardToNextAccountingPeriod>0.00"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Step6><Step5BalanceCarriedForwardToStep6>0.00</Step5BalanceCarriedForwardToStep6>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<TotalUsedToDischargeOtherCompanyLiability>0.00"), std::string::npos) << xml;
    for (const char* absent : {"<Step3>", "<Step4>", "<Step5>", "<Step7>", "<PreStep1Restriction>"})
        EXPECT_EQ(xml.find(absent), std::string::npos) << absent << "\n" << xml;
    // Nothing was set against a liability, and the schema's total says so.
    EXPECT_NE(xml.find("<TotalRandDSetOffAgainstLiabilities><Total>0.00</Total></TotalRandDSetOffAgainstLiabilities>"),
              std::string::npos)
        << xml;
    // Step 2 goes with what is carried forward, nothing as 0.00, as the tax authority's rules ask.
    EXPECT_NE(xml.find("<RDECcarriedForward><Step2Restriction>0.00</Step2Restriction>"
                       "<BalanceCarriedForwardToNextAccountingPeriod>0.00</BalanceCarriedForwardToNextAccountingPeriod>"
                       "<TotalCarriedForwardToNextAP>0.00</TotalCarriedForwardToNextAP></RDECcarriedForward>"),
              std::string::npos)
        << xml;
    for (const std::string& rule : rules) EXPECT_EQ(rule.find("RDEC carried forward section"), std::string::npos) << rule;
}

// Page F as filed: the answers of its information as the return's yes, no and not applicable, the training
// allowance, the relevant shipping profits, every ship numbered in order with its profits, the total; the
// representative company, which the return has no place for, is left out, and the company is stated once.
TEST_F(ElectronicSectionsFiling, AReturnWithTonnageTaxMeetsTheSchema) {
    ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
    Load();
    TonnageTaxInfoBlock info{};
    std::strcpy(info.group_name, "Fleet Group");
    std::strcpy(info.representative_name, "Lead Shipping");
    info.group_election = kTTGroupElectionYes;
    info.training_certificate = kTTTrainingYes;
    info.company_limit = kTTCompanyLimitNotApplicable;
    info.group_limit = kTTGroupLimitYes;
    info.ships_not_registered = kTTShipsNotRegisteredYes;
    info.flagging = kTTFlaggingYes;
    info.offshore = kTTOffshoreYes;
    info.training_allowance_carried_forward = 250;
    SetTonnageTaxInfo(*record_, info);
    ASSERT_TRUE(WriteTonnageTaxInfo(6));
    RelevantShippingProfitsBlock shipping{};
    shipping.accounts_profit = 1000;
    shipping.disposal_loss = 250;
    shipping.gross_dividends = 10;
    SetRelevantShippingProfits(*record_, shipping);
    ASSERT_TRUE(WriteRelevantShippingProfits(6));
    CT600TonnageTaxProfits& block = record_->tonnage_tax.profits;
    TonnageTaxShipRow** tail = &block.ships;
    for (int k = 1; k <= 9; ++k) {
        auto* s = new TonnageTaxShipRow{};
        std::snprintf(s->name, sizeof s->name, "Ship %d", k);
        std::snprintf(s->imo_number, sizeof s->imo_number, "912345%d", k);
        std::strcpy(s->interest, "O");
        s->gross_tonnage = 1000;
        s->net_tonnage = k == 1 ? 0 : 800;
        s->days_operated = 365;
        s->profits = k == 2 ? 0 : 1000.40;
        s->flagged = 1;
        *tail = s;
        tail = &s->next;
    }
    block.total = TonnageTaxShipsTotal(block.ships);
    block.loaded = 1;
    StartSmallReturn("CT600F");
    ASSERT_TRUE(FillCT600FPage3(nullptr, 2));
    ASSERT_TRUE(FillCT600FRelevantShippingProfits(nullptr, 2));
    ASSERT_TRUE(FillCT600FTonnageTaxInformation(nullptr, 2));
    ASSERT_TRUE(FillCT600FCompanyInformation(nullptr, 2));
    std::vector<std::string> rules;
    const std::string xml = WriteAndCheck(&rules);
    // The main return's income (box 200, which its own page fills) is the one thing the rules miss here.
    EXPECT_EQ(rules, std::vector<std::string>{"If Box 120 is completed then Box 200 must be completed."});
    EXPECT_EQ(Count(xml, "<Ship>"), 9u) << xml;
    EXPECT_EQ(Count(xml, "<CompanyName>"), 1u) << xml;
    EXPECT_EQ(Count(xml, "<From>"), 1u) << xml;
    EXPECT_EQ(xml.find("Lead Shipping"), std::string::npos) << xml;
    for (const char* part : {"<GroupElection>yes</GroupElection><Name>Fleet Group</Name>",
                             "<TrainingCertificate>yes</TrainingCertificate>",
                             "<CompanyMetCharteredInLimit>na</CompanyMetCharteredInLimit>",
                             "<GroupMetCharteredInLimit>yes</GroupMetCharteredInLimit>",
                             "<NotRegistered>yes</NotRegistered><Flagging>yes</Flagging>",
                             "<OffshoreActivities>yes</OffshoreActivities>",
                             "<OffshoreTrainingAllowance><CarriedForward>250.00</CarriedForward>",
                             "<Other><Profit>1000.00</Profit></Other><DisposalOfAssets><Loss>250.00</Loss>",
                             "<Name>Ship 1</Name><IMOnumber>9123451</IMOnumber><InterestInShip>O</InterestInShip>"
                             "<GrossTonnage>1000</GrossTonnage><NetTonnage>0</NetTonnage><NumberDays>365</NumberDays>"
                             "<Profits>1000.40</Profits><Flagged>yes</Flagged><FirstTime>no</FirstTime>",
                             "<Name>Ship 2</Name>", "<Profits>0.00</Profits>", "<Name>Ship 9</Name>",
                             "<Total>8003.00</Total></QualifyingShips>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
}

// Page C's surrenders, of this period and brought forward, as filed: the amounts by kind with their totals, each
// claimant company (Northern Ireland's losses have their place too, checked by the map's test of places), the
// consent with its declaration (the company stated by name, reference and period, the
// declaration accepted) and, brought forward, the consent under a simplified arrangement; the claims authorised
// under a simplified arrangement by a named person. The EUFT, which the return has no place for, is left out.
TEST_F(ElectronicSectionsFiling, AReturnWithSurrendersConsentsAndAuthorisationsIsValid) {
    Load();
    auto surrender = [](std::uint32_t seq, const char* name, double amount, double broughtForward) {
        char text[256] = {};
        std::strncpy(text, name, sizeof text - 1);
        char district[5] = "123", first[7] = "12345", second[7] = "67890";
        const FAC_ROW fields[] = {{4900, 256, kFacText, text},     {4902, 5, kFacText, district},
                                  {4903, 7, kFacText, first},      {4904, 7, kFacText, second},
                                  {4905, 8, kFacNumber, &amount},  {4907, 8, kFacNumber, &broughtForward},
                                  {}};
        ASSERT_TRUE(IsStored(WritePageRecord(102, 6, seq, fields, "test")));
    };
    std::strcpy(record_->company_information.company_name, "Acme Trading Ltd");
    std::strcpy(record_->company_information.tax_office_prefix, "123");
    std::strcpy(record_->company_information.tax_district, "12345");
    std::strcpy(record_->company_information.tax_reference, "67890");
    record_->company_information.loaded = 1;  // as the set-up leaves it
    surrender(1, "Claimant One Ltd", 400, 0);
    surrender(2, "Claimant Two Ltd", 100, 300);
    CT600GroupReliefSurrendered& g = record_->group_relief_surrendered;
    g.trading_losses = 300;
    g.loan_relationship_deficits = 120;
    g.excess_management_expenses = 80;
    std::strcpy(g.consent_name, "A Director");
    std::strcpy(g.consent_status, "Director");
    g.consent_indicator_5016 = 1;
    g.trading_losses_bf = 300;
    std::strcpy(g.bf_consent_name, "A Director");
    std::strcpy(g.bf_consent_status, "Director");
    g.bf_consent_indicator_5025 = 1;
    ASSERT_EQ(WriteGroupRelief(6), 1);
    // The claims are authorised under a simplified arrangement.
    char person[256] = "B Secretary", company[256] = "Group Parent Ltd", status[256] = "Company secretary";
    const FAC_ROW authorisation[] = {{4802, 256, kFacText, person}, {4803, 256, kFacText, company},
                                     {4807, 256, kFacText, status}, {}};
    PutRecord(99, 6, authorisation);
    Claim(1, "Sister Company Ltd", 300, 0, 0, 0);
    group_relief_ = 300;
    StartSmallReturn("CT600C");
    ASSERT_TRUE(FillCT600CClaimsToGroupRelief(nullptr, 2));
    ASSERT_TRUE(FillCT600CSurrendersAsGroupRelief(nullptr, 2));
    ASSERT_TRUE(FillCT600CPage3(nullptr, 2));
    ASSERT_TRUE(FillCT600CPage4(nullptr, 2));
    const std::string xml = WriteAndCheck();
    for (const char* part :
         {"<SurrenderedGroupRelief><TradingLosses>300.00</TradingLosses>"
          "<NonTradingDeficit>120.00</NonTradingDeficit><ExcessManagementExpenses>80.00</ExcessManagementExpenses>"
          "<TotalSurrender>500.00</TotalSurrender><SurrenderInformation><Company><Name>Claimant One Ltd</Name>",
          "<AmountSurrenderedTotal>500.00</AmountSurrenderedTotal></SurrenderInformation><ConsentToSurrender>"
          "<ConsentOptions><NoticeOfConsentCompleted>yes</NoticeOfConsentCompleted></ConsentOptions><Declaration>"
          "<CompanyName>Acme Trading Ltd</CompanyName><TaxReference>1234567890</TaxReference>",
          "<AccountingPeriod><From>2021-04-01</From><To>2022-03-31</To></AccountingPeriod>"
          "<AcceptDeclaration>yes</AcceptDeclaration><Name>A Director</Name><Status>Director</Status>",
          "<SurrenderedGroupReliefForCarriedForwardLosses><TradingLosses>300.00</TradingLosses>"
          "<TotalSurrender>300.00</TotalSurrender>",
          "<AmountSurrenderedTotal>300.00</AmountSurrenderedTotal></SurrenderInformation><ConsentToSurrender>"
          "<ConsentOptions><SimplifiedArrangementInForce>yes</SimplifiedArrangementInForce></ConsentOptions>",
          "<ClaimAuthorisation><AuthorisationForSimplifiedArrangements><AuthorisationWhereSimplifiedArrangement>yes"
          "</AuthorisationWhereSimplifiedArrangement><CompanyName>Group Parent Ltd</CompanyName>"
          "<NameOfAuthorisedPerson>B Secretary</NameOfAuthorisedPerson><Status>Company secretary</Status>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << "\n" << xml;
    EXPECT_EQ(xml.find("EUFT"), std::string::npos) << xml;
    // The EUFT lists' rows, to the longest, have their entries: left out, with the reason.
    for (const char* list : {"ClaimsToEUFTList", "AmountsOfEUFTSurrenderedList"}) {
        bool any = false;
        for (std::size_t i = 0; i < electronicreturn::kElementMapSize; ++i) {
            const auto& e = electronicreturn::kElementMap[i];
            if (std::string(e.parent) != list) continue;
            any = true;
            EXPECT_EQ(e.kind, electronicreturn::ElementMapKind::Dropped) << e.element;
        }
        EXPECT_TRUE(any) << list;
    }
}

// Page A's loans to participators: every participant of each list goes to its own Loan, numbered as written with
// the directors first, a repayment with its date; the section states its release box and tax payable even when
// the pages send no tick and no zero, and the company is stated once though page A restates it.
TEST_F(ElectronicSectionsFiling, AReturnWithLoansToParticipatorsIsValid) {
    Load();
    std::strcpy(record_->company_information.company_name, "Acme Trading Ltd");
    std::vector<CorpLoanEntry> loans;
    for (int i = 1; i <= 6; ++i) {
        CorpLoanEntry e;
        e.name = "Associate " + std::to_string(i);
        e.director = i == 6;
        e.date_made = Day(2021, 6, 1);
        e.advanced = 1000.0 * i;
        if (i == 2) e.within_9_months = CCorpLoanRepayment(400, 100, Day(2022, 6, 1));
        loans.push_back(e);
    }
    const int ctap = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(6));
    ASSERT_TRUE(CCorpLoan::StoreLoans(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap, Day(2022, 3, 31),
                                      loans));
    // The main return's box 480 states the tax payable on the loans, as page A's A80 does: 6,825 less the relief
    // on the 500 repaid within nine months at 32.5%.
    loans_tax_ = 6662.50;
    StartSmallReturn("CT600A");
    for (auto fill : {FillCT600APage1, FillCT600APage2, FillCT600APage3, FillCT600APage4})
        ASSERT_TRUE(fill(nullptr, 2));
    std::vector<std::string> rules;
    const std::string xml = WriteAndCheck(&rules);
    EXPECT_NE(xml.find("<LoansByCloseCompanies><BeforeEndPeriod>no</BeforeEndPeriod><LoansInformation><Loan><Name>"
                       "Associate 6</Name><AmountOfLoan>6000.00</AmountOfLoan></Loan><Loan><Name>Associate 1</Name>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<Loan><Name>Associate 5</Name><AmountOfLoan>5000.00</AmountOfLoan></Loan>"
                       "<TotalLoans>21000.00</TotalLoans><TaxChargeable>6825.00</TaxChargeable></LoansInformation>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<ReliefEarlierThan><Loan><Name>Associate 2</Name><AmountRepaid>400.00</AmountRepaid>"
                       "<AmountReleasedOrWrittenOff>100.00</AmountReleasedOrWrittenOff><Date>2022-06-01</Date></Loan>"
                       "<TotalAmountRepaid>400.00</TotalAmountRepaid>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Count(xml, "<CompanyName>"), 1u);
    EXPECT_EQ(Count(xml, "<Reference>"), 1u);
    EXPECT_EQ(Count(xml, "<From>2021-04-01</From>"), 1u);
    EXPECT_NE(xml.find("<TaxPayable>6662.50</TaxPayable></LoansByCloseCompanies>"), std::string::npos) << xml;
    for (const std::string& r : rules) ADD_FAILURE() << r;
}

// Page E's charity: its claim to exemption, the information required with its totals and companies; the repayment
// amounts and the page's declaration have no place in the 2014 return, whose own declaration stands.
TEST_F(ElectronicSectionsFiling, AReturnWithACharityIsValid) {
    Load();
    std::strcpy(record_->company_information.company_name, "Acme Trading Ltd");
    CharityExemptionsBlock e{};
    CopyFixedText(e.repayment_reference, sizeof e.repayment_reference, "XR12345");
    CopyFixedText(e.registration_number, sizeof e.registration_number, "1234567");
    CopyFixedText(e.name, sizeof e.name, "Ann Trustee");
    e.exemption_claimed = 1;
    e.all_exempt = 1;
    e.date_option = 2;
    SetCharityExemptions(*record_, e);
    ASSERT_TRUE(WriteCharityExemptions(6));
    ASSERT_TRUE(WriteCharityRepayments(6));
    CharityIncomeExpenditureBlock i{};
    i.investment_income = 800;
    i.gift_aid = 200;
    i.total_income = 1000;
    i.administration_costs = 150;
    i.total_expenditure = 150;
    SetCharityIncomeExpenditure(*record_, i);
    ASSERT_TRUE(WriteCharityIncomeExpenditure(6));
    CharityAssetsBlock a{};
    a.uk_investments_held = 20000;
    a.qualifying = 1;
    a.controlled_companies = 12;
    SetCharityAssets(*record_, a);
    ASSERT_TRUE(WriteCharityAssets(6));
    StartSmallReturn("CT600E");
    for (auto fill : {FillCT600EPage1, FillCT600EPage2, FillCT600EPage3}) ASSERT_TRUE(fill(nullptr, 2));
    std::vector<std::string> rules;
    const std::string xml = WriteAndCheck(&rules);
    EXPECT_NE(xml.find("<Charity><ClaimExemption><RepaymentReference>XR12345</RepaymentReference><RegistrationNumber>"
                       "1234567</RegistrationNumber><Status><ClaimingExemptionAllOrPart>yes</ClaimingExemptionAllOrPart>"
                       "<AllCharitable><AllExempt>yes</AllExempt></AllCharitable></Status></ClaimExemption>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<Income><InvestmentIncome>800.00</InvestmentIncome><GiftAid>200.00</GiftAid><Total>1000.00"
                       "</Total></Income><Expenditure><GeneralAdminCosts>150.00</GeneralAdminCosts><Total>150.00"
                       "</Total></Expenditure>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<UKinvestments><Held>20000.00</Held></UKinvestments><InvestmentsOrLoans><Qualifying>yes"
                       "</Qualifying></InvestmentsOrLoans><SubsidiaryOrAssociatedCompanies>12"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Count(xml, "<CompanyName>"), 1u);
    for (const std::string& r : rules) ADD_FAILURE() << r;
}

}  // namespace
