// The tagged computation's summary through the host: for each demo company the launched computation writes, CTAP
// by CTAP, the profits chargeable that `ctax compute --json` gives; names with markup characters are escaped in the
// document and read back unchanged, also by a browser.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "report_files.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

using Parsed = TaggedDocument;

// A printed whole amount ("12,345", "0", " - ") as a number.
double Amount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.') digits += c;
    return digits.empty() ? 0.0 : std::stod(digits);
}

class TaggedSummaryRunTest : public DataFolderTest {
protected:
    // Runs the launched computation of the client; the tagged document it wrote. A period of several CTAPs
    // reports them all together, chosen on the print form.
    std::string RunComputation(const std::string& client, bool severalCTAPs = false) {
        const fs::path out = dir_ / ("out-" + client);
        std::string script;
        if (severalCTAPs)
            script = " --script " + Q(Write("group-" + client, "tick Group all Corporation Tax Accounting Periods\nok\n"));
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1001" + script + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<fs::path> documents;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".xhtml") documents.push_back(e.path());
        EXPECT_EQ(documents.size(), 1u) << r.out;
        return documents.empty() ? std::string() : Slurp(documents[0]);
    }
    // The tagged computation (report row 0) of the client's period loaded and computed as compute does it.
    std::string ReportComputation(const std::string& client, bool severalCTAPs) {
        const fs::path out = dir_ / ("report-" + client);
        std::string script;
        if (severalCTAPs)
            script = " --script " + Q(Write("report-group-" + client, "tick Group all Corporation Tax Accounting Periods\nok\n"));
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 0" + script + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        const fs::path xhtml =
            ctaxtest::ReportFile(out, client + "-TaggedComputation-" + (severalCTAPs ? "AllCTAPs" : "CTAP1"), ".xhtml");
        EXPECT_TRUE(fs::exists(xhtml)) << r.out;
        return fs::exists(xhtml) ? Slurp(xhtml) : std::string();
    }
};

TEST_F(TaggedSummaryRunTest, EachCTAPsSummaryGivesTheComputedProfitsChargeable) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // The demo companies whose periods start on or after 1 April 2014, the first day of the dimensional family.
    int ctapsSeen = 0;
    for (const char* client : {"ACME01", "BRIDGE02", "LONG03", "SMALL04"}) {
        SCOPED_TRACE(client);
        const Result computed = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        ASSERT_EQ(computed.code, 0) << computed.err;
        const json figures = json::parse(computed.out, nullptr, false);
        ASSERT_FALSE(figures.is_discarded()) << computed.out;
        const json& ctaps = figures["ctaps"];

        // The launched computation writes a document that passes the taxonomy check.
        const std::string launched = RunComputation(client, ctaps.size() > 1);
        ASSERT_FALSE(launched.empty());
        const TaxonomyCheckResult launchedCheck = CheckTaggedDocument(launched);
        EXPECT_TRUE(launchedCheck.ok) << Describe(launchedCheck);
        EXPECT_NE(launched.find("PROFITS CHARGEABLE TO CORPORATION TAX"), std::string::npos);

        // The report of a period loaded and computed as compute does it gives compute's figures, CTAP by CTAP.
        const std::string document = ReportComputation(client, ctaps.size() > 1);
        ASSERT_FALSE(document.empty());
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        const Parsed parsed(document);
        ASSERT_NE(parsed.doc, nullptr);
        const std::vector<std::string> pcct = parsed.Facts("ct-comp:TotalProfitsChargeableToCorporationTax");
        ASSERT_EQ(pcct.size(), ctaps.size());
        for (std::size_t i = 0; i < ctaps.size(); ++i) {
            EXPECT_NEAR(Amount(pcct[i]), std::round(ctaps[i]["pcct"].get<double>()), 0.001) << "CTAP " << i + 1;
            ++ctapsSeen;
        }
        // Every summary prints its own block of the profits chargeable.
        std::size_t rows = 0;
        for (std::size_t at = document.find("PROFITS CHARGEABLE TO CORPORATION TAX"); at != std::string::npos;
             at = document.find("PROFITS CHARGEABLE TO CORPORATION TAX", at + 1))
            ++rows;
        EXPECT_EQ(rows, ctaps.size());
        EXPECT_NE(document.find("CORPORATION TAX SUMMARY"), std::string::npos);
    }
    EXPECT_GE(ctapsSeen, 5);  // LONG03's period holds two CTAPs
}

// A company whose name holds markup characters: the demo's first company renamed.
std::string RenamedDemo(const std::string& demoPath, const std::string& name) {
    json practice = json::parse(Slurp(demoPath));
    json& client = practice["clients"][0];
    client["name"] = name;
    client["registered_name"] = name;
    json one = json::object();
    one["clients"] = json::array({client});
    one["agents"] = practice["agents"];  // the agent the company files through
    return one.dump(2);
}

TEST_F(TaggedSummaryRunTest, AMarkupNameIsEscapedAndReadsBackUnchanged) {
    const std::string name = "Smith & Sons <UK>";
    const fs::path practice = Write("practice.json", RenamedDemo(Demo(), name));
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(practice));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const std::string client = json::parse(Slurp(practice))["clients"][0]["id"].get<std::string>();
    const std::string document = RunComputation(client);
    ASSERT_FALSE(document.empty());
    EXPECT_TRUE(CheckTaggedDocument(document).ok);
    EXPECT_EQ(document.find("Sons <UK>"), std::string::npos) << "the name went into the document unescaped";
    EXPECT_NE(document.find("Smith &amp; Sons &lt;UK&gt;"), std::string::npos);
    const Parsed parsed(document);
    ASSERT_NE(parsed.doc, nullptr);
    const std::vector<std::string> names = parsed.Facts("ct-comp:CompanyName");
    ASSERT_FALSE(names.empty());
    for (const std::string& n : names) EXPECT_EQ(n, name);
    // The cover sheet's name line reads back as keyed.
    EXPECT_NE(parsed.AllText().find(name), std::string::npos);

    // The document renders in a browser, its text as keyed.
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "/usr/bin/chromium is not installed";
    const fs::path xhtml = dir_ / "rendered.xhtml";
    std::ofstream(xhtml, std::ios::binary) << document;
    const fs::path profile = dir_ / "chromium-profile";
    fs::create_directories(profile);
    const Result dom = [&] {
        const std::string dumped = (dir_ / "dom.html").string();
        const std::string cmd = "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-quic "
                                "--no-first-run --disable-background-networking --disable-component-update "
                                "--disable-sync --user-data-dir=" + Q(profile) + " --dump-dom 'file://" +
                                xhtml.string() + "' >" + Q(dumped) + " 2>/dev/null";
        Result r;
        r.code = std::system(cmd.c_str());
        r.out = Slurp(dumped);
        return r;
    }();
    ASSERT_EQ(dom.code, 0);
    EXPECT_EQ(dom.out.find("This page contains the following errors"), std::string::npos) << dom.out.substr(0, 2000);
    EXPECT_NE(dom.out.find("Smith &amp; Sons &lt;UK&gt;"), std::string::npos) << dom.out.substr(0, 2000);
    EXPECT_NE(dom.out.find("CORPORATION TAX SUMMARY"), std::string::npos);
    EXPECT_NE(dom.out.find("PROFITS CHARGEABLE TO CORPORATION TAX"), std::string::npos);
}

}  // namespace
