// Capital allowances as the law gives them, end to end: the hybrid writing-down rate of a period across a change of
// rate rounded up to two decimal places for every pool; an allowance above what the asset is worth, a structure's
// value brought forward above its cost or its use before its acquisition refused at import and on the screens; the
// structures and buildings allowance worked out for a structure given without one; a special-rate asset transferred
// to the special rate pool; and the disposal of an asset that had full expensing warned, naming it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace allowances_law {

using namespace ctaxtest;
using json = nlohmann::json;

// A trading company with sales of 200,000 and costs of 50,000 in each period; `periods` is its list of periods, whose
// totals it is given.
json Company(const std::string& id, json periods) {
    for (json& p : periods) p["totals"] = {{"1000", 200000}, {"2000", -50000}};
    return json{{"id", id},
                {"name", id + " Ltd"},
                {"incorporated", "2005-01-01"},
                {"trade_began", "2005-01-01"},
                {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}, {"group", 312}},
                                          {{"number", 2000}, {"description", "Cost of sales"}}})},
                {"periods", periods}};
}

json Period(const std::string& start, const std::string& end) { return json{{"start", start}, {"end", end}}; }

class AllowancesLawRunTest : public DataFolderTest {
protected:
    void Import(const json& clients) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("law.json", json{{"clients", clients}}.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // The latest period's first CTAP as `ctax compute --json` gives it.
    json FirstCTAP(const std::string& id) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    // The text of a row's report for the client.
    std::string ReportText(const std::string& id, int row, const std::string& stem) {
        const fs::path out = dir_ / ("out" + id + std::to_string(row));
        const Result r = Ctax("report " + Q(dir_) + " --client " + id + " --row " + std::to_string(row) +
                              " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(out / (id + "-" + stem + ".txt"));
    }
    // Runs the keys for the client; what was seen (transcript and messages) goes into the result's output.
    Result Keyed(const std::string& id, const std::string& name, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + id + " --script " + Q(Write(name + ".key", keys)) +
                        " --transcript " + Q(transcript));
        r.out += Slurp(transcript) + r.err;
        return r;
    }
    // The keys are refused with the box naming the cause, the run fails and nothing is kept.
    void ExpectKeyedRefused(const std::string& id, const std::string& name, const std::string& keys,
                            const std::string& told) {
        SCOPED_TRACE(name);
        const auto before = Snapshot(dir_);
        const Result r = Keyed(id, name, keys);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find(told), std::string::npos) << r.out;
        EXPECT_TRUE(Snapshot(dir_) == before) << "the data folder changed";
    }
    static std::string Line(const std::string& text, const std::string& with) {
        const std::size_t at = text.find(with);
        if (at == std::string::npos) return {};
        const std::size_t from = text.rfind('\n', at);
        const std::size_t start = from == std::string::npos ? 0 : from + 1;
        return text.substr(start, text.find('\n', at) - start);
    }
};

