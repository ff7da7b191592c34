// The trade and tax notes of the tagged computation of a period before the dimensional taxonomies, end to end: for
// the demo's OLD05 (one CTAP of 2014, over the financial years 2013 and 2014) `ctax report` writes a document whose
// contents list the trade profit and corporation tax chargeable notes, whose charge is compute's wherever it is
// tagged, and whose net trading profit agrees between the summary and the note. Bad input writes no file.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// A printed amount ("13,320.00", "(1,500)") as a number.
double PrintedAmount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    const double value = digits.empty() ? 0.0 : std::stod(digits);
    return text.find('(') != std::string::npos || text.find('-') != std::string::npos ? -value : value;
}

class TaggedNonDimensionalNotesRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
};

TEST_F(TaggedNonDimensionalNotesRunTest, OLD05sNotesCarryComputesChargeAndTheTradingProfit) {
    const Result computed = Ctax("compute " + Q(dir_) + " --client OLD05 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const json figures = json::parse(computed.out);
    ASSERT_EQ(figures["ctaps"].size(), 1u);
    const double charge = figures["ctaps"][0]["ct_chargeable"].get<double>();
    EXPECT_NEAR(charge, 13320.0, 0.005);

    const fs::path out = dir_ / "out";
    const Result r = Ctax("report " + Q(dir_) + " --client OLD05 --row 16 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    const fs::path xhtml = out / "OLD05-TaggedComputationPractice-CTAP1.xhtml";
    ASSERT_TRUE(fs::exists(xhtml)) << r.out << r.err;
    const std::string document = Slurp(xhtml);
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);

    const TaggedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    const std::string text = parsed.AllText();
    // The notes' headings, and the tax note shows both financial years.
    for (const char* line : {"TRADE PROFIT (LOSS)", "CORPORATION TAX CHARGEABLE", "FY2013", "FY2014",
                             "Apportioned days"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The contents list both notes, numbered, before the notes themselves.
    for (const char* title : {" - Trading Profit (Loss)", " - Corporation Tax Chargeable"}) {
        const auto listed = text.find(title);
        ASSERT_NE(listed, std::string::npos) << title;
        EXPECT_LT(listed, text.find("CORPORATION TAX CHARGEABLE", text.find("CORPORATION TAX SUMMARY"))) << title;
    }

    // The summary's and the note's charge, each compute's.
    const std::vector<std::string> charges = parsed.Facts("CalculationOfCTLiabilityCTChargeable");
    ASSERT_EQ(charges.size(), 2u);
    for (const std::string& c : charges) EXPECT_NEAR(PrintedAmount(c), charge, 0.005) << c;
    // The financial years as hidden facts.
    EXPECT_EQ(parsed.Facts("CalculationOfCTLiabilityFinancialYear1Date"), std::vector<std::string>{"2013"});
    EXPECT_EQ(parsed.Facts("CalculationOfCTLiabilityFinancialYear2Date"), std::vector<std::string>{"2014"});
    // The summary's and the note's net trading profit agree.
    const std::vector<std::string> net = parsed.Facts("TradingProfitsNetTradingProfits");
    ASSERT_GE(net.size(), 2u);
    for (const std::string& n : net) EXPECT_NEAR(PrintedAmount(n), PrintedAmount(net[0]), 0.005) << n;
}

TEST_F(TaggedNonDimensionalNotesRunTest, AnUnknownClientOrPeriodWritesNoFile) {
    const struct {
        std::string args;
        std::string reason;
    } cases[] = {
        {"--client NOSUCH --row 16", "NOSUCH"},
        {"--client OLD05 --row 16 --period 2099-12-31", "client OLD05 has no period ending on"},
    };
    for (const auto& c : cases) {
        const fs::path out = dir_ / "bad";
        const Result r = Ctax("report " + Q(dir_) + " " + c.args + " --out " + Q(out));
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(out / "OLD05-TaggedComputationPractice-CTAP1.xhtml")) << c.args;
        EXPECT_FALSE(fs::exists(out / "NOSUCH-TaggedComputationPractice-CTAP1.xhtml")) << c.args;
    }
}

}  // namespace
