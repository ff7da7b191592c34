// Printing a row of the report table for a loaded client, as the module's face offers it.
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "ctax/report.h"
#include "helpers/kqhelpers.h"
#include "recordstore/kqerror.h"
#include "reporting/Reporting.h"

#include <string>

namespace {

constexpr int kOlderCT600Row = 5;
constexpr int kInternetFilingCT600Row = 10;

// A day as "1 April 2023".
std::string DayText(long day) {
    int d = 0, m = 0, y = 0;
    if (day <= 0 || int_to_date(day, &d, &m, &y) != 0) return "an unknown day";
    return std::to_string(d) + " " + GetMonthName(m) + " " + std::to_string(y);
}

}  // namespace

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
    // The older printed CT600 (row 5) is for periods before 1 April 2015; a later one files the current return,
    // whose printed form is row 10.
    if (row == kOlderCT600Row && !CTAPStartsBeforeLegislationDate(kCodes[ctap - 1])) {
        const std::string text =
            "row 5 (" + std::string(ReportTable[row].title) +
            ") prints only corporation tax accounting periods starting before 1 April 2015; CTAP " + std::to_string(ctap) +
            " starts on " + DayText(GetCTAPStartDate(kCodes[ctap - 1])) + ": row 10 (" +
            ReportTable[kInternetFilingCT600Row].title + ") prints this one";
        _exgen_error(0, text.c_str(), 0, "ReportFace", __LINE__);
        return false;
    }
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
