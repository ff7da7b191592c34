// A company with two trades through the host: the practice file's trades, the shares of its accounts among them
// and a trade's losses brought forward; `ctax compute` trade by trade; the warning while figures are not shared
// out; the trade list and the allocation keyed through their forms.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../ctax_runner.h"
#include "../report_files.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

// MULTI01 on an enhanced chart of its own: sales 500,000, cost of sales 200,000, wages 100,000 and depreciation
// 10,000 in the year to 31 March 2024, so the company's adjusted trading profit is 190,000 + 10,000 = 200,000.
json TwoTradeCompany() {
    return json::parse(R"({
      "id": "MULTI01", "name": "Multi Trade Ltd", "chart": "MTRD", "chart_version": 2,
      "incorporated": "2015-04-01", "trade_began": "2015-04-01",
      "accounts": [{"number": 1000, "description": "Sales"}, {"number": 2000, "description": "Cost of sales"},
                   {"number": 3000, "description": "Wages"},
                   {"number": 3200, "description": "Depreciation", "group": 305}],
      "trades": [{"id": 1, "name": "Manufacturing", "start": "2015-04-01"},
                 {"id": 2, "name": "Consultancy", "start": "2015-04-01"}],
      "periods": [{"start": "2023-04-01", "end": "2024-03-31",
                   "totals": {"1000": 500000, "2000": -200000, "3000": -100000, "3200": -10000}}]
    })");
}

// Every account shared `first`% to trade 1 and `second`% to trade 2.
json Shares(double first, double second) {
    json list = json::array();
    for (int account : {1000, 2000, 3000, 3200}) {
        list.push_back({{"account", account}, {"trade", 1}, {"percent", first}});
        list.push_back({{"account", account}, {"trade", 2}, {"percent", second}});
    }
    return list;
}

// The text of a printed report with each run of blanks made one, so that a label and its amount read as one phrase.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
        out += ch;
    }
    return out;
}

// MULTI01 with bank interest of 20,000 (a non-trading loan relationship credit) and cost of sales of `costOfSales`,
// each account given whole to trade `1` or `2` as `trades` says, in the order sales, cost of sales, wages,
// depreciation, interest.
json LossMakingTradeCompany(double costOfSales, const std::array<int, 5>& trades) {
    json client = TwoTradeCompany();
    client["accounts"].push_back({{"number", 4000}, {"description", "Bank interest received"}, {"group", 310}});
    json& period = client["periods"][0];
    period["totals"]["2000"] = -costOfSales;
    period["totals"]["4000"] = 20000;
    json list = json::array();
    const int accounts[] = {1000, 2000, 3000, 3200, 4000};
    for (size_t k = 0; k < trades.size(); ++k)
        list.push_back({{"account", accounts[k]}, {"trade", trades[k]}, {"percent", 100}});
    period["trade_allocations"] = list;
    return client;
}

// MULTI01 as Widgets and Gadgets, every account Widgets' (Gadgets has none of them); pools brought forward into the
// year to 31 March 2024: Widgets' main pool of 10,000, Gadgets' main pool of `main` and special-rate pool of
// `special`, with Gadgets' van (in the main pool) sold for `van` on 30 November 2023. Gadgets ceases on `end`
// (nullptr: carried on). A second year, to 31 March 2025, gives its accounts to Widgets alone.
json CeasingTradeCompany(const char* end, double main, double special, double van) {
    json client = TwoTradeCompany();
    client["trades"] = json::parse(R"([{"id": 1, "name": "Widgets", "start": "2015-04-01"},
                                       {"id": 2, "name": "Gadgets", "start": "2015-04-01"}])");
    if (end != nullptr) client["trades"][1]["end"] = end;
    json& first = client["periods"][0];
    first["trade_allocations"] = Shares(100, 0);
    json gadgets = {{"trade", 2}, {"main", main}};
    if (special > 0) gadgets["special"] = special;
    first["pools_brought_forward"] = json::array({json{{"trade", 1}, {"main", 10000}}, gadgets});
    first["assets"] = json::array({json{{"group", 2}, {"number", 1}, {"description", "Van"},
                                        {"purchased", "2020-05-01"}, {"price", 30000}, {"pool", "G"},
                                        {"pooled", true}, {"trade", 2}, {"disposed", "2023-11-30"},
                                        {"disposal_value", van}, {"disposal", van}}});
    json second = {{"start", "2024-04-01"}, {"end", "2025-03-31"}, {"totals", first["totals"]},
                   {"trade_allocations", json::array()}};
    for (int account : {1000, 2000, 3000, 3200})
        second["trade_allocations"].push_back({{"account", account}, {"trade", 1}, {"percent", 100}});
    client["periods"].push_back(second);
    return client;
}

class MultipleTradesRunTest : public DataFolderTest {
protected:
    Result Import(const json& client) {
        const json practice = {{"clients", json::array({client})}};
        return Ctax("import " + Q(dir_) + " " + Q(Write("practice.json", practice.dump())));
    }
    // The first CTAP of `ctax compute --json`, with the run's stderr.
    json Compute(Result* run) {
        *run = Ctax("compute " + Q(dir_) + " --client MULTI01 --json");
        if (run->code != 0) return json();
        return json::parse(run->out)["ctaps"][0];
    }
};

TEST_F(MultipleTradesRunTest, SharedSeventyThirtyTheTradesProfitsAddUpToTheCompanys) {
    json client = TwoTradeCompany();
    client["periods"][0]["trade_allocations"] = Shares(70, 30);
    const Result imported = Import(client);
    ASSERT_EQ(imported.code, 0) << imported.err;
    Result run;
    const json ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    // Trade 1: 70% of 190,000 + 7,000 = 140,000; trade 2: 30% of 190,000 + 3,000 = 60,000.
    EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 200000.0) << run.out;
    EXPECT_EQ(run.err.find("not allocated"), std::string::npos) << run.err;
}

