/*
 * Finds a client's chart, works out its posting code, creates its posting files and adds new
 * posting entries. The code from ap_client_posting_code, together with the chart code, names the
 * files, so ap_new_post_file and ap_new_post_entry_called_from_devu both begin with it and give up
 * when it is empty. Apart from that function, which returns the code itself, the ap_ functions
 * return 1 for success and 0 for failure.
 */
#include "bustaxaccounts/AccountsProduction.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "bustax/paths.h"
#include "bustaxaccounts/ChartDatabase.h"
#include "bustaxaccounts/PostingCodes.h"
#include "postings/BusinessTaxPostingFile.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "taxdata/PeriodIndex.h"

namespace {

constexpr const char* kSource = "AccountsProduction";

// The codes become part of file names, so separators, dots and blanks are refused, and so is an
// empty code.
bool IsLetterOrDigitCode(const std::string& code) {
    return !code.empty() &&
           std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// The posting folder; empty when it cannot be named (a record file is never made in the working folder instead).
std::string PostingFolder() {
    char folder[260];
    if (GetPostingPath(folder, sizeof folder) != 0) return {};
    return folder;
}

// With the error code overload, a failed lookup counts as a missing file instead of throwing.
bool RecordFileExists(const std::string& folder, const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(recordstore::RecordFilePath(folder.c_str(), name.c_str()), ec);
}

// The client's latest accounting period in the period index; 0 when it has none.
std::uint32_t LatestPeriodOf(std::uint32_t clientNo) {
    namespace pi = taxdata::periodindex;
    KQ_FCB* fcb = nullptr;
    if (pi::Open(&fcb, kBtModeReadOnly, kSource, __LINE__) != kBsOk) return 0;
    std::uint32_t latest = 0;
    pi::SetDateKey(fcb, clientNo, 0, 0);
    for (int st = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0); st == kBsOk;
         st = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        const pi::Record r = pi::Decode(fcb->rec);
        if (r.client != clientNo) break;
        // Each accounting period replaces the one before, so the last in key order wins and not
        // the highest number: periods met as 9 and then 4 give 4.
        if (r.kind == pi::kAccountingPeriodKind) latest = r.period_no;
    }
    (void)_btclose(&fcb, kSource, __LINE__, 0);  // a read-only handle has nothing to keep
    return latest;
}

}  // namespace

// Returns 0 when the client has no chart. The buffer chartCode needs room for five bytes, four
// characters and the terminator; null just asks whether there is a chart.
int ap_find_client_chart(std::uint32_t clientNo, int, char* chartCode, int, int, int) {
    char chart[16] = {};
    const int count = CICOREGetClientChart(clientNo, chart, sizeof chart);
    if (count <= 0) return 0;
    if (chartCode != nullptr) {  // a chart code is at most four characters
        const std::size_t length = strnlen(chart, 4);
        std::memcpy(chartCode, chart, length);
        chartCode[length] = '\0';
    }
    return 1;
}

// Gives an empty string for a null or unfit chart code, which callers take as failure. The code
// found is put into capitals, so file names built from it do not vary in case.
std::string ap_client_posting_code(std::uint32_t clientNo, const char* chartCode) {
    if (chartCode == nullptr || !IsLetterOrDigitCode(chartCode)) return {};
    std::string code = postingcodes::Find(chartCode, clientNo);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
    return code;
}

int ap_new_post_file(std::uint32_t clientNo, const char* chartCode, int, std::uint32_t* fileNumber) {
    const std::string code = ap_client_posting_code(clientNo, chartCode);
    if (!IsLetterOrDigitCode(code) || chartCode == nullptr || !IsLetterOrDigitCode(chartCode)) return 0;
    const std::string folder = PostingFolder();
    if (folder.empty()) return 0;
    const std::string ledger = PostingFileName(chartCode, code.c_str());
    // Each file is created only when it is missing, so a repeated call leaves existing postings
    // alone. If the second file fails after the first was made, a later call finds the first and
    // goes on to the second.
    if (!RecordFileExists(folder, ledger) &&
        recordstore::CreateKnownFile(folder.c_str(), ledger.c_str(), owner, false) != kBsOk)
        return 0;
    if (!RecordFileExists(folder, BusinessTaxPostingFileName(chartCode, code.c_str())) &&
        CreateBusinessTaxPostingFile(chartCode, code.c_str(), false) != kBsOk)
        return 0;
    if (fileNumber != nullptr) *fileNumber = clientNo;
    return 1;
}

// A hostValue other than zero is taken as the period; zero means the client's latest accounting
// period. Without either, nothing is written and the result is 0.
int ap_new_post_entry_called_from_devu(std::uint32_t clientNo, const char* chartCode, std::uint32_t* entry, int, int,
                                       std::uint32_t hostValue) {
    const std::string code = ap_client_posting_code(clientNo, chartCode);
    if (code.empty()) return 0;
    const std::uint32_t period = hostValue != 0 ? hostValue : LatestPeriodOf(clientNo);
    if (period == 0) return 0;
    KQ_FCB* fcb = ORBAPostingsDataAccess::OpenPostFCB(code.c_str(), chartCode);
    if (fcb == nullptr) return 0;
    // The new number is one above the highest in the file, so gaps are not filled: entries 1, 2
    // and 5 lead to 6, and a file without entries starts at 1.
    std::uint32_t highest = 0;
    (void)ForEachPostingEntryRecord(fcb, [&](const PostingEntryRecord& e) {
        highest = std::max(highest, e.entry);
        return true;
    });
    PostingEntryRecord record;
    record.entry = highest + 1;
    record.period_id = period;
    std::snprintf(record.description, sizeof record.description, "%s", "Corporation tax");
    if (WritePostingEntryRecord(fcb, record) != kBsOk) return 0;
    if (entry != nullptr) *entry = record.entry;
    return 1;
}
