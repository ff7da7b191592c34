// The run of the printed basic computation over the CTAPs of a period: its brackets, its order, the options and
// states that change what a CTAP prints, and what follows the run in the practice manager's report mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "basic_sections_fixture.h"
#include "bustaxperiod/BusinessTypes.h"
#include "records/client/ClientSetup.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/TaxPostings.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/datamining/DataMiningRecord.h"
#include "practice/datamining.h"
#include "practice/links.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"
#include "shell/MainEntry.h"
#include "useragent/transcript.h"

namespace {

// Notes every CTAP code the run posts the tax of.
class RecordingPostings final : public TaxPostingsWriter {
public:
    // Answers true so that the run goes on as after a successful posting; the codes are kept in
    // the order they arrive.
    bool WriteCTAP(G_CURRENCY*, std::int32_t code) override {
        codes.push_back(code);
        return true;
    }
    std::vector<std::int32_t> codes;
};

// Runs the report with a recorder in place of the real postings writer and judges it by the
// wrapper's log of calls, the agent's transcript, the printed text and the globals left behind.
class BasicComputationRunTest : public BasicSectionsTest {
protected:
    void SetUp() override {
        BasicSectionsTest::SetUp();
        WrapReportingFactory::ResetLog();
        // The writer is set as a plain pointer to a fixture member, so TearDown must take it away
        // before the member is destroyed.
        SetTaxPostingsWriter(&postings_);
        rp_clearuserquit();
        g_TodayDateForReports = Day(2024, 3, 5);
        std::strcpy(block_.title, "Corporation Tax");
    }
    // The quit flag, the footer and the list of analysed accounts are global. A footer left set
    // would be called by later tests' pages, and a quit left set would stop their sections.
    void TearDown() override {
        SetTaxPostingsWriter(nullptr);
        rp_clearuserquit();
        rp_setfooter(nullptr, 0, 0);
        g_AutoDisallowedList.clear();
        WrapReportingFactory::ResetLog();
        BasicSectionsTest::TearDown();
    }

    // An eighteen-month period: a CTAP of twelve months and one of six, each result record dated as its CTAP.
    void LoadTwoCTAPs() {
        // The shares 12/18 and 6/18 add up to the whole period: the first CTAP ends on 31 December
        // 2022 and the second on 30 June 2023.
        LoadComputationClient(Day(2022, 1, 1), Day(2023, 6, 30), {12.0 / 18.0, 6.0 / 18.0});
        // Code 6 stands for the first CTAP and 7 for the second, which is why tests expect 7 after
        // a run and look up return records by 5 + n.
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        for (int n = 1; n <= 2; ++n) {
            const CCTAP* ctap = Ctap(n);
            ASSERT_NE(ctap, nullptr);
            Result(n)->ctap_start.SetDay(static_cast<std::int32_t>(ctap->GetStartDate()));
            Result(n)->ctap_end.SetDay(static_cast<std::int32_t>(ctap->GetEndDate()));
            Result(n)->currency_factor = 1.0;
        }
    }
    static CCTAP* Ctap(int n) {
        return g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(n));
    }
    // An expense account the client's accounts select for the account analysis.
    void GiveTheClientAnAnalysedAccount() {
        // The line falls in the first CTAP. The totals are read again afterwards so that they
        // include it, and the account number must be the same in the ledger and in the selection.
        AddLedgerLine(1, 4100, 0, 250.0, Day(2022, 3, 1));
        ReadTotals();
        g_AutoDisallowedList = {BT_ORBA_ACCOUNT{4100, 0, 0, 0}};
    }

    void Run() { RunBasicComputationReport(&block_); }

    // The wrapper's calls from the run's start on.
    static std::vector<std::string> Calls() { return WrapReportingFactory::Log().calls; }
    static int Count(const std::vector<std::string>& calls, const std::string& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }
    // The transcript grows through the whole test, so a test with several runs must skip the
    // entries of the earlier ones.
    static std::vector<std::string> Statuses() { return ua::Agent().transcript().Of(ua::EntryKind::Status); }
    static std::vector<std::string> Boxes() { return ua::Agent().transcript().Of(ua::EntryKind::Box); }

    RP_INIT_t block_{};  // no output kinds: the run writes no file
    RecordingPostings postings_;
};

