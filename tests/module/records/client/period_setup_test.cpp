/*
 * Checks how a client's posting entry is turned into an accounting period with its chain of CTAPs,
 * and how the period, page and pool records around it are stored, found and removed. Most tests
 * start with LoadPeriod, which stores a period and leaves g_CTaxCurrency set up; others prepare
 * the records themselves and call SetupAccountPeriod to see it fail. The period record travels
 * through the global g_PeriodData, so a test fills it afresh before each write. Refused writes are
 * made by putting a read-only handle over an open module file.
 */
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ModuleFiles.h"
#include "computation/CTAPComputation.h"
#include "client_fixture.h"
#include "records/pages/framework/PageRecords.h"

#include "taxdata/PeriodPools.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqerror.h"
#include "../../../recordstore/read_only_handle.h"

namespace {

class PeriodSetupTest : public ClientFixture {};

// A CTAP runs for at most twelve months, so the eighteen months split into the whole of 2020 and
// the six months to 30 June 2021. The client record keeps the dates of the whole period.
TEST_F(PeriodSetupTest, AnEighteenMonthPeriodGivesTwelveAndSixMonthCTAPs) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    const G_CURRENCY& r = g_CTaxCurrency;
    EXPECT_EQ(r.period_id, 1001u);
    EXPECT_EQ(r.entry_variant, 9);
    EXPECT_STREQ(r.posting_code, "ABC");
    EXPECT_EQ(r.period_start.GetDay(), Day(2020, 1, 1));
    EXPECT_EQ(r.period_end.GetDay(), Day(2021, 6, 30));
    EXPECT_EQ(r.entry_period_end.GetDay(), Day(2021, 6, 30));
    EXPECT_EQ(r.period_length, 18);

    ASSERT_NE(r.account_period, nullptr);
    ASSERT_EQ(r.account_period->GetCTAPCollection()->GetNumberOfCTAPs(), 2);
    const ctap_datastruct* first = r.ctap_data;
    ASSERT_NE(first, nullptr);
    const ctap_datastruct* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    // The chain is linked both ways and ends in null on either side, so code can walk it from the
    // first or the last CTAP.
    EXPECT_EQ(second->previous, first);
    EXPECT_EQ(first->previous, nullptr);
    EXPECT_EQ(first->ctap_no, 1u);
    EXPECT_EQ(second->ctap_no, 2u);
    EXPECT_EQ(first->ctap_start.GetDay(), Day(2020, 1, 1));
    EXPECT_EQ(first->ctap_end.GetDay(), Day(2020, 12, 31));
    EXPECT_EQ(second->ctap_start.GetDay(), Day(2021, 1, 1));
    EXPECT_EQ(second->ctap_end.GetDay(), Day(2021, 6, 30));
    // Each result carries the dates of the whole period beside its own, so the second still starts
    // its period on 1 January 2020.
    EXPECT_EQ(second->period_start.GetDay(), Day(2020, 1, 1));
    EXPECT_EQ(second->period_end.GetDay(), Day(2021, 6, 30));
    EXPECT_EQ(first->computed, 0u);
    EXPECT_NEAR(first->period_share + second->period_share, 1.0, 1e-12);
    EXPECT_NEAR(first->trading_days_fraction + second->trading_days_fraction, 1.0, 1e-12);
    // 2020 is a leap year with 366 days and 1 January to 30 June 2021 has 181, which makes 547.
    // The first CTAP's part is 366 / 547, about 0.669. These are rounded fractions, so they are
    // compared within a small tolerance.
    EXPECT_NEAR(first->trading_days_fraction, 366.0 / 547.0, 1e-12);
    EXPECT_NEAR(first->year_factor, 1.0, 1e-12);

