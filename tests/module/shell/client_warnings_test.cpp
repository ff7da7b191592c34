// The client warnings that read the postings, the trades and the data flags, their forms and handlers, and the
// warnings shown before a printed computation or return, on clients imported the way the host imports them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Practice.h"
#include "records/client/PostingMasterCTAX.h"
#include "base/datafolder.h"
#include "busobjects/AIALimitCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustax/paths.h"
#include "bustaxaccounts/PostingsHelper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriver.h"
#include "records/computation/ResultRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "screens/navigation/ClientWarnings.h"
#include "screens/navigation/WarningForms.h"
#include "postings/BusinessTaxPostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/TaxRatesDataAccess.h"
#include "useragent/agents.h"
#include "loaded_client.h"

namespace fs = std::filesystem;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

// Drives the client warnings end to end on a practice written afresh for each test. SetUp writes
// three companies to a temporary data folder, and Load puts one of them on the toolbar and runs
// its computation, which fills the global g_CTaxCurrency. A test then changes the loaded figures
// or the stored records and asks Fires whether one warning is due, or runs a warning's form under
// a scripted agent and reads the transcript. Load has to come before the other helpers, except
// Key, because they work on the client held in g_CTaxCurrency. The toolbar, the cut-off date and
// the data folder are shared by the whole process, so TearDown puts them back.
long Day(const char* iso) {
    long d = 0;
    host::ParseIsoDate(iso, &d);
    return d;
}

// Seconds since 1970 at noon (UTC) of a date.
std::uint32_t NoonOf(const char* iso) {
    // The difference in days times 86400 is the midnight that starts the date, and 12 hours more
    // is its noon. For 1970-01-02 that is 86400 + 43200 = 129600. The result is kept in 32
    // unsigned bits, so dates after 7 February 2106 do not fit.
    return static_cast<std::uint32_t>((Day(iso) - Day("1970-01-01")) * 86400L + 12L * 3600L);
}

class ClientWarningsDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name make the folder unique, so test processes running
        // side by side do not write into each other's data.
        dir_ = fs::temp_directory_path() / ("ctax_warn_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(host::InitDataFolder(dir_.string(), &error)) << error;
        host::Practice practice;
        // Two CTAPs (to 31 December 2021 and to 30 June 2022), with rent received in the property income group.
        host::ClientSpec two;
        two.id = "TWO01";
        two.name = "Two Ctaps Ltd";
        // The third account number and its group tie the tests together: account 4000 is given
        // group 306 here, its total of 12000 is set below, and the posting date tests then expect
        // to find it through GetAccountGroup306.
        two.accounts = {{1000, 0, "Sales", 0}, {4000, 0, "Rent received", 306}};
        host::PeriodSpec p;
        p.start = Day("2021-01-01");
        p.end = Day("2022-06-30");
        p.totals = {{1000, 200000.0}, {4000, 12000.0}};
        two.periods.push_back(p);
        // One CTAP, the same accounts.
        host::ClientSpec one = two;
        one.id = "ONE01";
        one.name = "One Ctap Ltd";
        // The copy of the first client was taken after its period was added, so periods[0] exists
        // here and already carries the totals; only the dates differ. Moving the copy above the
        // push_back would leave an empty vector to index.
        one.periods[0].start = Day("2021-01-01");
        one.periods[0].end = Day("2021-12-31");
        // Eighteen months across the rise of the AIA cap on 1 January 2019: the first CTAP (to 30 June 2019)
        // straddles it, the second does not.
        host::ClientSpec straddling = two;
        straddling.id = "AIA01";
        straddling.name = "Straddling Ltd";
        straddling.periods[0].start = Day("2018-07-01");
        straddling.periods[0].end = Day("2019-12-31");
        practice.clients = {two, one, straddling};
        ASSERT_TRUE(host::WritePractice(practice, &error)) << error;
        // The specifications above set no client numbers, so the written clients are listed again
        // and kept by their visible id. Load and Key look the numbers up here.
        for (const host::ClientSummary& c : host::ListClients()) clients_[c.id] = c;
        // Read before any test can change it; TearDown writes this value back, so a test may move
        // the cut-off freely.
        saved_cutoff_ = CDatesDEvu::PostingDateWarningCutOffDate();
    }

    void TearDown() override {
        CDatesDEvu::SetPostingDateWarningCutOffDate(saved_cutoff_);
        // The loaded client is released while the data folder is still set and on disk; only after
        // that is the folder unset and deleted.
        ctaxtest::ReleaseLoadedClient();
        std::memset(GetToolBar(), 0, sizeof(TBCTRL));
        kq::SetDataFolder("");
        fs::remove_all(dir_);
    }

    // Makes one client the current one, replacing whatever was loaded before. The toolbar is
    // zeroed and filled, the reference and period end go into g_CTaxCurrency, and the driver then
    // computes the client's first period. Changes a test made to the previous client's figures in
    // memory do not carry over, but what it stored in the data folder stays.
    void Load(const std::string& id) {
        ctaxtest::ReleaseLoadedClient();
        const host::ClientSummary& c = clients_.at(id);
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, c.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = 1;
        toolbar->business_no = c.client_no;
        g_CTaxCurrency.client_ref = Key(id);
        // The second value of a period's pair is its last day; the same day is passed to
        // DoComputation below, so the record and the computed period agree.
        g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(c.periods.at(0).second));
        g_CTaxCurrency.external_driver = 1;
        CTaxCompDriver driver;
        ASSERT_TRUE(driver.DoComputation(c.periods.at(0).second, 0, 0));
        // Tests dereference posting_master without a check of their own, so it is checked once
        // here.
        ASSERT_NE(g_CTaxCurrency.posting_master, nullptr);
    }

    // The lookup uses at(), which throws for an id that SetUp did not write instead of making a
    // key with client number 0.
    PMCO_INT_REF Key(const std::string& id) const { return PMCO_INT_REF{kClientKindCompany, clients_.at(id).client_no}; }

    // Stamps the loaded client's business-tax posting entry with a time last used (0: never).
    void StampLastUsed(std::uint32_t seconds) {
        // The entry is found through the chart and posting codes of the loaded client, so a stamp
        // always lands on the client of the last Load. Stamping before a second Load would mark
        // the other client.
        KQ_FCB* fcb = FCBBroker::Get(10, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code);
        ASSERT_NE(fcb, nullptr);
        ASSERT_EQ(WriteBusinessTaxEntry(fcb, g_CTaxCurrency.bt_posting_entry, g_CTaxCurrency.posting_entry_no,
                                        "Corporation tax", seconds),
                  kBsOk);
    }

    // Builds a new check on each call, so it sees changes made since the previous one. Only the
    // given id is asked for, so other warnings that happen to be due cannot change the answer.
    static bool Fires(ClientWarningId id) {
        const CTaxClientWarningsCheck check(&g_CTaxCurrency, g_CTaxCurrency.period_id);
        return !check.GetWarningsForClient({id}).empty();
    }

    // Saves the option under the loaded client and period instead of changing the record in
    // memory; it therefore lasts until it is saved again with the other value.
    static void SuppressPostingDateWarning(bool suppress) {
        CCorpTaxComputationOptionsModel options(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 0);
        options.setSuppressPostingDateWarning(suppress, true);
        ASSERT_TRUE(options.Save());
    }

    // CTAPs are counted from 1 here, while GetCTAPDataForCTAP takes codes: the first CTAP is 1
    // here and 6 there, the second 2 and 7.
    static CDataFlags Flags(std::uint32_t ctap) {
        return CTaxBusinessObjectBroker::GetDataFlags(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap);
    }

    ua::UnattendedAgent agent_;
    // Declared after agent_ so that it is built after the agent and destroyed before it. Tests
    // that need scripted answers put their own agent on top for the length of a scope.
    ua::ScopedAgent scoped_{agent_};
    fs::path dir_;
    std::map<std::string, host::ClientSummary> clients_;
    std::int32_t saved_cutoff_ = 0;
};