// The computation launched when the client is first opened shows each trade's block, and the trades' adjusted
// profits (140,000 and 60,000) make the company's 200,000.
TEST_F(MultipleTradesRunTest, TheLaunchedComputationShowsEachTradesProfit) {
    json client = TwoTradeCompany();
    client["periods"][0]["trade_allocations"] = Shares(70, 30);
    ASSERT_EQ(Import(client).code, 0);
    const fs::path out = dir_.string() + "_out";
    written_.push_back(out);
    const Result run = Ctax("run " + Q(dir_) + " --client MULTI01 --event 1001 --out " + Q(out));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string printed = Slurp(out / "MULTI01-TaggedComputation-CTAP1.txt");
    for (const char* text : {"Manufacturing", "Consultancy", "140,000", "60,000", "200,000"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
}

TEST_F(MultipleTradesRunTest, FiguresNotSharedOutAreNamedAndGoToTheFirstTrade) {
    json client = TwoTradeCompany();
    // Only 90% of the sales is shared: that part is shared 2:1, and the other accounts stay whole with the first
    // trade until they are allocated (trade 1 33,333, trade 2 166,667).
    client["periods"][0]["trade_allocations"] = json::parse(
        R"([{"account": 1000, "trade": 1, "percent": 60}, {"account": 1000, "trade": 2, "percent": 30}])");
    ASSERT_EQ(Import(client).code, 0);
    Result run;
    const json ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    // Nothing is lost: the company's trading profit is still 200,000, and stderr names what is left.
    EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 200000.0) << run.out;
    EXPECT_NE(run.err.find("figures not allocated among the trades in whole"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Account 1000 Sales: 450,000.00 of 500,000.00 is allocated"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Account 2000 Cost of sales: -200,000.00 is not allocated"), std::string::npos) << run.err;
}

TEST_F(MultipleTradesRunTest, ALossOfTheSecondTradeIsCarriedForwardAgainstThatTradeOnly) {
    json client = TwoTradeCompany();
    client["periods"][0]["trade_allocations"] = Shares(70, 30);
    // Trade 2 brings forward 80,000 of losses: they take its own 60,000 profit and nothing of trade 1's 140,000.
    client["periods"][0]["trade_losses_brought_forward"] = json::parse(R"([{"trade": 2, "amount": 80000}])");
    ASSERT_EQ(Import(client).code, 0);
    // Computed twice: what the first run keeps of each trade does not change the second's figures.
    for (int pass = 1; pass <= 2; ++pass) {
        Result run;
        const json ctap = Compute(&run);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 200000.0) << "pass " << pass << run.out;
        EXPECT_DOUBLE_EQ(ctap["total_profits"].get<double>(), 140000.0) << "pass " << pass << run.out;
        // What its profit leaves of trade 2's losses is carried forward.
        EXPECT_DOUBLE_EQ(ctap["trading_losses_cf"].get<double>(), 20000.0) << "pass " << pass << run.out;
    }
    // 30,000 brought forward: trade 2 takes it all against its 60,000, leaving 170,000 of profits.
    client["periods"][0]["trade_losses_brought_forward"] = json::parse(R"([{"trade": 2, "amount": 30000}])");
    ASSERT_EQ(Import(client).code, 0);
    for (int pass = 1; pass <= 2; ++pass) {
        Result run;
        const json ctap = Compute(&run);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_DOUBLE_EQ(ctap["total_profits"].get<double>(), 170000.0) << "pass " << pass << run.out;
        EXPECT_DOUBLE_EQ(ctap["trading_losses_cf"].get<double>(), 0.0) << "pass " << pass << run.out;
    }
}

// A UITF40 adjustment of 60,000 in the year to 31 March 2007 is spread a third a year: 20,000 is added back in the
// CTAP, 14,000 to trade 1 and 6,000 to trade 2 as allocated, so the trades' profits add up to the company's 220,000.
TEST_F(MultipleTradesRunTest, EachTradeAddsBackItsPartOfTheUITF40Adjustment) {
    json client = TwoTradeCompany();
    for (json& trade : client["trades"]) trade["start"] = "2005-04-01";
    client["periods"][0]["start"] = "2006-04-01";
    client["periods"][0]["end"] = "2007-03-31";
    client["periods"][0]["trade_allocations"] = Shares(70, 30);
    client["uitf40_adjustment"] = 60000;
    client["uitf40_trade_allocations"] = json::parse(R"([{"ctap_end": "2007-03-31", "trade": 1, "amount": 14000},
                                                          {"ctap_end": "2007-03-31", "trade": 2, "amount": 6000}])");
    const Result imported = Import(client);
    ASSERT_EQ(imported.code, 0) << imported.err;
    Result run;
    json ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 220000.0) << run.out;
    // Without the trades' parts the adjustment reaches no trade.
    client.erase("uitf40_trade_allocations");
    ASSERT_EQ(Import(client).code, 0);
    ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 200000.0) << run.out;
}

TEST_F(MultipleTradesRunTest, BadAllocationsAreRefusedWithTheirPlace) {
    json over = TwoTradeCompany();
    over["periods"][0]["trade_allocations"] = Shares(70, 40);
    ExpectImportRefused("over 100%", json({{"clients", json::array({over})}}).dump(),
                        "$.clients[0].periods[0].trade_allocations[1].percent: the account's allocations come to "
                        "more than 100%");
    json unknown = TwoTradeCompany();
    unknown["periods"][0]["trade_allocations"] = json::parse(R"([{"account": 1000, "trade": 3, "percent": 10}])");
    ExpectImportRefused("unknown trade", json({{"clients", json::array({unknown})}}).dump(),
                        "$.clients[0].periods[0].trade_allocations[0].trade: names a trade the company does not have");
    json one = TwoTradeCompany();
    one["trades"].erase(1);
    one["periods"][0]["trade_allocations"] = json::parse(R"([{"account": 1000, "trade": 1, "percent": 10}])");
    ExpectImportRefused("one trade", json({{"clients", json::array({one})}}).dump(),
                        "$.clients[0].periods[0].trade_allocations: only a company with several trades");
}

