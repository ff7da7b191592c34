// Printing a row of the report table for a loaded client, as the module's face offers it.
#include "client/ClientRecord.h"
#include "computation_report/output/ReportOutput.h"
#include "ctax/report.h"

namespace ctax {

int ReportTableRows() { return kReportTableRows; }

const char* ReportTitle(int row) { return row >= 0 && row < kReportTableRows ? ReportTable[row].title : ""; }

bool PrintReport(int row) {
    // The report is of the period's first CTAP.
    g_ComputeCTAPCode = 6;
    g_CurrentCTAPCode = 6;
    return PrepareReportOutput(row, nullptr);
}

}  // namespace ctax