    const CCTAP* ctap2 = r.account_period->GetCTAPCollection()->Get(CTAPNo_2);
    ASSERT_NE(ctap2, nullptr);
    // The CTAP object points at the same result as the chain, not at a copy, so a change made
    // through one is seen through the other.
    EXPECT_EQ(ctap2->GetCTAXResult(), second);
    EXPECT_DOUBLE_EQ(ctap2->GetTradingPeriodFactor(), second->trading_days_fraction);
    ASSERT_NE(ctap2->GetTaxRatesFY1(), nullptr);
    // Rates are held as percentages: 19 and not 0.19.
    EXPECT_DOUBLE_EQ(ctap2->GetTaxRatesFY1()->main_rate, 19);
    ASSERT_NE(r.account_period->GetTaxRatesFY1(), nullptr);
}

// The upper limit of a single CTAP: 1 April 2020 to 31 March 2021 is exactly twelve months and
// must not start a second one. The only CTAP takes the whole share.
TEST_F(PeriodSetupTest, ATwelveMonthPeriodGivesOneCTAP) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 4, 1), Day(2021, 3, 31), 7));
    ASSERT_NE(g_CTaxCurrency.ctap_data, nullptr);
    EXPECT_EQ(g_CTaxCurrency.ctap_data->next, nullptr);
    EXPECT_DOUBLE_EQ(g_CTaxCurrency.ctap_data->period_share, 1.0);
    EXPECT_EQ(g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs(), 1);
}

TEST_F(PeriodSetupTest, ReloadingReplacesTheChainWithoutLeaking) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    const std::size_t blocks = kq::TrackedAllocationCount();
    // The start is cleared so that the second set-up has to fill it again. An equal block count
    // afterwards shows that the old chain and period objects were freed when the new ones were
    // built.
    g_CTaxCurrency.period_start.Clear();
    ASSERT_TRUE(ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency));
    EXPECT_EQ(kq::TrackedAllocationCount(), blocks);
}

TEST_F(PeriodSetupTest, AnEntryWithoutPeriodFailsTheSetUp) {
    AddPostingCode(kClient, kPostingCode);
    // A period number of 0 in the entry means that it has no period, so the set-up stops before
    // any chain is built.
    AddPostingEntry(3, 0, 0);
    PrepareClient(kClient, 3);
    EXPECT_FALSE(ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency));
    EXPECT_EQ(g_CTaxCurrency.ctap_data, nullptr);
}

TEST_F(PeriodSetupTest, AnEntryPointingAtAMissingPeriodFailsAndSaysSo) {
    AddPostingCode(kClient, kPostingCode);
    AddPostingEntry(3, 555, 0);  // no index record for period 555
    PrepareClient(kClient, 3);
    EXPECT_FALSE(ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency));
    // A failed set-up must leave neither a chain nor a period object behind, so later code can
    // tell from the null pointers that nothing is loaded.
    EXPECT_EQ(g_CTaxCurrency.ctap_data, nullptr);
    EXPECT_EQ(g_CTaxCurrency.account_period, nullptr);
    const auto errors = kq::Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().message, "Post entry points to missing 1202 record");
}

// Period 1001 exists and its owner has an incorporation date, so the owner's number is the only
// thing wrong. Without this check one client's postings would be joined to another client's
// period.
TEST_F(PeriodSetupTest, APeriodOfAnotherBusinessFailsAndSaysSo) {
    AddIncorporation(99, Day(2020, 1, 1));
    AddPeriod(99, Day(2020, 12, 31), 1001);  // the period belongs to client 99
    AddPostingCode(kClient, kPostingCode);
    AddPostingEntry(3, 1001, 0);
    PrepareClient(kClient, 3);
    EXPECT_FALSE(ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency));
    EXPECT_EQ(g_CTaxCurrency.ctap_data, nullptr);
    const auto errors = kq::Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().message, "This ORBA 4 posting file is for the wrong business");
}

