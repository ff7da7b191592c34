// Page CT600H (cross-border royalties): twelve payments on the facsimile, thirteen onto schedule 15 with the page's
// reference, every payment in the electronic return numbered from 1, the address's first two lines joined when all
// five are filled, notes kept to the return's character set; and page D printing its figures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "records/pages/losses/InsuranceDataAccess.h"
#include "../../records/pages/pages_fixture.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "facsimile_print.h"
#include "outputs/ct600/CT600D.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600H.h"
#include "outputs/ct600/CT600J.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
#include "records/pages/losses/TaxAvoidanceSchemes.h"
#include "recordstore/kqerror.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

class RoyaltiesPage : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        LoadOneCTAP();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        record_ = GetCT600StructForCTAP(6);
        ASSERT_NE(record_, nullptr);
        rp_reset();
        rp_clearuserquit();
        ClearRequiredSchedules();
        Library().Clear();
        ua::SetAgent(&agent_);
    }
    void TearDown() override {
        FreeCrossBorderRoyalties(record_->cross_border_royalties);
        SetTaxAvoidanceSchemeSource({});
        ClearRequiredSchedules();
        lrd_reset();
        rp_reset();
        Library().Clear();
        PagesFixture::TearDown();
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    static std::string Element(const std::string& name) {
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.element == name && w.parent == "DetailsOfPaymentsMadeList") value = w.value;
        return value;
    }
    // Payments appended in order; the n-th is paid to "Recipient n".
    CT600CrossBorderRoyaltyNode* Add(int n) {
        auto* node = new CT600CrossBorderRoyaltyNode{};
        std::snprintf(node->recipient_name, sizeof node->recipient_name, "Recipient %d", n);
        std::strcpy(node->address_line1, "1 Rue Haute");
        std::strcpy(node->royalty_type, "Patent");
        node->gross_amount = 1000.0 * n;
        node->rate = 5;
        node->tax_deducted = 50.0 * n;
        node->agreement_kind = 1;
        std::strcpy(node->agreement, "France DTA");
        CT600CrossBorderRoyaltyNode** tail = &record_->cross_border_royalties.rows;
        while (*tail != nullptr) tail = &(*tail)->next;
        *tail = node;
        return node;
    }
    void Payments(int count) {
        for (int i = 1; i <= count; ++i) Add(i);
    }
    static std::string Print(int page, const char* layout) { return PrintFacsimilePage(page, layout); }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    static bool Marked(std::uint32_t id) { return GetPrintedScheduleTable()[id].required == 1; }

    CT600Struct* record_ = nullptr;
    ua::ScriptAgent agent_;
};

TEST_F(RoyaltiesPage, TwelvePaymentsPrintAndThirteenGoOntoScheduleFifteen) {
    Payments(12);
    std::string text = Print(7, "36.layout");
    EXPECT_TRUE(Has(text, "Recipient 12")) << text;
    EXPECT_TRUE(Has(text, "France DTA"));
    EXPECT_FALSE(Has(text, kCT600HScheduleText));
    EXPECT_FALSE(Marked(15));

    rp_reset();
    lrd_reset();
    Add(13);
    text = Print(7, "36.layout");
    const std::string facsimile = text.substr(0, text.find("Details of payments made"));
    EXPECT_FALSE(Has(facsimile, "France DTA")) << text;
    EXPECT_FALSE(Has(facsimile, "13000"));
    // The details part's first name box and the amounts part's first agreement box (each as wide as its box).
    const std::size_t first = text.find("See Attached Sched");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_NE(text.find("See Attached Sched", first + 1), std::string::npos) << text;
    EXPECT_TRUE(Marked(15));
    // Schedule 15 after the facsimile: every payment, on a landscape page, with the address lines stacked.
    EXPECT_TRUE(Has(text, "Details of payments made")) << text;
    EXPECT_TRUE(Has(text, "Recipient 13")) << text;
    EXPECT_TRUE(Has(text, "13,000.00")) << text;
    EXPECT_FALSE(rp_currentreport().landscape);

    ASSERT_TRUE(FillCT600HPaymentDetails(nullptr, 2));
    ASSERT_TRUE(FillCT600HPaymentAmounts(nullptr, 2));
    EXPECT_EQ(Element("NameOfRecipientOfTheRoyalty13"), "Recipient 13");
    EXPECT_EQ(Element("GrossAmountOfRoyaltyMade13"), "13000.00");
    EXPECT_EQ(Element("RAgreementDoubleTaxationAgreement1"), "France DTA");
    EXPECT_EQ(Element("AmountOfTaxDeductedFromPayment2"), "100.00");
}

