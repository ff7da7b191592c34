// Preparing a report's output and running its entry.
#include "outputs/computation_report/output/ReportOutput.h"

#include "suite/hostservices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "apperiods/AccountPeriodCollection.h"
#include "bustax/paths.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/InstalmentFinding.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "reporting/WrapReporting.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/computation_report/printed/BasicComputationRun.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "ReportOutput.cpp";

// The files of a report's default paths without their extension ("ACME-BTC").
std::string DefaultStem(const FilePaths& paths) {
    std::string html = paths.html;
    // Only the last dot is cut at, so a dot within the client's part of the name survives. Empty
    // paths give an empty stem.
    const auto dot = html.rfind('.');
    return dot == std::string::npos ? html : html.substr(0, dot);
}

// What a row's report holds, in its files' names where the row's report group does not tell it from another row's.
const char* ReportFileContent(int index) {
    // Keyed by position in ReportTable, so moving a row there means moving its name here, and its
    // case in CoverOfRow too.
    switch (index) {
    case 0: return "TaggedComputation";
    case 1: return "CapitalAllowances";
    case 2: return "TradingPeriod";
    case 3: return "Postings";
    case 4: return "FixedAssets";
    case 5: return "CT600OldLayout";
    case 6: return "AccountMappings";
    case 7: return "CT41G";
    case 8: return "TaggedComputationCurrent";
    case 9: return "CapitalAssets";
    case 10: return "CT600";
    case 11: return "Additions";
    case 12: return "ShortLifeAdditions";
    case 13: return "BringForward";
    case 14: return "Computation";
    case 15: return "LoansToParticipators";
    case 16: return "TaggedComputationPractice";
    case 17: return "GroupAndConsortium";
    case 18: return "StructuresAndBuildings";
    default: return "Report";
    }
}

// True when another row of the table names its files with the same first three characters of its report group.
bool GroupNameShared(int index) {
    const char* group = ReportTable[index].group;
    if (group == nullptr) return false;
    // Three characters are compared because ReportFileStem puts just those three in a file's name;
    // the two lengths must stay equal, or two rows could write to the same file. A row without a
    // group never counts as sharing.
    for (int other = 0; other < kReportTableRows; ++other)
        if (other != index && ReportTable[other].group != nullptr && std::strncmp(ReportTable[other].group, group, 3) == 0)
            return true;
    return false;
}

// How a row's report covers the CTAPs of the period: the period, one CTAP, one CTAP or all of them, or all of
// them unless the person chose one (the capital allowances report).
enum class CTAPCover { Period, OneCTAP, OneOrAll, AllOrChosen };
// A row not listed here counts as a report of the period, and so gets no CTAP in its file name.
CTAPCover CoverOfRow(int index) {
    switch (index) {
    case 1: return CTAPCover::AllOrChosen;
    case 5:
    case 8:
    case 10: return CTAPCover::OneCTAP;
    case 0:
    case 14:
    case 16: return CTAPCover::OneOrAll;
    default: return CTAPCover::Period;
    }
}

// Reads "FontGroup" of the block's INI section: "n,name" sets the block's font group number and name.
void ReadFontGroup(RP_INIT_t* block) {
    // Each early return leaves the block's font group as it was. "1,Final" is handed over as the
    // default, which gives number 1 and name "Final"; a value without a comma is ignored.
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

// PrepareReportOutput sets this together with g_CurrentReportRow, and NameReportFilesForCTAP and
// PrepareReportHeader rely on the two naming the same row.
int g_CurrentReportIndex = 0;
ReportTableRow* g_CurrentReportRow = nullptr;
FilePaths g_ReportFilePaths{};
ReportDate g_ReportDate{};
std::uint32_t g_ReportStartPage = 1;
bool g_GroupReliefLinesPrinted = false;
ReportTime g_ReportTime{};
std::clock_t g_ReportRunStartClock = 0;
// The stem last proposed for the report's files. NameReportFilesForCTAP compares the chosen file
// with it to tell a proposed name from one the person typed.
std::string g_ReportFileStem;

// For a client file name of ACME, a row whose group starts "CAP" and is shared with no other row
// gives "ACME-CAP". A row that shares its group is told apart by its content instead, as in
// "ACME-Computation-CTAP2". An unknown row, or one without a group, gives "ACME" alone.
std::string ReportFileStem(const char* fileName, int index, int ctap) {
    const std::string client = fileName != nullptr ? fileName : "";
    if (index < 0 || index >= kReportTableRows || ReportTable[index].group == nullptr) return client;
    if (!GroupNameShared(index)) {
        // A report of every CTAP keeps the table's name; one of a CTAP the person chose names it too.
        const std::string stem = client + "-" + std::string(ReportTable[index].group).substr(0, 3);
        return CoverOfRow(index) == CTAPCover::AllOrChosen && ctap >= 1 && ctap <= 4
                   ? stem + "-CTAP" + std::to_string(ctap)
                   : stem;
    }
    const std::string stem = client + "-" + ReportFileContent(index);
    if (CoverOfRow(index) == CTAPCover::Period) return stem;
    if (ctap >= 1 && ctap <= 4) return stem + "-CTAP" + std::to_string(ctap);
    // Reached when the number is not 1 to 4. Only a report that can cover one CTAP or all of them
    // says "AllCTAPs"; the others keep the plain stem.
    return CoverOfRow(index) == CTAPCover::OneOrAll ? stem + "-AllCTAPs" : stem;
}

// A client with a single period gets no suffix, since nothing needs telling apart. With more, a
// period ending on 31 March 2023 gives "-2023-03-31", so each period's reports keep files of their
// own.
std::string ReportPeriodSuffix(const PMCO_INT_REF& client, long periodEnd) {
    if (client.client_no == 0 || periodEnd <= 0) return {};
    if (GetClientAccountPeriods(client).Size() <= 1) return {};
    int day = 0, month = 0, year = 0;
    int_to_date(periodEnd, &day, &month, &year);
    char text[16];
    std::snprintf(text, sizeof text, "-%04d-%02d-%02d", year, month, day);
    return text;
}

std::string LoadedPeriodSuffix() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr) return {};
    return ReportPeriodSuffix(PMCO_INT_REF{kClientKindCompany, g_CTaxCurrency.client_no}, period->GetEndDate());
}