// Only days of trading CTAPs count. With the first switched off the total is the second's 181
// days, giving 0 and 181 / 181 = 1. With both off the total is 0, and the shares must be 0 and not
// the result of dividing by zero.
TEST_F(PeriodSetupTest, NoTradingDaysGiveNoTradingShare) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    CCTAPCollection* c = g_CTaxCurrency.account_period->GetCTAPCollection();
    c->Get(CTAPNo_1)->SetIsTrading(false);
    // Changing the trading flag does not touch the chain by itself; SetTradingDays has to run
    // again to write the new fractions into the results.
    CTAPsInitialisation().SetTradingDays(&g_CTaxCurrency);
    EXPECT_DOUBLE_EQ(g_CTaxCurrency.ctap_data->trading_days_fraction, 0.0);
    EXPECT_DOUBLE_EQ(g_CTaxCurrency.ctap_data->next->trading_days_fraction, 1.0);
    c->Get(CTAPNo_2)->SetIsTrading(false);  // a dormant period: no trading days at all
    CTAPsInitialisation().SetTradingDays(&g_CTaxCurrency);
    EXPECT_DOUBLE_EQ(g_CTaxCurrency.ctap_data->trading_days_fraction, 0.0);
    EXPECT_DOUBLE_EQ(g_CTaxCurrency.ctap_data->next->trading_days_fraction, 0.0);
}

// Follows one period record through its life. WritePeriodData takes the figures from g_PeriodData
// and the client from the record passed in, and sets record_found to say whether a stored record
// now exists.
TEST_F(PeriodSetupTest, ThePeriodRecordIsWrittenReadAndDeletedWhenEmpty) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = 1001;
    g_PeriodData.field_40 = 1234.5;
    g_PeriodData.field_13 = 2;
    std::strcpy(g_PeriodData.field_11, "12345");
    EXPECT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    EXPECT_EQ(g_PeriodData.record_found, 1);

    PERIOD_DATA other{};
    // A value that was never stored, so the check below proves that the read replaced it.
    other.field_40 = -1;
    g_PeriodData.field_40 = 77;  // kept: another output leaves g_PeriodData as it was
    EXPECT_TRUE(BusinessTaxPeriods().ReadPeriodData(kClient, 1001, &other, 1001, 0));
    EXPECT_DOUBLE_EQ(other.field_40, 1234.5);
    EXPECT_EQ(other.field_13, 2);
    EXPECT_STREQ(other.field_11, "12345");
    EXPECT_EQ(other.period_id, 1001u);
    EXPECT_DOUBLE_EQ(g_PeriodData.field_40, 77);

    // Every figure is zero and record_found says that a record exists. Together these make the
    // write delete it; afterwards the flag is 0 and a read finds nothing.
    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = 1001;
    g_PeriodData.record_found = 1;
    EXPECT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));  // nothing left: deleted
    EXPECT_EQ(g_PeriodData.record_found, 0);
    EXPECT_FALSE(BusinessTaxPeriods().ReadPeriodData(kClient, 1001, &other, 1001, 0));
}

