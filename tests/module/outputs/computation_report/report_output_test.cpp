/*
 * Runs the report launch path against a scratch client: preparing a row of ReportTable, naming its
 * files, choosing the output, calling the row's entry and printing headings and footers. The
 * fixture swaps the rows' entries for a recorder, so a test sees whether a report would run and
 * with which block, while the log of WrapReportingFactory shows whether the wrapper was asked.
 * Tests of printed text read the pages of the current report or the file written. The table,
 * client globals, log and report state are shared by the process, so SetUp sets them anew and
 * TearDown restores the table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../records/client/client_fixture.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ModuleFiles.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/plain/BusinessTaxAccountsReport.h"
#include "outputs/computation_report/plain/FixedAssetReport.h"
#include "outputs/schedules/bring_forward/BringForwardReport.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "recordstore/kqini.h"
#include "reporting/WrapReporting.h"
#include "shell/MainEntry.h"
#include "outputs/computation_report/output/ReportShellHelpers.h"
#include "outputs/tagged/dimensional/TaggedReportEntries.h"
#include "taxdata/BusinessObjects.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

// Holds the block pointers as passed, so a test can tell a row's own block from another and also
// see a report run with a null block.
std::vector<RP_INIT_t*> g_EntryCalls;
void RecordingEntry(RP_INIT_t* block) { g_EntryCalls.push_back(block); }

// A report that prints one line with the block's settings.
void PrintingEntry(RP_INIT_t* block) {
    g_EntryCalls.push_back(block);
    // The block's output flags and file decide where the text goes, so the same entry serves for
    // the PDF, HTML and text cases.
    rp_openVV(2, block);
    rp_print("Tax computation of %s\n", "ACME");
    rp_close(1);
}

std::string ReadFile(const fs::path& path) {
    // Binary mode keeps line ends and UTF-8 bytes as written. A file that cannot be opened reads
    // as an empty string, so a test comparing two files must also check that one has content.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The body lines of the current report as text, leading blanks dropped.
std::vector<std::string> BodyLines() {
    std::vector<std::string> out;
    for (const RpPage& page : rp_currentreport().pages)
        for (const RpLine& line : page.body)
            for (const std::string& row : rp_renderline(line)) {
                const auto first = row.find_first_not_of(' ');
                // A row of blanks has no first character to start from, and substr at npos would
                // throw, so it becomes an empty string.
                out.push_back(first == std::string::npos ? std::string() : row.substr(first));
            }
    return out;
}

// Adds the report table and the shell's report globals to the client database that ClientFixture
// provides. Row entries are recorders by default; a test that needs real output or a message puts
// another entry in its row.
class ReportOutputTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The rows are copied before the loop below overwrites them, since the copy serves both to
        // restore the table and to check the real entries.
        for (int i = 0; i < kReportTableRows; ++i) saved_[i] = ReportTable[i];
        for (ReportTableRow& row : ReportTable) {
            row.entry = &RecordingEntry;
            // Preparing a report fills the row's block, so a cleared block shows that the values a
            // test finds came from its own call.
            row.block = RP_INIT_t{};
        }
        g_EntryCalls.clear();
        rp_reset();
        WrapReportingFactory::ResetLog();
        // Starts from 0 so that the contexts 1 and 3 expected later can only have been set by
        // preparing the report.
        GetConfigInfo()->SetReportingContext(0);
        g_CurrentReportRow = nullptr;
        g_ReportOptionFlag = 0;
        g_ReportLineSet = 0;
        // A fixed day keeps the date checks independent of the clock; preparing a report carries
        // it into g_ReportDate.
        g_TodayDateForReports = Day(2024, 3, 5);
        g_CTaxCurrency.client_no = kClient;
        g_CTaxCurrency.client_ref = PMCO_INT_REF{2, kClient};
        std::strcpy(g_CTaxCurrency.name, "Acme Ltd");
        std::memset(&g_PeriodData, 0, sizeof g_PeriodData);
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "DVAR1005.KQL", owner, false), kBsOk);
        // File names such as ACME-BTC.pdf take their first part from this record. Without a record
        // for the current client the default paths stay empty, as
        // UnknownClientLeavesTheDefaultPathsClear shows.
        ASSERT_EQ(WriteClientDatabaseRecord("ACME", kClient, 1, 0), kBsOk);
    }
    void TearDown() override {
        // The table outlives the test, so rows left pointing at the recorder would reach other
        // tests in the same process.
        for (int i = 0; i < kReportTableRows; ++i) ReportTable[i] = saved_[i];
        g_CurrentReportRow = nullptr;
        rp_reset();
        WrapReportingFactory::ResetLog();
        std::memset(&g_PeriodData, 0, sizeof g_PeriodData);
        ClientFixture::TearDown();
    }
    fs::path Folder() const { return fs::path(kq::GetDataFolder()); }

    ReportTableRow saved_[kReportTableRows];
};

// Reads saved_ and not ReportTable, whose entries SetUp has already replaced with the recorder.
TEST_F(ReportOutputTest, TableRowsAreTheModulesReports) {
    const struct {
        int index;
        const char* title;
        const char* group;
        const char* category;
        int flag;
    } rows[] = {{0, "Corporation Tax", "VARUDE", "CPN", 1},         {1, "Capital Allowances", "BTCAP", "CAP", 3},
                {5, "Print CT600", "CT20093", "600", 1},            {6, "Print Account Mappings", nullptr, nullptr, 3},
                {10, "Internet Filing CT600", "CT20093", "CTE", 1}, {14, "Corporation Tax", "VARUDE", "CPN", 1},
                {18, "Structures and Buildings", "VARUDE", "GRP", 1}};
    for (const auto& r : rows) {
        const ReportTableRow& row = saved_[r.index];
        EXPECT_STREQ(row.title, r.title);
        // Row 6 has no report group, so the null state is compared first and the text only where
        // one is expected.
        EXPECT_EQ(row.group == nullptr, r.group == nullptr);
        if (r.group != nullptr) {
            EXPECT_STREQ(row.group, r.group);
        }
        if (r.category != nullptr) {
            EXPECT_STREQ(row.category, r.category);
        }
        EXPECT_EQ(row.flag, r.flag);
        // Each row runs its own report.
        if (r.index == 10) EXPECT_EQ(row.entry, &PrintInternetFilingCT600);
        else if (r.index == 0) EXPECT_EQ(row.entry, &RunTaggedComputationReport);
        else if (r.index == 18) EXPECT_EQ(row.entry, &RunStructuresAndBuildingsReport);
        else if (r.index == 5) EXPECT_EQ(row.entry, &PrintCT600);
        else if (r.index == 14) EXPECT_EQ(row.entry, &RunBasicComputationReport);
        else if (r.index == 1) EXPECT_EQ(row.entry, &RunTaggedCapitalAllowancesReport);
        else if (r.index == 13) EXPECT_EQ(row.entry, &RunBringForwardDataReport);
        else if (r.index == 6) {
            EXPECT_EQ(row.entry, &RunBusinessTaxAccountsReport);
        }
    }
    EXPECT_EQ(saved_[7].entry, &PrintCT41G);
    EXPECT_EQ(saved_[9].entry, &RunCapitalAssetsReport);
    EXPECT_EQ(saved_[11].entry, &RunAdditionsReport);
    EXPECT_EQ(saved_[12].entry, &RunShortLifeAdditionsReport);
}

TEST_F(ReportOutputTest, AccountMappingsRunDirectlyWithoutWrapperOrFontGroup) {
    // The setting is a valid one, so a font group still at 0 afterwards shows that it was not read
    // for this row, rather than that there was nothing to read.
    ASSERT_TRUE(kq::IniSetString("Reports", "FontGroup", "3,Name"));
    std::strcpy(ReportTable[6].block.ini_section, "Reports");
    // False does not mean that nothing ran here: the entry was called once, with a null block
    // instead of the row's own.
    EXPECT_FALSE(PrepareReportOutput(6, nullptr));
    ASSERT_EQ(g_EntryCalls.size(), 1u);
    EXPECT_EQ(g_EntryCalls[0], nullptr);
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());
    EXPECT_EQ(ReportTable[6].block.font_group, 0);
}

TEST_F(ReportOutputTest, DefaultPathsFromTheClientsFileNameAndGroup) {
    // Row 1 is alone with its group BTCAP, so the stem is ACME, a hyphen and the first three
    // characters BTC.
    ASSERT_TRUE(PrepareReportOutput(1, nullptr));
    EXPECT_STREQ(g_ReportFilePaths.word_processor, "ACME-BTC.doc");
    EXPECT_STREQ(g_ReportFilePaths.pdf, "ACME-BTC.pdf");
    EXPECT_STREQ(g_ReportFilePaths.html, "ACME-BTC.html");
    // The wrapper prepared it with the row's group and the client's details; the output defaults to the PDF with its text.
    const WrapReportingLog& log = WrapReportingFactory::Log();
    ASSERT_EQ(log.calls, std::vector<std::string>{"prepare"});
    EXPECT_EQ(log.prepare_index, 1);
    EXPECT_EQ(log.prepare_group, "BTCAP");
    EXPECT_EQ(static_cast<std::uint32_t>(log.prepare_client.client_no), kClient);
    EXPECT_EQ(log.prepare_client_name, "Acme Ltd");
    EXPECT_EQ(log.prepare_html_path, "ACME-BTC.html");
    EXPECT_STREQ(ReportTable[1].block.title, "Capital Allowances");
    EXPECT_EQ(ReportTable[1].block.output_flags, kRpOutputPdf | kRpOutputTextFile);
    // The block gets the full path under Reports, while g_ReportFilePaths holds bare file names.
    EXPECT_EQ(std::string(ReportTable[1].block.output_file), (Folder() / "Reports" / "ACME-BTC.pdf").string());
    EXPECT_EQ(g_ReportDate.year, 2024u);
    EXPECT_EQ(g_ReportDate.month, 3);
    EXPECT_EQ(g_ReportDate.day, 5);
    ASSERT_EQ(g_EntryCalls.size(), 1u);
    EXPECT_EQ(g_EntryCalls[0], &ReportTable[1].block);
}

// Every row's files have a name no other row's print gives: the table's name where a row is alone with its report
// group's first three characters, else what the row holds, with the CTAP for a report of CTAPs.
TEST_F(ReportOutputTest, NoTwoRowsOrCTAPsShareTheirFilesNames) {
    // The expected stems cover the three kinds of CTAP argument: a number, the whole set and the
    // period. A row alone with its group adds nothing for the whole set but does add a chosen
    // number, so row 1 gives ACME-BTC and then ACME-BTC-CTAP2.
    const struct {
        int row;
        int ctap;
        const char* name;
    } cases[] = {
        {1, kReportOfAllCTAPs, "ACME-BTC"},                   // alone with its group: the table's name
        {1, 2, "ACME-BTC-CTAP2"},                             // and the CTAP the person chose
        {4, kReportOfPeriod, "ACME-BTF"},
        {6, kReportOfPeriod, "ACME"},                          // no report group
        {0, 1, "ACME-TaggedComputation-CTAP1"},
        {0, kReportOfAllCTAPs, "ACME-TaggedComputation-AllCTAPs"},
        {16, 2, "ACME-TaggedComputationPractice-CTAP2"},
        {8, 3, "ACME-TaggedComputationCurrent-CTAP3"},
        {14, kReportOfAllCTAPs, "ACME-Computation-AllCTAPs"},
        {14, 4, "ACME-Computation-CTAP4"},
        {10, 1, "ACME-CT600-CTAP1"},
        {5, 2, "ACME-CT600OldLayout-CTAP2"},
        {7, 1, "ACME-CT41G"},                                  // the blank form: no CTAP
        {13, kReportOfPeriod, "ACME-BringForward"},
        {15, 1, "ACME-LoansToParticipators"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportFileStem("ACME", c.row, c.ctap), c.name) << c.row;
    // Over every row and CTAP, a name is given once.
    std::set<std::string> names;
    for (int row = 0; row < kReportTableRows; ++row) {
        // Rows without a group are left out of the uniqueness check; row 6, for instance, gives
        // the bare client name.
        if (ReportTable[row].group == nullptr) continue;
        std::set<std::string> rowNames;
        // Some rows give one name for several CTAPs, as the blank form in row 7 does, so a row's
        // names are gathered in a set first. A repeat within a row is then allowed, and a failed
        // insert below means two rows clash.
        for (int ctap : {kReportOfPeriod, kReportOfAllCTAPs, 1, 2, 3, 4}) rowNames.insert(ReportFileStem("ACME", row, ctap));
        for (const std::string& name : rowNames) EXPECT_TRUE(names.insert(name).second) << row << " " << name;
    }
}

// The tagged computation names its files for the CTAP chosen on its form once it is known; a file the person named
// is left as named.
TEST_F(ReportOutputTest, TheFilesAreNamedAgainForTheCTAPChosenAfterwards) {
    ASSERT_TRUE(PrepareReportOutput(0, nullptr));
    RP_INIT_t& block = ReportTable[0].block;
    // With no agent to choose otherwise, the first naming is for CTAP 1.
    EXPECT_EQ(fs::path(block.output_file).filename(), "ACME-TaggedComputation-CTAP1.pdf");
    NameReportFilesForCTAP(&block, 2);
    EXPECT_EQ(fs::path(block.output_file).filename(), "ACME-TaggedComputation-CTAP2.pdf");
    EXPECT_EQ(fs::path(block.output_file).parent_path(), Folder() / "Reports");
    EXPECT_STREQ(g_ReportFilePaths.html, "ACME-TaggedComputation-CTAP2.html");
    NameReportFilesForCTAP(&block, kReportOfAllCTAPs);
    EXPECT_EQ(fs::path(block.output_file).filename(), "ACME-TaggedComputation-AllCTAPs.pdf");

    // Neither the folder nor the name matches the default that was last given, which is how a file
    // named by the person looks to the renaming.
    std::snprintf(block.output_file, sizeof block.output_file, "%s", (Folder() / "mine.pdf").c_str());
    NameReportFilesForCTAP(&block, 1);
    EXPECT_EQ(std::string(block.output_file), (Folder() / "mine.pdf").string());
    // Another row's block is not the current report's.
    NameReportFilesForCTAP(&ReportTable[16].block, 1);
    // The block was cleared in SetUp and row 16 was never prepared, so an empty path shows that
    // the call left it alone.
    EXPECT_EQ(ReportTable[16].block.output_file[0], '\0');
}

TEST_F(ReportOutputTest, CT600RunsWithoutAskingTheWrapper) {
    // The wrapper would refuse if asked, so the report running at all shows that row 5 goes round
    // it; the empty log confirms this.
    WrapReportingFactory::SetRefusePrepare(true);
    ASSERT_TRUE(PrepareReportOutput(5, nullptr));
    EXPECT_STREQ(g_ReportFilePaths.word_processor, "ACME-CT600OldLayout-CTAP1.doc");
    EXPECT_STREQ(g_ReportFilePaths.pdf, "ACME-CT600OldLayout-CTAP1.pdf");
    EXPECT_STREQ(g_ReportFilePaths.html, "ACME-CT600OldLayout-CTAP1.html");
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());
    EXPECT_EQ(GetConfigInfo()->GetReportingContext(), 1);
    ASSERT_EQ(g_EntryCalls.size(), 1u);
    EXPECT_EQ(g_EntryCalls[0], &ReportTable[5].block);
}

TEST_F(ReportOutputTest, RefusedReportDoesNotRun) {
    WrapReportingFactory::SetRefusePrepare(true);
    EXPECT_FALSE(PrepareReportOutput(14, nullptr));
    EXPECT_TRUE(g_EntryCalls.empty());
    // The refusal comes from the wrapper itself, so its one call is in the log although the entry
    // was never reached.
    EXPECT_EQ(WrapReportingFactory::Log().calls, std::vector<std::string>{"prepare"});
}

TEST_F(ReportOutputTest, CancelledOutputChoiceStopsTheReport) {
    auto agent = ua::ScriptAgent::FromText("answer cancel\n");
    // The scripted agent answers for the person while scope lives, and the agent is declared first
    // so that it outlives the scope using it.
    ua::ScopedAgent scope(agent);
    EXPECT_FALSE(PrepareReportOutput(14, nullptr));
    EXPECT_TRUE(g_EntryCalls.empty());
    // An empty log fixes the order: the output is chosen before the wrapper is asked, so a
    // cancelled choice leaves nothing prepared.
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());
}

TEST_F(ReportOutputTest, UnknownClientLeavesTheDefaultPathsClear) {
    // A client number with no record leaves no file name to build on. The report still runs, and
    // its output falls back to a name without the client's part.
    g_CTaxCurrency.client_no = kClient + 1;
    ASSERT_TRUE(PrepareReportOutput(3, nullptr));
    EXPECT_STREQ(g_ReportFilePaths.html, "");
    EXPECT_EQ(std::string(ReportTable[3].block.output_file), (Folder() / "Reports" / "Posting Data.pdf").string());
    EXPECT_EQ(g_EntryCalls.size(), 1u);
}

TEST_F(ReportOutputTest, FontGroupIsTakenOnlyWithANameAfterTheComma) {
    // Three outcomes: "3,Name" sets both group and name; "3" has no comma, so the 7 and Keep
    // already in the block stay; a section that isn't there gives the default 1 and Final,
    // replacing them.
    const struct {
        const char* value;
        int group;
        const char* name;
    } cases[] = {{"3,Name", 3, "Name"}, {"3", 7, "Keep"}, {nullptr, 1, "Final"}};
    for (const auto& c : cases) {
        if (c.value != nullptr) ASSERT_TRUE(kq::IniSetString("Reports", "FontGroup", c.value));
        else ASSERT_TRUE(kq::IniSetString("Other", "Unrelated", "1"));
        RP_INIT_t& block = ReportTable[2].block;
        // The previous turn prepared this same block, so it is cleared before the starting values
        // 7 and Keep are set.
        block = RP_INIT_t{};
        std::strcpy(block.ini_section, c.value != nullptr ? "Reports" : "Missing");
        block.font_group = 7;
        std::strcpy(block.font_group_name, "Keep");
        ASSERT_TRUE(PrepareReportOutput(2, nullptr));
        EXPECT_EQ(block.font_group, c.group) << (c.value ? c.value : "default");
        EXPECT_STREQ(block.font_group_name, c.name);
    }
}

TEST_F(ReportOutputTest, TrackedLaunchMarksTheReportForTheDocumentTracker) {
    // With status 3 the tracking id is 7100 plus the row's index, giving 7114 for row 14 and 7100
    // for row 0. The flag differs between the two rows although the status is the same.
    g_CTaxCurrency.report_status = 3;
    ASSERT_TRUE(PrepareReportOutput(14, nullptr));
    EXPECT_EQ(ReportTable[14].block.tracking_report_id, 7114u);
    EXPECT_EQ(static_cast<std::uint32_t>(ReportTable[14].block.tracking_client.client_no), kClient);
    EXPECT_EQ(ReportTable[14].block.tracking_flag, 1u);
    ASSERT_TRUE(PrepareReportOutput(0, nullptr));
    EXPECT_EQ(ReportTable[0].block.tracking_report_id, 7100u);
    EXPECT_EQ(ReportTable[0].block.tracking_flag, 0u);
    // With status 1 the id stays 0, so row 10 is prepared without being marked for tracking.
    g_CTaxCurrency.report_status = 1;
    ASSERT_TRUE(PrepareReportOutput(10, nullptr));
    EXPECT_EQ(ReportTable[10].block.tracking_report_id, 0u);
    EXPECT_EQ(GetConfigInfo()->GetReportingContext(), 3);
}

TEST_F(ReportOutputTest, NotAvailableReportTellsThePerson) {
    ReportTable[11] = saved_[11];
    // Preparing the report succeeds all the same; it is the entry that tells the person, so the
    // text is looked for in the agent's transcript and not in the return value.
    ReportTable[11].entry = &ReportNotAvailable;  // a row whose report this version lacks
    auto agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scope(agent);
    ASSERT_TRUE(PrepareReportOutput(11, nullptr));
    EXPECT_TRUE(agent.transcript().Contains(kReportNotAvailableText));
}

TEST_F(ReportOutputTest, FooterHoldsThePageNumberOrThePreparationStamp) {
    RP_INIT_t block{};
    // The values stand in the order year, day, month, as the footer's 5 March 2024 shows.
    g_ReportDate = ReportDate{2024, 5, 3};
    for (bool stamp : {false, true}) {
        ASSERT_TRUE(CComputationOptions::SaveDateTimeStamp(stamp));
        rp_openVV(2, &block);
        // The footer is set after the report is opened and before its first line, and the page is
        // read after the close.
        rp_setfooter(&PrintPageHeader, 0, 0);
        rp_print("Body\n");
        rp_close(1);
        const RpPage& page = rp_currentreport().pages.at(0);
        std::vector<std::string> footer;
        for (const RpLine& line : page.footer) footer.push_back(rp_renderline(line).at(0));
        if (!stamp) {
            EXPECT_EQ(footer, std::vector<std::string>{"1"});
        } else {
            ASSERT_EQ(footer.size(), 2u);
            EXPECT_EQ(footer[0], "");
            EXPECT_EQ(footer[1].rfind(" Prepared: 5 March 2024 at ", 0), 0u) << footer[1];
            // The time in the stamp changes from run to run, so the footer is checked by its
            // start, its last 14 characters (eight blanks and Page 1) and its length. Equal length
            // means that the time takes the eight characters of 00:00:00.
            EXPECT_EQ(footer[1].substr(footer[1].size() - 14), "        Page 1");
            EXPECT_EQ(footer[1].size(), std::string(" Prepared: 5 March 2024 at 00:00:00        Page 1").size());
        }
    }
}

TEST_F(ReportOutputTest, NameAndTradeLinesOfTheHeading) {
    // Trade names stop at the first empty one: A, empty, C prints only T/A A, and an empty first
    // one drops B and C too. An empty name between two others keeps its line, as with Acme Ltd and
    // Third, while trailing empty names are left out. One blank line closes the block.
    const struct {
        BusinessNameLines names;
        std::vector<std::string> lines;
    } cases[] = {
        {{{"Acme Ltd", "", ""}, "T/A ", {"A", "", "C"}}, {"Acme Ltd", "T/A A", ""}},
        {{{"Acme Ltd", "", "Third"}, "", {"", "B", "C"}}, {"Acme Ltd", "", "Third", ""}},
        {{{"N1", "N2", ""}, "T/A ", {"A", "B", "C"}}, {"N1", "N2", "T/A A", "B", "C", ""}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(taxdata::bo::SetBusinessNameLines(PMCO_INT_REF{2, kClient}, c.names));
        // Lines of the previous case would otherwise still be in the current report and be
        // compared again.
        rp_reset();
        EXPECT_EQ(PrintTaxDistrictHeader(), 0);
        std::vector<std::string> expected = c.lines;
        // A second blank line ends the tax part, which has no other lines here because SetUp
        // cleared g_PeriodData.
        expected.push_back("");
        EXPECT_EQ(BodyLines(), expected);
    }
    // The name lines are centred in 80 columns.
    EXPECT_EQ(rp_renderline(rp_currentreport().pages.at(0).body.at(0)).at(0), std::string(39, ' ') + "N1");
}

TEST_F(ReportOutputTest, TaxDistrictAndReferenceLines) {
    ASSERT_TRUE(taxdata::bo::SetBusinessNameLines(PMCO_INT_REF{2, kClient}, {{"Acme Ltd", "", ""}, "", {"", "", ""}}));
    const int created = recordstore::CreateKnownFile(GetDBPath(), "dvar0502.kql", owner, false);
    // The file may be there already, which is just as good for the rows inserted next.
    ASSERT_TRUE(created == kBsOk || created == kBsFileAlreadyExists) << created;
    // One code is the start of the other, so a lookup of 123 that matched loosely could return
    // Leeds instead of Cardiff.
    for (const auto& [code, name] : {std::pair{"123", "Cardiff"}, std::pair{"1234", "Leeds"}})
        Insert(GetDBPath(), "dvar0502.kql", 301, 31, [code = code, name = name](KQ_FCB* fcb) {
            // The code has the first four bytes of the record and the name starts at the fifth.
            // 1234 fills its field with no room for a terminator, so the code is copied without
            // one.
            std::memcpy(fcb->rec, code, std::strlen(code));
            std::strcpy(fcb->rec + 4, name);
        });
    // A district comes from the part before the slash or hyphen, or else from the period's prefix.
    // 456 has no row in the table, so its line carries the number alone, and the blank inside
    // 12345 67890 is dropped. With nothing stored, neither line is printed.
    const struct {
        const char* stored;        // the tax reference as the practice keeps it
        const char* periodPrefix;  // the period's own office prefix
        std::vector<std::string> lines;
    } cases[] = {
        // As the practice import keeps it: the reference alone, no district.
        {"1234567890", "", {"Tax Reference:           1234567890"}},
        {"123/1234567890", "", {"Tax District:            123 Cardiff", "Tax Reference:           1234567890"}},
        {"456-12345 67890", "", {"Tax District:            456", "Tax Reference:           1234567890"}},
        {"1234567890", "123", {"Tax District:            123 Cardiff", "Tax Reference:           1234567890"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        std::strcpy(g_PeriodData.client_text_300, c.stored);
        std::strcpy(g_PeriodData.field_10, c.periodPrefix);
        rp_reset();
        EXPECT_EQ(PrintTaxDistrictHeader(), 0);
        const auto& body = rp_currentreport().pages.at(0).body;
        std::vector<std::string> lines;
        // The first two lines are the business name and the blank after it, so the tax lines start
        // at index 2.
        for (std::size_t i = 2; i < body.size(); ++i) lines.push_back(rp_renderline(body[i]).at(0));
        std::vector<std::string> expected = c.lines;
        expected.push_back("");
        EXPECT_EQ(lines, expected) << c.stored << " " << c.periodPrefix;
    }
}

TEST_F(ReportOutputTest, WarningsHeadingStartsANewPage) {
    RP_INIT_t block{};
    rp_openVV(2, &block);
    rp_print("Before\n");
    // Held is buffered when the heading is asked for. The heading must let it out before it
    // changes page, or the line would be lost or land among the warnings.
    rp_bufferon(-1, 0);
    rp_print("Held\n");
    PrintWarningsHeading();
    rp_close(1);
    const auto& pages = rp_currentreport().pages;
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].body.size(), 2u);  // the held line came out first
    std::vector<std::string> second;
    for (const RpLine& line : pages[1].body) second.push_back(rp_renderline(line).at(0));
    EXPECT_EQ(second, (std::vector<std::string>{"", " *** WARNINGS ***", ""}));
    EXPECT_EQ(pages[1].body[1].cells.at(0).attribute, 2);
}

// Mode 1 centres in 80 columns: four characters give (80 - 4) / 2 = 38, and three also give 38 as
// the half is dropped. Mode 2 sets the text to the right, 79 - 4 = 75. Trailing blanks don't
// count, and the pound sign counts as one character though it takes two bytes in UTF-8. Other
// modes give 1, and a null text gives 0.
TEST(CentreTextColumnTest, StartColumnByMode) {
    const struct {
        int mode;
        const char* text;
        int column;
    } cases[] = {{1, "ABCD  ", 38}, {1, "ABC", 38}, {2, "ABCD", 75}, {2, "ABCD   ", 75}, {0, "ABCD", 1},
                 {3, "", 1},        {1, nullptr, 0}, {2, nullptr, 0}, {1, "\u00a3100", 38}, {1, "", 40}};
    for (const auto& c : cases) EXPECT_EQ(CentreTextColumn(c.mode, c.text), c.column) << c.mode << " " << (c.text ? c.text : "null");
}

// ---- The shell's report helpers ----

TEST_F(ReportOutputTest, ReportLineIsUpperCasedForUpperCaseOutput) {
    for (std::uint32_t flag : {0u, 16u}) {
        g_ReportOptionFlag = flag;
        RP_INIT_t block{};
        block.output_flags = kRpOutputTextFile;
        // A bare file name is enough, since the text is read back from the Reports folder below.
        strncpy2(block.output_file, "line.txt", sizeof block.output_file);
        rp_openVV(2, &block);
        PrintReportLine("Acme \u00a3 ltd");
        // The file is read after the close has reported success, so what was printed has been
        // written out.
        ASSERT_EQ(rp_close(1), 1);
        // The pound sign has no upper case and must come through unharmed; changing its two bytes
        // one at a time could break it.
        EXPECT_EQ(ReadFile(Folder() / "Reports" / "line.txt"),
                  flag == 16 ? "ACME \u00a3 LTD\n" : "Acme \u00a3 ltd\n");
    }
}

TEST_F(ReportOutputTest, IXBRLOutputCancelled) {
    ReportTable[14].entry = &PrintingEntry;
    auto agent = ua::ScriptAgent::FromText("answer cancel\n");
    ua::ScopedAgent scope(agent);
    EXPECT_FALSE(SelectIXBRLReportOutput(14, "acme.html"));
    EXPECT_TRUE(g_EntryCalls.empty());
    // A cancelled choice leaves no file under Internet, so nothing was started before the answer
    // came.
    EXPECT_FALSE(fs::exists(Folder() / "Internet" / "acme.html"));
}

TEST_F(ReportOutputTest, IXBRLOutputWrittenUnderInternetAndCopiedOverTheChosenHtmlFile) {
    ReportTable[14].entry = &PrintingEntry;
    fs::create_directories(Folder() / "Internet");
    // Old content lies where the new file goes, so finding the printed page there shows that it
    // was replaced.
    std::ofstream(Folder() / "Internet" / "acme.html") << "old";
    auto agent = ua::ScriptAgent::FromText("answer html file\n");
    ua::ScopedAgent scope(agent);
    ASSERT_TRUE(SelectIXBRLReportOutput(14, "acme.html"));
    ASSERT_EQ(g_EntryCalls.size(), 1u);
    const std::string produced = ReadFile(Folder() / "Internet" / "acme.html");
    // Checks the content before the copy is compared, as two unreadable files would both read as
    // empty and look equal.
    EXPECT_NE(produced.find("<pre class=\"page\" id=\"page1\">Tax computation of ACME\n</pre>"), std::string::npos);
    const fs::path chosen = Folder() / "Reports" / "ACME-Computation-CTAP1.html";
    EXPECT_EQ(ReadFile(chosen), produced);
    // The row's output settings are back as the person chose them.
    EXPECT_EQ(ReportTable[14].block.output_flags, kRpOutputHtml);
    EXPECT_EQ(std::string(ReportTable[14].block.output_file), chosen.string());
    // This status is the one under which preparing a report gives it a tracking id, and the
    // selection below carries the same 7114 for row 14.
    EXPECT_EQ(g_CTaxCurrency.report_status, 3);
    EXPECT_EQ(rp_ixbrlselection().report_id, 7114u);
    EXPECT_EQ(rp_ixbrlselection().title, "Corporation Tax");
}

TEST_F(ReportOutputTest, IXBRLOutputWithoutHtmlChosenCopiesNothing) {
    ReportTable[14].entry = &PrintingEntry;
    ASSERT_TRUE(SelectIXBRLReportOutput(14, "acme.html"));  // unattended: the PDF with its text
    EXPECT_TRUE(fs::exists(Folder() / "Internet" / "acme.html"));
    // The block names a PDF with its text as the person's output, yet the run wrote only the file
    // under Internet. A copy into Reports is made when HTML was the choice, so none of the three
    // names may exist.
    for (const char* name : {"ACME-Computation-CTAP1.html", "ACME-Computation-CTAP1.txt", "ACME-Computation-CTAP1.pdf"})
        EXPECT_FALSE(fs::exists(Folder() / "Reports" / name)) << name;
    EXPECT_EQ(ReportTable[14].block.output_flags, kRpOutputPdf | kRpOutputTextFile);
}

TEST_F(ReportOutputTest, IXBRLOutputFailsWhenTheOldFileCannotBeDeleted) {
    ReportTable[14].entry = &PrintingEntry;
    // A folder with a file inside takes the output's name, and a plain delete cannot remove a
    // folder that isn't empty. The run must stop before the entry is called, as there is nowhere
    // to write.
    fs::create_directories(Folder() / "Internet" / "acme.html");
    std::ofstream(Folder() / "Internet" / "acme.html" / "inside") << "x";
    EXPECT_FALSE(SelectIXBRLReportOutput(14, "acme.html"));
    EXPECT_TRUE(g_EntryCalls.empty());
}

TEST_F(ReportOutputTest, IXBRLOutputRefusesAPathAsFileName) {
    ReportTable[14].entry = &PrintingEntry;
    // The name is joined to the Internet folder, and ".." would lead out of it, so a name with a
    // path in it is refused before the report runs.
    EXPECT_FALSE(SelectIXBRLReportOutput(14, "../acme.html"));
    // Here the file name is a plain one, so the refusal is due to the row number.
    EXPECT_FALSE(SelectIXBRLReportOutput(19, "acme.html"));
    EXPECT_TRUE(g_EntryCalls.empty());
}

}  // namespace