// ---- Posting date (14) ----------------------------------------------------------------------------------------

TEST_F(ClientWarningsDataTest, ThePostingDateOfTheEntryIsItsLastUseAsADay) {
    Load("TWO01");
    struct Case {
        const char* name;
        std::uint32_t seconds;
        long expected;
    };
    // Each stamp is cut down to its day. Noon plus 12 * 3600 - 1 = 43199 seconds is 23:59:59 and
    // still the same date. Second 1 already counts as 1 January 1970, whereas 0 means no stamp and
    // gives day 0. The last value needs all 32 bits as an unsigned number: 4294967295 seconds are
    // 49710 whole days and 23295 seconds, which falls on 7 February 2106.
    const Case cases[] = {{"never stamped", 0, 0},
                          {"the first second of 1970", 1, Day("1970-01-01")},
                          {"noon of a day", NoonOf("2007-03-31"), Day("2007-03-31")},
                          {"the last second of a day", NoonOf("2007-03-31") + 12 * 3600 - 1, Day("2007-03-31")},
                          {"the largest time kept", 0xFFFFFFFFu, Day("2106-02-07")}};
    for (const Case& c : cases) {
        StampLastUsed(c.seconds);
        EXPECT_EQ(CPostingsHelper::GetPostingLastUsedDate(&g_CTaxCurrency), c.expected) << c.name;
    }
    // A client record without a chosen entry has no date.
    G_CURRENCY other = g_CTaxCurrency;
    // The entry is cleared in a copy, so the loaded client keeps its own.
    other.bt_posting_entry = 0;
    EXPECT_EQ(CPostingsHelper::GetPostingLastUsedDate(&other), 0);
    EXPECT_EQ(CPostingsHelper::GetPostingLastUsedDate(nullptr), 0);
}

TEST_F(ClientWarningsDataTest, PostingsUsedBeforeTheCutOffAreWarnedOfOnlyWithSeveralCTAPsAndDatedPostings) {
    Load("TWO01");
    // The warning also needs postings that are allocated by date. Without this check, an empty
    // group would make the silent cases below pass for the wrong reason.
    ASSERT_FALSE(g_CTaxCurrency.posting_master->GetAccountGroup306().empty()) << "the rent is property income";
    CDatesDEvu::SetPostingDateWarningCutOffDate(static_cast<std::int32_t>(Day("2008-04-01")));
    struct Case {
        const char* name;
        std::uint32_t seconds;
        bool expected;
    };
    // The comparison is strict: a last use on 31 March 2008 is before the cut-off of 1 April 2008,
    // a use on the day itself is not. A stamp of 0 stays silent although 0 is smaller than any
    // cut-off, because it is no date at all.
    const Case cases[] = {{"used the day before the cut-off", NoonOf("2008-03-31"), true},
                          {"used on the cut-off day", NoonOf("2008-04-01"), false},
                          {"used after it", NoonOf("2021-05-01"), false},
                          {"never stamped", 0, false}};
    for (const Case& c : cases) {
        StampLastUsed(c.seconds);
        EXPECT_EQ(Fires(kWarningPostingDate), c.expected) << c.name;
    }
    // A cut-off moved later catches a later use.
    StampLastUsed(NoonOf("2021-05-01"));
    // The same stamp of 1 May 2021 was silent against the 2008 cut-off in the table, so only the
    // moved date can make the warning appear.
    CDatesDEvu::SetPostingDateWarningCutOffDate(static_cast<std::int32_t>(Day("2022-01-01")));
    EXPECT_TRUE(Fires(kWarningPostingDate));
    // Suppressed for the period: silent; the suppression lifted: back.
    SuppressPostingDateWarning(true);
    EXPECT_FALSE(Fires(kWarningPostingDate));
    SuppressPostingDateWarning(false);
    EXPECT_TRUE(Fires(kWarningPostingDate));
    // Without property income, loan relationships or their postings nothing is allocated by date.
    g_CTaxCurrency.posting_master->GetAccountGroup306().clear();
    EXPECT_FALSE(Fires(kWarningPostingDate));
    POSTING loan{};
    loan.amount = 100.0;
    g_CTaxCurrency.posting_master->GetPostingsByTypeIndex(18).push_back(loan);
    EXPECT_TRUE(Fires(kWarningPostingDate)) << "a posting of type 18 counts";
    // Type 18 is emptied again before group 310 is filled; otherwise the next expectation would
    // hold whether or not group 310 counts.
    g_CTaxCurrency.posting_master->GetPostingsByTypeIndex(18).clear();
    g_CTaxCurrency.posting_master->GetAccountGroup310().push_back(loan);
    EXPECT_TRUE(Fires(kWarningPostingDate)) << "an account of group 310 counts";

    // The same postings, used as long ago, with one CTAP: never.
    Load("ONE01");
    // The stamp follows the second Load because it is written to the loaded client. The cut-off is
    // still 1 January 2022 and the rent is there again, which leaves the single CTAP as the reason
    // for silence.
    StampLastUsed(NoonOf("2001-01-01"));
    ASSERT_FALSE(g_CTaxCurrency.posting_master->GetAccountGroup306().empty());
    EXPECT_FALSE(Fires(kWarningPostingDate));
}

