/*
 * Looks up accounting-period index records and reads the merge mark of a period record. Both index
 * lookups hold a PeriodIndexFile for the length of the call, set a key in its control block, and
 * decode the record that the Btrieve call leaves there. Because that block may be the module's own
 * open one, its key bytes are saved on construction and copied back on destruction, so a search
 * under way elsewhere keeps its key.
 */
#include "outputs/capital_allowances/MergedPoolsDataAccess.h"

#include <cstring>
#include <string>

#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "records/client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "taxdata/PeriodPools.h"

namespace {

constexpr const char* kSource = "MergedPoolsDataAccess";
namespace periodindex = taxdata::periodindex;

// The module's handle on the index when its files are open, else the index opened for this use; a borrowed
// handle's key buffer is put back as it was.
class PeriodIndexFile : public recordstore::FileForUse {
public:
    PeriodIndexFile()
        : recordstore::FileForUse(
              dvar1202_fcb, [](KQ_FCB** fcb) { return periodindex::Open(fcb, kBtModeNormal, kSource, __LINE__); },
              kSource) {
        if (get() != nullptr) saved_key_.assign(get()->key, get()->key_length);
    }
    ~PeriodIndexFile() {
        // The key goes back only when its length is still the one saved, so the copy fits the
        // buffer.
        if (get() != nullptr && saved_key_.size() == get()->key_length)
            std::memcpy(get()->key, saved_key_.data(), saved_key_.size());
    }

private:
    std::string saved_key_;
};

}  // namespace

std::vector<periodindex::Record> ReadClientPeriodIndex(std::uint32_t clientNo) {
    std::vector<periodindex::Record> records;
    PeriodIndexFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return records;
    // The get-greater is strict: it starts at the client's first key above date 0, kind 0.
    periodindex::SetDateKey(fcb, clientNo, 0, 0);
    while (_bt(kBtGetGreater, fcb, periodindex::kByDate, kSource, __LINE__, 0) == kBsOk) {
        const periodindex::Record record = periodindex::Decode(fcb->rec);
        // Keys sort by client first, so another client's record ends the walk.
        if (record.client != clientNo) break;
        records.push_back(record);
    }
    return records;
}

std::optional<periodindex::Record> ReadPeriodIndexRecord(std::uint32_t periodNo) {
    PeriodIndexFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return std::nullopt;
    periodindex::SetNumberKey(fcb, periodNo);
    if (_bt(kBtGetEqual, fcb, periodindex::kByNumber, kSource, __LINE__, 0) != kBsOk) return std::nullopt;
    return periodindex::Decode(fcb->rec);
}

bool PeriodRecordHasMergedPools(std::uint32_t periodId, std::uint32_t trade) {
    return ReadPoolsMergedFlag(periodId, taxdata::periodpools::kPeriodRecordCode, trade).value_or(false);
}
