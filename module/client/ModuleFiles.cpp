/*
 * Opens and closes the module's data files under a nesting count, and prepares the client state
 * and report options at start-up. InitialiseModuleState runs the sequence: clear the client
 * globals, open the files, load the options, then refresh the client. A failed open leaves a null
 * handle instead of stopping the sequence. The chart files are chosen from the toolbar's chart
 * code at the first open only, so a changed chart takes effect here once the count has gone back
 * to 0 and the files are opened again.
 */
#include "client/ModuleFiles.h"

#include <cstring>
#include <string>

#include "bustax/paths.h"
#include "bustaxperiod/SessionGlobals.h"
#include "client/ClientRecord.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "shell/ClientReady.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/PeriodIndex.h"

int g_ModuleFilesOpenCount = 0;
KQ_FCB* dvar1350_fcb = nullptr;
KQ_FCB* dvar1202_fcb = nullptr;
KQ_FCB* dvar1203_fcb = nullptr;
KQ_FCB* dvar1204_fcb = nullptr;
KQ_FCB* dvar1204_pools_fcb = nullptr;
int g_ChartAccountsOpen = 0;
std::uint16_t g_SessionUserNumber = 0;

const char* g_SingleRuleChar = "\u2500";
const char* g_DoubleRuleChar = "\u2550";
char g_SingleRule[64] = {};
char g_DoubleRule[64] = {};
std::uint32_t g_ReportOptionWord = 0;
std::uint32_t g_ReportOptionFlag = 0;

namespace {

constexpr const char* kSource = "FileHandling";

// The result code is dropped, so callers judge success by whether the handle is null.
void Open(KQ_FCB** fcb, int recordLength, int keyLength, const char* name, int report) {
    _btopen(fcb, 0, 0, recordLength, keyLength, GetDBPath(), name, owner, kBtModeNormal, kSource, __LINE__,
            report);
}

// The chart code is read up to 4 characters and need not end in a null: prefix "dvca" with code
// "AB12" gives "dvcaAB12.kql".
std::string ChartFile(const char* prefix) {
    const TBCTRL* toolbar = GetToolBar();
    return std::string(prefix) + std::string(toolbar->chart_code, strnlen(toolbar->chart_code, 4)) + ".kql";
}

}  // namespace

void OpenModuleFiles() {
    // Counted before any open is tried, so a call whose opens fail still needs its matching close.
    ++g_ModuleFilesOpenCount;
    if (g_ModuleFilesOpenCount > 1) return;  // already open: only the count changes

    Open(&dvar1350_fcb, 2018, 18, "dvar1350.kql", 1);
    Open(&dvar1202_fcb, taxdata::periodindex::RecordLength(), taxdata::periodindex::KeyLength(),
         taxdata::periodindex::kFileName, 1);
    // A file that cannot be opened is reported and stays null: its readers then open it for their own use.
    (void)taxdata::clientdetails::Open(&dvar1203_fcb, kBtModeNormal, kSource, __LINE__, 1);
    Open(&dvar1204_fcb, 1010, 10, "dvar1204.kql", 1);

    // The chart files of the toolbar's chart: a failure only leaves them unavailable for this run.
    const std::string dvca = ChartFile("dvca");
    Open(&dvca_fcb, 1036, 12, dvca.c_str(), 0);
    g_ChartAccountsOpen = dvca_fcb != nullptr ? 1 : 0;
    // These point into the control block's own buffers, so they are valid only while the file
    // stays open.
    dvca_key = dvca_fcb != nullptr ? dvca_fcb->key : nullptr;
    dvca_rec = dvca_fcb != nullptr ? dvca_fcb->rec : nullptr;
    const std::string dvcs = ChartFile("dvcs");
    Open(&dvcs_fcb, 1040, 16, dvcs.c_str(), 0);
    dvcs_open = dvcs_fcb != nullptr ? 1 : 0;
    dvcs_key = dvcs_fcb != nullptr ? dvcs_fcb->key : nullptr;
    dvcs_rec = dvcs_fcb != nullptr ? dvcs_fcb->rec : nullptr;

    // A second handle on the same file has its own key and record buffers, so reading pools does
    // not overwrite the period record held in dvar1204_fcb.
    Open(&dvar1204_pools_fcb, 1010, 10, "dvar1204.kql", 1);
    if (dvar1204_pools_fcb != nullptr) {
        std::memset(dvar1204_pools_fcb->key, 0, dvar1204_pools_fcb->key_length);
        std::memset(dvar1204_pools_fcb->rec, 0, dvar1204_pools_fcb->record_length);
    }
}