TEST_F(ClientWarningsDataTest, TheTickOfThePostingDateFormSuppressesTheWarningForThePeriod) {
    Load("TWO01");
    // No cut-off is set in this test. The stamp has to lie before the one in force, and the ASSERT
    // confirms that before any form is shown.
    StampLastUsed(NoonOf("2001-01-01"));
    ASSERT_TRUE(Fires(kWarningPostingDate));
    struct Case {
        const char* script;
        bool suppressed;
    };
    // The case that suppresses comes last, because its option is saved and would keep the warning
    // silent in every case after it. Cancelling with the box ticked raises a question; answering
    // Yes leaves the form and drops the tick.
    const Case cases[] = {{"ok\n", false}, {"tick 1116\ncancel\nanswer Yes\n", false}, {"tick 1116\nok\n", true}};
    for (const Case& c : cases) {
        auto agent = ua::ScriptAgent::FromText(c.script, "posting.key");
        ua::ScopedAgent scoped(agent);
        ShowPostingDateWarning(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id);
        EXPECT_TRUE(agent.transcript().Contains("Posting Date Warning")) << agent.transcript().Text();
        EXPECT_FALSE(agent.Failure().has_value()) << c.script;
        EXPECT_EQ(Fires(kWarningPostingDate), !c.suppressed) << c.script;
    }
    // The option belongs to this period only: the one-CTAP client's options are untouched.
    const CCorpTaxComputationOptionsModel other(clients_.at("ONE01").client_no, clients_.at("ONE01").period_ids.at(0), 0);
    EXPECT_FALSE(other.getSuppressPostingDateWarning());
}

// ---- Multiple trades (24) ----------------------------------------------------------------------------------------

