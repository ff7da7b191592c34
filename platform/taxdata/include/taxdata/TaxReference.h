// The shared library's answer for a client's corporation-tax reference, as the practice keeps it in the client
// details (taxdata/ClientDetails.h, field 300 of the tax details).
#pragma once

#include <string>

#include "sharedtypes/recordkeys.h"

// True with the reference as stored (blanks and all) in *reference; false, with it empty, when the client has none
// or the client details cannot be read.
[[nodiscard]] bool GetTaxReference(const PMCO_INT_REF& client, std::string* reference);