void CloseModuleFiles() {
    if (g_ModuleFilesOpenCount <= 0) {
        g_ModuleFilesOpenCount = 0;
        return;  // nothing open: an unmatched close changes nothing
    }
    --g_ModuleFilesOpenCount;
    // After two opens, the first close brings the count to 1 and stops here; the second reaches 0
    // and closes everything.
    if (g_ModuleFilesOpenCount >= 1) return;
    // The session's end: what was read once for the loaded client is no longer kept.
    recordstore::ForgetValuesReadOnce();

    if (acc_block != nullptr) _kqbc_free_struct(nullptr, acc_block, kSource, __LINE__);
    acc_block = nullptr;
    _btclose(&dvar1202_fcb, kSource, __LINE__, 1);
    _btclose(&dvar1203_fcb, kSource, __LINE__, 1);
    _btclose(&dvar1204_fcb, kSource, __LINE__, 1);
    if (dvcs_open == 1) _btclose(&dvcs_fcb, kSource, __LINE__, 1);
    dvcs_fcb = nullptr;
    // Cleared with the handle, since the buffers they point to belong to the closed control block.
    dvcs_key = dvcs_rec = nullptr;
    dvcs_open = 0;
    if (g_ChartAccountsOpen) _btclose(&dvca_fcb, kSource, __LINE__, 1);
    dvca_fcb = nullptr;
    dvca_key = dvca_rec = nullptr;
    g_ChartAccountsOpen = 0;
    if (ORBAPostingsDataAccess::GetPostFCB() != nullptr) ORBAPostingsDataAccess::ClosePostFCB();
    btpost_fcb = nullptr;
    _btclose(&dvar1204_pools_fcb, kSource, __LINE__, 1);
    _btclose(&dvar1350_fcb, kSource, __LINE__, 1);
}

void LoadReportOptions() {
    std::string single, dbl;
    // Each rule character takes three bytes in UTF-8, so eleven need 33 plus the terminator, which
    // fits the 64-byte arrays.
    for (int i = 0; i < 11; ++i) {
        single += g_SingleRuleChar;
        dbl += g_DoubleRuleChar;
    }
    strncpy2(g_SingleRule, single.c_str(), sizeof g_SingleRule);
    strncpy2(g_DoubleRule, dbl.c_str(), sizeof g_DoubleRule);
    g_ReportOptionWord = 0;

    KQ_FCB* fcb = nullptr;
    // Uses a handle of its own, so it does not depend on OpenModuleFiles. When the file will not
    // open, the function returns with the rule strings already built.
    if (_btopen(&fcb, 0, 0, 512, 6, GetDBPath(), "dvar3000.kql", owner, kBtModeNormal, "ReportOptions", __LINE__,
                0) != kBsOk)
        return;
    // Builds the 6-byte key: the option type 11 in bytes 0 to 3 and the user number in bytes 4 and
    // 5.
    auto readFor = [&](std::uint16_t user) {
        const std::uint32_t type = 11;
        std::memset(fcb->key, 0, fcb->key_length);
        std::memcpy(fcb->key, &type, 4);
        std::memcpy(fcb->key + 4, &user, 2);
        return _bt(kBtGetEqual, fcb, 0, "ReportOptions", __LINE__, 0) == kBsOk;
    };
    bool found = readFor(g_SessionUserNumber);
    // For user 0 a second read would only repeat the first, so it is skipped.
    if (!found && g_SessionUserNumber != 0) found = readFor(0);
    if (found) {
        std::uint16_t f500 = 0, f501 = 0;
        std::uint32_t f502 = 0;
        const FAC_ROW rows[] = {{500, 2, kFacNumber, &f500}, {501, 2, kFacNumber, &f501},
                                {502, 4, kFacNumber, &f502}, {}};
        get_fac(rows, fcb, 6);
        // Only this bit counts: 0x31 sets the flag, 0x21 does not.
        if ((f501 & 0x10) != 0) g_ReportOptionFlag = 0x10;
    }
    _btclose(&fcb, "ReportOptions", __LINE__, 0);
}

void InitialiseModuleState() {
    std::memset(&g_CTaxCurrency, 0, sizeof g_CTaxCurrency);
    // Dropped without being freed, as is whatever the zeroed client record pointed to, so this
    // belongs at start-up, before a client is loaded.
    acc_block = nullptr;
    // A posting folder too long to name stays empty: the posting files refuse to open rather than open elsewhere.
    if (GetPostingPath(posting_path, sizeof posting_path) != 0) posting_path[0] = '\0';
    kqsess_setwincompat(1);
    OpenModuleFiles();
    LoadReportOptions();
    RefreshClientState(0);
}