// The trade list and the allocation keyed as a person would: a trade added through the trade list, the accounts
// shared 70/30 through the allocation, then computed.
TEST_F(MultipleTradesRunTest, TheTradeListAndTheAllocationAreKeyedThroughTheirForms) {
    json client = TwoTradeCompany();
    client["trades"].erase(1);
    ASSERT_EQ(Import(client).code, 0);
    const fs::path trades = Write("trades.key", R"(menu 40012
expect form Trade Maintenance
choose Trade = New trade
set Name = Consultancy
set Started = 01/04/2016
set Ceased = 31/03/2016
ok
answer OK
set Ceased = 
ok
stop
)");
    const fs::path transcript = Write("transcript.txt", "");
    Result keyed = Ctax("run " + Q(dir_) + " --client MULTI01 --script " + Q(trades) + " --transcript " + Q(transcript));
    ASSERT_EQ(keyed.code, 0) << keyed.out << keyed.err << Slurp(transcript);
    EXPECT_NE(Slurp(transcript).find("cannot cease before it started"), std::string::npos) << Slurp(transcript);

    // Opened with two trades and nothing allocated, the client first shows its warnings.
    const fs::path shares = Write("shares.key", R"(expect form Client Warnings
cancel
menu 40011
expect form Multiple Trade - Vazivudi Rur Allocation
choose Account = #1
set Manufacturing % = 70
set Consultancy % = 40
ok
answer OK
set Consultancy % = 30
tick Apply to every account
ok
stop
)");
    keyed = Ctax("run " + Q(dir_) + " --client MULTI01 --script " + Q(shares) + " --transcript " + Q(transcript));
    ASSERT_EQ(keyed.code, 0) << keyed.out << keyed.err << Slurp(transcript);
    EXPECT_NE(Slurp(transcript).find("no more than 100% can be allocated"), std::string::npos) << Slurp(transcript);

    Result run;
    const json ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 200000.0) << run.out;
    EXPECT_EQ(run.err.find("not allocated"), std::string::npos) << run.err;
}

// The business size keyed from the period's start is the size the form shows when opened again; Cancel keeps
// nothing of what was keyed.
TEST_F(MultipleTradesRunTest, TheBusinessSizeIsKeptFromItsDate) {
    json client = TwoTradeCompany();
    client["periods"][0]["trade_allocations"] = Shares(70, 30);
    ASSERT_EQ(Import(client).code, 0);
    const fs::path keep = Write("size.key", R"(menu 11841
expect form Business Size
expect field From = 01/04/2023
choose Size = Large
ok
menu 11841
choose Size = Small
cancel
answer Yes
stop
)");
    Result keyed = Ctax("run " + Q(dir_) + " --client MULTI01 --script " + Q(keep));
    ASSERT_EQ(keyed.code, 0) << keyed.out << keyed.err;
    const fs::path check = Write("check.key", R"(menu 11841
expect field Size = Large
cancel
stop
)");
    keyed = Ctax("run " + Q(dir_) + " --client MULTI01 --script " + Q(check));
    EXPECT_EQ(keyed.code, 0) << keyed.out << keyed.err;
}

// Until every figure is allocated, opening the client raises the multiple-trade warning.
TEST_F(MultipleTradesRunTest, OpeningAClientWithFiguresNotAllocatedWarnsOfThem) {
    ASSERT_EQ(Import(TwoTradeCompany()).code, 0);
    const fs::path script = Write("open.key", "stop\n");
    const fs::path transcript = Write("transcript.txt", "");
    const Result run = Ctax("run " + Q(dir_) + " --client MULTI01 --script " + Q(script) + " --transcript " + Q(transcript));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(Slurp(transcript).find("Multiple Trade unallocated data"), std::string::npos) << Slurp(transcript);
}

}  // namespace

namespace {

// A trade's loss of the period set against the company's total profits (CTA 2010 s.37), what they cannot take
// carried forward (s.45A), and the claim declined. Trade 1 takes the sales and the depreciation (its profit 500,000),
// trade 2 the cost of sales and the wages; the interest of 20,000 is the company's other profit.
TEST_F(MultipleTradesRunTest, ATradesLossIsSetAgainstTotalProfitsAndWhatIsLeftIsCarriedForward) {
    struct Case {
        const char* name;
        double costOfSales;
        double loss;            // trade 2's loss of the year
        double pcct;            // 520,000 of total profits less the loss they take
        double carriedForward;  // what the total profits cannot take
        double tax;             // at the main rate of 2023 less marginal relief
    };
    // 500,000 + 20,000 = 520,000 of total profits. A loss of 200,000 leaves 320,000: 25% = 80,000, above the
    // upper limit so without marginal relief. A loss of 800,000 takes them all and leaves 280,000.
    const Case cases[] = {{"smaller loss", 100000, 200000, 320000, 0, 80000},
                          {"larger loss", 700000, 800000, 0, 280000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Import(LossMakingTradeCompany(c.costOfSales, {1, 2, 2, 1, 1})).code, 0);
        for (int pass = 1; pass <= 2; ++pass) {
            Result run;
            const json ctap = Compute(&run);
            ASSERT_EQ(run.code, 0) << run.err;
            EXPECT_DOUBLE_EQ(ctap["total_profits"].get<double>(), 520000.0) << "pass " << pass << run.out;
            EXPECT_DOUBLE_EQ(ctap["loss_against_total_profits"].get<double>(), std::min(c.loss, 520000.0))
                << "pass " << pass;
            EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.pcct) << "pass " << pass;
            EXPECT_DOUBLE_EQ(ctap["trading_losses_cf"].get<double>(), c.carriedForward) << "pass " << pass;
            EXPECT_NEAR(ctap["ct_chargeable"].get<double>(), c.tax, 0.005) << "pass " << pass;
        }
    }

