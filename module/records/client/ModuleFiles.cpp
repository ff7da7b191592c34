#include "records/client/ModuleFiles.h"

#include <cstring>
#include <string>

#include "bustax/paths.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "postings/PostingFile.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/knownlengths.h"
#include "recordstore/recordrules.h"
#include "records/client/ClientReady.h"
#include "suite/toolbar.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/PeriodIndex.h"
#include "taxdata/PeriodPools.h"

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

// Opens a module file with the lengths of the store's known-file table. A file that cannot be opened stays null
// (reported when `report`): its users then answer that it is not open.
void Open(KQ_FCB** fcb, const char* name, int report) {
    (void)recordstore::OpenKnownFile(fcb, GetDBPath(), name, owner, kBtModeNormal, kSource, __LINE__, report);
}

std::string ChartFile(const char* prefix) {
    const TBCTRL* toolbar = GetToolBar();
    return std::string(prefix) + std::string(toolbar->chart_code, strnlen(toolbar->chart_code, 4)) + ".kql";
}

}  // namespace

void OpenModuleFiles() {
    ++g_ModuleFilesOpenCount;
    if (g_ModuleFilesOpenCount > 1) return;  // already open: only the count changes

    Open(&dvar1350_fcb, "dvar1350.kql", 1);
    Open(&dvar1202_fcb, taxdata::periodindex::kFileName, 1);
    Open(&dvar1203_fcb, taxdata::clientdetails::kFileName, 1);
    Open(&dvar1204_fcb, taxdata::periodpools::kFileName, 1);

    // The chart files of the toolbar's chart: a failure only leaves them unavailable for this run.
    const std::string dvca = ChartFile("dvca");
    Open(&dvca_fcb, dvca.c_str(), 0);
    g_ChartAccountsOpen = dvca_fcb != nullptr ? 1 : 0;
    dvca_key = dvca_fcb != nullptr ? dvca_fcb->key : nullptr;
    dvca_rec = dvca_fcb != nullptr ? dvca_fcb->rec : nullptr;
    const std::string dvcs = ChartFile("dvcs");
    Open(&dvcs_fcb, dvcs.c_str(), 0);
    dvcs_open = dvcs_fcb != nullptr ? 1 : 0;
    dvcs_key = dvcs_fcb != nullptr ? dvcs_fcb->key : nullptr;
    dvcs_rec = dvcs_fcb != nullptr ? dvcs_fcb->rec : nullptr;

    Open(&dvar1204_pools_fcb, taxdata::periodpools::kFileName, 1);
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
    dvcs_key = dvcs_rec = nullptr;
    dvcs_open = 0;
    if (g_ChartAccountsOpen) _btclose(&dvca_fcb, kSource, __LINE__, 1);
    dvca_fcb = nullptr;
    dvca_key = dvca_rec = nullptr;
    g_ChartAccountsOpen = 0;
    if (ORBAPostingsDataAccess::GetPostFCB() != nullptr) ORBAPostingsDataAccess::ClosePostFCB();
    // The business-tax posting file stays with its broker, which answers it again for the same client and closes it
    // for another one or at the session's end: forgotten here, it would stay open to the process's end, what was
    // written to it left in its log.
    _btclose(&dvar1204_pools_fcb, kSource, __LINE__, 1);
    _btclose(&dvar1350_fcb, kSource, __LINE__, 1);
}

void LoadReportOptions() {
    std::string single, dbl;
    for (int i = 0; i < 11; ++i) {
        single += g_SingleRuleChar;
        dbl += g_DoubleRuleChar;
    }
    strncpy2(g_SingleRule, single.c_str(), sizeof g_SingleRule);
    strncpy2(g_DoubleRule, dbl.c_str(), sizeof g_DoubleRule);
    g_ReportOptionWord = 0;

    KQ_FCB* fcb = nullptr;
    if (reportoptions::Open(&fcb, kBtModeNormal, "ReportOptions", __LINE__) != kBsOk) return;
    reportoptions::Options options;
    int status = reportoptions::Read(fcb, g_SessionUserNumber, &options);
    if (status == kBsKeyNotFound && g_SessionUserNumber != 0) status = reportoptions::Read(fcb, 0, &options);
    // A record that cannot be read gives no options (reported by the field access): the defaults stand.
    if (status == kBsOk && (options.flags & reportoptions::kUpperCaseHeadings) != 0)
        g_ReportOptionFlag = reportoptions::kUpperCaseHeadings;
    _btclose(&fcb, "ReportOptions", __LINE__, 0);
}

namespace reportoptions {

namespace {

constexpr int kKeyBytes = 6;

void PutKey(char* at, std::uint16_t user) {
    std::memset(at, 0, kKeyBytes);
    std::memcpy(at, &kOptionsRecordType, 4);
    std::memcpy(at + 4, &user, 2);
}

// The options' field table over `options`.
struct Fields {
    explicit Fields(Options& options)
        : rows{{500, 2, kFacNumber, &options.field_500}, {501, 2, kFacNumber, &options.flags},
               {502, 4, kFacNumber, &options.field_502}, {}} {}
    FAC_ROW rows[4];
};

}  // namespace

int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report) {
    return recordstore::OpenKnownFile(fcb, GetDBPath(), kFileName, owner, mode, source, line, report);
}

int Read(KQ_FCB* fcb, std::uint16_t user, Options* out) {
    *out = Options{};
    if (fcb == nullptr) return kBsFileNotOpen;
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey(fcb->key, user);
    const int status = _bt(kBtGetEqual, fcb, 0, "ReportOptions", __LINE__, 0);
    if (status != kBsOk) return status;
    Fields fields(*out);
    return get_fac(fields.rows, fcb, kKeyBytes);
}

int Write(KQ_FCB* fcb, std::uint16_t user, const Options& options) {
    if (fcb == nullptr) return kBsFileNotOpen;
    std::memset(fcb->key, 0, fcb->key_length);
    PutKey(fcb->key, user);
    Options stored = options;
    Fields fields(stored);
    return recordstore::StoreFieldsOrDelete(
        fcb, fields.rows, kKeyBytes, true, [&](char* record) { PutKey(record, user); }, "ReportOptions", __LINE__);
}

}  // namespace reportoptions

void InitialiseModuleState() {
    std::memset(&g_CTaxCurrency, 0, sizeof g_CTaxCurrency);
    acc_block = nullptr;
    // A posting folder too long to name stays empty: the posting files refuse to open rather than open elsewhere.
    if (GetPostingPath(posting_path, sizeof posting_path) != 0) posting_path[0] = '\0';
    kqsess_setwincompat(1);
    OpenModuleFiles();
    LoadReportOptions();
    RefreshClientState(0);
}
