// Printing a row of the report table for a loaded client, as the module's face offers it.
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "ctax/report.h"

namespace ctax {

int ReportTableRows() { return kReportTableRows; }

const char* ReportTitle(int row) { return row >= 0 && row < kReportTableRows ? ReportTable[row].title : ""; }

bool PrintReport(int row) { return PrintReportForCTAP(row, 1); }

int LoadedPeriodCTAPs() {
    // The chains hold a record per CTAP of the period; the count asks the return records, which have no side effect.
    int count = 0;
    for (std::int32_t code : {6, 7, 13, 14})
        if (GetCT600StructForCTAP(code) != nullptr) ++count;
    return count;
}

bool PrintReportForCTAP(int row, int ctap) {
    static constexpr std::int32_t kCodes[4] = {6, 7, 13, 14};
    if (ctap < 1 || ctap > LoadedPeriodCTAPs()) return false;
    g_ComputeCTAPCode = kCodes[ctap - 1];
    g_CurrentCTAPCode = kCodes[ctap - 1];
    if (PrepareReportOutput(row, nullptr)) return true;
    // A row that names no output files prepares and prints its report inside its entry: what it wrote tells.
    return row >= 0 && row < kReportTableRows && ReportTable[row].group == nullptr;
}

bool PrintReportForChosenCTAP(int row, int ctap) {
    struct Chosen {
        explicit Chosen(int c) { g_PrintedComputationCTAP = c; }
        ~Chosen() { g_PrintedComputationCTAP = 0; }
    } chosen(ctap);
    return PrintReportForCTAP(row, ctap);
}

bool PrintReportGroupingCTAPs(int row) {
    struct Grouped {
        Grouped() { g_PrintedComputationGroupAll = true; }
        ~Grouped() { g_PrintedComputationGroupAll = false; }
    } grouped;
    return PrintReportForCTAP(row, 1);
}

}  // namespace ctax