    // 50,000 of the 200,000 surrendered as group relief (CTA 2010 s.99): the claim against total profits takes only
    // the 150,000 the surrender leaves, as for a company of one trade: 520,000 - 150,000 = 370,000 at 25% = 92,500,
    // and nothing is carried forward (a pound surrendered is not also set against the profits).
    json surrendering = LossMakingTradeCompany(100000, {1, 2, 2, 1, 1});
    surrendering["periods"][0]["group_relief"] = json::array(
        {{{"kind", 2}, {"company", "Parent Ltd"}, {"period_start", "2023-04-01"}, {"period_end", "2024-03-31"},
          {"reference", {"123", "12345", "09876"}}, {"amount", 50000}, {"analysis", {{"trading_losses", 50000}}}}});
    ASSERT_EQ(Import(surrendering).code, 0);
    Result surrenderRun;
    const json surrendered = Compute(&surrenderRun);
    ASSERT_EQ(surrenderRun.code, 0) << surrenderRun.err;
    EXPECT_DOUBLE_EQ(surrendered["loss_against_total_profits"].get<double>(), 150000.0);
    EXPECT_DOUBLE_EQ(surrendered["pcct"].get<double>(), 370000.0);
    EXPECT_DOUBLE_EQ(surrendered["trading_losses_cf"].get<double>(), 0.0);
    EXPECT_NEAR(surrendered["ct_chargeable"].get<double>(), 92500.0, 0.005);

    // Without the surrender, declined on the trading losses page (Edit > Losses): the whole 200,000 is carried
    // forward and the 520,000 are taxed at 25% (130,000).
    ASSERT_EQ(Import(LossMakingTradeCompany(100000, {1, 2, 2, 1, 1})).code, 0);
    const fs::path script = Write("decline.key", "menu 40007\nuntick Claim the loss against the total profits of "
                                                 "the period\nok\nstop\n");
    const fs::path transcript = Write("transcript.txt", "");
    const Result keyed =
        Ctax("run " + Q(dir_) + " --client MULTI01 --script " + Q(script) + " --transcript " + Q(transcript));
    ASSERT_EQ(keyed.code, 0) << keyed.out << keyed.err << Slurp(transcript);
    Result run;
    const json declined = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_DOUBLE_EQ(declined["loss_against_total_profits"].get<double>(), 0.0);
    EXPECT_DOUBLE_EQ(declined["pcct"].get<double>(), 520000.0);
    EXPECT_DOUBLE_EQ(declined["trading_losses_cf"].get<double>(), 200000.0);
    EXPECT_NEAR(declined["ct_chargeable"].get<double>(), 130000.0, 0.005);
}

}  // namespace

namespace {

// BRIDGE02 of the demo as two trades, Retail and Wholesale, every account shared 60/40. `pools` is the period's
// `pools_brought_forward`; `assetTrades` the trade of the delivery van, the packing line and the air-conditioning
// plant (0: none named).
json BridgeAsTwoTrades(const std::string& demo, const json& pools, const std::array<int, 3>& assetTrades) {
    json practice = json::parse(demo);
    json clients = json::array();
    for (json& client : practice["clients"]) {
        if (client["id"] != "BRIDGE02") continue;
        client["chart_version"] = 2;
        client["trades"] = json::parse(R"([{"id": 1, "name": "Retail", "start": "2011-03-02"},
                                           {"id": 2, "name": "Wholesale", "start": "2011-03-02"}])");
        json& period = client["periods"][0];
        json shares = json::array();
        for (const auto& [account, unused] : period["totals"].items()) {
            shares.push_back({{"account", std::stoi(account)}, {"trade", 1}, {"percent", 60}});
            shares.push_back({{"account", std::stoi(account)}, {"trade", 2}, {"percent", 40}});
        }
        period["trade_allocations"] = shares;
        period["pools_brought_forward"] = pools;
        for (size_t k = 0; k < 3; ++k)
            if (assetTrades[k] != 0) period["assets"][k]["trade"] = assetTrades[k];
        clients.push_back(client);
    }
    practice["clients"] = clients;
    practice.erase("demo_accounts");
    return practice;
}

// The demo's BRIDGE02 with one trade: AIA of 107,500, 18% of the main pool's 42,000 (7,560) and 6% of the special
// pool's 12,500 (750) make allowances of 115,810 and trading profits of 70,190; with the interest of 2,500 and the
// gains of 41,500 the profits chargeable are 114,190. As two trades sharing every account 60/40, the trades' pools and
// assets give the same allowances in total: nothing is dropped whichever trade they name, or when they name none.
TEST_F(MultipleTradesRunTest, PoolsAndAssetsOfTwoTradesGiveTheOneTradeAllowances) {
    struct Case {
        const char* name;
        json pools;
        std::array<int, 3> assetTrades;
        double tradingProfits;  // the profitable trades' profits
        double pcct;
    };
    // Retail 111,600 before allowances, Wholesale 74,400.
    const Case cases[] = {
        // Retail: packing line and air-conditioning (79,000 of AIA) and the main pool (7,560): 25,040; Wholesale:
        // the van (28,500) and the special pool (750): 45,150.
        {"by trade", json::parse(R"([{"trade": 1, "main": 42000}, {"trade": 2, "special": 12500}])"), {2, 1, 1},
         70190, 114190},
        // Naming no trade, the pools and the assets are Retail's: 115,810 of allowances make a loss of 4,210, which
        // is set against the total profits (74,400 + 2,500 + 41,500), leaving 114,190.
        {"naming none", json::parse(R"({"main": 42000, "special": 12500})"), {0, 0, 0}, 74400, 114190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result imported =
            Ctax("import " + Q(dir_) + " " +
                 Q(Write("bridge.json", BridgeAsTwoTrades(Slurp(Demo()), c.pools, c.assetTrades).dump())));
        ASSERT_EQ(imported.code, 0) << imported.err;
        const Result run = Ctax("compute " + Q(dir_) + " --client BRIDGE02 --json");
        ASSERT_EQ(run.code, 0) << run.err;
        const json ctap = json::parse(run.out)["ctaps"][0];
        EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), c.tradingProfits) << run.out;
        EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.pcct) << run.out;
        const bool namesNone = c.assetTrades[0] == 0;
        EXPECT_EQ(run.err.find("Asset 2/1 Delivery van: belongs to no trade (the first trade, Retail, takes its "
                               "allowances)") != std::string::npos,
                  namesNone)
            << run.err;
        EXPECT_EQ(imported.err.find("name no trade: the first trade, Retail, takes them") != std::string::npos,
                  namesNone)
            << imported.err;
        if (namesNone) continue;
        // The printed computation shows each trade's allowances and the profits chargeable computed; each trade's
        // allowances are tabled, none said to be unclaimed.
        const fs::path out = dir_ / "out";
        const Result printed = Ctax("report " + Q(dir_) + " --client BRIDGE02 --row 14 --out " + Q(out));
        ASSERT_EQ(printed.code, 0) << printed.err;
        const std::string text = Squeezed(Slurp(out / "BRIDGE02-Computation-CTAP1.txt"));
        for (const char* phrase : {"Capital allowances 86,560", "Adjusted trading profit 25,040",
                                   "Capital allowances 29,250", "Adjusted trading profit 45,150",
                                   "Net trading profit 70,190", "Profits chargeable to corporation tax 114,190"})
            EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
        EXPECT_EQ(text.find("NO CAPITAL ALLOWANCES CLAIMED"), std::string::npos) << text;
    }
}