// The writing-down allowance of a chargeable period across a change of rate is given at the hybrid rate the Finance
// Acts that changed the rates give: the rates weighted by the days each was in force, rounded up to two decimal
// places, for the main and the special rate pool alike:
//   calendar 2012 (366 days; 91 before 1 April at 20% and 10%, 275 after at 18% and 8%):
//     main 20 x 91/366 + 18 x 275/366 = 18.4973 -> 18.50%: 80,000 x 18.50% = 14,800 (not 14,798);
//     special 10 x 91/366 + 8 x 275/366 = 8.4973 -> 8.50%: 50,000 x 8.50% = 4,250 (not 4,249).
//   1 February 2012 to 31 January 2013 (60 days before, 306 after):
//     main 20 x 60/366 + 18 x 306/366 = 18.3279 -> 18.33%: 80,000 x 18.33% = 14,664 (not 14,662);
//     special 10 x 60/366 + 8 x 306/366 = 8.3279 -> 8.33%: 50,000 x 8.33% = 4,165 (not 4,164).
//   calendar 2019 (90 days before 1 April at 8%, 275 after at 6%; the main rate 18% throughout):
//     special 8 x 90/365 + 6 x 275/365 = 6.4932 -> 6.50%: 50,000 x 6.50% = 3,250 (not 3,247); main 14,400.
TEST_F(AllowancesLawRunTest, TheHybridRateIsRoundedUpToTwoPlacesForEveryPool) {
    const auto pooled = [](const std::string& start, const std::string& end) {
        json p = Period(start, end);
        p["pools_brought_forward"] = {{"main", 80000}, {"special", 50000}};
        return p;
    };
    Import(json::array({Company("HYB12", json::array({pooled("2012-01-01", "2012-12-31")})),
                        Company("HYB1213", json::array({pooled("2012-02-01", "2013-01-31")})),
                        Company("SPEC19", json::array({pooled("2019-01-01", "2019-12-31")}))}));
    const struct {
        const char* id;
        double main, special;
    } cases[] = {{"HYB12", 14800, 4250}, {"HYB1213", 14664, 4165}, {"SPEC19", 14400, 3250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = FirstCTAP(c.id);
        EXPECT_DOUBLE_EQ(ctap["general_pool"]["wda"].get<double>(), c.main) << ctap.dump();
        EXPECT_DOUBLE_EQ(ctap["special_pool"]["wda"].get<double>(), c.special) << ctap.dump();
        EXPECT_DOUBLE_EQ(ctap["general_pool"]["wdvcf"].get<double>(), 80000 - c.main);
        EXPECT_DOUBLE_EQ(ctap["special_pool"]["wdvcf"].get<double>(), 50000 - c.special);
    }
    // Row 1 prints the rate and the allowance given at it.
    const std::string table = ReportText("HYB12", 1, "BTC");
    EXPECT_NE(Line(table, "General pool 18.50%").find("14,800"), std::string::npos) << table;
    EXPECT_NE(Line(table, "Special pool 8.50%").find("4,250"), std::string::npos) << table;
    EXPECT_NE(table.find("General pool: 20.00% x 91/366 + 18.00% x 275/366 = 18.50%"), std::string::npos) << table;
    EXPECT_EQ(table.find("14,798"), std::string::npos) << table;
}

// The pools of a period across a change of rate or of the AIA cap, a short period and old years, each worked by hand
// from CAA 2001 and the Finance Acts that changed the rates and caps (a short period's WDA scaled by days/365; the
// hybrid rate weighted by the period's own days and rounded up to two places; an AIA limit pro rata by the days of
// the year from the period's start under each cap):
//   SR19S 1 Jan - 30 Jun 2019 (181 days), 100,000 in each pool: main 100,000 x 18% x 181/365 = 8,926.03 -> 8,926;
//     special 8% x 90/181 + 6% x 91/181 = 6.9945 -> 7.00%: 100,000 x 7.00% x 181/365 = 3,471.23 -> 3,471.
//   H12S 1 Jan - 30 Jun 2012 (182 days, 91 each side of 1 April): main 20/18 -> 19.00% x 182/365 = 9,473.97 -> 9,474;
//     special 10/8 -> 9.00% x 182/365 = 4,487.67 -> 4,488.
//   H08S 1 Oct 2007 - 30 Jun 2008 (274 days, 183 at 25%, 91 at 20%): 23.3394 -> 23.34% x 274/365 x 100,000 =
//     17,521.10 -> 17,521.
//   AIA13A 1 Jul 2012 - 30 Jun 2013, 200,000 spent on 1 Aug 2012: limit 25,000 x 184/365 + 250,000 x 181/365 =
//     136,575.34, but spending before 1 January 2013 takes at most the old 25,000: AIA 25,000; WDA 18% of 175,000 =
//     31,500.
//   AIA16B 1 Apr 2015 - 31 Mar 2016 (366 days), 600,000 spent on 1 Feb 2016: spending from 1 January 2016 takes at
//     most 200,000 x 91/366 = 49,726.78 (49,727 in whole pounds); WDA 18% of 550,273 = 99,049.14 -> 99,049.
//   AIA19A 1 Apr 2018 - 31 Mar 2019, 900,000 spent on 1 Jun 2018: the limit 397,260.27 but spending before 1 January
//     2019 at most the old 200,000; WDA 18% of 700,000 = 126,000.
//   OLD06 calendar 2006, a small company, 40,000 brought forward and 10,000 spent on 1 May 2006: first-year
//     allowance 50% = 5,000 (no WDA on it that year), WDA 25% x 40,000 = 10,000, carried forward 35,000.
//   FYA06S the same in 1 Jan - 30 Jun 2006 (181 days): the first-year allowance is never scaled, 5,000; WDA 40,000 x
//     25% x 181/365 = 4,958.90 -> 4,959; carried forward 40,041.
TEST_F(AllowancesLawRunTest, PoolsAcrossChangesOfRateAndCapShortPeriodsAndOldYears) {
    const auto asset = [](const char* bought, double price) {
        return json{{"group", 2},       {"number", 1},    {"description", "Plant"}, {"purchased", bought},
                    {"price", price},   {"pool", "G"},    {"pooled", true}};
    };
    const auto period = [&](const std::string& start, const std::string& end, json pools, json assets) {
        json p = Period(start, end);
        if (!pools.is_null()) p["pools_brought_forward"] = pools;
        if (!assets.is_null()) p["assets"] = assets;
        return p;
    };
    const json both = {{"main", 100000}, {"special", 100000}};
    const json small = json{{"business_size", json::array({{{"from", "2000-01-01"}, {"size", 1}}})}};
    json old06 = Company("OLD06", json::array({period("2006-01-01", "2006-12-31", {{"main", 40000}},
                                                      json::array({asset("2006-05-01", 10000)}))}));
    json fya06s = Company("FYA06S", json::array({period("2006-01-01", "2006-06-30", {{"main", 40000}},
                                                        json::array({asset("2006-05-01", 10000)}))}));
    old06.update(small);
    fya06s.update(small);
    Import(json::array(
        {Company("SR19S", json::array({period("2019-01-01", "2019-06-30", both, nullptr)})),
         Company("H12S", json::array({period("2012-01-01", "2012-06-30", both, nullptr)})),
         Company("H08S", json::array({period("2007-10-01", "2008-06-30", {{"main", 100000}}, nullptr)})),
         Company("AIA13A", json::array({period("2012-07-01", "2013-06-30", nullptr,
                                               json::array({asset("2012-08-01", 200000)}))})),
         Company("AIA16B", json::array({period("2015-04-01", "2016-03-31", nullptr,
                                               json::array({asset("2016-02-01", 600000)}))})),
         Company("AIA19A", json::array({period("2018-04-01", "2019-03-31", nullptr,
                                               json::array({asset("2018-06-01", 900000)}))})),
         old06, fya06s}));
    const struct {
        const char* id;
        double aia, fya, mainWDA, mainCF, specialWDA, specialCF;
    } cases[] = {
        {"SR19S", 0, 0, 8926, 91074, 3471, 96529},      {"H12S", 0, 0, 9474, 90526, 4488, 95512},
        {"H08S", 0, 0, 17521, 82479, 0, 0},             {"AIA13A", 25000, 0, 31500, 143500, 0, 0},
        {"AIA16B", 49727, 0, 99049, 451224, 0, 0},      {"AIA19A", 200000, 0, 126000, 574000, 0, 0},
        {"OLD06", 0, 5000, 10000, 35000, 0, 0},         {"FYA06S", 0, 5000, 4959, 40041, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const json ctap = FirstCTAP(c.id);
        const json& main = ctap["general_pool"];
        EXPECT_DOUBLE_EQ(main["aia"].get<double>(), c.aia) << ctap.dump();
        EXPECT_DOUBLE_EQ(main["fya"].get<double>(), c.fya) << ctap.dump();
        EXPECT_DOUBLE_EQ(main["wda"].get<double>(), c.mainWDA) << ctap.dump();
        EXPECT_DOUBLE_EQ(main["wdvcf"].get<double>(), c.mainCF) << ctap.dump();
        EXPECT_DOUBLE_EQ(ctap["special_pool"]["wda"].get<double>(), c.specialWDA) << ctap.dump();
        EXPECT_DOUBLE_EQ(ctap["special_pool"]["wdvcf"].get<double>(), c.specialCF) << ctap.dump();
    }
}

// A pooled car that cost 20,000 (bought 1 May 2019) is sold on 1 June 2020 for 25,000; a lathe of the main pool the
// same. Year to 31 March 2020: each pool 20,000 (the lathe without AIA) at 18% = 3,600, carried forward 16,400. Year
// to 31 March 2021: the disposal value is limited to the cost (CAA 2001 s.62), 20,000, so each pool gives a
// balancing charge of 20,000 - 16,400 = 3,600 (not 8,600 for the car) and carries nothing forward.
TEST_F(AllowancesLawRunTest, ACarSoldAboveItsCostIsChargedOnItsCostAsPlantIs) {
    const auto company = [](const std::string& id, const char* pool, const char* description) {
        const auto asset = [&](bool sold) {
            json a = {{"group", 3},         {"number", 1},       {"description", description},
                      {"purchased", "2019-05-01"}, {"price", 20000}, {"pool", pool},
                      {"pooled", true},     {"no_aia", true}};
            if (sold) {
                a["disposed"] = "2020-06-01";
                a["disposal_value"] = 25000;
            }
            return a;
        };
        json first = Period("2019-04-01", "2020-03-31");
        first["pools_brought_forward"] = {{"main", 0}};
        first["assets"] = json::array({asset(false)});
        json second = Period("2020-04-01", "2021-03-31");
        second["assets"] = json::array({asset(true)});
        return Company(id, json::array({first, second}));
    };
    Import(json::array({company("SOLDCAR", "M", "Saloon car"), company("SOLDLATHE", "G", "Lathe")}));
    const json car = FirstCTAP("SOLDCAR");
    EXPECT_DOUBLE_EQ(car["motor_pool"]["wdv_bf"].get<double>(), 16400) << car.dump();
    EXPECT_DOUBLE_EQ(car["motor_pool"]["disp"].get<double>(), 20000) << car.dump();
    EXPECT_DOUBLE_EQ(car["motor_pool"]["bchg"].get<double>(), 3600) << car.dump();
    EXPECT_DOUBLE_EQ(car["motor_pool"]["wdvcf"].get<double>(), 0) << car.dump();
    EXPECT_DOUBLE_EQ(car["motor_balancing_charges"].get<double>(), 3600) << car.dump();
    const json lathe = FirstCTAP("SOLDLATHE");
    EXPECT_DOUBLE_EQ(lathe["general_pool"]["bchg"].get<double>(), 3600) << lathe.dump();
    EXPECT_DOUBLE_EQ(lathe["balancing_charges"].get<double>(), 3600) << lathe.dump();
}

// ACME01's director's car is kept on its own at 39,480 brought forward: an allowance of 50,000 is more than the car
// is worth to the allowances (CAA 2001 s.56: a writing-down allowance is a part of the unrelieved expenditure), and
// is refused at import, naming its place, nothing stored; 39,480 (all of it) is taken.
TEST_F(AllowancesLawRunTest, AnAllowanceAboveTheAssetsValueIsRefusedAtImport) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json demo = json::parse(std::ifstream(Demo()));
    json acme;
    for (const json& c : demo["clients"])
        if (c["id"] == "ACME01") acme = c;
    json above = acme;
    above["periods"][0]["assets"][0]["allowance"] = 50000;
    ExpectImportRefused("above", json{{"clients", {above}}}.dump(),
                        "$.clients[0].periods[0].assets[0].allowance: is more than the asset's value of 39480.00 (its "
                        "value_brought_forward and addition less its aia; \"Director's car\")");
    // A car bought in the period without an addition is worth its initial value.
    json bought = acme;
    json& car = bought["periods"][0]["assets"][0];
    car.erase("value_brought_forward");
    car["purchased"] = "2023-05-03";
    car["allowance"] = 42000.01;
    ExpectImportRefused("bought", json{{"clients", {bought}}}.dump(),
                        "$.clients[0].periods[0].assets[0].allowance: is more than the asset's value of 42000.00");
    json whole = acme;
    whole["periods"][0]["assets"][0]["allowance"] = 39480;
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("whole.json", json{{"clients", {whole}}}.dump())));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_DOUBLE_EQ(FirstCTAP("ACME01")["motor_wda"].get<double>(), 39480);
}

