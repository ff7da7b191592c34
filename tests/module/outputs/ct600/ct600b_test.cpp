// Page CT600B: twelve companies to a printed copy with the continuation ticks on a full copy, every company in the
// electronic return, the totals and the version-3 rule for "TotalJ".
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "supplementary_page_fixture.h"
#include "outputs/ct600/CT600B.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/taxi.h"
#include "taxdata/daynumber.h"
#include "useragent/agents.h"

namespace {

class CT600BTest : public SupplementaryPageFixture {
protected:
    CT600BTest() : SupplementaryPageFixture("Acme Ltd") {}
    void SetUp() override {
        SupplementaryPageFixture::SetUp();
        StartsOn(Day(2021, 1, 1));
    }
    void TearDown() override {
        FreeControlledForeignCompaniesList();
        SupplementaryPageFixture::TearDown();
    }
    void StartsOn(long day) { record_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(day)); }
    // The section as its reader leaves it for the CTAP, so that the fillers take the figures and list put here.
    void AsRead() {
        record_->controlled_foreign_companies.loaded = 1;
        g_ControlledForeignCompaniesCode = 6;
    }
    void Companies(int count, const char* exemption = "Excluded territory") {
        AsRead();
        for (int i = 0; i < count; ++i) {
            ControlledForeignCompanyRow* row = AppendControlledForeignCompany(("CFC " + std::to_string(i + 1)).c_str());
            std::strcpy(row->territory, "Jersey");
            std::strcpy(row->exemption, exemption);
            row->percentage = 25;
            row->chargeable_profits = 1000.0 * (i + 1);
        }
    }
    // The value of the element written last under the name, or "-" when none was written.
    static std::string Element(const std::string& name) {
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.element == name) value = w.value;
        return value;
    }
    // Whether the page's continuation box holds its tick (printed as an X, as the form's boxes show a tick).
    static bool ContinuationTicked(const std::string& page) {
        const std::size_t at = page.find("continues on a further copy of this page");
        if (at == std::string::npos) return false;
        const std::string line = page.substr(at, page.find('\n', at) - at);
        return line.find_last_not_of(' ') != std::string::npos && line[line.find_last_not_of(' ')] == 'X';
    }
    static std::vector<std::string> Pages() {
        std::vector<std::string> pages;
        for (const RpPage& page : rp_currentreport().pages) {
            RpReport one;
            one.pages.push_back(page);
            pages.push_back(rp_rendertext(one));
        }
        return pages;
    }
};

TEST_F(CT600BTest, TwelveCompaniesFillOneCopyWithoutContinuationAndClearTheStartRow) {
    Companies(12);
    g_CT600BStartRow = g_ControlledForeignCompanies;
    ASSERT_TRUE(FillCT600B(nullptr, 2));
    EXPECT_EQ(g_CT600BStartRow, nullptr);
    EXPECT_EQ(Element("NameofCFC12"), "CFC 12");
    EXPECT_EQ(Element("Name"), "Acme Ltd");
    EXPECT_EQ(Element("ContinuationForPage2"), "-");
    EXPECT_EQ(Element("PercentageOfAppProfitsAndCreditableTax1"), "25.00");

    InstallLayout("30.layout");
    RP_INIT_t block{};
    g_CT600PrintSelection = CT600PrintSelection{};
    g_CT600PrintSelection.page[1] = true;
    FreeControlledForeignCompaniesList();
    Companies(12);
    PrintCT600Facsimile(&block, true);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(Has(pages[0], "01 01 2021")) << pages[0];
    EXPECT_TRUE(Has(pages[1], "CFC 1")) << pages[1];
    EXPECT_TRUE(Has(pages[1], "CFC 12")) << pages[1];
    EXPECT_TRUE(Has(pages[1], "25%")) << pages[1];
    EXPECT_TRUE(Has(pages[2], "0.00")) << pages[2];
    EXPECT_FALSE(ContinuationTicked(pages[1])) << pages[1];
    EXPECT_FALSE(ContinuationTicked(pages[2])) << pages[2];
}

