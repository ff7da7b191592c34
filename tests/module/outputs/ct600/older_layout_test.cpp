// The older main-return layout's own box groups, printed through layout 28: company information, summary,
// declaration, turnover, deductions from non-trade profits and the profits chargeable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../records/pages/pages_fixture.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/ct600/OlderLayoutFormFilling.h"
#include "bustax/TaxReturnOptions.h"
#include "forms/oldforms.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/return/DeductionsAndReliefs.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"
#include "records/pages/return/RepaymentsDataAccess.h"

namespace {

namespace fs = std::filesystem;

// The layout files are read from the source tree. When the variable is unset the path falls back
// to the current directory, so the tests must then be started from the folder that holds
// data/layouts.
std::string SourceDir() {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    return root != nullptr ? root : ".";
}

// Puts one CTAP, code 6, behind all the tests and gives them layout 28, installed and read. The
// tests change the record through r_, run a fetcher, and read the boxes of layout_ back.
class OlderLayoutTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        LoadOneCTAP();
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        r_ = GetCT600StructForCTAP(6);
        ASSERT_NE(r_, nullptr);
        CT600CompanyInformation& c = r_->company_information;
        // The line break inside the name is deliberate: the box must show it as a single blank.
        std::strcpy(c.company_name, "Acme\r\nTrading Ltd");
        std::strcpy(c.registration_number, "01234567");
        std::strcpy(c.tax_office_prefix, "123");
        std::strcpy(c.tax_district, "12345");
        std::strcpy(c.tax_reference, "67890");
        // With choice 30 the address is printed; the tests switch to 31 to see it left out.
        c.address_choice = 30;
        const char* lines[6] = {"1 High Street", "Town", "County", "Region", "Country", "AB1 2CD"};
        for (int i = 0; i < 6; ++i) std::strcpy(c.address[i], lines[i]);
        c.ctap_start.SetDay(static_cast<std::int32_t>(Day(2021, 1, 1)));
        c.ctap_end.SetDay(static_cast<std::int32_t>(Day(2021, 12, 31)));
        r_->summary.loaded = 1;
        r_->summary.repayment_claimed = 23;
        ua::SetAgent(&agent_);
        // Only this one layout goes into the source folder, which is why the install below must
        // report exactly 1.
        const fs::path source = fs::path(GetDBPath()) / "layout-source";
        fs::create_directories(source);
        fs::copy_file(SourceDir() + "/data/layouts/28.layout", source / "28.layout", fs::copy_options::overwrite_existing);
        ASSERT_EQ(lrd_installlayouts(source.c_str(), GetDBPath()), 1);
        layout_ = lrd_read(kLayoutMain2002, kLayoutFileName, GetFacsimileCallbackTable(), GetDBPath());
        ASSERT_NE(layout_, 0);
    }
    // The selection form is closed here rather than in the test that opens it, so a failed
    // assertion there cannot leave it open for the next test.
    void TearDown() override {
        while (fp_isformopen(CT600PrintSelectionFormHandle()) != 0) fp_close();
        lrd_reset();
        taxi_setcurrentlayout(0);
        PagesFixture::TearDown();
    }
    // The flag is the first four bytes of the record's lead, 1 for a detailed return and 0 for a
    // short one. They are copied in as bytes, so nothing is assumed about the type or alignment of
    // that area.
    void Detailed(bool detailed) {
        const std::uint32_t word = detailed ? 1 : 0;
        std::memcpy(r_->lead, &word, sizeof word);
    }
    // Runs one box group's fetcher over freshly cleared boxes.
    void Run(int (*fetcher)()) {
        // The fetchers take no arguments, so the current layout has to be set before the call.
        // Clearing the boxes first means that Written tells only of this run, not of an earlier
        // one in the same test.
        taxi_setcurrentlayout(layout_);
        taxi_clearboxes(layout_);
        EXPECT_EQ(fetcher(), 0);
    }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }
    // An unwritten box also reads as empty text, so a test that expects nothing to be printed asks
    // this instead of comparing Box with "".
    bool Written(long id) const { return taxi_boxwritten(layout_, id); }

    CT600Struct* r_ = nullptr;
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(OlderLayoutTest, CompanyInformationAddressAndReference) {
    Run(&FetchCompanyInformationBoxes);
    EXPECT_EQ(Box(120), "Acme Trading Ltd");
    EXPECT_EQ(Box(121), "01234567");
    EXPECT_EQ(Box(122), "123/12345/67890");
    // The first four address lines stand on their own; the fifth shares the last line with the
    // postcode, parted by a blank.
    EXPECT_EQ(Box(123), "1 High Street\nTown\nCounty\nRegion\nCountry AB1 2CD");
    EXPECT_EQ(Box(124), "01/01/2021");
    EXPECT_EQ(Box(125), "31/12/2021");

    CT600CompanyInformation& c = r_->company_information;
    c.address[4][0] = '\0';
    // An empty prefix keeps its slash, so the reference starts with "/" instead of closing up.
    c.tax_office_prefix[0] = '\0';
    Run(&FetchCompanyInformationBoxes);
    EXPECT_EQ(Box(123), "1 High Street\nTown\nCounty\nRegion\n AB1 2CD");  // the last line begins with a blank
    EXPECT_EQ(Box(122), "/12345/67890");

    // The fifth line is still empty from the step above. With the postcode gone too, both halves
    // of the last line are empty and the line itself disappears.
    c.address[5][0] = '\0';
    c.address[1][0] = '\0';
    Run(&FetchCompanyInformationBoxes);
    EXPECT_EQ(Box(123), "1 High Street\nCounty\nRegion");  // empty lines are left out, no last line

    // The choice holds back the address alone: the company name in box 120 must still be there.
    c.address_choice = 31;
    Run(&FetchCompanyInformationBoxes);
    EXPECT_FALSE(Written(123));
    EXPECT_EQ(Box(120), "Acme Trading Ltd");
}

