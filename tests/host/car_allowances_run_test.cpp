// A car on the fixed asset register over its life, through the import, Edit > Bring Forward and the register's form:
// a car is never expenditure of the annual investment allowance (CAA 2001 s.38B) and a second-hand car takes no
// first-year allowance however low its emissions (s.45D), so a car of a motor category ("Motor vehicles", account
// 1500 of the fixed-asset additions group) is written down in the main pool at 18% whatever the practice file's
// `no_aia` says; a van of the same category (the car rules do not apply) keeps its AIA.
//
// Worked by hand: a second-hand car of 50 g/km bought on 1 July 2020 for 20,000, the only asset of the main pool.
//   year to 31 March 2021: no AIA, no FYA; WDA 18% of 20,000 = 3,600, carried forward 16,400
//   year to 31 March 2022: WDA 18% of 16,400 = 2,952, carried forward 13,448
//   year to 31 March 2023: WDA 18% of 13,448 = 2,420.64, 2,421 to the pound, carried forward 11,027
//   year to 31 March 2024: WDA 18% of 11,027 = 1,984.86, 1,985, carried forward 9,042
//   year to 31 March 2025: sold on 1 September 2024 for 12,000 (below its cost, CAA 2001 s.62 takes it whole):
//                          balancing charge 12,000 - 9,042 = 2,958, nothing carried forward.
// Taking the AIA instead gave 20,000 of allowance in the first year and a balancing charge of 12,000 on the sale.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

const std::vector<std::string> kEnds = {"2021-03-31", "2022-03-31", "2023-03-31", "2024-03-31", "2025-03-31"};

struct YearFigures {
    double wdv_bf, wda, wdvcf, bchg;
};
// The main pool year by year, as worked above.
const YearFigures kCarYears[] = {
    {0, 3600, 16400, 0}, {16400, 2952, 13448, 0}, {13448, 2421, 11027, 0}, {11027, 1985, 9042, 0}, {9042, 0, 0, 2958}};

json Car(bool sold, const json& flags) {
    json a = {{"group", 1500},       {"number", 1},          {"description", "Saloon car"}, {"purchased", "2020-07-01"},
              {"price", 20000},      {"pool", "G"},          {"pooled", true},              {"no_first_year_allowance", true}};
    a.update(flags);
    if (sold) {
        a["disposed"] = "2024-09-01";
        a["disposal_value"] = 12000;
    }
    return a;
}

// A company of five years to 31 March 2025 with a "Motor vehicles" category; `assets(n)` lists the assets of year n.
template <class Assets>
json Company(const std::string& id, Assets assets) {
    json periods = json::array();
    for (std::size_t n = 0; n < kEnds.size(); ++n) {
        json p = {{"start", std::to_string(2020 + n) + "-04-01"}, {"end", kEnds[n]},
                  {"totals", {{"1000", 200000}, {"2000", -50000}}}};
        if (n == 0) p["pools_brought_forward"] = {{"main", 0}};
        const json listed = assets(n);
        if (!listed.empty()) p["assets"] = listed;
        periods.push_back(p);
    }
    return json{{"id", id},
                {"name", id + " Ltd"},
                {"incorporated", "2005-01-01"},
                {"trade_began", "2005-01-01"},
                {"chart_version", 2},
                {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}, {"group", 312}},
                                          {{"number", 2000}, {"description", "Cost of sales"}},
                                          {{"number", 1500}, {"description", "Motor vehicles"}, {"group", 317}}})},
                {"periods", periods}};
}

