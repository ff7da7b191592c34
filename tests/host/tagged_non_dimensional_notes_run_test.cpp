// The income, gains, distributions and charges notes of the tagged computation of a 2012 company, end to end: a
// practice file with bank interest, rent, a charge on income, chargeable gains and non-corporate distributions is
// imported; `ctax report` writes a document that passes the taxonomy check, whose notes stand under the numbers the
// summary refers to, whose profits chargeable are compute's, and whose distributions note is the distributions
// module's memo. Negative gains are refused by the import, leaving the folder as it was.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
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

// One company of 2012 made from the demo's OLD05, with rent, a charge on income and the CTAP's gains and
// distributions.
json NotesPractice(const std::string& demoPath, double gains) {
    const json demo = json::parse(Slurp(demoPath));
    json client;
    for (const json& c : demo["clients"])
        if (c["id"] == "OLD05") client = c;
    client["id"] = "NOTES12";
    client["name"] = "Notes Twelve Ltd";
    client["registered_name"] = "Notes Twelve Limited";
    client["company_number"] = "07654329";
    client["tax_reference"] = "3456789012";
    client["accounts"].push_back(json{{"number", 4200}, {"description", "Rent received"}, {"group", 306}});
    json& period = client["periods"][0];
    period["start"] = "2012-01-01";
    period["end"] = "2012-12-31";
    period["totals"]["4000"] = 1500;
    period["totals"]["4200"] = 9000;
    period["postings"].push_back(
        json{{"type", 2}, {"amount", 400}, {"description", "Charges on Income"}, {"account", 3400}});
    period["ctaps"] = json::array({json{{"chargeable_gains", gains}, {"non_corporate_distributions", 1000}}});
    json practice = json::object();
    practice["clients"] = json::array({client});
    return practice;
}

// The rows of the document's tables, each as its cells' texts.
std::vector<std::vector<std::string>> TableRows(const TaggedDocument& d) {
    std::vector<std::vector<std::string>> rows;
    std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
        for (; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (std::string(reinterpret_cast<const char*>(n->name)) == "tr") {
                std::vector<std::string> cells;
                for (xmlNode* c = n->children; c != nullptr; c = c->next)
                    if (c->type == XML_ELEMENT_NODE) cells.push_back(TaggedDocument::Text(c));
                rows.push_back(cells);
                continue;
            }
            walk(n->children);
        }
    };
    if (d.doc != nullptr) walk(xmlDocGetRootElement(d.doc));
    return rows;
}

// The texts of the elements with the local name (or, for "fragment", of the elements of that class).
std::vector<std::string> Texts(const TaggedDocument& d, const std::string& name) {
    std::vector<std::string> out;
    std::function<void(xmlNode*)> walk = [&](xmlNode* n) {
        for (; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            if (std::string(reinterpret_cast<const char*>(n->name)) == name || TaggedDocument::Attr(n, "class") == name)
                out.push_back(TaggedDocument::Text(n));
            walk(n->children);
        }
    };
    if (d.doc != nullptr) walk(xmlDocGetRootElement(d.doc));
    return out;
}

double Amount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    const double value = digits.empty() ? 0.0 : std::stod(digits);
    return text.find('(') != std::string::npos ? -value : value;
}

class TaggedNotesRunTest : public DataFolderTest {};

