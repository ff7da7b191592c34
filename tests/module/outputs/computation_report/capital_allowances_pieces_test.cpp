// The capital allowances pieces the computation reports share: the additions check against the trial balance and
// its column sets, the comparison that decides it, the capital assets and capital allowances rows of the report
// table, and the capital-assets module reached through the library registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustax/btshfunctions.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/MultipleTradesHelper.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"
#include "outputs/computation_report/BlackBox.h"
#include "useragent/transcript.h"

namespace {

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

// Searched for as one unbroken string, so a change in wording, spacing or line breaking of the
// printed heading makes the tests that look for it fail.
constexpr const char* kOldChartHeading =
    "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH TOTAL ADDITIONS PER TRIAL BALANCE OF GROUPS 134 TO "
    "137, GROUPS 139 TO 142, AND GROUP 148";
// Shares its opening words with the heading above and differs from "ACCOUNT(S)" on, so a search
// for either one cannot match the other.
constexpr const char* kVersion2Heading =
    "ADDITIONS ENTERED ON FIXED ASSET SCREENS DO NOT AGREE WITH TOTAL ADDITIONS PER TRIAL BALANCE OF ACCOUNT(S)";

// Tests load a client, put additions in the trial balance, on the register or in both, print, and
// then look at three things: the text of the report, the log of reporting calls and the report
// writer's column sets. Much of that state is global, so the fixture resets it on the way in and
// on the way out.
class CapitalAllowancesPiecesTest : public BasicSectionsTest {
protected:
    // The call log and the user's stop flag are global, not members of the fixture. Left over from
    // an earlier test, they would add calls to the log or make a report look interrupted.
    void SetUp() override {
        BasicSectionsTest::SetUp();
        WrapReportingFactory::ResetLog();
        rp_clearuserquit();
    }
    // Clears this fixture's own state first and lets the base class take its session down last,
    // the reverse of SetUp().
    void TearDown() override {
        rp_clearuserquit();
        WrapReportingFactory::ResetLog();
        BasicSectionsTest::TearDown();
    }

    // A twelve-month CTAP and a six-month one, each result record dated as its CTAP.
    void LoadTwoCTAPs() {
        // The period runs for 18 months, so the shares of the two CTAPs are 12/18 and 6/18 and add
        // up to one.
        LoadComputationClient(Day(2022, 1, 1), Day(2023, 6, 30), {12.0 / 18.0, 6.0 / 18.0});
        g_ComputeCTAPCode = 6;
        // CTAPs and their result records are both numbered from 1 here. The dates are copied so
        // that code reading either of them sees the same span.
        for (int n = 1; n <= 2; ++n) {
            Result(n)->ctap_start.SetDay(static_cast<std::int32_t>(Ctap(n)->GetStartDate()));
            Result(n)->ctap_end.SetDay(static_cast<std::int32_t>(Ctap(n)->GetEndDate()));
        }
    }
    // A fresh data folder and session for the next case of a table.
    void Restart() {
        // Calls the pair by hand in this order so that a session is open again afterwards. The
        // final TearDown() made by gtest then still has one to close, even after the last case of
        // a table.
        TearDown();
        SetUp();
    }
    static CCTAP* Ctap(int n) {
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }

    // Fixed-asset additions accounts in the trial balance, each debited with its amount.
    void AdditionsInTheTrialBalance(const std::vector<std::pair<std::uint32_t, double>>& accounts) {
        std::vector<std::uint32_t> numbers;
        std::uint32_t line = 0;
        // An amount of zero still creates the account and puts it in the group but adds no ledger
        // line. That is how the tests get an additions account without a total.
        for (const auto& [account, amount] : accounts) {
            numbers.push_back(account);
            if (amount != 0.0) AddLedgerLine(++line, account, 0, amount, Day(2022, 3, 1));
        }
        // An empty list writes no group mapping at all, which is a different case from a mapping
        // whose accounts have no figures.
        if (!numbers.empty()) {
            std::vector<BT_ORBA_ACCOUNT> keys;
            for (std::uint32_t a : numbers) {
                keys.push_back(BT_ORBA_ACCOUNT{a, 0, 0, 0});
                ASSERT_EQ(WriteChartAccount(kChart, 0, a, 0, ("Additions " + std::to_string(a)).c_str()), kBsOk);
            }
            // The accounts are mapped in a single call to group 317, the one a version 2 chart
            // takes its additions from.
            ASSERT_EQ(WriteChartGroupMapping(kChart, 10, 0, 317, keys.data(), static_cast<int>(keys.size())), kBsOk);
        }
        // Run last, after the accounts, the mapping and the ledger lines have been written, so
        // that the groups and the posting master are built with them included.
        BuildGroups();
        BuildPostingMaster();
    }