class CarAllowancesRunTest : public DataFolderTest {
protected:
    void Import(const json& clients) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("cars.json", json{{"clients", clients}}.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    json Ctap(const std::string& id, const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        return j.is_discarded() ? json() : j["ctaps"][0];
    }
    // Runs the keying script on the client's period; the transcript.
    std::string Key(const std::string& id, const std::string& end, const std::string& keys, int* code = nullptr) {
        const fs::path transcript = dir_.string() + "_" + id + "_t.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + " --period " + end + " --script " +
                              Q(Write(id + ".key", keys)) + " --transcript " + Q(transcript));
        if (code != nullptr)
            *code = r.code;
        else
            EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript) + r.err + r.out;
    }
    // The main pool of each year against the worked figures, with no AIA and no FYA in any year.
    void ExpectCarYears(const std::string& id) {
        for (std::size_t n = 0; n < kEnds.size(); ++n) {
            SCOPED_TRACE(kEnds[n]);
            const json ctap = Ctap(id, kEnds[n]);
            ASSERT_TRUE(ctap.is_object());
            const json& main = ctap["general_pool"];
            EXPECT_DOUBLE_EQ(main["aia"].get<double>(), 0) << main.dump();
            EXPECT_DOUBLE_EQ(main["fya"].get<double>() + main["fya100"].get<double>(), 0) << main.dump();
            EXPECT_DOUBLE_EQ(main["wdv_bf"].get<double>(), kCarYears[n].wdv_bf) << main.dump();
            EXPECT_DOUBLE_EQ(main["wda"].get<double>(), kCarYears[n].wda) << main.dump();
            EXPECT_DOUBLE_EQ(main["wdvcf"].get<double>(), kCarYears[n].wdvcf) << main.dump();
            EXPECT_DOUBLE_EQ(main["bchg"].get<double>(), kCarYears[n].bchg) << main.dump();
            EXPECT_DOUBLE_EQ(ctap["balancing_charges"].get<double>(), kCarYears[n].bchg) << ctap.dump();
        }
    }
    // The pools worked out again from the register (option D of Edit > Capital Allowances), as after an asset change:
    // in the client's first period the pools brought forward are asked for first; a later period brings them in.
    static constexpr const char* kRecalculatePools = "menu 11844\npush D\nexpect form Pools Brought Forward\nok\n"
                                                     "answer OK\ncancel\n";
    static constexpr const char* kRecalculateLaterPools = "menu 11844\npush D\nanswer OK\ncancel\n";
};

// The car imported year by year (sold in the last), with the practice file's `no_aia` left out or set: the same
// figures either way. A van of the same category, whose car rules do not apply, keeps its AIA of 20,000.
TEST_F(CarAllowancesRunTest, AnImportedCarTakesNoAIAWithOrWithoutItsFlag) {
    const auto carYears = [](const json& flags) {
        return [flags](std::size_t n) { return json::array({Car(n == 4, flags)}); };
    };
    Import(json::array({Company("CARNOFLAG", carYears(json::object())),
                        Company("CARFLAG", carYears(json{{"no_aia", true}})),
                        Company("VAN20", [](std::size_t n) {
                            json van = Car(false, json{{"kinds", json::array({"car_rules_do_not_apply"})}});
                            van["description"] = "Delivery van";
                            return n == 0 ? json::array({van}) : json::array();
                        })}));
    for (const char* id : {"CARNOFLAG", "CARFLAG"}) {
        SCOPED_TRACE(id);
        ExpectCarYears(id);
    }
    const json van = Ctap("VAN20", kEnds[0])["general_pool"];
    EXPECT_DOUBLE_EQ(van["aia"].get<double>(), 20000) << van.dump();
    EXPECT_DOUBLE_EQ(van["wdvcf"].get<double>(), 0) << van.dump();
}

// The car imported in its first year only and carried by Edit > Bring Forward into each of the next four: each
// year brings forward what the one before carries forward; in the last the sale is keyed on the register's form
// and the pools worked out again.
TEST_F(CarAllowancesRunTest, TheCarIsCarriedByBringForwardAndItsSaleKeyedOnTheForm) {
    Import(json::array({Company("CARBF", [](std::size_t n) {
        return n == 0 ? json::array({Car(false, json::object())}) : json::array();
    })}));
    ASSERT_TRUE(Ctap("CARBF", kEnds[0]).is_object());  // computed: the bring forward takes its figures
    for (std::size_t n = 1; n < kEnds.size(); ++n) {
        SCOPED_TRACE(kEnds[n]);
        const std::string tr = Key("CARBF", kEnds[n], "menu 11848\nanswer Yes\npush Close\nleave\n");
        EXPECT_NE(tr.find("Pools | Brought forward"), std::string::npos) << tr;
    }
    const std::string sale = Key("CARBF", kEnds[4],
                                 "menu 11844\npush A\nchoose 1500/001\nexpect form Assets\n"
                                 "set Date of disposal = 01/09/2024\nset Proceeds of disposal = 12,000\nok\n"
                                 "cancel\ncancel\n" + std::string(kRecalculateLaterPools) + "leave\n");
    EXPECT_NE(sale.find("Asset details successfully changed"), std::string::npos) << sale;
    ExpectCarYears("CARBF");
}