TEST_F(TaggedNotesRunTest, TheNotesOfA2012CompanyStandUnderTheSummarysNumbers) {
    const fs::path practice = Write("notes-2012.json", NotesPractice(Demo(), 5000).dump(2));
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(practice));
    ASSERT_EQ(imported.code, 0) << imported.err;

    const Result computed = Ctax("compute " + Q(dir_) + " --client NOTES12 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const json figures = json::parse(computed.out, nullptr, false);
    ASSERT_FALSE(figures.is_discarded()) << computed.out;
    ASSERT_EQ(figures["ctaps"].size(), 1u);

    const fs::path out = dir_ / "out";
    const Result r = Ctax("report " + Q(dir_) + " --client NOTES12 --row 16 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string document = Slurp(out / "NOTES12-TaggedComputationPractice-CTAP1.xhtml");
    ASSERT_FALSE(document.empty()) << r.out;
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    EXPECT_EQ(std::system(("xmllint --noout " + Q(out / "NOTES12-TaggedComputationPractice-CTAP1.xhtml") + " 2>/dev/null").c_str()), 0);

    const TaggedDocument parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    const std::vector<std::string> pcct = parsed.Facts("CalculationOfCTLiabilityProfits");
    ASSERT_EQ(pcct.size(), 1u);
    EXPECT_NEAR(Amount(pcct[0]), std::round(figures["ctaps"][0]["pcct"].get<double>()), 0.001);

    // Each note's heading "N TITLE" and its line "Note N - Title" in the contents; the summary's row refers to N.
    const std::string text = parsed.AllText();
    const auto rows = TableRows(parsed);
    const auto summaryNote = [&](const std::string& label) {
        for (const auto& row : rows)
            if (row.size() >= 2 && row[0] == label) return row[1];
        return std::string("<no row>");
    };
    const auto headings = Texts(parsed, "h2");
    const auto headingNumber = [&](const std::string& heading) {
        for (const std::string& h : headings) {
            const auto blank = h.find(' ');
            if (blank != std::string::npos && h.substr(blank + 1) == heading) return h.substr(0, blank);
        }
        return std::string("<no note>");
    };
    const struct {
        const char* summaryLabel;  // nullptr: the summary has no row for it
        const char* heading;
        const char* title;
    } notes[] = {
        {"Non-trading loan relationships", "PROFITS AND GAINS FROM NON-TRADING LOAN RELATIONSHIPS",
         "Profits And Gains From Non-Trading Loan Relationships"},
        {"UK Land and Buildings", "INCOME FROM UK LAND AND BUILDINGS", "Income from UK Land and Buildings"},
        {"Net Chargeable Gains", "CHARGEABLE GAINS", "Chargeable Gains"},
        {"Charges Paid", "CHARGES PAID", "Charges Paid"},
        {nullptr, "NON CORPORATE DISTRIBUTIONS", "Non Corporate Distributions"},
    };
    for (const auto& n : notes) {
        SCOPED_TRACE(n.heading);
        const std::string number = headingNumber(n.heading);
        ASSERT_NE(number, "<no note>") << text;
        EXPECT_NE(text.find("Note " + number + " - " + n.title), std::string::npos) << "the contents list the note";
        if (n.summaryLabel != nullptr) {
            EXPECT_EQ(summaryNote(n.summaryLabel), number);
        }
    }

    // The interest, the rent and the gains in their notes; the rent tagged.
    const auto hasRow = [&](const std::string& label, const std::string& amount) {
        for (const auto& row : rows)
            if (!row.empty() && row[0] == label && std::find(row.begin() + 1, row.end(), amount) != row.end())
                return true;
        return false;
    };
    EXPECT_TRUE(hasRow("Bank interest received", "1,500"));
    EXPECT_TRUE(hasRow("Rent receivable", "9,000"));
    EXPECT_EQ(parsed.Facts("IncomeFromUKLandBuildingsAdjustmentsPropertyReceiptsPerAccounts"),
              std::vector<std::string>{"9,000"});
    // The gains entered for the CTAP are a table: gross gains in the second column, the net gains in the third.
    bool gains = false;
    for (const auto& row : rows)
        if (row.size() == 4 && row[0] == "Gross gains" && row[2] == "5,000") gains = true;
    EXPECT_TRUE(gains);
    EXPECT_TRUE(hasRow("", "5,000"));
    EXPECT_TRUE(hasRow("Charges on Income", "400"));

    // The distributions note is the distributions module's memo, without its own title.
    const auto fragments = Texts(parsed, "fragment");
    ASSERT_EQ(fragments.size(), 1u) << text;
    EXPECT_NE(fragments[0].find("Distributions to non-corporate shareholders"), std::string::npos) << fragments[0];
    EXPECT_NE(fragments[0].find("1,000"), std::string::npos) << fragments[0];
    EXPECT_EQ(fragments[0].find("MEMO"), std::string::npos) << fragments[0];
}

TEST_F(TaggedNotesRunTest, NegativeGainsAreRefusedAndTheFolderIsLeftAsItWas) {
    const fs::path good = Write("notes-2012.json", NotesPractice(Demo(), 5000).dump(2));
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(good)).code, 0);
    ExpectImportRefused("negative gains", NotesPractice(Demo(), -5000).dump(2),
                        "$.clients[0].periods[0].ctaps[0].chargeable_gains: must not be negative");
    const fs::path bad = Write("notes-2012-negative.json", NotesPractice(Demo(), -5000).dump(2));
    EXPECT_EQ(Ctax("import " + Q(dir_) + " " + Q(bad)).code, 1);
}

}  // namespace
