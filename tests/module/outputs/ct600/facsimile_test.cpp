// The printed CT600 through the installed facsimile layouts: the main return's layout by the return's figures,
// page B's copies for its company rows, blank pages, a page without its layout and the CT41G.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../records/pages/pages_fixture.h"
#include "bustax/paths.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

// Without the environment variable the path is relative to the working directory, so the tests
// then find the layouts only when run from the source root.
std::string SourceLayouts() {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    return std::string(root != nullptr ? root : ".") + "/data/layouts";
}

// Each box printed, with the CFC row page B's copy starts at.
std::vector<std::pair<int, std::uint32_t>> g_printed;
// Returning 0 lets the print go on; a hook that returns 1 stops it, as TheBoxHookStopsThePrint
// shows. Row 0 stands for a null start row.
int NoteBox(int box) {
    g_printed.emplace_back(box, g_CT600BStartRow != nullptr ? g_CT600BStartRow->row_number : 0);
    return 0;
}

class Facsimile : public PagesFixture {
protected:
    // The print works through process-wide state (selection, report, quit flag, log, hook, agent),
    // so each is reset here, after the base fixture has set up, to keep one test's leftovers out
    // of the next.
    void SetUp() override {
        PagesFixture::SetUp();
        LoadOneCTAP();
        g_ComputeCTAPCode = 6;
        // The code the filled return identification box must show; the blank-page test looks for
        // its absence.
        std::strcpy(g_CTaxCurrency.visible_id, "ACME");
        g_CT600PrintSelection = CT600PrintSelection{};
        rp_reset();
        rp_clearuserquit();
        WrapReportingFactory::ResetLog();
        ClearRequiredSchedules();
        g_printed.clear();
        taxi_setfunc(&NoteBox);
        block_ = RP_INIT_t{};
        std::strcpy(block_.title, "Print CT600");
        ua::SetAgent(&agent_);
    }
    // The hook goes first, so nothing is recorded while the rest is released. The company list is
    // freed here too, because a test that stops early may leave it allocated.
    void TearDown() override {
        taxi_setfunc(nullptr);
        FreeControlledForeignCompaniesList();
        lrd_reset();
        rp_reset();
        rp_clearuserquit();
        PagesFixture::TearDown();
    }
    // Installs the layouts of the source folder, leaving out the numbers given.
    void Install(std::initializer_list<int> without = {}) {
        // The staging folder is not emptied between calls. A second Install in the same test can
        // add a layout left out before, as the CT41G test does with 49, but cannot take one away.
        const fs::path source = fs::path(GetDBPath()) / "layout-source";
        fs::create_directories(source);
        for (const auto& entry : fs::directory_iterator(SourceLayouts())) {
            bool skip = false;
            // The number is matched against the whole file name: 49 leaves out "49.layout" and
            // nothing else.
            for (int n : without) skip |= entry.path().filename() == std::to_string(n) + ".layout";
            if (!skip) fs::copy_file(entry.path(), source / entry.path().filename(), fs::copy_options::overwrite_existing);
        }
        // The source folder must hold exactly 17 layouts, so adding one there means changing this
        // number. Numbers left out must be distinct and present: {50, 29} expects 15. A failed
        // ASSERT leaves only this helper, and the calling test carries on.
        ASSERT_EQ(lrd_installlayouts(source.c_str(), GetDBPath()), 17 - static_cast<int>(without.size()));
    }
    // The report's pages, each as its plain text.
    static std::vector<std::string> Pages() {
        // Each page is rendered as a one-page report, so that an index into the result is the
        // page's position in the print.
        std::vector<std::string> pages;
        for (const RpPage& page : rp_currentreport().pages) {
            RpReport one;
            one.pages.push_back(page);
            pages.push_back(rp_rendertext(one));
        }
        return pages;
    }
    // With no line break, find gives npos and the whole page is returned.
    static std::string Title(const std::string& page) { return page.substr(0, page.find('\n')); }
    // The record holds one 2002-form amount (ACT on foreign dividends), its blocks counted as read.
    static void With2002FormAmount() {
        // The flags alone still give the detailed layout, as the next test shows; the non-zero
        // LegacyDeduction is what turns the choice to the 2002 layout.
        CT600Struct* r = GetCT600StructForCTAP(6);
        r->reconciliation.FromBusinessObjects = 1;
        r->income.a.loaded = 1;
        r->repayment_claims.loaded = 1;
        r->deductions.loaded = 1;
        r->deductions.LegacyDeduction = 250.0;
    }

    RP_INIT_t block_{};
    ua::ScriptAgent agent_;
};

