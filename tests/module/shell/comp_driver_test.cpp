// The computation driver on practices imported the way the host imports them: runs, the saved posting entry,
// the results and their copies, the losses module's callback and the silence of the warnings during a run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Practice.h"
#include "records/client/ReadAccountTotals.h"
#include "base/datafolder.h"
#include "records/client/Brokers.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/LogicalLock.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "records/client/ModuleFiles.h"
#include "computation/CompDriver.h"
#include "computation/CompDriverAccess.h"
#include "records/computation/ResultRecord.h"
#include "computation/UIAccess.h"
#include "ctax/compute.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "records/client/ClientReady.h"
#include "suite/toolbar.h"
#include "taxdata/BusinessObjects.h"
#include "useragent/agents.h"
#include "loaded_client.h"

namespace fs = std::filesystem;

namespace {

// Builds a company whose periods all carry the same two totals: the given sales, and depreciation
// of -2000. Income is entered positive and cost negative, so SMALL1 has 50000 and -2000 in both of
// its years.
host::ClientSpec Company(const std::string& id, std::vector<std::pair<std::string, std::string>> periods,
                         double sales) {
    host::ClientSpec c;
    c.id = id;
    c.name = id + " Ltd";
    c.accounts = {{1000, 0, "Sales", 0}, {3200, 0, "Depreciation", 305}};
    for (const auto& [s, e] : periods) {
        host::PeriodSpec p;
        host::ParseIsoDate(s, &p.start);
        host::ParseIsoDate(e, &p.end);
        p.totals = {{1000, sales}, {3200, -2000.0}};
        c.periods.push_back(p);
    }
    return c;
}

// Turns an ISO date into the day number the driver works with. The tests pass a plain 0 where they
// mean no date at all.
long Day(const char* iso) {
    long d = 0;
    host::ParseIsoDate(iso, &d);
    return d;
}

// A driver whose running state a test can set, as a run sets it while it reloads the client.
class TestDriver : public CTaxCompDriver {
public:
    using CTaxCompDriver::LinkAsRunning;
};

// Counts its deletion, to see that CreateResults deletes what the slot held.
class CountingResults : public ICompResults {
public:
    // Keeps the address of the caller's counter, so the counter must outlive the object.
    explicit CountingResults(int* deleted) : deleted_(deleted) {}
    // Runs when the driver deletes the object through an ICompResults pointer, which is the only
    // way the tests get rid of it.
    ~CountingResults() override { ++*deleted_; }
    const std::vector<ctap_datastruct*>& GetResultRecords() const override { return none_r_; }
    const std::vector<CT600Struct*>& GetCT600Structs() const override { return none_c_; }
    const std::vector<CompResultRow>& GetResultRows() const override { return none_rows_; }

private:
    int* deleted_;
    // The getters return references, so these empty vectors have to live as long as the object
    // does.
    std::vector<ctap_datastruct*> none_r_;
    std::vector<CT600Struct*> none_c_;
    std::vector<CompResultRow> none_rows_;
};

// Gives each test a fresh practice on disk with two clients. The loaded client, the toolbar and
// the saved entries are process-wide globals, so SetUp and TearDown both reset state that would
// otherwise run on into the next test.
class CompDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        dir_ = fs::temp_directory_path() / ("ctax_driver_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an aborted run is cleared before
        // use.
        fs::remove_all(dir_);
        std::string error;
        // The data folder has to exist before the practice is written into it. A fatal failure in
        // SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::Practice practice;
        // SMALL1 has two twelve-month periods, giving posting entries 1 and 2. THREE2 has one
        // period of 30 months; a corporation tax period covers at most 12, so it splits into 12,
        // 12 and 6 months, the three CTAPs the copy test counts on.
        practice.clients = {Company("SMALL1", {{"2021-01-01", "2021-12-31"}, {"2022-01-01", "2022-12-31"}}, 50000),
                            Company("THREE2", {{"2020-01-01", "2022-06-30"}}, 90000)};
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        // The client numbers are read back from the written practice, so no test relies on a fixed
        // number.
        for (const host::ClientSummary& c : host::ListClients()) numbers_[c.id] = c.client_no;
        ASSERT_EQ(GetPostingPath(posting_path, sizeof posting_path), 0);
        OpenModuleFiles();
        // The saved pair starts at 0 so that an entry found in it later was put there by the
        // test's own runs.
        g_SavedPostingEntryNo = 0;
        g_SavedBtPostingEntry = 0;
    }

