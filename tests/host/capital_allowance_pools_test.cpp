// The pools worked out from the fixed asset register, end to end: the demo's BRIDGE02 and LONG03 recalculated in
// this process (the unattended agent at the keyboard), then computed by `ctax compute --json` in a process of its
// own; the pools carried from one CTAP to the next and from one period to the next; several trades sharing one AIA
// limit; a withdrawn write access and a cancelled brought-forward dialog that change nothing; and a register that
// names an unknown trade, refused by the import.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "Practice.h"
#include "busobjects/PeriodData.h"
#include "bustaxperiod/SessionGlobals.h"
#include "bustax/writeaccess.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/PoolRecalculation.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "ctax/compute.h"
#include "ctax/session.h"
#include "ctax_runner.h"
#include "base/datafolder.h"
#include "records/client/ClientSetup.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/toolbar.h"
#include "suite/toolbar.h"
#include "useragent/agents.h"
#include "useragent/useragent.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class CapitalAllowancePoolsTest : public DataFolderTest {
protected:
    void TearDown() override {
        ctax::EndSession();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }

    void Import(const fs::path& file) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        ASSERT_EQ(r.code, 0) << r.err;
        kq::SetDataFolder(dir_.string());
    }

    host::ClientSummary Client(const std::string& id) {
        for (const host::ClientSummary& c : host::ListClients())
            if (c.id == id) return c;
        ADD_FAILURE() << "no client " << id;
        return {};
    }

    // Loads (and computes) period `index` of the client in this process, as `ctax compute` does.
    static void Load(const host::ClientSummary& client, std::size_t index) {
        TBCTRL* toolbar = GetToolBar();
        std::memset(toolbar, 0, sizeof *toolbar);
        strncpy2(toolbar->visible_id, client.id.c_str(), sizeof toolbar->visible_id);
        strncpy2(toolbar->chart_code, client.chart.c_str(), sizeof toolbar->chart_code);
        toolbar->posting_entry = static_cast<std::uint32_t>(index + 1);
        toolbar->business_no = client.client_no;
        toolbar->liable_for_ct = 1;
        const ctax::ComputeRun run = ctax::ComputeClientPeriod(client.client_no, client.periods[index].second);
        ASSERT_TRUE(run.AllComputed()) << client.id;
    }

    // Recalculates the loaded period's pools and ends the session.
    static bool Recalculate() {
        bool recorded = false;
        const bool done = AssetPoolsCalculation().RecalculatePools(&g_CTaxCurrency, g_CTaxCurrency.period_id, recorded);
        ctax::EndSession();
        return done;
    }

    // What `ctax compute --json` prints for the client's period ending on `end` (the latest when empty), CTAP by
    // CTAP.
    json Figures(const std::string& id, const std::string& end = "") {
        std::string command = "compute " + Q(dir_) + " --client " + id + " --json";
        if (!end.empty()) command += " --period " + end;
        const Result r = Ctax(command);
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"];
    }

    // A practice of one company: the demo's BRIDGE02 changed by `change`.
    fs::path Practice(const std::function<void(json&)>& change) {
        json demo = json::parse(std::ifstream(Demo()));
        json company;
        for (const json& c : demo["clients"])
            if (c["id"] == "BRIDGE02") company = c;
        company["id"] = "POOLS01";
        change(company);
        json practice = demo;
        practice["clients"] = json::array({company});
        return Write("pools.json", practice.dump());
    }
};

double Pool(const json& ctap, const char* pool, const char* member) { return ctap[pool][member].get<double>(); }

