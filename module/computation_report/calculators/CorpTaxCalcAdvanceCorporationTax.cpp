/*
 * Takes the result record from the CTAP once, at construction, and reports error 373 from
 * Calculate when there is none.
 */
#include "computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"

CorpTaxCalcAdvanceCorporationTax::CorpTaxCalcAdvanceCorporationTax(G_CURRENCY* client, CCTAP* ctapObject,
                                                                   CT600Struct* returnRecord)
    : client_record(client),
      ctap(ctapObject),
      return_record(returnRecord),
      result_record(ctapObject != nullptr ? ctapObject->GetCTAXResult() : nullptr) {}

void CorpTaxCalcAdvanceCorporationTax::Calculate() {
    // A null CTAP leaves the result record null as well, so one test covers both.
    if (result_record == nullptr) _BusTaxError(0, 373, 0, "CorpTaxCalcAdvanceCorporationTax", __LINE__);
}
