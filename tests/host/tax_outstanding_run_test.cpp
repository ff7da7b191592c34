// The tax outstanding page (page 63) keyed through `ctax run` on the demo's ACME01: income tax deducted reaches the
// computation and comes off the tax payable, and is there at the next run; a figure that is not an amount stops the
// run at its line and stores nothing. Income taxed at source carries the income tax deducted from it into the same
// figure (box 515) and its set-off, in the computation, the printed computation and CT600 and the return.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class TaxOutstandingRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    Result Run(const std::string& name, const std::string& script) {
        return Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write(name, script)));
    }
    json FirstCTAP() {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
};

TEST_F(TaxOutstandingRunTest, IncomeTaxDeductedComesOffTheTaxPayableAndIsThereNextTime) {
    const json before = FirstCTAP();
    ASSERT_DOUBLE_EQ(before["income_tax_deducted"].get<double>(), 0.0);
    const double payable = before["tax_payable"].get<double>();
    ASSERT_GT(payable, 500.0);

    const Result r = Run("itd.key", "page 63\nexpect form Calculation of Tax Outstanding or Overpaid\n"
                                    "set 21514 = 500\nok\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json after = FirstCTAP();
    EXPECT_DOUBLE_EQ(after["income_tax_deducted"].get<double>(), 500.0);
    EXPECT_DOUBLE_EQ(after["tax_payable"].get<double>(), payable - 500.0);

    const Result again = Run("again.key", "page 63\nexpect field 21514 = 500.00\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
    EXPECT_DOUBLE_EQ(FirstCTAP()["income_tax_deducted"].get<double>(), 500.0) << "Cancel without a change keeps it";
}

// ACME01's year to 31 March 2024 (FY2023: main rate 25%, marginal relief 3/200 between 50,000 and 250,000) with a
// posting under "Loan Relationships (Taxed at Source)" of 1,026 received on 30 September 2023, net of income tax at
// the basic rate of 20%: the gross income is 1,026 x 100/80 = 1,282.50, taken as 1,283, and the income tax deducted
// 1,283 - 1,026 = 257 (box 515), which is set off against the corporation tax: the tax payable is the tax chargeable
// less 257. The profits P rise by 1,283 and stay in the marginal band: tax 25% x P - 3/200 x (250,000 - P).
// A further 43 keyed on the page (the page showing 300.00 in all) is kept beside what the posting gives.
TEST_F(TaxOutstandingRunTest, IncomeTaxedAtSourceCarriesItsIncomeTaxIntoTheSetOff) {
    const json before = FirstCTAP();
    json demo = json::parse(std::ifstream(Demo()));
    for (json& c : demo["clients"])
        if (c["id"] == "ACME01")
            c["periods"][0]["postings"].push_back(
                {{"type", 13}, {"amount", 1026}, {"date", "2023-09-30"}, {"description", "Gilt interest received net"}});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("taxed.json", demo.dump()))).code, 0);

    const json after = FirstCTAP();
    EXPECT_DOUBLE_EQ(after["taxed_income"].get<double>(), 1283.0);
    const double profits = after["pcct"].get<double>();
    EXPECT_DOUBLE_EQ(profits, before["pcct"].get<double>() + 1283.0);
    ASSERT_GT(profits, 50000.0);
    ASSERT_LT(profits, 250000.0);
    EXPECT_NEAR(after["ct_chargeable"].get<double>(), 0.25 * profits - 0.015 * (250000.0 - profits), 0.01);
    EXPECT_DOUBLE_EQ(after["income_tax_deducted"].get<double>(), 257.0);
    EXPECT_NEAR(after["tax_payable"].get<double>(), after["tax_chargeable"].get<double>() - 257.0, 0.005);

    // Row 14: the income tax deducted and what of it is set against the tax.
    const fs::path out = dir_ / "row14";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01 --row 14 --out " + Q(out)).code, 0);
    std::string printed;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".txt") printed += Slurp(e.path());
    EXPECT_NE(printed.find("Amount utilised"), std::string::npos) << printed;
    EXPECT_NE(printed.find("257.00"), std::string::npos) << printed;

    // Row 10: box 515 of the printed CT600.
    const fs::path pdfOut = dir_ / "row10";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01 --row 10 --out " + Q(pdfOut)).code, 0);
    const fs::path text = pdfOut / "ct600.txt";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(ReportFile(pdfOut, "ACME01-CT600-CTAP1", ".pdf")) + " " +
                           Q(text)).c_str()),
              0);
    const std::string form = Slurp(text);
    const std::size_t box = form.find("\n515 ");
    ASSERT_NE(box, std::string::npos) << form;
    EXPECT_NE(form.substr(box, form.find('\n', box + 1) - box).find("257.00"), std::string::npos)
        << form.substr(box, 200);

    // The return: box 515 and the tax payable after it; the schemas and the tax authority's rules pass it.
    const std::vector<fs::path> xmls = ViewedReturnFiles("ACME01");
    ASSERT_EQ(xmls.size(), 1u);
    const std::string xml = Slurp(xmls[0]);
    EXPECT_EQ(ElementText(xml, "DeductedIncomeTax"), "257.00") << xml;
    EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "");
    ExpectFileable(xmls[0], dir_.string(), written_, std::multiset<std::string>{"9113", "9965"});

    // The page shows the whole 257; 300 keyed keeps 43 beside it, and the page shows 300.00 again.
    ASSERT_EQ(Run("more.key", "page 63\nexpect field 21514 = 257.00\nset 21514 = 300\nok\nleave\n").code, 0);
    EXPECT_DOUBLE_EQ(FirstCTAP()["income_tax_deducted"].get<double>(), 300.0);
    EXPECT_DOUBLE_EQ(FirstCTAP()["tax_calculation_figure"].get<double>(), 43.0);
    const Result again = Run("again.key", "page 63\nexpect field 21514 = 300.00\ncancel\nleave\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

TEST_F(TaxOutstandingRunTest, AFigureThatIsNotAnAmountStopsTheRunAtItsLine) {
    const Result r = Run("bad.key", "page 63\nset 21514 = five\nok\nleave\n");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.err.find(":2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"five\" is not an amount"), std::string::npos) << r.err;
    EXPECT_DOUBLE_EQ(FirstCTAP()["income_tax_deducted"].get<double>(), 0.0);
}

}  // namespace