// The period record's write answers false only when the store refuses it: a record left alone because it was not
// read, and one with nothing to store and nothing stored, are not failures. The gathering after a computation
// answers the same.
TEST_F(PeriodSetupTest, APeriodRecordTheFileRefusesIsAnsweredAndOneLeftAloneIsNot) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    // Fills g_PeriodData with a single figure. The read flag tells the write whether the stored
    // record was loaded beforehand, which decides if an existing record may be changed.
    const auto period = [](double amount, bool read) {
        g_PeriodData = PERIOD_DATA{};
        g_PeriodData.period_id = 1001;
        g_PeriodData.field_40 = amount;
        g_PeriodData.record_found = read ? 1 : 0;
    };
    // Reads into its own record, so g_PeriodData stays as the case prepared it. No case stores a
    // negative amount, so -1 can only mean that there is no record.
    const auto stored = [] {
        PERIOD_DATA out{};
        return BusinessTaxPeriods().ReadPeriodData(kClient, 1001, &out, 1001, 0) ? out.field_40 : -1.0;
    };
    struct Case {
        const char* what;
        bool readOnly;
        bool recordThere;  // the record holds 10 before the write
        double amount;
        bool read;
        bool want;
        double wantStored;  // -1: no record
    };
    // A refused write answers false and the file keeps what it had: 10 stays 10 when 25 is
    // refused. A record that exists but was not read is kept and answered with true, so figures
    // nobody loaded are not overwritten by 25.
    const Case cases[] = {
        {"a change refused", true, true, 25, true, false, 10},
        {"a deletion refused", true, true, 0, true, false, 10},
        {"an insert refused", true, false, 25, false, false, -1},
        {"nothing to store, nothing stored", true, false, 0, false, true, -1},
        {"a record not read is left alone", false, true, 25, false, true, 10},
        {"a change", false, true, 25, true, true, 25},
    };
    // The files stay open through all the cases, because the read-only handle is put over the open
    // dvar1204_fcb.
    OpenModuleFiles();
    for (const Case& c : cases) {
        // Brings the file to the case's starting point, whatever the case before left. An amount
        // of 0 makes an empty record, which the write deletes; 10 inserts or changes one.
        period(c.recordThere ? 10 : 0, true);
        ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0)) << c.what;
        ASSERT_EQ(stored(), c.recordThere ? 10 : -1) << c.what;
        period(c.amount, c.read);
        if (c.readOnly) {
            // The read-only handle lasts only for this block, so the check of the stored amount
            // and the next case's preparation use the normal handle again.
            ReadOnlyHandle readOnly(dvar1204_fcb, GetDBPath(), owner);
            EXPECT_EQ(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0), c.want) << c.what;
        } else {
            EXPECT_EQ(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0), c.want) << c.what;
        }
        EXPECT_EQ(stored(), c.wantStored) << c.what;
    }
    period(10, true);
    {
        ReadOnlyHandle readOnly(dvar1204_fcb, GetDBPath(), owner);
        EXPECT_FALSE(GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency));
    }
    // The same call succeeds once the file can be written again, so the false above came from the
    // refusal alone.
    EXPECT_TRUE(GatherCTAPDataIntoPeriodData(&g_PeriodData, &g_CTaxCurrency));
    CloseModuleFiles();
    // The refused writes leave reported errors behind, which would otherwise still be there for a
    // later check of kq::Errors.
    kq::ClearErrors();
}

TEST_F(PeriodSetupTest, LossesBroughtForwardAreSplitAtTheLossesReform) {
    // A period wholly before the reform: all losses are earlier losses.
    ASSERT_TRUE(LoadPeriod(Day(2016, 1, 1), Day(2016, 12, 31), 1001));
    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = 1001;
    g_PeriodData.field_50 = 500;
    // A later-losses figure that does not fit the dates is stored on purpose. The split is made on
    // reading and follows the period's dates, so the 40 is dropped and the full 500 goes to the
    // earlier losses.
    g_PeriodData.field_262 = 40;
    ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    ASSERT_TRUE(BusinessTaxPeriods().ReadPeriodData(kClient, 1001, &g_PeriodData, 1001, 0));
    EXPECT_DOUBLE_EQ(g_PeriodData.field_261, 500);
    EXPECT_DOUBLE_EQ(g_PeriodData.field_262, 0);
}

// Losses brought forward into the year to 30 September 2018, stored without their split, after a previous period
// that ended on 30 September 2017 and whose own previous period ended on `earlierEnd`: the split the reading makes.
void ReadLossesAfterPreviousPeriod(long earlierEnd, double* pre, double* post) {
    // The earlier period's end fixes the start of the previous one, which begins the day after. If
    // an assertion fails, only this function returns, and the callers' starting values of -1 then
    // make their own checks fail as well.
    ClientFixture::AddPeriod(ClientFixture::kClient, earlierEnd, 998);
    ClientFixture::AddPeriod(ClientFixture::kClient, Day(2017, 9, 30), 999);
    ASSERT_TRUE(ClientFixture::LoadPeriod(Day(2017, 10, 1), Day(2018, 9, 30), 1001));
    g_PeriodData = PERIOD_DATA{};
    g_PeriodData.period_id = 1001;
    // Only the total is filled. Both parts of the split stay at 0, so the reading has to work them
    // out from the previous period.
    g_PeriodData.field_50 = 40000;
    ASSERT_TRUE(BusinessTaxPeriods().WritePeriodData(&g_CTaxCurrency, 0));
    ASSERT_TRUE(BusinessTaxPeriods().ReadPeriodData(ClientFixture::kClient, 1001, &g_PeriodData, 1001, 0));
    *pre = g_PeriodData.field_261;
    *post = g_PeriodData.field_262;
}