// The globals read here must be set before PrepareReportOutput is called, because
// SelectReportOutput names the files from this answer. PrintReportForChosenCTAP and
// PrintReportGroupingCTAPs set them just for the length of their call.
int ReportCTAPOfRow(int index) {
    const CTAPCover cover = index >= 0 && index < kReportTableRows ? CoverOfRow(index) : CTAPCover::Period;
    if (cover == CTAPCover::Period) return kReportOfPeriod;
    const int current = static_cast<int>(GetCTAPNumberOfCTAPCode(g_ComputeCTAPCode));
    if (cover == CTAPCover::OneCTAP) return current;
    if (cover == CTAPCover::AllOrChosen)
        return g_PrintedComputationCTAP != 0 ? g_PrintedComputationCTAP : kReportOfAllCTAPs;
    // Grouping all CTAPs is tested first and so wins over a chosen CTAP.
    if (g_PrintedComputationGroupAll) return kReportOfAllCTAPs;
    if (g_PrintedComputationCTAP != 0) return g_PrintedComputationCTAP;
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr || period->GetCTAPCollection()->GetNumberOfCTAPs() <= 1) return 1;
    // The printed computation prints every CTAP; the tagged computation asks which, offering the current one.
    return index == 14 ? kReportOfAllCTAPs : current;
}

// Renames the report's files once the CTAP is known, keeping the folder and extension the person
// chose: "reports/ACME-Computation-AllCTAPs.pdf" becomes "reports/ACME-Computation-CTAP2.pdf" for
// CTAP 2. It acts only on the current row's own block, compared by address, so a copy of the block
// is left as it is.
void NameReportFilesForCTAP(RP_INIT_t* block, int ctap) {
    if (block == nullptr || g_CurrentReportRow == nullptr || block != &g_CurrentReportRow->block) return;
    if (block->output_file[0] == '\0' || g_ReportFileStem.empty()) return;
    namespace fs = std::filesystem;
    const fs::path file(block->output_file);
    if (file.stem().string() != g_ReportFileStem) return;  // named by the person
    char fileName[13] = {};
    const PMCO_INT_REF key{kClientKindCompany, g_CTaxCurrency.client_no};
    if (!GetFileNameFromRef(&key, fileName, sizeof fileName)) return;
    const std::string stem = ReportFileStem(fileName, g_CurrentReportIndex, ctap) + LoadedPeriodSuffix();
    const std::string renamed = (file.parent_path() / (stem + file.extension().string())).string();
    // A name that would not fit with its terminator changes nothing, so the block, the stem and
    // the default paths stay in step.
    if (renamed.size() >= sizeof block->output_file) return;
    strncpy2(block->output_file, renamed.c_str(), static_cast<int>(sizeof block->output_file));
    // Kept up to date so that a later call still recognises the file as a proposed name and can
    // rename it again.
    g_ReportFileStem = stem;
    std::snprintf(g_ReportFilePaths.word_processor, sizeof g_ReportFilePaths.word_processor, "%s.doc", stem.c_str());
    std::snprintf(g_ReportFilePaths.pdf, sizeof g_ReportFilePaths.pdf, "%s.pdf", stem.c_str());
    std::snprintf(g_ReportFilePaths.html, sizeof g_ReportFilePaths.html, "%s.html", stem.c_str());
}

