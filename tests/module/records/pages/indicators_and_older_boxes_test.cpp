// The indicators record and the instalment size, and the older layouts' indicators, repayment, claim and bank
// boxes: fetched from a small layout and filled for the CTAP being filled.
#include "issue_pages_fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600MainPages.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/InstalmentCompanySize.h"
#include "records/pages/return/OlderLayoutBoxes.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "reportwriter/taxi.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"

namespace {

TEST(InstalmentCompanySizeTable, SizeFollowsTheProfitsFromTheDate) {
    // The cases are built around the date held in the legislation table, so they follow the table
    // if that date changes.
    const std::int32_t from = CBusinessTaxLegislationDates::GetDate(129);
    ASSERT_GT(from, 0);
    // From the date, profits of 20,000,000.01 are very large but exactly 20,000,000 is still
    // large; exactly 1,500,000 is large and a penny less is not applicable. The day before the
    // date the size is large for profits of 25,000,000 and of 0 alike. With use false the given
    // size comes back unchanged whatever the date or profits.
    struct Case {
        std::int32_t date;
        double profits;
        bool use;
        CorpTaxInstalmentType given;
        CorpTaxInstalmentType want;
    } cases[] = {
        {from, 20000000.01, true, CorpTaxInstalmentType_NotApplicable, CorpTaxInstalmentType_VeryLarge},
        {from, 20000000.00, true, CorpTaxInstalmentType_VeryLarge, CorpTaxInstalmentType_Large},
        {from + 400, 1499999.99, true, CorpTaxInstalmentType_Large, CorpTaxInstalmentType_NotApplicable},
        {from, 1500000.00, true, CorpTaxInstalmentType_NotApplicable, CorpTaxInstalmentType_Large},
        {from - 1, 25000000.00, true, CorpTaxInstalmentType_VeryLarge, CorpTaxInstalmentType_Large},
        {from - 1, 0.0, true, CorpTaxInstalmentType_NotApplicable, CorpTaxInstalmentType_Large},
        {from, 25000000.00, false, CorpTaxInstalmentType_NotApplicable, CorpTaxInstalmentType_NotApplicable},
        {from - 1, 0.0, false, CorpTaxInstalmentType_VeryLarge, CorpTaxInstalmentType_VeryLarge},
    };
    for (const Case& c : cases) {
        const IndicatorsInstalmentCompanySize size(c.given, fpw_DATE_VALUE::FromDay(c.date), c.profits, c.use);
        // The check is made on a copy, so the copy must carry the worked-out size as well.
        const IndicatorsInstalmentCompanySize copy = size;
        EXPECT_EQ(copy.GetSize(), c.want) << c.date << " " << c.profits << " " << c.use;
    }
}

// A test stores figures for CTAP 6, writes a small layout holding just the boxes it needs, runs
// the callbacks and looks at which boxes were written. Box and Written read the layout opened
// last.
class OlderLayoutBoxesTest : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
        // The process number in the name keeps test processes running at the same time from
        // overwriting each other's layout.
        path_ = std::filesystem::temp_directory_path() / ("older_boxes_" + std::to_string(::getpid()) + ".layout");
        ResetIndicatorsState();
    }
    void TearDown() override {
        // A test that opens no layout leaves layout_ at 0, and then there is nothing to free.
        if (layout_ > 0) taxi_freelayout(layout_);
        taxi_setcurrentlayout(0);
        SetFullReturnRequested(false);
        std::filesystem::remove(path_);
        // The indicators state is kept outside the fixture, so it is reset after the test as well
        // as before it.
        ResetIndicatorsState();
        ReliefPagesFixture::TearDown();
    }
    void OpenLayout(const std::vector<long>& ids) {
        std::ofstream out(path_);
        out << "layout older-boxes-test\n";
        int y = 1;
        // Each box gets a line of its own, so no two boxes of the layout fall on the same place.
        for (long id : ids) out << "box " << id << " 1 10 " << y++ << " 14\n";
        // Closing the stream puts the whole text in the file before taxi_loadlayout reads it.
        out.close();
        layout_ = taxi_loadlayout(path_.c_str(), 0);
        // A failed assertion leaves only this helper; the test that called it carries on.
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    static void CompanyName(const char* name) {
        CT600CompanyInformation& c = Return(6).company_information;
        std::strncpy(c.company_name, name, sizeof c.company_name - 1);
        // The flag marks the name as already read, so it is taken from memory and not looked up in
        // a record.
        c.loaded = 1;
    }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }
    bool Written(long id) const { return taxi_boxwritten(layout_, id); }

    void StoreIndicators(std::int32_t instalments, std::uint16_t crossBorder, double eatOut) {
        // Reading first fills the block, so the fields not set below are written back with the
        // values they had.
        ReadIndicators(6);
        CT600IndicatorFigures f = GetCT600Indicators(Return(6));
        f.instalments = instalments;
        f.group_payment = 1;
        f.cross_border = crossBorder;
        f.eat_out_discounts = eatOut;
        SetCT600Indicators(Return(6), f);
        ASSERT_EQ(WriteIndicators(6), 1);
    }

    std::filesystem::path path_;
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(OlderLayoutBoxesTest, IndicatorsAreStoredAndUseComputedTicksOnlyWithRoyaltyRows) {
    StoreIndicators(1, 0, 1234.56);
    EXPECT_EQ(Return(6).indicators.loaded, 0);
    // The write cleared the loaded flag, so this read goes to the record and returns 0; a second
    // read finds the block loaded and returns 1.
    EXPECT_EQ(ReadIndicators(6), 0);
    const CT600IndicatorFigures f = GetCT600Indicators(Return(6));
    EXPECT_EQ(f.instalments, 1);
    EXPECT_EQ(f.cross_border, 0);
    EXPECT_DOUBLE_EQ(f.eat_out_discounts, 1235);  // whole pounds when saved
    EXPECT_EQ(ReadIndicators(6), 1);               // already loaded

    OpenLayout({579, 580, 581, 582, 879, 880, 887, 888});
    g_ComputeCTAPCode = 6;
    ua::ScopedAgent scoped(agent_);
    EXPECT_EQ(FindCT600Callback(32)(), 0);
    // Every box that the callback asks for is in the layout, so a message here would mean that it
    // asked for another.
    EXPECT_TRUE(agent_.transcript().Of(ua::EntryKind::Box).empty());
    EXPECT_EQ(Box(579), "\u2713");
    EXPECT_EQ(Box(580), "\u2713");
    EXPECT_FALSE(Written(581));
    EXPECT_FALSE(Written(582)) << "use computed without royalty rows";
    EXPECT_FALSE(Written(879)) << "the detailed return's boxes are not written";

    StoreIndicators(0, kCrossBorderRoyaltiesYes, 0);
    // The first layout is freed before layout_ is overwritten, and the new one starts with empty
    // boxes, so ticks from the first fetch cannot pass for new ones.
    taxi_freelayout(layout_);
    OpenLayout({579, 580, 581, 582, 879, 880, 887, 888});
    // With the full return requested, a stored yes to royalties ticks 888 and leaves 582, the box
    // of the other form of return, empty.
    SetFullReturnRequested(true);
    EXPECT_EQ(FindCT600Callback(32)(), 0);
    EXPECT_EQ(Box(888), "\u2713");
    EXPECT_FALSE(Written(879));
    EXPECT_FALSE(Written(582));
}