TEST_F(PeriodSetupTest, LossesAfterAPreviousCTAPAcrossTheReformStayEarlierLosses) {
    // The previous period ran from 1 October 2016 to 30 September 2017, across 1 April 2017.
    double pre = -1, post = -1;
    // Half of that period lies before 1 April 2017, but the losses are not shared out: all 40000
    // go to the earlier losses and nothing to the later ones.
    ReadLossesAfterPreviousPeriod(Day(2016, 9, 30), &pre, &post);
    EXPECT_DOUBLE_EQ(pre, 40000);
    EXPECT_DOUBLE_EQ(post, 0);
}

TEST_F(PeriodSetupTest, LossesAfterAPreviousCTAPWhollyAfterTheReformAreLaterLosses) {
    // The previous period ran for six months from 1 April 2017 (a year back would have crossed the reform).
    double pre = -1, post = -1;
    // An earlier end of 31 March 2017 makes the previous period start exactly on 1 April 2017.
    // That day already counts as after the reform, so the 40000 are later losses in full.
    ReadLossesAfterPreviousPeriod(Day(2017, 3, 31), &pre, &post);
    EXPECT_DOUBLE_EQ(pre, 0);
    EXPECT_DOUBLE_EQ(post, 40000);
}

// A period of one CTAP drops the pool records of later CTAPs it may have had; when the file refuses the delete the
// set-up fails rather than go on with them, and succeeds once they can go.
TEST_F(PeriodSetupTest, ALaterCTAPsPoolRecordThatCannotBeRemovedFailsTheSetUp) {
    constexpr std::uint32_t kPeriod = 7;
    ASSERT_TRUE(LoadPeriod(Day(2020, 4, 1), Day(2021, 3, 31), kPeriod));
    // Stores a pool record for CTAP 2 if asked to, and in either case answers whether one is
    // there. It opens and closes a handle of its own, so it sees the file whatever state the
    // module's handle is in.
    const auto poolRecordOfCTAP2 = [](bool put) {
        KQ_FCB* fcb = nullptr;
        EXPECT_EQ(taxdata::periodpools::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
        if (fcb == nullptr) return false;
        double wdvBroughtForward = 100.0;
        // The empty row at the end marks the end of the list, since no count is passed with it.
        const FAC_ROW rows[] = {{231, 8, kFacNumber, &wdvBroughtForward}, {}};
        if (put) {
            EXPECT_EQ(taxdata::periodpools::StoreFields(fcb, kPeriod, 2, 0, rows, false, "test", __LINE__), kBsOk);
        }
        taxdata::periodpools::SetKey(fcb, kPeriod, 2, 0);
        const bool there = _bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk;
        EXPECT_EQ(_btclose(&fcb, "test", __LINE__, 1), kBsOk);
        return there;
    };
    const auto setUpAgain = [] {
        g_CTaxCurrency.period_start.Clear();
        return ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency);
    };
    // The record is added after the first load, because that load would itself have dropped it.
    ASSERT_TRUE(poolRecordOfCTAP2(true));
    OpenModuleFiles();
    {
        // Only the pools file is made read-only, so the set-up gets as far as the delete and fails
        // there.
        ReadOnlyHandle readOnly(dvar1204_pools_fcb, GetDBPath(), owner);
        EXPECT_FALSE(setUpAgain());
    }
    // The record must still be there after the failure; otherwise the second set-up would have
    // nothing left to remove and would prove nothing.
    EXPECT_TRUE(poolRecordOfCTAP2(false));
    EXPECT_FALSE(kq::Errors().empty()) << "the refused delete is reported";
    kq::ClearErrors();
    EXPECT_TRUE(setUpAgain());
    EXPECT_FALSE(poolRecordOfCTAP2(false));
    CloseModuleFiles();
}