TEST_F(OlderLayoutTest, TheReturnIdentificationIsWhatThePracticesTaxReturnOptionsChoose) {
    std::strcpy(g_PeriodData.client_text_300, "1234567890");
    // The client's code and the ten-digit reference have different texts, so the box shows which
    // of them the chosen option picked.
    std::strcpy(g_CTaxCurrency.visible_id, "ACME01");
    CompanyInformationDataAccess access;
    ASSERT_EQ(access.CT600Read_CompanyInformation(6, true), 1);
    g_FacsimileLayout = layout_;
    // A practice that never chose: the client's code.
    Run(&FetchReturnIdBox);
    EXPECT_EQ(Box(9999), "ACME01");
    const struct {
        std::uint32_t id;
        const char* box;
        bool written;
    } cases[] = {
        {CTaxReturnOptions::kReturnIdClientCode, "ACME01", true},
        {CTaxReturnOptions::kReturnIdTaxReference, "1234567890", true},
        {CTaxReturnOptions::kReturnIdNone, "", false},
        {7, "", false},  // a choice the screen does not offer writes nothing
    };
    for (const auto& c : cases) {
        CTaxReturnOptions options;
        options.SetReturnID(c.id);
        ASSERT_TRUE(options.Save());
        // A second object reads the options back, so the choice is known to have reached the
        // store. Even 7 comes back unchanged, which shows that an unknown choice is dropped when
        // the box is filled and not when it is saved.
        CTaxReturnOptions read;
        ASSERT_TRUE(read.Load());
        EXPECT_EQ(read.GetReturnID(), c.id);
        Run(&FetchReturnIdBox);
        EXPECT_EQ(Box(9999), c.box) << c.id;
        EXPECT_EQ(Written(9999), c.written) << c.id;
    }
}

TEST_F(OlderLayoutTest, SummaryRepaymentChoicesAndFlags) {
    // The first two rows set the choice against the figures: 22 ticks without a claim and 23
    // leaves the box empty despite one. With 24 or 0 the tick follows the claim, so each of these
    // is tried with and without it.
    const struct {
        std::uint16_t choice;
        std::uint8_t claimed;
        bool tick;
    } cases[] = {{22, 0, true}, {23, 1, false}, {24, 1, true}, {24, 0, false}, {0, 1, true}, {0, 0, false}};
    for (const auto& c : cases) {
        r_->summary.repayment_claimed = c.choice;
        // A repayment is claimed when the claims' figures show one (a surrender of a refund, here).
        CT600RepaymentClaimFigures claims;
        claims.surrendered = c.claimed != 0 ? 100.0 : 0.0;
        SetCT600RepaymentClaims(*r_, claims);
        r_->repayment_claims.loaded = 1;
        Run(&FetchCT600SummaryBoxes);
        EXPECT_EQ(Written(126), c.tick) << c.choice << " " << int(c.claimed);
    }
    r_->summary.repayment_earlier_period = 1;
    r_->summary.more_than_one_return = 1;
    r_->summary.field_303 = 1;
    r_->summary.accounts_for_return_period = 1;
    r_->summary.accounts_for_different_period = 1;
    r_->summary.estimated_figures = 1;
    std::strcpy(r_->summary.no_accounts_reason_text, "Dormant");
    Run(&FetchCT600SummaryBoxes);
    for (long box : {127L, 128L, 133L, 134L, 135L, 140L}) EXPECT_EQ(Box(box), "\u2713") << box;
    EXPECT_EQ(Box(129), "Dormant");
    // With the print-selection form closed no enclosed page is ticked.
    for (long box : {130L, 131L, 132L, 136L, 137L, 138L, 141L, 142L, 143L}) EXPECT_FALSE(Written(box)) << box;
}