TEST_F(CT600BTest, ThirteenCompaniesPrintTwoCopiesTheFirstWithBothContinuationTicks) {
    InstallLayout("30.layout");
    Companies(13);
    RP_INIT_t block{};
    g_CT600PrintSelection = CT600PrintSelection{};
    g_CT600PrintSelection.page[1] = true;
    PrintCT600Facsimile(&block, true);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 5u);
    EXPECT_TRUE(Has(pages[1], "CFC 1")) << pages[1];
    EXPECT_TRUE(Has(pages[1], "CFC 12")) << pages[1];
    EXPECT_TRUE(ContinuationTicked(pages[1])) << pages[1];
    EXPECT_TRUE(ContinuationTicked(pages[2])) << pages[2];
    // The second copy starts at the thirteenth company as its first row, without ticks.
    EXPECT_TRUE(Has(pages[3], "CFC 13")) << pages[3];
    EXPECT_FALSE(Has(pages[3], "CFC 12")) << pages[3];
    EXPECT_FALSE(ContinuationTicked(pages[3])) << pages[3];
    EXPECT_FALSE(ContinuationTicked(pages[4])) << pages[4];
    EXPECT_EQ(g_ControlledForeignCompanies, nullptr);
}

TEST_F(CT600BTest, TheElectronicReturnCarriesEveryCompanyAndBothContinuationFlags) {
    Companies(13);
    g_CT600BStartRow = g_ControlledForeignCompanies;
    ASSERT_TRUE(FillCT600B(nullptr, 2));
    EXPECT_NE(g_CT600BStartRow, nullptr);  // more than twelve: the caller moves on
    EXPECT_EQ(Element("NameofCFC1"), "CFC 1");
    EXPECT_EQ(Element("NameofCFC13"), "CFC 13");
    EXPECT_EQ(Element("ChargeableProfits13"), "13000.00");
    EXPECT_EQ(Element("NameofCFC14"), "-");
    EXPECT_EQ(Element("ContinuationForPage2"), "1");
    EXPECT_EQ(Element("ContinuationForPage3"), "1");
    // Every column of a row is sent, empty or zero alike.
    EXPECT_EQ(Element("ACTAsRestricted1"), "0.00");
}

TEST_F(CT600BTest, TotalJIsSentAsZeroForAnEmptyExemptionFromTheVersion3DateOnly) {
    const struct {
        long start;
        const char* totalJ;
    } cases[] = {{Day(2015, 4, 1), "0.00"}, {Day(2015, 3, 31), "-"}, {Day(2014, 1, 1), "-"}};
    for (const auto& c : cases) {
        StartsOn(c.start);
        Library().Clear();
        FreeControlledForeignCompaniesList();
        Companies(1, "");
        g_CT600BStartRow = g_ControlledForeignCompanies;
        ASSERT_TRUE(FillCT600B(nullptr, 2));
        EXPECT_EQ(Element("TotalJ"), c.totalJ) << c.start;
        EXPECT_EQ(Element("ExemptionDue1"), "") << c.start;
    }
}

TEST_F(CT600BTest, TotalsBankLevyAndFirstPeriodElection) {
    CT600ControlledForeignCompanies& cfc = record_->controlled_foreign_companies;
    cfc.tax_on_chargeable_profits_total = 250.0;
    cfc.charge_total = 100.0;
    cfc.bank_levy = 20.5;
    cfc.first_period = 1;
    AsRead();
    ASSERT_TRUE(FillCT600B(nullptr, 2));
    EXPECT_EQ(Element("TotalF"), "250.00");
    EXPECT_EQ(Element("TotalG"), "-");  // zero totals are not sent
    EXPECT_EQ(Element("TotalJ"), "120.50");
    EXPECT_EQ(Element("BankLevy"), "20.50");
    EXPECT_EQ(Element("FirstPeriodElection"), "1");
    // A CTAP without a return record writes nothing.
    Library().Clear();
    g_ComputeCTAPCode = 7;
    EXPECT_TRUE(FillCT600B(nullptr, 2));
    EXPECT_TRUE(Library().Writes().empty());
}

}  // namespace
