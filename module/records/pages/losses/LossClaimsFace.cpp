// The import's way to a CTAP's claims of losses brought forward against total profits: the field of each claim is
// stored into its record (the trading losses record, type 201; the loan-relationship deficits record, type 86),
// whose other fields stay as they are.
#include "ctax/lossclaims.h"

#include "records/pages/framework/PageRecords.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/PeriodPools.h"

namespace {

constexpr const char* kSource = "LossClaimsFace.cpp";
constexpr std::uint16_t kTradingLossesRecordType = 201, kLoanRelationshipDeficitsRecordType = 86;
constexpr std::uint32_t kTradingLossesClaimField = 5109, kDeficitsClaimField = 3216, kDeficitCarriedBackField = 3203;

[[nodiscard]] bool StoreOneField(std::uint32_t clientNo, std::uint32_t periodId, std::uint16_t recordType,
                                 std::int32_t code, std::uint32_t field, double value) {
    const FAC_ROW table[] = {{field, 8, kFacNumber, &value}, {}};
    return WritePageRecordOf(clientNo, periodId, recordType, code, 0, table, kSource) != PageStore::Failed;
}

}  // namespace

bool StoreCTAPLossClaims(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, double tradingLosses,
                         double deficits) {
    const auto code = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
    return StoreOneField(client.client_no, periodId, kTradingLossesRecordType, code, kTradingLossesClaimField,
                         tradingLosses) &&
           StoreOneField(client.client_no, periodId, kLoanRelationshipDeficitsRecordType, code, kDeficitsClaimField,
                         deficits);
}

namespace ctax {

bool PeriodCarriesBack(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapCount, bool* carriesBack) {
    *carriesBack = false;
    double loss = 0.0;
    if (taxdata::periodpools::ReadLossCarriedBack(periodId, &loss) != kBsOk) return false;
    if (kqdoubcmp(loss, 0.0) != 0) {
        *carriesBack = true;
        return true;
    }
    PageFile file(kSource);
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return false;
    for (int ctapNo = 1; ctapNo <= ctapCount; ++ctapNo) {
        const auto code = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
        double deficit = 0.0;
        const FAC_ROW table[] = {{kDeficitCarriedBackField, 8, kFacNumber, &deficit}, {}};
        BuildPageKeyOf(fcb->key, client.client_no, periodId, kLoanRelationshipDeficitsRecordType, code, 0);
        const int found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
        if (found == kBsKeyNotFound) continue;
        if (found != kBsOk || get_fac(table, fcb, kPageKeyLength) != 0) return false;
        if (kqdoubcmp(deficit, 0.0) != 0) {
            *carriesBack = true;
            return true;
        }
    }
    return true;
}

}  // namespace ctax
