// Group relief through the host: the practice file's group relief reaches the tagged group relief notes of the
// group and consortium report (from the menu and unattended), bad entries are refused with their place and the
// folder unchanged, and the structures and buildings screen of a client whose allowance cannot be read shows the
// failure and leaves the client as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "btba/btba010.h"
#include "bustaxaccounts/BT2021DataAccess.h"
#include "ctax_runner.h"
#include "taxdata/daynumber.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// Fixture for tests that drive the ctax commands on a data folder of their own. The helpers build
// a one-client practice file from the demo and import it through the command line, while two of
// the tests also open the same folder inside the test process through kq::SetDataFolder.
class GroupReliefRunTest : public DataFolderTest {
protected:
    // The folder given to kq::SetDataFolder is not a member of the fixture, so it would outlive
    // the test. A failed ASSERT returns from the test body before that body's own reset, but
    // TearDown still runs, so the reset is repeated here.
    void TearDown() override {
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // The demo's ACME01 alone, its last period given the group relief.
    json Client(const json& groupRelief) const {
        // The demo is parsed afresh on each call, so a change made for one test or case never
        // shows in the next. The demo must hold ACME01 with at least one period, because back()
        // below needs an element to return.
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == "ACME01") client = c;
        // A null argument leaves the period as the demo has it instead of writing a null field.
        // Any other value is put in unchecked, which lets the refusal test pass an object where a
        // list belongs.
        if (!groupRelief.is_null()) client["periods"].back()["group_relief"] = groupRelief;
        // json::array makes this a list of one client, which is why the error paths expected below
        // start at clients[0].
        demo["clients"] = json::array({client});
        return demo;
    }
    Result Import(const json& practice) {
        return Ctax("import " + Q(dir_) + " " + Q(Write("group.json", practice.dump())));
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
    // Two separate checks: the tags against the taxonomy, then the document's XML syntax through
    // xmllint. The second relies on xmllint being on the path, since a command that cannot be
    // started also gives a non-zero result, and its own messages are thrown away.
    void ExpectWellFormedAndOfTheTaxonomy(const std::string& document) {
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);
        const fs::path xhtml = Write("report.xhtml", document);
        EXPECT_EQ(std::system(("xmllint --noout " + Q(xhtml) + " 2>/dev/null").c_str()), 0);
    }
};

// One claim (kind 1) and one surrender (kind 2), so that both sections of the report are printed.
// The analysis adds up in each: 12,000 of trading losses for the claim; for the surrender, 500 of
// excess charges against the amount and 300 of deficit against brought_forward. The second entry
// has no reference, and its company name holds the characters that XML must escape.
const json kClaim = json::array({{{"kind", 1},
                                  {"company", "Beta Ltd"},
                                  {"period_start", "2023-01-01"},
                                  {"period_end", "2023-12-31"},
                                  {"reference", {"123", "A4567", "X890"}},
                                  {"amount", 12000},
                                  {"analysis", {{"trading_losses", 12000}}}},
                                 {{"kind", 2},
                                  {"company", "Gamma & <Sons> Ltd"},
                                  {"period_start", "2023-04-01"},
                                  {"period_end", "2024-03-31"},
                                  {"amount", 500},
                                  {"brought_forward", 300},
                                  {"analysis", {{"excess_charges", 500}, {"bf_loan_relationships_deficit", 300}}}}});