TEST_F(ClientWarningsDataTest, ATradeStartingOnACTAPsLastDayIsWarnedOf) {
    Load("TWO01");
    // Codes 6 and 7 are the first and second CTAP. The end dates are read from the loaded client,
    // so the trades below hit the computed boundaries exactly.
    const long firstEnd = GetCTAPDataForCTAP(6)->ctap_end.GetDay();
    const long secondEnd = GetCTAPDataForCTAP(7)->ctap_end.GetDay();
    ASSERT_EQ(firstEnd, Day("2021-12-31"));
    struct Case {
        const char* name;
        std::vector<CMultipleTrade> trades;
        bool expected;
    };
    // The warning needs two trades and one that starts on the very last day of a CTAP. With the
    // first CTAP ending on 31 December 2021, a second trade starting that day is reported and one
    // starting on 1 January 2022 is not. In the last case the boundary day is the cessation date,
    // the fourth argument, and that does not count.
    const Case cases[] = {
        {"one trade starting on the first CTAP's end", {CMultipleTrade(1, "Rent", firstEnd, 0)}, false},
        {"two, the second starting on the first CTAP's end",
         {CMultipleTrade(1, "Sales", 0, 0), CMultipleTrade(2, "Rent", firstEnd, 0)},
         true},
        {"two, the second starting on the second CTAP's end",
         {CMultipleTrade(1, "Sales", 0, 0), CMultipleTrade(2, "Rent", secondEnd, 0)},
         true},
        {"two, the second starting the day after a CTAP's end",
         {CMultipleTrade(1, "Sales", 0, 0), CMultipleTrade(2, "Rent", firstEnd + 1, 0)},
         false},
        {"two, the second starting on a CTAP's first day",
         {CMultipleTrade(1, "Sales", 0, 0), CMultipleTrade(2, "Rent", Day("2021-01-01"), 0)},
         false},
        {"two, the second ceasing on a CTAP's end",
         {CMultipleTrade(1, "Sales", 0, 0), CMultipleTrade(2, "Rent", Day("2020-01-01"), firstEnd)},
         false},
    };
    std::uint32_t client = clients_.at("TWO01").client_no;
    for (const Case& c : cases) {
        // Each case on a client number of its own, so that no trade of an earlier case is left.
        const PMCO_INT_REF key{kClientKindCompany, ++client + 1000};
        for (const CMultipleTrade& t : c.trades) ASSERT_TRUE(CMultipleTrade::StoreTrade(key, t)) << c.name;
        // Only the reference is changed, so the check reads this case's trades while the CTAP
        // dates remain those of TWO01.
        g_CTaxCurrency.client_ref = key;
        EXPECT_EQ(Fires(kWarningMultipleTrades), c.expected) << c.name;
    }
}

// ---- Upgrade warnings (3 and 4) and their data flags ---------------------------------------------------------------

TEST_F(ClientWarningsDataTest, DataFlagsKeepBothUpgradeMarksBesideTheInUseMark) {
    Load("TWO01");
    {
        CDataFlags flags = Flags(2);
        // The in-use mark is stored first so that the later writes have something to lose. The
        // blocks end each flags object before the next one is fetched.
        flags.SetClientIsInUse(true);
        ASSERT_TRUE(flags.EnsurePersisted());
    }
    {
        CDataFlags flags = Flags(2);
        EXPECT_FALSE(flags.GetCreativeIndustriesUpgrade());
        EXPECT_FALSE(flags.GetAboveTheLineTaxCreditVer3Upgrade());
        flags.SetAboveTheLineTaxCreditVer3Upgrade(true);
        ASSERT_TRUE(flags.EnsurePersisted());
    }
    EXPECT_TRUE(Flags(2).GetAboveTheLineTaxCreditVer3Upgrade());
    EXPECT_TRUE(Flags(2).GetClientIsInUse()) << "the in-use mark is kept";
    EXPECT_FALSE(Flags(2).GetCreativeIndustriesUpgrade());
    EXPECT_FALSE(Flags(1).GetAboveTheLineTaxCreditVer3Upgrade()) << "another CTAP";
    {
        CDataFlags flags = Flags(2);
        // The reverse direction: clearing the in-use mark must leave the upgrade mark, which is
        // stored for the same CTAP, as it was.
        flags.SetClientIsInUse(false);
        ASSERT_TRUE(flags.EnsurePersisted());
    }
    EXPECT_TRUE(Flags(2).GetAboveTheLineTaxCreditVer3Upgrade()) << "writing one mark keeps the others";
}