// The annual investment allowance is given only on what is spent in the period (CAA 2001 s.38A): an `aia` above the
// asset's addition is refused at import naming `aia`, nothing stored, whatever the asset's `allowance` (which is
// measured after it). ACME01's car was bought before the period (no addition): its allowance of 2,369 kept, an aia
// of 1,000,000 is more than its addition of 0; with an addition of 10,000, an aia of 50,000 is more than it. LONG03's
// server racks, added 9,000 in its second CTAP, take no more than 9,000 there.
TEST_F(AllowancesLawRunTest, AnAIAAboveTheAssetsAdditionIsRefusedAtImportNamingIt) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json demo = json::parse(std::ifstream(Demo()));
    json acme, long03;
    for (const json& c : demo["clients"]) {
        if (c["id"] == "ACME01") acme = c;
        if (c["id"] == "LONG03") long03 = c;
    }
    json car = acme;
    car["periods"][0]["assets"][0]["aia"] = 1000000;
    ExpectImportRefused("car", json{{"clients", {car}}}.dump(),
                        "$.clients[0].periods[0].assets[0].aia: is more than the asset's addition of 0.00");
    car["periods"][0]["assets"][0]["addition"] = 10000;
    car["periods"][0]["assets"][0]["aia"] = 50000;
    ExpectImportRefused("added", json{{"clients", {car}}}.dump(),
                        "$.clients[0].periods[0].assets[0].aia: is more than the asset's addition of 10000.00");
    json racks = long03;
    racks["periods"][0]["assets"][1]["ctaps"][1]["aia"] = 9000.01;
    ExpectImportRefused("racks", json{{"clients", {racks}}}.dump(),
                        "$.clients[0].periods[0].assets[1].ctaps[1].aia: is more than the asset's addition of 9000.00");
}

