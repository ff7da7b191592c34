#pragma once
// The client behind a visible client code: its number, name and business type.

#include <cstdint>
#include <string>

#include "sharedtypes/client.h"

// The assets file dvar1201.kql while client loading holds it open (null otherwise).
struct KQ_FCB;
extern KQ_FCB* dvar1201_fcb;

// Fills the record's client number, key, name, business type and trade end date from its visible id. False (and
// `client_no` 0) when the id names no client or the client's business type is not one of corporation tax.
bool GetBusinessDetails(G_CURRENCY* record);
// The client number of a visible id (11 characters, trailing blanks ignored), through the module's client index
// when it is open, else the index opened for the call; 0 when none. The one rule of the client number: a client
// the index marks active (clientindex::IsActive) counts, and one it does not counts only when it is a company
// (business type 8002).
std::int32_t GetClientNumberForVisibleId(const char* visibleId);
std::string GetBusinessNameForClient(std::int32_t clientNo);
std::string GetCurrentBusinessName(const char* visibleId);
// The client's business type from the assets file; 0 when it has no record.
std::int16_t GetBusinessTypeForClient(std::int32_t clientNo);