// A trade that ceases closes its pools in its last CTAP (CAA 2001 s.55, s.65): what is left in each pool less the
// disposal proceeds is a balancing allowance, a negative balance a balancing charge, and nothing is carried forward
// into the next year, whose pools are the continuing trade's alone. The company's figures, the printed allowances
// table of the trade and the computation agree. Widgets: 200,000 of profit less a writing-down allowance of 1,800
// (18% of 10,000), leaving 8,200 to carry forward.
TEST_F(MultipleTradesRunTest, ATradeThatCeasesClosesItsPoolsWithABalancingAdjustment) {
    struct Case {
        const char* name;
        const char* end;
        double main, special, van;
        double allowances, charges, carriedForward, pcct;
    };
    const Case cases[] = {
        // 20,000 less the van's 5,000: a balancing allowance of 15,000, Gadgets' loss set against total profits.
        {"balancing allowance", "2023-12-31", 20000, 0, 5000, 15000, 0, 8200, 183200},
        // The van fetches more than the pool holds: a balancing charge of 6,000 is Gadgets' profit.
        {"balancing charge", "2023-12-31", 20000, 0, 26000, 0, 6000, 8200, 204200},
        // Both pools close: 15,000 and the special-rate pool's 10,000.
        {"both pools", "2023-12-31", 20000, 10000, 5000, 25000, 0, 8200, 173200},
        // Ceasing on the year's last day closes the pools as well.
        {"ceasing at the year end", "2024-03-31", 20000, 0, 5000, 15000, 0, 8200, 183200},
        // Carried on, Gadgets' pool of 15,000 takes a writing-down allowance of 2,700 and carries 12,300 forward.
        {"carried on", nullptr, 20000, 0, 5000, 0, 0, 20500, 195500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result imported = Import(CeasingTradeCompany(c.end, c.main, c.special, c.van));
        ASSERT_EQ(imported.code, 0) << imported.err;
        const Result run = Ctax("compute " + Q(dir_) + " --client MULTI01 --period 2024-03-31 --json");
        ASSERT_EQ(run.code, 0) << run.err;
        const json ctap = json::parse(run.out)["ctaps"][0];
        EXPECT_DOUBLE_EQ(ctap["balancing_allowances"].get<double>(), c.allowances) << run.out;
        EXPECT_DOUBLE_EQ(ctap["balancing_charges"].get<double>(), c.charges) << run.out;
        EXPECT_DOUBLE_EQ(ctap["general_pool"]["wdvcf"].get<double>() + ctap["special_pool"]["wdvcf"].get<double>(),
                         c.carriedForward)
            << run.out;
        EXPECT_DOUBLE_EQ(ctap["pcct"].get<double>(), c.pcct) << run.out;

        // The next year brings forward only what was carried forward.
        const Result next = Ctax("compute " + Q(dir_) + " --client MULTI01 --period 2025-03-31 --json");
        ASSERT_EQ(next.code, 0) << next.err;
        const json later = json::parse(next.out)["ctaps"][0];
        EXPECT_DOUBLE_EQ(later["general_pool"]["wdv_bf"].get<double>() + later["special_pool"]["wdv_bf"].get<double>(),
                         c.carriedForward)
            << next.out;

        // The printed computation heads each trade's allowances table with the trade; Gadgets' shows its
        // balancing adjustment and claims allowances whenever it has them.
        const fs::path out = dir_ / "out";
        fs::remove_all(out);
        const Result printed =
            Ctax("report " + Q(dir_) + " --client MULTI01 --period 2024-03-31 --row 14 --out " + Q(out));
        ASSERT_EQ(printed.code, 0) << printed.err;
        const std::string text = Squeezed(Slurp(ReportFile(out, "MULTI01-Computation-CTAP1", ".txt")));
        const std::size_t widgets = text.find("CAPITAL ALLOWANCES - Widgets");
        const std::size_t gadgets = text.find("CAPITAL ALLOWANCES - Gadgets");
        ASSERT_NE(widgets, std::string::npos) << text;
        ASSERT_NE(gadgets, std::string::npos) << text;
        const std::string table = text.substr(gadgets);
        EXPECT_EQ(table.find("NO CAPITAL ALLOWANCES CLAIMED"), std::string::npos) << table;
        for (double figure : {c.allowances, c.charges})
            if (figure > 0) EXPECT_NE(table.find(Grouped(figure, false)), std::string::npos) << figure << "\n" << table;
        // The heading is in capitals when losses are set off above it.
        std::string upper = text;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(upper.find("PROFITS CHARGEABLE TO CORPORATION TAX " + Grouped(c.pcct, false)), std::string::npos)
            << text;
    }
}

// The demo's two-trade company: the printed computation heads each trade's allowances table with the trade and
// keeps the heading on the page of the table's first line; no line of it asks for a check.
TEST_F(MultipleTradesRunTest, TheTwoTradeDemoHeadsEachTradesAllowancesTableOnItsPage) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path out = dir_ / "out";
    const Result printed = Ctax("report " + Q(dir_) + " --client TWIN07 --row 14 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err;
    const std::string text = Slurp(out / "TWIN07-Computation-CTAP1.txt");
    EXPECT_EQ(text.find("PLEASE CHECK"), std::string::npos) << text;
    std::vector<std::string> pages;
    for (std::size_t from = 0;;) {
        const std::size_t to = text.find('\f', from);
        pages.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    for (const char* trade : {"Retail", "Wholesale"}) {
        SCOPED_TRACE(trade);
        const std::string heading = std::string("CAPITAL ALLOWANCES - ") + trade;
        int headed = 0;
        for (const std::string& page : pages) {
            const std::size_t at = page.find(heading);
            if (at == std::string::npos) continue;
            ++headed;
            EXPECT_NE(page.find("General pool", at), std::string::npos) << page;
        }
        EXPECT_EQ(headed, 1) << text;
    }
}

// A share of the period's accounts given to a trade that ceased before the period ends is named at import with its
// place; a share of nothing, or a trade carried on to the end, is not.
TEST_F(MultipleTradesRunTest, ASharePastATradesEndIsNamedAtImport) {
    json shared = CeasingTradeCompany("2023-06-30", 20000, 0, 5000);
    shared["periods"][0]["trade_allocations"] = Shares(70, 30);
    const Result named = Import(shared);
    ASSERT_EQ(named.code, 0) << named.err;
    for (const char* place : {"$.clients[0].periods[0].trade_allocations[1]: shares the accounts of the period ending "
                              "2024-03-31 with Gadgets, which ceased on 2023-06-30",
                              "$.clients[0].periods[0].trade_allocations[7]"})
        EXPECT_NE(named.err.find(place), std::string::npos) << place << "\n" << named.err;
    EXPECT_EQ(named.err.find("trade_allocations[0]:"), std::string::npos) << named.err;

    for (const char* end : {"2023-06-30", "2024-03-31"}) {
        SCOPED_TRACE(end);
        json quiet = CeasingTradeCompany(end, 20000, 0, 5000);
        if (std::string(end) == "2024-03-31") quiet["periods"][0]["trade_allocations"] = Shares(70, 30);
        const Result imported = Import(quiet);
        ASSERT_EQ(imported.code, 0) << imported.err;
        EXPECT_EQ(imported.err.find("which ceased on"), std::string::npos) << imported.err;
    }
}

// A trade cannot cease before it started, a ceased trade takes no share of a later period's accounts, and a trade's
// part of a UITF40 adjustment belongs to a CTAP of the client's periods: each refused with its place.
TEST_F(MultipleTradesRunTest, TradesDatesAndWhatTheyAreGivenAreCheckedAtImport) {
    json backwards = TwoTradeCompany();
    backwards["trades"][1]["start"] = "2016-04-01";
    backwards["trades"][1]["end"] = "2010-01-01";
    ExpectImportRefused("ends before it starts", json({{"clients", json::array({backwards})}}).dump(),
                        "$.clients[0].trades[1].end: the trade cannot cease before it started");
    json ceased = TwoTradeCompany();
    ceased["trades"][1]["end"] = "2020-12-31";
    ceased["periods"][0]["trade_allocations"] = Shares(60, 40);
    ExpectImportRefused("ceased", json({{"clients", json::array({ceased})}}).dump(),
                        "$.clients[0].periods[0].trade_allocations[1].trade: names a trade not carried on in the "
                        "period");
    json uitf40 = TwoTradeCompany();
    uitf40["uitf40_adjustment"] = 60000;
    uitf40["uitf40_trade_allocations"] = json::parse(R"([{"ctap_end": "2024-03-31", "trade": 1, "amount": 100},
                                                         {"ctap_end": "2023-12-31", "trade": 2, "amount": 100}])");
    ExpectImportRefused("UITF40 of no CTAP", json({{"clients", json::array({uitf40})}}).dump(),
                        "$.clients[0].uitf40_trade_allocations[1].ctap_end: ends no CTAP of the client's periods");
}

}  // namespace

