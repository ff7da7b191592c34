// Page CT600A through the host: a practice file gives the demo's OLD05 (a CTAP of 2014) six participators with
// loans; the CT600 print with page A ticked writes the pages with the schedule's reference in the first name box
// and, after the facsimile, the schedule listing all six.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class CT600APrintTest : public DataFolderTest {
protected:
    // The demo's OLD05 alone, its period of 2014 given the loans.
    json OldfieldWithLoans(const json& loans) const {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == "OLD05") client = c;
        client["periods"][0]["loans_to_participators"] = loans;
        demo["clients"] = json::array({client});
        return demo;
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

TEST_F(CT600APrintTest, SixLoansPrintTheScheduleReferenceOnThePageAndTheScheduleAfterIt) {
    json loans = json::array();
    for (int i = 1; i <= 6; ++i)
        loans.push_back({{"name", "Participator " + std::to_string(i)},
                         {"director", i == 1},
                         {"date", "2014-06-01"},
                         {"advanced", 1000 * i}});
    const Result imported =
        Ctax("import " + Q(dir_) + " " + Q(Write("loans.json", OldfieldWithLoans(loans).dump())));
    ASSERT_EQ(imported.code, 0) << imported.err << imported.out;

    const fs::path out = dir_ / "out";
    const fs::path script = Write("page-a.key", "answer PDF file\n"
                                                "expect form Corporation Tax Self-Assessment Return Print\n"
                                                "untick 10003\ntick 10006\nok\n");
    const Result r = Ctax("report " + Q(dir_) + " --client OLD05 --row 5 --out " + Q(out) + " --script " + Q(script));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const fs::path pdf = out / "OLD05-CT600OldLayout-CTAP1.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << r.out;
    const fs::path text = pdf.string() + ".pdftotext";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
    const std::string printed = Slurp(text);
    fs::remove(text);
    const std::size_t schedule = printed.find("Part 1: Loans Made During The Return Period");
    ASSERT_NE(schedule, std::string::npos) << printed;
    const std::string pages = printed.substr(0, schedule);
    EXPECT_TRUE(Has(pages, "Loans to participators by close companies")) << pages;
    EXPECT_TRUE(Has(pages, "Oldfield Services")) << pages;
    EXPECT_TRUE(Has(pages, "01 01 2014")) << pages;
    EXPECT_TRUE(Has(pages, "See Schedule OLD05 - CT600A")) << pages;
    EXPECT_FALSE(Has(pages, "Participator 2")) << pages;
    // 21,000 of loans made in 2014, at 25%.
    EXPECT_TRUE(Has(pages, "21,000.00")) << pages;
    EXPECT_TRUE(Has(pages, "5,250.00")) << pages;
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(Has(printed.substr(schedule), "Participator " + std::to_string(i))) << printed.substr(schedule);
    EXPECT_TRUE(Has(printed.substr(schedule), "\u00a321,000")) << printed.substr(schedule);
}

}  // namespace