TEST_F(ClientWarningsDataTest, TheCreativeIndustriesMessageMarksEveryCTAPOfThePeriod) {
    Load("TWO01");
    auto agent = ua::ScriptAgent::FromText("answer OK\n", "ci.key");
    ua::ScopedAgent scoped(agent);
    // The message is answered by the script; afterwards the mark must be stored for CTAPs 1 and 2
    // alike. CTAP 3 does not exist in this period, and asking for its flags simply gives false.
    ASSERT_TRUE(RunCreativeIndustriesUpgradeWarning(g_CTaxCurrency));
    EXPECT_TRUE(agent.transcript().Contains("April 2014 budget changes")) << agent.transcript().Text();
    EXPECT_TRUE(Flags(1).GetCreativeIndustriesUpgrade());
    EXPECT_TRUE(Flags(2).GetCreativeIndustriesUpgrade());
    EXPECT_FALSE(Flags(3).GetCreativeIndustriesUpgrade()) << "the period has two CTAPs";
    EXPECT_FALSE(Flags(1).GetAboveTheLineTaxCreditVer3Upgrade());
}

TEST_F(ClientWarningsDataTest, TheAboveTheLineUpgradeFormIsShownOnceAndItsTickMarksEveryChangedCTAP) {
    Load("TWO01");
    // These functions decide by CTAP number whether its credit counts as changed. They let the
    // test choose the CTAPs, since the stored figures alone would give none.
    const auto both = [](int) { return true; };
    const auto secondOnly = [](int n) { return n == 2; };
    EXPECT_EQ(CTAPsNeedingAboveTheLineUpgrade(g_CTaxCurrency, both), (std::vector<int>{1, 2}));
    EXPECT_EQ(CTAPsNeedingAboveTheLineUpgrade(g_CTaxCurrency, secondOnly), (std::vector<int>{2}));
    // Counts how often the form was opened by searching the transcript again from just behind each
    // hit. A plain Contains could not tell one form for two CTAPs from two forms.
    const auto shown = [](const ua::ScriptAgent& a) {
        size_t n = 0;
        const std::string text = a.transcript().Text();
        const std::string opened = "form \"ORBA Vazivudi Rur\" (31095) opened";
        for (size_t at = text.find(opened); at != std::string::npos; at = text.find(opened, at + 1))
            ++n;
        return n;
    };
    {
        // Left without the tick: nothing is marked, and the form comes again next time.
        auto agent = ua::ScriptAgent::FromText("ok\n", "atl.key");
        ua::ScopedAgent scoped(agent);
        // The run returns true although the tick was not given, so the result does not tell
        // whether a CTAP was marked; only the flags do.
        ASSERT_TRUE(RunAboveTheLineUpgradeWarning(g_CTaxCurrency, secondOnly));
        EXPECT_EQ(shown(agent), 1u) << agent.transcript().Text();
        EXPECT_FALSE(Flags(2).GetAboveTheLineTaxCreditVer3Upgrade());
    }
    {
        auto agent = ua::ScriptAgent::FromText("tick 20056\nok\n", "atl.key");
        ua::ScopedAgent scoped(agent);
        ASSERT_TRUE(RunAboveTheLineUpgradeWarning(g_CTaxCurrency, both));
        EXPECT_EQ(shown(agent), 1u) << "one form for both CTAPs: " << agent.transcript().Text();
        EXPECT_TRUE(Flags(1).GetAboveTheLineTaxCreditVer3Upgrade());
        EXPECT_TRUE(Flags(2).GetAboveTheLineTaxCreditVer3Upgrade());
    }
    // The function still answers yes for both CTAPs, yet the list is empty: a CTAP already marked
    // is left out, which is what keeps the form from coming back.
    EXPECT_TRUE(CTAPsNeedingAboveTheLineUpgrade(g_CTaxCurrency, both).empty());
    {
        // Nothing left to warn of: no form at all.
        auto agent = ua::ScriptAgent::FromText("", "atl.key");
        ua::ScopedAgent scoped(agent);
        ASSERT_TRUE(RunAboveTheLineUpgradeWarning(g_CTaxCurrency, both));
        EXPECT_EQ(shown(agent), 0u);
    }
    // The stored figures here keep no notional tax withheld: the check itself finds nothing changed.
    EXPECT_FALSE(Fires(kWarningAboveTheLine));
}

