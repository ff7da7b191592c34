#pragma once
// A CTAP's group relief as the group and consortium entry and the practice import give it: every company claimed
// from or surrendered to, by kind, with the analysis of the losses by type. One store keeps it where each reader
// looks: the suite's group relief claims (bogrclm.kql, read by the group relief notes and reports) and the CT600C
// page records (the claim rows of record type 100, read by the deductions as box 310 and by the CT600C; the claimant
// rows of type 102 and the amounts surrendered by type in the header of type 101, which the losses carried forward
// are reduced by).

#include <array>
#include <cstdint>
#include <string>
#include <map>

#include "busobjects/GroupReliefClaim.h"

using GroupReliefKindsOfCTAP = std::map<Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefType,
                                        Orba::Tax::DAL::Wrappers::GroupReliefClaim::KindData>;

// The CTAP's group relief as kept (the suite's claims of the CTAP); none when the file cannot be read.
GroupReliefKindsOfCTAP ReadGroupReliefOfCTAP(const PMCO_INT_REF& client, std::uint32_t periodId, std::int32_t ctapCode);

// Puts `kinds` in place of everything kept of the CTAP's group relief, of any client and period (the client need
// not be loaded). The claims (kind 1) become the CT600C claim rows, numbered from 1 in order; the surrenders (kind
// 2) the claimant rows, and the sum of their analyses the amounts surrendered by type; `authorisation` (person,
// company, status) is the claims' authorisation under simplified arrangements, kept only with claims. No kinds
// clears the CTAP. One save: the removal of what was kept and every new entry of both files are committed together
// (under a journal in the data folder, which the next command finishes when a file took its part and another could
// not), or none of them when the caller holds no write batch; within a caller's batch, the caller commits. False
// when a store refused (reported by the store).
[[nodiscard]] bool StoreGroupReliefOfCTAP(std::uint32_t clientNo, std::uint32_t periodId, std::int32_t ctapCode,
                                          const GroupReliefKindsOfCTAP& kinds,
                                          const std::array<std::string, 3>& authorisation);

// The journal of a form's save of several record files for the client's period (kSaveJournalPrefix: the group relief
// here, the R&D overview's figures), and whether a save left it for the next command to finish: the save was kept in
// part.
std::string FormSaveJournalPath(std::uint32_t clientNo, std::uint32_t periodId);
bool FormSaveLeftUnfinished(std::uint32_t clientNo, std::uint32_t periodId);
