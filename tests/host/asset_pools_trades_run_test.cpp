// The asset pools screen of a company with several trades, keyed through `ctax run --script`: without write access
// the screen shows each trade's pools and takes what is keyed, and leaving it stores nothing for any trade (no
// trade's period record, pool record or business objects, nor the company's), nor does the AIA limits' screen;
// with write access the keying is stored for the trade picked alone.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "base/registry.h"
#include "ctax_runner.h"
#include "demo_trades.h"
#include "keyed_run.h"
#include "folder_content.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class AssetPoolsTradesRunTest : public DataFolderTest {
protected:
    // BRIDGE02 with two trades: Packing carried on throughout, Haulage ending within the CTAP (the calendar year
    // 2023), so that its pools close in this CTAP. The delivery van belongs to Haulage, the other assets to
    // Packing.
    void SetUp() override {
        DataFolderTest::SetUp();
        json practice = json::parse(Slurp(Demo()));
        for (json& client : practice["clients"]) {
            if (client["id"] != "BRIDGE02") continue;
            client["trades"] = json::parse(R"([{"id":1,"name":"Packing","start":"2011-03-02"},
                                                {"id":2,"name":"Haulage","start":"2020-01-01","end":"2023-09-30"}])");
            for (json& asset : client["periods"][0]["assets"])
                asset["trade"] = asset["description"] == "Delivery van" ? 2 : 1;
        }
        for (json& client : practice["clients"])
            if (client["id"] == "BRIDGE02") AllocateWholeToFirstTrade(client);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("trades.json", practice.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    Result Run(const std::string& name, const std::string& script) {
        return RunKeyed(dir_, "BRIDGE02", Write(name, script), &transcript_);
    }
    void SetWriteAccess(bool on) {
        kq::SetDataFolder(dir_.string());
        ASSERT_TRUE(kq::registry::SetDword(std::string(kq::registry::kProductRoot) + "\\Business Objects",
                                           "WriteAccess", on ? 1 : 0));
        kq::SetDataFolder("");
    }
    // Option E for one trade (its pools worked out by the import): an addition of 1,000 is keyed into the main pool
    // and the screen left with OK.
    static std::string KeyAddition(const std::string& trade) {
        return "menu 11844\npush E\nexpect form Select Trade\nchoose Trade = " + trade +
               "\nok\nexpect form Multiple Trades - Maintain Asset Pools\nset 4133 = 1000\nok\n";
    }
    std::string transcript_;
};

// Loading the client without write access already stores figures of its own (the return records and the period
// record of the company): the folder as a run that opens nothing leaves it is what the pools screen must leave.
TEST_F(AssetPoolsTradesRunTest, WithoutWriteAccessLeavingThePoolsOfAnyTradeStoresNothing) {
    ASSERT_NO_FATAL_FAILURE(SetWriteAccess(false));
    Result r = Run("nothing.txt", "menu 11844\nexpect form Capital Allowances\ncancel\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const FolderContent before = Content(dir_);
    for (const char* trade : {"Haulage", "Packing"}) {
        SCOPED_TRACE(trade);
        r = Run("pools.txt", KeyAddition(trade));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(transcript_.find(std::string("Multiple Trades - Maintain Asset Pools")), std::string::npos)
            << transcript_;
        EXPECT_NE(transcript_.find("the asset pools have not been saved"), std::string::npos) << transcript_;
        const FolderContent after = Content(dir_);
        EXPECT_TRUE(after == before) << Differences(before, after);
    }
    // Option F, the AIA limits, likewise.
    r = Run("limit.txt", "menu 11844\npush F\nset AIA limit in force = 500000\nok\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(transcript_.find("the AIA limits have not been saved"), std::string::npos) << transcript_;
    const FolderContent after = Content(dir_);
    EXPECT_TRUE(after == before) << Differences(before, after);
}

// With write access the same keying is stored for the trade picked alone: opened again, Haulage shows the addition
// keyed, while Packing shows its own additions as the import worked them out.
TEST_F(AssetPoolsTradesRunTest, WithWriteAccessTheAdditionIsStoredForTheTradePickedAlone) {
    Result r = Run("pools.txt", KeyAddition("Haulage"));
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(transcript_.find("have not been saved"), std::string::npos) << transcript_;
    struct Case {
        const char* trade;
        const char* additions;
        const char* additionsAIA;
    };
    for (const Case& c : {Case{"Haulage", "1,000", "0"}, Case{"Packing", "0", "64,000"}}) {
        r = Run("look.txt", std::string("menu 11844\npush E\nexpect form Select Trade\nchoose Trade = ") + c.trade +
                                "\nok\nexpect form Multiple Trades - Maintain Asset Pools\n" +
                                "expect field 4133 = " + c.additions + "\nexpect field 4171 = " + c.additionsAIA +
                                "\ncancel\n");
        EXPECT_EQ(r.code, 0) << c.trade << r.err << r.out << transcript_;
    }
}

}  // namespace