// ---- No tax rates (6) ----------------------------------------------------------------------------------------------

TEST_F(ClientWarningsDataTest, TheNoTaxRatesMessageNamesTheFirstRatesOnFile) {
    const std::string text = NoTaxRatesMessage();
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
    const std::string first = kq::DateText(CTaxRatesDataAccess::GetDateOfFirstTaxRate());
    // Searching for an empty string succeeds at position 0, so without this check the next
    // expectation would pass for a message that names no date.
    ASSERT_FALSE(first.empty());
    EXPECT_NE(text.find(first), std::string::npos) << text;
}

// ---- The annual investment allowance across a change of its cap ----

TEST_F(ClientWarningsDataTest, PoolsGivingMoreAIAThanAStraddlingCTAPsLimitAreWarnedOf) {
    Load("AIA01");
    ASSERT_NE(g_CTaxCurrency.account_period, nullptr);
    // Eighteen months make a CTAP of twelve months to 30 June 2019 and one of six months to 31
    // December 2019. The dates passed to the calculation below are written out to match them.
    ASSERT_EQ(g_CTaxCurrency.account_period->GetCTAPCollection()->GetNumberOfCTAPs(), 2);
    const CAIALimitCalculation calc;
    const int type = static_cast<int>(g_CTaxCurrency.business_type);
    const long start1 = Day("2018-07-01"), end1 = Day("2019-06-30");
    ASSERT_TRUE(calc.GetStraddlesAIALimitChange(type, start1, end1));
    ASSERT_FALSE(calc.GetStraddlesAIALimitChange(type, Day("2019-07-01"), Day("2019-12-31")));
    const double limit = calc.GetAIALimit(type, start1, end1);
    ASSERT_GT(limit, 200000.0);

    struct Case {
        const char* what;
        int ctap;
        double generalAIA, specialAIA;
        bool fires;
    };
    // The two pools are added before they are compared, and reaching the limit is allowed: limit -
    // 1000 plus 1000 is silent, limit - 1000 plus 1000.01 is over by 0.01 and fires. The last case
    // gives far more, but to CTAP 2, which lies wholly after the change and is not compared.
    const Case cases[] = {
        {"no pools stored", 1, 0.0, 0.0, false},
        {"the limit exactly, over both pools", 1, limit - 1000.0, 1000.0, false},
        {"a penny over the limit", 1, limit - 1000.0, 1000.01, true},
        {"the cap after the change given in full", 1, 1000000.0, 0.0, true},
        {"a CTAP inside one cap is never measured", 2, 5000000.0, 0.0, false},
    };
    for (const Case& c : cases) {
        // The pools are stored records and outlive a case. Without clearing both CTAPs, the
        // 1000000 given to CTAP 1 in the fourth case would still be there and make the fifth one
        // fire.
        for (int ctap = 1; ctap <= 2; ++ctap) {
            CPeriodData clear(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap, 0, false);
            clear.SetGp_aia(0.0);
            clear.SetSp_aia(0.0);
            ASSERT_TRUE(clear.EnsurePersisted());
        }
        CPeriodData pools(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, c.ctap, 0, false);
        pools.SetGp_aia(c.generalAIA);
        pools.SetSp_aia(c.specialAIA);
        // The check reads the stored pools, so they have to be written before Fires is called.
        ASSERT_TRUE(pools.EnsurePersisted());
        EXPECT_EQ(Fires(kWarningAIA), c.fires) << c.what;
    }

    // A period inside one cap has nothing to warn of, whatever its pools give.
    Load("TWO01");
    CPeriodData pools(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, false);
    pools.SetGp_aia(9000000.0);
    ASSERT_TRUE(pools.EnsurePersisted());
    EXPECT_FALSE(Fires(kWarningAIA));
}