TEST_F(RoyaltiesPage, AddressNotesAndAgreementKinds) {
    CT600CrossBorderRoyaltyNode* full = Add(1);
    std::strcpy(full->address_line1, "123456789012345678901234567890");  // 30 characters
    std::strcpy(full->address_line2, "Quartier des Affaire");             // 20 characters
    std::strcpy(full->address_line3, "Lyon");
    std::strcpy(full->address_line4, "Rhone");
    std::strcpy(full->postcode, "69001");
    std::strcpy(full->notes, "Paid \xC2\xA3" "500 late");
    full->agreement_kind = 3;
    CT600CrossBorderRoyaltyNode* partial = Add(2);
    std::strcpy(partial->address_line2, "Rue Basse");
    partial->agreement_kind = 2;
    std::strcpy(partial->agreement, "Interest and royalties");

    ASSERT_TRUE(FillCT600HPaymentDetails(nullptr, 2));
    ASSERT_TRUE(FillCT600HPaymentAmounts(nullptr, 2));
    EXPECT_EQ(Element("AddressOfTheRecipient11"), "123456789012345678901234567890, Quartier");
    EXPECT_EQ(Element("AddressOfTheRecipient12"), "");
    EXPECT_EQ(Element("AddressOfTheRecipient13"), "Lyon");
    EXPECT_EQ(Element("AddressOfTheRecipient22"), "Rue Basse");
    EXPECT_EQ(Element("AdditionalNotes1"), "Paid GBP500 late");
    EXPECT_EQ(Element("AdditionalNotes2"), "");
    EXPECT_EQ(Element("RAgreementDoubleTaxationAgreement1"), "-");
    EXPECT_EQ(Element("RAgreementInterestAndRoyalties1"), "-");
    EXPECT_EQ(Element("RAgreementInterestAndRoyalties2"), "Interest and royalties");

    const std::string text = Print(7, "36.layout");
    EXPECT_TRUE(Has(text, "Paid \xC2\xA3" "500 late")) << text;
    EXPECT_FALSE(Has(text, "Quartier des Affaire"));
    // A join cut inside a character keeps the character whole.
    EXPECT_EQ(JoinedRoyaltyAddressLine(std::string(40, 'a'), "\xC3\xA9t\xC3\xA9"), std::string(40, 'a') + ",");
    EXPECT_EQ(JoinedRoyaltyAddressLine(std::string(30, 'a'), std::string(20, 'b')).size(), 41u);
    EXPECT_EQ(JoinedRoyaltyAddressLine(std::string(38, 'a'), "\xC3\xA9t\xC3\xA9"),
              std::string(38, 'a') + ", \xC3\xA9");
}

TEST_F(RoyaltiesPage, AnEmptyRoyaltyScheduleReportsAndPrintsNothing) {
    kq::ClearErrors();
    RP_INIT_t block{};
    PrintCrossBorderRoyaltiesSchedule(&block);
    bool reported = false;
    for (const kq::ErrorReport& e : kq::Errors())
        reported = reported || (e.code == 601 && e.message == "No data could be retrieved (CT600H Cross Border "
                                                              "Royalty Payments)");
    EXPECT_TRUE(reported);
    EXPECT_FALSE(rp_currentreport().landscape);
    std::string text;
    for (const RpPage& p : rp_currentreport().pages) {
        RpReport one;
        one.pages.push_back(p);
        text += rp_rendertext(one);
    }
    EXPECT_FALSE(Has(text, "Details of payments made"));
}