namespace {


// Each trade deducts its own buildings allowances (a year to 31 March 2010, while they were given): industrial
// buildings allowances of 10,000 for trade 1 (140,000 to 130,000) and agricultural buildings allowances of 4,000 for
// trade 2 (60,000 to 56,000); the company's trading profits are their sum, 186,000, in `compute` and in each trade's
// block of the printed computation.
TEST_F(MultipleTradesRunTest, EachTradeDeductsItsOwnBuildingsAllowances) {
    json client = TwoTradeCompany();
    for (json& trade : client["trades"]) trade["start"] = "2005-04-01";
    client["periods"][0]["start"] = "2009-04-01";
    client["periods"][0]["end"] = "2010-03-31";
    client["periods"][0]["trade_allocations"] = Shares(70, 30);
    client["periods"][0]["ctaps"] = json::parse(R"([{"trade_buildings_allowances": [
        {"trade": 1, "industrial_allowances": 10000}, {"trade": 2, "agricultural_allowances": 4000}]}])");
    const Result imported = Import(client);
    ASSERT_EQ(imported.code, 0) << imported.err;
    Result run;
    const json ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_DOUBLE_EQ(ctap["sch_d_case1"].get<double>(), 186000.0) << run.out;

    const fs::path out = dir_ / "out";
    const Result printed = Ctax("report " + Q(dir_) + " --client MULTI01 --row 14 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err;
    const std::string text = Squeezed(Slurp(ReportFile(out, "MULTI01-Computation-CTAP1", ".txt")));
    for (const char* phrase : {"TRADE COMPUTATION - Manufacturing", "Adjusted trading profit 130,000",
                               "TRADE COMPUTATION - Consultancy", "Adjusted trading profit 56,000",
                               "Trading profits 186,000", "Net trading profit 186,000"})
        EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
}