// LONG03: 1 July 2022 to 31 December 2023, a large company, CTAP 1 of 365 days and CTAP 2 of 184; main pool 18,000
// and special-rate pool 6,000 brought forward; a forklift of 22,000 bought on 12 September 2022 and server racks of
// 9,000 on 1 September 2023, both main pool. No first-year allowance for a large company then; the AIA limit is
// 1,000,000 for CTAP 1 and 1,000,000 x 184/365 = 504,109.59 for CTAP 2, so each purchase takes AIA in full.
//   CTAP 1: main WDA 18,000 x 18% = 3,240, carried 14,760; special WDA 6,000 x 6% = 360, carried 5,640;
//           allowances 22,000 + 3,240 + 360 = 25,600.
//   CTAP 2: main WDA 14,760 x 18% x 184/365 = 1,339.29, 1,339, carried 13,421; special 5,640 x 6% x 184/365 =
//           170.59, 171, carried 5,469; allowances 9,000 + 1,339 + 171 = 10,510.
TEST_F(CapitalAllowancePoolsTest, LongPeriodPoolsFromTheRegisterAndIntoTheTradingIncome) {
    Import(Demo());
    const host::ClientSummary client = Client("LONG03");
    const json before = Figures("LONG03");
    ASSERT_EQ(before.size(), 2u);
    Load(client, 0);
    ASSERT_TRUE(Recalculate());
    const json after = Figures("LONG03");
    ASSERT_EQ(after.size(), 2u);

    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "add_aia"), 22000);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "aia"), 22000);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wda"), 3240);
    EXPECT_DOUBLE_EQ(Pool(after[0], "special_pool", "wda"), 360);
    EXPECT_DOUBLE_EQ(Pool(after[1], "general_pool", "add_aia"), 9000);
    EXPECT_DOUBLE_EQ(Pool(after[1], "general_pool", "wda"), 1339);
    EXPECT_DOUBLE_EQ(Pool(after[1], "special_pool", "wda"), 171);
    for (const char* pool : {"general_pool", "motor_pool", "special_pool"})
        EXPECT_DOUBLE_EQ(Pool(after[1], pool, "wdv_bf"), Pool(after[0], pool, "wdvcf")) << pool;
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wdvcf"), 14760);
    EXPECT_DOUBLE_EQ(Pool(after[1], "general_pool", "wdvcf"), 13421);
    EXPECT_DOUBLE_EQ(Pool(after[1], "special_pool", "wdvcf"), 5469);
    EXPECT_DOUBLE_EQ(after[0]["wda"].get<double>(), 25600);
    EXPECT_DOUBLE_EQ(after[1]["wda"].get<double>(), 10510);
    // The trading income falls by what the allowances grew.
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_DOUBLE_EQ(after[k]["sch_d_case1"].get<double>(),
                         before[k]["sch_d_case1"].get<double>() -
                             (after[k]["wda"].get<double>() - before[k]["wda"].get<double>()))
            << "CTAP " << k + 1;
}

// BRIDGE02: the calendar year 2023, medium-sized; main pool 42,000 and special-rate 12,500 brought forward; a van
// of 28,500 and a packing line of 64,000 (main pool) and air conditioning of 15,000 (special rate). AIA limit
// 1,000,000: AIA 92,500 + 15,000. Main WDA 42,000 x 18% = 7,560, carried 34,440; special 12,500 x 6% = 750,
// carried 11,750. Allowances 107,500 + 7,560 + 750 = 115,810.
TEST_F(CapitalAllowancePoolsTest, OneYearPoolsFromTheRegister) {
    Import(Demo());
    Load(Client("BRIDGE02"), 0);
    ASSERT_TRUE(Recalculate());
    const json after = Figures("BRIDGE02");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "aia"), 92500);
    EXPECT_DOUBLE_EQ(Pool(after[0], "special_pool", "aia"), 15000);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wdvcf"), 34440);
    EXPECT_DOUBLE_EQ(Pool(after[0], "special_pool", "wdvcf"), 11750);
    EXPECT_DOUBLE_EQ(after[0]["wda"].get<double>(), 115810);
}

// The import works the pools out from what the practice file gives, with nobody at the keyboard: BRIDGE02 is
// computed with its allowances from the start (the figures of OneYearPoolsFromTheRegister), and its AIA limit of
// 1,000,000 is shown beside the AIA given.
TEST_F(CapitalAllowancePoolsTest, TheImportWorksOutThePools) {
    Import(Demo());
    const json figures = Figures("BRIDGE02");
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_DOUBLE_EQ(Pool(figures[0], "general_pool", "aia"), 92500);
    EXPECT_DOUBLE_EQ(Pool(figures[0], "special_pool", "aia"), 15000);
    EXPECT_DOUBLE_EQ(figures[0]["wda"].get<double>(), 115810);
    EXPECT_DOUBLE_EQ(figures[0]["aia_used"].get<double>(), 107500);
    EXPECT_DOUBLE_EQ(figures[0]["aia_limit"].get<double>(), 1000000);
}

