#include "steps_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/datafolder.h"
#include "bustaxaccounts/AccountTotals.h"
#include "recordstore/kqini.h"
#include "taxdata/BusinessObjects.h"

namespace {

class BatchCorpTaxTest : public StepsFixture {
protected:
    // A period of two CTAPs (2021, and January to June 2022) whose figures differ: a net profit of 10,000 shared
    // 70:30, a disallowed expense of 1,200 and a loan-relationship credit of 400 in the second CTAP, miscellaneous
    // income of 250 in the first.
    void LoadTwoCTAPs() {
        LoadComputationClient(Day(2021, 1, 1), Day(2022, 6, 30), {0.7, 0.3});
        AddPosting(kPostingKindSpecific, 3, 1200.0, Day(2022, 3, 1));
        AddPosting(kPostingKindSpecific, 8, 400.0, Day(2022, 3, 1));
        AddPosting(kPostingKindSpecific, 1, 250.0, Day(2021, 5, 1));
        BuildPostingMaster();
        SetNetProfit(10000.0);
    }
};

TEST_F(BatchCorpTaxTest, AClientWithoutPostingsIsLeftAsItWas) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    WithoutPostings();
    g_ComputeCTAPCode = 6;
    ctap_datastruct* r = Result(1);
    r->fy1_year = 1999;
    EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 0);
    EXPECT_EQ(r->computed, 0u);
    EXPECT_EQ(r->fy1_year, 1999);
}

TEST_F(BatchCorpTaxTest, AClientWithPostingsIsComputedAndMarked) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    ctap_datastruct* r = Result(1);
    EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 1);
    EXPECT_EQ(r->computed, 1u);
    EXPECT_EQ(r->fy1_year, 2019);
    EXPECT_EQ(r->fy2_days, 275u);
    EXPECT_DOUBLE_EQ(r->exchange_rate, 1.0);
    EXPECT_DOUBLE_EQ(r->currency_factor, 1.0);
    EXPECT_EQ(g_ReportCTAPCode, 2);
}

// The CTAP computed is the one of the result record given, whatever CTAP the pages show; the pages' CTAP is left as
// it was, and the CTAP not computed is not touched.
TEST_F(BatchCorpTaxTest, TheCTAPComputedIsTheResultRecordsWhateverThePagesShow) {
    struct Case {
        std::int32_t pagesCode;
        int computed;
        double trading, loanRelationships, caseVI;
        std::uint16_t fy1Year;
        std::uint32_t fy2Days;
        std::int32_t reportCode, isFirst;
    };
    const Case cases[] = {
        {6, 2, 3000.0 + 1200.0, 400.0, 0.0, 2021, 91, 3, 0},
        {7, 1, 7000.0, 0.0, 250.0, 2020, 275, 2, 1},
        {0, 2, 3000.0 + 1200.0, 400.0, 0.0, 2021, 91, 3, 0},
        {14, 1, 7000.0, 0.0, 250.0, 2020, 275, 2, 1},
    };
    LoadTwoCTAPs();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pages on " << c.pagesCode << ", computing CTAP " << c.computed);
        g_ComputeCTAPCode = c.pagesCode;
        g_CurrentCTAPCode = c.pagesCode;
        ctap_datastruct* other = Result(3 - c.computed);
        other->computed = kCTAPNotComputed;
        other->sch_d_case1 = -1;

        EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(c.computed), false), 1);

        const ctap_datastruct* r = Result(c.computed);
        EXPECT_EQ(r->computed, kCTAPComputed);
        EXPECT_DOUBLE_EQ(r->sch_d_case1, c.trading);
        EXPECT_DOUBLE_EQ(r->loan_relationships, c.loanRelationships);
        EXPECT_DOUBLE_EQ(r->sch_d_case6, c.caseVI);
        EXPECT_EQ(r->fy1_year, c.fy1Year);
        EXPECT_EQ(r->fy2_days, c.fy2Days);
        EXPECT_DOUBLE_EQ(r->currency_factor, c.computed == 1 ? 0.7 : 0.3);
        EXPECT_EQ(g_ComputeCTAPCode, c.pagesCode);
        EXPECT_EQ(g_CurrentCTAPCode, c.pagesCode);
        EXPECT_EQ(g_ReportCTAPCode, c.reportCode);
        EXPECT_EQ(g_IsFirstCTAP, c.isFirst);
        EXPECT_EQ(other->computed, kCTAPNotComputed);
        EXPECT_DOUBLE_EQ(other->sch_d_case1, -1);
    }
}

