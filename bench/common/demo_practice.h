#pragma once
// A practice of any size made from the demo's companies, for the benchmarks.
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bench {

// How many clients a chart takes in a practice made here: a chart holds at most 46,656 (posting codes of three
// letters and digits).
inline constexpr int kClientsPerChart = 40000;

// The demo's companies over and over, `clients` of them, each copy under its own id (P00001, P00002, ...) and with
// the default posting code; the demo's other sections (its agents) go with its companies. The ids in `ids`. Every
// kClientsPerChart clients the copies go on charts of their own (the demo's chart code with its last character
// replaced: ELTD, ELT2, ELT3, ...), so that no chart holds more clients than it has posting codes.
inline nlohmann::json DemoPractice(const nlohmann::json& demo, int clients, std::vector<std::string>* ids) {
    nlohmann::json practice = demo;
    practice["clients"] = nlohmann::json::array();
    for (int i = 0; i < clients; ++i) {
        nlohmann::json c = demo["clients"][std::size_t(i) % demo["clients"].size()];
        char id[16];
        std::snprintf(id, sizeof id, "P%05d", i + 1);
        c["id"] = id;
        c.erase("posting_code");
        if (const int group = i / kClientsPerChart; group > 0) {
            std::string chart = c.value("chart", std::string("ELTD"));
            chart = chart.substr(0, 3) + "23456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(group - 1) % 34];
            c["chart"] = chart;
        }
        ids->push_back(id);
        practice["clients"].push_back(c);
    }
    return practice;
}

}  // namespace bench