// The printed computation of two trades, one with a loss set against total profits: each trade's block adds up to
// its result, the company's trading profits are the profitable trade's, and the profits chargeable are those of
// `compute` (520,000 of total profits less the loss of 200,000).
TEST_F(MultipleTradesRunTest, ThePrintedComputationShowsEachTradeAndAddsUp) {
    ASSERT_EQ(Import(LossMakingTradeCompany(100000, {1, 2, 2, 1, 1})).code, 0);
    Result run;
    const json ctap = Compute(&run);
    ASSERT_EQ(run.code, 0) << run.err;
    ASSERT_DOUBLE_EQ(ctap["pcct"].get<double>(), 320000.0) << run.out;
    const fs::path out = dir_ / "out";
    const Result printed = Ctax("report " + Q(dir_) + " --client MULTI01 --row 14 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err;
    const std::string text = Squeezed(Slurp(ReportFile(out, "MULTI01-Computation-CTAP1", ".txt")));
    // Manufacturing: 510,000 per accounts, depreciation of 10,000 added back, the interest of 20,000 deducted.
    for (const char* phrase :
         {"TRADE COMPUTATION - Manufacturing", "Profit per accounts 510,000", "Depreciation 10,000",
          "Bank interest received 20,000", "Adjusted trading profit 500,000", "TRADE COMPUTATION - Consultancy",
          "Loss per accounts (200,000)", "Adjusted trading loss (200,000)", "Manufacturing 500,000",
          "Consultancy (200,000)", "Trading profits 500,000", "Net trading profit 500,000",
          "Current year trading losses (200,000)", "PROFITS CHARGEABLE TO CORPORATION TAX 320,000"})
        EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
}

}  // namespace

namespace {

// Widgets and Gadgets Ltd: two trades, Widgets (trade 1) with the account 1000 and Gadgets (trade 2) with 1100, and
// bank interest (account 4000, non-trading, through Widgets' accounts) as the company's other profit. Each period is
// {start, end, Widgets' result, Gadgets' result, interest}.
struct WidgetsPeriod {
    const char* start;
    const char* end;
    double widgets, gadgets, interest;
};

json WidgetsAndGadgets(const std::vector<WidgetsPeriod>& periods) {
    json client = json::parse(R"({
      "id": "WIDG01", "name": "Widgets and Gadgets Ltd", "chart": "WGTR", "chart_version": 2,
      "incorporated": "2010-04-01", "trade_began": "2010-04-01",
      "accounts": [{"number": 1000, "description": "Widget sales"}, {"number": 1100, "description": "Gadget sales"},
                   {"number": 4000, "description": "Bank interest received", "group": 310}],
      "trades": [{"id": 1, "name": "Widgets", "start": "2010-04-01"}, {"id": 2, "name": "Gadgets", "start": "2010-04-01"}],
      "periods": []
    })");
    for (const WidgetsPeriod& p : periods) {
        json period = {{"start", p.start}, {"end", p.end}};
        period["totals"] = {{"1000", p.widgets}, {"1100", p.gadgets}, {"4000", p.interest}};
        period["trade_allocations"] = json::parse(R"([{"account": 1000, "trade": 1, "percent": 100},
                                                      {"account": 1100, "trade": 2, "percent": 100},
                                                      {"account": 4000, "trade": 1, "percent": 100}])");
        client["periods"].push_back(period);
    }
    return client;
}

// A company with several trades is shown the pools each trade brings forward, taken as they stand.
constexpr const char* kBringForwardScript =
    "menu 11848\nanswer Yes\nexpect form Pools Brought Forward by Trade\nok\npush Close\nleave\n";

class TradesLossesAcrossPeriodsTest : public MultipleTradesRunTest {
protected:
    json ComputePeriod(const std::string& end) {
        const Result run = Ctax("compute " + Q(dir_) + " --client WIDG01 --period " + end + " --json");
        EXPECT_EQ(run.code, 0) << run.err;
        const json j = json::parse(run.out, nullptr, false);
        if (j.is_discarded() || !j.contains("ctaps") || j["ctaps"].empty()) {
            ADD_FAILURE() << run.out << run.err;
            return json::object();
        }
        return j["ctaps"][0];
    }
    // Edit > Bring Forward into the period ending `end`.
    void BringForward(const std::string& end) {
        const Result run = Ctax("run " + Q(dir_) + " --client WIDG01 --period " + end + " --script " +
                                Q(Write("bf.key", kBringForwardScript)));
        ASSERT_EQ(run.code, 0) << run.err << run.out;
    }
    // The printed computation (row 14) of the period ending `end`, its blanks squeezed.
    std::string Printed(const std::string& end) {
        const fs::path out = dir_ / ("out-" + end);
        const Result run = Ctax("report " + Q(dir_) + " --client WIDG01 --row 14 --period " + end + " --out " + Q(out));
        EXPECT_EQ(run.code, 0) << run.err;
        std::string text;
        if (fs::is_directory(out))
            for (const auto& entry : fs::directory_iterator(out))
                if (entry.path().filename().string().find("Computation") != std::string::npos)
                    text += Slurp(entry.path());
        EXPECT_FALSE(text.empty()) << run.err;
        return Squeezed(text);
    }
    static double Figure(const json& ctap, const char* name) {
        return ctap.contains(name) ? ctap[name].get<double>() : -1.0e9;
    }
};

