// The make-up of a merged general pool in the capital allowances report: the general pool's own value brought
// forward and the motor pool's value transferred into it, printed in the report of the period of the merge.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "outputs/computation_report/capital_allowances/CapitalAllowancesReport.h"
#include "outputs/capital_allowances/MergedPoolsDataAccess.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "forms/forms.h"
#include "helpers/kqhelpers.h"
#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/PeriodPools.h"

namespace {

constexpr const char* kSource = "MergedPoolsDetails.cpp";
constexpr const char* kPoundSign = "\u00a3";

// Column 1000 takes the label and column 1001 the amount in the prints below.
constexpr RP_COLUMN_ROW kMergedRows[] = {
    {1000, 40, 1, 10, 10, 1, 4, 0}, {1001, 11, 1, 10, 10, 2, 4, 0}, {1002, 2, 1, 10, 10, 1, 4, 0}, {}};

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string LongDate(long day) {
    fpw_DATE date{};
    fp_inttodate(day, &date);
    // A month outside 1 to 12 prints as empty text instead of indexing past the table.
    const char* month = date.month >= 1 && date.month <= 12 ? kMonths[date.month - 1] : "";
    char text[64];
    std::snprintf(text, sizeof text, "%d %s %d", static_cast<int>(date.day), month, static_cast<int>(date.year));
    return text;
}

// The client record and its first CTAP result record changed for the time of a merge test, put back after it.
class BlankClientRecord {
public:
    // The record is saved and zeroed as raw bytes, so its pointers come back exactly as they were.
    // While the object lives, ctap_data points at first_, which starts with merge_cut_off at 0, so
    // what a merge test writes there never reaches the client's real CTAP results.
    BlankClientRecord() {
        std::memcpy(static_cast<void*>(&saved_), &g_CTaxCurrency, sizeof saved_);
        std::memset(static_cast<void*>(&g_CTaxCurrency), 0, sizeof g_CTaxCurrency);
        g_CTaxCurrency.ctap_data = &first_;
    }
    ~BlankClientRecord() { std::memcpy(static_cast<void*>(&g_CTaxCurrency), &saved_, sizeof saved_); }
    BlankClientRecord(const BlankClientRecord&) = delete;
    BlankClientRecord& operator=(const BlankClientRecord&) = delete;
    ctap_datastruct& first() { return first_; }

private:
    G_CURRENCY saved_{};
    ctap_datastruct first_{};
};

}  // namespace

std::string ConvertMoneyWithPence(double amount, bool poundSign) {
    const double rounded = kqround(amount, 2, 2);
    // The test is on the rounded amount, so a fraction of a penny that rounds away also reads as
    // NIL.
    if (rounded == 0.0) return std::string(kPoundSign) + "NIL";
    // Sized to the amount: a huge amount is printed whole, never cut or written past its buffer.
    std::string plain(static_cast<std::size_t>(std::snprintf(nullptr, 0, "%0.2f", rounded)) + 1, '\0');
    std::snprintf(plain.data(), plain.size(), "%0.2f", rounded);
    // The extra character was room for the terminator that snprintf writes; it must go, or it
    // would end up inside the returned string.
    plain.pop_back();
    const std::size_t start = plain[0] == '-' ? 1 : 0;
    const std::size_t point = plain.find('.');
    const std::size_t wholeEnd = point == std::string::npos ? plain.size() : point;
    std::string grouped = plain.substr(0, start);
    for (std::size_t at = start; at < wholeEnd; ++at) {
        // The first digit is left out of the test so that a whole part of three or six digits does
        // not begin with a comma.
        if (at > start && (wholeEnd - at) % 3 == 0) grouped += ',';
        grouped += plain[at];
    }
    grouped += plain.substr(wholeEnd);
    return poundSign ? kPoundSign + grouped : grouped;
}

// Prints only when both pool records exist, at least one is marked merged and the two values
// brought forward do not add up to zero. Every early return comes before rp_bufferon, so buffering
// is always paired with the rp_bufferoff at the end; a new return further down would have to keep
// that pairing.
void MergedPoolsDetails() {
    const ctap_datastruct& result = g_CurrentCTAPData;
    if (result.motor_pool == nullptr || result.general_pool == nullptr) return;
    const ap_data& motor = *result.motor_pool;
    const ap_data& general = *result.general_pool;
    const std::string asAt = LongDate(g_CTaxCurrency.period_start.GetDay());
    if (motor.mergeassets == 0 && general.mergeassets == 0) return;
    const std::string generalLabel = "General pool as at " + asAt;
    const std::string motorLabel = "Motor pool transfer as at " + asAt;
    if (general.wdv_bf + motor.wdv_bf == 0.0) return;

    const std::uint16_t merged = rp_columnset(0, kMergedRows, 0, 0, 2);
    rp_bufferon(-1, 0);
    rp_selectset(merged);
    rp_print("\n");
    rp_print("%aGENERAL POOL%a\n", 2, 0);
    rp_print("The WDV brought forward on the general pool consists of:\n\n");
    CTaxLog::Write("MATRACE file %s, line %i, MergedPoolsDetails() before the general pool\n", kSource, __LINE__);
    rp_print("@%s@%s\n", 1000, generalLabel.c_str(), 1001, ConvertMoneyWithPence(general.wdv_bf, true).c_str());
    CTaxLog::Write("MATRACE file %s, line %i, MergedPoolsDetails() after the general pool\n", kSource, __LINE__);
    rp_print("@%s@%s\n", 1000, motorLabel.c_str(), 1001, ConvertMoneyWithPence(motor.wdv_bf, true).c_str());
    rp_gotocolumn(1001);
    rp_printIBM(1, -1, 1);
    rp_print("\n");
    rp_print("@%s\n", 1001, ConvertMoneyWithPence(general.wdv_bf + motor.wdv_bf, true).c_str());
    rp_gotocolumn(1001);
    rp_printIBM(2, -1, 1);
    rp_print("\n");
    rp_bufferoff(0);
    CTaxLog::Write("MATRACE file %s, line %i, MergedPoolsDetails() end of function\n", kSource, __LINE__);
}

