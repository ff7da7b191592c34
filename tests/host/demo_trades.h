// The demo practice with trades given to one of its clients, as a practice file's text to import.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ctaxtest {

// Gives every account of each of the client's periods whole to its first trade, and every asset that names no trade
// to that trade, as the computation does with figures it finds unallocated, so that the client opens without the
// warning of figures not allocated.
inline void AllocateWholeToFirstTrade(nlohmann::json& client) {
    const auto trade = client["trades"][0]["id"];
    for (nlohmann::json& period : client["periods"]) {
        if (period.contains("assets"))
            for (nlohmann::json& asset : period["assets"])
                if (!asset.contains("trade")) asset["trade"] = trade;
        if (!period.contains("totals")) continue;
        nlohmann::json shares = nlohmann::json::array();
        for (const auto& [account, total] : period["totals"].items())
            shares.push_back({{"account", std::stoi(account)}, {"trade", trade}, {"percent", 100}});
        period["trade_allocations"] = shares;
    }
}

// `demo` is the practice file's text; `trades` the client's "trades" array as JSON text.
inline std::string DemoPracticeWithTrades(const std::string& demo, const std::string& client,
                                          const std::string& trades) {
    nlohmann::json practice = nlohmann::json::parse(demo);
    for (nlohmann::json& c : practice["clients"])
        if (c["id"] == client) {
            c["trades"] = nlohmann::json::parse(trades);
            if (c["trades"].size() > 1) AllocateWholeToFirstTrade(c);
        }
    return practice.dump();
}

// Widgets and Gadgets Ltd, two trades on a chart of their own, with `periods` (a "periods" array whose totals are of
// account 1000, Widgets' sales, and 1100, Gadgets' sales): each period gives each account whole to its trade.
inline nlohmann::json WidgetsAndGadgets(const nlohmann::json& periods) {
    nlohmann::json client = nlohmann::json::parse(R"({
      "id": "WIDG02", "agent": 1, "name": "Widgets and Gadgets Ltd", "chart": "WGTR", "chart_version": 2,
      "company_number": "12345679", "tax_reference": "4567890124", "business_type": 8002,
      "address": ["1 High Street", "", "Ludlow", "Shropshire", "", "SY8 1AA"],
      "incorporated": "2015-04-01", "trade_began": "2015-04-01",
      "accounts": [{"number": 1000, "description": "Widget sales"}, {"number": 1100, "description": "Gadget sales"}],
      "trades": [{"id": 1, "name": "Widgets", "start": "2015-04-01"}, {"id": 2, "name": "Gadgets", "start": "2015-04-01"}]
    })");
    client["periods"] = periods;
    for (nlohmann::json& period : client["periods"])
        period["trade_allocations"] = nlohmann::json::parse(R"([{"account": 1000, "trade": 1, "percent": 100},
                                                                {"account": 1100, "trade": 2, "percent": 100}])");
    return client;
}

// ACME01's two trades of the enhanced expenditure tests.
inline constexpr const char* kAcmeTwoTrades = R"([{"id":1,"name":"Widgets","start":"2015-04-01"},
                                                  {"id":2,"name":"Repairs","start":"2015-04-01"}])";

}  // namespace ctaxtest