    void TearDown() override {
        // The client is released first, while its data folder is still set and its files still
        // exist; the folder is removed last.
        Release();
        g_SavedPostingEntryNo = 0;
        g_SavedBtPostingEntry = 0;
        devuToolbar_Reset();
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    static void devuToolbar_Reset() { std::memset(GetToolBar(), 0, sizeof(TBCTRL)); }

    static void Release() { ctaxtest::ReleaseLoadedClient(); }

    // Puts the client on the toolbar with its n-th posting entry (from 1), and names it in the client record, as
    // the host does before it computes through the driver.
    void Name(const std::string& id, long periodEnd, std::uint32_t entry) {
        TBCTRL* toolbar = GetToolBar();
        // Clears what an earlier call left, so only the fields set below carry a value.
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, "ELTD", sizeof toolbar->chart_code);
        toolbar->posting_entry = entry;
        // The id must be one that SetUp listed: operator[] on an unknown id would insert it with
        // number 0 rather than fail.
        toolbar->business_no = numbers_[id];
        toolbar->liable_for_ct = 1;
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, numbers_[id]};
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(periodEnd));
        g_CTaxCurrency.external_driver = 1;
    }

    // Loads and computes the client's period through a driver.
    void Load(const std::string& id, const char* periodEnd, std::uint32_t entry) {
        // The entry reaches the driver only through the toolbar; DoComputation is given entry 0
        // and works from the date.
        Name(id, Day(periodEnd), entry);
        // The driver ends with this function, but the computed client stays loaded in
        // g_CTaxCurrency, which is what the tests go on to read.
        CTaxCompDriver driver;
        // A fatal failure here returns from Load only, not from the test that called it.
        ASSERT_TRUE(driver.DoComputation(Day(periodEnd), 0, 0)) << id << " " << periodEnd;
    }

    static std::uint32_t LoadedClient() { return std::uint32_t{g_CTaxCurrency.client_ref.client_no}; }

    // Answers 0 when no period is loaded, so it can be called without a client.
    int CTAPCount() const {
        return g_CTaxCurrency.account_period != nullptr
                   ? g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs()
                   : 0;
    }

    ua::UnattendedAgent agent_;
    // Declared after agent_ because it is built from it; members are destroyed in reverse order,
    // so the scope ends while the agent still exists.
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    std::map<std::string, std::uint32_t> numbers_;
};

TEST_F(CompDriverTest, ARunWithoutAPostingEntryAnswersFalseAndLeavesTheRecordAsItWas) {
    // A good load comes first, so that there is a filled record which a failing run could spoil.
    Load("SMALL1", "2022-12-31", 2);
    G_CURRENCY before;
    // A byte snapshot of the whole record. It covers the values of its pointers, not the records
    // they lead to. The cast to void* tells the compiler that the raw copy is intended.
    std::memcpy(static_cast<void*>(&before), &g_CTaxCurrency, sizeof before);
    struct Case {
        const char* name;
        long date;
        long entry;
    };
    // The first date lies before both of SMALL1's periods. The last case pairs a good date with a
    // bad entry, showing that a negative entry is refused and not replaced by the one the date
    // would find.
    const Case cases[] = {{"a date in no period", Day("2019-06-30"), 0},
                          {"no date at all", 0, 0},
                          {"a negative entry", Day("2022-12-31"), -3}};
    for (const Case& c : cases) {
        CTaxCompDriver driver;
        EXPECT_FALSE(driver.DoComputation(c.date, c.entry, 0)) << c.name;
        EXPECT_TRUE(driver.GetRows().empty()) << c.name;
        EXPECT_EQ(std::memcmp(&before, &g_CTaxCurrency, sizeof before), 0) << c.name << ": the record changed";
        ICompResults* results = nullptr;
        // The slot starts null and has to stay null, as a failed run has nothing to hand out.
        driver.CreateResults(&results);
        EXPECT_EQ(results, nullptr) << c.name;
    }
    // Only the saved entry may change: the record's own, kept for the way back.
    EXPECT_EQ(g_SavedPostingEntryNo, 2u);
    EXPECT_EQ(GetRunningCompDriver(), nullptr);
}

