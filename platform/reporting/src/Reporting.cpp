/*
 * Holds the process-wide reporting state and answers small lookups for report output: client file
 * name, tracker id, month name and practice options. The configuration object and the two flags
 * last as long as the process. The options live in KQ.INI: the Save functions write only there, so
 * an already loaded CComputationOptions shows a change after its next Load.
 */
#include "reporting/Reporting.h"

#include <cstring>

#include "bustax/clientindex.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"

namespace {
bool g_configAvailable = true;
bool g_launchedFromPM = false;
}  // namespace

CConfigInfo* GetConfigInfo() {
    static CConfigInfo info;
    // Withholding only hides the object; its settings are kept and are there again once it is made
    // available.
    return g_configAvailable ? &info : nullptr;
}
void SetConfigInfoAvailable(bool available) { g_configAvailable = available; }

bool CConfigInfo::GetCLIEventID(int* event) const {
    // On false the caller's event is left untouched.
    if (event == nullptr || !cli_event_readable_) return false;
    *event = cli_event_;
    return true;
}

bool BTLaunchedFromPM() { return g_launchedFromPM; }
void SetBTLaunchedFromPM(bool launched) { g_launchedFromPM = launched; }

std::uint32_t ReportIDToRPUGConverter::Convert(int reportIndex) {
    // The range is tested while the index is still signed, so -1 gives 0 instead of wrapping to a
    // large id.
    return reportIndex >= 0 && reportIndex <= 18 ? 7100u + static_cast<std::uint32_t>(reportIndex) : 0u;
}

bool GetFileNameFromRef(const PMCO_INT_REF* client, char* out, int size) {
    if (out == nullptr || size <= 0) return false;
    // Emptied before the client is examined, so the later failures leave an empty string.
    out[0] = '\0';
    if (client == nullptr) return false;
    PMCO_INT_REF key;
    std::memcpy(&key, client, sizeof key);
    if (key.client_no == 0) return false;
    const std::string id = clientindex::VisibleIdOf(key.client_no);
    if (id.empty()) return false;
    strncpy2(out, id.c_str(), size);
    return true;
}

void ClearFilePaths(FilePaths* paths) {
    if (paths != nullptr) std::memset(paths, 0, sizeof *paths);
}

bool CComputationOptions::Load() {
    // Only the exact text 1 switches an option on; any other value reads as off.
    date_time_stamp_ = kq::IniGetString("REPORTS", "DATETIMESTAMP", "0") == "1";
    suppress_payment_due_date_ = kq::IniGetString("REPORTS", "SUPPRESSPAYMENTDUEDATE", "0") == "1";
    suppress_agent_details_ = kq::IniGetString("REPORTS", "SUPPRESSAGENTDETAILS", "0") == "1";
    return true;
}

bool CComputationOptions::SaveSuppressAgentDetails(bool on) {
    return kq::IniSetString("REPORTS", "SUPPRESSAGENTDETAILS", on ? "1" : "0");
}

bool CComputationOptions::SaveSuppressPaymentDueDate(bool on) {
    return kq::IniSetString("REPORTS", "SUPPRESSPAYMENTDUEDATE", on ? "1" : "0");
}

bool CComputationOptions::SaveDateTimeStamp(bool on) { return kq::IniSetString("REPORTS", "DATETIMESTAMP", on ? "1" : "0"); }

const char* GetMonthName(int month) {
    static const char* const kNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? kNames[month - 1] : "";
}
