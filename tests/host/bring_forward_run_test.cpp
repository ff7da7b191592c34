// Edit > Bring Forward end to end: the demo's SMALL04 without the trading losses its second period was given, its
// first period computed (15,000 carried forward). Through `ctax run` with a keying script, and in this process for
// the run's controls, the losses' arithmetic and the standing page records.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "btba/btba010.h"
#include "busobjects/AboveTheLine.h"
#include "capassets/CGTDevuCalculation.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "screens/posting_screens/PostingScreens.h"
#include "base/datafolder.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/LogicalLock.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "ctax_runner.h"
#include "report_files.h"
#include "records/pages/framework/PageRecords.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/bytes.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "records/schedules/bring_forward/BringForwardPageCopy.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "suite/toolbar.h"
#include "taxdata/PeriodPools.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;
using bringforward::FieldTable;
using bringforward::Number;
using bringforward::Text;

// Keying script for the tests that go through the `ctax run` command: it starts the bring forward
// from the menu, accepts it, prints the report, closes the form and leaves. The in-process tests
// use shorter scripts without the menu and leave lines, because Run() calls BringForwardAll
// itself.
constexpr const char* kRunScript = "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n";

// Fixture whose data folder holds SMALL04 alone, with its first period computed and its second
// still to be brought forward. SetUp works through the command; Load() or LoadSecond() then opens
// a period in this process for the tests that store records and call Run() directly. Those tests
// address periods through current_ and previous_, which stay 0 until LoadSecond() has run.
class BringForwardRunTest : public DataFolderTest {
protected:
    // The base SetUp must come first, because it provides dir_ and the files written here. The
    // import and the compute run as commands; the data folder is set for this process afterwards,
    // so that Load() and the record functions work on the data those commands left.
    void SetUp() override {
        DataFolderTest::SetUp();
        json demo = json::parse(std::ifstream(Demo()));
        json company;
        for (const json& c : demo["clients"])
            if (c["id"] == "SMALL04") company = c;
        // The loop takes each period by reference so that the erasures reach `company`. Erasing a
        // key a period does not have does nothing, so periods without losses pass through
        // unchanged. With the keyed losses gone, a loss found in the second period has to come
        // from the bring forward.
        for (json& p : company["periods"]) {
            p.erase("trading_losses_brought_forward");
            p.erase("trading_losses_brought_forward_pre_2017");
        }
        // The practice is cut down to this one client, which also carries the edited periods into
        // the file that is imported.
        demo["clients"] = json::array({company});
        const fs::path practice = Write("small04.json", demo.dump());
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0);
        // The second period takes its losses from what the first carries forward, so the first has
        // to be computed before a run. The second is left to the tests.
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
        kq::SetDataFolder(dir_.string());
    }
    // Puts back what a test may have changed in this process. Write access is restored even if a
    // test stopped while it was withdrawn, and the session is ended while the data folder is still
    // set, before the base class does its own clearing up.
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        ctax::EndSession();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    // Loads and computes SMALL04's period `index` in this process, as `ctax compute` does.
    static void Load(std::size_t index) {
        // A client that is not found leaves this summary empty, and `index` is not checked against
        // its periods. Callers pass 0 or 1, the two periods the tests rely on.
        host::ClientSummary client;
        for (const host::ClientSummary& c : host::ListClients())
            if (c.id == "SMALL04") client = c;
        TBCTRL* toolbar = GetToolBar();
        // The toolbar is shared state, so it is zeroed before being filled; otherwise values from
        // an earlier Load() would remain in the fields not set below.
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, client.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, client.chart.c_str(), sizeof toolbar->chart_code);
        // Entries count from 1 while `index` counts from 0, so Load(1), the period ending in 2022,
        // gives entry 2.
        toolbar->posting_entry = static_cast<std::uint32_t>(index + 1);
        toolbar->business_no = client.client_no;
        toolbar->liable_for_ct = 1;
        // A fatal assertion leaves only this function, not the test that called it. Callers
        // therefore wrap Load() and LoadSecond() in ASSERT_NO_FATAL_FAILURE, or they would go on
        // with no period loaded.
        ASSERT_TRUE(ctax::ComputeClientPeriod(client.client_no, client.periods[index].second).AllComputed());
    }

    // Runs the bring forward over the loaded period with the script at the keyboard; the transcript's text.
    std::string Run(const std::string& script) {
        // The agent is declared outside the inner block so that its transcript can still be read
        // once the run is over and the agent is no longer the one in charge. Inside the block,
        // `run` is destroyed before `scoped`, so the script still answers while the run is being
        // taken down.
        ua::ScriptAgent agent = ua::ScriptAgent::FromText(script, "bf.key");
        {
            ua::ScopedAgent scoped(agent);
            BringForward run;
            run.BringForwardAll();
        }
        return agent.transcript().Text();
    }

    static double Field(const PERIOD_DATA& d, double PERIOD_DATA::*member) { return d.*member; }
    // Reads the pools record of CTAP 1. The struct starts at zero and a failed read is an EXPECT,
    // so the caller carries on with zeros after the failure has been reported.
    PERIOD_DATA PeriodRecord(std::int32_t period) {
        PERIOD_DATA d{};
        EXPECT_EQ(bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(period), 1, &d), 0);
        return d;
    }
    // Writes chosen fields of `d` to CTAP 1 of the previous period. `ids` are the field numbers to
    // write, so a value set in `d` whose number is not listed does not reach the record.
    void StorePrevious(PERIOD_DATA d, const std::vector<std::uint32_t>& ids) {
        std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(d, ids);
        ASSERT_TRUE(bringforward::StorePeriodPoolsFields(previous_, 1, rows.data()));
    }
    void LoadSecond() {
        ASSERT_NO_FATAL_FAILURE(Load(1));
        // The session's period_id is the period being worked on, and its period_no is used here as
        // the identifier of the period before it. Reading them after Load() spares the tests from
        // assuming particular identifiers.
        current_ = static_cast<std::int32_t>(g_CTaxCurrency.period_id);
        previous_ = static_cast<std::int32_t>(g_CTaxCurrency.period_no);
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    // Kept signed because the page record and lock calls take them so; the posting and pools calls
    // need the casts to unsigned seen in the tests.
    std::int32_t current_ = 0;
    std::int32_t previous_ = 0;
};

