// The tagged computation of periods before the dimensional taxonomies, end to end: `ctax report` writes, for a
// company of 2012 (one period of one CTAP and one of two) and for the demo's OLD05, an XHTML document of the
// non-dimensional taxonomy with its cover sheet, contents and each CTAP's summary, that passes the taxonomy check
// and whose profits chargeable are compute's, CTAP by CTAP. Company and agent names with markup characters reach the document escaped.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

constexpr const char* kSchema = "http://www.hmrc.gov.uk/schemas/ct/comp/taxonomies/2013-07-21/ct-2013-07-21.xsd";

using Parsed = TaggedDocument;

// A printed amount ("12,345", "(1,500)") as a number.
double Amount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    const double value = digits.empty() ? 0.0 : std::stod(digits);
    return text.find('(') != std::string::npos || text.find('-') != std::string::npos ? -value : value;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Companies of 2012 made from the demo's OLD05: one with a calendar year 2012 and one with a period of fifteen months
// to 31 December 2012 (two CTAPs); the first is named with markup characters, and so is its agent.
json FixturePractice(const std::string& demoPath) {
    const json demo = json::parse(Slurp(demoPath));
    json old;
    for (const json& c : demo["clients"])
        if (c["id"] == "OLD05") old = c;
    json year = old;
    year["id"] = "YEAR12";
    year["name"] = "Smith & Sons <Cleaning>";
    year["registered_name"] = "Smith & Sons <Cleaning> Limited";
    year["company_number"] = "07654321";
    year["tax_reference"] = "1234567890";
    year["periods"][0]["start"] = "2012-01-01";
    year["periods"][0]["end"] = "2012-12-31";
    json split = old;
    split["id"] = "LONG12";
    split["name"] = "Long & Short Ltd";
    split["registered_name"] = "Long & Short Limited";
    split["company_number"] = "07654322";
    split["tax_reference"] = "2345678901";
    split["periods"][0]["start"] = "2011-10-01";
    split["periods"][0]["end"] = "2012-12-31";
    year["agent"] = 7;
    json practice = json::object();
    practice["clients"] = json::array({year, split});
    practice["agents"] = json::array({json{{"id", 7},
                                           {"name", "Agent & Co <Leeds>"},
                                           {"address", json::array({"1 High Street", "", "Leeds", "", "", "LS1 1AA"})}}});
    return practice;
}

class TaggedNonDimensionalRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        const fs::path practice = Write("practice-2012.json", FixturePractice(Demo()).dump(2));
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(practice));
        ASSERT_EQ(imported.code, 0) << imported.err;
    }

    // compute's CTAPs of the client.
    json Computed(const std::string& client) {
        const Result computed = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(computed.code, 0) << computed.err;
        const json figures = json::parse(computed.out, nullptr, false);
        EXPECT_FALSE(figures.is_discarded()) << computed.out;
        return figures.is_discarded() ? json::array() : figures["ctaps"];
    }

    // The tagged computation of every CTAP of the client's period (report row 0, or the row given); the document it
    // wrote and, in `printed`, the printed report's text.
    std::string Report(const std::string& client, bool severalCTAPs, std::string* printed = nullptr,
                       const std::string& row = "0") {
        const fs::path out = dir_ / ("out-" + client + "-" + row);
        std::string script;
        if (severalCTAPs)
            script = " --script " + Q(Write("group-" + client, "tick Group all Corporation Tax Accounting Periods\nok\n"));
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row " + row + script + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        // Named by the row and the CTAP printed, every CTAP when grouped.
        const std::string stem = client + (row == "16" ? "-TaggedComputationPractice" : "-TaggedComputation") +
                                 (severalCTAPs ? "-AllCTAPs" : "-CTAP1");
        const fs::path xhtml = out / (stem + ".xhtml");
        EXPECT_TRUE(fs::exists(xhtml)) << r.out << r.err;
        if (printed != nullptr) *printed = Slurp(out / (stem + ".txt"));
        return fs::exists(xhtml) ? Slurp(xhtml) : std::string();
    }
};

