// Structures and buildings through `ctax import`: a CTAP's structures reach the structures and buildings allowance
// note of the tagged computation and the Structures and Buildings report, a later CTAP keeps its own, a re-import
// replaces the client's structures, and bad entries are refused with their place, exit 1 and the folder unchanged.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "Practice.h"
#include "base/datafolder.h"
#include "btba/btba010.h"
#include "ctax_runner.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class StructuresImportRunTest : public DataFolderTest {
protected:
    void TearDown() override {
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // The demo's client `id` alone, the CTAP `ctap` (from 0) of its last period given the structures (none: the
    // field left out).
    json Client(const std::string& id, const json& structures, size_t ctap = 0) const {
        json demo = json::parse(std::ifstream(Demo()));
        json client;
        for (const json& c : demo["clients"])
            if (c["id"] == id) client = c;
        if (!structures.is_null()) client["periods"].back()["ctaps"][ctap]["structures_and_buildings"] = structures;
        demo["clients"] = json::array({client});
        return demo;
    }
    Result Import(const json& practice) {
        return Ctax("import " + Q(dir_) + " " + Q(Write("structures.json", practice.dump())));
    }
    // The report of `row` for ACME01: its printed text, its document checked against the taxonomy and by xmllint.
    std::string Report(int row, std::string* document) {
        const fs::path out = dir_ / ("row" + std::to_string(row));
        fs::remove_all(out);
        const Result r =
            Ctax("report " + Q(dir_) + " --client ACME01 --row " + std::to_string(row) + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const std::string stem = row == 16 ? "ACME01-TaggedComputationPractice-CTAP1" : "ACME01-StructuresAndBuildings";
        *document = Slurp(out / (stem + ".xhtml"));
        const TaxonomyCheckResult check = CheckTaggedDocument(*document);
        EXPECT_TRUE(check.ok) << Describe(check);
        EXPECT_EQ(std::system(("xmllint --noout " + Q(out / (stem + ".xhtml")) + " 2>/dev/null").c_str()), 0);
        return Slurp(out / (stem + ".txt"));
    }
    // The structures the allowance's wrapper lists for a CTAP of the client's last period.
    std::vector<StructuresAndBuildingsDetailsWrapper> Stored(const std::string& id, int ctap) {
        kq::SetDataFolder(dir_.string());
        std::vector<StructuresAndBuildingsDetailsWrapper> list;
        host::ClientSummary client;
        EXPECT_TRUE(host::FindClient(id, &client));
        if (!client.period_ids.empty()) {
            StructuresAndBuildingsAllowanceWrapper wrapper(client.client_no, client.period_ids.back(), true, 0, 0);
            wrapper.SetSelectedCtapNo(ctap);
            wrapper.GetStructuresAndBuildingsList(list);
        }
        kq::SetDataFolder("");
        return list;
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
};

// The day number of a date of the practice file.
std::uint32_t Day(const std::string& iso) {
    long day = 0;
    EXPECT_TRUE(host::ParseIsoDate(iso, &day)) << iso;
    return static_cast<std::uint32_t>(day);
}

json With(json entry, const char* field, const json& value) {
    entry[field] = value;
    return entry;
}

const json kWarehouse = {{"description", "Warehouse & <yard>"},
                         {"acquired", "2021-05-01"},
                         {"brought_into_use", "2021-06-01"},
                         {"qualifying_expenditure", 100000},
                         {"wdv_brought_forward", 94000},
                         {"writing_down_allowance", 3000},
                         {"wdv_carried_forward", 91000}};
const json kOffice = {{"description", "Office \u00a3 caf\u00e9"},
                      {"acquired", "2023-06-01"},
                      {"qualifying_expenditure", 50000.75},
                      {"writing_down_allowance", 1500.25},
                      {"wdv_carried_forward", 48500.25}};

TEST_F(StructuresImportRunTest, ImportedStructuresReachTheAllowanceNoteAndAReImportReplacesThem) {
    ImportDemo();
    json practice = Client("ACME01", json::array({kWarehouse, kOffice}));
    practice["clients"][0]["periods"].back()["ctaps"][0]["buildings_allowances"] = {{"structures_allowance", 4500.25}};
    const Result imported = Import(practice);
    ASSERT_EQ(imported.code, 0) << imported.err;

    std::string document;
    const std::string text = Report(16, &document);
    const std::size_t note = text.find(" STRUCTURES AND BUILDINGS ALLOWANCE");
    ASSERT_NE(note, std::string::npos) << text;
    for (const char* seen : {"Warehouse & <yard>", "01/05/2021", "01/06/2021", "100,000", "94,000", "91,000",
                             "Office \u00a3 caf\u00e9", "01/06/2023", "50,001", "150,001", "Writing down allowances"})
        EXPECT_NE(text.find(seen, note), std::string::npos) << seen << "\n" << text.substr(note);
    // Each structure's row is tagged, its description reaching the document escaped.
    EXPECT_TRUE(Has(document, "Warehouse &amp; &lt;yard&gt;"));
    const TaggedDocument doc(document);
    EXPECT_EQ(doc.Facts("StructuresAndBuildingsAllowanceDescriptionOfAsset"),
              (std::vector<std::string>{"Warehouse & <yard>", "Office \u00a3 caf\u00e9"}));

    // The Structures and Buildings report prints the same note.
    std::string reportDocument;
    const std::string report = Report(18, &reportDocument);
    EXPECT_TRUE(Has(report, " STRUCTURES AND BUILDINGS ALLOWANCE")) << report;
    EXPECT_TRUE(Has(report, "Office \u00a3 caf\u00e9")) << report;

    // The figures are kept to the penny, numbered in list order.
    const auto stored = Stored("ACME01", 1);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].building_number, 1u);
    EXPECT_EQ(stored[1].building_number, 2u);
    EXPECT_EQ(stored[1].qualifying_expenditure, 50000.75);
    EXPECT_EQ(stored[1].writing_down_allowance, 1500.25);
    EXPECT_EQ(stored[1].date_of_acquisition, Day("2023-06-01"));
    EXPECT_EQ(stored[1].date_brought_into_use, 0u) << "a date left out is kept as none";

    // Imported again with the office alone, the warehouse is gone.
    ASSERT_EQ(Import(Client("ACME01", json::array({kOffice}))).code, 0);
    const std::string again = Report(16, &document);
    EXPECT_TRUE(Has(again, "Office \u00a3 caf\u00e9")) << again;
    EXPECT_FALSE(Has(again, "Warehouse")) << again;
    ASSERT_EQ(Stored("ACME01", 1).size(), 1u);

    // Imported again without structures, the client keeps none and the computation has no such note.
    ASSERT_EQ(Import(Client("ACME01", nullptr)).code, 0);
    EXPECT_FALSE(Has(Report(16, &document), "STRUCTURES AND BUILDINGS ALLOWANCE"));
    EXPECT_TRUE(Stored("ACME01", 1).empty());
}