// Computes the period through the command and returns the figures of its CTAPs. The computation is
// made anew at each call, so calls before and after a run show what the run changed. A failed
// command is reported first, and parsing its output may then throw, which also fails the test.
json Ctaps(const fs::path& dir, const std::string& end) {
    const Result r = Ctax("compute " + Q(dir) + " --client SMALL04 --period " + end + " --json");
    EXPECT_EQ(r.code, 0) << r.err;
    return json::parse(r.out)["ctaps"];
}

TEST_F(BringForwardRunTest, ThroughCtaxTheTradingLossesAreBroughtForwardAndReported) {
    // The starting point: with the keyed losses removed the second period has none, so the 15,000
    // at the end can be put down to the run.
    EXPECT_DOUBLE_EQ(Ctaps(dir_, "2022-12-31")[0]["trading_losses_bf"].get<double>(), 0);
    const fs::path script = Write("bf.key", kRunScript);
    const fs::path out = dir_ / "out";
    // The transcript lies beside the data folder and not inside it, so it is added to written_ by
    // hand.
    const fs::path transcript = dir_.string() + "_t.txt";
    written_.push_back(transcript);
    const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script) +
                          " --transcript " + Q(transcript) + " --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string t = Slurp(transcript);
    // The progress lines in the run's order.
    const char* order[] = {"Bank details | Nothing to bring forward", "UK business size | Brought forward",
                           "Company information", "Pools |", "Posting data |",
                           "Miscellaneous losses | Nothing to bring forward",
                           "Chargeable losses | Nothing to bring forward", "Trading losses | Brought forward",
                           "Trading period details | Brought forward", "Tax avoidance | Nothing to bring forward",
                           "Notes | Nothing to bring forward",
                           // The whole-company Northern Ireland record the pages keep for each CTAP goes forward.
                           "Northern Ireland | Brought forward"};
    std::size_t at = 0;
    for (const char* line : order) {
        const std::size_t found = t.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " (in order) in\n" << t;
        at = found;
    }
    // A period of 2022 speaks of its own law: no Schedule, no ACT, nothing a person must look up.
    for (const char* gone : {"Schedule A", "Schedule D", "Surplus ACT |"}) EXPECT_FALSE(Has(t, gone)) << gone << "\n" << t;
    // The script's Print wrote this report, and --out decided the folder. The text form is read
    // because its words can be searched.
    const std::string report = Slurp(ReportFile(out, "SMALL04-BringForward", ".txt"));
    EXPECT_TRUE(Has(report, "Trading losses brought forward")) << report;
    EXPECT_TRUE(Has(report, "15,000")) << report;
    // The size and type in words, the name on the return by what it is: no code and nothing invalid.
    for (const char* gone : {"Schedule", "Invalid", "Surplus ACT"}) EXPECT_FALSE(Has(report, gone)) << gone << "\n" << report;
    // The name type is checked on its own line, from the label to the line end, because the digits
    // looked for could properly appear elsewhere in the report, in a date or an amount.
    const std::size_t name = report.find("Name type");
    ASSERT_NE(name, std::string::npos) << report;
    const std::string nameLine = report.substr(name, report.find('\n', name) - name);
    EXPECT_TRUE(Has(nameLine, "Company name")) << nameLine;
    EXPECT_FALSE(Has(nameLine, "29")) << nameLine;
    EXPECT_TRUE(Has(report, "Company Size")) << report;
    // Computing the period again shows that the loss was stored and is used by the computation,
    // not just printed: 0 before the run, 15,000 after it.
    EXPECT_DOUBLE_EQ(Ctaps(dir_, "2022-12-31")[0]["trading_losses_bf"].get<double>(), 15000);

    // The heading names the company by its full name, the name as registered.
    EXPECT_TRUE(Has(report, "Smallwood Crafts Limited")) << report;

    // Printed from the report list, outside a run, the report has nothing of its own to print: no file is written,
    // the person is told how to have it, and the command fails.
    const Result listed = Ctax("report " + Q(dir_) + " --client SMALL04 --row 13 --out " + Q(dir_ / "out2"));
    EXPECT_NE(listed.code, 0) << listed.out;
    EXPECT_TRUE(Has(listed.err, "Edit > Bring Forward")) << listed.err;
    EXPECT_TRUE(Has(listed.err, "Print")) << listed.err;
    EXPECT_FALSE(fs::exists(ReportFile(dir_ / "out2", "SMALL04-BringForward", ".txt")));
    EXPECT_FALSE(fs::exists(ReportFile(dir_ / "out2", "SMALL04-BringForward", ".pdf")));
}