// Pools carried on through the periods of the file: 2022 brings forward a main pool of 42,000 and buys a van of
// 28,500 (AIA), WDA 7,560, carried 34,440; 2023 gives no asset and no pool, yet takes WDA 34,440 x 18% = 6,199,
// carried 28,241. And a register of pooled assets without pools brought forward starts its pools at nothing.
TEST_F(CapitalAllowancePoolsTest, TheImportCarriesThePoolsIntoLaterPeriodsAndStartsThemAtNothing) {
    Import(Practice([](json& c) {
        json first = c["periods"][0];
        first["start"] = "2022-01-01";
        first["end"] = "2022-12-31";
        first.erase("ctaps");
        first["pools_brought_forward"] = {{"main", 42000}};
        first["assets"] = json::array({c["periods"][0]["assets"][0]});
        first["assets"][0]["purchased"] = "2022-03-14";
        for (auto& t : first["postings"]) t["date"] = "2022-06-30";
        json second = c["periods"][0];
        second.erase("pools_brought_forward");
        second.erase("assets");
        c["periods"] = json::array({first, second});
    }));
    const json first = Figures("POOLS01", "2022-12-31");
    EXPECT_DOUBLE_EQ(first[0]["wda"].get<double>(), 28500 + 7560);
    EXPECT_DOUBLE_EQ(Pool(first[0], "general_pool", "wdvcf"), 34440);
    const json second = Figures("POOLS01", "2023-12-31");
    EXPECT_DOUBLE_EQ(Pool(second[0], "general_pool", "wdv_bf"), 34440);
    EXPECT_DOUBLE_EQ(second[0]["wda"].get<double>(), 6199);
    EXPECT_DOUBLE_EQ(Pool(second[0], "general_pool", "wdvcf"), 28241);

    Import(Practice([](json& c) { c["periods"][0].erase("pools_brought_forward"); }));
    const json fresh = Figures("POOLS01");
    EXPECT_DOUBLE_EQ(Pool(fresh[0], "general_pool", "wdv_bf"), 0);
    EXPECT_DOUBLE_EQ(fresh[0]["wda"].get<double>(), 107500);
}

TEST_F(CapitalAllowancePoolsTest, WithoutWriteAccessNothingIsStored) {
    Import(Demo());
    const json before = Figures("BRIDGE02");
    Load(Client("BRIDGE02"), 0);
    bustax::WithdrawWriteAccess(true);
    const bool done = Recalculate();
    bustax::WithdrawWriteAccess(false);
    EXPECT_FALSE(done);
    EXPECT_EQ(Figures("BRIDGE02"), before);
}