// The same on the asset's screen: the WDA keyed above the car's value is refused with a box, whatever is answered
// to the rate's limit, and nothing is stored.
TEST_F(AllowancesLawRunTest, AnAllowanceAboveTheAssetsValueIsRefusedOnItsScreen) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    ExpectKeyedRefused("ACME01", "above",
                       "menu 11844\npush C\nchoose 001/Director's car\nexpect form Change Asset Details\n"
                       "set WDA/FYA = 50000\nok\n",
                       "WDA/FYA of 50000.00 is more than the asset's value of 39480.00 (WDV B/fwd and Addition less "
                       "AIA).");
}

// A structure's written-down value brought forward is what is left of its cost, never more; and a structure is
// brought into use by the company once it has it. Both are refused at import and on the screen, naming the entry.
TEST_F(AllowancesLawRunTest, AStructuresValueAboveItsCostOrItsUseBeforeItsAcquisitionIsRefused) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json demo = json::parse(std::ifstream(Demo()));
    json grange;
    for (const json& c : demo["clients"])
        if (c["id"] == "GRANGE06") grange = c;
    const std::string at = "$.clients[0].periods[0].ctaps[0].structures_and_buildings[0].";
    json above = grange;
    above["periods"][0]["ctaps"][0]["structures_and_buildings"][0]["wdv_brought_forward"] = 250000;
    ExpectImportRefused("above", json{{"clients", {above}}}.dump(),
                        at + "wdv_brought_forward: the written-down value brought forward of 250000.00 is more than "
                             "Kitchen extension, 4 Grange Road's qualifying expenditure of 200000.00");
    json early = grange;
    early["periods"][0]["ctaps"][0]["structures_and_buildings"][0]["brought_into_use"] = "2021-05-13";
    ExpectImportRefused("early", json{{"clients", {early}}}.dump(),
                        at + "brought_into_use: Kitchen extension, 4 Grange Road was brought into use on 13 May 2021, "
                             "before it was acquired on 14 May 2021");

    const std::string open = "menu 30000\nexpect form Structures and Buildings Allowance\n"
                             "set Description = Warehouse\nset Qualifying expenditure = 100,000\n";
    ExpectKeyedRefused("ACME01", "keyed above",
                       open + "set Date brought into use = 01/04/2022\n"
                              "set Written-down value brought forward = 150,000\nok\n",
                       "Structure 1: the written-down value brought forward of 150000.00 is more than Warehouse's "
                       "qualifying expenditure of 100000.00.");
    ExpectKeyedRefused("ACME01", "keyed early",
                       open + "set Date of acquisition = 01/06/2022\nset Date brought into use = 01/04/2022\nok\n",
                       "Structure 1: Warehouse was brought into use on 1 April 2022, before it was acquired on 1 June "
                       "2022.");
}

