#include "outputs/computation_report/capital_allowances/CapitalAllowancesReportDriver.h"

#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "records/client/ClientRecord.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesPieces.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportOutputFile.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "forms/forms.h"
#include "recordstore/kqerror.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/taxi.h"

namespace {

constexpr const char* kSource = "CapitalAllowancesReportDriver.cpp";
constexpr const char* kCompletedNotStored = "Report completed; the net capital allowances were not stored";

}  // namespace

void RunCapitalAllowancesReport(RP_INIT_t* row, ctap_datastruct* result) {
    bool trading = true;
    rp_clearuserquit();
    if (row != nullptr && row->output_file[0] != '\0' &&
        DeleteReportOutputFile(rp_outputfolder(), row->output_file) == ReportFileDeletion::Refused)
        _exgen_error(0, (std::string("The old report file was left in place: ") + row->output_file).c_str(), 0,
                     kSource, __LINE__);
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper != nullptr) wrapper->BeginReport(row);
    // Each page opens with the company, the report's title and the CTAP's dates; each CTAP starts a page of its own.
    rp_throwpage();
    rp_setheader(PrintCapitalAllowancesReportHeader);
    rp_setpage(g_LastReportLastPage > 0 ? g_LastReportLastPage : 1);
    if (row != nullptr && (row->output_flags & kRpOutputShow) != 0) rp_initshow();
    else dsp("Report in progress...");
    const long start = result != nullptr ? result->ctap_start.GetDay() : 0;
    const long end = result != nullptr ? result->ctap_end.GetDay() : 0;
    if (wrapper != nullptr) wrapper->SetReportPeriod(7, g_CTaxCurrency.client_ref, start, end, 1);
    if (result != nullptr && g_CTaxCurrency.account_period != nullptr) {
        const CCTAP* ctap =
            g_CTaxCurrency.account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(result->ctap_no));
        if (ctap != nullptr && !ctap->GetIsTrading()) trading = false;
    }
    double netAllowances = 0.0, balancingCharges = 0.0;
    const bool disagree = PrintCapitalAllowancesReport(&netAllowances, &balancingCharges);
    if (disagree && trading) {
        if (wrapper != nullptr) wrapper->SetReportPeriod(8, g_CTaxCurrency.client_ref, start, end, 1);
        rp_bufferon(-1, 0);
        PrintWarningsHeading();
        PrintCapitalAllowancesAdditionsCheck();
        rp_bufferoff(0);
    }
    rp_throwpage();
    rp_setheader(nullptr);
    const bool stopped = rp_userquit() != 0;
    rp_clearuserquit();
    if (wrapper != nullptr) wrapper->EndReport();
    if (stopped) dsp("Report aborted");
    else if (!NetAllowancesStoredByLastReport()) dsp(kCompletedNotStored);
    else dsp("Report completed");
}
