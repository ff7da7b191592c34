// The capital allowances of the final chargeable period of a trade that ceased. The permanent discontinuance of the
// trade is a disposal event for every asset still held (CAA 2001 s.61(1)); the final chargeable period is the one in
// which it happens (s.65(1)). In it each pool, and each asset treated on its own, closes with a balancing allowance
// or charge: no writing-down allowance (s.55), no AIA (s.38B general exclusion 1) and no first-year allowance
// (s.46(2) general exclusion 1). The disposal value is what was keyed for the asset (the sale proceeds, or the market
// value where it was not sold, s.61(2)); an asset still held with nothing keyed is named with the nil taken for it.
//
// ACME01 (the demo's company) carried three years, its trade ceasing on 31 March 2026, keyed through its screens:
// - Year 1, to 31 March 2024 (the demo's): the director's car (001/001, a car treated on its own at the special rate,
//   cost 42,000) brought forward at 39,480, WDA 2,369.
// - Year 2, to 31 March 2025: sales 300,000, cost of sales 380,500; a packing machine (002/001, main pool) bought on
//   1 June 2024 for 10,000 takes the AIA of 10,000, the main pool carries forward nil; the car 39,480 - 2,369 =
//   37,111 at 6% = 2,227, carried forward 34,884. Trading loss 300,000 - 380,500 - 10,000 - 2,227 = 92,727.
// - Year 3, to 31 March 2026, the trade's last: sales 100,000, cost of sales 400,000; a lathe (002/002, main pool)
//   bought on 1 June 2025 for 8,000: no AIA in the final period, it is an addition to the main pool. Before this
//   change the car took a WDA of 34,884 x 6% = 2,093 and the lathe the AIA of 8,000.
// The car's sale at the trade's end is given with the asset in the practice file; the machines' are keyed on year 3's
// register form.
#include <cmath>
#include <ostream>
#include <string>

#include "credits_and_losses_fixture.h"

namespace final_period_allowances {

using namespace credits_and_losses;

struct Case {
    const char* name;  // the test's
    const char* car;
    const char* machine;
    const char* lathe;
    // Year 3's figures worked by hand.
    double main_balancing;  // the main pool's: above 0 a charge, below 0 an allowance
    double car_balancing;   // the car's, the same way
    double trading;         // 100,000 - 400,000 + the charges - the allowances
    int named;              // assets named as still held with nil taken
};

// A case is named by its name in the test's output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FinalPeriodAllowancesRunTest : public CreditsAndLossesTest, public ::testing::WithParamInterface<Case> {
protected:
    FinalPeriodAllowancesRunTest() { client_ = "ACME01"; }

    static json Machine(int number, const char* description, const char* bought, double price) {
        return {{"group", 2},       {"number", number}, {"description", description}, {"purchased", bought},
                {"price", price},   {"pool", "G"},      {"pooled", true}};
    }
    // The three years imported (the trade ended on the last day of year 3, the car's sale at it given in the practice
    // file when `car` is not empty) and brought forward in turn.
    void ImportYears(const std::string& car) {
        ASSERT_NO_FATAL_FAILURE(ImportPractice(AcmeYears(
            {{"1000", 300000}, {"2000", -380500}}, {{"1000", 100000}, {"2000", -400000}}, [&](json& client) {
                client["trade_ended"] = kAcmeYear3;
                if (!car.empty()) {
                    client["periods"][0]["assets"][0]["disposed"] = kAcmeYear3;
                    client["periods"][0]["assets"][0]["disposal_value"] = std::stod(car);
                }
                client["periods"][1]["assets"] = json::array({Machine(1, "Packing machine", "2024-06-01", 10000)});
                client["periods"][2]["assets"] = json::array({Machine(2, "Lathe", "2025-06-01", 8000)});
            })));
        BringForwardInTurn({kAcmeYear1, kAcmeYear2, kAcmeYear3});
    }
    // Keys on year 3's register the disposal at the trade's end of the two machines, then works the pools out again
    // from the register.
    void KeyDisposals(const std::string& machine, const std::string& lathe) {
        std::string script;
        for (const auto& [asset, value] : {std::pair{"002/001", machine}, {"002/002", lathe}})
            script += std::string("choose ") + asset + "\nexpect form Assets\nset Date of disposal = 31/03/2026\n" +
                      "set Proceeds of disposal = " + value + "\nok\n";
        const std::string said = Keyed(kAcmeYear3, "menu 11844\npush A\n" + script +
                                                        "cancel\ncancel\nmenu 11844\npush D\nanswer OK\ncancel\nleave\n");
        EXPECT_TRUE(Has(said, "Asset details successfully changed")) << said;
    }
};

// Year 2, not the final period, keeps its allowances: the AIA on the packing machine and the car's WDA.
void ExpectYearTwo(const json& year2) {
    EXPECT_NEAR(year2["general_pool"]["aia"].get<double>(), 10000, 0.005) << year2["general_pool"].dump();
    EXPECT_NEAR(year2["general_pool"]["wdvcf"].get<double>(), 0, 0.005);
    EXPECT_NEAR(year2["motor_wda"].get<double>(), 2227, 0.005);
    EXPECT_NEAR(year2["motor_balancing_allowances"].get<double>(), 0, 0.005);
    EXPECT_NEAR(year2["sch_d_case1"].get<double>(), -92727, 0.005);
}


