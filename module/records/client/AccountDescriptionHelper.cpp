/*
 * Looks up the description of a chart account, trying the most specific source first. An open
 * chart structure file is asked for the loaded client's own account; without one, the chart's own
 * file is opened for the call and asked for its default record. When this gives no text, the table
 * dvar0503.kql is asked by chart code. A second pair of methods answers for an account key with
 * the client and chart held in g_CTaxCurrency, so a client has to be loaded before they are used.
 */
#include "records/client/AccountDescriptionHelper.h"

#include <cstring>
#include <string>

#include "bustax/ctaxlog.h"
#include "bustax/paths.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "AccountDescriptionHelper";
constexpr int kChartKeyLength = 16;        // dvcs<chart>.kql: {u32 type, u32 business, u32 account, u32 sub}
constexpr int kDescriptionsRecord = 1051;  // dvar0503.kql
constexpr int kDescriptionsKey = 35;       // chart code (5), u32 1, u32 account, u32 0, zero
constexpr std::uint32_t kDescriptionField = 501;

void PutChartKey(char* key, std::uint32_t business, std::uint32_t account) {
    std::memset(key, 0, kChartKeyLength);
    le::Put<std::uint32_t>(key, 0, kChartAccountRecordType);
    le::Put<std::uint32_t>(key, 4, business);
    le::Put<std::uint32_t>(key, 8, account);
}

// The description of a found chart account record (field 1 of its data area).
std::string ChartRecordDescription(KQ_FCB* fcb) {
    char text[61] = {};
    const FAC_ROW rows[] = {{1, 61, kFacText, text}, {}};
    get_fac(rows, fcb, kChartKeyLength);
    return text;
}

// The client's own account record through the open chart structure file, or the chart's default record through
// the chart file opened for this call.
std::string FromClientChart(std::uint32_t account, const char* chartKey) {
    // An open structure file settles the answer here: a missing account returns empty, and the
    // chart's default record is not tried.
    if (dvcs_open != 0 && dvcs_fcb != nullptr) {
        PutChartKey(dvcs_fcb->key, g_CTaxCurrency.client_no, account);
        if (_bt(kBtGetEqual, dvcs_fcb, 0, kSource, __LINE__, 0) != kBsOk) return {};
        return ChartRecordDescription(dvcs_fcb);
    }
    if (chartKey == nullptr || *chartKey == '\0') return {};
    const std::string name = std::string("dvcs") + chartKey + ".kql";
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, 1040, kChartKeyLength, GetDBPath(), name.c_str(), owner, kBtModeReadOnly, kSource,
                __LINE__, 0) != kBsOk)
        return {};
    // Business 0 selects the chart's default record, where the branch above uses the client's
    // number.
    PutChartKey(fcb->key, 0, account);
    std::string text;
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) text = ChartRecordDescription(fcb);
    _btclose(&fcb, kSource, __LINE__, 0);
    return text;
}

std::string FromChartTable(std::uint32_t account, const char* chartKey) {
    if (chartKey == nullptr) return {};
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, kDescriptionsRecord, kDescriptionsKey, GetDBPath(), "dvar0503.kql", owner,
                kBtModeReadOnly, kSource, __LINE__, 1) != kBsOk)
        return {};
    std::memset(fcb->key, 0, fcb->key_length);
    // Up to four characters go into the cleared key, so a shorter code is padded with zeros and
    // byte 4 stays zero: "AB" gives A, B and three zero bytes.
    std::memcpy(fcb->key, chartKey, strnlen(chartKey, 4));
    le::Put<std::uint32_t>(fcb->key, 5, 1);
    le::Put<std::uint32_t>(fcb->key, 9, account);
    std::string text;
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) {
        char description[61] = {};
        const FAC_ROW rows[] = {{kDescriptionField, 61, kFacText, description}, {}};
        get_fac(rows, fcb, kDescriptionsKey);
        text = description;
    }
    // Reached with or without a record, since the block opened for this call has to be closed on
    // both paths.
    _btclose(&fcb, kSource, __LINE__, 0);
    return text;
}

}  // namespace

char* AccountDescriptionHelper::GetChartAccountDescription(std::int32_t account, char* out, std::size_t width,
                                                           const char* chartKey) {
    if (out == nullptr || width == 0) return out;
    out[0] = '\0';
    // Also keeps negative numbers out of the unsigned cast below, where -1 would become
    // 4294967295.
    if (account < 1) return out;
    const auto number = static_cast<std::uint32_t>(account);
    std::string text = FromClientChart(number, chartKey);
    // A record found with an empty description counts as no answer, so the table is still asked.
    if (text.empty()) text = FromChartTable(number, chartKey);
    strncpy2(out, text.c_str(), static_cast<int>(width));
    return out;
}

bool AccountDescriptionHelper::GetAccountDescription(const BT_ORBA_ACCOUNT* key, char* out) {
    CTaxLog log("get_account_descr");
    return AccountDescriptions::GetAccountDescriptionCTax(g_CTaxCurrency.client_ref, g_CTaxCurrency.version2, key,
                                                          g_CTaxCurrency.chart_code, out);
}

std::string AccountDescriptionHelper::GetAccountDescriptionString(const BT_ORBA_ACCOUNT* key) {
    char text[61] = {};
    if (!GetAccountDescription(key, text)) return {};
    return text;
}
