/*
 * Checks how ClientSetup builds, fills, clears and frees the chain of CT600Struct records that
 * hangs from g_CTaxCurrency.ct600. The set-up tests load a period through the fixture, run
 * SetUpCT600Structure, and then find the records by CTAP code: 6 for the first CTAP, 7 for the
 * second. What they work on is global (the client, the current and saved CTAP codes, the reader
 * trace, the NCD broker), so a period must be loaded before the set-up and a trace installed
 * before the call it watches.
 */
#include "records/client/CTAPAccessors.h"
#include "ncd/NCDAccountPeriod.h"
#include "taxdata/BusinessObjects.h"
#include "client_fixture.h"
#include "recordstore/kqhelpers.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

class ReturnRecordTest : public ClientFixture {
protected:
    void TearDown() override {
        // The trace lambdas refer to locals of the test body, which are gone by now. Dropping the
        // trace before the base tear-down keeps anything run there, or in a later test, from
        // calling into them.
        ClientSetup::SetReaderTrace({});
        ClientFixture::TearDown();
    }
};

// The page readers expected for one CTAP, in call order. The list is also the measure for the call
// count: 29 names, so two CTAPs make 58 calls. A reader added to the set-up must be added here at
// its own place.
const std::vector<std::string> kReaderOrder = {
    "CT600Read_CompanyInformation", "CT600Check_CompanyType", "ReadSummary", "ReadDeclaration",
    "CT600Read_ExchangeRate", "ReadTurnover", "ReadIncome", "ReadDeductionsAndReliefs", "ReadTaxCalculation",
    "CalculateTaxChargeable", "ReadDeductions", "CT600Read_Reconciliation", "ReadIndicators",
    "CT600Read_ChargesAllowances", "ReadLosses", "ReadRepayments", "ReadRepaymentClaims", "ReadPaymentToPerson",
    "ReadDirectorsRemunerationDetails", "ReadDirectorsRemuneration", "ReadDirectorsReconciliation",
    "ReadScheduleDIII", "ReadReliefForLosses", "ReadNorthernIreland", "ReadCrossBorderRoyalties",
    "ReadRingFenceTrades", "CT600ReadResearchAndDevelopment", "ReadNonTradingIntangibleFixedAssets", "CT600Read_NCD",
};

// Compares raw bytes, so padding and a negative zero count as well as field values. A length of 0
// gives true.
bool AllZero(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Eighteen months split into a CTAP for the year 2020 and one from 01/01/2021 to 30/06/2021, so
// the set-up has to replace the one old record with two new ones.
TEST_F(ReturnRecordTest, ResetOnTwoCTAPsReadsEveryPageInOrderIntoFreshRecords) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    // An old chain with content, which the reset must replace.
    ClientSetup setup(&g_CTaxCurrency);
    ASSERT_TRUE(setup.AllocateCTAPData(&g_CTaxCurrency, 1));
    g_CTaxCurrency.ct600->deductions_and_reliefs.profits = 999;

    std::vector<std::pair<std::string, std::int32_t>> calls;
    ClientSetup::SetReaderTrace([&](const char* reader, std::int32_t code) { calls.emplace_back(reader, code); });
    // The set-up works through codes 6 and 7 itself. The code that was current beforehand must be
    // saved and be current again afterwards.
    g_CurrentCTAPCode = 7;
    ASSERT_TRUE(setup.SetUpCT600Structure(true));

    EXPECT_EQ(g_CurrentCTAPCode, 7);
    EXPECT_EQ(g_SavedCTAPCode, 7);
    CT600Struct* first = GetCT600StructForCTAP(6);
    CT600Struct* second = GetCT600StructForCTAP(7);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_EQ(GetCT600StructForCTAP(13), nullptr);
    EXPECT_DOUBLE_EQ(first->deductions_and_reliefs.profits, 0.0);
    // Cleared apart from what the set-up itself fills: the CTAP's dates, the sterling exchange rate and the
    // reconciliation, taken from business objects that hold nothing for the client.
    // The summary holds the answers of a return that has none given: attachments for the return period.
    EXPECT_EQ(second->summary.loaded, 1);
    EXPECT_EQ(second->summary.accounts_for_return_period, 1);
    EXPECT_EQ(second->summary.computation_for_return_period, 1);
    EXPECT_EQ(second->summary.repayment_claimed, 0);
    EXPECT_EQ(second->summary.no_accounts_reason, 0);
    // The comparison stops at the offset of FromBusinessObjects because the set-up sets that flag
    // to 1; the bytes in front of it must still be zero.
    EXPECT_TRUE(AllZero(reinterpret_cast<const unsigned char*>(&second->reconciliation),
                        offsetof(CT600Reconciliation, FromBusinessObjects)));
    EXPECT_EQ(second->reconciliation.FromBusinessObjects, 1);
    EXPECT_EQ(second->company_information.ctap_start.GetDay(), Day(2021, 1, 1));
    EXPECT_EQ(second->company_information.ctap_end.GetDay(), Day(2021, 6, 30));
    EXPECT_DOUBLE_EQ(second->exchange_rate.exchange_rate, 1.0);

    // An assertion, since the loop below takes the expected name from the index and would say
    // little if calls were missing.
    ASSERT_EQ(calls.size(), 2 * kReaderOrder.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].first, kReaderOrder[i % kReaderOrder.size()]);
        // The pages of one CTAP are all read before the next CTAP starts: calls 0 to 28 carry code
        // 6, calls 29 to 57 code 7.
        EXPECT_EQ(calls[i].second, i < kReaderOrder.size() ? 6 : 7);
    }
    EXPECT_EQ(g_ComputeCTAPCode, 7);
    // The progress text is left as the last reader of the last CTAP set it.
    EXPECT_EQ(CT600ProgressLastText(), "Corporation Tax Period 01/01/2021 to 30/06/2021 - CT600 Non Corporate Distributions");
}