TEST_F(ClientWarningsDataTest, TheAIAWarningTellsHowToRecalculateThePools) {
    Load("AIA01");
    CPeriodData pools(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, 1, 0, false);
    pools.SetGp_aia(1000000.0);
    ASSERT_TRUE(pools.EnsurePersisted());
    // The first answer closes the message box that the double click opened, the final ok closes
    // the list of warnings itself. Each expect line makes the script fail if another window is in
    // front.
    auto agent = ua::ScriptAgent::FromText("expect form Client Warnings\n"
                                           "dblclick Warnings = Annual Investment Allowance\n"
                                           "expect box Annual Investment Allowance Warning\n"
                                           "answer ok\n"
                                           "ok\n",
                                           "aia.key");
    ua::ScopedAgent scoped(agent);
    ShowClientWarningsScreen(&g_CTaxCurrency, g_CTaxCurrency.period_id);
    EXPECT_FALSE(agent.Failure().has_value()) << agent.transcript().Text();
    EXPECT_TRUE(agent.transcript().Contains("C - Pools recalculation")) << agent.transcript().Text();
}

// ---- Before a printed computation or return -----------------------------------------------------------------------

TEST_F(ClientWarningsDataTest, ThePrintedReportsAskOnlyForTheWarningsOfPostingsTradesInstalmentsAndLosses) {
    Load("TWO01");
    // Instalments (16: profits above £10 million, large even for the first time) and Northern Ireland profits (20)
    // are both due, and the postings are stale (14).
    g_ComputeCTAPCode = 6;
    GetCTAPDataForCTAP(6)->pcct = 12000000.0;
    CT600Struct* first = GetCT600StructForCTAP(6);
    ASSERT_NE(first, nullptr);
    // One pound more than the profits of the same return, whatever they came to, so the Northern
    // Ireland figure is too large without a fixed amount.
    first->deductions_and_reliefs.NorthernIrelandProfitsIncluded = first->deductions_and_reliefs.profits + 1.0;
    StampLastUsed(NoonOf("2001-01-01"));
    {
        // The full check is run first to prove that the Northern Ireland warning really is due.
        // Its absence from the report's list then shows that it was left out and not merely
        // silent.
        const CTaxClientWarningsCheck all(&g_CTaxCurrency, g_CTaxCurrency.period_id);
        const std::vector<ClientWarningId> fired = all.GetWarningsForClient();
        EXPECT_NE(std::find(fired.begin(), fired.end(), kWarningNIProfits), fired.end());
    }
    auto agent = ua::ScriptAgent::FromText("expect form Client Warnings\nok\n", "report.key");
    ua::ScopedAgent scoped(agent);
    EXPECT_EQ(ShowReportClientWarnings(&g_CTaxCurrency),
              (std::vector<ClientWarningId>{kWarningPostingDate, kWarningQuarterlyInstalments}));
    EXPECT_FALSE(agent.Failure().has_value()) << agent.transcript().Text();
    EXPECT_FALSE(agent.transcript().Contains("Northern Ireland Profits Included")) << agent.transcript().Text();

    // Nothing of the four due: no screen.
    SuppressPostingDateWarning(true);
    // Posting date and instalments are now quiet, but the Northern Ireland figure is still too
    // large. An empty result therefore shows once more that this warning never brings up the
    // screen before a report.
    GetCTAPDataForCTAP(6)->pcct = 0.0;
    auto quiet = ua::ScriptAgent::FromText("", "report.key");
    ua::ScopedAgent scopedQuiet(quiet);
    EXPECT_TRUE(ShowReportClientWarnings(&g_CTaxCurrency).empty());
    EXPECT_FALSE(quiet.transcript().Contains("Client Warnings"));
}

}  // namespace