TEST_F(RoyaltiesPage, InsurancePagePrintsTheDeclarationAndTheCompany) {
    // The page of today holds the declaration alone: figures of the earlier page a record still keeps (D2 4,500)
    // are not printed. The block is marked as read, so the page's reader only works its boxes out again.
    InsuranceFigures keyed;
    keyed.declaration = 1;
    keyed.d[2] = 4500;
    keyed.has_data = 1;
    keyed.loaded = 1;
    SetInsurance(*record_, keyed);
    const std::string text = Print(3, "32.layout");
    EXPECT_TRUE(Has(text, "31 12 2021")) << text;
    // The tick stands at the end of the caption's first line.
    const std::size_t caption = text.find("Put an X in this box if the company has obtained");
    ASSERT_NE(caption, std::string::npos) << text;
    const std::string line = text.substr(caption, text.find('\n', caption) - caption);
    EXPECT_EQ(line.back(), 'X') << line;
    EXPECT_FALSE(Has(text, "4,500.00")) << text;
    EXPECT_FALSE(Has(text, "Schedule 19AB")) << text;
}

// Schemes 1..count of the period; scheme `other` (when not 0) belongs to another CTAP, scheme `invalid` is not valid.
void Schemes(int count, int other = 0, int invalid = 0) {
    std::vector<TaxAvoidanceScheme> list;
    for (int i = 1; i <= count; ++i) {
        TaxAvoidanceScheme s;
        s.ctap_code = i == other ? 7 : 6;
        s.period_id = g_CTaxCurrency.period_id;
        s.valid = i != invalid;
        s.reference = "SCH" + std::to_string(1000 + i);
        s.advantage_period_end = Day(2021, 12, 31);
        list.push_back(s);
    }
    SetTaxAvoidanceSchemeSource([list](const PMCO_INT_REF&, std::uint32_t) { return list; });
}

TEST_F(RoyaltiesPage, TenSchemesPrintAndElevenGoOntoScheduleSixteen) {
    Schemes(10, 0, 3);
    std::string text = Print(9, "50.layout");
    EXPECT_TRUE(Has(text, "SCH1010")) << text;
    EXPECT_FALSE(Has(text, "SCH1003")) << text;  // not valid: skipped, its row left empty
    EXPECT_FALSE(Marked(16));

    rp_reset();
    lrd_reset();
    Schemes(11, 1);
    text = Print(9, "50.layout");
    const std::string facsimile = text.substr(0, text.find("Disclosure of Tax Avoidance Schemes"));
    EXPECT_TRUE(Has(facsimile, "SEE") && Has(facsimile, "ATTACHED") && Has(facsimile, "SCHEDULE")) << text;
    EXPECT_FALSE(Has(facsimile, "SCH1002"));
    EXPECT_TRUE(Marked(16));
    EXPECT_TRUE(Has(text, "SCH1011")) << text;  // on the schedule
    EXPECT_FALSE(Has(text, "SCH1001")) << text;  // another CTAP's
}

// Generation mode 1 sends the eleventh under the overflow list; the other modes send the first ten positions and
// name the ones left out, never the words of the facsimile.
TEST_F(RoyaltiesPage, ElevenSchemesInTheElectronicReturn) {
    Schemes(11, 1);
    auto value = [](const std::string& parent, const std::string& name) {
        std::string v = "-";
        for (const auto& w : Library().Writes())
            if (w.parent == parent && w.element == name) v = w.value;
        return v;
    };
    ASSERT_TRUE(FillCT600JElectronic(2, 1));
    EXPECT_EQ(value("DisclosableTaxAvoidanceSchemesOverflowList", "SchRef11"), "SCH1011");
    EXPECT_EQ(value("DisclosableTaxAvoidanceSchemesOverflowList", "APAdv11"), "2021-12-31");
    EXPECT_EQ(value("DisclosableTaxAvoidanceSchemesList", "SchRef2"), "SCH1002");
    EXPECT_EQ(value("DisclosableTaxAvoidanceSchemesList", "SchRef1"), "-");
    for (int mode : {0, 2, 3}) {
        Library().Clear();
        agent_.transcript().Clear();
        ASSERT_TRUE(FillCT600JElectronic(2, mode));
        EXPECT_EQ(value("DisclosableTaxAvoidanceSchemesList", "SchRef10"), "SCH1010") << mode;
        EXPECT_EQ(value("DisclosableTaxAvoidanceSchemesOverflowList", "SchRef11"), "-") << mode;
        for (const auto& w : Library().Writes()) EXPECT_NE(w.value, "ATTACHED") << mode;
        EXPECT_TRUE(agent_.transcript().Contains("SCH1011")) << mode;
        EXPECT_FALSE(Marked(16));
    }
    EXPECT_EQ(CT600JSchemesLeftOut(1).size(), 0u);
}

}  // namespace
