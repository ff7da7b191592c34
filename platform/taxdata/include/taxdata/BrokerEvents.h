// Events that the module raises with the business-object model, and the model's answer whether a client's data
// changed behind the module's back (another module of the suite changed its trades, currency or postings).
//
// The model keeps, per client, a "changed" mark: another module (or the host) sets it with RequestRefresh; the
// refresh question answers it; event 5 (the module reloads the client) clears it. Every event raised is noted, so
// that tests and the host can see what the module told the model.
#pragma once

#include <cstdint>
#include <vector>

#include "sharedtypes/recordkeys.h"

namespace taxdata::bo {

struct RaisedEvent {
    int event = 0;
    PMCO_INT_REF client{};
    std::uint32_t period_id = 0;
};

// Raises an event for a client (4: the client's data changed elsewhere; 5: the module reloads the client).
void RaiseEvent(int event, const PMCO_INT_REF& client, std::uint32_t periodId = 0);
// True when the client was marked changed since the module last reloaded it.
bool IsRefreshRequired(const PMCO_INT_REF& client);
// Marks the client changed.
void RequestRefresh(const PMCO_INT_REF& client);
// The events raised so far, oldest first; ClearEvents forgets them and every mark.
const std::vector<RaisedEvent>& RaisedEvents();
void ClearEvents();

}  // namespace taxdata::bo
