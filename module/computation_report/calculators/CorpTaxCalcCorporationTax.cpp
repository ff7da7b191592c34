/*
 * Gives out the text lines of a corporation tax computation from pairs kept by index, and asks the
 * CTAP for its result record when one is needed. The text getters share one bounds check, so a
 * caller may ask for a line that has no entry and gets an empty text. Calculate reports error 373
 * when the CTAP or its result is absent.
 */
#include "computation_report/calculators/CorpTaxCalcCorporationTax.h"

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"

CorpTaxCalcCorporationTax::CorpTaxCalcCorporationTax(G_CURRENCY* client, CCTAP* ctapObject, CT600Struct* returnRecord)
    : return_record(returnRecord), ctap(ctapObject), client_record(client) {}

namespace {
// The array is taken by reference with its size of two, so an array of another length would not
// compile. Index 1 gives the second text; -1 or 2 gives an empty one.
std::string Pick(const std::string (&texts)[2], int index) {
    return index == 0 || index == 1 ? texts[index] : std::string();
}
}  // namespace

std::string CorpTaxCalcCorporationTax::GetFinancialYearText(int index) const { return Pick(financial_year_text, index); }
std::string CorpTaxCalcCorporationTax::GetApportionedDaysText(int index) const {
    return Pick(apportioned_days_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText1(int index) const { return Pick(marginal_relief_caption, index); }
std::string CorpTaxCalcCorporationTax::GetRateLineText2(int index) const {
    return Pick(marginal_relief_limit_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText3(int index) const {
    return Pick(marginal_relief_fraction_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText4(int index) const { return Pick(non_ring_fence_caption, index); }
std::string CorpTaxCalcCorporationTax::GetRateLineText5(int index) const {
    return Pick(non_ring_fence_limit_text, index);
}
std::string CorpTaxCalcCorporationTax::GetRateLineText6(int index) const {
    return Pick(non_ring_fence_fraction_text, index);
}

void CorpTaxCalcCorporationTax::Calculate() {
    if (Result() == nullptr) _BusTaxError(0, 373, 0, "CorpTaxCalcCorporationTax", __LINE__);
}

// The record is fetched anew at each call, not kept from construction, so the answer follows the
// CTAP's present state.
const ctap_datastruct* CorpTaxCalcCorporationTax::Result() const {
    return ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
}

bool CorpTaxCalcCorporationTax::HasReliefsInTermsOfTax() const { return false; }
bool CorpTaxCalcCorporationTax::HasOtherTaxPayable() const { return false; }
bool CorpTaxCalcCorporationTax::HasIncomeTaxLines() const { return false; }
bool CorpTaxCalcCorporationTax::HasTaxCreditLines() const { return false; }
bool CorpTaxCalcCorporationTax::HasLinesAfterCharge() const { return false; }
