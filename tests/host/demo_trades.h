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

// ACME01's two trades of the enhanced expenditure tests.
inline constexpr const char* kAcmeTwoTrades = R"([{"id":1,"name":"Widgets","start":"2015-04-01"},
                                                  {"id":2,"name":"Repairs","start":"2015-04-01"}])";

}  // namespace ctaxtest