// The first period has nothing before it. The run must stop at the message, before the progress
// form opens, and leave both the figures and the done mark untouched.
TEST_F(BringForwardRunTest, ThroughCtaxAPeriodWithoutAPreviousOneShowsMessage541AndWritesNothing) {
    const fs::path script = Write("bf.key", kRunScript);
    const fs::path transcript = dir_.string() + "_t.txt";
    written_.push_back(transcript);
    // Taken before the run so that the whole set of CTAP figures can be compared afterwards, not
    // just the losses.
    const auto before = Ctaps(dir_, "2021-12-31");
    const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2021-12-31 --script " + Q(script) +
                          " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    EXPECT_TRUE(Has(t, "There is no previous period to bring figures forward from.")) << t;
    EXPECT_FALSE(Has(t, "form \"Progress\"")) << t;
    EXPECT_EQ(Ctaps(dir_, "2021-12-31"), before);
    // The done mark is looked up by the period's identifier, which is known here once the period
    // has been loaded into this process.
    ASSERT_NO_FATAL_FAILURE(Load(0));
    EXPECT_FALSE(IsBringForwardDone(static_cast<std::int32_t>(g_CTaxCurrency.period_id)));
}

// Three ways a run can end before any item is brought forward, tried one after another on the same
// loaded period. None may mark the period, which is also why no script here has to answer the
// re-run question.
TEST_F(BringForwardRunTest, ARunRefusedItsWriteAccessOrItsLockLeavesThePeriodUnmarked) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    {
        // Access is withdrawn for the length of the run and given back before the checks, so the
        // blocks that follow meet only their own obstacle.
        bustax::WithdrawWriteAccess(true);
        const std::string t = Run("answer Yes\npush Close\n");
        bustax::WithdrawWriteAccess(false);
        EXPECT_TRUE(Has(t, "You do not have write access to the database")) << t;
        EXPECT_TRUE(Has(t, "box \"Error\": Cannot proceed")) << t;
        EXPECT_FALSE(Has(t, "Bank details")) << t;
        EXPECT_FALSE(IsBringForwardDone(current_));
    }
    {
        // Another holder has the period's lock (the loaded session lets its own go first).
        static_cast<void>(CLogicalLock::ReleaseLock(0, CLogicalLock::kPeriodLock, &current_, 4));
        // The path is built from the same lock kind and period key the run uses, so the file
        // locked below is the one the run will try to take.
        const std::string path = CLogicalLock::LockFilePath(CLogicalLock::kPeriodLock, &current_, 4);
        // Opening with O_CREAT makes the file but not its folders, and the folder need not exist
        // yet.
        fs::create_directories(fs::path(path).parent_path());
        const int held = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        ASSERT_GE(held, 0);
        // flock belongs to the open file, not to the process, so this separate open() counts as
        // another holder although it is in the same process. LOCK_NB makes the test fail at once,
        // instead of hanging, if the session's own lock had not been let go above.
        ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        const std::string t = Run("answer Yes\npush Close\n");
        ::close(held);
        EXPECT_TRUE(Has(t, "box \"Period error\": Period in use for this client")) << t;
        EXPECT_FALSE(Has(t, "Bank details")) << t;
        EXPECT_FALSE(IsBringForwardDone(current_));
    }
    {
        // Answered No to the automatic bring forward: nothing at all.
        const std::string t = Run("answer No\n");
        EXPECT_FALSE(Has(t, "form \"Progress\"")) << t;
        EXPECT_FALSE(IsBringForwardDone(current_));
    }
}

// A finished run marks the period. From then on a confirmation comes before the usual question, so
// a first run needs one Yes and a later one needs two.
TEST_F(BringForwardRunTest, ASecondRunAsksFirstAndNoEndsItSilently) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    const std::string first = Run("answer Yes\npush Close\n");
    EXPECT_TRUE(Has(first, "Trading period details | Brought forward")) << first;
    EXPECT_TRUE(IsBringForwardDone(current_));
    EXPECT_FALSE(MarkBringForwardDone(current_));  // marked already
    // This No goes to the re-run question, the first one asked now. The missing "Automatic Bring
    // Forward" text below shows that the usual question was never reached.
    const std::string refused = Run("answer No\n");
    EXPECT_TRUE(Has(refused, "box \"Re-Run Bring Forward\": Are you sure you want to re-run the Bring Forward option?"))
        << refused;
    EXPECT_FALSE(Has(refused, "Automatic Bring Forward")) << refused;
    EXPECT_FALSE(Has(refused, "form \"Progress\"")) << refused;
    const std::string again = Run("answer Yes\nanswer Yes\npush Close\n");
    EXPECT_TRUE(Has(again, "Trading period details | Brought forward")) << again;
}