TEST_F(BasicComputationRunTest, EachCTAPPrintsBetweenItsOwnBracketsThenOneAccountAnalysis) {
    LoadTwoCTAPs();
    // The pass without accounts comes first, because the ledger line added for the second pass
    // stays with the client.
    for (const bool accounts : {false, true}) {
        SCOPED_TRACE(accounts);
        WrapReportingFactory::ResetLog();
        if (accounts) GiveTheClientAnAnalysedAccount();
        // Marks where this pass's statuses begin; earlier ones would spoil the counts below.
        const std::size_t before = Statuses().size();
        Run();
        // With accounts a third begin, period, end group follows those of the two CTAPs: the
        // account analysis has brackets of its own.
        const std::vector<std::string> expected =
            accounts ? std::vector<std::string>{"run", "begin", "period", "end", "begin", "period", "end",
                                                "begin", "period", "end", "endrun"}
                     : std::vector<std::string>{"run", "begin", "period", "end", "begin", "period", "end", "endrun"};
        EXPECT_EQ(Calls(), expected);
        // What the run leaves behind is the state of the last CTAP: its code, the first-CTAP flag
        // off, and its end date as the report date in both the client and the block.
        EXPECT_EQ(g_ReportCTAPCode, 7);
        EXPECT_EQ(g_IsFirstCTAP, 0u);
        EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Ctap(2)->GetEndDate());
        EXPECT_EQ(block_.date, static_cast<std::uint32_t>(Day(2023, 6, 30)));
        const std::vector<std::string> all = Statuses();
        const std::vector<std::string> statuses(all.begin() + static_cast<long>(before), all.end());
        EXPECT_EQ(Count(statuses, "status: Report completed"), 2);
        // The account analysis announces itself as in progress but adds no completed status, hence
        // 3 against 2.
        EXPECT_EQ(Count(statuses, "status: Report in progress..."), accounts ? 3 : 2);
    }
}

TEST_F(BasicComputationRunTest, SuppressedNonTradingCTAPPrintsNothingYetTheReportCodeAdvances) {
    LoadTwoCTAPs();
    Ctap(1)->SetIsTrading(false);
    // The run is handed nothing but the block, so the option has to be saved for the run to find
    // it.
    CCorpTaxComputationOptionsModel options(kClient, 1001, 0);
    options.setSuppressNonTradingCTAPReports(true, true);
    ASSERT_TRUE(options.Save());
    // A date outside the period, so that finding the second CTAP's end afterwards proves that the
    // run set it.
    g_CTaxCurrency.report_date.SetDay(static_cast<std::int32_t>(Day(2020, 1, 1)));

    Run();
    EXPECT_EQ(Count(Calls(), "begin"), 1) << "the trading CTAP alone";
    EXPECT_EQ(g_ReportCTAPCode, 7);
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Ctap(2)->GetEndDate());

    // With the trading CTAP suppressed too only the report date stays as it was.
    Ctap(2)->SetIsTrading(false);
    // Put back to the old date, because the first run has moved it.
    g_CTaxCurrency.report_date.SetDay(static_cast<std::int32_t>(Day(2020, 1, 1)));
    WrapReportingFactory::ResetLog();
    Run();
    // The run's outer brackets remain even when no CTAP prints between them.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"run", "endrun"}));
    EXPECT_EQ(g_CTaxCurrency.report_date.GetDay(), Day(2020, 1, 1));
    EXPECT_EQ(g_ReportCTAPCode, 7);
}