// The searches answer with the code under which the last record is stored, not with a position: 7
// and 6 for the pages and 3 for the pools. Finding nothing is -1 for page records and lists but 0
// for pool records, so a caller has to test each in its own way.
TEST_F(PeriodSetupTest, LastCTAPWithRecordsIsFoundFromTheFourthDown) {
    ASSERT_TRUE(LoadPeriod(Day(2020, 1, 1), Day(2021, 6, 30), 1001));
    // A page record of type 70 for CTAP code 7, and a list item (sequence 3) of type 80 for CTAP code 6.
    double figure = 1.0;
    const FAC_ROW pageRows[] = {{1, 8, kFacNumber, &figure}, {}};
    // Sequence 0 stores a single record and 3 a list item. The two kinds are searched separately,
    // so type 80 is found only by the list search.
    ASSERT_EQ(WritePageRecordOf(kClient, 1001, 70, 7, 0, pageRows, "test"), PageStore::Inserted);
    ASSERT_EQ(WritePageRecordOf(kClient, 1001, 80, 6, 3, pageRows, "test"), PageStore::Inserted);
    CTAPDataCheck check;
    EXPECT_EQ(check.FindLastCTAPWithRecord(1001, 70), 7);
    EXPECT_EQ(check.FindLastCTAPWithRecord(1001, 80), -1);  // only a list item, no single record
    EXPECT_EQ(check.FindLastCTAPWithRecordList(1001, 80), 6);
    EXPECT_EQ(check.FindLastCTAPWithRecordList(1001, 90), -1);
    EXPECT_EQ(check.FindLastCTAPWithPoolRecord(1001), 0);
    {
        // A pool record of CTAP code 3 holding one figure.
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(taxdata::periodpools::Open(&fcb, kBtModeNormal, "test", __LINE__), kBsOk);
        double wdvBroughtForward = 100.0;
        const FAC_ROW rows[] = {{231, 8, kFacNumber, &wdvBroughtForward}, {}};
        EXPECT_EQ(taxdata::periodpools::StoreFields(fcb, 1001, 3, 0, rows, false, "test", __LINE__), kBsOk);
        ASSERT_EQ(_btclose(&fcb, "test", __LINE__, 1), kBsOk);
    }
    EXPECT_EQ(check.FindLastCTAPWithPoolRecord(1001), 3);
}

// Entries 1 and 5 belong to period 1001, and entry 2 must be passed over.
TEST_F(PeriodSetupTest, PostingInfoListsTheEntriesOfAPeriod) {
    AddPostingCode(kClient, kPostingCode);
    AddPostingEntry(1, 1001, 0);
    AddPostingEntry(2, 1002, 0);
    AddPostingEntry(5, 1001, 0);
    std::uint32_t* rows = nullptr;
    EXPECT_EQ(LoadPostingInfo(1001, kChart, kClient, &rows), 2);
    ASSERT_NE(rows, nullptr);
    // The rows are pairs of entry number and period number, closed by a pair of zeros: 1, 1001, 5,
    // 1001, 0, 0. The caller owns the block and has to free it.
    EXPECT_EQ(rows[0], 1u);
    EXPECT_EQ(rows[1], 1001u);
    EXPECT_EQ(rows[2], 5u);
    EXPECT_EQ(rows[4], 0u);
    EXPECT_EQ(rows[5], 0u);
    std::free(rows);
    // Period 0 takes the entries of every period, so all three are counted. A null output asks for
    // the count alone.
    EXPECT_EQ(LoadPostingInfo(0, kChart, kClient, nullptr), 3);
    EXPECT_EQ(LoadPostingInfo(0, kChart, 77, nullptr), 0);  // a client without posting code
}

// The restoring flag by itself makes a run unattended. It is global, so it is switched off again
// before the test ends.
TEST_F(PeriodSetupTest, UnattendedRunsAreSeen) {
    EXPECT_FALSE(UnattendedRunCheck().IsUnattended());
    g_RestoringSavedPeriod = true;
    EXPECT_TRUE(UnattendedRunCheck().IsUnattended());
    g_RestoringSavedPeriod = false;
    EXPECT_FALSE(UnattendedRunCheck().IsUnattended());
}

}  // namespace
