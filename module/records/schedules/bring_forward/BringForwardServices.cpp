#include "records/schedules/bring_forward/BringForwardServices.h"

#include "records/schedules/bring_forward/BringForwardCorpLoans.h"
#include "records/schedules/bring_forward/ScheduleDVCarryForward.h"

namespace {

BringForwardServices Defaults() {
    BringForwardServices s;
    s.buildings_allowance = [](const BuildingsAllowanceClientBlock&) { return 0; };
    s.capital_gains = [](std::uint32_t, long, long, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {};
    s.individual_assets = [](std::int32_t) { return false; };
    s.postings = [](std::int32_t, std::int32_t, int) { return 0; };
    s.schedule_dv_trades = [](std::int32_t previous) { return BringForwardScheduleDVTrade(previous); };
    s.schedule_dv_overseas = [](std::int32_t previous) { return BringForwardScheduleDVOverseasProperty(previous); };
    s.non_corporate_distributions = [](std::int32_t, std::int32_t) { return 0.0; };
    s.corp_loans = [](const PMCO_INT_REF& client, std::int32_t previous, std::int32_t current) {
        return BringForwardLoansToParticipators(client, previous, current);
    };
    s.non_trading_intangibles = [](std::int32_t, std::int32_t, double*) { return false; };
    s.above_the_line = [](std::int32_t, std::int32_t) { return false; };
    s.client_is_charity = [] { return false; };
    return s;
}

BringForwardServices g_services = Defaults();

}  // namespace

BringForwardServices& GetBringForwardServices() { return g_services; }
void ResetBringForwardServices() { g_services = Defaults(); }
