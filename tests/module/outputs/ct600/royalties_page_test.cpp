// Page CT600H (cross-border royalties): twelve payments on the facsimile, thirteen onto schedule 15 with the page's
// reference, every payment in the electronic return numbered from 1, the address's first two lines joined when all
// five are filled, notes kept to the return's character set; and page D printing its figures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../records/pages/pages_fixture.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/ct600/CT600D.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600H.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/pages/losses/CrossBorderRoyalties.h"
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
    std::string Print(int page, const char* layout) {
        const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
        const fs::path source = fs::path(GetDBPath()) / "layout-source";
        fs::create_directories(source);
        fs::copy_file(fs::path(root != nullptr ? root : ".") / "data/layouts" / layout, source / layout,
                      fs::copy_options::overwrite_existing);
        EXPECT_EQ(lrd_installlayouts(source.c_str(), GetDBPath()), 1);
        RP_INIT_t block{};
        g_CT600PrintSelection = CT600PrintSelection{};
        g_CT600PrintSelection.page[page] = true;
        PrintCT600Facsimile(&block, true);
        std::string text;
        for (const RpPage& p : rp_currentreport().pages) {
            RpReport one;
            one.pages.push_back(p);
            text += rp_rendertext(one) + "\f";
        }
        return text;
    }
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

TEST_F(RoyaltiesPage, InsurancePagePrintsItsFiguresAndTheCompany) {
        const double d3 = 4500, d16 = 12;
    std::memcpy(record_->insurance.data + 4 + 2 * 8, &d3, 8);
    std::memcpy(record_->insurance.data + 4 + 15 * 8, &d16, 8);
    const std::string text = Print(3, "32.layout");
    EXPECT_TRUE(Has(text, "4500.00")) << text;
    EXPECT_TRUE(Has(text, "12.00")) << text;
    EXPECT_TRUE(Has(text, "31/12/2021")) << text;
    EXPECT_TRUE(Has(text, "D1 Repayments made\n\n")) << text;  // the zero figures stay blank
}

}  // namespace
