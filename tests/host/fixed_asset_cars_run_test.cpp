// Cars on the fixed asset register, keyed through `ctax run --script`: a company whose chart files a "Motor cars"
// account under the fixed-asset additions group has a motor category, whose new assets are cars. From April 2009 a
// car's CO2 emissions choose its pool (special rate above the upper limit, main pool within it, the zero-emission
// cars' 100% allowance at 0 g/km) and the computation takes it there; a car bought before April 2009 takes the
// expensive-car restriction and is written down on its own. The same purchase in a plant category is no car.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class FixedAssetCarsRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        json practice = json::parse(Slurp(Demo()));
        json clients = json::array();
        for (json& client : practice["clients"]) {
            if (client["id"] != "BRIDGE02") continue;
            client["trade_began"] = "2005-01-02";
            // The demo's additions accounts (categories 2 and 3) and one for motor cars.
            for (const auto& [number, description] :
                 {std::pair{2, "Plant and machinery"}, std::pair{3, "Integral features"}, std::pair{4, "Motor cars"}}) {
                bool listed = false;
                for (const json& account : client["accounts"]) listed |= account["number"] == number;
                if (!listed)
                    client["accounts"].push_back({{"number", number}, {"description", description}, {"group", 317}});
            }
            clients.push_back(client);
        }
        practice["clients"] = clients;
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("cars.json", practice.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // Inserts an asset of the category bought on the day for 30,000, written down from `wdaStart`, with the CO2
    // text given (none when empty); `checks` run on the form before it is saved, `afterSave` on the list; then the
    // pools are worked out again.
    Result AddCar(int category, const std::string& bought, const std::string& wdaStart, const std::string& co2,
                  const std::string& checks, const std::string& afterSave = "") {
        std::string s = "menu 11844\npush A\npush Insert Asset\nexpect form Assets\nset Asset category = " +
                        std::to_string(category) + "\nset Description = Saloon\nset Purchase price = 30,000\n"
                        "set Date of purchase = " + bought + "\nset Initial WDV = 30,000\n"
                        "set WDA start date = " + wdaStart + "\n";
        if (!co2.empty()) s += "set Carbon dioxide (CO2) emissions = " + co2 + "\n";
        s += "set Description line 2 = Car\n";  // leaves the field before: its exit runs
        // An asset inserted in the register is new to capital allowances until their menu is next opened (the
        // client would open with that warning): the menu is opened again before leaving.
        return Run(s + checks + "ok\n" + afterSave + "cancel\n" + kRecalculatePools +
                   "cancel\nmenu 11844\ncancel\nleave\n");
    }
    // The pools worked out again from the register (option D), as after an asset change.
    static constexpr const char* kRecalculatePools = "push D\nexpect form Pools Brought Forward\nok\nanswer OK\n";
    Result Run(const std::string& text) {
        const fs::path script = Write("car.txt", text);
        const fs::path transcript = dir_ / "car.transcript";
        const Result r = Ctax("run " + Q(dir_) + " --client BRIDGE02 --script " + Q(script) + " --transcript " +
                              Q(transcript));
        transcript_ = Slurp(transcript);
        return r;
    }
    // The CTAP's figures with the pools worked out from the register as it stands.
    json RecalculatedCtap() {
        const Result r = Run(std::string("menu 11844\n") + kRecalculatePools + "cancel\nleave\n");
        EXPECT_EQ(r.code, 0) << r.err << r.out << transcript_;
        return Ctap();
    }
    json Ctap() {
        const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    static double Pool(const json& ctap, const char* pool, const char* member) {
        return ctap[pool][member].get<double>();
    }
    std::string transcript_;
};

TEST_F(FixedAssetCarsRunTest, ACarsEmissionsChooseItsPoolAndTheComputationFollows) {
    struct Case {
        const char* co2;
        const char* general;
        const char* special;
        const char* zero;
        const char* pool;    // the pool block whose additions take the car
        const char* member;  // and which additions
    };
    // 2023: main pool up to 50 g/km; the 100% allowance for zero-emission cars only.
    const Case cases[] = {
        {"120", "not ticked", "ticked", "not ticked", "special_pool", "add"},
        {"50", "ticked", "not ticked", "not ticked", "general_pool", "add"},
        {"0", "ticked", "not ticked", "ticked", "general_pool", "add_fya100"},
    };
    int number = 0;
    json before = RecalculatedCtap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.co2);
        const std::string checks = std::string("expect field Include in general pool = ") + c.general +
                                   "\nexpect field Include in special rate pool = " + c.special +
                                   "\nexpect field Zero emissions cars = " + c.zero + "\n";
        ++number;
        const Result r = AddCar(4, "01/06/2023", "01/01/2023", c.co2, checks,
                                "choose 004/00" + std::to_string(number) + "\nexpect form Assets\n"
                                "expect field Carbon dioxide (CO2) emissions = " + c.co2 + "\ncancel\n");
        ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
        EXPECT_NE(transcript_.find("Asset entry successfully inserted"), std::string::npos) << transcript_;
        const json after = Ctap();
        EXPECT_DOUBLE_EQ(Pool(after, c.pool, c.member) - Pool(before, c.pool, c.member), 30000) << after.dump();
        before = after;
    }
}

TEST_F(FixedAssetCarsRunTest, ACarBoughtBeforeApril2009TakesTheExpensiveCarRestriction) {
    const json before = RecalculatedCtap();
    const Result r = AddCar(4, "01/06/2008", "01/06/2008", "",
                            "expect field Expensive motor vehicle restriction = ticked\n"
                            "expect field Include in general pool = not ticked\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
    EXPECT_NE(transcript_.find("Asset entry successfully inserted"), std::string::npos) << transcript_;
    // Written down on its own, as a car: its allowance is the cars' and no pool takes it.
    const json after = Ctap();
    EXPECT_GT(after["motor_wda"].get<double>(), before["motor_wda"].get<double>()) << after.dump();
    EXPECT_DOUBLE_EQ(after["wda"].get<double>(), before["wda"].get<double>());
    for (const char* pool : {"general_pool", "special_pool", "motor_pool"})
        EXPECT_DOUBLE_EQ(Pool(after, pool, "add"), Pool(before, pool, "add")) << pool;
}

TEST_F(FixedAssetCarsRunTest, ThePlantCategoryTakesNoCarRules) {
    const json before = RecalculatedCtap();
    // The car details stay closed: keying the CO2 stops the script at its line, nothing stored.
    Result r = AddCar(2, "01/06/2023", "01/01/2023", "120", "");
    EXPECT_NE(r.code, 0);
    EXPECT_NE((r.err + r.out).find("car.txt:11:"), std::string::npos) << r.err << r.out;
    EXPECT_EQ(Ctap(), before);
    // Bought before April 2009, yet no car: written down as plant, not as a car.
    r = AddCar(2, "01/06/2008", "01/06/2008", "", "expect field Expensive motor vehicle restriction = not ticked\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out << transcript_;
    const json after = Ctap();
    EXPECT_DOUBLE_EQ(after["motor_wda"].get<double>(), before["motor_wda"].get<double>());
    EXPECT_GT(after["wda"].get<double>(), before["wda"].get<double>());
}

}  // namespace
