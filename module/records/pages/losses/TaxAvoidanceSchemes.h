#pragma once
// The disclosed tax avoidance schemes of a client's period as the return's page J and its schedule read them: one
// entry per scheme record of the period, in the container's order, whatever CTAP it belongs to. They come from the
// shared container of the period's schemes (TaxAvoidanceDataAccess.h) unless a source is installed in its place.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sharedtypes/client.h"

struct TaxAvoidanceScheme {
    std::int32_t ctap_code = 0;           // the CTAP the record belongs to (6, 7, 13, 14)
    std::uint32_t period_id = 0;          // the accounting period it belongs to
    bool valid = true;                    // the record's status
    std::string reference;                // the scheme reference number
    long advantage_period_end = 0;        // end of the accounting period in which the advantage arises (day number)
};

using TaxAvoidanceSchemeSource =
    std::function<std::vector<TaxAvoidanceScheme>(const PMCO_INT_REF& client, std::uint32_t periodId)>;

// The schemes of the client's period.
std::vector<TaxAvoidanceScheme> TaxAvoidanceSchemesOf(const PMCO_INT_REF& client, std::uint32_t periodId);
// Installs a source of the schemes in place of the container; an empty function removes it.
void SetTaxAvoidanceSchemeSource(TaxAvoidanceSchemeSource source);
