// The tagged computation end to end: ctax prints it from the report table and writes the tagged document beside
// the printed report.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// Runs the `ctax` command line on the demo practice and judges it by its exit code, its messages
// and the files left in the output folder. The report tests share one fixture, which imports the
// demo and names the folder `out_`. Each document written is read back whole, passed to the
// taxonomy check and searched for the dates or titles it must show. The event test at the end goes
// deeper: it parses the document with libxml2 and follows facts of the header to the contexts they
// refer to.
class TaggedComputationRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A fatal failure inside a helper returns only from that helper. The macro makes SetUp
        // return as well, and GoogleTest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    fs::path out_;
};

TEST_F(TaggedComputationRunTest, TheComputationOfACTAPFromApril2023PassesTheTaxonomyCheck) {
    // ACME01's period runs from 1 April 2023: one CTAP, so no CTAP is asked for.
    for (const char* row : {"0", "16", "8"}) {
        // The rows share one folder, so it is emptied first: a file found below was written by
        // this run.
        fs::remove_all(out_);
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row " + row + " --out " + Q(out_));
        ASSERT_EQ(r.code, 0) << row << ": " << r.err;
        // Row 16, for example, gives "ACME01-TaggedComputationPractice-CTAP1". `row` is a C
        // string, so it is compared with a std::string to compare characters and not pointers.
        const std::string stem = std::string("ACME01-") +
                                 (row == std::string("0")    ? "TaggedComputation"
                                  : row == std::string("16") ? "TaggedComputationPractice"
                                                             : "TaggedComputationCurrent") +
                                 "-CTAP1";
        const fs::path xhtml = out_ / (stem + ".xhtml");
        EXPECT_NE(r.out.find(xhtml.string()), std::string::npos) << r.out;
        const std::string document = Slurp(xhtml);
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        EXPECT_EQ(check.schema, "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd");
        EXPECT_NE(document.find("Corporation Tax Computation"), std::string::npos);
        EXPECT_NE(document.find("from 1 April 2023 to 31 March 2024"), std::string::npos);
        EXPECT_NE(Slurp(out_ / (stem + ".txt")).find("Corporation Tax Computation"), std::string::npos);
        // Exit status 0 means the file parsed as well-formed XML. A machine without xmllint on its
        // path fails here too, with the shell's message hidden.
        EXPECT_EQ(std::system(("xmllint --noout " + Q(xhtml) + " 2>/dev/null").c_str()), 0);
    }
}

// LONG03's eighteen months hold two CTAPs: the form that asks which (or to group them) is answered by --ctap K,
// the first without it, and --group-all ticks "Group all Corporation Tax Accounting Periods".
TEST_F(TaggedComputationRunTest, APeriodOfTwoCTAPsIsPrintedForTheCTAPChosenOrGrouped) {
    // Eighteen months from 1 July 2022 split into twelve, to 30 June 2023, and six, to 31 December
    // 2023. For the grouped case the two outer dates are looked for separately, so the wording
    // between them is left open.
    const struct {
        const char* options;
        std::vector<const char*> shown;
        const char* named;  // the end of the files' names
    } cases[] = {{"", {"from 1 July 2022 to 30 June 2023"}, "-CTAP1"},
                 {"--ctap 2", {"from 1 July 2023 to 31 December 2023"}, "-CTAP2"},
                 {"--group-all", {"1 July 2022", "31 December 2023"}, "-AllCTAPs"}};
    for (const char* row : {"0", "16"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(row) + " " + c.options);
            fs::remove_all(out_);
            const Result r = Ctax("report " + Q(dir_) + " --client LONG03 --row " + row + " " + c.options + " --out " +
                                  Q(out_));
            ASSERT_EQ(r.code, 0) << r.err;
            const fs::path xhtml = out_ / (std::string("LONG03-") +
                                           (row == std::string("0") ? "TaggedComputation" : "TaggedComputationPractice") +
                                           c.named + ".xhtml");
            EXPECT_NE(r.out.find(xhtml.string()), std::string::npos) << r.out;
            const std::string document = Slurp(xhtml);
            const TaxonomyCheckResult check = CheckTaggedDocument(document);
            EXPECT_TRUE(check.ok) << Describe(check);
            for (const char* text : c.shown) EXPECT_NE(document.find(text), std::string::npos) << text;
        }
    }
    // Choosing one CTAP and grouping them all exclude each other. `out_` still holds the last
    // case's files, so only the exit code and the message are checked.
    const Result both = Ctax("report " + Q(dir_) + " --client LONG03 --row 0 --ctap 1 --group-all --out " + Q(out_));
    EXPECT_EQ(both.code, 1);
    EXPECT_NE(both.err.find("--group-all"), std::string::npos) << both.err;
}

