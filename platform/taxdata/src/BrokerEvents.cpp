#include "taxdata/BrokerEvents.h"

#include <set>
#include <utility>

namespace taxdata::bo {
namespace {
std::vector<RaisedEvent>& Events() {
    static std::vector<RaisedEvent> events;
    return events;
}
std::set<std::pair<int, std::uint32_t>>& Changed() {
    static std::set<std::pair<int, std::uint32_t>> changed;
    return changed;
}
std::pair<int, std::uint32_t> Key(const PMCO_INT_REF& client) {
    const int kind = client.kind;
    const std::uint32_t number = client.client_no;
    return {kind, number};
}
}  // namespace

void RaiseEvent(int event, const PMCO_INT_REF& client, std::uint32_t periodId) {
    Events().push_back({event, client, periodId});
    if (event == 5) Changed().erase(Key(client));
}

bool IsRefreshRequired(const PMCO_INT_REF& client) { return Changed().count(Key(client)) != 0; }
void RequestRefresh(const PMCO_INT_REF& client) { Changed().insert(Key(client)); }
const std::vector<RaisedEvent>& RaisedEvents() { return Events(); }
void ClearEvents() {
    Events().clear();
    Changed().clear();
}

}  // namespace taxdata::bo
