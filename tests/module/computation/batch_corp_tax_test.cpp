#include "computation_fixture.h"

namespace {

class BatchCorpTaxTest : public ComputationFixture {};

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

TEST_F(BatchCorpTaxTest, ACodeOfNoCTAPIsTakenAsTheFirst) {
    LoadComputationClient(Day(2020, 1, 1), Day(2021, 6, 30), {0.7, 0.3});
    g_ComputeCTAPCode = 0;
    GetCT600StructForCTAP(6)->company_information.company_kind = 1;  // the first CTAP's return record is read
    GetCT600StructForCTAP(6)->company_information.loaded = 1;
    GetCT600StructForCTAP(6)->income.a.loaded = 1;
    GetCT600StructForCTAP(6)->income.b.loaded = 1;
    EXPECT_EQ(batch_corp_tax(&g_CTaxCurrency, Result(1), false), 1);
    EXPECT_EQ(g_ComputeCTAPCode, 6);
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