TEST_F(ReturnRecordTest, WithoutResetTheExistingRecordsStayAndOnlyExistingOnesAreRead) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    ClientSetup setup(&g_CTaxCurrency);
    ASSERT_TRUE(setup.AllocateCTAPData(&g_CTaxCurrency, 1));  // a chain shorter than the period
    CT600Struct* kept = g_CTaxCurrency.ct600;
    kept->lead[0] = 12;  // a byte no page reader writes
    std::vector<std::int32_t> codes;
    ClientSetup::SetReaderTrace([&](const char*, std::int32_t code) { codes.push_back(code); });
    // The saved and current codes start out different. Ending on 13 means that, without a reset,
    // the current code is taken from the saved one and the saved one is not overwritten with 6
    // first.
    g_SavedCTAPCode = 13;
    g_CurrentCTAPCode = 6;
    ASSERT_TRUE(setup.SetUpCT600Structure(false));
    EXPECT_EQ(g_CTaxCurrency.ct600, kept);
    EXPECT_EQ(kept->lead[0], 12);
    EXPECT_EQ(codes.size(), kReaderOrder.size());  // the second CTAP has no record: skipped
    for (std::int32_t c : codes) EXPECT_EQ(c, 6);
    EXPECT_EQ(g_CurrentCTAPCode, 13);
}

TEST_F(ReturnRecordTest, TheExchangeRateAndTheDistributionsComeFromTheBusinessObjectsAndTheNCDModule) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    ASSERT_EQ(taxdata::bo::CreateStore(false), kBsOk);
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, 1001, 2, 1.25));  // none for CTAP 1
    // The rate is kept for CTAP 2 alone and the distribution for CTAP 1 alone, so a value read for
    // the wrong CTAP would show up below.
    ASSERT_EQ(WriteNCDDistributions(g_CTaxCurrency.client_ref, 1001, 1, 500), kBsOk);

    ClientSetup setup(&g_CTaxCurrency);
    ASSERT_TRUE(setup.SetUpCT600Structure(true));
    CT600Struct* first = GetCT600StructForCTAP(6);
    CT600Struct* second = GetCT600StructForCTAP(7);
    ASSERT_NE(second, nullptr);
    EXPECT_DOUBLE_EQ(first->exchange_rate.exchange_rate, 1.0);  // no rate kept: sterling
    EXPECT_DOUBLE_EQ(second->exchange_rate.exchange_rate, 1.25);
    EXPECT_DOUBLE_EQ(first->non_corporate_distributions.currency_element[0], 500);
    EXPECT_DOUBLE_EQ(second->non_corporate_distributions.currency_element[0], 0);

    // The distributions screen changes the broker's period; the next set-up saves it and builds it again.
    CNCDAccountPeriod* held = CNCDBroker::Instance().GetAccountPeriod(&g_CTaxCurrency);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->GetCTAPData(2), nullptr);
    // Changed only in the broker's object, not in the store. The pointer is not used after the
    // next set-up, because that builds the period again.
    held->GetCTAPData(2)->distributions = 80;
    ASSERT_TRUE(setup.SetUpCT600Structure(true));
    EXPECT_DOUBLE_EQ(ReadNCDDistributions(g_CTaxCurrency.client_ref, 1001, 2), 80);
    EXPECT_DOUBLE_EQ(GetCT600StructForCTAP(7)->non_corporate_distributions.currency_element[0], 80);
    // The 500 of CTAP 1 must come through the save and the rebuild unchanged.
    EXPECT_DOUBLE_EQ(GetCT600StructForCTAP(6)->non_corporate_distributions.currency_element[0], 500);
}

