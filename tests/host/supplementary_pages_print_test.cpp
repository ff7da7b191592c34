// The supplementary pages CT600A to CT600J as printed through the host: every page laid out as the main return's
// pages are, each box with its number and caption on its line and the figure in the box beside it, and the page's
// content running down into its lower half instead of bunching at its top.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// A printed page: its text as `pdftotext -layout` gives it and, from `pdftotext -bbox`, its height and the top of
// each word.
struct PrintedPage {
    std::string text;
    double height = 0;
    std::vector<std::pair<double, std::string>> words;  // yMin, word
};

// The value of attribute `name` in the tag starting at `from`.
double Attribute(const std::string& html, std::size_t from, const std::string& name) {
    const std::size_t at = html.find(name + "=\"", from);
    return at == std::string::npos ? 0.0 : std::atof(html.c_str() + at + name.size() + 2);
}

class SupplementaryPagesPrintTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }

    // The pages of the PDF the report command writes for the client's row, read back with pdftotext.
    std::vector<PrintedPage> Print(const std::string& client, int row, const std::string& script,
                                   const std::string& file) {
        const fs::path out = dir_ / "out";
        std::string command = "report " + Q(dir_) + " --client " + client + " --row " + std::to_string(row) +
                              " --out " + Q(out);
        if (!script.empty()) command += " --script " + Q(Write("print.key", script));
        const Result r = Ctax(command);
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = out / file;
        if (!fs::exists(pdf)) return {};
        const fs::path text = dir_ / "printed.txt";
        const fs::path boxes = dir_ / "printed.html";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        EXPECT_EQ(std::system(("pdftotext -bbox " + Q(pdf) + " " + Q(boxes)).c_str()), 0);
        std::vector<PrintedPage> pages;
        std::stringstream all(Slurp(text));
        for (std::string page; std::getline(all, page, '\f');) pages.push_back({page, 0, {}});
        const std::string html = Slurp(boxes);
        std::size_t k = 0;
        for (std::size_t at = html.find("<page "); at != std::string::npos && k < pages.size(); ++k) {
            const std::size_t next = html.find("<page ", at + 1);
            pages[k].height = Attribute(html, at, "height");
            for (std::size_t w = html.find("<word ", at); w != std::string::npos && w < next;
                 w = html.find("<word ", w + 1)) {
                const std::size_t open = html.find('>', w) + 1;
                pages[k].words.emplace_back(Attribute(html, w, "yMin"), html.substr(open, html.find('<', open) - open));
            }
            at = next;
        }
        return pages;
    }

    // The page whose title is `title` ("CT600A page 1"), or null.
    static const PrintedPage* Page(const std::vector<PrintedPage>& pages, const std::string& title) {
        for (const PrintedPage& p : pages)
            if (p.text.find(title + " - ") != std::string::npos) return &p;
        return nullptr;
    }

    // The line of the page whose text, blanks aside at its start, begins with `start`; empty when none does.
    static std::string LineStarting(const std::string& text, const std::string& start) {
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);) {
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos && line.compare(first, start.size(), start) == 0) return line;
        }
        return "";
    }

    // Whether a word of the page other than those of its foot (its lowest line) stands in its lower half.
    static bool ReachesTheLowerHalf(const PrintedPage& page) {
        double foot = 0;
        for (const auto& [y, word] : page.words) foot = std::max(foot, y);
        for (const auto& [y, word] : page.words)
            if (y < foot - 1 && y > page.height / 2) return true;
        return false;
    }
};

// Each form: its letter, the tick of the print-selection form that prints it, its pages that hold boxes, and the
// box numbers it prints, each opening the caption of its box.
struct Form {
    char letter;
    const char* tick;
    std::vector<int> pages;
    std::vector<const char*> numbers;
};

