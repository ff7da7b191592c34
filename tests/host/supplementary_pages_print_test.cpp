// The supplementary pages CT600A to CT600J as printed through the host: every page laid out as the main return's
// pages are, each box with its number and caption on its line and the figure in the box beside it, and the page's
// content running down into its lower half instead of bunching at its top.
#include <gtest/gtest.h>

#include <cstdlib>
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
    {'A', "10006", {1, 2, 3, 4}, {"A1 ", "A2A ", "A2 ", "A3 ", "A5A ", "A4 ", "A5 ", "A6 ", "A7 ", "A9A ", "A8 ",
                                  "A9 ", "A10 ", "A11 ", "A12 ", "A13 "}},
    {'B', "10005", {1, 2, 3}, {"B10 ", "B15 ", "B20 ", "B25 ", "B30 "}},
    {'C', "10004", {1, 2, 3, 4}, {"C1A ", "C1 ", "C1B ", "C1C ", "C2 ", "C3A ", "C3 ", "C4A ", "C4 "}},
    {'D', "10007", {1}, {"D1 ", "D2 ", "D3 ", "D4 ", "D5 ", "D6 ", "D7 ", "D8 ", "D9 ", "D10 ", "D11 ", "D12 ",
                         "D13 ", "D14 ", "D15 ", "D16 "}},
    {'E', "10008", {1, 2, 3}, {"E1 ", "E2 ", "E3 ", "E4 ", "E5 "}},
    {'F', "10009", {1, 2, 3}, {"F1 ", "F2 ", "F3 ", "F4 ", "F5 ", "F6 ", "F7 ", "F8 ", "F9 ", "F11 ", "F12 ",
                               "F13 ", "F10 "}},
    {'G', "10010", {1, 2, 3}, {"G1 "}},
    {'H', "10058", {1, 2}, {}},
    {'I', "10057", {1}, {"I1 ", "I2 ", "I3 ", "I4 ", "I5 ", "I6 ", "I7 ", "I8 ", "I9 ", "I10 ", "I11 ", "I12 "}},
    {'J', "10066", {1}, {"J1 ", "J2 ", "J3 ", "J4 ", "J5 ", "J6 ", "J7 ", "J8 ", "J9 ", "J10 "}},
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
        {"CT600A page 1", "A1 Put an X in box A1", "X"},
        {"CT600A page 1", "Tom Grange", "15,000.00"},
        {"CT600A page 1", "A2 Total of loans in Part 1", "15,000.00"},
        {"CT600A page 1", "A3 Tax chargeable on loans", "5,062.50"},
        {"CT600A page 2", "Tom Grange", "28 06 2024"},
        {"CT600A page 2", "A4 Total amount repaid", "5,000.00"},
        {"CT600A page 2", "A6 Total of boxes A4 and A5", "5,000.00"},
        {"CT600A page 2", "A7 Relief due", "1,687.50"},
        {"CT600A page 4", "A12 Total of all loans outstanding", "15,000.00"},
        {"CT600A page 4", "A13 Tax payable on loans to participators", "3,375.00"},
        {"CT600C page 1", "Grange Group Holdings Ltd", "20,000.00"},
        {"CT600C page 1", "C1 Total group relief claimed", "20,000.00"},
        {"CT600C page 1", "Name of the person authorised", "Tom Grange"},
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

}  // namespace
