#pragma once
// The ring-fence trades page (CT600I): the suite's own screen, opened with the tax payable figures of every CTAP
// of the period.

#include "busobjects/RingFenceTradesWrapper.h"
#include "sharedtypes/ct600struct.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CTCompHelper {
public:
    // The tax payable figures of a CTAP's return record as the ring-fence page reads them.
    static void FillTaxPayableStructWrapper(const CT600Struct& record,
                                            Orba::Tax::Wrappers::TaxPayableStructWrapper* figures);
};

// Opens the page for the CTAP at a drill-down request (page, field, extra; 0, 0, 0 from the menu and the
// Autopilot). The page's answer: true when it was confirmed.
bool ShowRingFenceTradesPage(CTAPNo ctap, long page, long field, long extra);