// Widgets brings forward a loss of 50,000 into the first year and its profit of 30,000 takes 30,000 of it (CTA 2010
// s.45(4)): 20,000 is carried forward. In the second year Widgets' profit of 10,000 takes 10,000 of that, whether
// Edit > Bring Forward carried the 20,000 in or the practice file gave it to Widgets, and Gadgets' 100,000 is taxed
// whole: 100,000 chargeable, 10,000 carried forward. The loss keeps the date it arose: one that arose before
// 1 April 2017 stays apart (s.45) from one that arose after (s.45A).
TEST_F(TradesLossesAcrossPeriodsTest, ATradesLossBroughtForwardIsDeductedFromThatTradesProfitsOnly) {
    struct Case {
        const char* name;
        WidgetsPeriod first, second;
        json broughtForward;  // Widgets' losses brought forward into the first year
        bool arosePre2017;    // the loss arose before 1 April 2017
        double tax;           // of the second year
    };
    const Case cases[] = {
        // 100,000 x 25% less marginal relief 3/200 x (250,000 - 100,000) = 25,000 - 2,250.
        {"recent years, a recent loss", {"2023-04-01", "2024-03-31", 30000, 50000, 0},
         {"2024-04-01", "2025-03-31", 10000, 100000, 0}, json::parse(R"([{"trade": 1, "amount": 50000}])"), false,
         22750},
        {"recent years, an old loss", {"2023-04-01", "2024-03-31", 30000, 50000, 0},
         {"2024-04-01", "2025-03-31", 10000, 100000, 0},
         json::parse(R"([{"trade": 1, "amount": 50000, "pre_2017": 50000}])"), true, 22750},
        // The year to 31 March 2017 carries the loss forward as one of before 1 April 2017; 100,000 x 19%.
        {"old years", {"2016-04-01", "2017-03-31", 30000, 50000, 0}, {"2017-04-01", "2018-03-31", 10000, 100000, 0},
         json::parse(R"([{"trade": 1, "amount": 50000}])"), true, 19000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool keyed : {false, true}) {
            SCOPED_TRACE(keyed ? "brought forward by the practice file" : "brought forward by Edit > Bring Forward");
            json client = WidgetsAndGadgets({c.first, c.second});
            client["periods"][0]["trade_losses_brought_forward"] = c.broughtForward;
            if (keyed)
                client["periods"][1]["trade_losses_brought_forward"] = {
                    {{"trade", 1}, {"amount", 20000}, {"pre_2017", c.arosePre2017 ? 20000 : 0}}};
            ASSERT_EQ(Import(client).code, 0);
            const json first = ComputePeriod(c.first.end);
            EXPECT_NEAR(Figure(first, "pcct"), 50000.0, 0.005);
            EXPECT_NEAR(Figure(first, "trading_losses_used"), 30000.0, 0.005);
            EXPECT_NEAR(Figure(first, "trading_losses_cf"), 20000.0, 0.005);
            EXPECT_NEAR(Figure(first, "trading_losses_cf_pre"), c.arosePre2017 ? 20000.0 : 0.0, 0.005);
            if (!keyed) ASSERT_NO_FATAL_FAILURE(BringForward(c.second.end));
            // Computed twice: the first run's records do not change the second's figures.
            for (int pass = 1; pass <= 2; ++pass) {
                const json second = ComputePeriod(c.second.end);
                EXPECT_NEAR(Figure(second, "sch_d_case1"), 110000.0, 0.005) << "pass " << pass;
                EXPECT_NEAR(Figure(second, "trading_losses_bf"), 20000.0, 0.005) << "pass " << pass;
                EXPECT_NEAR(Figure(second, "trading_losses_used"), 10000.0, 0.005) << "pass " << pass;
                EXPECT_NEAR(Figure(second, "pcct"), 100000.0, 0.005) << "pass " << pass;
                EXPECT_NEAR(Figure(second, "trading_losses_cf"), 10000.0, 0.005) << "pass " << pass;
                EXPECT_NEAR(Figure(second, "trading_losses_cf_pre"), c.arosePre2017 ? 10000.0 : 0.0, 0.005)
                    << "pass " << pass;
                EXPECT_NEAR(Figure(second, "trading_losses_cf_post"), c.arosePre2017 ? 0.0 : 10000.0, 0.005)
                    << "pass " << pass;
                EXPECT_NEAR(Figure(second, "ct_chargeable"), c.tax, 0.005) << "pass " << pass;
            }
            // The memo lists as utilised what the trade's profit took, and the rest carried forward.
            const std::string text = Printed(c.second.end);
            for (const char* phrase : {"Net trading profit 100,000", "Losses brought forward 20,000",
                                       "Utilised against same trade profits (10,000)", "Losses carried forward 10,000"})
                EXPECT_NE(text.find(phrase), std::string::npos) << phrase << "\n" << text;
        }
    }
}

// Gadgets ceases on 31 December 2023 with a loss of 100,000 for the year: 20,000 of it is set against the interest
// of 20,000 (s.37) and the other 80,000 is unrelieved on the cessation, never carried forward (s.45 carries a loss
// forward only against the same trade's later profits). Widgets, carried on, still carries forward what its profit
// of 30,000 leaves of its 50,000 brought forward. After Edit > Bring Forward the next year's Widgets profit of
// 10,000 takes 10,000 of Widgets' 20,000, and nothing of Gadgets' loss is brought forward or said to be utilised.
TEST_F(TradesLossesAcrossPeriodsTest, ACeasedTradesLossIsNotCarriedForward) {
    json client = WidgetsAndGadgets(
        {{"2023-04-01", "2024-03-31", 30000, -100000, 20000}, {"2024-04-01", "2025-03-31", 10000, 0, 0}});
    client["trades"][1]["end"] = "2023-12-31";
    client["periods"][0]["trade_losses_brought_forward"] = json::parse(R"([{"trade": 1, "amount": 50000}])");
    client["periods"][1]["totals"].erase("1100");
    client["periods"][1]["trade_allocations"].erase(1);
    const Result imported = Import(client);
    ASSERT_EQ(imported.code, 0) << imported.err;
    const json first = ComputePeriod("2024-03-31");
    EXPECT_NEAR(Figure(first, "loss_against_total_profits"), 20000.0, 0.005);
    EXPECT_NEAR(Figure(first, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(first, "trading_losses_cf"), 20000.0, 0.005);
    EXPECT_NEAR(Figure(first, "terminal_loss"), 80000.0, 0.005);
    const std::string printed = Printed("2024-03-31");
    EXPECT_NE(printed.find("Losses unavailable to carry forward (80,000)"), std::string::npos) << printed;

    ASSERT_NO_FATAL_FAILURE(BringForward("2025-03-31"));
    const json second = ComputePeriod("2025-03-31");
    EXPECT_NEAR(Figure(second, "trading_losses_bf"), 20000.0, 0.005);
    EXPECT_NEAR(Figure(second, "trading_losses_used"), 10000.0, 0.005);
    EXPECT_NEAR(Figure(second, "pcct"), 0.0, 0.005);
    EXPECT_NEAR(Figure(second, "trading_losses_cf"), 10000.0, 0.005);
    const std::string next = Printed("2025-03-31");
    EXPECT_NE(next.find("Utilised against same trade profits (10,000)"), std::string::npos) << next;
    EXPECT_EQ(next.find("80,000"), std::string::npos) << next;
}

}  // namespace