// Answers whether the date is on or after the cut-off and, as a side effect, sets merge_cut_off in
// the client's first CTAP record. When there is a previous period, its end decides the flag: with
// a cut-off of day 1000 and a date of 1200, a previous end of 900 gives 1 and one of 1100 gives 0.
// So 1 marks the first period to reach the cut-off.
bool ReportCheckIfMergeAssets(long date) {
    G_CURRENCY& client = g_CTaxCurrency;
    ctap_datastruct* first = client.ctap_data;
    if (first == nullptr) return false;
    const long cutOff = CDatesDEvu::MAPoolsCutOffDate;
    const long start = CDatesDataAccess::GetPeriodStart(client.client_ref, client.period_end.GetDay());
    const bool answer = date >= cutOff;
    if (answer) {
        if (start >= cutOff && date <= cutOff) first->merge_cut_off = 1;
    } else {
        first->merge_cut_off = 0;
    }
    const std::int32_t previous = AccountPeriodHelper().GetPeriodNumber(&client, 0, false);
    if (previous != -1) {
        const long previousEnd = client.period_no_end.GetDay();
        if (answer) first->merge_cut_off = previousEnd < cutOff ? 1 : 0;
    } else if (start <= cutOff && date >= cutOff) {
        first->merge_cut_off = 1;
    }
    return answer;
}

// Runs the merge test for another period without disturbing the client in use. The test sees a
// zeroed client record holding only the period's end date, the client number and an empty CTAP
// record.
bool IsMergedPoolsPeriod(std::int32_t period, std::uint32_t clientNo) {
    const long end = CDatesDataAccess::GetPeriodEndDate(period);
    BlankClientRecord blank;
    g_CTaxCurrency.period_end.SetDay(static_cast<std::int32_t>(end));
    SetClientNumber(g_CTaxCurrency, clientNo);
    // The flag is written by the check itself, so the check has to stay on the left of the &&.
    // Report codes other than 6 and 7 answer false, which makes the caller choose the period it is
    // looking at.
    if (g_ReportCTAPCode == 6) return CheckIfMergeAssets(end) && blank.first().merge_cut_off == 0;
    if (g_ReportCTAPCode == 7) return ReportCheckIfMergeAssets(end) && blank.first().merge_cut_off == 0;
    return false;
}

// Walks the client's index in date order, keeping the best candidate so far in result, and stops
// at the first period record marked merged. If no mark is found, the last candidate stands; if no
// index record reaches the cut-off date, the answer is 0.
std::uint32_t FindMergedPoolsPeriod(std::uint32_t trade) {
    G_CURRENCY& client = g_CTaxCurrency;
    // The loop moves the shared client's period_end from period to period. Both ways out of the
    // loop lead to the restore at the end, so nothing inside it may return directly.
    const fpw_DATE_VALUE savedEnd = client.period_end;
    const std::uint32_t clientNo = client.client_no;
    const int ctaps =
        client.account_period != nullptr ? client.account_period->GetCTAPCollection()->GetNumberOfCTAPs() : 0;
    std::uint32_t result = 0;
    long previousEnd = 0;
    for (const taxdata::periodindex::Record& record : ReadClientPeriodIndex(clientNo)) {
        if (static_cast<long>(record.date) < CDatesDEvu::MAPoolsCutOffDate) continue;
        const std::int32_t previous = AccountPeriodHelper().GetPeriodNumber(&client, record.date, true);
        if (previous != -1) {
            if (const auto index = ReadPeriodIndexRecord(static_cast<std::uint32_t>(previous)); index.has_value())
                previousEnd = static_cast<long>(index->date);
            // A previous period that ended too early for a merge makes this period the candidate.
            // Otherwise the previous period's own record is asked, and if it is marked merged the
            // search is over.
            if (!CheckIfMergeAssets(previousEnd)) {
                result = record.period_no;
            } else if (PeriodRecordHasMergedPools(static_cast<std::uint32_t>(previous), trade)) {
                result = static_cast<std::uint32_t>(previous);
                break;
            }
        } else {
            result = record.period_no;
        }
        // There are three outcomes: no record moves on to the next index entry, a set mark ends
        // the search, and a clear mark leads on to the records of the single CTAPs.
        const std::optional<bool> merged =
            ReadPoolsMergedFlag(record.period_no, taxdata::periodpools::kPeriodRecordCode, trade);
        if (!merged.has_value()) continue;
        if (*merged) {
            if (!IsMergedPoolsPeriod(previous, clientNo)) result = record.period_no;
            break;
        }
        client.period_end.SetDay(static_cast<std::int32_t>(CDatesDataAccess::GetPeriodEndDate(record.period_no)));
        SetClientNumber(client, clientNo);
        if (ctaps <= 1) continue;
        for (int c = 1; c <= ctaps; ++c) {
            const auto code = static_cast<std::uint16_t>(
                CCTAPEnumerationSupport::CTAPEnumToDvar1204CTAPPoolsValue(static_cast<CTAPNo>(c), false));
            if (!ReadPoolsMergedFlag(record.period_no, code, trade).value_or(false)) continue;
            if (!IsMergedPoolsPeriod(previous, clientNo)) result = record.period_no;
            // Leaves only the loop over the CTAPs; the walk through the index goes on.
            break;
        }
    }
    client.period_end = savedEnd;
    SetClientNumber(client, clientNo);
    return result;
}
