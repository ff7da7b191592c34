/*
 * Notes each reporting call in one shared log, in call order, and passes only the start and end of
 * a run on to the report writer. BeginReportRun must have opened the report for EndReportRun to
 * close it.
 */
#include "reporting/WrapReporting.h"

#include <cstring>

namespace {

WrapReportingLog g_Log;
bool g_Refuse = false;

class WrapReporting : public IWrapReporting {
public:
    bool PrepareReport(int reportIndex, RP_INIT_t*, const char* group, const PMCO_INT_REF& client, long date,
                       const std::string& clientName, FilePaths* paths, void*) override {
        g_Log.calls.push_back("prepare");
        g_Log.prepare_index = reportIndex;
        g_Log.prepare_group = group != nullptr ? group : "";
        std::memcpy(&g_Log.prepare_client, &client, sizeof client);
        g_Log.prepare_date = date;
        g_Log.prepare_client_name = clientName;
        g_Log.prepare_html_path = paths != nullptr ? paths->html : "";
        // A refused call is logged in full too, so its arguments can still be checked.
        return !g_Refuse;
    }
    void BeginReportRun(RP_INIT_t* block) override {
        g_Log.calls.push_back("run");
        // Remembers whether the open worked, since BeginReportRun itself returns nothing; a failed
        // open shows up as false from EndReportRun.
        open_ = rp_openVV(0, block) == 1;
    }
    bool EndReportRun() override {
        g_Log.calls.push_back("endrun");
        if (!open_) return false;
        // Cleared before closing, so a second end answers false without closing again.
        open_ = false;
        return rp_close(0) == 1;
    }
    void BeginReport(RP_INIT_t*) override { g_Log.calls.push_back("begin"); }
    void EndReport() override { g_Log.calls.push_back("end"); }
    void SetReportPeriod(int, const PMCO_INT_REF&, long, long, int) override { g_Log.calls.push_back("period"); }

private:
    bool open_ = false;
};

}  // namespace

IWrapReporting* WrapReportingFactory::GetWrapReporting() {
    static WrapReporting wrapper;
    return &wrapper;
}

void WrapReportingFactory::SetRefusePrepare(bool refuse) { g_Refuse = refuse; }
const WrapReportingLog& WrapReportingFactory::Log() { return g_Log; }
void WrapReportingFactory::ResetLog() {
    g_Log = WrapReportingLog{};
    // The refusal is lifted together with the log, so it does not carry over into the next test.
    g_Refuse = false;
}