TEST_F(TaggedComputationRunTest, TheReportsOfTheSharedContextWriteNoTaggedDocument) {
    const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 17 --out " + Q(out_));
    // The report builds nothing yet: it says so and leaves no blank file behind.
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("has nothing to print"), std::string::npos) << r.err;
    // The existence test has to come first, because `is_empty` throws on a missing path.
    EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_)) << "a blank report was left in " << out_;
    EXPECT_FALSE(fs::exists(out_ / "ACME01-GroupAndConsortium.xhtml"));
    EXPECT_FALSE(fs::exists(out_ / "ACME01-GRP.xhtml"));
}

}  // namespace

namespace {

using namespace ctaxtest;

class TaggedComputationEventTest : public DataFolderTest {};

TEST_F(TaggedComputationEventTest, TheLaunchedComputationCarriesTheCompanysHiddenFactsOnItsOwnContexts) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path out = dir_ / "out";
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --event 1001 --out " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    // The document is found by its extension, so the test doesn't depend on its name. The count is
    // asserted before the first element is used.
    std::vector<fs::path> documents;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".xhtml") documents.push_back(e.path());
    ASSERT_EQ(documents.size(), 1u) << r.out;
    const std::string document = Slurp(documents[0]);
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);

    xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "c.xhtml", "UTF-8", XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    // libxml2 hands back an allocated copy that the caller frees; a null result becomes an empty
    // string.
    auto text = [](xmlNode* n) {
        xmlChar* v = xmlNodeGetContent(n);
        std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    };
    auto attr = [](xmlNode* n, const char* name) {
        xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
        std::string s = v != nullptr ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    };
    // Contexts by id with their identifiers; the facts of the header.
    std::map<std::string, std::string> identifiers;
    std::map<std::string, std::string> headerFacts;  // element -> context
    // Siblings are looped over and children recursed into, which needs a std::function because a
    // lambda can't name itself. `n->name` excludes the namespace prefix, whereas the `name`
    // attribute of a fact keeps its own, as in "ct-comp:CompanyName".
    std::function<void(xmlNode*, bool)> walk = [&](xmlNode* n, bool inHeader) {
        for (; n != nullptr; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            const std::string name = reinterpret_cast<const char*>(n->name);
            if (name == "context") {
                const std::string id = attr(n, "id");
                EXPECT_EQ(identifiers.count(id), 0u) << "context " << id << " twice";
                // The identifier is a grandchild of the context, inside its entity element, hence
                // the two nested loops.
                for (xmlNode* c = n->children; c != nullptr; c = c->next)
                    if (c->type == XML_ELEMENT_NODE)
                        for (xmlNode* i = c->children; i != nullptr; i = i->next)
                            if (i->type == XML_ELEMENT_NODE &&
                                std::string(reinterpret_cast<const char*>(i->name)) == "identifier")
                                identifiers[id] = text(i);
            }
            if (inHeader && (name == "nonNumeric" || name == "nonFraction"))
                headerFacts[attr(n, "name")] = attr(n, "contextRef");
            // The flag passes down to everything below a header but not to the header's siblings.
            walk(n->children, inHeader || name == "header");
        }
    };
    walk(xmlDocGetRootElement(doc), false);
    // The maps hold copies of the strings, so the tree can go before the assertions, which may
    // return early.
    xmlFreeDoc(doc);
    for (const char* fact : {"ct-comp:CompanyName", "ct-comp:TaxReference", "ct-comp:StartOfPeriodCoveredByReturn"}) {
        ASSERT_EQ(headerFacts.count(fact), 1u) << fact;
        // `operator[]` would insert an empty entry for a missing key, so presence is asserted
        // before each lookup.
        const std::string context = headerFacts[fact];
        ASSERT_EQ(identifiers.count(context), 1u) << fact << " names no context " << context;
        EXPECT_EQ(identifiers[context], "08123456") << fact;
    }
}

}  // namespace