TEST_F(CapitalAllowancePoolsTest, ACancelledBroughtForwardDialogChangesNothing) {
    Import(Demo());
    const json before = Figures("BRIDGE02");
    Load(Client("BRIDGE02"), 0);
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("set Main pool brought forward = 99999\ncancel\n");
    bool done = true;
    {
        ua::ScopedAgent scope(agent);
        done = Recalculate();
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(Figures("BRIDGE02"), before);

    // Confirmed, the keyed figure is the main pool's value brought forward.
    Load(Client("BRIDGE02"), 0);
    ua::ScriptAgent keyed = ua::ScriptAgent::FromText("set Main pool brought forward = 50000\nok\n");
    {
        ua::ScopedAgent scope(keyed);
        EXPECT_TRUE(Recalculate());
    }
    const json after = Figures("BRIDGE02");
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wdv_bf"), 50000);
    EXPECT_DOUBLE_EQ(Pool(after[0], "general_pool", "wda"), 9000);  // 50,000 x 18%
}

// Two periods: the second brings forward what the first's worked-out pools carry forward. 2022: main pool 42,000
// brought forward and a van of 28,500 (AIA); WDA 7,560; carried 34,440. 2023: a packing line of 64,000 (AIA); WDA
// 34,440 x 18% = 6,199.20, 6,199; carried 28,241.
TEST_F(CapitalAllowancePoolsTest, ThePreviousPeriodsPoolsAreBroughtForward) {
    Import(Practice([](json& c) {
        json first = c["periods"][0];
        first["start"] = "2022-01-01";
        first["end"] = "2022-12-31";
        first.erase("ctaps");
        first["pools_brought_forward"] = {{"main", 42000}};
        first["assets"] = json::array({c["periods"][0]["assets"][0]});
        first["assets"][0]["purchased"] = "2022-03-14";
        for (auto& t : first["postings"]) t["date"] = "2022-06-30";
        json second = c["periods"][0];
        second.erase("pools_brought_forward");
        second["assets"] = json::array({c["periods"][0]["assets"][1]});
        c["periods"] = json::array({first, second});
    }));
    const host::ClientSummary client = Client("POOLS01");
    ASSERT_EQ(client.periods.size(), 2u);
    Load(client, 0);
    ASSERT_TRUE(Recalculate());
    const json first = Figures("POOLS01", "2022-12-31");
    EXPECT_DOUBLE_EQ(Pool(first[0], "general_pool", "wdvcf"), 34440);
    Load(client, 1);
    ASSERT_TRUE(Recalculate());
    const json second = Figures("POOLS01", "2023-12-31");
    EXPECT_DOUBLE_EQ(Pool(second[0], "general_pool", "wdv_bf"), 34440);
    EXPECT_DOUBLE_EQ(Pool(second[0], "general_pool", "aia"), 64000);
    EXPECT_DOUBLE_EQ(Pool(second[0], "general_pool", "wdvcf"), 28241);
}

// Two trades of one company share the AIA limit of 1 April to 31 December 2012: 25,000 x 275/365 = 18,835.62.
// Trade 1 (worked out first) takes 5,000 (special rate) + 10,000 (main); trade 2's 8,000 takes the 3,835.62 left,
// and the 4,164.38 left over takes 18% x 275/365 = 564.76, 565.
TEST_F(CapitalAllowancePoolsTest, SeveralTradesShareTheLimitAndKeepTheirOwnAssets) {
    Import(Practice([](json& c) {
        json& p = c["periods"][0];
        p["start"] = "2012-04-01";
        p["end"] = "2012-12-31";
        p.erase("pools_brought_forward");
        for (auto& t : p["postings"]) t["date"] = "2012-06-30";
        p["assets"][0]["purchased"] = "2012-05-01";
        p["assets"][0]["price"] = 10000;
        p["assets"][0]["trade"] = 1;
        p["assets"][1]["purchased"] = "2012-06-01";
        p["assets"][1]["price"] = 8000;
        p["assets"][1]["trade"] = 2;
        p["assets"][2]["purchased"] = "2012-07-01";
        p["assets"][2]["price"] = 5000;
        p["assets"][2]["trade"] = 1;
        for (auto& a : p["assets"]) {
            a.erase("addition");
            a.erase("aia");
        }
        c["trades"] = json::array({{{"id", 1}, {"name", "Fabrics"}}, {{"id", 2}, {"name", "Dyeing"}}});
    }));
    const host::ClientSummary client = Client("POOLS01");
    Load(client, 0);
    const PMCO_INT_REF ref = g_CTaxCurrency.client_ref;
    const std::uint32_t period = g_CTaxCurrency.period_id;
    ASSERT_TRUE(Recalculate());

    const CPeriodData one = GetPeriodData(ref, period, 1, 1, true);
    const CPeriodData two = GetPeriodData(ref, period, 1, 2, true);
    EXPECT_DOUBLE_EQ(one.GetGp_add_aia(), 10000);
    EXPECT_DOUBLE_EQ(one.GetGp_aia(), 10000);
    EXPECT_DOUBLE_EQ(one.GetSp_aia(), 5000);
    EXPECT_DOUBLE_EQ(two.GetGp_add_aia(), 8000);
    EXPECT_DOUBLE_EQ(two.GetSp_add_aia(), 0);
    EXPECT_DOUBLE_EQ(two.GetGp_aia(), 3835.62);
    EXPECT_DOUBLE_EQ(two.GetGp_wda(), 565);
    EXPECT_EQ(one.GetPflag(), 'Y');
    EXPECT_EQ(two.GetPflag(), 'Y');
}

TEST_F(CapitalAllowancePoolsTest, ARegisterNamingAnUnknownTradeIsRefused) {
    const fs::path file = Practice([](json& c) {
        c["trades"] = json::array({{{"id", 1}, {"name", "Fabrics"}}, {{"id", 2}, {"name", "Dyeing"}}});
        c["periods"][0]["assets"][1]["trade"] = 3;
    });
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExpectImportRefused("unknown trade", text, "$.clients[0].periods[0].assets[1].trade: names a trade the company does not have");
}

}  // namespace
