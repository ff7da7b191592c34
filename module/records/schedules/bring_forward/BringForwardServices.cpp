#include "records/schedules/bring_forward/BringForwardServices.h"

#include "records/schedules/bring_forward/BringForwardCorpLoans.h"
#include "records/schedules/bring_forward/ScheduleDVCarryForward.h"

namespace {

BringForwardServices Defaults() {
    BringForwardServices s;
    s.schedule_dv_trades = [](std::int32_t previous) { return BringForwardScheduleDVTrade(previous); };
    s.schedule_dv_overseas = [](std::int32_t previous) { return BringForwardScheduleDVOverseasProperty(previous); };
    s.corp_loans = [](const PMCO_INT_REF& client, std::int32_t previous, std::int32_t current,
                      std::vector<std::string>* cleared) {
        return BringForwardLoansToParticipators(client, previous, current, cleared);
    };
    s.client_is_charity = [] { return false; };
    return s;
}

BringForwardServices g_services = Defaults();

}  // namespace

BringForwardServices& GetBringForwardServices() { return g_services; }
void ResetBringForwardServices() { g_services = Defaults(); }
