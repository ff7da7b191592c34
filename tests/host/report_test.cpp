// ctax report: a row of the report table printed for a client, to PDF with the text beside it.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class ReportTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    Result Report(const std::string& more) {
        return Ctax("report " + Q(dir_) + " --client acme01 --out " + Q(out_) + " " + more);
    }
    // The PDF's text as pdftotext reads it, pages parted by form feeds.
    static std::string PdfText(const fs::path& pdf) {
        const fs::path text = pdf.string() + ".pdftotext";
        const std::string cmd = "pdftotext -layout " + Q(pdf) + " " + Q(text);
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string s = Slurp(text);
        fs::remove(text);
        return s;
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    fs::path out_;
};

TEST_F(ReportTest, InitInstallsTheSeventeenFormLayouts) {
    int layouts = 0;
    for (const auto& e : fs::directory_iterator(dir_ / "layouts")) layouts += e.path().extension() == ".layout";
    EXPECT_EQ(layouts, 17);
    EXPECT_TRUE(fs::exists(dir_ / "ctxlrdw.kql"));
}

TEST_F(ReportTest, TheCT41GPrintsTwoBlankPagesAsPdfAndText) {
    const Result r = Report("--row 7");
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path pdf = out_ / "ACME01-CT41G.pdf";
    const fs::path txt = out_ / "ACME01-CT41G.txt";
    EXPECT_NE(r.out.find(pdf.string()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(txt.string()), std::string::npos) << r.out;
    const std::string text = Slurp(txt);
    const std::string printed = PdfText(pdf);
    EXPECT_EQ(Count(printed, "\f"), 2) << printed;  // two pages
    for (const char* page : {"CT41G page 1 - New company details", "CT41G page 2 - Business and officers"}) {
        EXPECT_NE(text.find(page), std::string::npos);
        EXPECT_NE(printed.find(page), std::string::npos);
    }
    // Both carry each box's caption, with the box left empty to write in, and never a box's id.
    for (const char* caption : {"Company name", "Company registration number", "Registered office address",
                                "Date of incorporation", "Start of first accounting period", "Nature of business",
                                "Accounts made up to", "Directors", "Company secretary", "Agent's name and address"}) {
        EXPECT_NE(text.find(caption), std::string::npos) << caption;
        EXPECT_NE(printed.find(caption), std::string::npos) << caption;
    }
    for (const std::string* output : {&text, &printed}) EXPECT_EQ(output->find("[41"), std::string::npos) << *output;
}

TEST_F(ReportTest, WithoutTheCT41GLayoutTheFolderCheckNamesItAndNoFileIsWritten) {
    // The folder check names the layout ctax init installed before any report is tried.
    fs::remove(dir_ / "layouts" / "49.layout");
    const Result r = Report("--row 7");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find((dir_ / "layouts" / "49.layout").string() + ": missing"), std::string::npos) << r.err;
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_));
}

TEST_F(ReportTest, AScriptChoosesTheOutputAndStopsThePrintAfterThePageItIsOn) {
    const fs::path script = Write("stop.key", "answer PDF file\nstop print\n");
    const Result r = Report("--row 7 --script " + Q(script));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string printed = PdfText(out_ / "ACME01-CT41G.pdf");
    EXPECT_EQ(Count(printed, "\f"), 1) << printed;
    EXPECT_NE(printed.find("Start of first accounting period"), std::string::npos);
    EXPECT_EQ(printed.find("Nature of business"), std::string::npos);
}

TEST_F(ReportTest, ABadRowOrAMissingClientIsRefused) {
    for (const std::string& args : {std::string("--row 19"), std::string("--row x"), std::string("--row -1"),
                                    std::string("")}) {
        const Result r = Report(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_FALSE(r.err.empty()) << args;
    }
    EXPECT_EQ(Ctax("report " + Q(dir_) + " --client NOSUCH --row 7").code, 1);
}

}  // namespace

namespace {

// Every row of every demo company names the company (its registered name, as the headings print it) and carries no
// warning of the demo's own data; a row with nothing to print for the company says so and writes nothing. Row 5
// prints only periods before 1 April 2015 (its own tests), row 7 is the CT41G printed blank for a new company.
class DemoCompanyReportTest : public ReportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DemoCompanyReportTest, EveryRowNamesTheCompanyAndNoneWarnsOfTheDemosData) {
    const std::string id = GetParam();
    std::string name;
    const nlohmann::json demo = nlohmann::json::parse(Slurp(Demo()));
    for (const nlohmann::json& client : demo["clients"])
        if (client["id"] == id) name = client["registered_name"];
    ASSERT_FALSE(name.empty()) << id;
    for (int row = 0; row <= 18; ++row) {
        if (row == 5 || row == 7) continue;
        SCOPED_TRACE(id + " row " + std::to_string(row));
        const fs::path out = out_ / (id + "-" + std::to_string(row));
        const Result r =
            Ctax("report " + Q(dir_) + " --client " + id + " --row " + std::to_string(row) + " --out " + Q(out));
        if (r.code != 0) {
            EXPECT_NE(r.err.find("has nothing to print"), std::string::npos) << r.err;
            continue;
        }
        int texts = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(out)) {
            if (e.path().extension() != ".txt") continue;
            ++texts;
            const std::string text = Slurp(e.path());
            EXPECT_NE(text.find(name), std::string::npos) << e.path() << "\n" << text.substr(0, 2000);
            EXPECT_EQ(text.find("PLEASE CHECK"), std::string::npos) << e.path();
            EXPECT_EQ(text.find("DO NOT AGREE"), std::string::npos) << e.path();
        }
        EXPECT_GE(texts, 1) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoCompanyReportTest,
                         ::testing::Values("ACME01", "BRIDGE02", "LONG03", "SMALL04", "OLD05", "GRANGE06", "TWIN07"));

}  // namespace