TEST_F(BasicComputationRunTest, OnlyThePracticeManagersModePostsAndNeverAfterAQuit) {
    LoadTwoCTAPs();
    const struct {
        int mode;
        bool quit;
        bool posted;
        const char* status;
    } cases[] = {{3, true, false, "Report aborted"},
                 {2, false, false, "Report completed"}, {0, false, false, "Report completed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.quit ? " quit" : ""));
        // The recorder adds to its list, so codes of an earlier case must not count for this one.
        postings_.codes.clear();
        g_CTaxCurrency.report_status = c.mode;
        // The quit flag stays until cleared, so each case sets or clears it explicitly.
        if (c.quit) rp_setuserquit();
        else rp_clearuserquit();
        Run();
        EXPECT_EQ(postings_.codes, c.posted ? std::vector<std::int32_t>{0} : std::vector<std::int32_t>{});
        EXPECT_EQ(ua::StatusLine(), c.status);
    }
}

// The practice manager's mode with the client account's own writer and the practice's mining table.
class PracticeManagersModeTest : public BasicComputationRunTest {
protected:
    // The base SetUp has installed the recorder; setting null here brings back the client
    // account's own writer, whose hand-overs the tests read from the practice's records. Link
    // calls and notices are global and are cleared at both ends.
    void SetUp() override {
        BasicComputationRunTest::SetUp();
        SetTaxPostingsWriter(nullptr);
        practice::ClearLinkCalls();
        ptca015_clear();
        LoadTwoCTAPs();
        for (int n = 1; n <= 2; ++n) {
            CT600Struct* record = GetCT600StructForCTAP(5 + n);
            ASSERT_NE(record, nullptr);
            // The return records get the same CTAP ends as the result records, so that the posted
            // rows can be compared with the latter.
            record->company_information.ctap_end.SetDay(Result(n)->ctap_end.GetDay());
        }
        // Mode 3 is the practice manager's, in which a completed run posts the tax and writes the
        // mining record.
        g_CTaxCurrency.report_status = 3;
    }
    void TearDown() override {
        practice::ClearLinkCalls();
        ptca015_clear();
        BasicComputationRunTest::TearDown();
    }
    // Not part of SetUp, since one test needs the table to be absent.
    static void CreateMiningTable() {
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1460.kql", owner, false), kBsOk);
    }
    // The CTAP end of each row handed to the client account, end row left out.
    static std::vector<long> PostedCTAPEnds() {
        std::vector<long> ends;
        for (const ClientAccountHandOver& h : practice::ReadClientAccountHandOvers(GetDBPath()))
            for (std::size_t at = 0; at + kTaxPostingRowSize <= h.rows.size(); at += kTaxPostingRowSize) {
                if (h.rows[at] == 0) continue;  // the end row
                std::uint32_t end = 0;
                // The end date follows the row's first byte and so may be unaligned; copying the
                // bytes avoids reading it through a cast pointer.
                std::memcpy(&end, &h.rows[at + 1], sizeof end);
                ends.push_back(static_cast<long>(end));
            }
        return ends;
    }
    // In CTAP order, as the comparison with the posted rows covers their order as well as their
    // values.
    static std::vector<long> CTAPEnds() { return {Result(1)->ctap_end.GetDay(), Result(2)->ctap_end.GetDay()}; }
    static bool MiningFailureReported() {
        // Matches part of the message, so that other errors on the list do not count as a mining
        // failure.
        for (const kq::ErrorReport& e : kq::Errors())
            if (e.message.find("data-mining record of the CTAP could not be written") != std::string::npos) return true;
        return false;
    }
    static bool Mined(long ctapEnd) {
        DataMiningTable table;
        return table.Exists(kClient, static_cast<std::uint32_t>(ctapEnd));
    }
};

TEST_F(PracticeManagersModeTest, PostsEveryCTAPsTaxAndWritesTheMiningRecordOfTheLastCTAP) {
    CreateMiningTable();
    Run();
    EXPECT_EQ(ua::StatusLine(), "Report completed");
    EXPECT_EQ(PostedCTAPEnds(), CTAPEnds());
    // Both CTAPs are posted, but only the last one is mined, and the single notice carries its end
    // date.
    EXPECT_FALSE(Mined(Result(1)->ctap_end.GetDay()));
    EXPECT_TRUE(Mined(Result(2)->ctap_end.GetDay()));
    ASSERT_EQ(ptca015_notices().size(), 1u);
    EXPECT_EQ(ptca015_notices()[0].ctap_end, static_cast<std::uint32_t>(Result(2)->ctap_end.GetDay()));
    EXPECT_FALSE(MiningFailureReported());
}

TEST_F(PracticeManagersModeTest, AQuitPostsNothingAndMinesNothing) {
    // With the table in place, the missing rows can be put down to the quit and not to a failed
    // write.
    CreateMiningTable();
    rp_setuserquit();
    Run();
    EXPECT_EQ(ua::StatusLine(), "Report aborted");
    EXPECT_TRUE(PostedCTAPEnds().empty());
    EXPECT_FALSE(Mined(Result(1)->ctap_end.GetDay()));
    EXPECT_FALSE(Mined(Result(2)->ctap_end.GetDay()));
    EXPECT_TRUE(ptca015_notices().empty());
}

TEST_F(PracticeManagersModeTest, WithoutTheMiningTableTheTaxIsPostedAndTheFailureReported) {
    Run();  // the practice's table was never made
    // Posting does not depend on mining: both CTAPs are handed over although the write fails, and
    // no notice goes out for a record that was not written.
    EXPECT_EQ(PostedCTAPEnds(), CTAPEnds());
    EXPECT_TRUE(ptca015_notices().empty());
    EXPECT_TRUE(MiningFailureReported());
}

TEST_F(BasicComputationRunTest, QuitStopsTheSectionsButNotTheCapitalAssetsReport) {
    LoadTwoCTAPs();
    // Both CTAPs get profits, so that the missing profits chargeable line is due to the quit and
    // not to a nil amount.
    Result(1)->pcct = 12000;
    Result(2)->pcct = 6000;
    rp_setuserquit();
    Run();
    const std::string text = Text();
    // The line has two casings, so both must be absent.
    EXPECT_EQ(text.find("PROFITS CHARGEABLE"), std::string::npos) << text;
    EXPECT_EQ(text.find("Profits chargeable"), std::string::npos) << text;
    EXPECT_NE(text.find("CAPITAL ASSETS REPORT"), std::string::npos) << text;
    EXPECT_EQ(Count(Calls(), "begin"), 2) << "each CTAP still opens and closes its output";
}

TEST_F(BasicComputationRunTest, CapitalAssetsReportOnANewPageOnlyWithoutKeyedGains) {
    LoadTwoCTAPs();
    Result(1)->gains_for_period = 5000;  // keyed on the CTAP's page
    Run();
    // Goes through the pages and not the flat text, because the place of the heading on its page
    // matters: index 0 is the first line of the body.
    const RpReport& report = rp_currentreport();
    int reports = 0;
    for (const RpPage& page : report.pages)
        for (std::size_t i = 0; i < page.body.size(); ++i)
            for (const std::string& row : rp_renderline(page.body[i]))
                if (row.find("CAPITAL ASSETS REPORT") != std::string::npos) {
                    ++reports;
                    EXPECT_EQ(i, 0u) << "the report starts its page";
                }
    EXPECT_EQ(reports, 1) << "the second CTAP's alone";
}

TEST_F(BasicComputationRunTest, CompanyOnly) {
    LoadTwoCTAPs();
    g_CTaxCurrency.business_type = 8001;
    // Guards the test's own premise: were 8001 a corporation tax type, the run would rightly
    // print.
    ASSERT_FALSE(IsCorporationTaxBusinessType(g_CTaxCurrency.business_type));
    Run();
    // The refusal comes before the wrapper is called, so not even "run" is logged.
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(ua::StatusLine(), "Option available for limited companies only");
}

TEST_F(BasicComputationRunTest, ClientWithoutPostingsPrintsNoCTAP) {
    LoadTwoCTAPs();
    WithoutPostings();
    // Unlike the refusal of a business type, a client without postings still opens and closes the
    // run.
    Run();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"run", "endrun"}));
}

