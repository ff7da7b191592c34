// A company with several trades of which one ceases: the final chargeable period is that of each trade on its own
// (CAA 2001 s.65(1)). The ceasing trade's pools close with balancing allowances or charges, no AIA or writing-down
// allowance there (s.38B general exclusion 1, s.55); the trade carried on keeps its AIA and writing-down allowances
// in the same CTAP.
//
// The demo's TWIN07 in its year to 31 March 2024, Wholesale ceasing on 31 December 2023, Retail carried on:
// - Retail: main pool brought forward 40,000, WDA 18% = 7,200, carried forward 32,800; special rate pool brought
//   forward 8,000 with the shop fittings (integral features, 20,000, bought 1 June 2023) added: AIA 20,000, WDA 6% of
//   8,000 = 480, carried forward 7,520.
// - Wholesale: main pool brought forward 10,000 and the forklift truck (30,000, bought 1 September 2023, in its final
//   period: a plain addition, no AIA), none disposed of: a balancing allowance of 40,000; the special rate pool's
//   5,000 a balancing allowance of 5,000.
// The trades' results before allowances (the demo's shares): Retail 630,000 - 240,000 - 120,000 - 18,000 - 15,000 =
// 237,000; Wholesale 270,000 - 240,000 - 80,000 - 18,000 - 15,000 = -83,000 (depreciation and entertaining added
// back). After allowances Retail 237,000 - 20,000 - 7,200 - 480 = 209,320, Wholesale -83,000 - 45,000 = -128,000,
// set against total profits: 209,320 + 4,000 of bank interest - 128,000 = 85,320.
#include <string>

#include "credits_and_losses_fixture.h"

namespace final_period_of_one_trade {

using namespace credits_and_losses;

class FinalPeriodOfOneTradeRunTest : public CreditsAndLossesTest {
protected:
    FinalPeriodOfOneTradeRunTest() { client_ = "TWIN07"; }

    // TWIN07 with Wholesale ceasing on `ended`, Retail's special rate pool and its shop fittings in it.
    json Practice(const char* ended) {
        json client = DemoClient("TWIN07");
        client["trades"][1]["end"] = ended;
        json& period = client["periods"][0];
        period["pools_brought_forward"] =
            json::parse(R"([{"trade": 1, "main": 40000, "special": 8000}, {"trade": 2, "main": 10000, "special": 5000}])");
        for (json& asset : period["assets"])
            if (asset["description"] == "Shop fittings") asset["pool"] = "S";
        return PracticeOf(client);
    }
};

TEST_F(FinalPeriodOfOneTradeRunTest, OnlyTheCeasingTradesPoolsClose) {
    ASSERT_NO_FATAL_FAILURE(ImportPractice(Practice("2023-12-31")));
    const json ctap = Computed("2024-03-31");
    const json& main = ctap["general_pool"];
    const json& special = ctap["special_pool"];
    // The company's pools are the trades' added together.
    EXPECT_NEAR(main["wda"].get<double>(), 7200, 0.005) << main.dump();
    EXPECT_NEAR(main["aia"].get<double>(), 0, 0.005) << "no AIA on the forklift in Wholesale's final period";
    EXPECT_NEAR(main["bchg"].get<double>(), -40000, 0.005) << main.dump();
    EXPECT_NEAR(main["wdvcf"].get<double>(), 32800, 0.005) << main.dump();
    EXPECT_NEAR(special["aia"].get<double>(), 20000, 0.005) << special.dump();
    EXPECT_NEAR(special["wda"].get<double>(), 480, 0.005) << special.dump();
    EXPECT_NEAR(special["bchg"].get<double>(), -5000, 0.005) << special.dump();
    EXPECT_NEAR(special["wdvcf"].get<double>(), 7520, 0.005) << special.dump();
    EXPECT_NEAR(ctap["balancing_allowances"].get<double>(), 45000, 0.005) << ctap.dump();
    EXPECT_NEAR(ctap["balancing_charges"].get<double>(), 0, 0.005);
    EXPECT_NEAR(ctap["sch_d_case1"].get<double>(), 209320, 0.005) << ctap.dump();
    EXPECT_NEAR(ctap["pcct"].get<double>(), 85320, 0.005) << ctap.dump();

    // The return passes HMRC's rules: AIA 20,000 (box 690), the special rate pool's allowances 480 + 5,000 = 5,480
    // (box 695), the main pool's 7,200 + 40,000 = 47,200 (box 705), no charges.
    const std::string xml = FiledReturn("2024-03-31");
    const std::string charges = ElementText(xml, "AllowancesAndCharges");
    EXPECT_NEAR(Amount(charges, "AIACapitalAllowancesInc"), 20000, 0.005) << charges;
    EXPECT_NEAR(Amount(ElementText(charges, "MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), 5480, 0.005);
    EXPECT_NEAR(Amount(ElementText(charges, "MachineryAndPlantMainPool"), "CapitalAllowances"), 47200, 0.005);
    EXPECT_EQ(charges.find("BalancingCharges"), std::string::npos) << charges;
}

// Carried on to the year's end, Wholesale keeps its allowances too: the forklift's AIA of 30,000 and WDAs of 18% of
// 10,000 = 1,800 and 6% of 5,000 = 300, with nothing closed.
TEST_F(FinalPeriodOfOneTradeRunTest, BothTradesCarriedOnKeepTheirAllowances) {
    json practice = Practice("2023-12-31");
    practice["clients"][0]["trades"][1].erase("end");
    ASSERT_NO_FATAL_FAILURE(ImportPractice(practice));
    const json ctap = Computed("2024-03-31");
    EXPECT_NEAR(ctap["general_pool"]["aia"].get<double>(), 30000, 0.005) << ctap["general_pool"].dump();
    EXPECT_NEAR(ctap["general_pool"]["wda"].get<double>(), 7200 + 1800, 0.005);
    EXPECT_NEAR(ctap["special_pool"]["aia"].get<double>(), 20000, 0.005) << ctap["special_pool"].dump();
    EXPECT_NEAR(ctap["special_pool"]["wda"].get<double>(), 480 + 300, 0.005);
    EXPECT_NEAR(ctap["balancing_allowances"].get<double>(), 0, 0.005);
}

}  // namespace final_period_of_one_trade
