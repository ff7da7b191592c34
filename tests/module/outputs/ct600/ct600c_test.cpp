// Page CT600C (group relief): five claims to a page, a longer list on schedule 6 with the page's reference, every
// row in the electronic return, brought-forward rows there only, names cut for the group relief lists, the
// surrender page's consent and flag; and the group relief and directors' schedules as they print.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "supplementary_page_fixture.h"
#include "facsimile_print.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/CT600C.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "taxdata/daynumber.h"
#include "useragent/agents.h"

namespace {

class CT600CPages : public SupplementaryPageFixture {
protected:
    CT600CPages() : SupplementaryPageFixture("Acme Ltd") {}
    void SetUp() override {
        SupplementaryPageFixture::SetUp();
        strncpy2(g_CTaxCurrency.visible_id, "ACME", sizeof g_CTaxCurrency.visible_id);
    }

    // A claim row stored for the CTAP (record type 100); amounts of 0 count as none.
    void Claim(std::uint32_t seq, const std::string& name, double amount, double bf = 0, long start = 0,
               long end = 0) {
        char text[256] = {};
        strncpy2(text, name.c_str(), sizeof text);
        char r1[5] = "123", r2[7] = "A4567", r3[7] = "";
        std::uint32_t s = static_cast<std::uint32_t>(start), e = static_cast<std::uint32_t>(end);
        const FAC_ROW fields[] = {{4700, 256, kFacText, text},    {4701, 4, kFacNumber, &s},
                                  {4706, 4, kFacNumber, &e},      {4702, 5, kFacText, r1},
                                  {4703, 7, kFacText, r2},        {4704, 7, kFacText, r3},
                                  {4705, 8, kFacNumber, &amount}, {4711, 8, kFacNumber, &bf},
                                  {}};
        ASSERT_TRUE(IsStored(WritePageRecord(100, 6, seq, fields, "test")));
    }
    void Claims(int count) {
        for (int i = 1; i <= count; ++i) Claim(static_cast<std::uint32_t>(i), "Company " + std::to_string(i), 100.0 * i);
    }
    void Surrender(std::uint32_t seq, const std::string& name, double amount) {
        char text[256] = {};
        strncpy2(text, name.c_str(), sizeof text);
        const FAC_ROW fields[] = {{4900, 256, kFacText, text}, {4905, 8, kFacNumber, &amount}, {}};
        ASSERT_TRUE(IsStored(WritePageRecord(102, 6, seq, fields, "test")));
    }
    static int Count(const std::string& name) {
        int n = 0;
        for (const auto& w : Library().Writes()) n += w.element == name;
        return n;
    }
    // The facsimile of page C alone, then its schedules; the text of every page.
    std::string PrintPageC() {
        InstallLayout("31.layout");
        return PrintInstalledFacsimilePage(2);
    }
    static int Occurrences(const std::string& text, const std::string& part) {
        int n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }
    static bool Marked(std::uint32_t id) { return GetPrintedScheduleTable()[id].required == 1; }
};

TEST_F(CT600CPages, FiveClaimsPrintOnThePageAndSixGoOntoScheduleSix) {
    Claims(5);
    std::string text = PrintPageC();
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(Has(text, "Company " + std::to_string(i))) << text;
    EXPECT_FALSE(Has(text, "See Schedule"));
    EXPECT_FALSE(Marked(6));

    rp_reset();
    lrd_reset();
    Claim(6, "Company 6", 600);
    ASSERT_EQ(ReadScheduleC1(6, true), 1);
    text = PrintPageC();
    EXPECT_TRUE(Marked(6));
    EXPECT_TRUE(Has(text, "See Schedule ACME - CT600C")) << text;
    // The facsimile prints none of the rows; the schedule after it prints all six with their total.
    // The schedule's heading, after the facsimile's last page (whose part 1 is headed with the same words).
    const std::size_t schedule = text.find("Claims to group relief", text.find("Page 4"));
    ASSERT_NE(schedule, std::string::npos) << text;
    EXPECT_FALSE(Has(text.substr(0, schedule), "Company 1"));
    for (int i = 1; i <= 6; ++i) EXPECT_TRUE(Has(text.substr(schedule), "Company " + std::to_string(i))) << text;
    EXPECT_TRUE(Has(text.substr(schedule), "Total C1"));
    EXPECT_TRUE(Has(text.substr(schedule), "\u00a32,100"));
    // The total claimed is still on the page.
    const std::string page = text.substr(0, schedule);
    EXPECT_TRUE(Has(page, "2100") || Has(page, "2,100")) << page;
}

TEST_F(CT600CPages, TheElectronicReturnCarriesEveryClaimAndMarksNothing) {
    Claims(6);
    Claim(7, "Only brought forward", 0, 900);
    ASSERT_TRUE(FillCT600CClaimsToGroupRelief(nullptr, 2));
    EXPECT_FALSE(Marked(6));
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "NameOfCompanyClaiming6"), "Company 6");
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "AmountSurrendered6"), "600.00");
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "NameOfCompanyClaiming7"), "-");
    // The row with only a brought-forward amount is the first of the brought-forward list, and nowhere else.
    EXPECT_EQ(Element("ClaimsToGroupReliefBFwdList", "NameOfCompanyClaiming1"), "Only brought forward");
    EXPECT_EQ(Element("ClaimsToGroupReliefBFwdList", "AmountSurrendered1"), "900.00");
    EXPECT_EQ(Element("ClaimsToGroupReliefBFwdList", "NameOfCompanyClaiming2"), "-");
    EXPECT_EQ(Element("ClaimsToGroupRelief", "TotalC1"), "2100.00");
    EXPECT_EQ(Element("ClaimsToGroupReliefBFwd", "TotalBFwd"), "900.00");
    EXPECT_EQ(Element("CompanyInformation", "Name"), "Acme Ltd");

    // A CTAP without a return record writes nothing.
    Library().Clear();
    g_ComputeCTAPCode = 7;
    EXPECT_TRUE(FillCT600CClaimsToGroupRelief(nullptr, 2));
    EXPECT_TRUE(FillCT600CSurrendersAsGroupRelief(nullptr, 2));
    EXPECT_TRUE(FillCT600CPage3(nullptr, 2));
    EXPECT_TRUE(FillCT600CPage4(nullptr, 2));
    EXPECT_TRUE(Library().Writes().empty());
}

