#include "structures.h"

#include <algorithm>
#include <cstring>

#include "sharedtypes/bytes.h"

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "btbastructures";
constexpr int kTrade = 16, kDescription = 20, kAcquired = 120, kInUse = 124, kExpenditure = 128, kBroughtForward = 136,
              kAllowance = 144, kNotional = 152, kCarriedForward = 160, kDisposed = 168, kProceeds = 172;
static_assert(kDescription + kStructuresAndBuildingsDescriptionBytes == kAcquired);
static_assert(kProceeds + 8 + 4 == kStructuresAndBuildingsRecordLength);


FileSpec Spec() {
    return bustax::OneKeyFileSpec(kStructuresAndBuildingsRecordLength, {{0, 4, KeyType::Unsigned},
                                                                        {4, 4, KeyType::Unsigned},
                                                                        {8, 4, KeyType::Unsigned},
                                                                        {12, 4, KeyType::Unsigned}});
}

void PackKey(unsigned char* key, std::uint32_t client, std::uint32_t period, int ctap, std::uint32_t building) {
    const std::uint32_t words[4] = {client, period, static_cast<std::uint32_t>(ctap), building};
    std::memcpy(key, words, sizeof words);
}

// Whether the bytes are whole UTF-8 characters.
bool IsUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

}  // namespace

bool btba010_read_structures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                             std::vector<StructuresAndBuildingsDetailsWrapper>* out, std::string* failure) {
    out->clear();
    KQ_FCB* fcb = bustax::OpenDataFile(kStructuresAndBuildingsFile, kStructuresAndBuildingsRecordLength,
                                       kStructuresAndBuildingsKeyLength, false, kSource);
    if (fcb == nullptr) return true;  // no file: no structures
    unsigned char want[kStructuresAndBuildingsKeyLength];
    PackKey(want, clientNo, periodId, ctapNo, 0);
    std::memcpy(fcb->key, want, sizeof want);
    bool whole = true;
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    for (; status == kBsOk; status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        if (std::memcmp(fcb->key, want, 12) != 0) break;
        const auto* r = reinterpret_cast<const unsigned char*>(fcb->rec);
        StructuresAndBuildingsDetailsWrapper s;
        s.building_number = le::Take<std::uint32_t>(r, 12);
        s.trade_id = le::Take<std::uint32_t>(r, kTrade);
        const char* text = reinterpret_cast<const char*>(r + kDescription);
        s.description.assign(text, strnlen(text, kStructuresAndBuildingsDescriptionBytes));
        if (!IsUtf8(s.description)) {
            *failure = "structure " + std::to_string(s.building_number) + " of CTAP " + std::to_string(ctapNo) +
                       " is damaged: its description is not text";
            whole = false;
            break;
        }
        s.date_of_acquisition = le::Take<std::uint32_t>(r, kAcquired);
        s.date_brought_into_use = le::Take<std::uint32_t>(r, kInUse);
        s.qualifying_expenditure = le::Take<double>(r, kExpenditure);
        s.wdv_brought_forward = le::Take<double>(r, kBroughtForward);
        s.writing_down_allowance = le::Take<double>(r, kAllowance);
        s.notional_writing_down_allowance = le::Take<double>(r, kNotional);
        s.wdv_carried_forward = le::Take<double>(r, kCarriedForward);
        s.date_of_disposal = le::Take<std::uint32_t>(r, kDisposed);
        s.disposal_proceeds = le::Take<double>(r, kProceeds);
        out->push_back(std::move(s));
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    if (whole && status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) {
        *failure = "the structures and buildings of CTAP " + std::to_string(ctapNo) + " could not be read";
        whole = false;
    }
    if (!whole) out->clear();
    return whole;
}

bool btba010_store_structures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                              const std::vector<StructuresAndBuildingsDetailsWrapper>& structures) {
    if (ctapNo < 1 || ctapNo > 4) return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kStructuresAndBuildingsFile, Spec(), kStructuresAndBuildingsKeyLength,
                                               kSource);
    if (fcb == nullptr) return false;
    // The CTAP's records go first.
    unsigned char want[kStructuresAndBuildingsKeyLength];
    PackKey(want, clientNo, periodId, ctapNo, 0);
    bool ok = true;
    for (;;) {
        std::memcpy(fcb->key, want, sizeof want);
        const int found = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
        if (found == kBsEndOfFile || found == kBsKeyNotFound) break;
        if (found != kBsOk) {
            ok = false;
            break;
        }
        if (std::memcmp(fcb->key, want, 12) != 0) break;
        if (_bt(kBtDelete, fcb, 0, kSource, __LINE__, 0) != kBsOk) {
            ok = false;
            break;
        }
    }
    std::uint32_t next = 0;
    for (const StructuresAndBuildingsDetailsWrapper& s : structures) {
        if (!ok) break;
        const std::uint32_t number = s.building_number != 0 ? s.building_number : next + 1;
        next = std::max(next, number);
        unsigned char r[kStructuresAndBuildingsRecordLength] = {};
        PackKey(r, clientNo, periodId, ctapNo, number);
        le::Put<std::uint32_t>(r, kTrade, s.trade_id);
        std::memcpy(r + kDescription, s.description.data(),
                    std::min<std::size_t>(s.description.size(), kStructuresAndBuildingsDescriptionBytes));
        le::Put<std::uint32_t>(r, kAcquired, s.date_of_acquisition);
        le::Put<std::uint32_t>(r, kInUse, s.date_brought_into_use);
        le::Put<double>(r, kExpenditure, s.qualifying_expenditure);
        le::Put<double>(r, kBroughtForward, s.wdv_brought_forward);
        le::Put<double>(r, kAllowance, s.writing_down_allowance);
        le::Put<double>(r, kNotional, s.notional_writing_down_allowance);
        le::Put<double>(r, kCarriedForward, s.wdv_carried_forward);
        le::Put<std::uint32_t>(r, kDisposed, s.date_of_disposal);
        le::Put<double>(r, kProceeds, s.disposal_proceeds);
        std::memcpy(fcb->key, r, kStructuresAndBuildingsKeyLength);
        const int status = recordstore::UpdateOrInsert(
            fcb, [&](char*, bool) { std::memcpy(fcb->rec, r, sizeof r); }, kSource, __LINE__);
        ok = status == kBsOk;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}
