/*
 * Sets out profits, franked investment income and their sum for one or two financial years of a
 * CTAP. Calculate returns true and sets has_figures only when there is something to show;
 * otherwise the other members keep their earlier values.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcFinancialYears.h"

#include <string>

#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "recordstore/kqhelpers.h"

CorpTaxCalcFinancialYears::CorpTaxCalcFinancialYears(CCTAP* ctapObject, CT600Struct* returnRecord)
    : return_record(returnRecord), ctap(ctapObject) {}

bool CorpTaxCalcFinancialYears::Calculate() {
    has_figures = 0;
    const ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    // A missing result is reported as an error, whereas a result without positive pcct or
    // investment income below returns false quietly.
    if (result == nullptr || result->fy_slices == nullptr) {
        _BusTaxError(0, 373, 0, "CorpTaxCalcFinancialYears", __LINE__);
        return false;
    }
    const FinancialYearSlice& first = result->fy_slices[0];
    const FinancialYearSlice& second = result->fy_slices[1];
    if (kqdoubcmp(result->pcct, 0.0) <= 0 || kqdoubcmp(first.fii + second.fii, 0.0) <= 0) return false;
    has_figures = 1;

    if (result->fy2_year != 0) {
        financial_year_text1 = "FY" + std::to_string(result->fy1_year);
        financial_year_text2 = "FY" + std::to_string(result->fy2_year);
        // Both end days count, hence the added 1: days 100 to 464 give 365, and a first slice of
        // 90 days prints as "90/365".
        const std::string length = std::to_string(static_cast<long>(result->ctap_end.day) - result->ctap_start.day + 1);
        apportioned_days_text1 = std::to_string(first.days) + "/" + length;
        apportioned_days_text2 = std::to_string(second.days) + "/" + length;
        profit1 = first.profits;
        profit2 = second.profits;
        franked_investment_income1 = first.fii;
        franked_investment_income2 = second.fii;
        // Each part is rounded before adding here, while the single-year branch adds the unrounded
        // figures.
        augmented_profits1 = BTSHFunctions::round(profit1) + BTSHFunctions::round(franked_investment_income1);
        augmented_profits2 = BTSHFunctions::round(profit2) + BTSHFunctions::round(franked_investment_income2);
    } else {
        single_year = 1;
        profit1 = first.profits;
        franked_investment_income1 = first.fii;
        augmented_profits1 = profit1 + franked_investment_income1;
    }
    return true;
}
