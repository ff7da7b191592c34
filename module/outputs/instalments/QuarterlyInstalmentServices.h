#pragma once
// What the suite's quarterly instalments form asks of this module: the figures record of a CTAP of the loaded
// client, filled from its computation (the comparative figures through
// `CTaxCompDriver::GetClientAccountPreviousAPFigures`, the CTAP's own as the calling module fills them), and the
// printed report. Registered with the form before the module opens it.

#include <string>

#include "practice/QuarterlyInstalmentPayments.h"

// Registers the services with the form (idempotent).
void InstallQuarterlyInstalmentServices();

// The figures record and the current figures of CTAP `ctapCode` of the loaded client's period `periodId`; false with
// the reason when the CTAP has no computation to work from, or no corporation tax to pay.
[[nodiscard]] bool FillQuarterlyInstalmentFigures(PMCO_INT_REF client, long periodId, int ctapCode,
                                                  ClientAccountFigures* record,
                                                  practice::QuarterlyInstalmentCurrent* current, std::string* refusal);