// A page footer that fails once, as a failing part of the print would.
int g_FooterFailures = 0;
// Counts its calls, not only the failure: the first call throws and leaves 1, and a second would
// return 0 and leave 2.
int FailingFooter() {
    if (g_FooterFailures++ == 0) throw std::runtime_error("the page could not be finished");
    return 0;
}

TEST_F(BasicComputationRunTest, FailureInOneCTAPIsShownAndTheNextCTAPPrints) {
    LoadTwoCTAPs();
    // The counter is global; at zero the next footer call is the one that fails.
    g_FooterFailures = 0;
    Result(1)->pcct = 12000;
    Result(2)->pcct = 6000;
    rp_setfooter(&FailingFooter, 0, 0);
    Run();
    // Exactly 1 means that the footer was called once during the run, so this is checked before
    // the text is asked for.
    ASSERT_EQ(g_FooterFailures, 1) << "the first CTAP's page ended in the failure";
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("An error occurred while printing this CTAP"), std::string::npos) << boxes[0];
    const std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls, (std::vector<std::string>{"run", "begin", "period", "end", "begin", "period", "end", "endrun"}))
        << "the failed CTAP's output was ended and the next CTAP printed";
    // The amount 6,000 is the second CTAP's profits, so its figures were printed and not just its
    // brackets.
    EXPECT_NE(Text().find("6,000"), std::string::npos) << Text();
}

// ---- The warnings memo --------------------------------------------------------------------------------------

