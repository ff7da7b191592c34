/*
 * Keeps each CTAP's distribution figures in a keyed data file and works out the part of its
 * profits charged at the NCD rate. Each write goes through WriteNCDRecord, which changes some
 * fields of a record and leaves the others; each read goes through ReadNCDRecord.
 * CNCDAccountPeriod holds the CTAPs in a map ordered by number: Add supplies profits and years,
 * Compute loads the kept figures and charges them in that order, and the save methods write back
 * what differs. Compute reloads the distributions from the file, so changed ones must be saved
 * before it runs again.
 */
#include "ncd/NCDAccountPeriod.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "NCDAccountPeriod";
constexpr int kRecord = kNCDDataRecordLength;
constexpr int kKey = kNCDDataKeyLength;
constexpr int kDistributions = kKey;
constexpr int kNoDistributionsPaid = kDistributions + 8;
constexpr int kAllDistributionsCorporate = kNoDistributionsPaid + 1;
constexpr int kBroughtForward = kAllDistributionsCorporate + 1;
constexpr int kBroughtForwardStatus = kBroughtForward + 8;
constexpr int kCarriedForward = kBroughtForwardStatus + 1;
// Each offset is built on the one before, so inserting or resizing a field moves those after it
// and existing records would be misread. The fields end at byte 40 of 64.
static_assert(kCarriedForward + 8 <= kRecord);

// Builds the 13-byte key at offsets 0, 1, 5 and 9, matching the four segments declared in
// CreateNCDDataFile. The numbers are copied with memcpy because offsets 1, 5 and 9 are not
// aligned.
void PutKey(char* at, const PMCO_INT_REF& client, std::uint32_t period, int ctap) {
    at[0] = static_cast<char>(client.kind);
    std::memcpy(at + 1, &client.client_no, 4);
    std::memcpy(at + 5, &period, 4);
    const std::uint32_t c = static_cast<std::uint32_t>(ctap);
    std::memcpy(at + 9, &c, 4);
}

KQ_FCB* Open(bool write) { return bustax::OpenDataFile(kNCDDataFile, kRecord, kKey, write, kSource); }

}  // namespace

int CreateNCDDataFile(bool replace) {
    const FileSpec spec = bustax::OneKeyFileSpec(
        kRecord, {{0, 1, KeyType::Unsigned}, {1, 4, KeyType::Unsigned}, {5, 4, KeyType::Unsigned}, {9, 4, KeyType::Unsigned}});
    return bustax::CreateDataFile(kNCDDataFile, spec, replace, kSource);
}