// Disposal values keyed below the values left: main pool 0 + 8,000 - (1,000 + 3,000) = 4,000 of balancing
// allowance; the car 34,884 - 30,000 = 4,884 of balancing allowance; trading -300,000 - 4,000 - 4,884 = -308,884.
// Above them: main pool 8,000 - (9,000 + 8,000) = -9,000, a balancing charge of 9,000; the car 40,000 (less than its
// cost of 42,000, s.62) - 34,884 = 5,116 of balancing charge; trading -300,000 + 9,000 + 5,116 = -285,884.
// None keyed: each asset still held is named and taken at nil: the main pool's 8,000 and the car's 34,884 are
// balancing allowances, trading -300,000 - 8,000 - 34,884 = -342,884.
constexpr Case kCases[] = {
    {"ValuesBelowThePools", "30000", "1,000", "3,000", -4000, -4884, -308884, 0},
    {"ValuesAboveThePools", "40000", "9,000", "8,000", 9000, 5116, -285884, 0},
    {"NothingKeyed", "", "", "", -8000, -34884, -342884, 3},
};

TEST_P(FinalPeriodAllowancesRunTest, EachPoolAndTheCarCloseWithABalancingFigureOnTheValueKeyed) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ImportYears(c.car));
    if (c.named == 0) KeyDisposals(c.machine, c.lathe);
    if (c.named > 0) ExpectYearTwo(Computed(kAcmeYear2));

    const json year3 = Computed(kAcmeYear3);
    const json& main = year3["general_pool"];
    EXPECT_NEAR(main["wda"].get<double>(), 0, 0.005) << main.dump();
    EXPECT_NEAR(main["aia"].get<double>(), 0, 0.005) << "no AIA in the final period";
    EXPECT_NEAR(main["bchg"].get<double>(), c.main_balancing, 0.005) << main.dump();
    EXPECT_NEAR(year3["motor_wda"].get<double>(), 0, 0.005) << "no WDA on the car";
    EXPECT_NEAR(year3["wda"].get<double>(), 0, 0.005) << "no WDA or AIA at all";
    EXPECT_NEAR(year3["balancing_charges"].get<double>(), std::max(0.0, c.main_balancing), 0.005);
    EXPECT_NEAR(year3["balancing_allowances"].get<double>(), std::max(0.0, -c.main_balancing), 0.005);
    EXPECT_NEAR(year3["motor_balancing_charges"].get<double>(), std::max(0.0, c.car_balancing), 0.005);
    EXPECT_NEAR(year3["motor_balancing_allowances"].get<double>(), std::max(0.0, -c.car_balancing), 0.005);
    EXPECT_NEAR(year3["sch_d_case1"].get<double>(), c.trading, 0.005);
    EXPECT_NEAR(year3["trading_losses_cf"].get<double>(), 0, 0.005) << "the trade ceased";

    // Named, with the figure taken: the car's whole 34,884 and the two machines leaving the main pool at nil.
    const std::string limited = Limited(year3);
    int named = 0;
    for (std::size_t at = limited.find("was still held when the trade ceased"); at != std::string::npos;
         at = limited.find("was still held when the trade ceased", at + 1))
        ++named;
    EXPECT_EQ(named, c.named) << limited;
    if (c.named > 0) {
        EXPECT_TRUE(Has(limited, "001/001 Director's car was still held when the trade ceased and no disposal is "
                                 "keyed for it: its disposal value is taken as nil (a balancing allowance of "
                                 "34884.00)"))
            << limited;
        EXPECT_TRUE(Has(limited, "002/002 Lathe was still held")) << limited;
        EXPECT_TRUE(Has(limited, "it leaves the main pool at nil as the pool closes")) << limited;
    }

    // The printed computation (row 14) deducts the same balancing allowances or adds the same charges.
    const std::string computation = Printed(kAcmeYear3, 14, "Computation", ".txt");
    const double allowances = std::max(0.0, -c.main_balancing) + std::max(0.0, -c.car_balancing);
    const double charges = std::max(0.0, c.main_balancing) + std::max(0.0, c.car_balancing);
    if (allowances > 0) EXPECT_NEAR(std::fabs(LineFigure(computation, "Balancing allowance")), allowances, 0.005)
        << computation;
    if (charges > 0) EXPECT_NEAR(std::fabs(LineFigure(computation, "Balancing charge")), charges, 0.005)
        << computation;
    EXPECT_TRUE(std::isnan(LineFigure(computation, "Capital allowances")) ||
                LineFigure(computation, "Capital allowances") == 0)
        << computation;
    // Its warnings name each asset taken at nil, as compute does.
    EXPECT_EQ(Has(computation, "Plant still held when the trade ceased."), c.named > 0) << computation;
    EXPECT_EQ(Has(computation, "002/001 Packing machine was still held when the trade ceased"), c.named > 0);

    // The return: the car is special rate plant treated on its own, stated with the special rate pool (boxes
    // 695 and 700); the main pool's figure in boxes 705 and 710; no AIA (box 690); the loss arising (box 780)
    // is the trading loss, the final period's loss being the terminal loss. It passes HMRC's rules.
    const std::string xml = FiledReturn(kAcmeYear3);
    const std::string special = ElementText(ElementText(xml, "AllowancesAndCharges"), "MachineryAndPlantSpecialRatePool");
    const std::string mainPool = ElementText(ElementText(xml, "AllowancesAndCharges"), "MachineryAndPlantMainPool");
    EXPECT_NEAR(Amount(special, "CapitalAllowances"), std::max(0.0, -c.car_balancing), 0.005);
    EXPECT_NEAR(Amount(special, "BalancingCharges"), std::max(0.0, c.car_balancing), 0.005);
    EXPECT_NEAR(Amount(mainPool, "CapitalAllowances"), std::max(0.0, -c.main_balancing), 0.005);
    EXPECT_NEAR(Amount(mainPool, "BalancingCharges"), std::max(0.0, c.main_balancing), 0.005);
    EXPECT_EQ(ElementText(xml, "AnnualInvestmentAllowance"), "(none)");
    EXPECT_NEAR(Amount(ElementText(xml, "LossesOfTradesUK"), "Arising"), -c.trading, 0.005);

}