TEST_F(BasicComputationRunTest, WarningsMemoChoosesItsWarningsByTradingAndAdditions) {
    LoadTwoCTAPs();
    // The heading appears only when some warning is due: a disagreement counts for a trading CTAP,
    // non-trading additions for a non-trading one. The second case has a disagreement and yet
    // prints no heading.
    const struct {
        bool trading;
        bool disagree;
        bool nonTradingAdditions;
        bool heading;
        bool nonTradingWarning;
    } cases[] = {
        {true, true, false, true, false},    // the additions check of a trading CTAP
        {false, true, false, false, false},  // never for a non-trading CTAP
        {false, true, true, true, true},     // which gets the non-trading warning instead
        {true, false, false, false, false},  // nothing due
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.trading) + std::to_string(c.disagree) + std::to_string(c.nonTradingAdditions));
        // Each case starts on an empty report, as a heading left by the one before would fail the
        // cases that expect none.
        rp_reset();
        Ctap(1)->SetIsTrading(c.trading);
        PrintNCDWarningsMemo(&block_, c.disagree, false, c.nonTradingAdditions, Ctap(1), Result(1));
        const std::string text = Text();
        EXPECT_EQ(text.find("*** WARNINGS ***") != std::string::npos, c.heading) << text;
        EXPECT_EQ(text.find("Additions in a non-trading period.") != std::string::npos, c.nonTradingWarning) << text;
    }
    rp_reset();
    rp_setuserquit();
    // All three flags are on, so it is the quit alone that keeps the memo from printing.
    PrintNCDWarningsMemo(&block_, true, true, true, Ctap(1), Result(1));
    EXPECT_EQ(Text().find("WARNINGS"), std::string::npos);
}

TEST_F(BasicComputationRunTest, AdditionsOfACTAPFromItsPools) {
    LoadTwoCTAPs();
    // The pools are locals and the result record holds plain pointers to them, so the pointers
    // must be cleared before the test returns.
    ap_data general{};
    ap_data motor{};
    Result(1)->general_pool = &general;
    Result(1)->motor_pool = &motor;
    EXPECT_FALSE(CheckPoolAdditionsAgainstAssets(&g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, 1001, Ctap(1)));
    // An addition of 1200 in one pool is enough: the test enters no asset to match it, so the
    // check answers true.
    motor.add_aia = 1200;
    EXPECT_TRUE(CheckPoolAdditionsAgainstAssets(&g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, 1001, Ctap(1)));
    // The second CTAP has a result record of its own, so the first one's pools do not affect it.
    EXPECT_FALSE(CheckPoolAdditionsAgainstAssets(&g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, 1001, Ctap(2)));
    // Reached even when a check above fails, because EXPECT does not end the test.
    Result(1)->general_pool = nullptr;
    Result(1)->motor_pool = nullptr;
}

// ---- The buildings allowance parameters ------------------------------------------------------------------------

TEST_F(BasicComputationRunTest, BuildingsAllowanceParametersKeepThePackedPeriodThenTheSession) {
    G_CURRENCY client{};
    // Each byte differs, so a swapped or shifted field shows; the lowest byte comes first in
    // memory, as 04 03 02 01.
    client.client_no = 0x01020304;
    client.period_id = 0x0A0B0C0D;
    std::strcpy(client.chart_code, "CHRT");
    client.chart_type = 7;
    client.version2 = 1;
    RP_SESSIONDATA session{};
    const BTBA_REPORT_PARAMETERS p = MakeBuildingsAllowanceParameters(client, &session);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&p);
    // The 21 bytes are 4 for the client number, 4 for the period, 5 for the chart code with its
    // ending zero, 4 for the chart type and 4 for the version. The chart type thus starts at
    // offset 13, which holds only while the structure is packed.
    const unsigned char expected[21] = {0x04, 0x03, 0x02, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 'C', 'H', 'R',
                                        'T',  0,    7,    0,    0,    0,    1,    0,    0,    0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    // From the end of the packed period up to the session pointer everything must be zero, padding
    // included.
    for (std::size_t i = sizeof(BTBA_REPORT_PERIOD); i < offsetof(BTBA_REPORT_PARAMETERS, session); ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(p.session, &session);
    EXPECT_EQ(p.context_id, nullptr);
    EXPECT_EQ(p.heading, nullptr);
}

}  // namespace