TEST_F(OlderLayoutTest, SummaryEnclosedPagesFollowTheOpenSelectionOnShortAndDetailedReturns) {
    ASSERT_EQ(fp_openVV(1, 0, CT600PrintSelectionFormHandle()), 0);
    const FP_FORMHANDLE form = CT600PrintSelectionFormHandle();
    // Opening the form pre-ticks pages from the record's choices and data. Clearing every page
    // first leaves the ticks set below as the only ones.
    for (long id : {10006L, 10005L, 10004L, 10007L, 10008L, 10009L, 10010L, 10058L, 10057L, 10066L})
        fp_setcheckbox(form, id, 0);
    fp_setcheckbox(form, 10005, 1);  // B
    fp_setcheckbox(form, 10057, 1);  // I
    fp_setcheckbox(form, 10008, 1);  // E, whose stored choice is not one of its codes
    fp_setcheckbox(form, 10066, 1);  // J: this layout has no box for it
    // Stored after the form was opened, so it plays no part in the pre-ticks. Page E is ticked on
    // the form, yet with 99 as its stored choice box 137 must stay empty: the tick alone is not
    // enough.
    r_->summary.supplementary_page_included[kPageE] = 99;
    for (bool detailed : {false, true}) {
        Detailed(detailed);
        Run(&FetchCT600SummaryBoxes);
        EXPECT_EQ(Box(131), "\u2713") << detailed;
        EXPECT_EQ(Box(143), "\u2713") << detailed;
        EXPECT_FALSE(Written(137)) << detailed;
        EXPECT_FALSE(Written(130)) << detailed;
    }
}

TEST_F(OlderLayoutTest, DeclarationDateChoiceAndAWholeName) {
    CT600Declaration& d = r_->declaration;
    // The name must come through at its full fifty characters, not cut short.
    const std::string fifty(50, 'N');
    std::strcpy(d.declarant_name, fifty.c_str());
    std::strcpy(d.declarant_status, "Director");
    d.date.SetDay(static_cast<std::int32_t>(Day(2022, 3, 4)));
    d.blank_date = kDeclarationDateEntered;
    Run(&FetchDeclarationBoxes);
    EXPECT_EQ(Box(150), fifty);
    EXPECT_EQ(Box(151), "Director");
    EXPECT_EQ(Box(139), "04/03/2022");
    // The date itself is still 4 March 2022 in the record; the choice alone keeps it out of the
    // box.
    d.blank_date = 32;  // left blank
    Run(&FetchDeclarationBoxes);
    EXPECT_FALSE(Written(139));
}

TEST_F(OlderLayoutTest, TurnoverOverriddenOrFromTheAccounts) {
    CT600TurnoverFigures t;
    // The two amounts differ, so box 311 shows which was taken: 7500.50 from the accounts while
    // overridden is 0, and 5000.00, the keyed one, once it is 1.
    t.keyed = 5000.0;
    t.from_accounts = 7500.5;
    t.overridden = 0;
    SetCT600Turnover(*r_, t);
    Run(&FetchTurnoverBoxes);
    EXPECT_EQ(Box(311), "7500.50");
    EXPECT_FALSE(Written(312));
    t.overridden = 1;
    t.banks_etc = 1;
    SetCT600Turnover(*r_, t);
    Run(&FetchTurnoverBoxes);
    EXPECT_EQ(Box(311), "5000.00");
    EXPECT_EQ(Box(312), "\u2713");
}

