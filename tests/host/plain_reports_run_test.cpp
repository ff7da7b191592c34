// The plain checking reports through `ctax report` on the demo practice: the posting report (row 3), the trading
// period report (row 2), the fixed assets (row 4), the account mappings (row 6) and the additions (rows 11 and 12),
// with the refusals of a client or a period that is not there.
#include <gtest/gtest.h>

#include <string>

#include "ctax_runner.h"

namespace ctaxtest {
namespace {

// Runs `ctax report` as a program of its own on the demo practice and searches the files it
// writes. Report hands back the exit code and the error text, Slurp reads a text report, and
// PdfText turns a PDF into text so that both forms can be searched alike. Where a report is due, a
// test asserts exit code 0 before it opens any file, so a failed run stops with its error text
// shown.
class PlainReportsRun : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A failed ASSERT inside ImportDemo returns from that helper alone; this wrapper ends
        // SetUp as well, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    Result Report(const std::string& client, const std::string& more) {
        // `more` goes in unquoted so that it can carry several options, such as "--period
        // 2021-12-31 --row 3"; the paths are quoted by Q.
        return Ctax("report " + Q(dir_) + " --client " + client + " --out " + Q(out_) + " " + more);
    }
    // The PDF's text as pdftotext reads it.
    std::string PdfText(const fs::path& pdf) {
        // The string is appended to, not joined as a path, so the text lands beside the data
        // folder and not in it. A second call in one test writes to the same name.
        const fs::path text = dir_.string() + "_pdf.txt";
        written_.push_back(text);
        // An ASSERT does not compile in a function that returns a value, hence EXPECT; -layout
        // keeps the columns of the page.
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    fs::path out_;
};

TEST_F(PlainReportsRun, ThePostingReportListsTheDisallowedEntertainingWithItsTotal) {
    const Result r = Report("ACME01", "--row 3");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out_ / "ACME01-BTP.txt");
    // The searches below start from this position, so a 3,500 printed earlier in the report cannot
    // satisfy them.
    const std::size_t line = text.find("Client entertaining disallowed");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find("3,500", line), std::string::npos) << text;
    // The section's total follows its rule.
    EXPECT_NE(text.find("3,500", text.find("\u2500", line)), std::string::npos) << text;
    const std::string pdf = PdfText(out_ / "ACME01-BTP.pdf");
    EXPECT_NE(pdf.find("Trading Expenses Disallowed"), std::string::npos) << pdf;
    EXPECT_NE(pdf.find("Client entertaining disallowed"), std::string::npos) << pdf;
}

TEST_F(PlainReportsRun, APeriodWithoutReportedPostingsSaysSo) {
    // Having nothing to list is a success with code 0, and the chosen period's end becomes part of
    // the file name.
    const Result r = Report("SMALL04", "--period 2021-12-31 --row 3");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Slurp(out_ / "SMALL04-BTP-2021-12-31.txt").find("No postings"), std::string::npos);
}

TEST_F(PlainReportsRun, AnUnknownClientOrPeriodIsRefusedByName) {
    Result r = Report("NOBODY9", "--row 3");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("NOBODY9"), std::string::npos) << r.err;
    r = Report("ACME01", "--period 2020-12-31 --row 3");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("2020-12-31"), std::string::npos) << r.err;
    // Neither refusal may leave a posting report under ACME01's plain name.
    EXPECT_FALSE(fs::exists(out_ / "ACME01-BTP.txt"));
}

TEST_F(PlainReportsRun, TheTradingPeriodReportHasABlockForEachCTAP) {
    const Result r = Report("LONG03", "--row 2");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out_ / "LONG03-BTT.txt");
    // The eighteen months from 1/7/2022 to 31/12/2023 exceed the twelve that a corporation tax
    // accounting period can last, so they split into twelve months and the remaining six.
    EXPECT_NE(text.find("Corporation tax accounting period from 1/7/2022 to 30/6/2023"), std::string::npos) << text;
    EXPECT_NE(text.find("Corporation tax accounting period from 1/7/2023 to 31/12/2023"), std::string::npos) << text;
    EXPECT_NE(text.find("Shadow advance corporation tax"), std::string::npos);
}

TEST_F(PlainReportsRun, TheFixedAssetReportListsTheAssetsHeldInThePeriod) {
    Result r = Report("BRIDGE02", "--row 4");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out_ / "BRIDGE02-BTF.txt");
    for (const char* asset : {"Delivery van", "Packing line", "Air-conditioning plant"})
        EXPECT_NE(text.find(asset), std::string::npos) << asset << "\n" << text;
    // ACME01's director's car: its initial value, purchase date and price each in a column of its own, the
    // date with its year whole.
    r = Report("ACME01", "--row 4");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string acme = Slurp(out_ / "ACME01-BTF.txt");
    const std::size_t car = acme.find("Director's car");
    ASSERT_NE(car, std::string::npos) << acme;
    // Cuts out the car's own line: the length is the newline's position less the start of the
    // name.
    const std::string line = acme.substr(car, acme.find('\n', car) - car);
    // The exact run of spaces is the check: a shortened year or two columns run together would
    // break the match.
    EXPECT_NE(line.find("42000  03/05/2022     42000"), std::string::npos) << line;
    r = Report("SMALL04", "--period 2021-12-31 --row 4");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Slurp(out_ / "SMALL04-BTF-2021-12-31.txt").find("No fixed assets details have been registered"), std::string::npos);
}

TEST_F(PlainReportsRun, TheAccountMappingsMarkTheAccountsTheChartDoesNotMapByDefault) {
    const Result r = Report("ACME01", "--row 6");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out_ / "ACME01-MAP.txt");
    EXPECT_NE(text.find("Type Of Vazivudi Rur Account :"), std::string::npos) << text;
    // The demo's chart maps no account by default: the business's own mappings are marked, and the note says why.
    const std::size_t interest = text.find("Bank interest received *");
    // The search text includes the asterisk, so the account printed without its mark counts as not
    // found.
    EXPECT_NE(interest, std::string::npos) << text;
    EXPECT_LT(interest, text.find("BUSINESS TAX ACCOUNTS REPORT")) << text;
    EXPECT_NE(text.find("A '*' indicates that the account is not part of the default account mappings."),
              std::string::npos)
        << text;
    const std::string pdf = PdfText(out_ / "ACME01-MAP.pdf");
    EXPECT_NE(pdf.find("CHART : "), std::string::npos) << pdf;
}

TEST_F(PlainReportsRun, TheAdditionsReportsListThePeriodsAdditions) {
    Result r = Report("BRIDGE02", "--row 11");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string text = Slurp(out_ / "BRIDGE02-Additions.txt");
    for (const char* asset : {"Delivery van", "Packing line", "Air-conditioning plant"})
        EXPECT_NE(text.find(asset), std::string::npos) << asset << "\n" << text;
    // This report prints amounts with pence and no thousands comma, unlike the 3,500 of the
    // posting report.
    EXPECT_NE(text.find("107500.00"), std::string::npos) << text;
    r = Report("BRIDGE02", "--row 12");
    ASSERT_EQ(r.code, 0) << r.err;
    text = Slurp(out_ / "BRIDGE02-ShortLifeAdditions.txt");
    EXPECT_NE(text.find("No short life additions in the period"), std::string::npos) << text;
    // The same client has the van among its row 11 additions, so finding it here would mean
    // ordinary additions leak into the short life report.
    EXPECT_EQ(text.find("Delivery van"), std::string::npos) << text;
}

}  // namespace
}  // namespace ctaxtest