// Works through how the carried forward fields of the previous period turn into the brought
// forward fields of the new one, and checks that the previous period keeps its own.
TEST_F(BringForwardRunTest, TheTradingLossesCarriedForwardBecomeThoseBroughtForward) {
    // The first five figures go into the previous period's record: fields 51, 263, 264, 265 and
    // 43. The next four are expected in the new one: fields 50, 262, 261 and 42.
    struct Case {
        const char* name;
        double f51, f263, f264;
        std::int32_t override_flag;
        double f43;
        double f50, f262, f261, f42;
        const char* chargeable;
    };
    // Field 51 becomes 50, 263 becomes 261 and 43 becomes 42. Field 262 is 51 less 263 and never
    // below zero: 1,000 less 400 gives 600, and 1,000 less 1,500 gives 0. With the override flag,
    // field 264 is taken instead, giving 250. The chargeable losses line says "Brought forward"
    // only in the case where field 43 holds an amount, 321.
    const Case cases[] = {
        {"no override", 1000, 400, 0, 0, 0, 1000, 600, 400, 0, "Chargeable losses | Nothing to bring forward"},
        {"override", 1000, 400, 250, 1, 0, 1000, 250, 400, 0, "Chargeable losses | Nothing to bring forward"},
        {"263 above 51", 1000, 1500, 0, 0, 0, 1000, 0, 1500, 0, "Chargeable losses | Nothing to bring forward"},
        {"chargeable losses", 500.5, 0, 0, 0, 321, 500.5, 500.5, 0, 321, "Chargeable losses | Brought forward"},
    };
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    for (const Case& k : cases) {
        PERIOD_DATA d{};
        d.field_51 = k.f51;
        d.field_263 = k.f263;
        d.field_264 = k.f264;
        d.field_265 = k.override_flag;
        d.field_43 = k.f43;
        // All five fields are written for every case, zeros included. Left out, the 250 and the
        // flag of the override case would still be in the record when the next case is run.
        ASSERT_NO_FATAL_FAILURE(StorePrevious(d, {51, 263, 264, 265, 43}));
        // From the second case on the period is already marked, so the first Yes answers the
        // re-run question and the second the usual one. In the first case the period is not yet
        // marked.
        const std::string t = Run("answer Yes\nanswer Yes\npush Close\n");
        EXPECT_TRUE(Has(t, k.chargeable)) << k.name << "\n" << t;
        const PERIOD_DATA n = PeriodRecord(current_);
        EXPECT_DOUBLE_EQ(n.field_50, k.f50) << k.name;
        EXPECT_DOUBLE_EQ(n.field_262, k.f262) << k.name;
        EXPECT_DOUBLE_EQ(n.field_261, k.f261) << k.name;
        EXPECT_DOUBLE_EQ(n.field_42, k.f42) << k.name;
        // These are the new period's own carried forward fields. They start at zero; copying them
        // as they stood would count the same losses both as brought forward and as carried
        // forward.
        EXPECT_DOUBLE_EQ(n.field_51, 0) << k.name;
        EXPECT_DOUBLE_EQ(n.field_263, 0) << k.name;
        EXPECT_DOUBLE_EQ(n.field_264, 0) << k.name;
        EXPECT_EQ(n.field_229, 1) << k.name;
        // The previous period is left as it was.
        EXPECT_DOUBLE_EQ(PeriodRecord(previous_).field_51, k.f51) << k.name;
    }
}