TEST_F(OlderLayoutBoxesTest, NoRepaymentClaimedLeavesRepaymentAndBankBoxesButPrintsThePayee) {
    ReadSummary(6);
    // As used here, 23 is the answer that no repayment is claimed and 22 the answer that one is.
    Return(6).summary.repayment_claimed = 23;
    // The payee's company name is the company information page's.
    CompanyName("Acme\r\nHoldings");
    ReadPaymentToPerson(6);
    CT600PaymentToPersonTexts p = GetCT600PaymentToPerson(Return(6));
    p.status = "Director";
    p.authorised = "Jane Payee";
    p.nominee_reference = "NR1";
    SetCT600PaymentToPerson(Return(6), p);
    // The texts have to be in the record, because the fetch may read the page again.
    ASSERT_TRUE(WritePaymentToPerson(6));
    ReadRepayments(6);
    CT600RepaymentFigures f = GetCT600Repayments(Return(6));
    // A tick and a bank account are stored so that the empty boxes below come from the summary's
    // answer and not from a lack of figures.
    f.do_not_repay_20_pounds = 1;
    f.bank_account_id = 5;
    SetCT600Repayments(Return(6), f);
    ASSERT_TRUE(WriteRepayments(6));

    OpenLayout({10128, 10129, 10111, 10112, 10113, 10114, 10124, 10125, 10126, 10123, 10122, 11121, 11122, 11123,
                11128, 11129, 11130, 11131, 11132, 11134, 11135, 11136, 11143, 11144, 11137, 11138, 11139, 11140,
                11141});
    g_ComputeCTAPCode = 6;
    ua::ScopedAgent scoped(agent_);
    // The summary's answer is the one set above.
    Return(6).summary.loaded = 1;
    // The three callbacks run over the same layout, so the checks below cover the repayment, the
    // claim and the bank boxes together.
    EXPECT_EQ(FindCT600Callback(36)(), 0);
    EXPECT_EQ(FindCT600Callback(67)(), 0);
    EXPECT_EQ(FindCT600Callback(37)(), 0);
    EXPECT_FALSE(Written(10128));
    EXPECT_FALSE(Written(10111));
    EXPECT_FALSE(Written(11135));
    EXPECT_FALSE(Written(11121));
    EXPECT_EQ(Box(11128), "Director");
    EXPECT_EQ(Box(11129), "Acme Holdings");
    // The line break within the name prints as a single space.
    EXPECT_EQ(Box(11130), "Jane Payee");
    EXPECT_EQ(Box(11132), "NR1");

    // With a repayment claimed, the small-repayments tick prints box 174 and leaves 175 empty.
    Return(6).summary.repayment_claimed = 22;
    taxi_freelayout(layout_);
    // Only the boxes of callback 36 are needed now, as the other two callbacks are not run again.
    OpenLayout({10128, 10129, 10111, 10112, 10113, 10114, 10124, 10125, 10126, 10123, 10122});
    EXPECT_EQ(FindCT600Callback(36)(), 0);
    EXPECT_EQ(Box(10128), "\u2713");
    EXPECT_FALSE(Written(10129));
    EXPECT_TRUE(agent_.transcript().Of(ua::EntryKind::Box).empty());
}

TEST_F(OlderLayoutBoxesTest, AnEmptyStatusLeavesTheCompanyNameOut) {
    ReadSummary(6);
    // A name is available, so box 11129 can only stay empty because the status is.
    CompanyName("Acme Ltd");
    ReadPaymentToPerson(6);
    CT600PaymentToPersonTexts p = GetCT600PaymentToPerson(Return(6));
    p.address[0] = "1 High St";
    p.postcode = "AB1 2CD";
    SetCT600PaymentToPerson(Return(6), p);
    ASSERT_TRUE(WritePaymentToPerson(6));
    OpenLayout({11121, 11122, 11123, 11128, 11129, 11130, 11131, 11132, 11134});
    g_ComputeCTAPCode = 6;
    ua::ScopedAgent scoped(agent_);
    EXPECT_EQ(FetchRepaymentClaimBoxes(), 0);
    EXPECT_FALSE(Written(11129));
    // The address still prints: an empty status holds back the company name, not the rest of the
    // payee's details.
    EXPECT_NE(Box(11131).find("1 High St"), std::string::npos);
    EXPECT_TRUE(agent_.transcript().Of(ua::EntryKind::Box).empty()) << "boxes 133A and 134 share a layout box";
}

}  // namespace
