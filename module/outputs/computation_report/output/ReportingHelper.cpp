/*
 * Builds the section name from the current session's staff through rp_getusersection.
 */
#include "outputs/computation_report/output/ReportingHelper.h"

#include "suite/hostservices.h"

std::string ReportUserSection() {
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    return rp_getusersection(session.staff);
}
