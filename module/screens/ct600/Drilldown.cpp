#include "outputs/ct600/Drilldown.h"

#include <charconv>

#include "records/client/ClientRecord.h"
#include "screens/navigation/PageDispatcher.h"
#include "winctl/boxes.h"

namespace {

// The suite's usage tracking is switched off in this installation: nothing is reported.
struct UsageTracking {
    static bool IsEnabled() { return false; }
    static void Drilldown(const std::string&, const std::string&, const std::string&) {}
};

}  // namespace

const std::map<std::string, DrilldownTarget>& DrilldownKeyMap() {
    static const std::map<std::string, DrilldownTarget> map = [] {
        std::map<std::string, DrilldownTarget> m;
        // emplace keeps the first target of a key given twice.
        for (const DrilldownKeyPair& pair : g_DrilldownKeyPairs) m.emplace(pair.key, pair.target);
        return m;
    }();
    return map;
}

std::string DrilldownKeyTable::NormaliseDrilldownKey(const std::string& key) const {
    if (key.size() < 2) return key;
    const char last = key[key.size() - 1];
    if (key[key.size() - 2] == '_' && last >= '1' && last <= '9') return key.substr(0, key.size() - 2);
    return key;
}

void DrilldownKeyTable::LookupDrilldownTarget(DrilldownTarget& out, const DrillDownRequest& request) const {
    const auto& map = DrilldownKeyMap();
    const auto it = map.find(NormaliseDrilldownKey(request.key));
    out = it != map.end() ? it->second : DrilldownTarget{};
}

std::string DrilldownKeyTable::FindDrilldownBoxKey(int sectionId, int field) const {
    for (const auto& [key, target] : DrilldownKeyMap())
        if (target.pageId == sectionId && target.field == field) return key;
    return {};
}

int DrilldownHandler::GetPageCardinality(const DrillDownRequest& request) const {
    // The path must read "Dup", one or more digits, a full stop, then anything but a line break.
    const std::string& path = request.path;
    if (path.rfind("Dup", 0) != 0) return 0;
    std::size_t end = 3;
    while (end < path.size() && path[end] >= '0' && path[end] <= '9') ++end;
    if (end == 3 || end >= path.size() || path[end] != '.') return 0;
    if (path.find_first_of("\r\n", end) != std::string::npos) return 0;
    int copy = 0;
    // A number too large for an int names no copy.
    const auto [stop, error] = std::from_chars(path.data() + 3, path.data() + end, copy, 10);
    if (error != std::errc() || stop != path.data() + end) return 0;
    return copy;
}

void DrilldownHandler::Drilldown(const DrillDownRequest& request, CTAPNo ctap) const {
    if (UsageTracking::IsEnabled()) UsageTracking::Drilldown("CT600", "N/A", request.key);
    DrilldownTarget target;
    DrilldownKeyTable().LookupDrilldownTarget(target, request);
    if (target.pageId == 0) {
        wp_messagebox("CT600 drilldown", "CT600 drilldown box not found.");
        return;
    }
    target.extra = GetPageCardinality(request);
    SectionRunContext context(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap);
    // The page reports its own outcome to the person; the return is shown again whatever it answers.
    static_cast<void>(context.OpenDataEntrySection(target, nullptr, g_CTaxCurrency.period_start, ctap));
}
