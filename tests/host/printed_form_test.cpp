// The printed CT600 as HMRC's form lays it out: `ctax report --row 10` on the demo practice, read back with
// pdftotext as a practitioner or a checker would, and the CTAP a print takes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class PrintedFormTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    // The CT600 of the client's CTAP as pdftotext -layout reads it.
    std::string Printed(const std::string& client, const std::string& more = "") {
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 10 --out " + Q(out_) + " " + more);
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf =
            out_ / (client + "-CT600-CTAP" + (more.find("--ctap 2") != std::string::npos ? "2" : "1") + ".pdf");
        const fs::path text = pdf.string() + ".pdftotext";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        const std::string s = Slurp(text);
        fs::remove(text);
        return s;
    }
    // The line of the text that holds `label`, from the label on.
    static std::string LineOf(const std::string& text, const std::string& label) {
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return {};
        return text.substr(at, text.find('\n', at) - at);
    }
    static std::string Squeezed(const std::string& line) { return std::regex_replace(line, std::regex(" +"), " "); }
    fs::path out_;
};

TEST_F(PrintedFormTest, TheReturnShowsTheFormsBoxesAndLabelsWithTheFiguresOfTheComputation) {
    const std::string printed = Printed("ACME01");
    // Twelve pages, as the form has, each with its foot as the form's.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 12);
    const std::string squeezed = Squeezed(printed);
    for (int page = 1; page <= 12; ++page)
        EXPECT_NE(squeezed.find("CT600 (2025) Version 3 Page " + std::to_string(page) + " HMRC 04/25\n"),
                  std::string::npos)
            << page;
    // The form's sections and a sample of its boxes, each with its number and HMRC's label.
    for (const char* label :
         {"Company information", "About this return", "Tax calculation", "Chargeable gains", "Deductions and reliefs",
          "Reliefs and deductions in terms of tax", "Tax reconciliation", "Indicators and information",
          "Information about enhanced expenditure and tax reliefs", "Qualifying expenditure", "Losses, deficits and excess amounts",
          "Overpayments and repayments", "Declaration", "1 Company name", "3 Tax reference", "4 Type of company",
          "30 from DD MM YYYY", "40 A repayment is due for this return period", "145 Total turnover from trade",
          "155 Trading profits", "235 Profits before other deductions and reliefs", "315 Profits chargeable to",
          "326 Number of associated companies in this period", "475 Net Corporation Tax liability", "600 Tax outstanding",
          "620 Franked investment income", "690", "780", "860 Do not repay sums of", "920 Name of bank or building society",
          "975 Name", "980 Date DD MM YYYY", "985 Status", "CT600 (2025) Version 3"})
        EXPECT_NE(printed.find(label), std::string::npos) << label;
    // No layout id anywhere on the pages.
    EXPECT_FALSE(std::regex_search(printed, std::regex("\\[[0-9]+\\]"))) << printed;
    // The figures: the ten-digit reference, the year's row of the tax calculation and the charge to the penny,
    // money with pence as the form has them, the marginal relief half a penny up as the computation rounds it.
    EXPECT_NE(LineOf(printed, "3 Tax reference").find("1234567890"), std::string::npos);
    EXPECT_EQ(Squeezed(LineOf(printed, "330 ")), "330 2023 335 171,831 340 25.00% 345 42,957.75");
    EXPECT_NE(LineOf(printed, "430 Corporation Tax").find("42,957.75"), std::string::npos);
    EXPECT_NE(LineOf(printed, "435 Marginal relief").find("1,172.54"), std::string::npos);
    EXPECT_NE(LineOf(printed, "440 Corporation Tax chargeable").find("41,785.21"), std::string::npos);
    EXPECT_NE(LineOf(printed, "30 from DD MM YYYY").find("01 04 2023"), std::string::npos);
    // Box 528 states the self-assessment the return carries; box 220 prints beside 210 and 215 when all are 0; box
    // 145 the turnover of the accounts.
    EXPECT_NE(LineOf(printed, "528 Self-assessment of tax payable").find("41,785.21"), std::string::npos)
        << LineOf(printed, "528 Self-assessment of tax payable");
    for (const char* zero : {"210 Gross chargeable gains", "220 Net chargeable gains"})
        EXPECT_TRUE(std::regex_search(LineOf(printed, zero), std::regex("\\s0(\\.00)?(\\s|$)"))) << LineOf(printed, zero);
    EXPECT_NE(LineOf(printed, "145 Total turnover from trade").find("850,000"), std::string::npos)
        << LineOf(printed, "145 Total turnover from trade");
    // The director's car at the special rate: box 695 with the special rate pool, nothing in box 725.
    std::smatch box695, box725;
    ASSERT_TRUE(std::regex_search(printed, box695, std::regex("special rate +695[^\n]*")));
    EXPECT_NE(box695.str().find("2,369"), std::string::npos) << box695.str();
    ASSERT_TRUE(std::regex_search(printed, box725, std::regex("Other allowances and charges +725[^\n]*")));
    EXPECT_EQ(box725.str().find("2,369"), std::string::npos) << box725.str();
}

TEST_F(PrintedFormTest, ACTAPOfThePeriodIsChosenAndOneItDoesNotHaveIsRefusedWithNothingWritten) {
    const Result computed = Ctax("compute " + Q(dir_) + " --client LONG03 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const json ctaps = json::parse(computed.out)["ctaps"];
    ASSERT_EQ(ctaps.size(), 2u);
    for (int ctap = 1; ctap <= 2; ++ctap) {
        SCOPED_TRACE(ctap);
        const std::string printed = Printed("LONG03", ctap == 1 ? "" : "--ctap 2");
        char charge[32];
        std::snprintf(charge, sizeof charge, "%.2f", ctaps[ctap - 1]["ct_chargeable"].get<double>());
        std::string grouped = charge;
        if (grouped.find('.') > 3) grouped.insert(grouped.find('.') - 3, ",");
        EXPECT_NE(LineOf(printed, "440 Corporation Tax chargeable").find(grouped), std::string::npos) << grouped;
        const std::string start = ctaps[ctap - 1]["start"].get<std::string>();  // yyyy-mm-dd
        const std::string shown = start.substr(8, 2) + " " + start.substr(5, 2) + " " + start.substr(0, 4);
        EXPECT_NE(LineOf(printed, "30 from DD MM YYYY").find(shown), std::string::npos) << shown;
        fs::remove_all(out_);
    }
    for (const char* ctap : {"3", "4", "0", "5", "x"}) {
        const Result r =
            Ctax("report " + Q(dir_) + " --client LONG03 --row 10 --ctap " + ctap + " --out " + Q(out_));
        EXPECT_EQ(r.code, 1) << ctap;
        EXPECT_NE(r.err.find("--ctap"), std::string::npos) << r.err;
        EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_)) << ctap;
    }
    EXPECT_NE(Ctax("report " + Q(dir_) + " --client LONG03 --row 10 --ctap 3 --out " + Q(out_)).err.find("has 2 CTAPs"),
              std::string::npos);
}

}  // namespace
