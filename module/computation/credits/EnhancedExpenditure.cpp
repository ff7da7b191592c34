#include "computation/credits/EnhancedExpenditure.h"

#include "computation/UpdateCT600Values.h"
#include "records/client/CTAPAccessors.h"
#include "recordstore/kqhelpers.h"

double RoundEnhancedExpenditure(double value) { return kqround(value, 0, 2); }

bool SaveEnhancedExpenditure(CTAPNo ctap, const counted_ptr<CCapitalAllowances>& broker,
                             const CCapitalAllowances& working) {
    if (broker == nullptr) return false;
    broker->Copy(working);
    if (!broker->EnsurePersisted()) return false;
    const int code = CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false);
    UpdateCT600Values().UpdateCT600CapAllowancesFromBusinessObject(code, broker);
    if (ctap_datastruct* result = GetCTAPDataForCTAP(code)) result->computed = 0;
    return true;
}