// The module's entry names the client by its number in the record's one client number, whether the load then
// finds the period or not.
TEST_F(CompDriverTest, TheEntryNamesTheClientByTheRecordsOneNumber) {
    const std::uint32_t small = numbers_["SMALL1"];
    struct Case {
        const char* what;
        const char* periodEnd;
        bool loads;
    };
    const Case cases[] = {{"a date in no period", "2019-06-30", false}, {"the period's end", "2022-12-31", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(ctax::LoadClientPeriod(small, Day(c.periodEnd)), c.loads) << c.what;
        EXPECT_EQ(std::uint32_t{g_CTaxCurrency.client_no}, small) << c.what;
        EXPECT_EQ(LoadedClient(), small) << c.what;
        EXPECT_EQ(int{g_CTaxCurrency.client_ref.kind}, int{kClientKindCompany}) << c.what;
        // Each case starts with nothing loaded, so the second cannot pass on what the first left
        // in the record.
        Release();
    }
}

TEST_F(CompDriverTest, RunsComputeTheClientAndPeriodAskedForAndKeepTheEntryFromBeforeTheFirst) {
    Load("SMALL1", "2022-12-31", 2);
    EXPECT_EQ(g_CTaxCurrency.posting_entry_no, 2u);
    // Noted while entry 2 is loaded, because the first run below moves the record to entry 1.
    const std::uint32_t btOfSecond = g_CTaxCurrency.bt_posting_entry;
    EXPECT_NE(btOfSecond, 0u);
    g_SavedPostingEntryNo = 0;  // as after a restore
    g_SavedBtPostingEntry = 0;
    CTaxCompDriver first;
    // With entry 0 the run finds the entry from the date: 2021-12-31 belongs to the first period,
    // so the record moves from entry 2 to 1, and 2 is saved.
    ASSERT_TRUE(first.DoComputation(Day("2021-12-31"), 0, 0));
    EXPECT_EQ(g_CTaxCurrency.posting_entry_no, 1u);
    EXPECT_EQ(g_CTaxCurrency.period_end.GetDay(), Day("2021-12-31"));
    EXPECT_EQ(first.GetRows().size(), 1u);
    CTaxCompDriver second;
    ASSERT_TRUE(second.DoComputation(Day("2022-06-30"), 0, 0));  // any date of the period finds its entry
    EXPECT_EQ(g_CTaxCurrency.period_end.GetDay(), Day("2022-12-31"));
    // Still 2: the second run started with entry 1 in the record, and would have saved 1 had it
    // overwritten the saved value.
    EXPECT_EQ(g_SavedPostingEntryNo, 2u);
    EXPECT_EQ(g_SavedBtPostingEntry, btOfSecond);
    EXPECT_EQ(GetRunningCompDriver(), nullptr);
    EXPECT_FALSE(IsCompDriverRunning());
    // Without force, nothing is reloaded while the record holds the saved entry; the saved values stay.
    RestoreSavedPeriodAfterComputation(false);
    EXPECT_EQ(g_SavedPostingEntryNo, 2u);
}

TEST_F(CompDriverTest, RestoringAfterARunOfAnotherPeriodReloadsTheSavedEntry) {
    Load("SMALL1", "2022-12-31", 2);
    // Cleared so that the run below saves the entry itself; a saved value that is already set
    // would be kept.
    g_SavedPostingEntryNo = 0;
    g_SavedBtPostingEntry = 0;
    CTaxCompDriver driver;
    ASSERT_TRUE(driver.DoComputation(Day("2021-12-31"), 0, 0));
    ASSERT_EQ(g_SavedPostingEntryNo, 2u);
    // The record holds entry 1 and the saved entry is 2. They differ, so the reload happens even
    // without force, and the saved pair then goes back to 0, ready for the next run.
    RestoreSavedPeriodAfterComputation(false);
    EXPECT_EQ(g_CTaxCurrency.posting_entry_no, 2u);
    EXPECT_EQ(g_CTaxCurrency.period_end.GetDay(), Day("2022-12-31"));
    EXPECT_EQ(g_SavedPostingEntryNo, 0u);
    EXPECT_EQ(g_SavedBtPostingEntry, 0u);
    // The flag must be down again once the reload is over.
    EXPECT_FALSE(g_RestoringSavedPeriod);
}

TEST_F(CompDriverTest, ResultsAreIndependentDeepCopiesInCTAPOrder) {
    Load("THREE2", "2022-06-30", 1);
    // Checked before anything else, since the sizes and indexes below rest on there being three
    // CTAPs.
    ASSERT_EQ(CTAPCount(), 3);
    CTaxCompDriver driver;
    ASSERT_TRUE(driver.DoComputation(Day("2022-06-30"), 0, 0));
    ASSERT_EQ(driver.GetRows().size(), 3u);

    int deleted = 0;
    ICompResults* first = new CountingResults(&deleted);
    driver.CreateResults(&first);
    EXPECT_EQ(deleted, 1);  // what the slot held went first
    ASSERT_NE(first, nullptr);
    ICompResults* second = nullptr;
    driver.CreateResults(&second);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);

    ASSERT_EQ(first->GetResultRecords().size(), 3u);
    ASSERT_EQ(first->GetCT600Structs().size(), 3u);
    ASSERT_EQ(first->GetResultRows().size(), 3u);
    int n = 0;
    // Walks the live list and the copies in step, which proves the order as well as the values:
    // the n-th copy must match the n-th live record.
    for (const ctap_datastruct* live = g_CTaxCurrency.ctap_data; live != nullptr; live = live->next, ++n) {
        const ctap_datastruct* copy = first->GetResultRecords()[n];
        EXPECT_NE(copy, live);
        EXPECT_EQ(copy->ctap_start.GetDay(), live->ctap_start.GetDay());
        EXPECT_EQ(copy->pcct, live->pcct);
        // The copies are held in a vector and their link is cut; a link kept from the live record
        // would lead back into memory that Release frees.
        EXPECT_EQ(copy->next, nullptr);
    }
    for (const CT600Struct* copy : first->GetCT600Structs()) EXPECT_EQ(copy->next, nullptr);

    // The live records change and are freed; the copies do not follow.
    const double pcct = first->GetResultRecords()[0]->pcct;
    // Any change would do; it makes a record shared with the copies show up as a different figure.
    g_CTaxCurrency.ctap_data->pcct = pcct + 1234;
    // Deleting one set must leave the other readable, so each set has to own its records.
    delete first;
    EXPECT_EQ(second->GetResultRecords()[0]->pcct, pcct);
    ASSERT_NE(g_CTaxCurrency.ctap_data->next, nullptr);
    ASSERT_NE(g_CTaxCurrency.ctap_data->next->next, nullptr);
    // Read before Release, because afterwards the live list can no longer be followed.
    const double thirdPcct = g_CTaxCurrency.ctap_data->next->next->pcct;
    Release();
    EXPECT_EQ(second->GetResultRecords().size(), 3u);
    EXPECT_EQ(second->GetResultRecords()[2]->pcct, thirdPcct);
    delete second;

    // A failed run gives no results, and what the slot held is deleted.
    CTaxCompDriver none;
    EXPECT_FALSE(none.DoComputation(0, 0, 0));
    ICompResults* slot = new CountingResults(&deleted);
    none.CreateResults(&slot);
    EXPECT_EQ(slot, nullptr);
    // One deletion from the first slot above plus this one makes 2.
    EXPECT_EQ(deleted, 2);
}