// Covers four kinds of page record with different rules: bank details are created in the new
// period, company information is merged into an existing record, Northern Ireland is left alone
// where the new period has its own, and tax avoidance rows are replaced as a set.
TEST_F(BringForwardRunTest, StandingPageRecordsAreCarriedIntoTheNewPeriod) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    // Bank details in the previous period; a company information record in both, the new one with its own tax
    // reference; a Northern Ireland record of sequence 2 in the new period.
    std::int32_t account = 0, field2003 = 0;
    double under = 0;
    std::int16_t small = 0;
    // A field table ties field numbers to these local variables. The same table therefore stores
    // whatever the variables hold at the time and, when read back, fills them, so the variables
    // are set before each store and checked after each read.
    const FieldTable bank{Number(2003, &field2003, 4), Number(2004, &account, 4), Number(2005, &under, 8),
                          Number(2006, &small, 2)};
    account = 42;
    field2003 = 9;
    under = 15.5;
    small = 1;
    ASSERT_TRUE(IsStored(StorePageRecordOfPeriod(previous_, 72, 6, 0, bank, bank, false, "test")));
    std::int16_t nameType = 0;
    std::int32_t close = 0, type = 0;
    char reference[6] = {};
    const FieldTable company{Number(200, &nameType, 2), Text(203, reference, 6), Number(205, &close, 4),
                             Number(206, &type, 4)};
    nameType = 28;
    close = 1;
    type = 3;
    std::strcpy(reference, "PREV1");
    ASSERT_TRUE(IsStored(StorePageRecordOfPeriod(previous_, 5, 6, 0, company, company, false, "test")));
    // Each value differs from the one stored for the previous period, so the checks after the run
    // can tell for every field which period's value was kept.
    nameType = 27;
    close = 0;
    type = 0;
    std::strcpy(reference, "NEW22");
    ASSERT_TRUE(IsStored(StorePageRecordOfPeriod(current_, 5, 6, 0, company, company, false, "test")));
    std::int32_t ni = 0;
    double niAmount = 0;
    const FieldTable northernIreland{Number(13540, &ni, 4), Number(13541, &niAmount, 8)};
    ni = 1;
    niAmount = 100;
    ASSERT_TRUE(IsStored(StorePageRecordOfPeriod(previous_, 255, 6, 0, northernIreland, northernIreland, false, "test")));
    ni = 7;
    niAmount = 700;
    ASSERT_TRUE(IsStored(StorePageRecordOfPeriod(current_, 255, 6, 2, northernIreland, northernIreland, false, "test")));
    // Two tax avoidance schemes.
    char scheme[20] = {};
    std::int32_t year = 0;
    const FieldTable avoidance{Text(1950, scheme, 20), Number(1951, &year, 4)};
    std::strcpy(scheme, "11111111");
    year = 101;
    ASSERT_TRUE(InsertPageRowOfPeriod(previous_, 236, 6, 1, avoidance, "test"));
    std::strcpy(scheme, "22222222");
    ASSERT_TRUE(InsertPageRowOfPeriod(previous_, 236, 6, 2, avoidance, "test"));

    const std::string t = Run("answer Yes\nanswer Yes\npush Close\n");
    EXPECT_TRUE(Has(t, "Bank details | Brought forward")) << t;
    EXPECT_TRUE(Has(t, "Tax avoidance | Brought forward")) << t;
    EXPECT_FALSE(Has(t, "Northern Ireland | Brought forward")) << t;  // its only CTAP has a record of sequence 2

    // The variables still hold the 42 and 15.5 that were stored, so they are cleared first.
    // Without this the checks would pass even if the read filled nothing.
    clear_fac(bank);
    ASSERT_EQ(ReadPageRecordOfPeriod(current_, 72, 6, 0, bank, "test"), 0);
    EXPECT_EQ(account, 42);
    EXPECT_DOUBLE_EQ(under, 15.5);
    EXPECT_EQ(small, 1);
    EXPECT_EQ(field2003, 0);  // cleared in a new record
    // Before this read the variables hold 27, 0 and 0, as last stored for the new period, so 28, 1
    // and 3 can only have come from the record the run changed.
    ASSERT_EQ(ReadPageRecordOfPeriod(current_, 5, 6, 0, company, "test"), 0);
    EXPECT_EQ(nameType, 28);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(type, 3);
    EXPECT_STREQ(reference, "NEW22");  // the tax reference stays
    ASSERT_EQ(ReadPageRecordOfPeriod(current_, 255, 6, 2, northernIreland, "test"), 0);
    EXPECT_EQ(ni, 7);
    // The CTAP's whole-company record is the one its pages keep, not the previous period's.
    ni = -1;
    niAmount = -1;
    // The record may or may not exist. If it does, it must hold zeros, not the previous period's 1
    // and 100.
    if (ReadPageRecordOfPeriod(current_, 255, 6, 0, northernIreland, "test") == 0) {
        EXPECT_EQ(ni, 0);
        EXPECT_DOUBLE_EQ(niAmount, 0);
    }

    // Lists the new period's schemes with their sequence numbers. The walk fills the shared
    // `scheme` buffer for each row, so the text is copied before the next row overwrites it;
    // returning true keeps the walk going.
    auto schemes = [&] {
        std::vector<std::pair<std::uint32_t, std::string>> rows;
        EXPECT_TRUE(ForEachPageRowOfPeriod(current_, 236, 0, avoidance, [&](const PageKeyParts& k) {
            rows.emplace_back(k.sequence, scheme);
            return true;
        }, "test"));
        return rows;
    };
    const auto first = schemes();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].second, "11111111");
    EXPECT_EQ(first[1].second, "22222222");
    // Run again: the rows are made anew with new sequence numbers, never doubled.
    const std::string again = Run("answer Yes\nanswer Yes\npush Close\n");
    const auto second = schemes();
    ASSERT_EQ(second.size(), 2u) << again;
    // The first row of the second run is numbered above the last row of the first, which shows the
    // old rows were removed and new ones added rather than the old ones being updated.
    EXPECT_GT(second[0].first, first[1].first);
}

// With these record types emptied in the previous period, a run must still go through to the end
// and say for each item that there was nothing, instead of failing or leaving the line out.
TEST_F(BringForwardRunTest, APreviousPeriodWithoutRecordsBringsNothingForward) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    for (std::uint16_t type : {5, 10, 15})
        ASSERT_TRUE(DeletePageRowsOfPeriod(static_cast<std::uint32_t>(previous_), type, "test"));
    const std::string t = Run("answer Yes\npush Close\n");
    for (const char* line : {"Bank details | Nothing to bring forward", "EC business size | Nothing to bring forward",
                             "Company information | Nothing to bring forward", "Declaration | Nothing to bring forward",
                             "Charity repayment reference | Nothing to bring forward",
                             "Tonnage tax profit | Nothing to bring forward", "Notes | Nothing to bring forward"})
        EXPECT_TRUE(Has(t, line)) << line << "\n" << t;
    // These items are the exception: with nothing to carry they get no line at all, so their very
    // names must be missing from the transcript.
    for (const char* absent : {"Structures and Buildings Allowance", "Standing CT600E data", "Standing CT600F data",
                               "Summary information"})
        EXPECT_FALSE(Has(t, absent)) << absent << "\n" << t;
}

