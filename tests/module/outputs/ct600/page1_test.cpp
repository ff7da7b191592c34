// Page 1 of the main return, printed (fill mode 1, through the detailed layout) and sent (fill mode 2): the address
// kinds, the fifth address line, the company type against the version-3 date, the repayment choice, the reasons for
// enclosing no accounts or computations and the enclosed-page ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../records/pages/pages_fixture.h"
#include "bustax/xsdsearch.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600Page1.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "practice/addressbook.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"
#include "records/pages/return/RepaymentsDataAccess.h"

namespace {

namespace fs = std::filesystem;

std::string SourceDir() {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    return root != nullptr ? root : ".";
}

class Page1Test : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        LoadOneCTAP();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        r_ = GetCT600StructForCTAP(6);
        ASSERT_NE(r_, nullptr);
        CT600CompanyInformation& c = r_->company_information;
        std::strcpy(c.company_name, "Acme\r\nTrading Ltd");
        std::strcpy(c.registration_number, "01234567");
        std::strcpy(c.tax_office_prefix, "123");
        std::strcpy(c.tax_district, "45678");
        std::strcpy(c.tax_reference, "90123");
        c.address_choice = 30;
        const char* lines[6] = {"1 High Street", "Town", "County", "Region", "Country", "AB1 2CD"};
        for (int i = 0; i < 6; ++i) std::strcpy(c.address[i], lines[i]);
        StartsOn(Day(2021, 1, 1));
        r_->summary.loaded = 1;  // the summary as the test keys it
        r_->summary.repayment_claimed = 23;
        Library().Clear();
        ua::SetAgent(&agent_);
    }
    void TearDown() override {
        lrd_reset();
        taxi_setcurrentlayout(0);
        Library().Clear();
        PagesFixture::TearDown();
    }
    void StartsOn(long day) { r_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(day)); }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    static std::string Element(const std::string& name) {
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.element == name) value = w.value;
        return value;
    }
    void InstallSchema() {
        std::string error;
        ASSERT_NE(GetTkConf(), nullptr);
        ASSERT_TRUE(InstallCT600Schemas(SourceDir() + "/data/hmrc", GetTkConf()->head, &error)) << error;
    }
    // Prints page 1 of the detailed layout; the handle of the layout, whose boxes then hold the page.
    int PrintPage1() {
        if (layout_ == 0) {
            const fs::path source = fs::path(GetDBPath()) / "layout-source";
            fs::create_directories(source);
            fs::copy_file(SourceDir() + "/data/layouts/38.layout", source / "38.layout",
                          fs::copy_options::overwrite_existing);
            EXPECT_EQ(lrd_installlayouts(source.c_str(), GetDBPath()), 1);
            layout_ = lrd_read(kLayoutMainDetailed, kLayoutFileName, GetFacsimileCallbackTable(), GetDBPath());
        }
        EXPECT_NE(layout_, 0);
        taxi_setcurrentlayout(layout_);
        taxi_clearboxes(layout_);
        FetchCT600Page1CompanyInformationBoxes();
        FetchCT600Page1AboutThisReturnBoxes();
        return layout_;
    }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }

    CT600Struct* r_ = nullptr;
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(Page1Test, CompanyInformationInBothModes) {
    FillCT600Page1CompanyInformation(nullptr, 2);
    EXPECT_EQ(Element("Name"), "Acme Trading Ltd");
    EXPECT_EQ(Element("RegistrationNumber"), "01234567");
    EXPECT_EQ(Element("Address1"), "1 High Street");
    EXPECT_EQ(Element("Address4"), "Region");
    EXPECT_EQ(Element("Address5"), "-");  // never sent
    EXPECT_EQ(Element("Address6"), "AB1 2CD");
    PrintPage1();
    EXPECT_EQ(Box(120), "Acme Trading Ltd");
    EXPECT_EQ(Box(122), "4567890123");
    EXPECT_EQ(Box(123), "1 High Street\nTown\nCounty\nRegion\nCountry");  // line 5 is printed
    EXPECT_EQ(Box(157), "AB1 2CD");
}

TEST_F(Page1Test, AddressKind31WritesNoAddressInEitherMode) {
    r_->company_information.address_choice = 31;
    FillCT600Page1CompanyInformation(nullptr, 2);
    EXPECT_EQ(Element("Address1"), "-");
    EXPECT_EQ(Element("Address6"), "-");
    PrintPage1();
    EXPECT_FALSE(taxi_boxwritten(layout_, 123));
    EXPECT_FALSE(taxi_boxwritten(layout_, 157));
}

