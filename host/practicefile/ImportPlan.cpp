#include "practicefile/ImportPlan.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "practice/agent.h"
#include "recordstore/btrieve.h"

namespace host::practicefile {

namespace {

// Posting codes are three characters of digits and capital letters: 36 * 36 * 36 of them.
constexpr std::uint32_t kPostingCodeCount = 36 * 36 * 36;

// The posting code of position `at` among all three-character codes (digits before letters, "000" to "ZZZ"); empty
// for a code of digits only, which the import hands out first by the client's number.
std::string LetteredPostingCode(std::uint32_t at) {
    const char* const kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code(3, '0');
    bool letter = false;
    for (int i = 2; i >= 0; --i) {
        code[static_cast<std::size_t>(i)] = kDigits[at % 36];
        letter = letter || at % 36 >= 10;
        at /= 36;
    }
    return letter ? code : std::string();
}

// Why a chart cannot take the clients an import puts on it, and how to split them: the clients past the limit go to
// charts of their own, named as a chart code is (up to 4 letters and digits; one not in `taken` is offered).
std::string ChartFullText(const std::string& chart, std::size_t imported, std::size_t kept,
                          const std::set<std::string>& taken) {
    const std::size_t total = imported + kept;
    const std::size_t charts = (total + kPostingCodeCount - 1) / kPostingCodeCount;
    std::string offered;
    for (const char c : std::string("23456789ABCDEFGHIJKLMNOPQRSTUVWXYZ")) {
        const std::string candidate = chart.substr(0, 3) + c;
        if (candidate != chart && !taken.count(candidate)) {
            offered = candidate;
            break;
        }
    }
    std::string text = "chart " + chart + " would hold " + std::to_string(total) + " clients (" +
                       std::to_string(imported) + " of the practice file";
    if (kept > 0) text += " and " + std::to_string(kept) + " the data folder keeps";
    text += "), and a chart holds at most " + std::to_string(kPostingCodeCount) +
            ": a client's posting files are named by its chart and a posting code of three letters and digits. "
            "Split the clients over " + std::to_string(charts) + " charts or more, at most " +
            std::to_string(kPostingCodeCount) + " a chart: give the clients past that another \"chart\" (up to 4 "
            "letters and digits";
    if (!offered.empty()) text += ", such as " + offered;
    return text + "), each with its \"accounts\"; nothing was imported";
}

}  // namespace

bool PlanImport(const Practice& practice, const std::vector<ClientSummary>& existing,
                std::vector<PlannedClient>* plan, std::string* error) {
    std::uint32_t next = 1;
    for (const ClientSummary& s : existing) next = std::max(next, s.client_no + 1);
    std::map<std::uint32_t, std::string> idOf;
    for (const ClientSummary& s : existing) idOf[s.client_no] = s.id;
    // Codes in use on each chart: code -> client number.
    std::map<std::string, std::map<std::string, std::uint32_t>> used;
    std::map<std::string, std::map<std::uint32_t, std::string>> held;
    std::map<std::string, std::uint32_t> nextLettered;  // where the search for a lettered code goes on, by chart
    std::map<std::string, bool> digitsTaken;            // every code of three digits is taken, by chart
    auto chartCodes = [&](const std::string& chart) -> std::map<std::string, std::uint32_t>& {
        if (!used.count(chart)) {
            held[chart] = ChartPostingCodes(chart);
            auto& codes = used[chart];
            for (const auto& [number, code] : held[chart]) codes[code] = number;
        }
        return used[chart];
    };
    // A client's agent is one the file gives or one the data folder keeps.
    std::set<std::uint32_t> agents;
    for (const PmAgentSpec& a : practice.agents) agents.insert(a.agent_id);
    for (size_t i = 0; i < practice.clients.size(); ++i) {
        const std::uint32_t agent = practice.clients[i].agent;
        if (agent == 0 || agents.count(agent) != 0) continue;
        const int found = FindPmAgent(agent);
        if (found == kBsOk) continue;
        const std::string path = practice.file + ": $.clients[" + std::to_string(i) + "].agent: ";
        *error = found == kPmAgentNone
                     ? path + "agent " + std::to_string(agent) + " is neither in agents nor kept in the data folder"
                     : path + "the practice's agents cannot be read (" + recordstore::StatusText(found) + ")";
        return false;
    }
    // The folder's clients by id in upper case (ids are compared ignoring case), so that a practice of many clients
    // into a folder of many is planned in time that grows with the two, not with their product.
    std::map<std::string, const ClientSummary*> byId;
    for (const ClientSummary& s : existing) byId[ClientIdKey(s.id)] = &s;
    for (size_t i = 0; i < practice.clients.size(); ++i) {
        const ClientSpec& c = practice.clients[i];
        PlannedClient p{&c, 0, {}, {}, {}};
        if (const auto found = byId.find(ClientIdKey(c.id)); found != byId.end()) {
            const ClientSummary& s = *found->second;
            p.number = s.client_no;
            p.replaced_id = s.id;
            // A client keeps its chart: its accounts, mappings and posting files belong to the chart it is on.
            if (!s.chart.empty() && s.chart != c.chart) {
                *error = practice.file + ": $.clients[" + std::to_string(i) + "].chart: client " + s.id +
                         " is on chart " + s.chart + " in the data folder and cannot be moved to chart " +
                         c.chart + " by an import (import it on chart " + s.chart + ", or under a new id)";
                return false;
            }
        }
        if (p.number == 0) p.number = next++;
        idOf[p.number] = c.id;
        plan->push_back(p);
    }
    // The import replaces its clients' codes: free them first (a client holds one code on its chart).
    for (PlannedClient& p : *plan) {
        auto& codes = chartCodes(p.spec->chart);
        const auto kept = held[p.spec->chart].find(p.number);
        if (kept == held[p.spec->chart].end()) continue;
        if (!p.replaced_id.empty()) p.replaced_code = kept->second;
        if (const auto it = codes.find(kept->second); it != codes.end() && it->second == p.number) codes.erase(it);
    }
    // A chart that would hold more clients than it has posting codes is refused before any code is handed out.
    {
        std::map<std::string, std::size_t> onChart;
        for (const PlannedClient& p : *plan) ++onChart[p.spec->chart];
        for (const auto& [chart, count] : onChart)
            if (count + chartCodes(chart).size() > kPostingCodeCount) {
                std::set<std::string> taken;
                for (const auto& [other, n] : onChart) taken.insert(other);
                for (const std::string& other : DataFolderCharts()) taken.insert(other);
                *error = ChartFullText(chart, count, chartCodes(chart).size(), taken);
                return false;
            }
    }
    // Codes given first, then the defaults around them.
    for (PlannedClient& p : *plan) {
        if (p.spec->posting_code.empty()) continue;
        auto& codes = chartCodes(p.spec->chart);
        const auto it = codes.find(p.spec->posting_code);
        if (it != codes.end()) {
            *error = "client " + p.spec->id + ": posting code " + p.spec->posting_code + " on chart " + p.spec->chart +
                     " is already used by client " + idOf[it->second] +
                     "; two clients of one chart cannot share posting files (give another \"posting_code\")";
            return false;
        }
        p.code = p.spec->posting_code;
        codes[p.code] = p.number;
    }
    for (PlannedClient& p : *plan) {
        if (!p.code.empty()) continue;
        auto& codes = chartCodes(p.spec->chart);
        const auto kept = held[p.spec->chart].find(p.number);
        if (kept != held[p.spec->chart].end() && !kept->second.empty() && !codes.count(kept->second))
            p.code = kept->second;
        // Three digits first, from the client's number; once they are taken, codes with letters in order.
        for (std::uint32_t k = 0; p.code.empty() && !digitsTaken[p.spec->chart] && k < 1000; ++k) {
            char text[8];
            std::snprintf(text, sizeof text, "%03u", (p.number + k) % 1000);
            if (!codes.count(text)) p.code = text;
        }
        if (p.code.empty()) digitsTaken[p.spec->chart] = true;  // none is freed while the import is planned
        for (std::uint32_t& at = nextLettered[p.spec->chart]; p.code.empty() && at < kPostingCodeCount; ++at) {
            const std::string candidate = LetteredPostingCode(at);
            if (!candidate.empty() && !codes.count(candidate)) p.code = candidate;
        }
        if (p.code.empty()) {
            *error = "client " + p.spec->id + ": no posting code is free on chart " + p.spec->chart +
                     " (a chart holds at most " + std::to_string(kPostingCodeCount) +
                     " clients: posting codes of three letters and digits)";
            return false;
        }
        codes[p.code] = p.number;
    }
    return true;
}

}  // namespace host::practicefile