// A client posting in a foreign currency: each CTAP is computed at its own stored rate, whatever CTAP the pages
// show (the second CTAP's net profit share of 10,000 / 1.25 x 0.3, and its disallowed expense).
TEST_F(BatchCorpTaxTest, AForeignCurrencyCTAPIsComputedAtItsOwnRate) {
    LoadTwoCTAPs();
    CAccountTotalHelper::SetPostingCurrency(1);
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 2, 1.25));
    for (const std::int32_t pages : {6, 7}) {
        SCOPED_TRACE(pages);
        g_ComputeCTAPCode = pages;
        g_CurrentCTAPCode = pages;
        EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(2), false), 1);
        EXPECT_DOUBLE_EQ(Result(2)->exchange_rate, 1.25);
        EXPECT_DOUBLE_EQ(Result(2)->currency_factor, 0.3 / 1.25);
        EXPECT_DOUBLE_EQ(Result(2)->sch_d_case1, 2400.0 + 1200.0);
        EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
        EXPECT_DOUBLE_EQ(Result(1)->exchange_rate, 1.0);
        EXPECT_DOUBLE_EQ(Result(1)->sch_d_case1, 7000.0);
        EXPECT_EQ(g_ComputeCTAPCode, pages);
    }
}

// The computation's log scope names the client record it computes, which need not be the loaded one.
TEST_F(BatchCorpTaxTest, TheLogNamesTheClientComputed) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    ASSERT_TRUE(kq::IniSetString("CTAX", "LOGGING", "1"));
    G_CURRENCY other = g_CTaxCurrency;
    other.client_no = g_CTaxCurrency.client_no + 1000;
    EXPECT_EQ(batch_corp_tax(&other, Result(1), false), 1);
    ASSERT_TRUE(kq::IniSetString("CTAX", "LOGGING", "0"));
    std::ifstream in(std::filesystem::path(kq::GetDataFolder()) / "ctaxtrace.log");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    // The first scope is the computation asked for (the page readers it runs may compute the loaded client's CTAP
    // in turn).
    const std::size_t first = log.find("> batch_corp_tax [");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.substr(first, log.find('\n', first) - first),
              "> batch_corp_tax [client " + std::to_string(other.client_no) + "]")
        << log;
}

TEST_F(BatchCorpTaxTest, ACodeOfNoCTAPIsTakenAsTheFirst) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.7, 0.3});
    g_ComputeCTAPCode = 0;
    GetCT600StructForCTAP(6)->company_information.company_kind = 1;  // the first CTAP's return record is read
    GetCT600StructForCTAP(6)->company_information.loaded = 1;
    GetCT600StructForCTAP(6)->income.a.loaded = 1;
    GetCT600StructForCTAP(6)->income.b.loaded = 1;
    EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
    EXPECT_EQ(g_ComputeCTAPCode, 0);  // the pages' CTAP is left as it is
    EXPECT_EQ(g_ReportCTAPCode, 2);
    EXPECT_EQ(g_IsFirstCTAP, 1);
    const TAX_RATES* fy1 = g_CTaxCurrency.account_period->GetCTAPCollection()->Get(CTAPNo_1)->GetTaxRatesFY1();
    ASSERT_NE(fy1, nullptr);
    // The first CTAP's rate rows fill the first CTAP's slices.
    EXPECT_DOUBLE_EQ(Result(1)->fy_slices[0].rate_a, fy1->rate_a);
    EXPECT_DOUBLE_EQ(Result(1)->fy_slices[0].small_profits_rate, fy1->small_profits_rate);
    EXPECT_EQ(Result(1)->fy_slices[0].days, Result(1)->fy1_days);
}

TEST_F(BatchCorpTaxTest, ARecordWithoutCTAPIsNotMarkedComputed) {
    LoadComputationClient(Day(2020, 1, 1), Day(2020, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    ctap_datastruct* r = Result(1);
    r->ctap_no = 3;  // the period has no third CTAP
    EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, r, false), 0);
    EXPECT_EQ(r->computed, 0u);
    EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, nullptr, false), 0);
}

}  // namespace
