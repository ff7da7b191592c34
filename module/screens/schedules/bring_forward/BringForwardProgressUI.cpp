// The bring-forward run's progress window: its print operation prints the Bring Forward Data Report of the run.
#include "records/client/ClientReady.h"
#include "computation/ComputationCurrency.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "records/schedules/bring_forward/BringForward.h"

namespace {
constexpr int kBringForwardReportRow = 13;
}

void CProgressDialogCtax::PrintBringForwardReport() {
    if (EnsureClientReady() && EnsureComputationCurrentFromMenu())
        static_cast<void>(PrepareReportOutput(kBringForwardReportRow, nullptr));  // the report tells of its own failure
}
