#pragma once
// Controlled foreign companies (CT600B): the reader that copies the managed wrapper's companies and totals into the
// CTAP's return record (the totals) and the module's company list (ct600/CT600Facsimile.h), and the one-time move of
// the legacy bank levy amount of the old CT600B record (type 84) into the tax payable record (type 55).
//
// ReadControlledForeignCompanies is declared with the other schedule readers (SchedulePageReaders.h).

#include <cstdint>

#include "sharedtypes/ct600struct.h"

// Stores the amount in field 4111 (bank levy payable) of the CTAP's tax payable record: a new record is created with
// it; a stored record takes it only when its field 4111 is 0. When a record was written the tax payable block is
// marked for reading again. False when the store failed.
[[nodiscard]] bool MigrateCT600BAmount(std::int32_t code, CT600Struct* record, double amount);
