#pragma once
// Schedule C1 claims to group relief (CT600C): one header per CTAP (record type 99) with the totals and the page's
// texts, and one row per surrendering company (record type 100, sequence = the row's number). The records are
// keyed through the suite's group and consortium screen; this module reads them into the CTAP's return record and
// writes them back.

#include <cstdint>
#include <string>

#include "busobjects/GroupReliefClaim.h"
#include "sharedtypes/ct600struct.h"

struct KQ_FCB;

// ReadScheduleC1 and WriteScheduleC1 are declared with the other schedule readers (SchedulePageReaders.h).

// Frees the rows of the block and clears its head.
void FreeScheduleC1Rows(CT600ScheduleC1* block);

// Stores one claim row (record type 100, sequence from 1) of a CTAP of any client and period in the open page table:
// the company, its accounting period, its tax reference (each part cut to the row's width) and the two amounts.
// False when the store refused it (reported).
[[nodiscard]] bool StoreScheduleC1RowOf(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId, std::int32_t code,
                                        std::uint32_t sequence,
                                        const Orba::Tax::DAL::Wrappers::GroupReliefClaim::GroupReliefRow& row);
// Puts the claims' authorisation under simplified arrangements (the person 4802, the company 4803, the person's
// status 4807) into the header (record type 99) of a CTAP of any client and period, keeping the header's other
// fields; a header left empty is deleted. False when the store refused it (reported).
[[nodiscard]] bool StoreScheduleC1AuthorisationOf(KQ_FCB* fcb, std::uint32_t clientNo, std::uint32_t periodId,
                                                  std::int32_t code, const std::string& person,
                                                  const std::string& company, const std::string& status);