// A structure given its expenditure and dates and no allowance takes the law's (CAA 2001 s.270AA, s.270AB: 3% a year
// from 1 April 2020, 2% before, by days from the later of its first use and the CTAP's start):
//   calendar 2020 (366 days), in use all year, 100,000: 100,000 x (2% x 91 + 3% x 275) / 366 = 2,751.37, carried
//   forward 97,248.63; the same disposed of on 30 June 2020: 100,000 x (2% x 91 + 3% x 91) / 366 = 1,243.17, none
//   carried forward; one brought into use on 1 October 2020 with 40,000 brought forward of 50,000:
//   50,000 x 3% x 92 / 366 = 377.05, carried forward 39,622.95. The CTAP's allowance is theirs: 4,371.59.
// An allowance given within the limit stands (1,000 of another's 2,751.37).
TEST_F(AllowancesLawRunTest, AStructureWithoutAnAllowanceTakesTheLaws) {
    json period = Period("2020-01-01", "2020-12-31");
    const auto structure = [](const char* description, const char* inUse, double cost) {
        return json{{"description", description},
                    {"acquired", "2019-11-01"},
                    {"brought_into_use", inUse},
                    {"qualifying_expenditure", cost}};
    };
    json sold = structure("Depot", "2019-12-01", 100000);
    sold["disposed"] = "2020-06-30";
    json later = structure("Workshop", "2020-10-01", 50000);
    later["wdv_brought_forward"] = 40000;
    period["ctaps"] = json::array({{{"structures_and_buildings",
                                     json::array({structure("Warehouse", "2019-12-01", 100000), sold, later})}}});
    json keyed = Period("2020-01-01", "2020-12-31");
    json given = structure("Warehouse", "2019-12-01", 100000);
    given["writing_down_allowance"] = 1000;
    keyed["ctaps"] = json::array({{{"structures_and_buildings", json::array({given})},
                                   {"buildings_allowances", {{"structures_allowance", 1000}}}}});
    Import(json::array({Company("SBA20", json::array({period})), Company("SBAKEY", json::array({keyed}))}));
    EXPECT_DOUBLE_EQ(FirstCTAP("SBA20")["sba_wda"].get<double>(), 4371.59);
    EXPECT_DOUBLE_EQ(FirstCTAP("SBAKEY")["sba_wda"].get<double>(), 1000);
    // The structures and buildings report lists each structure's allowance and value carried forward.
    const std::string note = ReportText("SBA20", 18, "StructuresAndBuildings");
    for (const char* shown : {"2,751", "97,249", "1,243", "377", "39,623"})
        EXPECT_NE(note.find(shown), std::string::npos) << shown << "\n" << note;
}