TEST_F(CompDriverTest, TheFactoryAndTheDriverDefaults) {
    void* out = nullptr;
    EXPECT_EQ(CreateCompDriverBB(&out), 0);
    ASSERT_NE(out, nullptr);
    // A void pointer carries no type, so it is cast to the interface first; only from there can
    // dynamic_cast check for the concrete class.
    auto* driver = static_cast<ICorpTaxCompDriver*>(out);
    auto* concrete = dynamic_cast<CTaxCompDriver*>(driver);
    ASSERT_NE(concrete, nullptr);
    EXPECT_EQ(concrete->GetRefreshType(), 0u);
    // Both setters return the driver itself, so calls can be chained. This one takes no argument
    // and moves the type from 0 to 2.
    EXPECT_EQ(driver->SetRefreshType(), driver);
    EXPECT_EQ(concrete->GetRefreshType(), 2u);
    EXPECT_EQ(driver->SetOption(7), driver);
    EXPECT_EQ(concrete->GetOption(), 7);
    EXPECT_FALSE(concrete->Succeeded());
    // Whoever calls the factory owns the driver and deletes it, here through the interface.
    delete driver;
}

TEST_F(CompDriverTest, TheCallbackComputesAnotherClientOnACopyAndGivesTheLoadedOneBack) {
    Load("SMALL1", "2022-12-31", 2);
    const std::uint32_t small = numbers_["SMALL1"];
    const std::uint32_t periodId = g_CTaxCurrency.period_id;
    // Kept to show later that the figures, and not just the client number, come back unchanged.
    const double pcct = g_CTaxCurrency.ctap_data->pcct;
    ASSERT_EQ(g_CTaxCurrency.posting_entry_no, 2u);
    // The loaded client and period: no copy, recomputed, false.
    EXPECT_FALSE(RunComputation(static_cast<long>(small), static_cast<long>(periodId)));
    EXPECT_EQ(LoadedClient(), small);
    EXPECT_EQ(g_CTaxCurrency.period_id, periodId);
    EXPECT_EQ(g_CTaxCurrency.ctap_data->computed, 1u);

    // Another client: computed, and the loaded client is back with its figures.
    std::uint32_t otherPeriod = 0;
    for (const host::ClientSummary& c : host::ListClients())
        if (c.id == "THREE2") otherPeriod = c.period_ids.at(0);
    // True says that the work was done on a copy, false that the loaded period itself was
    // recomputed.
    EXPECT_TRUE(RunComputation(static_cast<long>(numbers_["THREE2"]), static_cast<long>(otherPeriod)));
    EXPECT_EQ(LoadedClient(), small);
    EXPECT_EQ(g_CTaxCurrency.period_id, periodId);
    EXPECT_EQ(g_CTaxCurrency.ctap_data->pcct, pcct);
    // SMALL1's period has one CTAP and THREE2's has three, so a 1 here shows that the collection
    // was put back too.
    EXPECT_EQ(CTAPCount(), 1);

    // Another period of the loaded client is computed on a copy too.
    std::uint32_t firstPeriod = 0;
    for (const host::ClientSummary& c : host::ListClients())
        if (c.id == "SMALL1") firstPeriod = c.period_ids.at(0);
    // The client is the same and only the period differs, so the choice to work on a copy must
    // look at both.
    EXPECT_TRUE(RunComputation(static_cast<long>(small), static_cast<long>(firstPeriod)));
    EXPECT_EQ(g_CTaxCurrency.period_id, periodId);
    EXPECT_EQ(g_CTaxCurrency.posting_entry_no, 2u);
    EXPECT_EQ(GetRunningCompDriver(), nullptr);
}