// True means the output was chosen and the row's entry, if it has one, was run by
// SetReportingContext. A row without a group also gives false, although its entry has already run
// inside SelectReportOutput; PrintReportForCTAP allows for that.
bool PrepareReportOutput(int index, void* parameters) {
    if (index < 0 || index >= kReportTableRows) {
        _exgen_error(0, ("There is no report " + std::to_string(index) + " in the report table").c_str(), 0, kSource,
                     __LINE__);
        return false;
    }
    // A report that states the company's instalments finds what the workings find, the period before included;
    // worked out here, before the report holds any figure of the client.
    SettleLargeBeforeOfFirstCTAP();
    // Set before SelectReportOutput, which may already run the row's entry.
    g_CurrentReportIndex = index;
    g_CurrentReportRow = &ReportTable[index];
    ClearFilePaths(&g_ReportFilePaths);
    if (!SelectReportOutput(index, g_CurrentReportRow, &g_ReportFilePaths)) return false;
    ReadFontGroup(&g_CurrentReportRow->block);
    // Row 5 goes to its entry without the reporting wrapper's preparation.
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
    // The block belongs to the table and outlives the run, so the last run's tracking values are
    // cleared here; SetReportingContext fills them again only under its own condition.
    block.tracking_report_id = 0;
    block.tracking_client = PMCO_INT_REF{0, 0};
    block.date = 0;
    // Such a row handles its output inside its entry, which gets no block. The false answer keeps
    // PrepareReportOutput from going on to the header and calling the entry a second time.
    if (row->group == nullptr) {
        if (row->entry != nullptr) row->entry(nullptr);
        return false;
    }
    g_ReportStartPage = 1;
    char fileName[13] = {};  // a visible id
    const PMCO_INT_REF key{kClientKindCompany, g_CTaxCurrency.client_no};
    // Emptied before the lookup, so that when no file name is found NameReportFilesForCTAP sees an
    // empty stem and leaves the files alone.
    g_ReportFileStem.clear();
    if (paths != nullptr && GetFileNameFromRef(&key, fileName, sizeof fileName)) {
        // The table's own name, told apart from another row's where two rows' groups would give the same.
        const std::string name = ReportFileStem(fileName, index, ReportCTAPOfRow(index)) + LoadedPeriodSuffix();
        std::snprintf(paths->word_processor, sizeof paths->word_processor, "%s.doc", name.c_str());
        std::snprintf(paths->pdf, sizeof paths->pdf, "%s.pdf", name.c_str());
        std::snprintf(paths->html, sizeof paths->html, "%s.html", name.c_str());
        g_ReportFileStem = name;
    }
    strncpy2(block.title, row->title, static_cast<int>(sizeof block.title));
    // std::clock measures processor time, so the figure leaves out time spent waiting. It counts
    // from g_ReportRunStartClock.
    if (IsSQLTimingActive() && index == 2) {
        char text[128];
        std::snprintf(text, sizeof text, "Time Taken to run pre trading period details : %f\n",
                      static_cast<double>(std::clock() - g_ReportRunStartClock) / CLOCKS_PER_SEC);
        wp_messagebox("Time", text);
    }
    // The person chooses where the report goes; the default files name it.
    const std::string stem = paths != nullptr ? DefaultStem(*paths) : std::string();
    // With no client loaded there is no key to pass, so the plain choice of output is used, with
    // null when there is no default name. In both calls a zero answer ends the run before the
    // row's entry is reached.
    if (key.client_no == 0) return rp_selectoutput(&block, stem.empty() ? nullptr : stem.c_str()) != 0;
    strncpy2(block.output_file, stem.c_str(), static_cast<int>(sizeof block.output_file));
    RP_SESSIONDATA session;
    GetSessionData(&session);
    return rp_selectoutput_withdefaultfilenames("KQ REPORT", &session, &block, 1, 0, 0, &key, 0) != 0;
}

// Besides setting the context, this runs the report: the row's entry is called last, when the
// block already carries its tracking values. Rows other than 5 and 10 leave the configuration's
// context as it stands.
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
    // Copies the raw bytes of client_ref, so that field must stay at least as large as
    // PMCO_INT_REF and be laid out like it.
    std::memcpy(&client, &g_CTaxCurrency.client_ref, sizeof client);
    // The length is bounded by the field, so a name that fills it without a terminator is not read
    // past its end.
    const std::string name(g_CTaxCurrency.name, strnlen(g_CTaxCurrency.name, sizeof g_CTaxCurrency.name));
    return wrapper->PrepareReport(g_CurrentReportIndex, &row->block, row->group, client,
                                  static_cast<long>(g_CTaxCurrency.period_end.GetDay()), name, &g_ReportFilePaths, parameters);
}

void SetBasicReportFlag(bool value) { g_GroupReliefLinesPrinted = value; }

void StartSilentProgress() {}
void StartProgressDisplay() {}
void EndProgressDisplay() {}
