#pragma once
// The non-corporate distributions module's memos printed into a note of the dimensional tagged computation.

#include "reportwriter/rp.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CCorpTaxReportContext;
class CNCDCTAPData;

// The module's data of the CTAP for the report's client and period; null when the module holds none.
CNCDCTAPData* NCDDataForReportCTAP(CCorpTaxReportContext* report, CTAPNo ctap);
// Prints the memo of the CTAP's data at the fragment's place, without the module's own title (the note's heading
// stands for it), in the memo's columns. False, printing nothing, when the module holds no data for the CTAP.
bool PrintNCDMemoFragment(CCorpTaxReportContext* report, CTAPNo ctap, void (*memo)(const CNCDCTAPData*, RP_INIT_t*));