TEST_F(CompDriverTest, DuringARunTheWarningsStaySilentAndTheRecalculationBoxIsAnswered) {
    Load("SMALL1", "2022-12-31", 2);
    // A rate of 0 is what the warning looks for, so the silence below comes from the run and not
    // from a lack of cause.
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0.0));
    Orba::Tax::IWrapUIAccess* access = GetWrapUIAccess();
    // Each call gives the same object, so callers do not delete it.
    EXPECT_EQ(access, GetWrapUIAccess());
    {
        // The block ends the driver's life before the checks that need no run in progress.
        TestDriver driver;
        driver.LinkAsRunning(true);
        EXPECT_EQ(GetRunningCompDriver(), &driver);
        EXPECT_TRUE(IsCompDriverRunning());
        EXPECT_TRUE(UnattendedRunCheck().IsUnattended());
        access->WarnMissingExchangeRates(static_cast<long>(g_CTaxCurrency.period_id));
        access->ShowPracticeManagementTaskErrors();
        EXPECT_TRUE(agent_.transcript().Of(ua::EntryKind::Box).empty());
        access->ShowPoolsRecalculated();
        // Unlinked before the driver is destroyed, so the running pointer does not outlive it.
        driver.LinkAsRunning(false);
    }
    // The one box is the recalculation message; the two calls before it added none.
    ASSERT_EQ(agent_.transcript().Of(ua::EntryKind::Box).size(), 1u);
    EXPECT_TRUE(agent_.transcript().Contains("Re-calculation complete"));
    // Outside a run a rate of 0 is warned of; any other rate is not.
    g_CurrentCTAPCode = 6;
    access->WarnMissingExchangeRates(static_cast<long>(g_CTaxCurrency.period_id));
    EXPECT_TRUE(agent_.transcript().Contains("Please make sure appropriate Exchange Rates are entered"));
    ASSERT_TRUE(taxdata::bo::SetExchangeRate(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 1.25));
    // Counted after the warning above, so the comparison sees only what the call with rate 1.25
    // adds.
    const size_t boxes = agent_.transcript().Of(ua::EntryKind::Box).size();
    access->WarnMissingExchangeRates(static_cast<long>(g_CTaxCurrency.period_id));
    EXPECT_EQ(agent_.transcript().Of(ua::EntryKind::Box).size(), boxes);
}

}  // namespace