    // The main pool's additions with the annual investment allowance, stored for CTAP n.
    static void PoolAdditions(int n, double amount, bool singleCTAP) {
        // singleCTAP has to match the way the client was loaded: the tests pass false after
        // LoadTwoCTAPs() and true after LoadCTAP() with one CTAP.
        CPeriodData data = GetPeriodData(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, n,
                                         static_cast<long>(g_CTaxCurrency.trade_no), singleCTAP);
        data.SetGp_add_aia(amount);
        ASSERT_TRUE(data.EnsurePersisted());
    }

    // The check printed after the warnings heading, as the computation prints it.
    static void PrintCheck() {
        // Prints between a matched bufferon and bufferoff. The warnings heading goes first because
        // the check is printed beneath it and returns to its column set.
        rp_bufferon(-1, 0);
        PrintWarningsHeading();
        PrintCapitalAllowancesAdditionsCheck();
        rp_bufferoff(0);
    }

    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        // Moves on by one character after a match, so overlapping matches would be counted too.
        // The phrases searched for here cannot overlap themselves.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // The printed line holding the text; empty when none does.
    static std::string LineWith(const std::string& what) {
        for (const std::string& l : Lines())
            if (l.find(what) != std::string::npos) return l;
        // An empty string rather than a failure lets callers search the result directly: a missing
        // line simply does not contain the expected figure.
        return {};
    }
    static std::vector<std::string> Calls() { return WrapReportingFactory::Log().calls; }
    static std::vector<std::string> Statuses() { return ua::Agent().transcript().Of(ua::EntryKind::Status); }
};

// ---- The additions check ------------------------------------------------------------------------------------------

TEST_F(CapitalAllowancesPiecesTest, AdditionsCheckListsTheTrialBalanceAdditionsWithTheirTotalOnlyWhenSeveral) {
    LoadTwoCTAPs();
    // Two accounts with totals and one without. The pence of 3000.4 are dropped, the total is
    // 3,000 + 1,250 = 4,250, and 5200 must not appear.
    AdditionsInTheTrialBalance({{5000, 3000.4}, {5100, 1250.0}, {5200, 0.0}});
    PoolAdditions(1, 1000, false);
    PrintCheck();
    const std::string text = Text();
    EXPECT_NE(text.find(kOldChartHeading), std::string::npos) << text;
    EXPECT_NE(text.find("CAPITAL ALLOWANCES COMPUTATION -"), std::string::npos);
    // The register's additions, then each account with a total under the heading line, its total between rules.
    EXPECT_NE(LineWith("Additions registered in Vazivudi Rur").find("1,000"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "Additions registered in Ruvizevo Duzedorada:"), 1) << text;
    const std::string first = LineWith("5000");
    EXPECT_NE(first.find("Additions 5000"), std::string::npos) << text;
    EXPECT_NE(first.find("3,000"), std::string::npos) << "rounded to whole pounds: " << first;
    EXPECT_NE(LineWith("5100").find("1,250"), std::string::npos) << text;
    EXPECT_EQ(LineWith("5200"), "") << "an account without a total is left out";
    EXPECT_NE(text.find("4,250"), std::string::npos) << "the accounts' total: " << text;
    EXPECT_NE(text.find("   PLEASE CHECK THE ENTRIES ON THE FIXED ASSET SCREENS FOR ACCURACY"), std::string::npos);
    EXPECT_LT(text.find("*** WARNINGS ***"), text.find("CAPITAL ALLOWANCES COMPUTATION -"));
}

// With nothing to list, the heading line itself says NIL. With one account the figure stands on
// its own line and no total is ruled off, since it would repeat the same amount.
TEST_F(CapitalAllowancesPiecesTest, AdditionsCheckWithoutOrWithOneAccountsFigure) {
    const struct {
        const char* what;
        std::vector<std::pair<std::uint32_t, double>> accounts;
        bool summaryWithNil;  // the heading line carries NIL and no account line follows
        const char* line;     // the one account's line, or null
    } cases[] = {
        {"no additions account", {}, true, nullptr},
        {"additions accounts without totals", {{5000, 0.0}}, true, nullptr},
        {"one figure", {{5000, 800.0}}, false, "800"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTwoCTAPs();
        AdditionsInTheTrialBalance(c.accounts);
        // Drops what the report writer holds before the check is printed, so the lines searched
        // come from this case.
        rp_reset();
        PrintCheck();
        const std::string text = Text();
        const std::string summary = LineWith("Additions registered in Ruvizevo Duzedorada:");
        EXPECT_EQ(summary.find("NIL") != std::string::npos, c.summaryWithNil) << text;
        if (c.line != nullptr) {
            EXPECT_NE(LineWith("5000").find(c.line), std::string::npos) << text;
            EXPECT_EQ(text.find("═"), std::string::npos) << "one figure has no total: " << text;
        } else {
            EXPECT_EQ(LineWith("5000"), "") << text;
        }
        EXPECT_NE(text.find("PLEASE CHECK THE ENTRIES"), std::string::npos);
        Restart();
    }
}

TEST_F(CapitalAllowancesPiecesTest, Version2ChartTakesItsAccountsFromGroup317OfThePostingMaster) {
    LoadTwoCTAPs();
    AdditionsInTheTrialBalance({{6100, 2400.0}});
    // Switched on after the data is loaded and off again straight after printing, because
    // g_CTaxCurrency is global and later code would otherwise see a version 2 chart.
    g_CTaxCurrency.version2 = 1;
    PrintCheck();
    g_CTaxCurrency.version2 = 0;
    const std::string text = Text();
    EXPECT_NE(text.find(kVersion2Heading), std::string::npos) << text;
    // Makes sure the new heading replaces the old one and is not printed in addition to it.
    EXPECT_EQ(text.find("GROUPS 134 TO 137"), std::string::npos);
    EXPECT_NE(LineWith("6100").find("2,400"), std::string::npos) << text;
}

// Covers three situations in turn: no sets exist and the check has to make its own, the report has
// made them already and they are reused, and a new report replaces them.
TEST_F(CapitalAllowancesPiecesTest, CheckMakesItsColumnSetsWhenTheReportHasNotAndLeavesTheWarningsSetCurrent) {
    LoadTwoCTAPs();
    AdditionsInTheTrialBalance({{5000, 100.0}});
    rp_reset();  // the report writer holds no set of a capital allowances report
    // Both sides must be emptied. The report writer has forgotten its sets, and this clears the
    // numbers remembered for them, so none can point to a set that is gone.
    g_CapitalAllowancesReport = {};
    PrintWarningsHeading();
    // Remembered so that the check can be shown to put this set back; warnings printed after it
    // rely on their own columns still being current.
    const std::uint16_t warnings = rp_currentset();
    PrintCapitalAllowancesAdditionsCheck();
    EXPECT_EQ(rp_currentset(), warnings);
    EXPECT_TRUE(rp_setexists(g_CapitalAllowancesReport.summary_set));
    EXPECT_TRUE(rp_setexists(g_CapitalAllowancesReport.check_set));
    EXPECT_NE(g_CapitalAllowancesReport.summary_set, g_CapitalAllowancesReport.check_set);
    EXPECT_NE(LineWith("5000").find("100"), std::string::npos) << Text();
    // The report's own sets are used when it made them.
    rp_bufferoff(0);
    MakeCapitalAllowancesReportSets();
    // A copy, not a reference, so that the numbers can still be compared after later calls change
    // the global state.
    const CapitalAllowancesReportState made = g_CapitalAllowancesReport;
    PrintWarningsHeading();
    PrintCapitalAllowancesAdditionsCheck();
    // Unchanged numbers show that the check used the existing sets and did not make a second pair.
    EXPECT_EQ(g_CapitalAllowancesReport.summary_set, made.summary_set);
    EXPECT_EQ(g_CapitalAllowancesReport.check_set, made.check_set);
    rp_bufferoff(0);
    // The next report's sets replace them: the report writer keeps no set of an earlier report.
    MakeCapitalAllowancesReportSets();
    for (std::uint16_t old : {made.pool_set, made.text_set, made.summary_set, made.check_set, made.pool_heading_set,
                              made.heading_text_set})
        EXPECT_FALSE(rp_setexists(old)) << old;
    // Making the sets leaves the pool set current, so a report can start on its pool table without
    // selecting it.
    EXPECT_EQ(rp_currentset(), g_CapitalAllowancesReport.pool_set);
}

// ---- Register against trial balance -------------------------------------------------------------------------------

TEST_F(CapitalAllowancesPiecesTest, AdditionsDisagreeInWholePoundsUnlessTheProfitsRecordIsKept) {
    // The comparison is in whole pounds and over the whole period: 2500 + 1500 matches 4000,
    // 4000.3 rounds to 4000 and matches, 4001 does not. A kept profits record turns it off, even
    // for 4000 against nothing.
    const struct {
        const char* what;
        double trialBalance;
        double ctap1Pool;
        double ctap2Pool;
        bool profitsRecord;
        bool disagree;
    } cases[] = {
        {"both nil", 0, 0, 0, false, false},
        {"the same over both CTAPs", 4000, 2500, 1500, false, false},
        {"pence do not count", 4000.3, 4000, 0, false, false},
        {"a pound apart", 4001, 4000, 0, false, true},
        {"only the trial balance", 4000, 0, 0, false, true},
        {"only the register", 0, 0, 700, false, true},
        {"the profits record is kept", 4000, 0, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTwoCTAPs();
        AdditionsInTheTrialBalance({{5000, c.trialBalance}});
        PoolAdditions(1, c.ctap1Pool, false);
        PoolAdditions(2, c.ctap2Pool, false);
        g_CTaxCurrency.has_profits_record = c.profitsRecord ? 1 : 0;
        // Despite its name the sum covers both CTAPs, so the second one's 700 counts when the
        // first has nothing.
        EXPECT_NEAR(SumNonPooledAssetFiguresForCTAP(), c.ctap1Pool + c.ctap2Pool, 1e-9);
        EXPECT_NEAR(TrialBalanceFixedAssetAdditions(g_CTaxCurrency), BTSHFunctions::round(c.trialBalance), 1e-9);
        EXPECT_EQ(AdditionsDisagreeWithTrialBalance(g_CTaxCurrency), c.disagree);
        // Restored before the next case, which loads its data into the same global record.
        g_CTaxCurrency.has_profits_record = 0;
        Restart();
    }
}

// Membership depends on the mapping and not on the amount, so 5100 counts although it has no
// total. 5200 was never mapped, and 0 is not an account. On a version 2 chart the same question is
// answered from group 317.
TEST_F(CapitalAllowancesPiecesTest, AdditionsGroupsComeFromTheAdditionsListOrOnAVersion2ChartFromGroup317) {
    LoadTwoCTAPs();
    AdditionsInTheTrialBalance({{5000, 10.0}, {5100, 0.0}});
    EXPECT_TRUE(IsFixedAssetAdditionsGroup(5000));
    EXPECT_TRUE(IsFixedAssetAdditionsGroup(5100));
    EXPECT_FALSE(IsFixedAssetAdditionsGroup(5200));
    EXPECT_FALSE(IsFixedAssetAdditionsGroup(0));
    g_CTaxCurrency.version2 = 1;
    EXPECT_TRUE(IsFixedAssetAdditionsGroup(5000));
    EXPECT_FALSE(IsFixedAssetAdditionsGroup(4000));
    g_CTaxCurrency.version2 = 0;
}

// ---- The basic computation --------------------------------------------------------------------------------------

TEST_F(CapitalAllowancesPiecesTest, ComputationPrintsTheCheckForATradingCTAPAndTheNonTradingWarningOtherwise) {
    // Two conditions decide what is printed. A trading CTAP gets the check if the additions
    // disagree; a non-trading one with additions gets its own warning in place of the check, even
    // though the figures disagree there too.
    const struct {
        const char* what;
        bool trading;
        bool disagree;
        bool check;
        bool nonTrading;
    } cases[] = {
        {"trading, additions disagree", true, true, true, false},
        {"trading, additions agree", true, false, false, false},
        {"non-trading with additions", false, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadCTAP(Day(2022, 1, 1), Day(2022, 12, 31));
        g_ComputeCTAPCode = 6;
        AdditionsInTheTrialBalance({{5000, 3000.0}});
        // The trial balance holds 3000 in all three cases, so a pool figure of 3000 agrees and
        // 1000 does not.
        PoolAdditions(1, c.disagree ? 1000 : 3000, true);
        // The same additions are also put on the result record through a local structure. The
        // record merely points to it, so the pointer must not outlive this pass of the loop.
        ap_data general{};
        general.add_aia = c.disagree ? 1000 : 3000;
        Result(1)->general_pool = &general;
        Ctap(1)->SetIsTrading(c.trading);
        rp_reset();
        RP_INIT_t block{};
        std::strcpy(block.title, "Corporation Tax");
        RunBasicComputationReport(&block);
        const std::string text = Text();
        EXPECT_EQ(text.find(kOldChartHeading) != std::string::npos, c.check) << text;
        EXPECT_EQ(text.find("Additions in a non-trading period.") != std::string::npos, c.nonTrading) << text;
        // Expected in every case: the capital assets part does not depend on trading or on the
        // additions.
        EXPECT_NE(text.find("CAPITAL ASSETS REPORT"), std::string::npos) << "no gains keyed";
        // Cleared while the local structure still exists and before Restart() takes the session
        // down, so nothing can follow a pointer to a dead object.
        Result(1)->general_pool = nullptr;
        Restart();
    }
}

// ---- The capital assets row ---------------------------------------------------------------------------------------

TEST_F(CapitalAllowancesPiecesTest, CapitalAssetsReportPrintsEachCTAPOnItsOwnPageThenClosesTheReport) {
    LoadTwoCTAPs();
    RP_INIT_t block{};
    std::strcpy(block.title, "Capital Assets");
    RunCapitalAssetsReport(&block);
    // One begin and end surround both CTAPs. The capital allowances row differs in this, opening
    // and closing a report for each CTAP.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"run", "begin", "period", "period", "end", "endrun"}));
    const RpReport& report = rp_currentreport();
    int reports = 0;
    // The flag starts afresh on each page and drops after its first row, so a heading found
    // further down the page fails the check. Two headings in all means one for each CTAP.
    for (const RpPage& page : report.pages) {
        bool first = true;
        for (const RpLine& line : page.body)
            for (const std::string& row : rp_renderline(line)) {
                if (row.find("CAPITAL ASSETS REPORT") != std::string::npos) {
                    ++reports;
                    EXPECT_TRUE(first) << "the report starts its page";
                }
                first = false;
            }
    }
    EXPECT_EQ(reports, 2);
}

TEST_F(CapitalAllowancesPiecesTest, CapitalAssetsReportNeedsABlockAndAPeriodAndEndsClosedAtAMissingCTAP) {
    LoadTwoCTAPs();
    // A missing block or a missing period must stop the run before it logs any call, so nothing is
    // opened that would need closing.
    RunCapitalAssetsReport(nullptr);
    EXPECT_TRUE(Calls().empty());
    CAccountPeriod* period = g_CTaxCurrency.account_period;
    g_CTaxCurrency.account_period = nullptr;
    RP_INIT_t block{};
    RunCapitalAssetsReport(&block);
    EXPECT_TRUE(Calls().empty());
    // Put back before the next part, which needs the period, and before the fixture takes the
    // session down.
    g_CTaxCurrency.account_period = period;

    // A collection without its third CTAP (a fourth follows the second): the report stops at the CTAP it cannot
    // find, and is ended and closed all the same.
    CCTAPCollection* ctaps = period->GetCTAPCollection();
    // Number 4 follows number 2, so the collection counts three CTAPs while number 3 is missing.
    // Going through the numbers up to the count therefore meets a null.
    ASSERT_TRUE(ctaps->Add(new CCTAP(CTAPNo_4, 0, 0)));
    ASSERT_EQ(ctaps->GetNumberOfCTAPs(), 3);
    ASSERT_EQ(ctaps->Get(CTAPNo_3), nullptr);
    RunCapitalAssetsReport(&block);
    const std::vector<std::string> calls = Calls();
    // CTAPs 1 and 2 are reported before the gap. The last two calls must still be "end" and
    // "endrun", as a report left open would affect the next one.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "period"), 2);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "end");
    EXPECT_EQ(calls.back(), "endrun");
}

// ---- The capital allowances row -----------------------------------------------------------------------------------

TEST_F(CapitalAllowancesPiecesTest, CapitalAllowancesRowReportsEachCTAPWithTheCheckOnlyForATradingOne) {
    const struct {
        const char* what;
        bool firstTrading;
        int checks;
    } cases[] = {
        {"both trading", true, 2},
        {"the first not trading", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LoadTwoCTAPs();
        AdditionsInTheTrialBalance({{5000, 900.0}});  // nothing on the register: every CTAP disagrees
        // Just the first CTAP is changed; the second stays trading, which is why the second case
        // still expects one check.
        Ctap(1)->SetIsTrading(c.firstTrading);
        WrapReportingFactory::ResetLog();
        rp_reset();
        // Sets the stop flag on purpose. The run has to clear it at the start, or the report would
        // end at once; the flag is checked again afterwards.
        rp_setuserquit();  // a stop before the report starts is forgotten
        RP_INIT_t block{};
        std::strcpy(block.title, "Capital Allowances");
        RunTaggedCapitalAllowancesReport(&block);
        EXPECT_EQ(g_ReportCTAPCode, 8);
        EXPECT_EQ(g_IsFirstCTAP, 0);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(calls.front(), "run");
        EXPECT_EQ(calls.back(), "endrun");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin"), 2);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "end"), 2);
        // Two CTAPs give two period calls and every check adds one: four when both trade, three
        // when the first does not.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "period"), 2 + c.checks) << "event 8 for each check";
        EXPECT_EQ(Count(Text(), "CAPITAL ALLOWANCES COMPUTATION -"), c.checks) << Text();
        EXPECT_EQ(ua::StatusLine(), "Report completed");
        EXPECT_EQ(rp_userquit(), 0);
        Restart();
    }
}

TEST_F(CapitalAllowancesPiecesTest, CapitalAllowancesRowWithoutAnAccountingPeriodPrintsNothing) {
    LoadTwoCTAPs();
    CAccountPeriod* period = g_CTaxCurrency.account_period;
    g_CTaxCurrency.account_period = nullptr;
    RP_INIT_t block{};
    RunTaggedCapitalAllowancesReport(&block);
    g_CTaxCurrency.account_period = period;
    EXPECT_TRUE(Calls().empty());
    // The code stays at 6 because the run gives up before it switches to 8, the value seen after a
    // run that goes ahead.
    EXPECT_EQ(g_ReportCTAPCode, 6);
}

TEST_F(CapitalAllowancesPiecesTest, ClientWithSeveralTradesGetsEachTradesPartInEachCTAPsReport) {
    LoadTwoCTAPs();
    AdditionsInTheTrialBalance({{5000, 900.0}});
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(1, "Sales", 0, 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(g_CTaxCurrency.client_ref, CMultipleTrade(2, "Rent", 0, 0)));
    // Confirms the precondition. If the two stored trades were not recognised, the run would take
    // the single-trade path and the expectations below would test the wrong thing.
    ASSERT_TRUE(MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref));
    WrapReportingFactory::ResetLog();
    RP_INIT_t block{};
    RunTaggedCapitalAllowancesReport(&block);
    // Each CTAP between its own begin and end, the trades' parts within it and the company's additions check after
    // them, once a CTAP (the trial balance's additions are on no asset record).
    EXPECT_EQ(Calls(), (std::vector<std::string>{"run", "begin", "period", "period", "end", "begin", "period", "period",
                                                 "end", "endrun"}));
    EXPECT_EQ(Count(Text(), "CAPITAL ALLOWANCES COMPUTATION -"), 2) << Text();
    // Twice means once for each CTAP, and the order check further down puts trade 1 ahead of trade
    // 2.
    EXPECT_EQ(Count(Text(), "Trade: Sales"), 2) << Text();
    EXPECT_EQ(Count(Text(), "Trade: Rent"), 2) << Text();
    EXPECT_LT(Text().find("Trade: Sales"), Text().find("Trade: Rent"));
    EXPECT_EQ(g_ReportCTAPCode, 8);
}

// ---- The registry --------------------------------------------------------------------------------------------------

TEST_F(CapitalAllowancesPiecesTest, CapitalAssetsModuleIsReachedThroughTheRegistry) {
    LoadTwoCTAPs();
    // A non-null address shows that the library and function names resolve in the registry. It is
    // a fatal check, so the module is not asked to print when the lookup fails.
    const BlackBoxTemplate::ModuleFunction f =
        BlackBoxTemplate::MakeModuleHandle("kelvcar1.dll", "CGTDevuReportEmbedded", 1, "Test");
    ASSERT_NE(f.address, nullptr);
    // Prints over the dates of the whole 18-month period. With no gains keyed the report still
    // appears, with its heading and the line saying there are none.
    EXPECT_TRUE(PrintCapitalAssetsReportOfCTAP(Day(2022, 1, 1), Day(2023, 6, 30), 6, 1001));
    EXPECT_NE(Text().find("CAPITAL ASSETS REPORT"), std::string::npos);
    EXPECT_NE(Text().find("No chargeable gains"), std::string::npos);
}

}  // namespace
