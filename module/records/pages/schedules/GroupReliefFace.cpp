// The import's way to a CTAP's group relief.
#include "ctax/grouprelief.h"

#include "records/pages/schedules/GroupReliefEntry.h"
#include "taxdata/CTAPEnumerationSupport.h"

bool StoreCTAPGroupRelief(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                          const GroupReliefKindsOfCTAP& kinds, const std::array<std::string, 3>& authorisation) {
    const auto code =
        static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
    return StoreGroupReliefOfCTAP(client.client_no, periodId, code, kinds, authorisation);
}
