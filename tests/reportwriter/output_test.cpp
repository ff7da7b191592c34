/*
 * Drives the report writer from print calls to finished output and compares the result character
 * by character. rp_openVV takes a block with title, output flags and file name, rp_print fills the
 * lines of the current report through column sets, and rp_close ends it and writes the files asked
 * for. Form pages take another path: a layout file is loaded, its boxes are filled and
 * taxi_printpage prints them into the same report. The report, the error list and the data folder
 * are shared by the whole process, which is why the fixture resets them around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, form feeds and line ends included. A file that cannot
// be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("ctax_rp_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left, so that no test
        // finds an old output file.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        rp_reset();
        kq::ClearErrors();
        block_ = RP_INIT_t{};
        // The title holds characters that HTML has to escape and that a file name cannot keep, and
        // tests below rely on both.
        strncpy2(block_.title, "Test & <Report>", sizeof block_.title);
    }
    void TearDown() override {
        rp_reset();
        kq::SetDataFolder("");
        fs::remove_all(folder_);
    }
    fs::path folder_;
    RP_INIT_t block_{};
};

// Header is passed as a plain function pointer and can carry no state of its own, so its calls are
// counted in a global. A test that reads the count sets it to 0 first.
int g_HeaderCalls = 0;
int Header() {
    ++g_HeaderCalls;
    // The first %a switches to attribute 21 and the second back to 0; both take their number from
    // the arguments and print nothing.
    rp_print("%aSMALL REPORT%a\n", 21, 0);
    return 0;
}
int Footer() {
    // Lines printed between the two calls are marked as headings, which the test reads back from
    // the footer's heading flag.
    rp_columnheadingon();
    rp_print("Page %d\n", rp_pageno());
    rp_columnheadingoff();
    return 0;
}

// Column 1000 is 12 wide and left-justified, column 1001 is 8 wide and right-justified, so amounts
// end at character 12 + 8 = 20. The empty row ends the table.
constexpr RP_COLUMN_ROW kRows[] = {{1000, 12, 0, 10, 10, 1, 0, 1}, {1001, 8, 0, 10, 10, 2, 0, 17}, {}};

// A small report of two pages, rendered whole: header and footer on each page, columns at their positions, a
// right-justified amount with its pound sign, rules, a two-row heading cell and a line that runs onto page 2.
TEST_F(ReportWriterTest, SmallReportRendersWhole) {
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    // Four lines of body fit on a page, without header and footer: the heading cell, Income, Loss
    // and the rule fill page 1, and Total starts page 2. The heading counts once although it takes
    // two rows.
    rp_setpagelength(4);
    rp_setheader(&Header);
    rp_setfooter(&Footer, 0, 0);
    g_HeaderCalls = 0;
    const std::uint16_t set = rp_columnset(0, kRows, 0, 0, 2);
    ASSERT_NE(set, 0);
    rp_selectset(set);
    // The newline inside the argument does not end the line: it puts the pound sign on a second
    // row of the same column.
    rp_print("@%s\n", 1001, "Year\n\u00a3");
    rp_print("@%s@%ulf\n", 1000, "Income", 1001, 1234.4, "de:0 ne:br co:ye ze:bl");
    rp_print("@%s@%ulf\n", 1000, "Loss", 1001, -56.0, "de:0 ne:br co:ye ze:bl");
    // The rule starts at the column moved to and fills its width, here 8 characters. The first
    // argument of rp_printIBM chooses a single (1) or double (2) line.
    rp_gotocolumn(1001);
    rp_printIBM(1, -1, 1);
    rp_print("\n");
    rp_print("@%s@%ulf\n", 1000, "Total", 1001, 1178.4, "de:0 ne:br co:ye ze:bl");
    rp_gotocolumn(1001);
    rp_printIBM(2, -1, 1);
    // The double rule has no newline after it, so the open line is ended here before the report is
    // closed.
    rp_flushlb();
    EXPECT_EQ(rp_close(1), 1);
    EXPECT_EQ(g_HeaderCalls, 2);
    const std::string expected =
        "SMALL REPORT\n"
        "                Year\n"
        "                   \u00a3\n"
        "Income         1,234\n"
        "Loss            (56)\n"
        "            \u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\n"
        "Page 1\n"
        "\f\n"
        "SMALL REPORT\n"
        "Total          1,178\n"
        "            \u2550\u2550\u2550\u2550\u2550\u2550\u2550\u2550\n"
        "Page 2\n";
    EXPECT_EQ(rp_rendertext(rp_currentreport()), expected);
    EXPECT_EQ(rp_lastreportlastpage(), 2);
    ASSERT_EQ(rp_currentreport().pages.size(), 2u);
    EXPECT_TRUE(rp_currentreport().pages[0].footer.at(0).heading);
    EXPECT_EQ(rp_currentreport().pages[0].header.at(0).cells.at(0).attribute, 21);
}

TEST_F(ReportWriterTest, AmountsFollowTheirFieldSpec) {
    // Each case gives an amount, its spec and the text expected. With "le:10 ro:ne co:ye", 1234.5
    // rounds to 1,235 and is padded with five blanks to ten characters, while "ro:no" cuts 12.345
    // to 12.34. Whether an amount is zero is decided after rounding: -0.004 at two decimals is
    // blank under "ze:bl" and does not show as a bracketed 0.00.
    struct Case {
        double amount;
        const char* spec;
        const char* text;
    } cases[] = {
        {1234.5, "le:10 de:0 ne:br ro:ne co:ye ju:ri ze:bl", "     1,235"},
        {-1234567.0, "de:0 ne:br co:ye", "(1,234,567)"},
        {-5.0, "de:0 ne:ns", "-5"},
        {-5.0, "de:0 ne:no", "5"},
        {0.0, "de:0 ze:bl", ""},
        {0.0, "de:0 ze:ni", "NIL"},
        {0.0, "de:0 ze:da", "-"},
        {0.0, "de:2 ze:ze", "0.00"},
        {-0.004, "de:2 ne:br ze:bl", ""},
        {12.345, "de:2 ro:no", "12.34"},
        {7.0, "le:6 de:0 ju:le", "7     "},
        {1000.0, "de:0", "1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(rp_formatamount(c.amount, c.spec), c.text) << c.spec << " " << c.amount;
}

TEST_F(ReportWriterTest, WidthsAndConversionsCountCharacters) {
    constexpr RP_COLUMN_ROW rows[] = {{1000, 6, 0, 0, 0, 2, 0, 0}, {1001, 4, 0, 0, 0, 4, 0, 0}, {}};
    rp_selectset(rp_columnset(0, rows, 0, 0, 0));
    // Both signs take several bytes in UTF-8 but one place on the line. The four characters of the
    // first text get two blanks in the column of 6, and the tick is centred in the column of 4.
    rp_print("@%s@%s\n", 1000, "\u00a3100", 1001, "\u2713");
    // "%-5.3s" cuts four pound signs to three and pads them with two blanks to five. 2.25 lies
    // exactly between two results and comes out as 2.2.
    rp_print("%-5.3s|%3d|%05.1lf|%c|%%\n", "\u00a3\u00a3\u00a3\u00a3", 7, 2.25, 'z');
    // Text inserted through %s prints literally, an "@" too.
    rp_print("%s\n", "a@b");
    const auto& body = rp_currentreport().pages.at(0).body;
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(rp_renderline(body[0]).at(0), "  \u00a3100 \u2713");
    EXPECT_EQ(rp_renderline(body[1]).at(0), "\u00a3\u00a3\u00a3  |  7|002.2|z|%");
    EXPECT_EQ(rp_renderline(body[2]).at(0), "   a@b");  // right-justified in column 1000
}

// A directive without its argument, or with one of another kind, is reported and ends the print there: nothing
// is read past the arguments given.
TEST_F(ReportWriterTest, DirectivesWithoutTheirArgumentAreReported) {
    // The prints are wrapped in functions so that each runs inside the loop, after the error list
    // has been cleared for it.
    const struct {
        std::function<int()> print;
        const char* line;  // the line printed, up to a failing directive
        bool reported;
    } cases[] = {
        {[] { return rp_print("Name: %s\n"); }, "Name:", true},
        {[] { return rp_print("%d items %s\n", 3); }, "3 items", true},
        {[] { return rp_print("@%s\n", "Acme"); }, "", true},  // a text where "@" wants a column
        {[] { return rp_print("%ulf\n", 5.0); }, "", true},    // the field spec is missing
        {[] { return rp_print("%s %d", "ok", 7); }, "ok 7", false},
        {[] { return rp_print("%c%u|%.1lf|%ld", 'x', 7u, 1.25, 9L); }, "x7|1.2|9", false},
    };
    for (const auto& c : cases) {
        kq::ClearErrors();
        EXPECT_EQ(c.print(), c.reported ? 0 : 1) << c.line;
        // A failed print stops before its newline and leaves its line open. Ending it here puts
        // the text on the page and gives the next case a line of its own.
        rp_flushlb();
        const auto& body = rp_currentreport().pages.back().body;
        EXPECT_EQ(rp_renderline(body.back()).at(0), c.line);
        EXPECT_EQ(kq::Errors().size(), c.reported ? 1u : 0u) << c.line;
    }
}

TEST_F(ReportWriterTest, CarriageReturnKeepsTheColumnAndUnknownColumnsKeepThePosition) {
    // A carriage return ends the line but not the column: "two" names no column and is still
    // right-justified in 1001, ending at character 20 like "one".
    rp_selectset(rp_columnset(0, kRows, 0, 0, 2));
    rp_print("@%s\r", 1001, "one");
    rp_print("%s\r", "two");
    rp_print("@%s\n", 1001, "x");
    rp_print("@%s@%s\n", 1000, "left", 4711, "y");  // no column 4711: "y" goes on in column 1000
    rp_print("%s@", "end");                           // an "@" that ends the string takes nothing
    rp_flushlb();
    const auto& body = rp_currentreport().pages.at(0).body;
    ASSERT_EQ(body.size(), 5u);
    EXPECT_EQ(rp_renderline(body[0]).at(0), "                 one");
    EXPECT_EQ(rp_renderline(body[1]).at(0), "                 two");
    EXPECT_EQ(rp_renderline(body[2]).at(0), "                   x");
    EXPECT_EQ(rp_renderline(body[3]).at(0), "lefty");
    EXPECT_EQ(rp_renderline(body[4]).at(0), "end");
    EXPECT_TRUE(kq::Errors().empty());
}

// An amount padded wider than its right-justified column gives up its leading blanks, so that the padding never
// blanks out the column before it; text longer than the column still prints whole.
TEST_F(ReportWriterTest, PaddedAmountsNeverBlankTheColumnBefore) {
    constexpr RP_COLUMN_ROW rows[] = {{1000, 6, 0, 0, 0, 2, 0, 0}, {1001, 6, 0, 0, 0, 2, 0, 0}, {}};
    rp_selectset(rp_columnset(0, rows, 0, 0, 2));
    // "le:10" makes ten characters of each amount, too many for a column of 6. Dropping leading
    // blanks leaves one blank before 12345 and four before 42, so the second amount does not wipe
    // out the first.
    rp_print("@%ulf@%ulf\n", 1000, 12345.0, "le:10 de:0 co:no ju:ri", 1001, 42.0, "le:10 de:0 co:no ju:ri");
    rp_print("@%s\n", 1001, "longer text");
    const auto& body = rp_currentreport().pages.at(0).body;
    ASSERT_EQ(body.size(), 2u) << rp_rendertext(rp_currentreport());
    EXPECT_EQ(rp_renderline(body[0]).at(0), " 12345    42");
    EXPECT_EQ(rp_renderline(body[1]).at(0), "      longer text");
}

TEST_F(ReportWriterTest, BufferedBlockStaysOnOnePage) {
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    rp_setpagelength(5);
    for (int i = 0; i < 3; ++i) rp_print("line %d\n", i);
    // Three of the page's five lines are taken, so the block of three does not fit in the two
    // left. It is held back until rp_bufferoff and then goes to page 2 as a whole.
    rp_bufferon(-1, 0);
    for (int i = 0; i < 3; ++i) rp_print("block %d\n", i);
    EXPECT_EQ(rp_currentreport().pages.at(0).body.size(), 3u);  // held back
    rp_bufferoff(0);
    rp_close(1);
    const auto& pages = rp_currentreport().pages;
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].body.size(), 3u);
    ASSERT_EQ(pages[1].body.size(), 3u);
    EXPECT_EQ(rp_renderline(pages[1].body[0]).at(0), "block 0");
}

TEST_F(ReportWriterTest, PageNumbersStartWhereSetAndLinesLeftEndThePage) {
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    rp_setpage(7);
    rp_setpagelength(10);
    rp_print("one\n");
    EXPECT_EQ(rp_pageno(), 7);
    EXPECT_EQ(rp_linesleft(), 9);
    // One of ten lines is printed and nine are left. Using up exactly those ends page 7, so "two"
    // is the first line of page 8.
    rp_lines(rp_linesleft());
    rp_print("two\n");
    EXPECT_EQ(rp_pageno(), 8);
    rp_throwpage();
    rp_throwpage();  // an empty page is never started
    rp_close(1);
    EXPECT_EQ(rp_currentreport().pages.size(), 2u);
    EXPECT_EQ(rp_lastreportlastpage(), 8);
}

TEST_F(ReportWriterTest, HtmlAndTextFilesAreWrittenAtClose) {
    block_.output_flags = kRpOutputHtml | kRpOutputTextFile;
    // A relative name is taken from the Reports folder under the data folder, and closing the
    // report makes the missing "out" folder. The text file gets the same stem with its own
    // extension.
    strncpy2(block_.output_file, "out/report.html", sizeof block_.output_file);
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    rp_print("Profit & loss <\u00a3>\n");
    ASSERT_EQ(rp_close(1), 1);
    const std::string html = ReadFile((folder_ / "Reports/out/report.html").string());
    // Title and body are escaped in the HTML only; the text file keeps the characters as printed.
    EXPECT_NE(html.find("<title>Test &amp; &lt;Report&gt;</title>"), std::string::npos);
    EXPECT_NE(html.find("<pre class=\"page\" id=\"page1\">Profit &amp; loss &lt;\u00a3&gt;\n</pre>"), std::string::npos);
    EXPECT_EQ(ReadFile((folder_ / "Reports/out/report.txt").string()), "Profit & loss <\u00a3>\n");
}

TEST_F(ReportWriterTest, OutputChoiceSetsFlagsAndFile) {
    {
        // Each script stands in a scope of its own, so its answer serves one choice and the agent
        // is put back before the next.
        auto agent = ua::ScriptAgent::FromText("answer html file\n");
        ua::ScopedAgent scope(agent);
        ASSERT_EQ(rp_selectoutput(&block_, "ACME-BTC.html"), 1);
    }
    EXPECT_EQ(block_.output_flags, kRpOutputHtml);
    EXPECT_EQ(std::string(block_.output_file), (folder_ / "Reports" / "ACME-BTC.html").string());
    {
        auto agent = ua::ScriptAgent::FromText("answer cancel\n");
        ua::ScopedAgent scope(agent);
        const RP_INIT_t before = block_;
        EXPECT_EQ(rp_selectoutput(&block_, "Other"), 0);
        // Compares the whole block byte by byte: a cancelled choice must leave no flag or file
        // name half set.
        EXPECT_EQ(std::memcmp(&before, &block_, sizeof before), 0);
    }
    {
        auto agent = ua::ScriptAgent::FromText("answer pdf file\n");
        ua::ScopedAgent scope(agent);
        ASSERT_EQ(rp_selectoutput(&block_, "ACME-CT2.pdf"), 1);
    }
    EXPECT_EQ(block_.output_flags, kRpOutputPdf);
    EXPECT_EQ(std::string(block_.output_file), (folder_ / "Reports" / "ACME-CT2.pdf").string());
    // Unattended: the PDF with the text beside it, named after the title when no stem is given.
    ASSERT_EQ(rp_selectoutput(&block_, nullptr), 1);
    EXPECT_EQ(block_.output_flags, kRpOutputPdf | kRpOutputTextFile);
    // The title is "Test & <Report>": the angle brackets become underscores in the file name,
    // while the ampersand and the blanks stay.
    EXPECT_EQ(std::string(block_.output_file), (folder_ / "Reports" / "Test & _Report_.pdf").string());
}

// The output choice asks the agent whether anyone answers, whatever kind of agent it is: an agent that says
// nobody answers is never shown the box and gets the PDF with its text; one that answers is asked.
class QueryAgent : public ua::UnattendedAgent {
public:
    // What the agent reports and the button it would press are set apart from each other, so a
    // test can have an agent that nobody stands behind and see that its button is never used.
    QueryAgent(bool unattended, int button) : unattended_(unattended), button_(button) {}
    bool RunsUnattended() const override { return unattended_; }
    int AnswerBox(const ua::BoxView&) override {
        ++asked;
        return button_;
    }
    // Tells a box that was skipped from one that was shown and answered with the same result.
    int asked = 0;

private:
    bool unattended_;
    int button_;
};

// The reverse of QueryAgent: a kind that normally answers from its script, but reports that nobody
// is there.
class ScriptWithoutPerson : public ua::ScriptAgent {
public:
    bool RunsUnattended() const override { return true; }
};

TEST_F(ReportWriterTest, OutputChoiceFollowsTheAgentsAnswerNotItsKind) {
    struct Case {
        const char* name;
        bool unattended;
        int button;  // the button a person takes: 1 text, 2 HTML
        std::uint16_t flags;
        const char* file;
        int asked;
    };
    const Case cases[] = {
        {"unattended kind that answers, takes text", false, 1, kRpOutputTextFile, "R.txt", 1},
        {"unattended kind that answers, takes HTML", false, 2, kRpOutputHtml, "R.html", 1},
        {"nobody answers", true, 1, kRpOutputPdf | kRpOutputTextFile, "R.pdf", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the scope that installs it, so it is destroyed only after the scope has
        // let go of it.
        QueryAgent agent(c.unattended, c.button);
        ua::ScopedAgent scope(agent);
        ASSERT_EQ(rp_selectoutput(&block_, "R"), 1);
        EXPECT_EQ(block_.output_flags, c.flags);
        EXPECT_EQ(fs::path(block_.output_file).filename(), c.file);
        EXPECT_EQ(agent.asked, c.asked);
    }
    // A script agent with nothing keyed that reports nobody there takes the unattended way, not the box's default.
    ScriptWithoutPerson script;
    ua::ScopedAgent scope(script);
    ASSERT_EQ(rp_selectoutput(&block_, "S"), 1);
    EXPECT_EQ(block_.output_flags, kRpOutputPdf | kRpOutputTextFile);
    // An empty transcript shows that the box was not put to the script at all, rather than
    // answered by default.
    EXPECT_TRUE(script.transcript().Text().empty());
}

// What pdftotext reads from a PDF file (pages separated by form feeds); empty when it cannot read it.
std::string PdfText(const fs::path& pdf) {
    const fs::path out = pdf.string() + ".extracted";
    // The paths stand in single quotes for the shell, so they may hold blanks but no single quote.
    const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + out.string() + "' 2>/dev/null";
    // A nonzero result also covers a machine without pdftotext; the callers then fail on the empty
    // text.
    if (std::system(command.c_str()) != 0) return {};
    std::string text = ReadFile(out.string());
    fs::remove(out);
    return text;
}

TEST_F(ReportWriterTest, PdfHoldsEveryLineOfEveryPageWithTheTextBeside) {
    block_.output_flags = kRpOutputPdf | kRpOutputTextFile;
    strncpy2(block_.output_file, "ACME-CT2.pdf", sizeof block_.output_file);
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    rp_orientation(1, 0);
    // With three lines to a page, Turnover, Expenses and Profit fill page 1, and Tax with its
    // double rule goes to page 2.
    rp_setpagelength(3);
    rp_setheader(&Header);
    const std::uint16_t set = rp_columnset(0, kRows, 0, 0, 2);
    rp_selectset(set);
    const char* labels[] = {"Turnover", "Expenses", "Profit", "Tax"};
    const double amounts[] = {125000.0, -4500.5, 120499.5, 22894.9};
    // The two %a set an attribute around the label only: 2 for the last row, 0 for the others. The
    // amounts get two decimals, so -4500.5 is looked for below as (4,500.50).
    for (int i = 0; i < 4; ++i) rp_print("@%a%s%a@%ulf\n", 1000, i == 3 ? 2 : 0, labels[i], 0, 1001, amounts[i], "de:2 ne:br co:ye");
    rp_gotocolumn(1001);
    rp_printIBM(2, -1, 1);
    rp_flushlb();
    ASSERT_EQ(rp_close(1), 1);
    const fs::path pdf = folder_ / "Reports" / "ACME-CT2.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadFile(pdf.string()).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(fs::exists(folder_ / "Reports" / "ACME-CT2.txt"));
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty());
    // Two pages: one form feed between them (pdftotext ends every page with one).
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
    // Everything after the first form feed. The header has to be found here again, since it is
    // printed on each page.
    const std::string page2 = text.substr(text.find('\f') + 1);
    EXPECT_NE(page2.find("SMALL REPORT"), std::string::npos);
    for (const char* line : {"Turnover", "125,000.00", "(4,500.50)", "120,499.50"})
        EXPECT_NE(text.substr(0, text.find('\f')).find(line), std::string::npos) << line;
    for (const char* line : {"Tax", "22,894.90"}) EXPECT_NE(page2.find(line), std::string::npos) << line;
    // No rule character is left as text: rules are drawn.
    EXPECT_EQ(text.find("\u2550"), std::string::npos);
}

// A PDF whose folder cannot be made (a file stands in its place) or whose name is taken by a folder is reported,
// rp_close answers 0 and no file, whole or part, is left behind.
TEST_F(ReportWriterTest, PdfThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    const fs::path reports = folder_ / "Reports";
    // The two obstacles: a folder that already has the name of the PDF, with a file in it so that
    // it is not empty, and a plain file where a folder would be needed.
    fs::create_directories(reports / "taken.pdf");
    std::ofstream(reports / "taken.pdf" / "inside") << "x";
    std::ofstream(reports / "notafolder") << "x";
    for (const char* name : {"notafolder/out.pdf", "taken.pdf"}) {
        rp_reset();
        // A copy, so that the flags and name of one round do not carry over to the next.
        RP_INIT_t block = block_;
        block.output_flags = kRpOutputPdf;
        strncpy2(block.output_file, name, sizeof block.output_file);
        ASSERT_EQ(rp_openVV(2, &block), 1);
        rp_print("A line\n");
        EXPECT_EQ(rp_close(1), 0) << name;
        EXPECT_TRUE(rp_writtenfiles().empty()) << name;
        std::vector<std::string> left;
        // Lists the whole tree, so a partly written file under any name would show. The names are
        // sorted because a directory is walked in no fixed order.
        for (const auto& entry : fs::recursive_directory_iterator(reports)) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"inside", "notafolder", "taken.pdf"})) << name;
    }
}

TEST_F(ReportWriterTest, OutputFolderSetByTheHostTakesRelativeNames) {
    const fs::path out = folder_ / "elsewhere";
    rp_setoutputfolder(out.string());
    block_.output_flags = kRpOutputTextFile;
    strncpy2(block_.output_file, "r.txt", sizeof block_.output_file);
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    rp_print("x\n");
    ASSERT_EQ(rp_close(1), 1);
    // An empty name takes the setting back, and relative names go under the data folder's Reports
    // again.
    rp_setoutputfolder("");
    EXPECT_EQ(ReadFile((out / "r.txt").string()), "x\n");
    EXPECT_EQ(rp_outputfolder(), (folder_ / "Reports").string());
}

// A page of a form: each box at its place with its caption and what it holds as its kind shows it, never its
// number, in the text and in the PDF; headings, notes and the foot with the page's number; a page without boxes
// adds nothing.
TEST_F(ReportWriterTest, FormPageShowsCaptionsAndValuesWithoutBoxNumbers) {
    // A box line gives number, page, column, row and width, then as options a line count and a
    // kind, then the caption with its column and width. Rows and columns count from 0: box 2
    // starts at column 50 and is 12 wide, so its right-justified 1,234.50 ends at 50 + 12 = 62.
    // Box 10 is on page 0, which is not printed.
    const fs::path layoutFile = folder_ / "form.layout";
    std::ofstream(layoutFile) << "layout form\n"
                                 "foot \"Form 1\"\n"
                                 "heading 1 0 0 \"Section\"\n"
                                 "box 1 1 20 2 10 \"1 Name\" 0 18\n"
                                 "box 2 1 50 2 12 money \"2 Amount\" 32 16\n"
                                 "box 3 1 20 4 20 2 \"3 Address\" 0 18\n"
                                 "box 4 1 20 7 10 date \"4 Date\" 0 18\n"
                                 "box 5 1 50 7 1 tick \"5 Tick\" 32 16\n"
                                 "box 6 1 50 9 8 pounds \"6 Pounds\" 32 16\n"
                                 "text 1 0 11 30 \"A note of the form, long enough to be broken\"\n"
                                 "box 9 2 0 1 5 \"Nine\"\n"
                                 "box 10 0 0 0 5 \"never printed\"\n";
    const int layout = taxi_loadlayout(layoutFile.c_str(), 0);
    ASSERT_GT(layout, 0);
    EXPECT_EQ(taxi_pagecount(layout), 2);
    // Box 3 has two lines and gets one text for each. Box 9 gets none, so page 2 shows its caption
    // alone.
    const std::pair<long, std::vector<const char*>> values[] = {
        {1, {"Acme"}}, {2, {"1234.5"}}, {3, {"1 High Street", "Newtown"}}, {4, {"31/03/2024"}},
        {5, {"1"}},    {6, {"-171831"}}, {10, {"hidden"}}};
    for (const auto& [id, texts] : values) {
        TAXI_BOXDATA box{};
        ASSERT_EQ(taxi_getbox(layout, id, 0, &box), 0);
        for (const char* text : texts) ASSERT_EQ(taxi_addboxtext(&box, text), 0);
    }
    block_.output_flags = kRpOutputPdf | kRpOutputTextFile;
    strncpy2(block_.output_file, "form.pdf", sizeof block_.output_file);
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    // The result is the number of boxes printed, 6 on page 1 and 1 on page 2. A page or layout
    // that does not exist gives -1 and adds nothing to the report.
    EXPECT_EQ(taxi_printpage(layout, 1), 6);
    EXPECT_EQ(taxi_printpage(layout, 7), -1);
    EXPECT_EQ(taxi_printpage(layout + 100, 1), -1);
    EXPECT_EQ(taxi_printpage(layout, 2), 1);
    ASSERT_EQ(rp_close(1), 1);
    // Each kind changes only what is shown: money gets commas and two decimals, a date has blanks
    // for its slashes, a tick of 1 becomes X, and pounds has no decimals. The note breaks before
    // "enough", which would bring its line to 31 characters against a width of 30. The foot stands
    // on row 14 of both pages, so page 2 is filled up with blank rows.
    EXPECT_EQ(rp_rendertext(rp_currentreport()),
              "Section\n"
              "\n"
              "1 Name              Acme        2 Amount              1,234.50\n"
              "\n"
              "3 Address           1 High Street\n"
              "                    Newtown\n"
              "\n"
              "4 Date              31 03 2024  5 Tick            X\n"
              "\n"
              "                                6 Pounds          -171,831\n"
              "\n"
              "A note of the form, long\n"
              "enough to be broken\n"
              "\n"
              "Form 1                                       Page 1\n"
              "\f\n"
              "Nine\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "Form 1                                       Page 2\n");
    const std::string text = PdfText(folder_ / "Reports" / "form.pdf");
    for (const char* part : {"1 Name", "Acme", "1,234.50", "1 High Street", "Newtown", "31 03 2024", "-171,831",
                             "Page 2", "Nine"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // A "[" would be the sign of a box number, "hidden" was put into the box on page 0, and "never
    // printed" is that box's caption.
    for (const char* absent : {"[", "hidden", "never printed"}) EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 2);
    taxi_freelayout(layout);
}

// A text longer than its box ends in an ellipsis in the box and is printed whole under the page; a caption above
// its box is cut at the next text of its line.
TEST_F(ReportWriterTest, FormTextsNeverRunIntoTheNextBox) {
    const fs::path layoutFile = folder_ / "form.layout";
    std::ofstream(layoutFile) << "box 1 1 0 2 6 \"A caption far longer than its room\"\n"
                                 "box 2 1 10 2 6 \"Next\"\n";
    const int layout = taxi_loadlayout(layoutFile.c_str(), 0);
    ASSERT_GT(layout, 0);
    TAXI_BOXDATA box{};
    ASSERT_EQ(taxi_getbox(layout, 1, 0, &box), 0);
    ASSERT_EQ(taxi_putboxtext(&box, "Overlong value"), 0);
    EXPECT_EQ(taxi_boxtext(layout, 1), "Overlo");
    ASSERT_EQ(rp_openVV(2, &block_), 1);
    // The caption may run past its box of 6 but has to stop before "Next" at column 10: eight
    // characters, the ellipsis and one blank.
    EXPECT_EQ(taxi_printpage(layout, 1), 2);
    ASSERT_EQ(rp_close(1), 1);
    // The value cut on the page is printed whole under it.
    EXPECT_EQ(rp_rendertext(rp_currentreport()),
              "\nA captio\u2026 Next\nOverl\u2026\n\n\n\nIn full:\nA caption far longer than its room: Overlong value\n");
    taxi_freelayout(layout);
}

TEST_F(ReportWriterTest, IxbrlSelectionNeedsATitleAndAClient) {
    const PMCO_INT_REF client{2, 42};
    // A client number of 0 stands for no client, which is refused just like an empty title.
    const PMCO_INT_REF none{2, 0};
    EXPECT_EQ(rp_selectoutput_withdefaultfilenames_ixbrl("", &client, 7100), 0);
    EXPECT_EQ(rp_selectoutput_withdefaultfilenames_ixbrl("Corporation Tax", &none, 7100), 0);
    EXPECT_EQ(rp_selectoutput_withdefaultfilenames_ixbrl("Corporation Tax", &client, 7114), 1);
    // The two refused calls gave 7100 and the accepted one 7114, so the selection comes from the
    // call that answered 1.
    EXPECT_EQ(rp_ixbrlselection().report_id, 7114u);
    EXPECT_EQ(rp_ixbrlselection().title, "Corporation Tax");
}

}  // namespace

namespace {

TEST_F(ReportWriterTest, MarginsComeFromTheUsersSectionAndBadOnesAreRefused) {
    // The blank in the name is left out of the section's name. Without a name the common section
    // is used.
    EXPECT_EQ(rp_getusersection("J Smith"), "RPUSER-JSmith");
    EXPECT_EQ(rp_getusersection(""), "RPUSER");
    EXPECT_EQ(rp_getusersection(nullptr), "RPUSER");
    ASSERT_TRUE(kq::IniSetString("RPUSER-JSmith", "LEFTMARGIN", "72"));
    ASSERT_TRUE(kq::IniSetString("RPUSER-JSmith", "TOPMARGIN", "200"));
    ASSERT_TRUE(kq::IniSetString("RPUSER-JSmith", "RIGHTMARGIN", "ten"));
    RP_MARGINS m;
    rp_get_margins_from_ini("RPUSER-JSmith", &m);
    EXPECT_EQ(m.left, 72);
    EXPECT_EQ(m.top, 36);     // beyond two inches: refused
    EXPECT_EQ(m.right, 36);   // not a number: refused
    EXPECT_EQ(m.bottom, 36);  // not set
    // Only the two refused values are reported. A margin that is not set silently keeps its
    // default of 36.
    EXPECT_EQ(kq::Errors().size(), 2u);

    // The output chosen for the session takes the margins into the block; no client key, no output.
    ua::UnattendedAgent agent;
    ua::ScopedAgent scoped(agent);
    RP_SESSIONDATA session{};
    std::strcpy(session.staff, "J Smith");
    std::strcpy(session.user_section, "RPUSER-JSmith");
    const PMCO_INT_REF none{2, 0};
    EXPECT_EQ(rp_selectoutput_withdefaultfilenames("KQ REPORT", &session, &block_, 1, 0, 0, &none, 0), 0);
    const PMCO_INT_REF client{2, 42};
    // A name already in the block serves as the stem of the file and gets the extension of the
    // output chosen. As nobody answers under this agent, that is the PDF.
    std::strcpy(block_.output_file, "ACME-CT2");
    ASSERT_EQ(rp_selectoutput_withdefaultfilenames("KQ REPORT", &session, &block_, 1, 0, 0, &client, 0), 1);
    EXPECT_EQ(block_.margins.left, 72);
    EXPECT_EQ(fs::path(block_.output_file).filename(), "ACME-CT2.pdf");
}

TEST_F(ReportWriterTest, LayoutLinesTakePagesCallbacksAndCaptions) {
    const fs::path path = folder_ / "t.layout";
    std::ofstream(path) << "layout t\npage 1 The first page\npage 3\ncallback 21 1\ncallback 88 1\n"
                           "box 5 1 2 3 10 \"Turnover \u00a3\"  # a comment\nbox 6 1 2 5 10 2 \"Two lines\"\n";
    const int layout = taxi_loadlayout(path.c_str(), 0);
    ASSERT_GT(layout, 0);
    std::vector<std::uint16_t> callbacks;
    ASSERT_EQ(taxi_pagecallbacks(layout, 1, &callbacks), 0);
    // The callbacks come back in the order of the layout's lines. The lines name no page other
    // than 1, so asking for page 2 gives -1.
    EXPECT_EQ(callbacks, (std::vector<std::uint16_t>{21, 88}));
    EXPECT_EQ(taxi_pagecallbacks(layout, 2, &callbacks), -1);
    EXPECT_EQ(taxi_boxlines(layout, 6), 2);
    ASSERT_EQ(rp_openVV(0, &block_), 1);
    // Page 1 prints its two boxes. Page 3 is declared but holds none and answers 0, while page 2
    // is neither declared nor used by a box and answers -1.
    EXPECT_EQ(taxi_printpage(layout, 1), 2);
    EXPECT_EQ(taxi_printpage(layout, 3), 0);  // a page of its own without boxes
    EXPECT_EQ(taxi_printpage(layout, 2), -1);
    rp_logicalclose();
    const RpReport& report = rp_currentreport();
    ASSERT_EQ(report.pages.size(), 2u);
    EXPECT_EQ(rp_renderline(report.pages[0].body[0])[0], "The first page");
    // The caption stands on the line above its box, the box's two lines each on a line of their own.
    EXPECT_EQ(rp_renderline(report.pages[0].body[2])[0], "  Turnover \u00a3");
    // Box 5 stands on row 3 with its caption on row 2. Box 6 starts on row 5 and has two lines, so
    // its second frame is on row 6.
    EXPECT_EQ(report.pages[0].body[3].cells.size(), 1u);
    EXPECT_TRUE(report.pages[0].body[3].cells[0].boxed);
    EXPECT_TRUE(report.pages[0].body[6].cells[0].boxed);
    taxi_freelayout(layout);
    // Each malformed line is written as the whole file and must make the load answer 0, the value
    // that no loaded layout has.
    for (const char* bad : {"box 7 1 2 3 10 \"unclosed\n", "box 7 1 2 3 10 \"a\" extra\n", "page 0\n",
                            "callback 21\n", "box 7 1 2 3 10 money \"a\" 4\n", "box 7 1 2 3 10 kind \"a\"\n",
                            "heading 1 0 0 bare\n", "text 1 0 0 \"no width\"\n", "foot\n"}) {
        std::ofstream(path) << bad;
        EXPECT_EQ(taxi_loadlayout(path.c_str(), 0), 0) << bad;
    }
}

}  // namespace
