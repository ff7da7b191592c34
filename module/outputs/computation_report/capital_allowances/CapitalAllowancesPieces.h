#pragma once
// The capital allowances pieces the computation reports share: the entries of the capital allowances and capital
// assets rows of the report table, and the two warnings printed under the warnings heading.

#include <cstdint>

#include "reportwriter/rp.h"

struct CapitalGainsEmbedParameters;

// The comparison of the additions entered on the fixed asset screens with the additions of the trial balance,
// printed after the warnings heading (the warnings set current) in the capital allowances report's column sets,
// which it makes when that report has not.
void PrintCapitalAllowancesAdditionsCheck();
// The warning that a non-trading CTAP has additions, with how to move them to a trading CTAP.
void PrintNonTradingAdditionsWarning();

// The "Capital Allowances" row: every CTAP of the loaded period, from the first, as a capital allowances report of
// its own; a client with several trades gets the tagged capital allowances report of each CTAP instead.
void RunTaggedCapitalAllowancesReport(RP_INIT_t* block);
// The "Capital Assets" row: the capital-assets module's chargeable gains report of each CTAP of the loaded period,
// each on its own page. Nothing without a block or an accounting period; a CTAP missing from the period ends the
// report there, closed as after the last.
void RunCapitalAssetsReport(RP_INIT_t* block);

// The capital-assets module's chargeable gains report of one CTAP, printed into the open report through the
// module's entry; `embed` names the contexts of the tagged computation it is printed in (null on its own). False
// when the module or its entry cannot be found (the lookup has reported it).
[[nodiscard]] bool PrintCapitalAssetsReportOfCTAP(long periodStart, long periodEnd, std::int32_t ctapCode,
                                                  std::uint32_t periodId,
                                                  const CapitalGainsEmbedParameters* embed = nullptr);
