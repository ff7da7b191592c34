// Page CT600E (charities and CASCs): the claim to exemption with its ticks and declaration date, the repayments'
// zeros the electronic return states, the information required with its totals and companies, on the facsimile and
// in the electronic return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "supplementary_page_fixture.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/ct600/CT600E.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "facsimile_print.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/kqhelpers.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "taxdata/daynumber.h"
#include "useragent/agents.h"

namespace {

// Each Keep overload puts a block into the record in memory and also writes it for CTAP 6, so the
// electronic fill and the facsimile work from the same figures. The tests then look at the
// collected writes or the printed text. A test that fills more than once must clear the writes in
// between.
class CT600ECharity : public SupplementaryPageFixture {
protected:
    CT600ECharity() : SupplementaryPageFixture("Good Causes Trust") {}
    void SetUp() override {
        SupplementaryPageFixture::SetUp();
        // The start-up day is a global that two of the tests overwrite, so its value is kept here
        // and put back in TearDown. Otherwise a pinned day would leak into later tests.
        saved_ = g_StartUpDate;
    }
    void TearDown() override {
        g_StartUpDate = saved_;
        SupplementaryPageFixture::TearDown();
    }

    // An ASSERT inside a void helper only leaves the helper. A failed write is therefore reported
    // as a failure, but the calling test carries on with its next line.
    void Keep(const CharityExemptionsBlock& b) {
        SetCharityExemptions(*record_, b);
        ASSERT_TRUE(WriteCharityExemptions(6));
    }
    void Keep(const CharityRepaymentsBlock& b) {
        SetCharityRepayments(*record_, b);
        ASSERT_TRUE(WriteCharityRepayments(6));
    }
    void Keep(const CharityIncomeExpenditureBlock& b) {
        SetCharityIncomeExpenditure(*record_, b);
        ASSERT_TRUE(WriteCharityIncomeExpenditure(6));
    }
    void Keep(const CharityAssetsBlock& b) {
        SetCharityAssets(*record_, b);
        ASSERT_TRUE(WriteCharityAssets(6));
    }
    // The tests vary only the claim flag, the date choice and the kept date. The all-exempt tick
    // is set to 1 whatever the claim flag, so the two ticks can be checked independently.
    static CharityExemptionsBlock Exemption(std::uint32_t claimed, std::uint16_t dateOption, long date = 0) {
        CharityExemptionsBlock e{};
        CopyFixedText(e.repayment_reference, sizeof e.repayment_reference, "XR12345");
        CopyFixedText(e.registration_number, sizeof e.registration_number, "1234567");
        CopyFixedText(e.name, sizeof e.name, "Ann Trustee");
        CopyFixedText(e.status, sizeof e.status, "Trustee");
        e.exemption_claimed = claimed;
        e.all_exempt = 1;
        e.date_option = dateOption;
        e.return_date = static_cast<std::uint32_t>(date);
        return e;
    }
    // Page E's facsimile from its layout without the box `missing` (none by default); the text of every page.
    std::string PrintPageE(const std::string& missing = "") {
        // Starts from an empty report and no layout, so the text returned holds this print alone.
        rp_reset();
        lrd_reset();
        // An empty name has to become an empty list, not a list holding one empty string, so that
        // the default leaves no box out.
        InstallLayout("33.layout", missing.empty() ? std::vector<std::string>{} : std::vector<std::string>{missing});
        // Pages are counted from zero by letter: A is 0, so E is 4.
        return PrintInstalledFacsimilePage(4);
    }