TEST_F(ReturnRecordTest, AllocationIsCappedAtFourAndFreedWhole) {
    ClientSetup setup(&g_CTaxCurrency);
    // Counted as a difference, because the fixture or the program may already hold tracked
    // allocations.
    const std::size_t before = kq::TrackedAllocationCount();
    ASSERT_TRUE(setup.AllocateCTAPData(&g_CTaxCurrency, 6));
    EXPECT_EQ(kq::TrackedAllocationCount(), before + 4);
    // Six records are asked for and four are made; the fourth is found under code 14.
    EXPECT_NE(GetCT600StructForCTAP(14), nullptr);
    setup.FreeCTAPData(&g_CTaxCurrency);
    EXPECT_EQ(g_CTaxCurrency.ct600, nullptr);
    EXPECT_EQ(kq::TrackedAllocationCount(), before);
}

TEST_F(ReturnRecordTest, ClearingZeroesTheRegisteredWorkingBuffers) {
    // Static because the registration is not undone here, so a later clearing may still write to
    // this memory.
    static unsigned char buffer[23];
    // The fill is non-zero so that the check can fail. At 23 bytes, a clearing that worked only in
    // whole four-byte words would leave the last three.
    std::memset(buffer, 0xAB, sizeof buffer);
    RegisterCT600WorkingBuffer(buffer, sizeof buffer);
    ClientSetup::ClearAllCT600Structures();
    EXPECT_TRUE(AllZero(buffer, sizeof buffer));
}

TEST_F(ReturnRecordTest, ResetClientClearsTheClientButKeepsChainsAndOwnedObjects) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    ClientSetup setup(&g_CTaxCurrency);
    ASSERT_TRUE(setup.SetUpCT600Structure(true));
    g_CTaxCurrency.posting_entries = new CPostingEntryCollection;
    g_CTaxCurrency.posting_entries->Add(CPostingEntry{3, 1001, "x"});
    // Kept in a local as well, since the reset drops the client's pointer and the list could not
    // be reached afterwards.
    auto* partners = new CPartnerList;
    g_CTaxCurrency.partner_list = partners;
    std::strcpy(g_CTaxCurrency.name, "Acme Ltd");
    std::strcpy(g_CTaxCurrency.address[7], "line 8");
    g_CTaxCurrency.aia_cap = 1000000;
    g_CTaxCurrency.subtype = 4;
    // The addresses are noted to prove that the same objects remain, not equal ones built anew.
    const ctap_datastruct* results = g_CTaxCurrency.ctap_data;
    const CT600Struct* returns = g_CTaxCurrency.ct600;
    const CAccountPeriod* period = g_CTaxCurrency.account_period;

    ASSERT_TRUE(setup.ResetClient());
    // These two fields go back to -1, unlike the numbers below, which go back to 0.
    EXPECT_EQ(g_CTaxCurrency.subtype, -1);
    EXPECT_EQ(g_CTaxCurrency.entry_variant, -1);
    EXPECT_EQ(g_CTaxCurrency.business_type, 0);
    EXPECT_EQ(g_CTaxCurrency.period_id, 0u);
    EXPECT_EQ(g_CTaxCurrency.client_no, 0u);
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), 0);
    EXPECT_STREQ(g_CTaxCurrency.name, "");
    EXPECT_STREQ(g_CTaxCurrency.address[7], "");
    EXPECT_STREQ(g_CTaxCurrency.posting_code, "");
    EXPECT_STREQ(g_CTaxCurrency.chart_code, kChart);   // kept
    EXPECT_EQ(g_CTaxCurrency.posting_entry_no, 3u);     // kept
    EXPECT_DOUBLE_EQ(g_CTaxCurrency.aia_cap, 1000000);  // kept
    EXPECT_EQ(g_CTaxCurrency.ctap_data, results);
    EXPECT_EQ(g_CTaxCurrency.ct600, returns);
    EXPECT_EQ(g_CTaxCurrency.account_period, period);
    ASSERT_NE(g_CTaxCurrency.posting_entries, nullptr);  // emptied, not deleted
    EXPECT_EQ(g_CTaxCurrency.posting_entries->GetCount(), 0);
    EXPECT_EQ(g_CTaxCurrency.partner_list, nullptr);  // let go of, not deleted
    // The reset leaves the list alive, so the test deletes it. If the reset came to delete it too,
    // this would be a second delete.
    CPartnerList::DeletePartnerList(partners);

    // Without a client there is nothing to reset, and the call reports failure.
    EXPECT_FALSE(ClientSetup(nullptr).ResetClient());
}

}  // namespace