// The register's form of the car shows no tick for a car treated on its own at the special rate (the emission rules
// choose its pool ticks as it opens): confirming it unchanged keeps the asset as it was, and keying only its disposal
// closes it where it stands, at the special rate.
class CarFormInTheFinalPeriodRunTest : public FinalPeriodAllowancesRunTest {
protected:
    // Year 3's register: the car's form keyed with `keys` and confirmed, then the pools worked out again.
    std::string KeyCar(const std::string& keys) {
        return Keyed(kAcmeYear3, "menu 11844\npush A\nchoose 001/001\nexpect form Assets\n" + keys +
                                     "ok\ncancel\ncancel\nmenu 11844\npush D\nanswer OK\ncancel\nleave\n");
    }
};

TEST_F(CarFormInTheFinalPeriodRunTest, ConfirmingTheCarsFormUnchangedKeepsTheCarAsItWas) {
    ASSERT_NO_FATAL_FAILURE(ImportYears(""));
    // The pools worked out again alone first, so that what follows differs only by the form.
    (void)Keyed(kAcmeYear3, "menu 11844\npush D\nanswer OK\ncancel\nleave\n");
    const json before = Computed(kAcmeYear3);
    const std::string filed = ElementText(FiledReturn(kAcmeYear3), "AllowancesAndCharges");
    const std::string said = KeyCar("");
    EXPECT_TRUE(Has(said, "Asset details successfully changed")) << said;
    const json after = Computed(kAcmeYear3);
    EXPECT_EQ(after.dump(), before.dump());
    // Still the car's 34,884 taken at nil, stated at the special rate (box 695) as before.
    EXPECT_NEAR(after["motor_balancing_allowances"].get<double>(), 34884, 0.005);
    const std::string refiled = ElementText(FiledReturn(kAcmeYear3), "AllowancesAndCharges");
    EXPECT_EQ(refiled, filed);
    EXPECT_NEAR(Amount(ElementText(refiled, "MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), 34884, 0.005)
        << refiled;
}

// Its disposal alone keyed on the form (with the machines' on theirs): 34,884 - 30,000 = 4,884 of balancing allowance
// in the special rate pool's boxes (695), none of it in the main pool's (705), which holds the machines' 4,000
// (0 + 8,000 - 1,000 - 3,000); trading 100,000 - 400,000 - 4,000 - 4,884 = -308,884.
TEST_F(CarFormInTheFinalPeriodRunTest, KeyingOnlyTheCarsDisposalClosesItAtTheSpecialRate) {
    ASSERT_NO_FATAL_FAILURE(ImportYears(""));
    KeyDisposals("1,000", "3,000");
    const std::string said = KeyCar("set Date of disposal = 31/03/2026\nset Proceeds of disposal = 30,000\n");
    EXPECT_TRUE(Has(said, "Asset details successfully changed")) << said;
    const json year3 = Computed(kAcmeYear3);
    EXPECT_NEAR(year3["motor_balancing_allowances"].get<double>(), 4884, 0.005) << year3.dump();
    EXPECT_NEAR(year3["motor_wda"].get<double>(), 0, 0.005);
    EXPECT_NEAR(year3["general_pool"]["bchg"].get<double>(), -4000, 0.005);
    EXPECT_NEAR(year3["sch_d_case1"].get<double>(), -308884, 0.005);
    const std::string xml = FiledReturn(kAcmeYear3);
    const std::string charges = ElementText(xml, "AllowancesAndCharges");
    EXPECT_NEAR(Amount(ElementText(charges, "MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), 4884, 0.005);
    EXPECT_NEAR(Amount(ElementText(charges, "MachineryAndPlantMainPool"), "CapitalAllowances"), 4000, 0.005);
}

INSTANTIATE_TEST_SUITE_P(FinalPeriod, FinalPeriodAllowancesRunTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace final_period_allowances
