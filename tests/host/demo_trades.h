// The demo practice with trades given to one of its clients, as a practice file's text to import.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ctaxtest {

// `demo` is the practice file's text; `trades` the client's "trades" array as JSON text.
inline std::string DemoPracticeWithTrades(const std::string& demo, const std::string& client,
                                          const std::string& trades) {
    nlohmann::json practice = nlohmann::json::parse(demo);
    for (nlohmann::json& c : practice["clients"])
        if (c["id"] == client) c["trades"] = nlohmann::json::parse(trades);
    return practice.dump();
}

// ACME01's two trades of the enhanced expenditure tests.
inline constexpr const char* kAcmeTwoTrades = R"([{"id":1,"name":"Widgets","start":"2015-04-01"},
                                                  {"id":2,"name":"Repairs","start":"2015-04-01"}])";

}  // namespace ctaxtest
