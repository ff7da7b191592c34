// The Summary page record and the declaration of a CTAP: what a return whose answers were never given reads, what
// is kept and read back, the words the page does not show, and the import's way in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "busobjects/Declaration.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "ctax/returnanswers.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/SummaryDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "pages_fixture.h"

namespace {

class SummaryPageTest : public PagesFixture {
protected:
    static CT600Summary& Summary(std::int32_t code) { return GetCT600StructForCTAP(code)->summary; }
    static CT600Declaration& Declaration(std::int32_t code) { return GetCT600StructForCTAP(code)->declaration; }
    // Reads the page afresh (as after a new client set-up).
    static const CT600Summary& ReadAfresh(std::int32_t code) {
        Summary(code).loaded = 0;
        EXPECT_TRUE(ReadSummary(code));
        return Summary(code);
    }
};

// A CTAP without answers: accounts and computations are attached for the return period; a period of two CTAPs
// holds more than one return, one of one CTAP does not.
class SummaryDefaultsTest : public SummaryPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SummaryDefaultsTest, AReturnWithoutAnswersHasItsAttachmentsForTheReturnPeriod) {
    const bool two = GetParam();
    if (two) LoadTwoCTAPs();
    else LoadOneCTAP();
    for (std::int32_t code : two ? std::vector<std::int32_t>{6, 7} : std::vector<std::int32_t>{6}) {
        SCOPED_TRACE(code);
        const CT600Summary& s = ReadAfresh(code);
        EXPECT_EQ(s.accounts_for_return_period, 1);
        EXPECT_EQ(s.computation_for_return_period, 1);
        EXPECT_EQ(s.accounts_for_different_period, 0);
        EXPECT_EQ(s.no_accounts_reason, 0);
        EXPECT_EQ(s.more_than_one_return, two ? 1 : 0);
        EXPECT_EQ(s.loaded, 1);
        EXPECT_FALSE(RecordExists(kSummaryRecordType, code));  // reading stores nothing
    }
}

INSTANTIATE_TEST_SUITE_P(OneOrTwoCTAPs, SummaryDefaultsTest, ::testing::Bool());

// With the option that leaves out the reports of CTAPs without a trade, only trading CTAPs count.
TEST_F(SummaryPageTest, OnlyTradingCTAPsCountWhenNonTradingReportsAreLeftOut) {
    LoadTwoCTAPs();
    g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_2)->SetIsTrading(false);
    CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.account_period->GetPeriodRecNo(), 0);
    options.setSuppressNonTradingCTAPReports(true, true);
    ASSERT_TRUE(options.Save());
    EXPECT_EQ(ReadAfresh(6).more_than_one_return, 0);
    options.setSuppressNonTradingCTAPReports(false, true);
    ASSERT_TRUE(options.Save());
    EXPECT_EQ(ReadAfresh(6).more_than_one_return, 1);
}

// What is stored reads back: a reason for no accounts with its text leaves the ticks clear, a computation for a
// different period stays so, and the other answers keep their values; each CTAP keeps its own.
TEST_F(SummaryPageTest, StoredAnswersReadBackPerCTAP) {
    LoadTwoCTAPs();
    ASSERT_TRUE(ReadSummary(6));
    CT600Summary& s = Summary(6);
    s.accounts_for_return_period = 0;
    s.no_accounts_reason = 6;
    std::strcpy(s.no_accounts_reason_text, "Accounts follow by post");
    s.computation_for_return_period = 0;
    s.computation_for_different_period = 1;
    s.repayment_claimed = 23;
    s.estimated_figures = 1;
    s.supplementary_page_included[8] = 37;  // CT600I "no"
    s.disclosable_avoidance_schemes = 1;
    ASSERT_TRUE(WriteSummary(6));
    EXPECT_EQ(Summary(6).loaded, 0);
    EXPECT_TRUE(RecordExists(kSummaryRecordType, 6));
    EXPECT_FALSE(RecordExists(kSummaryRecordType, 7));

    const CT600Summary& back = ReadAfresh(6);
    EXPECT_EQ(back.accounts_for_return_period, 0);
    EXPECT_EQ(back.no_accounts_reason, 6);
    EXPECT_STREQ(back.no_accounts_reason_text, "Accounts follow by post");
    EXPECT_EQ(back.computation_for_return_period, 0);
    EXPECT_EQ(back.computation_for_different_period, 1);
    EXPECT_EQ(back.repayment_claimed, 23);
    EXPECT_EQ(back.estimated_figures, 1);
    EXPECT_EQ(back.supplementary_page_included[8], 37);
    EXPECT_EQ(back.disclosable_avoidance_schemes, 1);
    EXPECT_EQ(ReadAfresh(7).repayment_claimed, 0);
    EXPECT_EQ(ReadAfresh(7).accounts_for_return_period, 1);
}

