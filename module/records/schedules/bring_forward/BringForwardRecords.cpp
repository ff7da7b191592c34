#include "records/schedules/bring_forward/BringForwardRecords.h"


#include <cstring>
#include <string>

#include "apperiods/BusinessAccountingPeriods.h"
#include "bustax/paths.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "taxdata/PeriodPools.h"

namespace bringforward {

namespace {

constexpr const char* kSource = "BringForwardRecords.cpp";
constexpr const char* kMasterSequenceFile = "dvar1000.kql";
constexpr int kTaxAvoidanceSequence = 3000;

namespace periodpools = taxdata::periodpools;

recordstore::FileForUse PeriodPoolsFile() {
    return recordstore::FileForUse(
        dvar1204_fcb, [](KQ_FCB** fcb) { return periodpools::Open(fcb, kBtModeNormal, kSource, __LINE__, 1); },
        kSource);
}

}  // namespace

int ReadPeriodPoolsRecord(std::uint32_t periodId, std::uint16_t code, PERIOD_DATA* out) {
    *out = PERIOD_DATA{};
    recordstore::FileForUse file = PeriodPoolsFile();
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return file.status();
    periodpools::SetKey(fcb, periodId, code, 0);
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status != kBsOk) return status;
    std::vector<FAC_ROW> rows = periodpools::PeriodRecordFields(*out);
    return get_fac(rows.data(), fcb, periodpools::KeyLength());
}

bool StorePeriodPoolsFields(std::uint32_t periodId, std::uint16_t code, const FAC_ROW* rows) {
    recordstore::FileForUse file = PeriodPoolsFile();
    return periodpools::StoreFields(file.get(), periodId, code, 0, rows, false, kSource, __LINE__) == kBsOk;
}

std::vector<FAC_ROW> PeriodRecordRows(PERIOD_DATA& p, const std::vector<std::uint32_t>& ids) {
    std::vector<FAC_ROW> rows;
    for (const FAC_ROW& row : periodpools::PeriodRecordFields(p))
        for (std::uint32_t id : ids)
            if (row.field_id == id) rows.push_back(row);
    rows.push_back(FAC_ROW{});
    return rows;
}

bool ClearPeriodComputedMark(std::uint32_t periodId) {
    PERIOD_DATA p{};
    // The loaded period's data, which a later write of it keeps, holds the mark no longer either.
    if (periodId == g_CTaxCurrency.period_id && g_PeriodData.field_228 == kPeriodComputedMark)
        g_PeriodData.field_228 = kPeriodChangedSinceComputedMark;
    if (!MarkNextPeriodToBringForwardAgain(periodId)) return false;
    if (ReadPeriodPoolsRecord(periodId, periodpools::kPeriodRecordCode, &p) != 0 || p.field_228 != kPeriodComputedMark)
        return true;  // no record, never computed, or changed since already: nothing to take off
    p.field_228 = kPeriodChangedSinceComputedMark;
    const std::vector<FAC_ROW> rows = PeriodRecordRows(p, {228});
    return StorePeriodPoolsFields(periodId, periodpools::kPeriodRecordCode, rows.data());
}

bool MarkNextPeriodToBringForwardAgain(std::uint32_t periodId) {
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    fvex_BAP period{}, next{};
    if (!fvex_BAP::find_by_id(clientNo, periodId, &period) || period.end <= 0 ||
        !fvex_BAP_FCB::find_for_date(clientNo, period.end + 1, &next) || next.id == periodId)
        return true;  // no period after it
    if (next.id == g_CTaxCurrency.period_id && g_PeriodData.field_229 == kBroughtForwardMark)
        g_PeriodData.field_229 = kBroughtForwardBeforeSourceChangedMark;
    PERIOD_DATA p{};
    if (ReadPeriodPoolsRecord(next.id, periodpools::kPeriodRecordCode, &p) != 0 || p.field_229 != kBroughtForwardMark)
        return true;  // never brought forward, or marked already
    p.field_229 = kBroughtForwardBeforeSourceChangedMark;
    const std::vector<FAC_ROW> rows = PeriodRecordRows(p, {229});
    return StorePeriodPoolsFields(next.id, periodpools::kPeriodRecordCode, rows.data());
}

std::vector<std::uint32_t> PeriodsToBringForwardAgain() {
    std::vector<std::uint32_t> marked;
    fvex_BAP p{};
    for (bool more = fvex_BAP_FCB::first_by_client(g_CTaxCurrency.client_no, &p); more;
         more = fvex_BAP_FCB::next_by_client(&p)) {
        PERIOD_DATA d{};
        if (ReadPeriodPoolsRecord(p.id, periodpools::kPeriodRecordCode, &d) == 0 &&
            d.field_229 == kBroughtForwardBeforeSourceChangedMark)
            marked.push_back(p.id);
    }
    return marked;
}

std::string BringForwardJournalPath(std::uint32_t clientNo, std::int32_t periodId) {
    return std::string(GetDBPath(0, kSource, __LINE__, 0)) + "/" + kBringForwardJournalPrefix + std::to_string(clientNo) +
           "." + std::to_string(periodId);
}

std::uint32_t NextTaxAvoidanceSequence() {
    // Opened for each number, so that the number always comes from the data folder in use.
    const recordstore::KnownFile* known = recordstore::FindKnownFile(kMasterSequenceFile);
    KQ_FCB* sequences = nullptr;
    if (known == nullptr || _btopen(&sequences, 0, 0, known->spec.record_length, 2, GetDBPath(), kMasterSequenceFile,
                                    owner, kBtModeNormal, kSource, __LINE__, 1) != kBsOk)
        return 0;
    const std::uint32_t number = get_master_seqno(sequences, kTaxAvoidanceSequence);
    static_cast<void>(_btclose(&sequences, kSource, __LINE__, 0));  // the number's write has committed
    return number;
}

}  // namespace bringforward
