// A company with two trades through the host: the practice file's trades, the shares of its accounts among them
// and a trade's losses brought forward; `ctax compute` trade by trade; the warning while figures are not shared
// out; the trade list and the allocation keyed through their forms.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "../ctax_runner.h"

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
    }
    // 30,000 brought forward: trade 2 takes it all against its 60,000, leaving 170,000 of profits.
    client["periods"][0]["trade_losses_brought_forward"] = json::parse(R"([{"trade": 2, "amount": 30000}])");
    ASSERT_EQ(Import(client).code, 0);
    for (int pass = 1; pass <= 2; ++pass) {
        Result run;
        const json ctap = Compute(&run);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_DOUBLE_EQ(ctap["total_profits"].get<double>(), 170000.0) << "pass " << pass << run.out;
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
