#include "practicefile/ImportPlan.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "base/datafolder.h"
#include "bustax/clientindex.h"
#include "practicefile/ImportIndex.h"

#include "practice/agent.h"
#include "recordstore/btrieve.h"

namespace host::practicefile {

namespace {

// Posting codes are three characters of digits and capital letters: 36 * 36 * 36 of them.
constexpr std::uint32_t kPostingCodeCount = 36 * 36 * 36;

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
    // Clients not in `existing` take numbers after the greatest the folder holds, found by key.
    std::uint32_t greatest = 0;
    if (const int status = GreatestClientNumber(&greatest); status != kBsOk) {
        *error = "the data folder's clients cannot be read (" + std::string(recordstore::StatusText(status)) + ")";
        return false;
    }
    std::uint32_t next = greatest + 1;
    for (const ClientSummary& s : existing) next = std::max(next, s.client_no + 1);
    std::map<std::uint32_t, std::string> idOf;
    for (const ClientSummary& s : existing) idOf[s.client_no] = s.id;
    const auto idOfNumber = [&](std::uint32_t number) {
        const auto it = idOf.find(number);
        return it != idOf.end() ? it->second : clientindex::VisibleIdOf(number);
    };
    // The codes of each chart the import puts clients on, read as the plan needs them.
    std::map<std::string, std::unique_ptr<importindex::ChartCodes>> charts;
    std::map<std::string, std::uint32_t> nextLettered;  // where the search for a lettered code goes on, by chart
    std::map<std::string, bool> digitsTaken;            // every code of three digits is taken, by chart
    for (const ClientSpec& c : practice.clients) {
        auto& codes = charts[c.chart];
        if (codes != nullptr) continue;
        codes = std::make_unique<importindex::ChartCodes>();
        if (const int status = codes->Load(c.chart); status != kBsOk) {
            // The look-up file holds nothing the clients' own records do not: the next import rebuilds it.
            *error = codes->IndexFailed()
                         ? "the import's look-up file " +
                               (std::filesystem::path(kq::GetDataFolder()) / importindex::kFileName).string() +
                               " cannot be read (" + std::string(recordstore::StatusText(status)) +
                               "); it holds only what the clients' own records hold: remove it and import again, "
                               "and the import builds it anew"
                         : "the posting codes of chart " + c.chart + " cannot be read (" +
                               std::string(recordstore::StatusText(status)) + ")";
            return false;
        }
    }
    auto chartCodes = [&](const std::string& chart) -> importindex::ChartCodes& { return *charts.at(chart); };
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
        std::string kept;
        if (!codes.Held(p.number, &kept)) continue;
        if (!p.replaced_id.empty()) p.replaced_code = kept;
        codes.Release(kept, p.number);
    }
    // A chart that would hold more clients than it has posting codes is refused before any code is handed out.
    {
        std::map<std::string, std::size_t> onChart;
        for (const PlannedClient& p : *plan) ++onChart[p.spec->chart];
        for (const auto& [chart, count] : onChart)
            if (count + chartCodes(chart).Count() > kPostingCodeCount) {
                std::set<std::string> taken;
                for (const auto& [other, n] : onChart) taken.insert(other);
                for (const std::string& other : DataFolderCharts()) taken.insert(other);
                *error = ChartFullText(chart, count, chartCodes(chart).Count(), taken);
                return false;
            }
    }
    // Codes given first, then the defaults around them.
    for (PlannedClient& p : *plan) {
        if (p.spec->posting_code.empty()) continue;
        auto& codes = chartCodes(p.spec->chart);
        if (const std::uint32_t holder = codes.Holder(p.spec->posting_code); holder != 0) {
            *error = "client " + p.spec->id + ": posting code " + p.spec->posting_code + " on chart " + p.spec->chart +
                     " is already used by client " + idOfNumber(holder) +
                     "; two clients of one chart cannot share posting files (give another \"posting_code\")";
            return false;
        }
        p.code = p.spec->posting_code;
        codes.Take(p.code, p.number);
    }
    for (PlannedClient& p : *plan) {
        if (!p.code.empty()) continue;
        auto& codes = chartCodes(p.spec->chart);
        if (std::string kept; codes.Held(p.number, &kept) && !kept.empty() && codes.Holder(kept) == 0) p.code = kept;
        // Three digits first, from the client's number; once they are taken, codes with letters in order.
        if (codes.DigitsTaken()) digitsTaken[p.spec->chart] = true;
        for (std::uint32_t k = 0; p.code.empty() && !digitsTaken[p.spec->chart] && k < 1000; ++k) {
            char text[8];
            std::snprintf(text, sizeof text, "%03u", (p.number + k) % 1000);
            if (codes.Holder(text) == 0) p.code = text;
        }
        if (p.code.empty()) digitsTaken[p.spec->chart] = true;  // none is freed while the import is planned
        if (p.code.empty()) p.code = codes.FreeLettered(&nextLettered[p.spec->chart]);
        if (p.code.empty()) {
            *error = "client " + p.spec->id + ": no posting code is free on chart " + p.spec->chart +
                     " (a chart holds at most " + std::to_string(kPostingCodeCount) +
                     " clients: posting codes of three letters and digits)";
            return false;
        }
        codes.Take(p.code, p.number);
    }
    return true;
}

}  // namespace host::practicefile