namespace {

// Stores the CTAP's record, `fill` changing the stored one (zeros for a new one) before it is written.
int WriteNCDRecord(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, const std::function<void(char*)>& fill) {
    KQ_FCB* fcb = Open(true);
    // The first write creates the file when it cannot be opened, without replacing one that
    // exists. If the second attempt to open it also fails, the caller gets kBsFileNotFound.
    if (fcb == nullptr && CreateNCDDataFile(false) == kBsOk) fcb = Open(true);
    if (fcb == nullptr) return kBsFileNotFound;
    PutKey(fcb->key, client, periodId, ctap);
    const int status = recordstore::UpdateOrInsert(
        fcb,
        [&](char* record, bool) {
            // A new record starts as zeros, so the key has to be put into the record itself as
            // well as into the search key above.
            PutKey(record, client, periodId, ctap);
            fill(record);
        },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// The CTAP's record into `record`; false when none is kept.
bool ReadNCDRecord(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, char (&record)[kRecord]) {
    // A missing file and a missing record both answer false and leave the caller's buffer
    // untouched, which is why the callers zero it or test the answer.
    KQ_FCB* fcb = Open(false);
    if (fcb == nullptr) return false;
    PutKey(fcb->key, client, periodId, ctap);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    if (found) std::memcpy(record, fcb->rec, kRecord);
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

}  // namespace

int WriteNCDDistributions(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, double distributions) {
    return WriteNCDRecord(client, periodId, ctap,
                          [&](char* record) { std::memcpy(record + kDistributions, &distributions, 8); });
}

double ReadNCDDistributions(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap) {
    char record[kRecord] = {};
    double value = 0.0;
    if (ReadNCDRecord(client, periodId, ctap, record)) std::memcpy(&value, record + kDistributions, 8);
    return value;
}

namespace {

double ReadNCDAmount(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, int offset) {
    char record[kRecord] = {};
    double value = 0.0;
    if (ReadNCDRecord(client, periodId, ctap, record)) std::memcpy(&value, record + offset, 8);
    return value;
}

// Pennies: what the file keeps of a worked-out amount.
double ToPennies(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

double ReadNCDBroughtForward(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap) {
    return ReadNCDAmount(client, periodId, ctap, kBroughtForward);
}

double ReadNCDCarriedForward(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap) {
    return ReadNCDAmount(client, periodId, ctap, kCarriedForward);
}

int WriteNCDCarriedForward(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, double carried) {
    return WriteNCDRecord(client, periodId, ctap,
                          [&](char* record) { std::memcpy(record + kCarriedForward, &carried, 8); });
}

DistributionBroughtForward::DistributionBroughtForward(int ctap, const PMCO_INT_REF& client, std::uint32_t periodId)
    : ctap_(ctap), client_(client), period_id_(periodId) {}

bool DistributionBroughtForward::Save() {
    // An unedited record counts as success without touching the file. Compute uses the stored
    // amount only for the lowest-numbered CTAP of a period.
    if (!IsStatusEdited()) return true;
    const double amount = GetNonCorporate();
    return WriteNCDRecord(client_, period_id_, ctap_, [&](char* record) {
               std::memcpy(record + kBroughtForward, &amount, 8);
               record[kBroughtForwardStatus] = 1;
           }) == kBsOk;
}

// Only the named arguments are kept. The client and period are stored so that LoadFromFile can
// build the key; until it runs, distributions, amounts carried and ticks stay at their defaults.
CNCDCTAPData::CNCDCTAPData(const PMCO_INT_REF& client, int ctapNo, std::uint32_t periodId, int /*secondCTAP*/,
                           double profitsOfCTAP, double secondFigure, long startDate, long endDate, double rateOfCTAP,
                           CORBAAccountCollection*, const char*, const char*, std::uint32_t, bool)
    : ctap(ctapNo), profits(profitsOfCTAP), second(secondFigure), start(startDate), end(endDate), rate(rateOfCTAP),
      client_(client), period_id_(periodId) {}

bool CNCDCTAPData::LoadFromFile() {
    // The zeroed buffer makes a CTAP without a record load as 0 amounts and cleared ticks,
    // replacing whatever the object held before. All-zero bytes read as the double 0.0.
    char record[kRecord] = {};
    const bool found = ReadNCDRecord(client_, period_id_, ctap, record);
    std::memcpy(&distributions, record + kDistributions, 8);
    std::memcpy(&brought_forward, record + kBroughtForward, 8);
    std::memcpy(&carried_forward, record + kCarriedForward, 8);
    SetNoDistributionsPaidInCTAP(record[kNoDistributionsPaid] != 0);
    SetAllDistributionsCorporate(record[kAllDistributionsCorporate] != 0);
    return found;
}

int WriteNCDTicks(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap, bool noDistributionsPaid,
                  bool allDistributionsCorporate) {
    return WriteNCDRecord(client, periodId, ctap, [&](char* record) {
        record[kNoDistributionsPaid] = noDistributionsPaid ? 1 : 0;
        record[kAllDistributionsCorporate] = allDistributionsCorporate ? 1 : 0;
    });
}

NCDTicks ReadNCDTicks(const PMCO_INT_REF& client, std::uint32_t periodId, int ctap) {
    char record[kRecord] = {};
    NCDTicks ticks;
    if (ReadNCDRecord(client, periodId, ctap, record)) {
        ticks.no_distributions_paid = record[kNoDistributionsPaid] != 0;
        ticks.all_distributions_corporate = record[kAllDistributionsCorporate] != 0;
    }
    return ticks;
}

void CNCDCTAPData::MapToCurrencyElement(CT600NonCorporateDistributions* block) const {
    if (block == nullptr) return;
    block->currency_element[0] = distributions;
    block->currency_element[1] = charged;
    block->currency_element[2] = tax;
    block->currency_element[3] = profits;
    block->currency_element[4] = second;
    block->currency_element[5] = years.empty() ? 0.0 : years.front().rate;
    // The flag follows the charged amount alone, so distributions with nothing charged leave it 0
    // although DoesNCDApply answers true for them.
    block->ncd_applies = charged > 0.0 ? 1 : 0;
}

CNCDAccountPeriod::CNCDAccountPeriod(const PMCO_INT_REF& client, std::uint32_t periodId, long start, long end,
                                     CORBAAccountCollection*, const char*, const char*, std::uint32_t postingEntry,
                                     bool)
    : client_(client), period_id_(periodId), start_(start), end_(end), posting_entry_(postingEntry) {}

void CNCDAccountPeriod::Add(int ctap, double profits, double second, const CNCDFinancialYearCollection& years,
                            long start, long end, double rate) {
    // The map entry is made on first use. Adding the same CTAP again replaces its inputs but
    // leaves the earlier results standing until Compute runs.
    CNCDCTAPData& d = ctaps_[ctap];
    d.ctap = ctap;
    d.profits = profits;
    d.second = second;
    d.years = years;
    d.start = start;
    d.end = end;
    d.rate = rate;
}

void CNCDAccountPeriod::Compute() {
    bool first = true;
    double carried = 0.0;  // by the CTAP before
    for (auto& [number, d] : ctaps_) {
        // Add does not set the client and period, and LoadFromFile needs both for its key.
        d.client_ = client_;
        d.period_id_ = period_id_;
        static_cast<void>(d.LoadFromFile());  // a CTAP without a record has nothing kept
        // Only the first CTAP takes its brought-forward amount from the file. Later ones take what
        // was just worked out for the CTAP before, so a stale stored figure cannot enter the
        // chain.
        d.brought_forward = first ? d.brought_forward : carried;
        const double matched = d.distributions + d.brought_forward;
        d.charged = 0.0;
        d.tax = 0.0;
        d.carried_forward = 0.0;
        d.periods_.Clear();
        for (CNCDFinancialYear& y : d.years) {
            y.charged = 0.0;
            // The rules charge the distributed profits only where their underlying rate is below the NCD rate.
            if (y.rate > 0.0 && y.rate > y.underlying_rate) {
                // With 1000 matched, profits of 600, fraction 1 and a rate of 20 over an
                // underlying 10, 600 is charged and the tax is 120. The outer max turns a loss
                // into no charge.
                y.charged = std::max(0.0, std::min(matched * y.fraction, d.profits * y.fraction));
                d.charged += y.charged;
                d.tax += y.charged * y.rate / 100.0;
            }
            // In the same example 400 is carried on. A loss counts as profits of 0, so no more
            // than the matched amount is carried. This test is wider than the one above: a year
            // whose NCD rate does not exceed the underlying rate charges nothing but still carries
            // its shortfall.
            if (y.rate > 0.0) d.carried_forward += std::max(0.0, (matched - std::max(0.0, d.profits)) * y.fraction);
            d.periods_.Add(CNCDFinancialYearData(y.year, y.amount, y.charged, y.rate, y.underlying_rate));
        }
        // Rounding comes before the amount is handed on, so the next CTAP works with the same
        // pennies that SaveCarriedForward stores.
        d.carried_forward = ToPennies(d.carried_forward);
        carried = d.carried_forward;
        first = false;
    }
}

bool CNCDAccountPeriod::SaveCarriedForward(int ctap) const {
    const CNCDCTAPData* d = GetCTAPData(ctap);
    // The double is stored as its own eight bytes, so an unchanged amount compares equal exactly.
    // A CTAP carrying 0 without a record gets none made for it. Compute must have run, since a
    // newly added CTAP still holds 0 and would overwrite the kept amount.
    if (d == nullptr || d->carried_forward == ReadNCDCarriedForward(client_, period_id_, ctap)) return true;
    return WriteNCDCarriedForward(client_, period_id_, ctap, d->carried_forward) == kBsOk;
}

bool CNCDAccountPeriod::SaveToFile() const {
    bool ok = true;
    // Only what the data entry changed is written: a period read and computed leaves the file as it was.
    for (const auto& [number, d] : ctaps_) {
        if (d.distributions == ReadNCDDistributions(client_, period_id_, number)) continue;
        // The write stands before "&& ok" so that one failure does not keep the remaining CTAPs
        // from being written.
        ok = WriteNCDDistributions(client_, period_id_, number, d.distributions) == kBsOk && ok;
    }
    return ok;
}

const CNCDCTAPData* CNCDAccountPeriod::GetCTAPData(int ctap) const {
    const auto it = ctaps_.find(ctap);
    return it == ctaps_.end() ? nullptr : &it->second;
}

CNCDCTAPData* CNCDAccountPeriod::GetCTAPData(int ctap) {
    const auto it = ctaps_.find(ctap);
    return it == ctaps_.end() ? nullptr : &it->second;
}

bool RunNCDDataEntry(CNCDAccountPeriod*) { return false; }
