/*
 * Prints single lines in a shared column set, and runs a table report so that its output becomes
 * one HTML file. The iXBRL run lets SelectReportOutput fill the row's block, asks the report
 * writer to accept the output, removes the old file and then runs the row's entry. The row belongs
 * to the global ReportTable, so its file name and output flags are changed just for that run and
 * put back after it.
 */
#include "outputs/computation_report/output/ReportShellHelpers.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "base/filemanagement.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "outputs/computation_report/output/ReportOutput.h"
#include "outputs/computation_report/output/ReportOutputFile.h"
#include "practice/addressbook.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "reporting/Reporting.h"
#include "reportwriter/rp.h"

namespace {

constexpr const char* kSource = "ReportShellHelpers.cpp";
constexpr std::uint32_t kUpperCaseOutput = 16;
constexpr RP_COLUMN_ROW kLineRows[] = {{0, 80, 0, 0, 0, 1, 0, 0}, {}};

}  // namespace

std::uint16_t g_ReportLineSet = 0;

void PrintReportLine(const char* text) {
    char buffer[256];
    strncpy2(buffer, text, sizeof buffer);
    if (g_ReportOptionFlag == kUpperCaseOutput)
        for (char* p = buffer; *p != '\0'; ++p)
            if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    // The remembered set may no longer exist, so it is tested at each line; a set made here is
    // kept for the lines that follow.
    if (!rp_setexists(g_ReportLineSet)) g_ReportLineSet = rp_columnset(0, kLineRows, 0, 0, 0);
    rp_selectset(g_ReportLineSet);
    rp_print("%s\n", buffer);
}

bool SelectIXBRLReportOutput(int index, const char* fileName) {
    if (index < 0 || index >= kReportTableRows || fileName == nullptr || *fileName == '\0' ||
        std::strchr(fileName, '/') != nullptr || std::strchr(fileName, '\\') != nullptr ||
        std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0) {
        _exgen_error(0, "The iXBRL output needs a report of the table and a plain file name", 0, kSource, __LINE__);
        return false;
    }
    ReportTableRow* row = &ReportTable[index];
    // A row without a report group ends here too, its entry having already run, so false does not
    // mean that nothing was run.
    if (!SelectReportOutput(index, row, &g_ReportFilePaths)) return false;

    g_CTaxCurrency.report_status = 3;
    PMCO_INT_REF client;
    std::memcpy(&client, &g_CTaxCurrency.client_ref, sizeof client);
    if (rp_selectoutput_withdefaultfilenames_ixbrl(row->title, &client, ReportIDToRPUGConverter::Convert(index)) == 0)
        return false;

    const std::filesystem::path folder = std::filesystem::path(GetTkConf()->data_path) / "Internet";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (folder / fileName).string();
    // Tested before the deletion, so that a path too long for the block leaves the old file alone;
    // >= keeps room for the terminator.
    if (path.size() >= sizeof row->block.output_file) {
        _exgen_error(0, ("The iXBRL file name is too long: " + path).c_str(), 0, kSource, __LINE__);
        return false;
    }
    // Absent is as good as Deleted. An old file left behind would pass the FileExist test below
    // and be copied as if this run had written it.
    if (DeleteReportOutputFile(folder.string(), fileName) == ReportFileDeletion::Refused) return false;

    const std::uint16_t savedFlags = row->block.output_flags;
    char savedFile[sizeof row->block.output_file];
    std::memcpy(savedFile, row->block.output_file, sizeof savedFile);
    // The iXBRL document is the one file written there: a PDF or text chosen as well would be written over it.
    row->block.output_flags =
        static_cast<std::uint16_t>((savedFlags & ~(kRpOutputKinds | kRpOutputShow)) | kRpOutputHtml);
    strncpy2(row->block.output_file, path.c_str(), static_cast<int>(sizeof row->block.output_file));
    // The entry runs inside this call, so the changed block must be in place before it and
    // restored only after it.
    SetReportingContext(index, row);
    std::memcpy(row->block.output_file, savedFile, sizeof savedFile);
    row->block.output_flags = savedFlags;

    if ((savedFlags & kRpOutputHtml) != 0 && savedFile[0] != '\0' && CFileManagement::FileExist(path.c_str())) {
        const std::filesystem::path chosen(savedFile);
        if (chosen.has_parent_path()) std::filesystem::create_directories(chosen.parent_path(), ec);
        // A failed copy is reported but the result stays true, since the document in the Internet
        // folder exists.
        if (!CFileManagement::ForceCopyFile(path.c_str(), savedFile))
            _exgen_error(0, (std::string("The iXBRL file could not be copied to ") + savedFile).c_str(), 0, kSource,
                         __LINE__);
    }
    return true;
}