TEST_F(Facsimile, AReturnWith2002FormAmountsPrintsItsLayoutsSixteenPagesWhateverTheChoiceOfForm) {
    Install();
    With2002FormAmount();
    // Detailed is asked for here, yet the amount in the record decides.
    EXPECT_EQ(MainReturnLayout(6, true), kLayoutMain2002);
    g_CT600PrintSelection.main = true;
    PrintCT600Facsimile(&block_, true);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 16u);
    // rfind from position 0 can match only at the start of the title. The " - " after the number
    // keeps "page 1" from matching "page 10".
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Title(pages[i]).rfind("CT600 page " + std::to_string(i + 1) + " - ", 0), 0u) << Title(pages[i]);
    // Filled: the return identification box carries the client's code; each box shows its caption, never its id.
    EXPECT_NE(pages[0].find("Return identification"), std::string::npos) << pages[0];
    EXPECT_NE(pages[0].find("ACME"), std::string::npos) << pages[0];
    EXPECT_NE(pages[2].find("Trading profits"), std::string::npos);
    EXPECT_NE(pages[4].find("Box 61A"), std::string::npos);
    for (const std::string& page : pages) EXPECT_EQ(page.find("[603]"), std::string::npos);
    EXPECT_EQ(WrapReportingFactory::Log().calls.front(), "run");
    EXPECT_EQ(WrapReportingFactory::Log().calls.back(), "endrun");
    EXPECT_EQ(taxi_currentlayout(), 0);  // the layouts are released after the print
}

// Same record flags as With2002FormAmount but no amount, so the second argument decides: true
// gives the detailed layout, false the short one.
TEST_F(Facsimile, TheMainReturnFollowsTheDetailedChoiceWithout2002FormAmounts) {
    Install();
    CT600Struct* r = GetCT600StructForCTAP(6);
    r->reconciliation.FromBusinessObjects = 1;
    r->income.a.loaded = 1;
    r->repayment_claims.loaded = 1;
    r->deductions.loaded = 1;
    EXPECT_EQ(MainReturnLayout(6, true), kLayoutMainDetailed);
    EXPECT_EQ(MainReturnLayout(6, false), kLayoutMainShort);
    g_CT600PrintSelection.main = true;
    PrintCT600Facsimile(&block_, false);
    // The short return takes the printed form's twelve pages, as the detailed one does.
    ASSERT_EQ(Pages().size(), 12u);
}

// The layout is still chosen from the record, hence sixteen pages, but the boxes keep their
// captions without the client's figures.
TEST_F(Facsimile, ABlankPagePrintsWithoutCallingItsFetchers) {
    Install();
    With2002FormAmount();
    g_CT600PrintSelection.main = true;
    g_CT600PrintSelection.main_blank = true;
    PrintCT600Facsimile(&block_, false);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 16u);
    EXPECT_NE(pages[0].find("Return identification"), std::string::npos);
    EXPECT_EQ(pages[0].find("ACME"), std::string::npos) << pages[0];
}

TEST_F(Facsimile, PageBTakesACopyOfPagesTwoAndThreeForEachTwelveCompanies) {
    Install();
    // Page 1 prints once and pages 2 and 3 once per copy, with at least one copy: 13 rows need two
    // copies, 1 + 2 x 2 = 5 pages, and 25 rows need three, 7 pages.
    const struct {
        int rows;
        std::size_t pages;
        std::vector<std::uint32_t> copyStarts;  // the row each copy of page 3 starts at (0: the start row cleared)
    } cases[] = {
        {0, 3, {0}},
        {12, 3, {0}},  // one copy: the filler clears the start row
        {13, 5, {1, 13}},
        {25, 7, {1, 13, 25}},
    };
    for (const auto& c : cases) {
        // The print frees the list, so each case appends its rows afresh and numbering starts at 1
        // again.
        for (int i = 0; i < c.rows; ++i) AppendControlledForeignCompany(("Company " + std::to_string(i + 1)).c_str());
        // The list as the CTAP's reader left it.
        GetCT600StructForCTAP(g_ComputeCTAPCode)->controlled_foreign_companies.loaded = 1;
        // Marks the list as belonging to the CTAP being printed, to go with the loaded flag above.
        g_ControlledForeignCompaniesCode = g_ComputeCTAPCode;
        // Without this the starts of earlier cases would be counted again below.
        g_printed.clear();
        g_CT600PrintSelection = CT600PrintSelection{};
        g_CT600PrintSelection.page[1] = true;
        PrintCT600Facsimile(&block_, false);
        const std::vector<std::string> pages = Pages();
        ASSERT_EQ(pages.size(), c.pages) << c.rows;
        EXPECT_EQ(Title(pages[0]).rfind("CT600B page 1", 0), 0u);
        // Box 3001 is printed once in each copy, so its entries give one start row per copy.
        std::vector<std::uint32_t> starts;
        for (const auto& [box, row] : g_printed)
            if (box == 3001) starts.push_back(row);
        EXPECT_EQ(starts, c.copyStarts) << c.rows;
        // The list is freed after page B.
        EXPECT_EQ(g_ControlledForeignCompanies, nullptr);
        // NoteBox reads the row number through this pointer whenever it is not null, so it must
        // not outlive the list.
        EXPECT_EQ(g_CT600BStartRow, nullptr);
    }
}

