// The bring-forward run's progress window: its print operation prints the Bring Forward Data Report of the run.
#include "client/ClientReady.h"
#include "computation/ComputationCurrency.h"
#include "computation_report/output/ReportOutput.h"
#include "schedules/bring_forward/BringForward.h"

namespace {
constexpr int kBringForwardReportRow = 13;
}

void CProgressDialogCtax::PrintBringForwardReport() {
    if (EnsureClientReady() && EnsureComputationCurrentFromMenu())
        static_cast<void>(PrepareReportOutput(kBringForwardReportRow, nullptr));  // the report tells of its own failure
}