TEST_F(GroupReliefRunTest, AClaimFromBetaLtdReachesTheGroupAndConsortiumReport) {
    ASSERT_EQ(Import(Client(kClaim)).code, 0);
    // From the menu, as a person chooses Reports > Group and Consortium, once the client warnings shown on opening
    // (Beta Ltd's period overlaps ACME01's only in part) are closed.
    const fs::path out = dir_ / "out";
    // The order of the script matters: the warnings form is expected and cancelled first, and only
    // then is the report's menu command sent.
    const fs::path keys = Write("s.txt", "expect form Client Warnings\ncancel\nmenu 40010\n");
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keys) + " --out " + Q(out));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const std::string text = Slurp(out / "ACME01-GroupAndConsortium.txt");
    const std::string document = Slurp(out / "ACME01-GroupAndConsortium.xhtml");
    EXPECT_TRUE(Has(text, "1 GROUP RELIEF - Claims to Group Relief")) << text;
    EXPECT_TRUE(Has(text, "Beta Ltd")) << text;
    EXPECT_TRUE(Has(text, "12,000")) << text;
    // The three reference texts are joined for print, the first set off by a slash: "123",
    // "A4567", "X890" becomes "123 / A4567 X890".
    EXPECT_TRUE(Has(text, "123 / A4567 X890")) << text;
    EXPECT_TRUE(Has(text, "01/01/2023 - 31/12/2023")) << text;
    EXPECT_TRUE(Has(text, "2 GROUP RELIEF - Surrender as Group Relief")) << text;
    EXPECT_TRUE(Has(document, "Gamma &amp; &lt;Sons&gt; Ltd")) << "names reach the document escaped";
    // The first and the last match are at the same position only if the name occurs no more than
    // once. A second tag, such as one on the claim's 12,000, would move them apart.
    EXPECT_EQ(document.find("TradingLossesSurrendered"), document.rfind("TradingLossesSurrendered"))
        << "only the surrender's total is tagged, not the claim's";
    ExpectWellFormedAndOfTheTaxonomy(document);

    // Unattended, the report row writes the same report.
    const Result report = Ctax("report " + Q(dir_) + " --client ACME01 --row 17 --out " + Q(dir_ / "row17"));
    // The unattended run writes to a folder of its own, so the text compared next cannot be the
    // file left by the menu run. The plain text must match exactly; the tagged document is checked
    // for validity only.
    ASSERT_EQ(report.code, 0) << report.err << report.out;
    EXPECT_EQ(Slurp(dir_ / "row17" / "ACME01-GroupAndConsortium.txt"), text);
    ExpectWellFormedAndOfTheTaxonomy(Slurp(dir_ / "row17" / "ACME01-GroupAndConsortium.xhtml"));

    // Imported again without group relief, the client has none left.
    ASSERT_EQ(Import(Client(nullptr)).code, 0);
    // The import above went into the same folder, so this shows that importing a client again
    // replaces its group relief and does not add to it or keep the old entries.
    const Result again = Ctax("report " + Q(dir_) + " --client ACME01 --row 17 --out " + Q(dir_ / "again"));
    EXPECT_NE(again.code, 0) << "no claims are kept: the report has nothing to print";
    EXPECT_TRUE(Has(again.err, "has nothing to print")) << again.err;
}