    long saved_ = 0;
};

TEST_F(CT600ECharity, ACharityWithoutRepaymentFiguresSendsSixZerosAndPrintsPageTwoBlank) {
    Keep(CharityRepaymentsBlock{});
    ASSERT_TRUE(FillCT600EPage2(nullptr, 2));
    // The count of exactly six shows that nothing goes out beyond the names listed below.
    EXPECT_EQ(Under("Repayments"), 6);
    for (const char* name : {"FurtherRepaymentIncomeTax", "AmountsOverclaimedIncomeTax",
                             "AmountAlreadyClaimedTransitionalRelief", "TotalRepaymentTransitionalRelief",
                             "FurtherRepaymentTransitionalRelief", "AmountsOverclaimedTransitionalRelief"})
        EXPECT_EQ(Element("Repayments", name), "0.00") << name;
    // Element gives "-" for an element that was not sent, which is different from one sent as
    // 0.00.
    EXPECT_EQ(Element("Repayments", "AmountAlreadyClaimedIncomeTax"), "-");
    EXPECT_EQ(Element("Repayments", "IR68"), "-");

    // The amount claimed differs from the total repayment: the income-tax zeros are left out.
    Library().Clear();
    CharityRepaymentsBlock r{};
    // 250 due less 100 already claimed leaves 150 further repayment. In the block of zeros above,
    // claimed and due were equal at 0, which is why its zeros were stated.
    r.income_tax_claimed = 100;
    r.income_tax_due = 250;
    r.income_tax_further = 150;
    r.included_or_over_claimed = 1;
    Keep(r);
    ASSERT_TRUE(FillCT600EPage2(nullptr, 2));
    EXPECT_EQ(Element("Repayments", "AmountAlreadyClaimedIncomeTax"), "100.00");
    EXPECT_EQ(Element("Repayments", "FurtherRepaymentIncomeTax"), "150.00");
    EXPECT_EQ(Element("Repayments", "AmountsOverclaimedIncomeTax"), "-");
    EXPECT_EQ(Element("Repayments", "IR68"), "1");

    // On the page, a block of zeros prints nothing in the repayment boxes.
    Keep(CharityRepaymentsBlock{});
    const std::string text = PrintPageE();
    const std::size_t from = text.find("Repayments");
    ASSERT_NE(from, std::string::npos) << text;
    // Pages are parted by form feeds, so this cuts from the heading to the end of its page. If no
    // form feed follows, the length becomes very large and substr stops at the end of the text.
    const std::string page2 = text.substr(from, text.find('\f', from) - from);
    // The search also matches inside longer amounts, so a printed 100.00 would fail it as well as
    // a bare 0.00.
    EXPECT_FALSE(Has(page2, "0.00")) << page2;
}

TEST_F(CT600ECharity, OnlyAClaimFlagOfOneTicksAndTheDeclarationDateFollowsItsChoice) {
    // Pinned to a day unlike the kept date of 30 June 2022, so the result shows which of the two
    // was used.
    g_StartUpDate = Day(2024, 3, 5);
    // A claim flag of 2 is non-zero but must not tick, so a plain test for non-zero would fail
    // here.
    Keep(Exemption(2, 2, Day(2022, 6, 30)));
    ASSERT_TRUE(FillCT600EPage1(nullptr, 2));
    EXPECT_EQ(Element("ClaimToExemption", "WasCharityCASCAndIsClaimingExemption"), "-");
    EXPECT_EQ(Element("ClaimToExemption", "AllIncomeAndGainsAreExemptFromTax"), "1");
    EXPECT_EQ(Element("ClaimToExemption", "CharityCASCRepaymentReference"), "XR12345");
    EXPECT_EQ(Element("ClaimToExemption", "CharityCommissionRegistrationNumber"), "1234567");
    // Choice 2: the day the module started, not the date kept with the page; as text in the electronic return too.
    EXPECT_EQ(Element("ClaimToExemption", "Date"), "05/03/2024");
    EXPECT_EQ(Element("ClaimToExemption", "Name"), "Ann Trustee");
    EXPECT_EQ(Element("CompanyInformation", "Name"), "Good Causes Trust");

    // Drops the first fill's writes, so the checks below can be met only by the second fill.
    Library().Clear();
    // Choice 3 sends the date kept with the page, 30/06/2022, although the start-up day is still 5
    // March 2024.
    Keep(Exemption(1, 3, Day(2022, 6, 30)));
    ASSERT_TRUE(FillCT600EPage1(nullptr, 2));
    EXPECT_EQ(Element("ClaimToExemption", "WasCharityCASCAndIsClaimingExemption"), "1");
    EXPECT_EQ(Element("ClaimToExemption", "Date"), "30/06/2022");

    Library().Clear();
    // Choice 1 sends no date even though the block still holds one.
    Keep(Exemption(1, 1, Day(2022, 6, 30)));
    ASSERT_TRUE(FillCT600EPage1(nullptr, 2));
    EXPECT_EQ(Element("ClaimToExemption", "Date"), "-");

    const std::string text = PrintPageE();
    EXPECT_TRUE(Has(text, "XR12345")) << text;
    EXPECT_TRUE(Has(text, "Ann Trustee")) << text;
}

TEST_F(CT600ECharity, InformationRequiredSendsItsTotalsAndCountsCompaniesOnlyWhenThereAreAny) {
    CharityIncomeExpenditureBlock i{};
    i.turnover = 1000;
    i.gift_aid = 500;
    // The totals are set by hand to agree with their parts: 1000 + 500 = 1500 for income, and 300
    // alone for expenditure.
    i.total_income = 1500;
    i.trading_costs = 300;
    i.total_expenditure = 300;
    Keep(i);
    CharityAssetsBlock a{};
    a.tangible_disposals = 40;
    a.tangible_held = 4000;
    a.qualifying = 1;
    a.controlled_companies = 12;
    Keep(a);
    ASSERT_TRUE(FillCT600EPage3(nullptr, 2));
    EXPECT_EQ(Element("InformationRequired", "TotalTurnoverFromETA"), "1000.00");
    EXPECT_EQ(Element("InformationRequired", "TotalIncome"), "1500.00");
    EXPECT_EQ(Element("InformationRequired", "TotalExpenditure"), "300.00");
    EXPECT_EQ(Element("InformationRequired", "TangiableFixedAssetsInPeriod"), "40.00");
    EXPECT_EQ(Element("InformationRequired", "TangiableFixedAssetsHeldAtEndOfPeriod"), "4000.00");
    EXPECT_EQ(Element("InformationRequired", "AppliesToCharityOnly"), "1");
    EXPECT_EQ(Element("InformationRequired", "NumberOfSubsidaryOrAssocCompanies"), "12");
    // Investment income was left at zero. Unlike the repayments page with a block of zeros, this
    // page sends no element for it.
    EXPECT_EQ(Element("InformationRequired", "InvestmentIncome"), "-");

    // On the page: the amounts and the number, but not the totals, which have no box.
    std::string text = PrintPageE();
    EXPECT_TRUE(Has(text, "1,000.00")) << text;
    EXPECT_TRUE(Has(text, "4,000.00")) << text;
    // The income total is the one to look for because no other field holds 1500. The expenditure
    // total equals the trading costs, so finding 300.00 would not tell the two apart.
    EXPECT_FALSE(Has(text, "1,500.00")) << text;

    Library().Clear();
    // Only the count changes and the other asset figures stay, so a missing element can be put
    // down to the zero.
    a.controlled_companies = 0;
    Keep(a);
    ASSERT_TRUE(FillCT600EPage3(nullptr, 2));
    EXPECT_EQ(Element("InformationRequired", "NumberOfSubsidaryOrAssocCompanies"), "-");
}

TEST_F(CT600ECharity, ABoxTheLayoutLacksIsNamedAndThePageStillPrints) {
    g_StartUpDate = Day(2024, 3, 5);
    // No kept date is given because choice 2 takes the start-up day. That day would print in box
    // 136, the box left out of the layout below.
    Keep(Exemption(1, 2));
    const std::string text = PrintPageE("136");
    bool named = false;
    // Both texts must occur in the same recorded box, and the |= keeps a match found earlier in
    // the transcript.
    for (const std::string& b : agent_.transcript().Of(ua::EntryKind::Box))
        named |= b.find("<Box 136> could not be retrieved") != std::string::npos &&
                 b.find("CT600 Form Error") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_TRUE(Has(text, "Ann Trustee")) << text;
    EXPECT_FALSE(Has(text, "05/03/2024")) << text;
}

TEST_F(CT600ECharity, ACTAPWithoutAReturnRecordWritesNothing) {
    // Stored for CTAP 6, so there is data that could be sent by mistake once the code is switched
    // to 7. Each fill must still return true, because having nothing to send is not a failure.
    Keep(Exemption(1, 2));
    g_ComputeCTAPCode = 7;
    for (auto fill : {FillCT600EPage1, FillCT600EPage2, FillCT600EPage3}) EXPECT_TRUE(fill(nullptr, 2));
    EXPECT_TRUE(Library().Writes().empty());
}

}  // namespace
