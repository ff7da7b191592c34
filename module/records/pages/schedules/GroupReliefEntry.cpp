#include "records/pages/schedules/GroupReliefEntry.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "bustax/paths.h"
#include "ctax/session.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/schedules/GroupReliefSurrendered.h"
#include "records/pages/schedules/ScheduleC1DataAccess.h"
#include "recordstore/btrieve.h"
#include "recordstore/journallink.h"

namespace {

using Orba::Tax::DAL::Wrappers::GroupReliefClaim;

constexpr const char* kSource = "GroupReliefEntry";
constexpr std::uint16_t kClaimRowType = 100;
constexpr std::uint16_t kSurrenderRowType = 102;

// Deletes every row of the type of the CTAP. False when a read or delete failed other than by running off the rows.
bool DeleteRowsOf(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code, std::uint16_t type) {
    for (;;) {
        BuildPageKeyOf(fcb->key, clientNo, periodId, type, code, 0);
        const int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
        if (status == kBsEndOfFile || status == kBsKeyNotFound) return true;
        if (status != kBsOk) return false;
        const PageKeyParts found = ReadPageKey(fcb->key);
        if (found.record_type != type || found.client_no != clientNo || found.period_id != periodId ||
            found.ctap_code != code)
            return true;
        if (_bt(kBtDelete, fcb, 0, kSource, __LINE__, 1) != kBsOk) return false;
    }
}

const GroupReliefClaim::KindData* Kind(const GroupReliefKindsOfCTAP& kinds, GroupReliefClaim::GroupReliefType type) {
    const auto it = kinds.find(type);
    return it == kinds.end() ? nullptr : &it->second;
}

}  // namespace

GroupReliefKindsOfCTAP ReadGroupReliefOfCTAP(const PMCO_INT_REF& client, std::uint32_t periodId, std::int32_t code) {
    GroupReliefKindsOfCTAP kinds;
    try {
        const Orba::Tax::DAL::Wrappers::IDALConnect connection;
        const GroupReliefClaim claim(client, periodId, code, connection);
        for (const auto type : {GroupReliefClaim::Claim, GroupReliefClaim::Surrender, GroupReliefClaim::EUFTClaim,
                                GroupReliefClaim::EUFTSurrender}) {
            GroupReliefClaim::KindData data;
            data.rows = claim.GetGroupReliefTable(type);
            data.details = claim.GetSurrenderDetailsTable(type);
            if (!data.rows.empty() || !data.details.empty()) kinds[type] = std::move(data);
        }
    } catch (const std::runtime_error&) {
        kinds.clear();  // the wrapper could not read the file: nothing is shown as kept
    }
    return kinds;
}

namespace {

// The claims' file and the CT600C page records, each written in the batch the caller holds.
bool StoreGroupReliefRecords(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                             const GroupReliefKindsOfCTAP& kinds, const std::array<std::string, 3>& authorisation) {
    if (!GroupReliefClaim::StoreCTAP(clientNo, periodId, code, kinds)) return false;

    PageFile file(kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    if (!DeleteRowsOf(fcb, clientNo, periodId, code, kClaimRowType) ||
        !DeleteRowsOf(fcb, clientNo, periodId, code, kSurrenderRowType))
        return false;

    bool stored = true;
    if (const GroupReliefClaim::KindData* claims = Kind(kinds, GroupReliefClaim::Claim)) {
        std::uint32_t sequence = 0;
        for (const GroupReliefClaim::GroupReliefRow& row : claims->rows)
            stored = StoreScheduleC1RowOf(fcb, clientNo, periodId, code, ++sequence, row) && stored;
    }
    std::array<double, 16> surrendered{};
    if (const GroupReliefClaim::KindData* surrenders = Kind(kinds, GroupReliefClaim::Surrender)) {
        std::uint32_t sequence = 0;
        for (const GroupReliefClaim::GroupReliefRow& row : surrenders->rows)
            stored = StoreSurrenderedRowOf(fcb, clientNo, periodId, code, ++sequence, row) && stored;
        for (const GroupReliefClaim::SurrenderDetailsRow& details : surrenders->details)
            for (std::size_t k = 0; k < surrendered.size(); ++k) surrendered[k] += details.amounts[k];
    }
    const bool claims = Kind(kinds, GroupReliefClaim::Claim) != nullptr;
    const std::string none;
    stored = StoreScheduleC1AuthorisationOf(fcb, clientNo, periodId, code, claims ? authorisation[0] : none,
                                            claims ? authorisation[1] : none, claims ? authorisation[2] : none) &&
             stored;
    return StoreSurrenderedAmountsOf(fcb, clientNo, periodId, code, surrendered) && stored;
}

}  // namespace

std::string FormSaveJournalPath(std::uint32_t clientNo, std::uint32_t periodId) {
    return std::string(GetDBPath(0, kSource, __LINE__, 0)) + "/" + ctax::kSaveJournalPrefix +
           std::to_string(clientNo) + "." + std::to_string(periodId);
}

bool FormSaveLeftUnfinished(std::uint32_t clientNo, std::uint32_t periodId) {
    // Looked at as the next command reads it back: only a journal this program wrote (a regular file, no link at its
    // name or on its way) is a save kept aside. A folder, a FIFO or a socket at its name is no save's, never waited
    // on; the save that met it names it as its cause.
    return recordstore::WriteJournalLeft(FormSaveJournalPath(clientNo, periodId));
}

bool StoreGroupReliefOfCTAP(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                            const GroupReliefKindsOfCTAP& kinds, const std::array<std::string, 3>& authorisation) {
    // Within a caller's batch (the import's) the caller commits; else the old entries' removal and the new entries
    // of both files are one journaled batch: all of the save is kept, or nothing of it.
    if (recordstore::InWriteBatch()) return StoreGroupReliefRecords(clientNo, periodId, code, kinds, authorisation);
    if (recordstore::BeginJournaledWriteBatch() != kBsOk) return false;
    const bool stored = StoreGroupReliefRecords(clientNo, periodId, code, kinds, authorisation);
    const int committed =
        recordstore::EndJournaledWriteBatch(stored, FormSaveJournalPath(clientNo, periodId));
    return stored && committed == kBsOk;
}