const std::vector<Form> kForms = {
    {'A', "10006", {1, 2, 3, 4}, {"A5 ", "A10A ", "A15 ", "A20 ", "A25A ", "A30 ", "A35 ", "A40 ", "A45 ", "A50A ",
                                  "A55 ", "A60 ", "A65 ", "A70 ", "A75 ", "A80 "}},
    {'B', "10005", {1, 2, 3}, {"B10 ", "B15 ", "B20 ", "B25 ", "B30 ", "B5A ", "B5E "}},
    {'C', "10004", {1, 2, 3, 4}, {"C5A ", "C10 ", "C15 ", "C30 ", "C35 ", "C40 ", "C45 ", "C46 ", "C50 ", "C55 ",
                                  "C60 ", "C65 ", "C70 ", "C75 ", "C80 ", "C85A ", "C90 ", "C95 ", "C100 ", "C105 ",
                                  "C115 ", "C120 ", "C125A ", "C130 ", "C135 ", "C140 ", "C145 ", "C150 ", "C155 ",
                                  "C160 ", "C161 ", "C165 ", "C170 ", "C175 ", "C180 ", "C185 ", "C190A ", "C195 ",
                                  "C200 ", "C205 ", "C210 ", "C220 ", "C225 "}},
    {'D', "10007", {1}, {}},  // the declaration alone, which HMRC's page gives no box number here
    {'E', "10008", {1, 2, 3}, {"E5 ", "E10 ", "E15 ", "E20 ", "E25 ", "E30 ", "E35 ", "E40 ", "E50 ", "E55 ", "E60 ",
                               "E65 ", "E70 ", "E75 ", "E80 ", "E85 ", "E95 ", "E100 ", "E105 ", "E110 ", "E115 ",
                               "E120 ", "E130 ", "E140 ", "E150 ", "E160 ", "E170 ", "E175 ", "E180 ", "E185 ",
                               "E190 "}},
    {'F', "10009", {1, 2, 3}, {"F5A ", "F10 ", "F15A ", "F20A ", "F25A ", "F40A ", "F45 ", "F50 ", "F55A ", "F60A ",
                               "F65 ", "F70 "}},
    {'G', "10010", {1, 2, 3}, {}},
    {'H', "10058", {1, 2}, {"H5A ", "H5D "}},
    {'I', "10057", {1}, {"I5 ", "I10 ", "I20 ", "I25 ", "I30 ", "I35 ", "I40 ", "I45 ", "I50 ", "I55 ", "I60 ",
                         "I65 ", "I70 ", "I75 ", "I80 ", "I85 "}},
    {'J', "10066", {1}, {"J5 ", "J10 ", "J15 ", "J20 ", "J25 ", "J30 ", "J35 ", "J40 ", "J45 ", "J50 "}},
};

TEST_F(SupplementaryPagesPrintTest, EveryFormPrintsFullPagesWithItsBoxesNumbered) {
    std::string script = "answer PDF file\nexpect form Corporation Tax Self-Assessment Return Print\nuntick 10003\n";
    for (const Form& form : kForms) script += std::string("tick ") + form.tick + "\n";
    const std::vector<PrintedPage> pages = Print("OLD05", 5, script + "ok\n", "OLD05-CT600OldLayout-CTAP1.pdf");
    ASSERT_FALSE(pages.empty());
    for (const Form& form : kForms) {
        const std::string name = std::string("CT600") + form.letter;
        std::string text;
        for (const int number : form.pages) {
            const std::string title = name + " page " + std::to_string(number);
            const PrintedPage* page = Page(pages, title);
            ASSERT_NE(page, nullptr) << title;
            text += page->text;
            EXPECT_TRUE(ReachesTheLowerHalf(*page)) << title << ":\n" << page->text;
            // The form's foot closes the page, as the main return's does.
            const std::string foot = LineStarting(page->text, name + "  ");
            EXPECT_NE(foot.find("Page " + std::to_string(number)), std::string::npos) << title << ":\n" << page->text;
        }
        for (const char* number : form.numbers) EXPECT_FALSE(LineStarting(text, number).empty()) << number << text;
    }
}