// Notes are text a person wrote, so the run asks about them separately. No must leave the new
// period's notes as they are; Yes replaces the whole set, not just the note with the same sequence
// number.
TEST_F(BringForwardRunTest, LastYearsNoteIsCopiedOnlyWhenTheAnswerIsYes) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    // The notes file: {kind 2, 1, period, sequence} and the text after the key.
    auto writeNote = [](std::int32_t period, std::uint16_t sequence, const char* text) {
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(_btopen(&fcb, 0, 0, 16010, 10, GetDBPath(), "dvar1205.kql", owner, kBtModeNormal, "test", __LINE__, 1),
                  kBsOk);
        // Clearing the whole record keeps anything left in the buffer from being stored behind the
        // text.
        std::memset(fcb->rec, 0, fcb->record_length);
        le::Put<std::uint16_t>(fcb->rec, 0, 2);
        le::Put<std::uint16_t>(fcb->rec, 2, 1);
        le::Put<std::uint32_t>(fcb->rec, 4, static_cast<std::uint32_t>(period));
        le::Put<std::uint16_t>(fcb->rec, 8, sequence);
        std::strcpy(fcb->rec + 10, text);
        ASSERT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
        static_cast<void>(_btclose(&fcb, "test", __LINE__, 0));
    };
    // Gives the text of one note, or an empty string when it is not there. A file that cannot be
    // opened also gives an empty string, so the non-empty checks are what prove that reading
    // works.
    auto noteOf = [](std::int32_t period, std::uint16_t sequence) {
        KQ_FCB* fcb = nullptr;
        std::string text;
        if (_btopen(&fcb, 0, 0, 16010, 10, GetDBPath(), "dvar1205.kql", owner, kBtModeReadOnly, "test", __LINE__, 0) != kBsOk)
            return text;
        // A lookup goes by the key buffer, not the record buffer, so the key is built here; on a
        // match the record buffer holds the note.
        std::memset(fcb->key, 0, fcb->key_length);
        le::Put<std::uint16_t>(fcb->key, 0, 2);
        le::Put<std::uint16_t>(fcb->key, 2, 1);
        le::Put<std::uint32_t>(fcb->key, 4, static_cast<std::uint32_t>(period));
        le::Put<std::uint16_t>(fcb->key, 8, sequence);
        if (_bt(kBtGetEqual, fcb, 0, "test", __LINE__, 0) == kBsOk) text = fcb->rec + 10;
        static_cast<void>(_btclose(&fcb, "test", __LINE__, 0));
        return text;
    };
    ASSERT_NO_FATAL_FAILURE(writeNote(previous_, 1, "Last year's note"));
    ASSERT_NO_FATAL_FAILURE(writeNote(current_, 1, "This year's note"));
    ASSERT_NO_FATAL_FAILURE(writeNote(current_, 3, "A later CTAP's note"));

    // The second answer goes to the question about the notes, as this is the first run and no
    // re-run question comes before it.
    const std::string refused = Run("answer Yes\nanswer No\npush Close\n");
    EXPECT_TRUE(Has(refused, "Notes | Nothing brought forward")) << refused;
    EXPECT_EQ(noteOf(current_, 1), "This year's note");
    EXPECT_EQ(noteOf(current_, 3), "A later CTAP's note");

    // Now there are three questions: whether to run again, whether to bring forward, and whether
    // to take last year's notes.
    const std::string taken = Run("answer Yes\nanswer Yes\nanswer Yes\npush Close\n");
    EXPECT_TRUE(Has(taken, "Notes | Brought forward")) << taken;
    EXPECT_EQ(noteOf(current_, 1), "Last year's note");
    EXPECT_EQ(noteOf(current_, 3), "");  // the new period's other notes give way to the copy
    EXPECT_EQ(noteOf(previous_, 1), "Last year's note");
}

// Fields 13 and 14 hold the counts for the first and second financial year a period touches. A
// count belongs to a financial year, so copying field 13 to field 13 would bring in the year
// before.
TEST_F(BringForwardRunTest, AssociatedCompaniesOfAPreviousPeriodStraddlingAFinancialYearMoveUpAYear) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    // The previous period runs from 1 January to 31 December 2021, across 1 April: its second year's companies are
    // the new period's first year's.
    std::int32_t code = CTAPDataCheck().FindLastCTAPWithPoolRecord(static_cast<std::uint32_t>(previous_));
    if (code == 0) code = 1;
    PERIOD_DATA d{};
    d.field_13 = 1;
    d.field_14 = 3;
    std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(d, {13, 14});
    ASSERT_TRUE(bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(previous_),
                                                     static_cast<std::uint16_t>(code), rows.data()));
    const std::string t = Run("answer Yes\npush Close\n");
    EXPECT_TRUE(Has(t, "51% group companies | Brought forward")) << t;
    const PERIOD_DATA n = PeriodRecord(current_);
    // The previous period's 1 and 3 become 3 and 0: the second year's count moves to first place,
    // and the year after it has no figure yet.
    EXPECT_EQ(n.field_13, 3);
    EXPECT_EQ(n.field_14, 0);
    EXPECT_EQ(n.field_18, 0) << "a period of the one count leaves the new one so too";
}

// Field 18 says that the 51% group companies are counted apart, in field 17. It has to come
// forward together with the count, or a count of none could not be told from one that was never
// kept apart.
TEST_F(BringForwardRunTest, The51PercentGroupCompaniesKeptApartComeForwardApart) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    std::int32_t code = CTAPDataCheck().FindLastCTAPWithPoolRecord(static_cast<std::uint32_t>(previous_));
    if (code == 0) code = 1;
    PERIOD_DATA d{};
    d.field_13 = 1;
    d.field_14 = 1;
    d.field_17 = 0;  // kept apart at none: the associated company is not one of them
    d.field_18 = 1;
    std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(d, {13, 14, 17, 18});
    ASSERT_TRUE(bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(previous_),
                                                     static_cast<std::uint16_t>(code), rows.data()));
    Run("answer Yes\npush Close\n");
    PERIOD_DATA n = PeriodRecord(current_);
    EXPECT_EQ(n.field_13, 1);
    EXPECT_EQ(n.field_17, 0);
    EXPECT_EQ(n.field_18, 1);

    // The same record with a count other than none: field 17 goes from 0 to 2 and the new period
    // must follow, so the 0 checked above was not just a field left empty.
    d.field_17 = 2;
    rows = bringforward::PeriodRecordRows(d, {13, 14, 17, 18});
    ASSERT_TRUE(bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(previous_),
                                                     static_cast<std::uint16_t>(code), rows.data()));
    Run("answer Yes\npush Close\n");
    n = PeriodRecord(current_);
    EXPECT_EQ(n.field_17, 2);
    EXPECT_EQ(n.field_18, 1);
}