// The words the page does not show survive a store of the page.
TEST_F(SummaryPageTest, WordsThePageDoesNotShowAreKeptWhenItIsStored) {
    LoadOneCTAP();
    std::uint16_t word = 5;
    std::uint16_t repayment = 22;
    const FAC_ROW stored[] = {{309, 2, kFacNumber, &word}, {300, 2, kFacNumber, &repayment}, {}};
    PutRecord(kSummaryRecordType, 6, stored);
    EXPECT_EQ(ReadAfresh(6).repayment_claimed, 22);
    Summary(6).estimated_figures = 1;
    ASSERT_TRUE(WriteSummary(6));
    std::uint16_t wordBack = 0;
    std::uint16_t estimated = 0;
    const FAC_ROW read[] = {{309, 2, kFacNumber, &wordBack}, {323, 2, kFacNumber, &estimated}, {}};
    ASSERT_TRUE(RecordExists(kSummaryRecordType, 6, read));
    EXPECT_EQ(wordBack, 5);
    EXPECT_EQ(estimated, 1);
}

// The declaration is kept by its business object: stored, read back (a name of 60 characters cut to 56), and read
// afresh at every read.
TEST_F(SummaryPageTest, TheDeclarationIsKeptByItsBusinessObject) {
    LoadTwoCTAPs();
    EXPECT_EQ(ReadDeclaration(6), 1);
    EXPECT_STREQ(Declaration(6).declarant_name, "");
    EXPECT_EQ(Declaration(6).loaded, 1);

    const std::string longName(60, 'N');
    std::strncpy(Declaration(7).declarant_name, longName.c_str(), sizeof Declaration(7).declarant_name - 1);
    std::strcpy(Declaration(7).declarant_status, "DIRECTOR");
    Declaration(7).blank_date = 34;
    Declaration(7).date.SetDay(45000);
    ASSERT_TRUE(WriteDeclaration(7));
    EXPECT_EQ(Declaration(7).loaded, 0);

    std::memset(&Declaration(7), 0, sizeof(CT600Declaration));
    EXPECT_EQ(ReadDeclaration(7), 1);
    EXPECT_EQ(std::string(Declaration(7).declarant_name), std::string(56, 'N'));
    EXPECT_STREQ(Declaration(7).declarant_status, "DIRECTOR");
    EXPECT_EQ(Declaration(7).blank_date, 34);
    EXPECT_EQ(Declaration(7).date.GetDay(), 45000);
    ASSERT_EQ(ReadDeclaration(6), 1);
    EXPECT_STREQ(Declaration(6).declarant_name, "");  // the other CTAP keeps its own

    // A change made to the business object elsewhere is seen at the next read.
    CDeclaration other(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2);
    other.SetStatus("LIQUIDATOR");
    ASSERT_TRUE(other.EnsurePersisted());
    EXPECT_EQ(ReadDeclaration(7), 1);
    EXPECT_STREQ(Declaration(7).declarant_status, "LIQUIDATOR");
}

// The import's answers reach the pages; clearing them leaves a CTAP without answers.
TEST_F(SummaryPageTest, TheImportsAnswersReachThePagesAndAreClearedAgain) {
    LoadTwoCTAPs();
    CTAPDeclarationAnswers d;
    d.name = "Jane Smith";
    d.status = "COMPANY SECRETARY";
    d.date_choice = kDeclarationDateBlank;
    d.date = 45000;  // no date is kept with a blank date
    CTAPSummaryAnswers s;
    s.repayment = kRepaymentClaimed;
    s.accounts = ReturnAttachment::None;
    s.no_accounts_reason = 7;
    s.computations = ReturnAttachment::DifferentPeriod;
    ASSERT_TRUE(StoreCTAPDeclaration(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, d));
    ASSERT_TRUE(StoreCTAPSummary(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, s));

    ASSERT_EQ(ReadDeclaration(7), 1);
    EXPECT_STREQ(Declaration(7).declarant_name, "Jane Smith");
    EXPECT_EQ(Declaration(7).blank_date, kDeclarationDateBlank);
    EXPECT_EQ(Declaration(7).date.GetDay(), 0);
    const CT600Summary& sum = ReadAfresh(7);
    EXPECT_EQ(sum.repayment_claimed, kRepaymentClaimed);
    EXPECT_EQ(sum.accounts_for_return_period, 0);
    EXPECT_EQ(sum.no_accounts_reason, 7);
    EXPECT_EQ(sum.accounts_in_pdf, 1);
    EXPECT_EQ(sum.computation_for_return_period, 0);
    EXPECT_EQ(sum.computation_for_different_period, 1);
    EXPECT_FALSE(RecordExists(kSummaryRecordType, 6));

    ASSERT_TRUE(ClearCTAPReturnAnswers(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2));
    EXPECT_FALSE(RecordExists(kSummaryRecordType, 7));
    ASSERT_EQ(ReadDeclaration(7), 1);
    EXPECT_STREQ(Declaration(7).declarant_name, "");
    EXPECT_EQ(ReadAfresh(7).accounts_for_return_period, 1);
}

}  // namespace