TEST_F(Page1Test, CompanyTypeAgainstTheVersion3DateAndTheNorthernIrelandFlags) {
    r_->company_information.ni_trading_activity = 1;
    const struct {
        long start;
        std::int32_t type;
        const char* sent;
        const char* ni;
    } cases[] = {
        {Day(2015, 4, 1), 0, "0", "1"}, {Day(2015, 3, 31), 0, "-", "1"}, {Day(2014, 1, 1), 6, "6", "1"},
        {Day(2021, 1, 1), 10, "10", "1"}, {Day(2021, 1, 1), 11, "-", "-"}, {Day(2014, 1, 1), 17, "-", "-"},
    };
    for (const auto& c : cases) {
        StartsOn(c.start);
        r_->company_information.company_kind = c.type;
        Library().Clear();
        FillCT600Page1CompanyInformation(nullptr, 2);
        EXPECT_EQ(Element("Type"), c.sent) << c.start << " " << c.type;
        EXPECT_EQ(Element("NorthernIreland_NItradingActivity"), c.ni) << c.type;
        EXPECT_EQ(Element("NorthernIreland_SME"), "-");
    }
    StartsOn(Day(2014, 1, 1));
    r_->company_information.company_kind = 0;
    PrintPage1();
    EXPECT_FALSE(taxi_boxwritten(layout_, 144));
    StartsOn(Day(2021, 1, 1));
    PrintPage1();
    EXPECT_EQ(Box(144), "0");
}

TEST_F(Page1Test, RepaymentChoices) {
    const struct {
        std::uint16_t choice;
        std::uint8_t claimed;
        const char* tick;
    } cases[] = {{22, 0, "1"}, {23, 1, "-"}, {24, 1, "1"}, {24, 0, "-"}, {0, 1, "1"}};
    for (const auto& c : cases) {
        r_->summary.repayment_claimed = c.choice;
        // A repayment is claimed when the claims' figures show one (a surrender of a refund, here).
        CT600RepaymentClaimFigures claims;
        claims.surrendered = c.claimed != 0 ? 100.0 : 0.0;
        SetCT600RepaymentClaims(*r_, claims);
        r_->repayment_claims.loaded = 1;
        Library().Clear();
        FillCT600Page1AboutThisReturn(nullptr, 2);
        EXPECT_EQ(Element("RepaymentDueForThisReturnPeriod"), c.tick) << c.choice;
    }
}

TEST_F(Page1Test, ReasonsForNoAccountsAndComputations) {
    InstallSchema();
    CT600Summary& s = r_->summary;
    s.no_accounts_reason = 3;
    PrintPage1();
    EXPECT_EQ(Box(129), "Reason for no accounts - Not within charge to CT");
    FillCT600Page1AboutThisReturn(nullptr, 2);
    EXPECT_EQ(Element("NoAccountsReason"), "Not within charge to CT");

    // A code beyond the schema's list writes no reason.
    s.no_accounts_reason = 8;
    PrintPage1();
    EXPECT_FALSE(taxi_boxwritten(layout_, 129));
    // Accounts for the period without the PDF tick: no reason; with it, the reason.
    s.no_accounts_reason = 3;
    s.accounts_for_return_period = 1;
    PrintPage1();
    EXPECT_FALSE(taxi_boxwritten(layout_, 129));
    s.accounts_in_pdf = 1;
    PrintPage1();
    EXPECT_EQ(Box(129), "Reason for no accounts - Not within charge to CT");
    EXPECT_EQ(Box(142), "\u2713");
    s.accounts_for_return_period = 0;
    s.accounts_in_pdf = 0;

    // Code 7 prints nothing for the accounts; the computations' reason is still printed.
    s.no_accounts_reason = 7;
    s.computation_for_return_period = 0;  // no computation: its reason says why
    s.no_computation_reason = 2;
    PrintPage1();
    EXPECT_EQ(Box(129), "Reason for no computations - Company in liquidation");
    s.no_computation_reason = 0;

    // Code 6: the free text line by line while the box has room, else the reason alone.
    s.no_accounts_reason = 6;
    std::strcpy(s.no_accounts_reason_text, "First line\rSecond line");
    PrintPage1();
    EXPECT_EQ(Box(129), "First line\nSecond line");
    std::strcpy(s.no_accounts_reason_text, "First line\rSecond line\rThird line");
    PrintPage1();
    EXPECT_EQ(Box(129), "Other - PDF attached with explanation");
    // A text of 255 characters without its end stays within the field.
    std::memset(s.no_accounts_reason_text, 'x', sizeof s.no_accounts_reason_text);
    PrintPage1();
    EXPECT_EQ(Box(129).size(), 70u);  // the box's width
}

TEST_F(Page1Test, EnclosedPagesFollowTheRequiredFlagsWithTheFormClosed) {
    r_->tax_calculation.ring_fence_fy1.profit = 100.0;  // page I is required whatever its choice
    r_->summary.supplementary_page_included[kPageI] = 37;
    FillCT600Page1AboutThisReturn(nullptr, 2);
    EXPECT_EQ(Element("CT600I"), "1");
    EXPECT_EQ(Element("CT600A"), "-");
    EXPECT_EQ(Element("CT600L"), "-");
}

}  // namespace
