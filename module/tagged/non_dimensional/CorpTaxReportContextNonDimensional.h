#pragma once
// The report context of the non-dimensional tagged computation: its own member-wise copy of the client record and
// the CTAP chosen for the report.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CCorpTaxReportContextNonDimensional {
public:
    CCorpTaxReportContextNonDimensional(const G_CURRENCY* client, std::int32_t ctapCode);
};
