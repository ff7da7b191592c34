/*
 * Exercises the totals built from a client's ledger lines and the figures derived from them: net
 * profit, account group mappings, the average exchange rate and the posting currency. A test first
 * loads a period, then writes ledger lines or records to the store, and then reads. Results come
 * back largely through globals such as acc_block, g_net_profit and g_GroupControl, so what an
 * earlier step left in them matters. Several tests change the posting code to one without a file
 * to reach the failure path.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "records/client/FunctionalCurrency.h"
#include "accounts_fixture.h"
#include "records/pages/framework/PageRecords.h"
#include "taxdata/BusinessObjects.h"

namespace {

class AccountTotalsTest : public AccountsFixture {
protected:
    // The rows hold pointers to values, so the local copies must live until the write returns, and
    // the empty row ends the list. Period number 1001 matches the one LoadWithShares loads, which
    // is how the record is found for the current period.
    void WriteProfitsRecord(double turnover, double expenses) {
        double t = turnover, e = expenses, one = 1.0;
        const FAC_ROW rows[] = {{8100, 8, kFacNumber, &t}, {8101, 8, kFacNumber, &e}, {8102, 8, kFacNumber, &one}, {}};
        ASSERT_TRUE(IsStored(WritePageRecordOf(kClient, 1001, kProfitsRecordType, 0, 0, rows, "test")));
    }
    // The file is created before the type is written to it. A test that changes the type later
    // calls WriteClientBusinessType directly, since the file exists by then.
    void MakeBusinessType(std::int32_t type) {
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1201.kql", owner, false), kBsOk);
        ASSERT_EQ(WriteClientBusinessType(kClient, type, 0), kBsOk);
    }
};

TEST_F(AccountTotalsTest, CharityNetProfitIsTurnoverLessExpensesOfItsProfitsRecord) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    MakeBusinessType(8005);
    WriteProfitsRecord(12000.0, 15500.0);
    // A value no calculation here yields; if it survived the read, the net profit was not
    // replaced.
    SetNetProfit(99.0);
    ReadTotals();
    // No ledger line was added, yet the read still returns a block. It is SetupAccountTotals,
    // tested below, that reports an entry without totals as a failure.
    ASSERT_NE(acc_block, nullptr);
    // 12000 - 15500 = -3500: a loss keeps its sign and is not cut off at zero.
    EXPECT_DOUBLE_EQ(g_net_profit, -3500.0);
}

TEST_F(AccountTotalsTest, CharityWithoutProfitsRecordAndCompanyGetNoNetProfit) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    MakeBusinessType(8005);
    SetNetProfit(99.0);
    ReadTotals();
    EXPECT_DOUBLE_EQ(g_net_profit, 0.0);
    ASSERT_EQ(WriteClientBusinessType(kClient, 8002, 0), kBsOk);
    // The same record that would give a charity -3500 is now on file, but the client has become a
    // company, whose net profit comes from the ledger. With no ledger lines that is 0.
    WriteProfitsRecord(12000.0, 15500.0);
    ReadTotals();
    EXPECT_DOUBLE_EQ(g_net_profit, 0.0);
}

TEST_F(AccountTotalsTest, TotalsAreCreditPositiveAndLeaveOutFlaggedLines) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    AddLedgerLine(1, 1200, 4000, 500.0, Day(2021, 2, 1));
    AddLedgerLine(2, 1200, 4000, 250.0, Day(2021, 3, 1));
    // The flag 0x10 keeps this line out of both accounts; otherwise 4000 would show 1650 instead
    // of 500 + 250 = 750.
    AddLedgerLine(3, 1200, 4000, 900.0, Day(2021, 3, 1), 0x10);
    ReadTotals();
    EXPECT_DOUBLE_EQ(GetAccountTotalByNumber(4000), 750.0);
    // The last two words differ from anything stored, yet the lookup must find the same total:
    // account and sub-account decide the match.
    const BT_ORBA_ACCOUNT key{4000, 0, 77, 88};
    EXPECT_DOUBLE_EQ(GetAccountTotalForKey(&key), GetAccountTotalByNumber(4000));
    // The debit side of the same two lines, hence the negative sign. An account without lines,
    // such as 9999, answers 0 rather than failing.
    EXPECT_DOUBLE_EQ(GetAccountTotalByNumber(1200), -750.0);
    EXPECT_DOUBLE_EQ(GetAccountTotalByNumber(9999), 0.0);
}

TEST_F(AccountTotalsTest, NetProfitIsTheBalanceOfTheEntrysAccounts) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    MakeBusinessType(8002);
    // The profit-and-loss account as accounts production posts it: one line an account.
    AddLedgerLine(1, 0, 1000, 850000.0, Day(2021, 12, 31));   // sales
    // Account 0 on one side means the line posts to a single account. If account 0 were summed as
    // well, these lines would cancel out and the net profit would be 0.
    AddLedgerLine(2, 2000, 0, 420000.0, Day(2021, 12, 31));   // cost of sales
    AddLedgerLine(3, 3200, 0, 24000.0, Day(2021, 12, 31));    // depreciation
    AddLedgerLine(4, 3400, 0, 900.0, Day(2021, 12, 31), 0x20);  // left out
    // A transfer between two accounts leaves the net profit as it is.
    AddLedgerLine(5, 3300, 3400, 1500.0, Day(2021, 12, 31));
    SetNetProfit(99.0);
    ReadTotals();
    ASSERT_NE(acc_block, nullptr);
    // 850000 - 420000 - 24000 = 406000. The flagged 900 is left out, and the 1500 transfer adds to
    // one account what it takes from the other.
    EXPECT_DOUBLE_EQ(g_net_profit, 406000.0);

    // The next read starts again from the new totals; a client without a posting file has none.
    AddLedgerLine(6, 3000, 0, 6000.0, Day(2021, 12, 31));
    ReadTotals();
    // 406000 - 6000 = 400000; adding to the previous result instead of starting afresh would give
    // 806000.
    EXPECT_DOUBLE_EQ(g_net_profit, 400000.0);
    // The posting file is closed first so that the next read has to open one by the changed
    // posting code.
    ORBAPostingsDataAccess::ClosePostFCB();
    std::strcpy(g_CTaxCurrency.posting_code, "ZZZ");
    // Called directly rather than through ReadTotals, so acc_block keeps the earlier block and
    // TearDown frees it.
    EXPECT_EQ(ReadClientAccountTotals(&g_CTaxCurrency, kApEntry), nullptr);
    EXPECT_DOUBLE_EQ(g_net_profit, 0.0);
}

TEST_F(AccountTotalsTest, PostingFileThatWillNotOpenGivesNoBlock) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ORBAPostingsDataAccess::ClosePostFCB();
    std::strcpy(g_CTaxCurrency.posting_code, "ZZZ");  // no such posting file
    EXPECT_EQ(ReadClientAccountTotals(&g_CTaxCurrency, kApEntry), nullptr);
}

TEST_F(AccountTotalsTest, ClientMappingWinsAndAnEmptyClientMappingStillCounts) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    const BT_ORBA_ACCOUNT chart[] = {{7100, 0, 0, 0}};
    const BT_ORBA_ACCOUNT own[] = {{7300, 2, 0, 0}, {7400, 0, 0, 0}};
    // Client 0 marks the chart's default rows for groups 300, 305 and 310. The client then gets
    // two accounts of its own for 300 and an empty mapping for 305, while 310 stays with the
    // default.
    ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, 300, chart, 1), kBsOk);
    ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, 305, chart, 1), kBsOk);
    ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, 310, chart, 1), kBsOk);
    ASSERT_EQ(WriteChartGroupMapping(kChart, 10, kClient, 300, own, 2), kBsOk);
    ASSERT_EQ(WriteChartGroupMapping(kChart, 10, kClient, 305, nullptr, 0), kBsOk);
    CBusinessTaxAccounts bta(kChart, 0, g_CTaxCurrency.client_ref, false, true, 0, 0);
    ASSERT_TRUE(bta.Populate());

    // Chart file closed: the default rows as they are.
    BuildAccountGroupTable(&g_CTaxCurrency);
    ACCOUNT_GROUP_ACCOUNTS out{};
    GetAccountGroupAccounts(300, &out);
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(out.accounts[0].account, 7100u);

    // With the chart file open and dvcs_open set, rebuilding the table picks up the client's own
    // rows. Both steps come before the rebuild, as the table is not refreshed by itself.
    ASSERT_EQ(_btopen(&dvcs_fcb, 0, 0, 1040, 16, GetDBPath(), "dvcsELTD.kql", owner, kBtModeNormal, "test",
                      __LINE__, 1),
              kBsOk);
    dvcs_open = 1;
    BuildAccountGroupTable(&g_CTaxCurrency);
    GetAccountGroupAccounts(300, &out);
    ASSERT_EQ(out.count, 2u);
    EXPECT_EQ(out.accounts[0].account, 7300u);
    EXPECT_EQ(out.accounts[0].sub_account, 2u);
    // Source 2 marks a group taken from the client's mapping and source 1, checked for group 310
    // below, one taken from the chart's defaults.
    EXPECT_EQ(g_GroupControl[0].source, 2);
    GetAccountGroupAccounts(305, &out);
    // The client's empty mapping hides the default account 7100 instead of falling back to it.
    EXPECT_EQ(out.count, 0u);
    EXPECT_EQ(out.accounts, nullptr);
    GetAccountGroupAccounts(310, &out);
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(g_GroupControl[2].source, 1);
    // The same struct still holds group 310's account, so this also shows that an unknown group
    // clears the result.
    GetAccountGroupAccounts(999, &out);
    EXPECT_EQ(out.count, 0u);
    EXPECT_EQ(out.accounts, nullptr);

    FreeAccountGroupTable();
    EXPECT_EQ(g_GroupControl[0].accounts, nullptr);
    // Freeing drops the account pointers but leaves the counts, so a count above zero does not
    // prove there are rows to read; test the pointer.
    EXPECT_EQ(g_GroupControl[0].count, 2u);
    _btclose(&dvcs_fcb, "test", __LINE__, 1);
    dvcs_open = 0;
}

TEST_F(AccountTotalsTest, AverageExchangeRateCountsOnlyPositiveRates) {
    LoadWithShares(Day(2020, 1, 1), Day(2022, 6, 30), {0.4, 0.4, 0.2});
    ASSERT_EQ(taxdata::bo::CreateStore(false), kBsOk);
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, 1001, 1, 1.10));
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, 1001, 2, 0.0));
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, 1001, 3, 1.30));
    CAccountTotalHelper::SetPostingCurrency(1);
    // (1.10 + 1.30) / 2 = 1.2. The zero rate is left out of the divisor too; dividing by three
    // would give 0.8.
    EXPECT_NEAR(GetAverageExchangeRate(), 1.2, 1e-12);
    CAccountTotalHelper::SetPostingCurrency(0);
    // Posting currency 0 means no conversion, so the stored rates are ignored and the answer is 1.
    EXPECT_DOUBLE_EQ(GetAverageExchangeRate(), 1.0);
    g_PostingCurrency = "GBP";
    EXPECT_EQ(GetScreenCurrencyConversionNote(),
              "NOTE: Figures within this screen have been converted using the value of 1.0000 GBP = 1.0000 GBP.");
}

TEST_F(AccountTotalsTest, PostingCurrencyComesFromTheEntryRecord) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB(kPostingCode, kChart);
    ASSERT_NE(fcb, nullptr);
    PostingEntryRecord r;
    // The record is read, changed and written back so that its other fields stay as they were.
    ASSERT_EQ(ReadPostingEntryRecord(fcb, kApEntry, &r), kBsOk);
    std::strcpy(r.currency, "EUR");
    ASSERT_EQ(WritePostingEntryRecord(fcb, r), kBsOk);
    // Entry 0 gives GBP even though entry 3 now says EUR, so the currency depends on the entry
    // asked for.
    SetupPostingCurrency(0);
    EXPECT_EQ(GetPostingCurrencyCode(), "GBP");
    SetupPostingCurrency(kApEntry);
    EXPECT_EQ(GetPostingCurrencyCode(), "EUR");
    EXPECT_NE(CAccountTotalHelper::GetPostingCurrency(), 0);
    // The fixture's TearDown resets the currency number; the currency code is a separate global
    // and is put back here.
    g_PostingCurrency = "GBP";
}

}  // namespace

namespace {

class SetupAccountTotalsTest : public AccountsFixture {};

// Follows one setup object through three states: no totals, totals present, and no posting file.
// SetupAccountTotals sets acc_block itself, and the last step shows that a failure leaves it null
// rather than pointing at the block of the earlier success.
TEST_F(SetupAccountTotalsTest, FailsWhenThePostingFileWillNotOpenOrHoldsNoTotals) {
    LoadWithShares(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ClientSetup setup(&g_CTaxCurrency);
    EXPECT_FALSE(setup.SetupAccountTotals());  // no ledger lines: no totals
    EXPECT_EQ(acc_block, nullptr);
    AddLedgerLine(1, 1200, 4000, 10.0, Day(2021, 2, 1));
    EXPECT_TRUE(setup.SetupAccountTotals());
    EXPECT_NE(acc_block, nullptr);
    ORBAPostingsDataAccess::ClosePostFCB();
    std::strcpy(g_CTaxCurrency.posting_code, "ZZZ");
    EXPECT_FALSE(setup.SetupAccountTotals());
    EXPECT_EQ(acc_block, nullptr);
}

}  // namespace