TEST_F(StructuresImportRunTest, ALaterCTAPKeepsItsOwnStructuresAndOtherClientsKeepTheirs) {
    ImportDemo();
    // LONG03's eighteen-month period: the structure belongs to its second CTAP (to 31 December 2023).
    json disposed = kWarehouse;
    disposed["disposed"] = "2023-12-31";
    disposed["disposal_proceeds"] = 120000;
    ASSERT_EQ(Import(Client("LONG03", json::array({disposed}), 1)).code, 0);
    const json bridge = {{"description", "Bridge"}, {"qualifying_expenditure", 10}};
    ASSERT_EQ(Import(Client("BRIDGE02", json::array({bridge}))).code, 0);
    EXPECT_TRUE(Stored("LONG03", 1).empty());
    const auto second = Stored("LONG03", 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].description, "Warehouse & <yard>");
    EXPECT_EQ(second[0].date_of_disposal, Day("2023-12-31"));
    EXPECT_EQ(second[0].disposal_proceeds, 120000);
    EXPECT_EQ(second[0].wdv_brought_forward, 94000);
    // Importing BRIDGE02 left LONG03's structures alone.
    ASSERT_EQ(Stored("BRIDGE02", 1).size(), 1u);
}

TEST_F(StructuresImportRunTest, BadEntriesAreRefusedWithTheirPlaceExitOneAndTheFolderUnchanged) {
    ImportDemo();
    const std::string list = "$.clients[0].periods[0].ctaps[0].structures_and_buildings";
    const std::string at = list + "[0]";
    const struct {
        const char* what;
        json change;
        std::string expected;
    } cases[] = {
        {"no description", {{"description", nullptr}}, at + ": missing field \"description\""},
        {"empty description", {{"description", ""}}, at + ".description: must not be empty"},
        {"long description", {{"description", std::string(101, 'x')}}, at + ".description: is longer than 100 characters"},
        // 60 characters of two bytes each: the record's 100 bytes would cut the last letter in half.
        {"description past its bytes", {{"description", [] { std::string s; for (int k = 0; k < 60; ++k) s += "\u00e9"; return s; }()}},
         at + ".description: takes 120 bytes in UTF-8, more than the 100 its record holds"},
        {"description a number", {{"description", 5}}, at + ".description: must be a text"},
        {"not a date", {{"acquired", "2023-02-30"}}, at + ".acquired: not a date (YYYY-MM-DD)"},
        {"in use after the CTAP", {{"brought_into_use", "2024-04-01"}},
         at + ".brought_into_use: falls after the CTAP's end (2024-03-31)"},
        {"disposed after the CTAP", {{"disposed", "2024-04-01"}}, at + ".disposed: falls after the CTAP's end (2024-03-31)"},
        {"disposed before acquired", {{"disposed", "2021-04-30"}},
         at + ".disposed: falls before the structure was acquired (2021-05-01)"},
        {"disposed before in use", {{"disposed", "2021-05-15"}},
         at + ".disposed: falls before the structure was brought into use (2021-06-01)"},
        {"proceeds without disposal", {{"disposal_proceeds", 5}},
         at + ".disposal_proceeds: needs the date the structure was disposed of"},
        {"amount a text", {{"qualifying_expenditure", "100,000"}}, at + ".qualifying_expenditure: must be an amount"},
        {"negative allowance", {{"writing_down_allowance", -1}}, at + ".writing_down_allowance: must not be negative"},
        // An allowance is a part of the qualifying expenditure: never more than it, never without it.
        {"allowance above the expenditure", {{"writing_down_allowance", 500000}},
         at + ".writing_down_allowance: is more than the structure's qualifying_expenditure of 100000.00 "
              "(\"Warehouse & <yard>\")"},
        {"allowance without expenditure", {{"qualifying_expenditure", nullptr}},
         at + ".writing_down_allowance: needs the structure's qualifying_expenditure (\"Warehouse & <yard>\")"},
        // The allowance is for a structure whose construction was contracted on or after 29 October 2018.
        {"acquired 2015", {{"acquired", "2015-01-01"}, {"brought_into_use", "2015-02-01"}},
         at + ".acquired: Warehouse & <yard> was acquired on 1 January 2015, before 29 October 2018: the allowance is "
              "only for a structure whose contract for its construction was made on or after 29 October 2018 (CAA "
              "2001 s.270AA)"},
        {"acquired the day before", {{"acquired", "2018-10-28"}},
         at + ".acquired: Warehouse & <yard> was acquired on 28 October 2018, before 29 October 2018"},
        {"in use 2017, no acquisition", {{"acquired", nullptr}, {"brought_into_use", "2017-03-01"}},
         at + ".brought_into_use: Warehouse & <yard> was brought into use on 1 March 2017, before 29 October 2018, so "
              "its construction was contracted before that day"},
        {"notional above the cost", {{"notional_writing_down_allowance", 900000}},
         at + ".notional_writing_down_allowance: the notional writing-down allowance of 900000.00 is more than "
              "Warehouse & <yard>'s qualifying expenditure of 100000.00"},
        {"notional without a cost",
         {{"qualifying_expenditure", nullptr}, {"writing_down_allowance", nullptr}, {"notional_writing_down_allowance", 10}},
         at + ".notional_writing_down_allowance: the notional writing-down allowance of 10.00 needs Warehouse & "
              "<yard>'s qualifying expenditure, which is not given"},
        {"unknown trade", {{"trade", 1}}, at + ".trade: names a trade the company does not have"},
        {"trade not whole", {{"trade", 1.5}}, at + ".trade: must be a whole number"},
        {"unknown field", {{"cost", 1}}, at + ".cost: unknown field"},
    };
    const auto expectRefused = [&](const std::string& what, const json& practice, const std::string& expected) {
        const auto before = Snapshot(dir_);
        const fs::path file = Write("bad.json", practice.dump());
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        EXPECT_EQ(r.code, 1) << what;
        EXPECT_TRUE(Has(r.err, file.string() + ": " + expected)) << what << ": " << r.err;
        EXPECT_TRUE(Snapshot(dir_) == before) << what << ": the data folder changed";
    };
    for (const auto& c : cases) {
        json entry = kWarehouse;
        for (auto it = c.change.begin(); it != c.change.end(); ++it) {
            if (it.value().is_null()) entry.erase(it.key());
            else entry[it.key()] = it.value();
        }
        // A good structure before the bad one: nothing of the file is kept.
        json practice = Client("ACME01", json::array({entry}));
        expectRefused(c.what, practice, c.expected);
    }
    expectRefused("not a list", Client("ACME01", json::object()), list + ": must be a list");
    expectRefused("not an object", Client("ACME01", json::array({kOffice, "Shed"})), list + "[1]: must be an object");
    // A company with one trade keeps its structures under none; with several, under one of them.
    json one = Client("ACME01", json::array({With(kWarehouse, "trade", 1), kWarehouse}));
    one["clients"][0]["trades"] = json::array({{{"id", 1}, {"name", "Widgets"}}});
    expectRefused("trade of a one-trade company", one, at + ".trade: a company with one trade keeps its structures under no trade (0)");
    json several = Client("ACME01", json::array({kOffice, With(kWarehouse, "trade", 3)}));
    several["clients"][0]["trades"] = json::array({{{"id", 1}, {"name", "Widgets"}}, {{"id", 2}, {"name", "Gadgets"}}});
    expectRefused("trade the company lacks", several, list + "[1].trade: names a trade the company does not have");
    // In LONG03's first CTAP (to 30 June 2023) a structure brought into use later is refused with that CTAP's end.
    json early = kWarehouse;
    early["brought_into_use"] = "2023-07-01";
    expectRefused("after the first CTAP", Client("LONG03", json::array({early})),
                  list + "[0].brought_into_use: falls after the CTAP's end (2023-06-30)");
}