// The reader works the figures out afresh from the computation; what the page keeps (the CVS tick, the non-trade
// deficits override) comes from its stored image.
TEST_F(OlderLayoutTest, DeductionsShortAndDetailedArrangements) {
    static_cast<void>(ReadDeductionsAndReliefs(6));  // no stored page: the block is worked out afresh
    // The read has to come first, because the edits below are made to the block it leaves in the
    // cache.
    CT600DeductionsAndReliefs* kept = DeductionsAndReliefsCache(6);
    ASSERT_NE(kept, nullptr);
    kept->CVSLossReliefIncluded = 1;
    kept->NonTradeDeficits.SetOverride(321.0);

    Detailed(false);
    // Run is not used here: it clears the boxes before each fetcher, and the results of both
    // fetchers are wanted side by side.
    taxi_setcurrentlayout(layout_);
    taxi_clearboxes(layout_);
    FetchDeductionsNonTradeBoxes();
    FetchProfitsChargeableBox();
    for (long box : {427L, 430L, 431L, 433L}) EXPECT_TRUE(Written(box)) << box;
    // No CVS tick, no management expenses and no detailed box in the short arrangement.
    for (long box : {760L, 721L, 725L, 733L, 719L}) EXPECT_FALSE(Written(box)) << box;

    Detailed(true);
    // The layout is still the current one; only the boxes of the short arrangement have to go, or
    // 427 and 433 would look written below.
    taxi_clearboxes(layout_);
    FetchDeductionsNonTradeBoxes();
    FetchProfitsChargeableBox();
    EXPECT_EQ(Box(760), "\u2713");
    EXPECT_EQ(Box(725), "321.00");
    for (long box : {719L, 720L, 721L, 722L, 723L, 724L, 734L, 727L, 729L, 730L, 731L, 732L, 733L})
        EXPECT_TRUE(Written(box)) << box;
    EXPECT_FALSE(Written(728));
    EXPECT_FALSE(Written(433));
    EXPECT_FALSE(Written(427));
}

// The whole 2002-form return printed: its first, second, third and last-but-one pages carry the groups' values.
TEST_F(OlderLayoutTest, ThePrintedFormCarriesTheGroupsOnTheirPages) {
    // One 2002-form amount makes the return print on this layout.
    r_->reconciliation.FromBusinessObjects = 1;
    r_->income.a.loaded = 1;
    r_->repayment_claims.loaded = 1;
    r_->deductions.loaded = 1;
    r_->deductions.LegacyDeduction = 250.0;
    std::strcpy(r_->declaration.declarant_name, "A Director");
    r_->declaration.blank_date = kDeclarationDateEntered;
    r_->declaration.date.SetDay(static_cast<std::int32_t>(Day(2022, 3, 4)));
    // The print reads the declaration afresh from where it is kept.
    ASSERT_TRUE(WriteDeclaration(6));
    r_->summary.estimated_figures = 1;
    CT600TurnoverFigures t;
    t.from_accounts = 98765.0;
    SetCT600Turnover(*r_, t);
    // SetUp's layout is given up here so that the whole set can be installed and read by the print
    // itself; layout_ is not used after this.
    lrd_reset();
    rp_reset();
    const fs::path source = fs::path(GetDBPath()) / "layout-source";
    // 28.layout is already in the folder from SetUp, so without overwriting the copy would throw
    // on it.
    for (const auto& entry : fs::directory_iterator(SourceDir() + "/data/layouts"))
        fs::copy_file(entry.path(), source / entry.path().filename(), fs::copy_options::overwrite_existing);
    ASSERT_GT(lrd_installlayouts(source.c_str(), GetDBPath()), 1);
    // Guards the premise of the test: if the record selected another layout, the page checks below
    // would be looking at a different form.
    ASSERT_EQ(MainReturnLayout(6, true), kLayoutMain2002);
    // The selection is a global, so it is emptied before the main return is chosen and again at
    // the end, which keeps it from reaching other tests.
    g_CT600PrintSelection = CT600PrintSelection{};
    g_CT600PrintSelection.main = true;
    RP_INIT_t block{};
    std::strcpy(block.title, "Print CT600");
    PrintCT600Facsimile(&block, true);
    std::vector<std::string> pages;
    for (const RpPage& page : rp_currentreport().pages) {
        // Each page is rendered as a report of its own, so a text found in pages[n] is known to
        // stand on that page.
        RpReport one;
        one.pages.push_back(page);
        pages.push_back(rp_rendertext(one));
    }
    // This must stop the test when it fails, since index 14, the last page but one, is read below.
    ASSERT_EQ(pages.size(), 16u);
    EXPECT_NE(pages[0].find("Acme Trading Ltd"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("123/12345/67890"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("Country AB1 2CD"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("This return contains estimated figures"), std::string::npos) << pages[1];
    // The printed page shows whole pounds with a comma, unlike the box text in the turnover test,
    // which has two decimals.
    EXPECT_NE(pages[2].find("98,765"), std::string::npos) << pages[2];
    EXPECT_NE(pages[14].find("A Director"), std::string::npos) << pages[14];
    // On paper the date's parts are set apart by blanks; the box text of the same date has
    // slashes.
    EXPECT_NE(pages[14].find("04 03 2022"), std::string::npos) << pages[14];
    g_CT600PrintSelection = CT600PrintSelection{};
}

}  // namespace
