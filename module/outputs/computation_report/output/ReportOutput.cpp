// Preparing a report's output and running its entry.
#include "outputs/computation_report/output/ReportOutput.h"

#include "suite/hostservices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bustax/paths.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "reporting/WrapReporting.h"
#include "outputs/computation_report/TodayDate.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "ReportOutput.cpp";

// The files of a report's default paths without their extension ("ACME-BTC").
std::string DefaultStem(const FilePaths& paths) {
    std::string html = paths.html;
    const auto dot = html.rfind('.');
    return dot == std::string::npos ? html : html.substr(0, dot);
}

// Reads "FontGroup" of the block's INI section: "n,name" sets the block's font group number and name.
void ReadFontGroup(RP_INIT_t* block) {
    char path[261];
    if (kqcomini_path(path, sizeof path) != 0) return;
    KQ_INI* ini = kq_iniopen(path);
    if (ini == nullptr) return;
    char value[40] = {};
    kq_iniread(ini, block->ini_section, "FontGroup", "1,Final", value, sizeof value);
    kq_iniclose(ini);
    const char* comma = std::strchr(value, ',');
    if (comma == nullptr) return;
    block->font_group = static_cast<std::uint16_t>(std::atoi(std::string(static_cast<const char*>(value), comma).c_str()));
    strncpy2(block->font_group_name, comma + 1, static_cast<int>(sizeof block->font_group_name));
}

}  // namespace

int g_CurrentReportIndex = 0;
ReportTableRow* g_CurrentReportRow = nullptr;
FilePaths g_ReportFilePaths{};
ReportDate g_ReportDate{};
std::uint32_t g_ReportStartPage = 1;
bool g_GroupReliefLinesPrinted = false;
ReportTime g_ReportTime{};
std::clock_t g_ReportRunStartClock = 0;

bool PrepareReportOutput(int index, void* parameters) {
    if (index < 0 || index >= kReportTableRows) {
        _exgen_error(0, ("There is no report " + std::to_string(index) + " in the report table").c_str(), 0, kSource,
                     __LINE__);
        return false;
    }
    g_CurrentReportIndex = index;
    g_CurrentReportRow = &ReportTable[index];
    ClearFilePaths(&g_ReportFilePaths);
    if (!SelectReportOutput(index, g_CurrentReportRow, &g_ReportFilePaths)) return false;
    ReadFontGroup(&g_CurrentReportRow->block);
    const bool result = index == 5 ? true : PrepareReportHeader(parameters);
    if (result) SetReportingContext(index, g_CurrentReportRow);
    return result;
}

bool SelectReportOutput(int index, ReportTableRow* row, FilePaths* paths) {
    if (row == nullptr) return false;
    int day = 0, month = 0, year = 0;
    int_to_date(g_TodayDateForReports, &day, &month, &year);
    g_ReportDate = ReportDate{static_cast<std::uint32_t>(year), static_cast<std::uint8_t>(day),
                              static_cast<std::uint8_t>(month)};
    RP_INIT_t& block = row->block;
    block.tracking_report_id = 0;
    block.tracking_client = PMCO_INT_REF{0, 0};
    block.date = 0;
    if (row->group == nullptr) {
        if (row->entry != nullptr) row->entry(nullptr);
        return false;
    }
    g_ReportStartPage = 1;
    char fileName[13] = {};  // a visible id
    const PMCO_INT_REF key{kClientKindCompany, g_CTaxCurrency.client_no};
    if (paths != nullptr && GetFileNameFromRef(&key, fileName, sizeof fileName)) {
        std::snprintf(paths->word_processor, sizeof paths->word_processor, "%s-%3.3s.doc", fileName, row->group);
        std::snprintf(paths->pdf, sizeof paths->pdf, "%s-%3.3s.pdf", fileName, row->group);
        std::snprintf(paths->html, sizeof paths->html, "%s-%3.3s.html", fileName, row->group);
    }
    strncpy2(block.title, row->title, static_cast<int>(sizeof block.title));
    if (IsSQLTimingActive() && index == 2) {
        char text[128];
        std::snprintf(text, sizeof text, "Time Taken to run pre trading period details : %f\n",
                      static_cast<double>(std::clock() - g_ReportRunStartClock) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    // The person chooses where the report goes; the default files name it.
    const std::string stem = paths != nullptr ? DefaultStem(*paths) : std::string();
    if (key.client_no == 0) return rp_selectoutput(&block, stem.empty() ? nullptr : stem.c_str()) != 0;
    strncpy2(block.output_file, stem.c_str(), static_cast<int>(sizeof block.output_file));
    RP_SESSIONDATA session;
    GetSessionData(&session);
    return rp_selectoutput_withdefaultfilenames("KQ REPORT", &session, &block, 1, 0, 0, &key, 0) != 0;
}

void SetReportingContext(int index, ReportTableRow* row) {
    if (row == nullptr) return;
    if (CConfigInfo* config = GetConfigInfo()) {
        if (index == 10) config->SetReportingContext(3);
        else if (index == 5) config->SetReportingContext(1);
    }
    if (g_CTaxCurrency.report_status == 3) {
        row->block.tracking_client = PMCO_INT_REF{kClientKindCompany, g_CTaxCurrency.client_no};
        row->block.tracking_report_id = ReportIDToRPUGConverter::Convert(index);
        if (index == 14) row->block.tracking_flag = 1;
    }
    if (row->entry != nullptr) row->entry(&row->block);
}

bool PrepareReportHeader(void* parameters) {
    ReportTableRow* row = g_CurrentReportRow;
    if (row == nullptr) return false;
    IWrapReporting* wrapper = WrapReportingFactory::GetWrapReporting();
    if (wrapper == nullptr) return false;
    PMCO_INT_REF client;
    std::memcpy(&client, &g_CTaxCurrency.client_ref, sizeof client);
    const std::string name(g_CTaxCurrency.name, strnlen(g_CTaxCurrency.name, sizeof g_CTaxCurrency.name));
    return wrapper->PrepareReport(g_CurrentReportIndex, &row->block, row->group, client,
                                  static_cast<long>(g_CTaxCurrency.period_end.GetDay()), name, &g_ReportFilePaths, parameters);
}

void SetBasicReportFlag(bool value) { g_GroupReliefLinesPrinted = value; }

void StartSilentProgress() {}
void StartProgressDisplay() {}
void EndProgressDisplay() {}