// The other company's accounting period is stated whenever its row gives it, the CTAP's own period too; a row
// without dates states none.
TEST_F(CT600CPages, GroupReliefNamesAreCutTo29CharactersAndTheOtherCompanysPeriodIsStatedWhenKnown) {
    const std::string forty = "Forty Character Company Name Limited Ltd";
    ASSERT_EQ(forty.size(), 40u);
    Claim(1, forty, 100, 0, Day(2021, 1, 1), Day(2021, 12, 31));
    Claim(2, "Other period", 100, 0, Day(2020, 7, 1), Day(2021, 6, 30));
    Claim(3, "No period", 100);
    ASSERT_TRUE(FillCT600CClaimsToGroupRelief(nullptr, 2));
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "NameOfCompanyClaiming1"), forty.substr(0, 29));
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "APOfClaimaintCompany1StartDate"), "2021-01-01");
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "APOfClaimaintCompany1EndDate"), "2021-12-31");
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "APOfClaimaintCompany2StartDate"), "2020-07-01");
    EXPECT_EQ(Element("ClaimsToGroupReliefList", "APOfClaimaintCompany2EndDate"), "2021-06-30");
    EXPECT_EQ(Count("APOfClaimaintCompany3StartDate"), 0);
    EXPECT_EQ(Count("APOfClaimaintCompany3EndDate"), 0);
    // Whole characters only: a name of multi-byte characters is cut after its 29th character.
    std::string accented;
    for (int i = 0; i < 40; ++i) accented += "\u00e9";
    EXPECT_EQ(TruncateCompanyName(accented).size(), 58u);
    EXPECT_EQ(TruncateCompanyName("Short"), "Short");
}