TEST_F(GroupReliefRunTest, BadEntriesAreRefusedWithTheirPlaceAndTheFolderUnchanged) {
    ImportDemo();
    // The path names periods[0] although Client() changes the last period; the two are the same
    // because ACME01 has a single period in the demo. A second period there would change the
    // expected paths.
    const std::string at = "$.clients[0].periods[0].group_relief[0]";
    // A valid entry with only the fields these cases need. Each case departs from it in what it
    // tests, so the refusal can be put down to that change.
    const json good = {{"kind", 1}, {"company", "Beta Ltd"}, {"period_start", "2023-01-01"},
                       {"period_end", "2023-12-31"}, {"amount", 1000}};
    // In change, a null removes the field and any other value replaces or adds it. A missing field
    // is reported at the entry, a bad value at the field itself. The lengths sit one past the
    // limit: 57 characters against 56, 16 against 15, four references against three.
    const struct {
        const char* what;
        json change;
        std::string expected;
    } cases[] = {
        {"kind 5", {{"kind", 5}}, at + ".kind: must be from 1 to 4"},
        {"kind not whole", {{"kind", "1"}}, at + ".kind: must be a whole number"},
        {"no kind", {{"kind", nullptr}}, at + ": missing field \"kind\""},
        {"period backwards", {{"period_end", "2022-12-31"}}, at + ".period_end: falls before the period's start (2023-01-01)"},
        {"not a date", {{"period_start", "2023-02-30"}}, at + ".period_start: not a date (YYYY-MM-DD)"},
        {"amount a text", {{"amount", "12,000"}}, at + ".amount: must be an amount"},
        {"negative", {{"amount", -5}}, at + ".amount: must not be negative"},
        {"no company", {{"company", nullptr}}, at + ": missing field \"company\""},
        {"long company", {{"company", std::string(57, 'x')}}, at + ".company: is longer than 56 characters"},
        {"long reference", {{"reference", {std::string(16, '1')}}}, at + ".reference[0]: is longer than 15 characters"},
        {"four references", {{"reference", {"1", "2", "3", "4"}}}, at + ".reference: must be a list of up to three texts"},
        {"CTAP 2 of one", {{"ctap", 2}}, at + ".ctap: must be from 1 to 1"},
        {"EUFT brought forward", {{"kind", 3}, {"brought_forward", 10}},
         at + ".brought_forward: eligible unrelieved foreign tax is claimed for the current year only"},
        {"EUFT analysed", {{"kind", 4}, {"analysis", {{"trading_losses", 1}}}},
         at + ".analysis: only group relief (kinds 1 and 2) is analysed by type of loss"},
        {"NI above its losses", {{"analysis", {{"trading_losses", 10}, {"trading_losses_ni", 20}}}},
         at + ".analysis.trading_losses_ni: is more than the trading losses it is a part of"},
        {"unknown loss", {{"analysis", {{"trading_loses", 10}}}}, at + ".analysis.trading_loses: unknown field"},
        {"unknown field", {{"claimed", 1}}, at + ".claimed: unknown field"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case keeps the changes from piling up. For "NI above its losses"
        // the entry becomes the good one plus an analysis of 10 with 20 of it in NI, and the
        // refusal names trading_losses_ni.
        json entry = good;
        for (auto it = c.change.begin(); it != c.change.end(); ++it) {
            if (it.value().is_null()) entry.erase(it.key());
            else entry[it.key()] = it.value();
        }
        ExpectImportRefused(c.what, Client(json::array({entry})).dump(), c.expected);
    }
    // An empty object has no entries to index, so the path stops at group_relief.
    ExpectImportRefused("not a list", Client(json::object()).dump(),
                        "$.clients[0].periods[0].group_relief: must be a list");
}

TEST_F(GroupReliefRunTest, TheStructuresScreenOfAClientWhoseAllowanceCannotBeReadShowsTheFailure) {
    ImportDemo();
    // A structure whose description is not text: the allowance's wrapper cannot read the CTAP.
    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("ACME01", &client));
    ASSERT_FALSE(client.period_ids.empty());
    const std::uint32_t period = client.period_ids.back();
    StructuresAndBuildingsDetailsWrapper broken;
    broken.building_number = 1;
    // The byte 0xFF never occurs in valid UTF-8. The structure is stored directly through
    // btba010_store_structures and not by an import.
    broken.description = "Shed \xff";
    ASSERT_TRUE(btba010_store_structures(client.client_no, period, 1, {broken}));
    kq::SetDataFolder("");

    // Taken after the damaged structure is stored, so that any difference found later comes from
    // opening the screen. The computation itself must still succeed with that structure in the
    // folder.
    const Result computedBefore = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    ASSERT_EQ(computedBefore.code, 0) << computedBefore.err;
    const std::string structuresBefore = Slurp(dir_ / kStructuresAndBuildingsFile);
    // The transcript is written beside the data folder, not in it, so it needs its own removal
    // below, once its text has been read.
    const fs::path transcript = dir_.string() + "_transcript.txt";
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(Write("sba.txt", "menu 30000\n")) +
                            " --transcript " + Q(transcript));
    // The transcript and both output streams are searched together, so the test does not depend on
    // which of them carries the failure message.
    const std::string seen = Slurp(transcript) + run.out + run.err;
    fs::remove(transcript);
    EXPECT_EQ(run.code, 0) << "the module goes on after the failure: " << seen;
    EXPECT_TRUE(Has(seen, "The structures and buildings allowance could not be shown")) << seen;
    EXPECT_TRUE(Has(seen, "structure 1 of CTAP 1 is damaged")) << seen;
    // The client is left as it was: its structures as stored, its computation the same.
    EXPECT_EQ(Slurp(dir_ / kStructuresAndBuildingsFile), structuresBefore);
    const Result computedAfter = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    EXPECT_EQ(computedAfter.out, computedBefore.out);
}