namespace {

TEST_F(CompDriverTest, ThePersonChoosesAPostingEntryAndGetsItsPeriod) {
    // Only names the client; no computation is needed to choose an entry.
    Name("SMALL1", Day("2022-12-31"), 2);
    std::map<std::uint32_t, std::uint32_t> periodOfEntry;
    for (const host::ClientSummary& c : host::ListClients())
        if (c.id == "SMALL1")
            for (size_t i = 0; i < c.period_ids.size(); ++i) periodOfEntry[static_cast<std::uint32_t>(i + 1)] = c.period_ids[i];
    const PMCO_INT_REF key{kClientKindCompany, numbers_["SMALL1"]};
    struct Case {
        const char* name;
        const char* script;
        unsigned long expected;
    };
    // Every case passes the second entry's period as the current one. The first shows that the
    // choice overrides it, the last that closing the list gives 0 and not the period passed in.
    const Case cases[] = {{"the first entry", "choose #1\n", periodOfEntry[1]},
                          {"the second entry", "choose #2\n", periodOfEntry[2]},
                          {"the list closed", "cancel\n", 0}};
    for (const Case& c : cases) {
        ua::ScriptAgent script;
        script.LoadText(c.script, "test");
        // Stands in for the fixture's agent for one pass of the loop, so each case has its own
        // script and its own transcript.
        ua::ScopedAgent scoped(script);
        EXPECT_EQ(CTaxCompDriver::SelectAccountingPeriodPosting(key, static_cast<long>(periodOfEntry[2])), c.expected)
            << c.name;
        EXPECT_TRUE(script.transcript().Contains("Select Posting Entry")) << c.name;
    }
}

}  // namespace

namespace {

TEST_F(CompDriverTest, AStoppedLoadFailsExceptThatTheDataMiningExtractIsAnsweredTrue) {
    // A client the practice does not know: no chart, so the reload stops.
    struct Case {
        const char* name;
        bool mining;
        bool expected;
    };
    for (const Case& c : {Case{"a driver run", false, false}, Case{"the data-mining extract", true, true}}) {
        // Both cases start from the same blank record, so only the mining flag tells them apart.
        std::memset(&g_CTaxCurrency, 0, sizeof g_CTaxCurrency);
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, 9999};
        g_CTaxCurrency.external_driver = 1;
        g_DataMiningRun = c.mining;
        CTaxCompDriver driver;
        // Entry 1 is passed outright, since an unknown client has no period that a date could
        // find.
        EXPECT_EQ(driver.DoComputation(Day("2022-12-31"), 1, 0), c.expected) << c.name;
        // Reset before the checks, so that the global does not stay set for later tests.
        g_DataMiningRun = false;
        EXPECT_TRUE(driver.GetRows().empty()) << c.name;
        ICompResults* results = nullptr;
        driver.CreateResults(&results);
        // The extract gets a results object although it has no rows, so a non-null result does not
        // mean that anything was computed.
        EXPECT_EQ(results != nullptr, c.expected) << c.name;
        // In the failing case this is null, and deleting a null pointer does nothing.
        delete results;
        EXPECT_EQ(GetRunningCompDriver(), nullptr);
    }
}

}  // namespace