// The two selected pages fail differently: J is announced as a form not yet finalised, while A is
// named as lacking its data file. B was not selected, so it must not be mentioned.
TEST_F(Facsimile, PageJWithoutItsLayoutIsNotAvailableAndAMissingPageIsNamed) {
    Install({50, 29});
    g_CT600PrintSelection.page[9] = true;
    g_CT600PrintSelection.page[0] = true;
    PrintCT600Facsimile(&block_, false);
    EXPECT_TRUE(agent_.transcript().Contains("CT600J - Form not available"));
    EXPECT_TRUE(agent_.transcript().Contains("The CT600J form has not been finalised"));
    EXPECT_TRUE(agent_.transcript().Contains("facsimile data file for the Schedule A return"));
    EXPECT_FALSE(agent_.transcript().Contains("Schedule B return"));
    EXPECT_TRUE(Pages().empty());
}

TEST_F(Facsimile, TheCT41GPrintsTwoBlankPagesOrReportsItsMissingLayout) {
    Install({49});
    PrintCT41G(&block_);
    bool reported = false;
    for (const kq::ErrorReport& e : kq::Errors())
        reported |= e.code == 616 && e.message == "lrd_read() failed to fetch CT41G form";
    EXPECT_TRUE(reported);
    EXPECT_TRUE(Pages().empty());
    // The layout is read before the report is opened, so a failed read leaves no run or endrun in
    // the log.
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());

    Install();
    // Drops the 616 left by the first half, since the test ends by expecting no errors.
    kq::ClearErrors();
    PrintCT41G(&block_);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 2u);
    // Each box with its caption and its empty frame to write in, never its id.
    for (const char* caption : {"Company name", "Registered office address", "Start of first accounting period"})
        EXPECT_NE(pages[0].find(caption), std::string::npos) << caption;
    for (const char* caption : {"Nature of business", "Directors", "Agent's name and address"})
        EXPECT_NE(pages[1].find(caption), std::string::npos) << caption;
    // The CT41G's box ids begin with 41, such as 4103, so this prefix would catch any id printed
    // in brackets.
    for (const std::string& page : pages) EXPECT_EQ(page.find("[41"), std::string::npos) << page;
    EXPECT_TRUE(kq::Errors().empty());
}

// The scripted key is taken after the first of the two pages, and the page already printed is
// kept.
TEST_F(Facsimile, ThePersonStopsThePrintBetweenPages) {
    Install();
    agent_.LoadText("stop print\n", "stop.key");
    PrintCT41G(&block_);
    EXPECT_EQ(Pages().size(), 1u);
    EXPECT_EQ(rp_userquit(), 0);  // cleared once the print has stopped
    EXPECT_TRUE(agent_.transcript().Contains("stop print"));
}

TEST_F(Facsimile, TheBoxHookStopsThePrint) {
    Install();
    // Replaces NoteBox for this test; the lambda captures nothing, so it converts to the plain
    // function pointer. Boxes before 4103 stay on the page, later ones are absent and page 2 is
    // not begun.
    taxi_setfunc([](int box) { return box == 4103 ? 1 : 0; });
    PrintCT41G(&block_);
    const std::vector<std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find("Registered office address"), std::string::npos);
    EXPECT_EQ(pages[0].find("Date of incorporation"), std::string::npos);
}

TEST_F(Facsimile, ALayoutWithoutAHeaderIsNotRead) {
    EXPECT_FALSE(LayoutExists(49));  // no layout file at all
    Install({38});
    EXPECT_TRUE(LayoutExists(49));
    EXPECT_FALSE(LayoutExists(38));
    // A handle of 0 means the layout was not read; usable handles are positive.
    EXPECT_EQ(lrd_read(38, kLayoutFileName, GetFacsimileCallbackTable(), GetDBPath()), 0);
    const int handle = lrd_read(48, kLayoutFileName, GetFacsimileCallbackTable(), GetDBPath());
    EXPECT_GT(handle, 0);
    EXPECT_EQ(taxi_layoutnumber(handle), 48);
    // The reset ends every handle: the old one then gives layout number 0, and printing through it
    // returns -1.
    lrd_reset();
    EXPECT_EQ(taxi_layoutnumber(handle), 0);
    EXPECT_EQ(taxi(1, 1, 1, handle), -1);
}

}  // namespace

namespace {

TEST_F(Facsimile, AnOutputThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    // All layouts are present, so the output path is the only thing that can fail.
    Install();
    const fs::path blocked = fs::path(GetDBPath()) / "not-a-folder";
    // The temporary stream closes at the end of the statement, so the plain file is on disk before
    // the print tries to use it as a folder.
    std::ofstream(blocked) << "a file where the folder should be";
    block_.output_flags = kRpOutputPdf;
    std::strcpy(block_.output_file, (blocked / "CT41G.pdf").c_str());
    PrintCT41G(&block_);
    bool reported = false;
    for (const kq::ErrorReport& e : kq::Errors()) reported |= e.message == "The CT41G could not be written";
    EXPECT_TRUE(reported);
    EXPECT_FALSE(fs::exists(blocked / "CT41G.pdf"));
    const std::vector<std::string>& calls = WrapReportingFactory::Log().calls;
    // A failed write still closes what was opened: begin is matched by end and run by endrun.
    EXPECT_EQ(calls, (std::vector<std::string>{"run", "begin", "end", "endrun"}));
}

}  // namespace
