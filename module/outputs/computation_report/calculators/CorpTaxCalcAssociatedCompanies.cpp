/*
 * Reads the company counts from the CTAP's result record. The group companies and the share-limits
 * flag are set before the test for associated companies, so they hold even when Calculate answers
 * false. Only a missing result record, reported as error 373, leaves them as constructed.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcAssociatedCompanies.h"

#include <cstdio>

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"

namespace {

std::string YearCaption(int year) {
    char text[64];
    std::snprintf(text, sizeof text, "Number of associated companies in FY%d:", year);
    return text;
}

}  // namespace

CorpTaxCalcAssociatedCompanies::CorpTaxCalcAssociatedCompanies(CCTAP* ctapObject) : ctap(ctapObject) {}

bool CorpTaxCalcAssociatedCompanies::Calculate() {
    const ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (result == nullptr) {
        _BusTaxError(0, 373, 0, "CorpTaxCalcAssociatedCompanies", __LINE__);
        return false;
    }
    group_companies = GroupCompaniesOf(*result);
    associates_share_limits = AssociatedCompaniesShareLimits(result->ctap_end.GetDay());
    if (result->associates_fy1 < 1 && result->associates_fy2 < 1) return false;
    has_associated_companies = 1;
    financial_year_text1 = YearCaption(result->fy1_year);
    financial_year_count1 = result->associates_used_fy1;
    // fy2_year only tells whether there is a second year; its caption is built from the first, so
    // 2015 is followed by FY2016.
    if (result->fy2_year != 0) {
        financial_year_text2 = YearCaption(result->fy1_year + 1);
        financial_year_count2 = result->associates_used_fy2;
    }
    return true;
}