// Keyed on the structures screen without an allowance, a structure takes the law's for the CTAP: ACME01's CTAP of
// 1 April 2023 to 31 March 2024 (366 days), a structure of 100,000 in use from 1 October 2023: 100,000 x 3% x 183 /
// 366 = 1,500.00, carried forward 98,500.00; the computation deducts it.
TEST_F(AllowancesLawRunTest, AStructureKeyedWithoutAnAllowanceTakesTheLaws) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json before = FirstCTAP("ACME01");
    const Result kept = Keyed("ACME01", "kept",
                              "menu 30000\nexpect form Structures and Buildings Allowance\n"
                              "set Description = Warehouse\nset Date of acquisition = 01/09/2023\n"
                              "set Date brought into use = 01/10/2023\nset Qualifying expenditure = 100,000\nok\n"
                              "leave\n");
    ASSERT_EQ(kept.code, 0) << kept.out;
    const json after = FirstCTAP("ACME01");
    EXPECT_DOUBLE_EQ(after["sba_wda"].get<double>(), 1500);
    EXPECT_DOUBLE_EQ(before["sba_wda"].get<double>(), 0);
    const Result shown = Keyed("ACME01", "shown",
                               "menu 30000\nexpect field Writing-down allowance = 1,500.00\n"
                               "expect field Written-down value carried forward = 98,500.00\ncancel\nleave\n");
    EXPECT_EQ(shown.code, 0) << shown.out;
}

