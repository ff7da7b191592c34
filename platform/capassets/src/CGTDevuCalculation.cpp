/*
 * Keeps one set of capital gains figures per client, assets period, period and code in a keyed
 * record file, and a short in-memory list of bring-forward calls. WriteCapAssResults packs the
 * figures behind their key. Reading is a session: CGTDevuCalculationStart puts the key in the
 * file-wide g_calc, CGTDevuCalculationGetResults looks the record up with it, and
 * CGTDevuCalculationEnd clears it. Nothing is computed on the way: the figures come back as they
 * were stored.
 */
#include "capassets/CGTDevuCalculation.h"

#include <cstring>

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "CGTDevuCalculation";
constexpr int kRecord = kCapAssResultsRecordLength;
constexpr int kKey = kCapAssResultsKeyLength;

// There is a single session for the whole process, so a second Start replaces the key of the
// first.
struct Calculation {
    bool open = false;
    PMCO_INT_REF client{};
    std::uint32_t assets = 0, period = 0;
    std::int32_t code = 0;
} g_calc;

// Lays the key out in 17 bytes without padding, the numbers at offsets 1, 5, 9 and 13. These must
// agree with the segments in Spec. The same bytes serve as the search key and as the start of the
// record.
void PutKey(char* at, const PMCO_INT_REF& client, std::uint32_t assets, std::uint32_t period, std::int32_t code) {
    at[0] = static_cast<char>(client.kind);
    std::memcpy(at + 1, &client.client_no, 4);
    std::memcpy(at + 5, &assets, 4);
    std::memcpy(at + 9, &period, 4);
    std::memcpy(at + 13, &code, 4);
}

void Pack(char* at, const CAPASS_RESULTS& r) {
    // The order here is the stored format, and Unpack must mirror it. The eleventh slot is written
    // as zero and not read back, yet it takes its 8 bytes, so the flag lies 11 * 8 = 88 bytes
    // after the first figure.
    const double values[11] = {r.gains,     r.losses_of_period, r.losses_bf, r.further,   r.overridden_allowable_losses,
                               r.net_gains, r.further_1,        r.further_2, r.further_3, r.further_4, 0.0};
    std::memcpy(at, values, sizeof values);
    at[sizeof values] = static_cast<char>(r.override_flag);
}

void Unpack(const char* at, CAPASS_RESULTS* r) {
    double v[11];
    std::memcpy(v, at, sizeof v);
    r->gains = v[0];
    r->losses_of_period = v[1];
    r->losses_bf = v[2];
    r->further = v[3];
    r->overridden_allowable_losses = v[4];
    r->net_gains = v[5];
    r->further_1 = v[6];
    r->further_2 = v[7];
    r->further_3 = v[8];
    r->further_4 = v[9];
    r->override_flag = static_cast<std::uint8_t>(at[sizeof v]);
}

FileSpec Spec() {
    return bustax::OneKeyFileSpec(kRecord, {{0, 1, KeyType::Unsigned},
                                            {1, 4, KeyType::Unsigned},
                                            {5, 4, KeyType::Unsigned},
                                            {9, 4, KeyType::Unsigned},
                                            {13, 4, KeyType::Signed}});
}

}  // namespace

int CreateCapAssResultsFile(bool replace) {
    return bustax::CreateDataFile(kCapAssResultsFile, Spec(), replace, kSource);
}

int WriteCapAssResults(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId,
                       std::int32_t ctapCode, const CAPASS_RESULTS& results) {
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kCapAssResultsFile, Spec(), kKey, kSource);
    if (fcb == nullptr) return kBsFileNotFound;
    PutKey(fcb->key, client, assetsPeriod, periodId, ctapCode);
    const int status = recordstore::UpdateOrInsert(
        fcb,
        [&](char*, bool) {
            // The record is rebuilt from zeros for an update as well as an insert, so nothing of
            // its earlier content survives.
            std::memset(fcb->rec, 0, fcb->record_length);
            PutKey(fcb->rec, client, assetsPeriod, periodId, ctapCode);
            Pack(fcb->rec + kKey, results);
        },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

int CGTDevuCalculationStart(const PMCO_INT_REF& client, std::uint32_t assetsPeriod, std::uint32_t periodId, long,
                            long, std::int32_t ctapCode) {
    g_calc = Calculation{true, client, assetsPeriod, periodId, ctapCode};
    return 0;
}

// A return of 0 does not say that a record was found: without the file or a matching record the
// figures stay zero. -1 means a null pointer or no started session.
int CGTDevuCalculationGetResults(CAPASS_RESULTS* out) {
    if (out == nullptr) return -1;
    *out = CAPASS_RESULTS{};
    if (!g_calc.open) return -1;
    KQ_FCB* fcb = bustax::OpenDataFile(kCapAssResultsFile, kRecord, kKey, false, kSource);
    if (fcb == nullptr) return 0;
    PutKey(fcb->key, g_calc.client, g_calc.assets, g_calc.period, g_calc.code);
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk) Unpack(fcb->rec + kKey, out);
    _btclose(&fcb, kSource, __LINE__, 0);
    return 0;
}

int CGTDevuCalculationEnd() {
    g_calc = Calculation{};
    return 0;
}

namespace {
std::vector<CGTDevuBroughtForward>& BroughtForwardCalls() {
    static std::vector<CGTDevuBroughtForward> calls;
    return calls;
}
}  // namespace

void CGTDevuBringForward(std::uint32_t clientNo, std::int32_t clientValue, long fromStart, long fromEnd,
                         std::int32_t fromPeriod, std::int32_t fromCTAPCode, std::int32_t toPeriod,
                         std::int32_t toCTAPCode) {
    std::vector<CGTDevuBroughtForward>& calls = BroughtForwardCalls();
    // Keeps the latest 64 calls: the 65th pushes out the first.
    if (calls.size() >= 64) calls.erase(calls.begin());
    calls.push_back({clientNo, clientValue, fromStart, fromEnd, fromPeriod, fromCTAPCode, toPeriod, toCTAPCode});
}

const std::vector<CGTDevuBroughtForward>& CGTDevuBroughtForwardCalls() { return BroughtForwardCalls(); }
void ClearCGTDevuBroughtForwardCalls() { BroughtForwardCalls().clear(); }
