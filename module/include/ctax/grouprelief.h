#pragma once
// The module's face for an import that gives a CTAP's group relief: the companies the company claims group relief
// from or surrenders it to (and the EUFT claimed or surrendered), kept where the computation, the CT600C and the
// group relief notes read them.

#include <array>
#include <cstdint>
#include <string>
#include <map>

#include "busobjects/GroupReliefClaim.h"
#include "sharedtypes/recordkeys.h"

// Puts `kinds` in place of the group relief kept for CTAP `ctapNo` (1-4) of the client's period; no kinds leaves the
// CTAP without any. `authorisation` (the person, the company, the person's status): the claims' authorisation under
// simplified arrangements, or three empty texts. False, reported, when it is not stored.
[[nodiscard]] bool StoreCTAPGroupRelief(
    const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
    const std::map<Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefType,
                   Orba::Tax::DAL::Wrappers::GroupReliefClaim::KindData>& kinds,
    const std::array<std::string, 3>& authorisation);