TEST_F(SupplementaryPagesPrintTest, TheDemosLoansAndGroupReliefPrintTheirFiguresBesideTheirNumberedBoxes) {
    const std::vector<PrintedPage> pages = Print("GRANGE06", 10, "", "GRANGE06-CT600-CTAP1.pdf");
    ASSERT_FALSE(pages.empty());
    struct Figure {
        const char* page;
        const char* caption;  // the line's start
        const char* figure;   // at the line's end
    };
    // Tom Grange's 15,000 made in October 2023 at 33.75%, 5,000 of it repaid within nine months; Sam Grange's loan
    // released in the period; 20,000 of group relief claimed from Grange Group Holdings Ltd.
    const Figure figures[] = {
        {"CT600A page 1", "Company name", "Grange Leisure Limited"},
        {"CT600A page 1", "Period covered by these", "31 03 2024"},
        {"CT600A page 1", "A5 Put an X in box A5", "X"},
        {"CT600A page 1", "Tom Grange", "15,000.00"},
        {"CT600A page 1", "A15 Total of loans in Part 1", "15,000.00"},
        {"CT600A page 1", "A20 Tax chargeable on loans", "5,062.50"},
        {"CT600A page 2", "Tom Grange", "28 06 2024"},
        {"CT600A page 2", "A30 Total amount repaid", "5,000.00"},
        {"CT600A page 2", "A40 Total of boxes A30 and A35", "5,000.00"},
        {"CT600A page 2", "A45 Relief due", "1,687.50"},
        {"CT600A page 4", "A75 Total of all loans outstanding", "15,000.00"},
        {"CT600A page 4", "A80 Tax payable on loans to participators", "3,375.00"},
        {"CT600C page 1", "Grange Group Holdings Ltd", "20,000.00"},
        {"CT600C page 1", "C10 Total group relief claimed", "20,000.00"},
        {"CT600C page 1", "C35 Name of the person authorised", "Tom Grange"},
        {"CT600C page 1", "C40 Status", "Director"},
        {"CT600C page 2", "C95 Company name", "Grange Leisure Limited"},
        {"CT600C page 2", "C105 Accounting period from", "31 03 2024"},
        {"CT600C page 3", "C130 Total group relief for carried-forward", ""},
        {"CT600C page 4", "C200 Company name", "Grange Leisure Limited"},
        {"CT600C page 4", "C210 Accounting period from", "31 03 2024"},
    };
    for (const Figure& f : figures) {
        const PrintedPage* page = Page(pages, f.page);
        ASSERT_NE(page, nullptr) << f.page;
        std::string line = LineStarting(page->text, f.caption);
        line.erase(line.find_last_not_of(' ') + 1);
        const std::string figure = f.figure;
        EXPECT_TRUE(line.size() >= figure.size() && line.compare(line.size() - figure.size(), figure.size(), figure) == 0)
            << f.page << ": " << f.caption << " [" << line << "]\n" << page->text;
    }
    for (const char* title : {"CT600A page 1", "CT600A page 2", "CT600A page 3", "CT600A page 4", "CT600C page 1",
                              "CT600C page 2", "CT600C page 3", "CT600C page 4"}) {
        const PrintedPage* page = Page(pages, title);
        ASSERT_NE(page, nullptr) << title;
        EXPECT_TRUE(ReachesTheLowerHalf(*page)) << title << ":\n" << page->text;
    }
}

// GRANGE06's group relief pages: the company information on every page that has it, with the tax reference in the
// one form the CT600A prints it in; the other company's accounting period beside its claim; a consent printed only
// beside something surrendered.
TEST_F(SupplementaryPagesPrintTest, TheGroupReliefPagesStateTheCompanyAndTheOtherCompanysPeriod) {
    const std::vector<PrintedPage> pages = Print("GRANGE06", 10, "", "GRANGE06-CT600-CTAP1.pdf");
    ASSERT_FALSE(pages.empty());
    // What follows a caption on its line, blanks trimmed.
    const auto After = [](const PrintedPage* page, const std::string& caption) {
        std::string line = LineStarting(page->text, caption);
        if (line.empty()) return std::string("(no line)");
        line.erase(0, line.find(caption) + caption.size());
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    };
    const PrintedPage* loans = Page(pages, "CT600A page 1");
    ASSERT_NE(loans, nullptr);
    const std::string name = After(loans, "Company name");
    const std::string reference = After(loans, "Tax reference");
    EXPECT_TRUE(std::regex_match(reference, std::regex("[0-9]{10}"))) << reference;
    for (const char* title : {"CT600C page 1", "CT600C page 2", "CT600C page 4"}) {
        const PrintedPage* page = Page(pages, title);
        ASSERT_NE(page, nullptr) << title;
        EXPECT_EQ(After(page, "Company name"), name) << title << ":\n" << page->text;
        EXPECT_EQ(After(page, "Tax reference"), reference) << title << ":\n" << page->text;
    }
    // The first claim's row (the first line under the list's headings with a figure) carries the surrendering
    // company's period.
    const PrintedPage* claims = Page(pages, "CT600C page 1");
    std::stringstream in(claims->text);
    std::string row;
    for (std::string line; std::getline(in, line);)
        if (line.find("C5A Name of surrendering") != std::string::npos) {
            while (std::getline(in, row) && row.find_first_of("0123456789") == std::string::npos) continue;
            break;
        }
    EXPECT_TRUE(std::regex_search(row, std::regex("[0-9]{2}/[0-9]{2}/[0-9]{4} - [0-9]{2}/[0-9]{2}/[0-9]{4}")))
        << row << "\n" << claims->text;
    // Nothing surrendered (box C90 blank or 0): no consent.
    const PrintedPage* surrenders = Page(pages, "CT600C page 2");
    const std::string total = After(surrenders, "C90 Total group relief surrendered");
    if (total.empty() || total == "0.00") {
        EXPECT_EQ(After(surrenders, "C115 Name of the person consenting"), "") << surrenders->text;
        EXPECT_EQ(After(surrenders, "C120 Status"), "") << surrenders->text;
    }
}

}  // namespace