TEST_F(CT600CPages, TheSurrenderPageSendsOneConsentFlagAndPrintsTheConsentNameOnce) {
    char name[256] = "Jane Consent";
    char status[256] = "Director";
    std::uint32_t completed = 1, toBeAttached = 1, simplified = 1;
    double trading = 500;
    const FAC_ROW header[] = {{5014, 256, kFacText, name},        {5015, 256, kFacText, status},
                              {5016, 4, kFacNumber, &completed},  {5018, 4, kFacNumber, &toBeAttached},
                              {5019, 4, kFacNumber, &simplified}, {5006, 8, kFacNumber, &trading},
                              {}};
    PutRecord(101, 6, header);
    Surrender(1, "Claimant One", 500);
    ASSERT_TRUE(FillCT600CSurrendersAsGroupRelief(nullptr, 2));
    EXPECT_EQ(Element("AmountsSurrenderedAsGroupRelief", "NoticeOfConsentToBeAttached"), "1");
    EXPECT_EQ(Count("SimplifiedArrangementInForce"), 0);
    EXPECT_EQ(Count("NoticeOfConsentCompleted"), 0);
    EXPECT_EQ(Element("AmountsSurrenderedAsGroupReliefConsent", "Name"), "Jane Consent");
    EXPECT_EQ(Count("Name"), 1);
    EXPECT_EQ(Element("AmountsSurrenderedAsGroupReliefList", "NameOfCompanyClaiming1"), "Claimant One");
    EXPECT_EQ(Element("AmountsSurrenderedAsGroupRelief", "TradingLosses"), "500.00");

    const std::string text = PrintPageC();
    EXPECT_EQ(Occurrences(text, "Jane Consent"), 1) << text;
    EXPECT_TRUE(Has(text, "Claimant One")) << text;
}

TEST_F(CT600CPages, TheEUFTPagesSendTheirTotalAndConsentFlagWithoutRows) {
    record_->schedule_c_part_3.EUFTClaimed = 750;
    record_->schedule_c_part_3.NoticeOfConsentToBeAttached = 1;
    // Marked as read (the last byte of the block's tail), so the page works from the block as it stands rather than
    // reading the CTAP's stored rows again.
    record_->schedule_c_part_3.tail[sizeof record_->schedule_c_part_3.tail - 1] = 1;
    ASSERT_TRUE(FillCT600CPage3(nullptr, 2));
    ASSERT_TRUE(FillCT600CPage4(nullptr, 2));
    EXPECT_EQ(Element("ClaimsToEUFT", "C3"), "750.00");
    EXPECT_EQ(Element("ClaimsToEUFT", "NoticeOfConsentToBeAttached"), "1");
    EXPECT_EQ(Count("NameOfSurrenderedCompany1"), 0);
    EXPECT_EQ(CountEUFTClaimRows(), 0);
    EXPECT_FALSE(Marked(8));
    EXPECT_FALSE(Marked(9));
}

TEST_F(CT600CPages, TheScheduleReferenceIsBoundedAtAWholeCharacter) {
    EXPECT_EQ(SeeScheduleText(6), "See Schedule ACME - CT600C");
    EXPECT_EQ(SeeScheduleText(0), "See Schedule ACME - 0001");
    EXPECT_EQ(SeeScheduleText(6, 12), "See Schedule");
    // A visible id of multi-byte characters is never cut inside one.
    std::memcpy(g_CTaxCurrency.visible_id, "\u00e9\u00e9\u00e9\u00e9\u00e9", 10);
    g_CTaxCurrency.visible_id[10] = '\0';
    EXPECT_EQ(SeeScheduleText(6, 16), "See Schedule \u00e9");
    EXPECT_EQ(SeeScheduleText(6, 17), "See Schedule \u00e9\u00e9");
    EXPECT_EQ(FirstCharacters("\u00e9a\u00e9", 2), "\u00e9a");
}

// ---- The schedules as they print ----------------------------------------------------------------------------------

class CT600CSchedules : public CT600CPages {
protected:
    std::string Printed() {
        std::string text;
        for (const RpPage& page : rp_currentreport().pages) {
            RpReport one;
            one.pages.push_back(page);
            text += rp_rendertext(one);
        }
        return text;
    }
};