// ACME01's car is a special-rate asset (its allowances at 6%): transferred to a pool it goes to the special rate
// pool, which gives 39,480 x 6% = 2,368.80, 2,369 (not the main pool's 18%, 7,106).
TEST_F(AllowancesLawRunTest, ASpecialRateAssetTransferredGoesToTheSpecialRatePool) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result r = Keyed("ACME01", "transfer",
                           "menu 11844\npush D\nok\npush C\nchoose 001/Director's car\n"
                           "expect form Change Asset Details\ntick Transfer to Pool?\nok\nanswer OK\ncancel\ncancel\nleave\n");
    ASSERT_EQ(r.code, 0) << r.out;
    const json ctap = FirstCTAP("ACME01");
    EXPECT_DOUBLE_EQ(ctap["special_pool"]["add"].get<double>(), 39480) << ctap.dump();
    EXPECT_DOUBLE_EQ(ctap["special_pool"]["wda"].get<double>(), 2369) << ctap.dump();
    EXPECT_DOUBLE_EQ(ctap["general_pool"]["wda"].get<double>(), 0) << ctap.dump();
}

// Main-rate plant bought on 1 June 2023 with the 100% first-year allowance (full expensing, CAA 2001 s.45S) and sold
// for 6,000 in the next period: the law charges the 6,000 on its own (s.59A), which the program does not work out;
// the client opens with a warning naming the asset, and the printed computation (row 14) names it too. A company
// whose plant of that kind is kept is not warned.
TEST_F(AllowancesLawRunTest, TheDisposalOfAnAssetThatHadFullExpensingIsWarnedNamingIt) {
    const auto asset = [](bool sold) {
        json a = {{"group", 2},           {"number", 1},      {"description", "Packing robot"},
                  {"purchased", "2023-06-01"}, {"price", 10000}, {"pool", "G"},
                  {"pooled", true},       {"first_year_100", true}};
        if (sold) {
            a["disposed"] = "2024-09-01";
            a["disposal_value"] = 6000;
        }
        return a;
    };
    const auto company = [&](const std::string& id, bool sold) {
        json first = Period("2023-04-01", "2024-03-31");
        json bought = asset(sold);
        bought["addition"] = 10000;
        first["assets"] = json::array({bought});
        first["pools_brought_forward"] = {{"main", 0}};
        json second = Period("2024-04-01", "2025-03-31");
        second["assets"] = json::array({asset(sold)});
        return Company(id, json::array({first, second}));
    };
    Import(json::array({company("FULLX1", true), company("KEPT1", false)}));
    const std::string caption = "Full expensing asset disposed of";
    const Result opened = Ctax("run " + Q(dir_) + " --client FULLX1");
    EXPECT_EQ(opened.code, 0) << opened.err;
    EXPECT_NE(opened.err.find(caption), std::string::npos) << opened.err;
    const Result kept = Ctax("run " + Q(dir_) + " --client KEPT1");
    EXPECT_EQ(kept.err.find(caption), std::string::npos) << kept.err;

    const Result told = Keyed("FULLX1", "told",
                              "expect form Client Warnings\ndblclick Warnings = " + caption + "\nok\nleave\n");
    EXPECT_EQ(told.code, 0) << told.out;
    EXPECT_NE(told.out.find("Full expensing: 002/001 Packing robot had the 100% first-year allowance"),
              std::string::npos)
        << told.out;
    const std::string computation = ReportText("FULLX1", 14, "Computation-CTAP1-2025-03-31");
    EXPECT_NE(computation.find("Disposal of assets that had full expensing"), std::string::npos) << computation;
    EXPECT_NE(computation.find("002/001 Packing robot"), std::string::npos) << computation;
    EXPECT_EQ(ReportText("KEPT1", 14, "Computation-CTAP1-2025-03-31").find("full expensing"), std::string::npos);
}

}  // namespace allowances_law
