#include "reporting/Reporting.h"

#include <cstring>

#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"

namespace {

constexpr const char* kSource = "Reporting.cpp";
constexpr int kClientRecord = 28;
constexpr int kClientKey = 15;

}  // namespace

namespace {
bool g_configAvailable = true;
bool g_launchedFromPM = false;
}  // namespace

CConfigInfo* GetConfigInfo() {
    static CConfigInfo info;
    return g_configAvailable ? &info : nullptr;
}
void SetConfigInfoAvailable(bool available) { g_configAvailable = available; }

bool CConfigInfo::GetCLIEventID(int* event) const {
    if (event == nullptr || !cli_event_readable_) return false;
    *event = cli_event_;
    return true;
}

bool BTLaunchedFromPM() { return g_launchedFromPM; }
void SetBTLaunchedFromPM(bool launched) { g_launchedFromPM = launched; }

std::uint32_t ReportIDToRPUGConverter::Convert(int reportIndex) {
    return reportIndex >= 0 && reportIndex <= 18 ? 7100u + static_cast<std::uint32_t>(reportIndex) : 0u;
}

bool GetFileNameFromRef(const PMCO_INT_REF* client, char* out, int size) {
    if (out == nullptr || size <= 0) return false;
    out[0] = '\0';
    if (client == nullptr) return false;
    PMCO_INT_REF key;
    std::memcpy(&key, client, sizeof key);
    if (key.client_no == 0) return false;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kClientRecord, kClientKey, GetDBPath(), "DVAR1005.KQL", owner, kBtModeReadOnly, kSource,
                __LINE__, 0) != kBsOk)
        return false;
    bool found = false;
    for (int status = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0); status == kBsOk;
         status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        std::uint32_t number = 0;
        std::memcpy(&number, fcb->rec + 12, 4);
        if (number != key.client_no) continue;
        char id[13] = {};
        std::memcpy(id, fcb->rec, 12);
        striptail(id);
        if (id[0] == '\0') break;
        strncpy2(out, id, size);
        found = true;
        break;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

void ClearFilePaths(FilePaths* paths) {
    if (paths != nullptr) std::memset(paths, 0, sizeof *paths);
}

bool CComputationOptions::Load() {
    date_time_stamp_ = kq::IniGetString("REPORTS", "DATETIMESTAMP", "0") == "1";
    suppress_payment_due_date_ = kq::IniGetString("REPORTS", "SUPPRESSPAYMENTDUEDATE", "0") == "1";
    return true;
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