// The register's form keeps what the allowances use: the imported car opens in category 1500 (an asset category,
// "Motor vehicles"), shows "Do not apply AIA" and "No FYA" ticked and no 100% FYA, and OK stores it without a
// change to any year's figures. A second-hand car of 50 g/km keyed on the form with "No FYA" is accepted without
// the 100% FYA and goes into the main pool without AIA; a new one (no tick) takes the 100% FYA (50 g/km is within
// the first-year limit of a purchase before April 2021).
TEST_F(CarAllowancesRunTest, TheRegistersFormKeepsTheCarAsTheAllowancesUseIt) {
    Import(json::array({Company("CARFORM", [](std::size_t n) {
        return n == 0 ? json::array({Car(false, json::object())}) : json::array();
    })}));
    const json before = Ctap("CARFORM", kEnds[0]);
    ASSERT_TRUE(before.is_object());
    EXPECT_DOUBLE_EQ(before["general_pool"]["aia"].get<double>(), 0) << before.dump();
    EXPECT_DOUBLE_EQ(before["general_pool"]["wdvcf"].get<double>(), 16400) << before.dump();
    std::string tr = Key("CARFORM", kEnds[0],
                         "menu 11844\npush A\nchoose 1500/001\nexpect form Assets\n"
                         "expect field Asset category = 1500\nexpect field Category description = Motor vehicles\n"
                         "expect field Do not apply AIA = ticked\nexpect field No FYA = ticked\n"
                         "expect field Qualifies for 100% FYA including low emission cars = not ticked\n"
                         "expect field Include in general pool = ticked\nok\ncancel\ncancel\n" +
                             std::string(kRecalculatePools) + "leave\n");
    EXPECT_NE(tr.find("Asset details successfully changed"), std::string::npos) << tr;
    EXPECT_EQ(tr.find("Not an asset category"), std::string::npos) << tr;
    EXPECT_EQ(Ctap("CARFORM", kEnds[0]), before);

    // Keyed on the form: category 1500, 50 g/km, bought on 1 July 2020 for 20,000.
    const auto keyCar = [](bool secondHand, const std::string& description) {
        return "menu 11844\npush A\npush Insert Asset\nexpect form Assets\nset Asset category = 1500\n"
               "set Description = " + description + "\nset Purchase price = 20,000\nset Date of purchase = 01/07/2020\n"
               "set Initial WDV = 20,000\nset WDA start date = 01/04/2020\n"
               "set Carbon dioxide (CO2) emissions = 50\n" + (secondHand ? "tick No FYA\n" : "") +
               "set Description line 2 = Car\nok\ncancel\ncancel\n" + kRecalculatePools + "leave\n";
    };
    tr = Key("CARFORM", kEnds[0], keyCar(true, "Used estate"));
    EXPECT_NE(tr.find("Asset entry successfully inserted"), std::string::npos) << tr;
    EXPECT_EQ(tr.find("qualifies for the 100% first-year allowance"), std::string::npos) << tr;
    json after = Ctap("CARFORM", kEnds[0]);
    // The main pool: 40,000 at 18% = 7,200, carried forward 32,800; no AIA, no FYA.
    EXPECT_DOUBLE_EQ(after["general_pool"]["aia"].get<double>(), 0) << after.dump();
    EXPECT_DOUBLE_EQ(after["general_pool"]["fya100"].get<double>(), 0) << after.dump();
    EXPECT_DOUBLE_EQ(after["general_pool"]["wda"].get<double>(), 7200) << after.dump();
    EXPECT_DOUBLE_EQ(after["general_pool"]["wdvcf"].get<double>(), 32800) << after.dump();

    tr = Key("CARFORM", kEnds[0], keyCar(false, "New estate"));
    EXPECT_NE(tr.find("Asset entry successfully inserted"), std::string::npos) << tr;
    after = Ctap("CARFORM", kEnds[0]);
    // The new car's 20,000 takes the 100% FYA; the main pool is as before.
    EXPECT_DOUBLE_EQ(after["general_pool"]["fya100"].get<double>(), 20000) << after.dump();
    EXPECT_DOUBLE_EQ(after["general_pool"]["aia"].get<double>(), 0) << after.dump();
    EXPECT_DOUBLE_EQ(after["general_pool"]["wdvcf"].get<double>(), 32800) << after.dump();
}

}  // namespace