// Items that other parts of the program store are each given a carried forward figure in the
// previous period, and the run is then made twice. Both runs must leave the same figures, so
// amounts must be set and not added to, and rows must not pile up.
TEST_F(BringForwardRunTest, TheHandedOffItemsComeIntoTheNewPeriodOnceHoweverOftenTheRunIsMade) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    const PMCO_INT_REF client = g_CTaxCurrency.client_ref;
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    const auto previous = static_cast<std::uint32_t>(previous_);
    const auto current = static_cast<std::uint32_t>(current_);
    // The previous period's above-the-line credit and notional tax carried forward.
    AboveTheLineReportFigures credit{};
    credit.ExpenditureCreditCarriedForward = 1200;
    credit.NotionalTaxCfwd = 300;
    // The credit goes into the report figures, the last argument; the working figures before it
    // are left empty, as the run is expected to take the carried forward amounts from the report.
    ASSERT_TRUE(CAboveTheLine::Store(client, previous, 1, AboveTheLineFigures{}, credit));
    // Its losses on non-trading intangible fixed assets carried forward, 1,000 of them from before April 2017.
    double cf = 2500, cfPre = 1000, cfPost = 1500;
    const FieldTable intangibles{Number(6935, &cf, 8), Number(6948, &cfPre, 8), Number(6949, &cfPost, 8)};
    ASSERT_TRUE(IsStored(StorePageRecordOfPeriod(previous_, kNonTradingFixedAssetsRecordType, 6, 0, intangibles,
                                                 intangibles, false, "test")));
    // A workshop still held (97,000 written down) and one disposed of; industrial buildings written down to 800.
    StructuresAndBuildingsDetailsWrapper workshop;
    workshop.description = "Workshop";
    workshop.date_of_acquisition = 44300;
    workshop.qualifying_expenditure = 100000;
    workshop.writing_down_allowance = 3000;
    workshop.wdv_carried_forward = 97000;
    // A copy that keeps the 97,000 still to be written down and differs only in its name and its
    // date of disposal, so it is the disposal and not an empty balance that has to keep it out of
    // the new period.
    StructuresAndBuildingsDetailsWrapper sold = workshop;
    sold.description = "Kiosk";
    sold.date_of_disposal = 44500;
    ASSERT_TRUE(btba010_store_structures(clientNo, previous, 1, {workshop, sold}));
    BuildingsAllowanceFigures buildings;
    buildings.industrial_wdv_carried_forward = 800;
    ASSERT_TRUE(btba010_store_figures(clientNo, previous, 1, buildings));
    // A ledger account the previous period analysed as disallowed trading expenses.
    KQ_FCB* postings = FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
    ASSERT_NE(postings, nullptr);
    // Postings are filed under an entry number, not the period's identifier, so the period is
    // first turned into its entry. 0 would mean it has none, and the posting below would belong to
    // no period.
    const std::uint32_t previousEntry = ChoosePostingFileEntry(previous);
    ASSERT_NE(previousEntry, 0u);
    POSTING total{};
    total.kind = 5;
    total.entry = previousEntry;
    total.posting_type = 3;
    total.number = 3300;
    std::strcpy(total.description, "Entertaining");
    ASSERT_EQ(WriteBusinessTaxPosting(postings, total), 0);
    // Emptied so that the number of recorded calls equals the number of runs made in this test: 1
    // after the first and 2 after the second.
    ClearCGTDevuBroughtForwardCalls();

    for (int run = 1; run <= 2; ++run) {
        const std::string t = Run(run == 1 ? "answer Yes\npush Close\n" : "answer Yes\nanswer Yes\npush Close\n");
        for (const char* line : {"Above the Line | Brought forward", "Non-Trading intangible fixed assets | Brought forward",
                                 "Structures and Buildings Allowance | Brought forward", "Posting data | Brought forward"})
            EXPECT_TRUE(Has(t, line)) << "run " << run << ": " << line << "\n" << t;
        // Fetched again in each round and populated from the store, so the figures checked are
        // those the latest run left behind.
        const counted_ptr<CAboveTheLine> atl = busobjects::GetAboveTheLine(client, current, 1, 0);
        static_cast<void>(atl->EnsurePopulated(true));
        EXPECT_DOUBLE_EQ(atl->GetBfwdExpenditureCredit(), 1200) << run;
        EXPECT_DOUBLE_EQ(atl->GetNotionalTaxBfwd(), 300) << run;
        // This reader is given a CTAP but no period, so the check relies on the second period
        // still being the one loaded.
        NonTradingFixedAssetsDataAccess now(CTAPNo_1);
        EXPECT_EQ(now.Read(), 0) << run;
        EXPECT_DOUBLE_EQ(now.loss_bf, 2500) << run;
        EXPECT_DOUBLE_EQ(now.loss_bf_pre, 1000) << run;
        EXPECT_DOUBLE_EQ(now.loss_bf_post, 1500) << run;
        StructuresAndBuildingsAllowanceWrapper sba(clientNo, current, false, 0, 0);
        sba.SetSelectedCtapNo(1);
        std::vector<StructuresAndBuildingsDetailsWrapper> list;
        sba.GetStructuresAndBuildingsList(list);
        ASSERT_EQ(list.size(), 1u) << run;  // the workshop once, the kiosk sold
        EXPECT_EQ(list[0].description, "Workshop");
        EXPECT_DOUBLE_EQ(list[0].wdv_brought_forward, 97000) << run;
        BuildingsAllowanceFigures first;
        EXPECT_TRUE(btba010_read_figures(clientNo, current, 1, &first));
        EXPECT_DOUBLE_EQ(first.industrial_wdv_brought_forward, 800) << run;
        int totals = 0;
        // Counts the rows for account 3300 among the new period's postings of type 3 and kind 5.
        // Finding one after both rounds shows that the second run did not add the account again.
        EXPECT_EQ(ForEachBusinessTaxPosting(FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code),
                                            g_CTaxCurrency.bt_posting_entry, 3, 5,
                                            [&](const POSTING& p) {
                                                totals += p.number == 3300 ? 1 : 0;
                                                return true;
                                            }),
                  0);
        EXPECT_EQ(totals, 1) << run;
        // Capital gains: the new period's single CTAP from the previous period's last, once a run.
        ASSERT_EQ(CGTDevuBroughtForwardCalls().size(), static_cast<std::size_t>(run));
        const CGTDevuBroughtForward& call = CGTDevuBroughtForwardCalls().back();
        EXPECT_EQ(call.from_period, previous_);
        EXPECT_EQ(call.to_period, current_);
        EXPECT_EQ(call.client_no, clientNo);
    }
}