TEST_F(CT600CSchedules, GroupReliefScheduleTotalsThePrintedRows) {
    Claim(1, "First Co", 1000);
    Claim(2, "Second Co", 2500.40);
    RP_INIT_t block{};
    ASSERT_EQ(rp_openVV(2, &block), 1);
    PrintGroupReliefClaimsSchedule(&block);
    rp_logicalclose();
    const std::string text = Printed();
    EXPECT_TRUE(Has(text, "\u00a31,000")) << text;
    EXPECT_TRUE(Has(text, "\u00a32,500")) << text;
    EXPECT_TRUE(Has(text, "\u00a33,500")) << text;
    EXPECT_TRUE(Has(text, "123/A4567/")) << text;
    // Headings longer than their column go onto a second line of the column instead of running into the next.
    EXPECT_TRUE(Has(text, "Name of surrendering")) << text;
    EXPECT_TRUE(Has(text, "surrendering co.")) << text;
    EXPECT_FALSE(Has(text, "compAccounting")) << text;

    rp_reset();
    ASSERT_EQ(rp_openVV(2, &block), 1);
    PrintEUFTClaimsSchedule(&block);  // an empty list: headings, rules and a total of nothing
    rp_logicalclose();
    const std::string empty = Printed();
    EXPECT_TRUE(Has(empty, "EUFT claimed")) << empty;
    EXPECT_TRUE(Has(empty, "Total C3")) << empty;
    EXPECT_TRUE(Has(empty, "\u00a30")) << empty;
}

TEST_F(CT600CSchedules, DirectorsSchedulesPrintAmountsAndTheDirectorsDatedInThePeriod) {
    auto* adjustments = new CT600DirectorsReconciliationRow{};
    adjustments->amount = -250;
    std::strcpy(adjustments->description, "Accrual");
    adjustments->next = new CT600DirectorsReconciliationRow{};
    std::strcpy(adjustments->next->description, "Nothing");
    record_->directors_remuneration.adjustments = adjustments;
    const long start = g_CTaxCurrency.period_start.GetDay();
    const long end = g_CTaxCurrency.period_end.GetDay();
    auto* before = new CT600DirectorNode{};
    std::strcpy(before->name, "Spans Period");
    before->salary = 12500;
    before->dateCommenced = static_cast<std::int32_t>(start - 10);
    before->dateCeased = static_cast<std::int32_t>(end + 10);
    auto* last = new CT600DirectorNode{};
    std::strcpy(last->name, "Last Day");
    last->dateCommenced = static_cast<std::int32_t>(end);
    before->next = last;
    record_->directors_remuneration.directors = before;
    record_->directors_remuneration.remuneration_read = 1;

    RP_INIT_t block{};
    ASSERT_EQ(rp_openVV(2, &block), 1);
    PrintDirectorsAdjustmentsSchedule(&block);
    PrintDirectorsDatesSchedule(&block);
    rp_logicalclose();
    std::string text = Printed();
    EXPECT_TRUE(Has(text, "\u00a3-250.00")) << text;
    EXPECT_TRUE(Has(text, "\u00a30.00")) << text;
    const std::size_t dates = text.find("Date of commencement or cessation");
    ASSERT_NE(dates, std::string::npos) << text;
    EXPECT_FALSE(Has(text.substr(dates), "Spans Period")) << text;
    EXPECT_TRUE(Has(text.substr(dates), "Last Day")) << text;
    EXPECT_TRUE(Has(text.substr(dates), kq::DateText(end))) << text;

    rp_reset();
    ASSERT_EQ(rp_openVV(2, &block), 1);
    PrintDirectorsRemunerationSchedule(&block);
    rp_logicalclose();
    text = Printed();
    EXPECT_TRUE(Has(text, "12500.00")) << text;
    EXPECT_FALSE(Has(text, "\u00a312")) << text;
    EXPECT_TRUE(Has(text, "Net remuneration voted after adjustments")) << text;
}

}  // namespace