// GRANGE06's structure (6,000 of allowance on 200,000 of expenditure) reaches box 711 of the printed CT600, the
// printed computation's buildings allowances (the structure and the total) and the capital allowances report,
// neither of which says no capital allowances were claimed.
TEST_F(StructuresImportRunTest, TheAllowanceReachesBox711TheComputationAndTheCapitalAllowancesReport) {
    ImportDemo();
    const auto printed = [&](int row, const std::string& file) {
        const fs::path out = dir_ / ("grange" + std::to_string(row));
        const Result r = Ctax("report " + Q(dir_) + " --client GRANGE06 --row " + std::to_string(row) + " --out " +
                              Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        if (!fs::exists(out / (file + ".pdf"))) return std::string("(no ") + file + ") " + r.out;
        const fs::path text = out / (file + ".pdftotext");
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(out / (file + ".pdf")) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    };
    const std::string ct600 = printed(10, "GRANGE06-CT600-CTAP1");
    // The page prints the caption, then the box's number and its figure.
    const std::size_t box = ct600.find("Structures and buildings ");
    ASSERT_NE(box, std::string::npos) << ct600;
    const std::string line = ct600.substr(box, ct600.find('\n', box) - box);
    EXPECT_NE(line.find(" 711 "), std::string::npos) << line;
    EXPECT_NE(line.find("6,000"), std::string::npos) << line;
    for (const auto& [row, file] : {std::pair<int, std::string>{14, "GRANGE06-Computation-CTAP1"},
                                    {1, "GRANGE06-BTC"}}) {
        SCOPED_TRACE(file);
        const std::string text = printed(row, file);
        EXPECT_EQ(text.find("NO CAPITAL ALLOWANCES CLAIMED"), std::string::npos) << text;
        const std::size_t structure = text.find("Kitchen extension, 4 Grange Road");
        ASSERT_NE(structure, std::string::npos) << text;
        EXPECT_NE(text.substr(structure, text.find('\n', structure) - structure).find("6,000"), std::string::npos)
            << text;
        const std::size_t total = text.find("Total Structures and Buildings Allowance");
        ASSERT_NE(total, std::string::npos) << text;
        EXPECT_NE(text.substr(total, text.find('\n', total) - total).find("6,000"), std::string::npos) << text;
    }
}

}  // namespace