// Stores the records in this process, then lets the command make the run and print, because it is
// the printed report that is checked here.
TEST_F(BringForwardRunTest, TheReportListsThePostingsUnderTheirTypesTheStructuresAndTheTaxYearAsADate) {
    ASSERT_NO_FATAL_FAILURE(LoadSecond());
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    KQ_FCB* postings = FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
    ASSERT_NE(postings, nullptr);
    const std::uint32_t previousEntry = ChoosePostingFileEntry(static_cast<std::uint32_t>(previous_));
    ASSERT_NE(previousEntry, 0u);
    // Two ledger accounts analysed (they come forward) and a keyed posting of the period (it cannot).
    POSTING total{};
    total.kind = 5;
    total.entry = previousEntry;
    total.posting_type = 3;
    total.number = 3300;
    std::strcpy(total.description, "Entertaining");
    ASSERT_EQ(WriteBusinessTaxPosting(postings, total), 0);
    // The struct is used again with its kind and entry unchanged, so this is another analysed
    // account, now under a different posting type and so under a different heading.
    total.posting_type = 1;
    total.number = 4000;
    std::strcpy(total.description, "Bank interest");
    ASSERT_EQ(WriteBusinessTaxPosting(postings, total), 0);
    POSTING keyed{};
    // Kind 3 marks a posting keyed by hand, unlike the ledger totals of kind 5. The report has to
    // list it with its amount under the heading for postings that cannot be brought forward.
    keyed.kind = 3;
    keyed.entry = previousEntry;
    keyed.posting_type = 16;
    keyed.number = 1;
    keyed.amount = 250;
    std::strcpy(keyed.description, "Gift aid adjustment");
    ASSERT_EQ(WriteBusinessTaxPosting(postings, keyed), 0);
    StructuresAndBuildingsDetailsWrapper workshop;
    workshop.description = "Workshop";
    workshop.qualifying_expenditure = 100000;
    workshop.wdv_carried_forward = 97000;
    ASSERT_TRUE(btba010_store_structures(clientNo, static_cast<std::uint32_t>(previous_), 1, {workshop}));
    char scheme[20] = "12345678";
    // The tax year field holds a period's identifier. The report must turn it into that period's
    // end date, which is why 31/12/2021 is looked for below.
    std::int32_t year = previous_;
    const FieldTable avoidance{Text(1950, scheme, 20), Number(1951, &year, 4)};
    ASSERT_TRUE(InsertPageRowOfPeriod(previous_, 236, 6, 1, avoidance, "test"));
    // A loaded session holds the period's lock, which would turn the command below away, so it is
    // ended first. TearDown ends the session once more.
    ctax::EndSession();

    const fs::path script = Write("bf.key", kRunScript);
    const fs::path out = dir_ / "out";
    const fs::path transcript = dir_.string() + "_t.txt";
    written_.push_back(transcript);
    const Result r = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script) +
                          " --transcript " + Q(transcript) + " --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string report = Slurp(ReportFile(out, "SMALL04-BringForward", ".txt"));
    std::size_t at = 0;
    for (const char* text : {"Structures and Buildings Allowance Brought Forward", "Workshop", "97,000", "Tax Avoidance",
                             "Scheme reference No.", "12345678", "Tax Year", "31/12/2021", "Postings",
                             "Trading Expenses Disallowed", "3300 Entertaining", "Miscellaneous Income",
                             "4000 Bank interest", "Following Posting Data cannot be Brought Forward",
                             "Trading Expenses Allowable", "Gift aid adjustment", "250"}) {
        // Searching on from the last match checks the layout as well as the words: a posting
        // type's heading must come before its accounts, and the keyed posting must come after the
        // heading that says it cannot be brought forward.
        const std::size_t found = report.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << " (in order) in\n" << report;
        at = found;
    }
}

}  // namespace