TEST_F(GroupReliefRunTest, StructuresAndDirectorsKeyedOnTheirScreensAreKeptAndReachTheComputation) {
    ImportDemo();
    const Result before = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    ASSERT_EQ(before.code, 0) << before.err;
    // The figure before anything is keyed is the base for the last check, which looks at the
    // change and not at a fixed amount from the demo.
    const double pcctBefore = nlohmann::json::parse(before.out)["ctaps"][0]["pcct"].get<double>();
    // A shed of 100,000 brought into use before the period: 3% a year, 3,000 of allowance.
    const fs::path keys = Write("sba.txt",
                                "menu 30000\n"
                                "expect form Structures and Buildings Allowance\n"
                                "set Description = Warehouse extension\n"
                                "set Date brought into use = 01/04/2022\n"
                                "set Qualifying expenditure = 100,000\n"
                                "set Writing-down allowance = 3,000\n"
                                "expect field Total writing-down allowance = 3000\n"
                                "ok\n"
                                "menu 11873\n"
                                "expect form Directors\n"
                                "set Name = Jane Smith\n"
                                "set Appointed = 14/05/2012\n"
                                "ok\n"
                                "leave\n");
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keys));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    // What the screens stored is read back in the test process through the module's own classes,
    // which shows that it reached the folder and was not merely held by the run.
    kq::SetDataFolder(dir_.string());
    host::ClientSummary client;
    ASSERT_TRUE(host::FindClient("ACME01", &client));
    std::vector<StructuresAndBuildingsDetailsWrapper> kept;
    StructuresAndBuildingsAllowanceWrapper wrapper(client.client_no, client.period_ids.back(), true, 0, 0);
    // The CTAP is selected before the list and the total are read, since structures are kept by
    // CTAP.
    wrapper.SetSelectedCtapNo(1);
    wrapper.GetStructuresAndBuildingsList(kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].description, "Warehouse extension");
    EXPECT_DOUBLE_EQ(kept[0].qualifying_expenditure, 100000);
    wrapper.Populate();
    EXPECT_DOUBLE_EQ(wrapper.GetWDATotal(), 3000);
    // Directors are looked up by client kind and number with no period, unlike the structures
    // above.
    const std::vector<DIR_REC> directors =
        CBT2021DataAccess::GetDirectors(PMCO_INT_REF{kClientKindCompany, client.client_no});
    ASSERT_EQ(directors.size(), 1u);
    EXPECT_STREQ(directors[0].name, "Jane Smith");
    kq::SetDataFolder("");
    // The allowance comes off the profits chargeable.
    const Result after = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    ASSERT_EQ(after.code, 0) << after.err;
    // The whole 3,000 must come off: profits of 50,000 before would have to be 47,000 after. The
    // tolerance of half a penny allows for floating-point rounding only.
    EXPECT_NEAR(nlohmann::json::parse(after.out)["ctaps"][0]["pcct"].get<double>(), pcctBefore - 3000, 0.005);
}

}  // namespace