TEST_F(TaggedNonDimensionalRunTest, EachCTAPsSummaryGivesComputesProfitsChargeableAndPassesTheCheck) {
    const struct {
        const char* client;
        const char* period;  // the cover sheet's period line
        std::vector<std::string> titles;  // the summaries' titles in the contents
    } cases[] = {
        {"YEAR12", "from 1 January 2012 to 31 December 2012", {"Corporation Tax Summary"}},
        {"LONG12", "from 1 October 2011 to 31 December 2012",
         {"Corporation Tax Summary (for the period from 01/10/2011 to 30/09/2012)",
          "Corporation Tax Summary (for the period from 01/10/2012 to 31/12/2012)"}},
        // The demo's company whose year began before 1 April 2014.
        {"OLD05", "from 1 January 2014 to 31 December 2014", {"Corporation Tax Summary"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        const json ctaps = Computed(c.client);
        ASSERT_EQ(ctaps.size(), c.titles.size());
        std::string printed;
        const std::string document = Report(c.client, ctaps.size() > 1, &printed);
        ASSERT_FALSE(document.empty());
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        EXPECT_EQ(check.schema, kSchema);
        EXPECT_EQ(check.dimensions, 0);

        const Parsed parsed(document);
        ASSERT_NE(parsed.doc, nullptr);
        const std::vector<std::string> pcct = parsed.Facts("CalculationOfCTLiabilityProfits");
        ASSERT_EQ(pcct.size(), ctaps.size());
        for (std::size_t i = 0; i < ctaps.size(); ++i)
            EXPECT_NEAR(Amount(pcct[i]), std::round(ctaps[i]["pcct"].get<double>()), 0.001) << "CTAP " << i + 1;
        // Each CTAP's charge stands in its summary and in its corporation tax chargeable note.
        EXPECT_EQ(parsed.Facts("CalculationOfCTLiabilityCTChargeable").size(), 2 * ctaps.size());

        // The cover sheet, the contents with each summary's title and page, and each summary.
        const std::string text = parsed.AllText();
        for (const char* line : {"Corporation Tax Computation", "for the accounting period", "Contents"})
            EXPECT_NE(text.find(line), std::string::npos) << line;
        EXPECT_NE(text.find(c.period), std::string::npos);
        for (const std::string& title : c.titles) EXPECT_NE(text.find(title), std::string::npos) << title;
        // One contents line, with its page, for each summary and for each note printed ("Note N - Title").
        const std::regex noteLine("Note [0-9]+ - ");
        const auto notes = std::distance(std::sregex_iterator(text.begin(), text.end(), noteLine), std::sregex_iterator());
        EXPECT_EQ(Count(text, "Page "), static_cast<int>(c.titles.size() + static_cast<std::size_t>(notes)));
        EXPECT_EQ(Count(text, " - Corporation Tax Chargeable"), static_cast<int>(c.titles.size()));
        // The demo's notes of each CTAP in the contents, numbered on across the CTAPs: its corporation tax
        // chargeable and trading profit notes, and its income note of non-trading loan relationships.
        std::vector<std::string> listed, expected;
        const std::regex contentsNote("(Note [0-9]+ - [^\\n]*?)\\s*Page ");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), contentsNote); it != std::sregex_iterator(); ++it)
            listed.push_back((*it)[1].str());
        int number = 0;
        for (std::size_t i = 0; i < c.titles.size(); ++i)
            for (const char* title : {"Corporation Tax Chargeable", "Trading Profit (Loss)",
                                      "Profits And Gains From Non-Trading Loan Relationships"})
                expected.push_back("Note " + std::to_string(++number) + " - " + title);
        EXPECT_EQ(listed, expected);
        for (const char* line : {"CORPORATION TAX SUMMARY", "PROFITS CHARGEABLE TO CORPORATION TAX"}) {
            EXPECT_EQ(Count(document, line), static_cast<int>(ctaps.size())) << line;
            EXPECT_EQ(Count(printed, line), static_cast<int>(ctaps.size())) << line;
        }
        EXPECT_NE(printed.find(c.period), std::string::npos);
    }
    // The other row of the tagged computation's entry gives the same figures.
    const json ctaps = Computed("OLD05");
    ASSERT_EQ(ctaps.size(), 1u);
    const std::string document = Report("OLD05", false, nullptr, "16");
    EXPECT_TRUE(CheckTaggedDocument(document).ok);
    const Parsed parsed(document);
    const std::vector<std::string> pcct = parsed.Facts("CalculationOfCTLiabilityProfits");
    ASSERT_EQ(pcct.size(), 1u);
    EXPECT_NEAR(Amount(pcct[0]), std::round(ctaps[0]["pcct"].get<double>()), 0.001);
}

TEST_F(TaggedNonDimensionalRunTest, CompanyAndAgentNamesWithMarkupCharactersAreEscapedAndReadBackUnchanged) {
    const std::string document = Report("YEAR12", false);
    ASSERT_FALSE(document.empty());
    EXPECT_TRUE(CheckTaggedDocument(document).ok);
    EXPECT_EQ(document.find("<Cleaning>"), std::string::npos) << "a name went into the document unescaped";
    // The cover sheet's name line: the company's full name, its name as registered.
    EXPECT_NE(document.find("<b>Smith &amp; Sons &lt;Cleaning&gt; Limited</b>"), std::string::npos);
    const Parsed parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    EXPECT_NE(parsed.AllText().find("Smith & Sons <Cleaning>"), std::string::npos);
    // The agent block at the foot of the cover sheet.
    EXPECT_EQ(document.find("Co <Leeds>"), std::string::npos);
    EXPECT_NE(document.find("Agent &amp; Co &lt;Leeds&gt;"), std::string::npos);
    EXPECT_NE(parsed.AllText().find("Agent & Co <Leeds>"), std::string::npos);
    // The company's name as its return holds it, and its reference, as hidden facts.
    EXPECT_EQ(parsed.Facts("DescriptorCompanyName"), std::vector<std::string>{"Smith & Sons <Cleaning> Limited"});
    EXPECT_EQ(parsed.Facts("DescriptorTaxReference"), std::vector<std::string>{"1234567890"});
}

}  // namespace
