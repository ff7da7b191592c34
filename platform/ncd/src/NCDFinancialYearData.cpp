/*
 * Works out a financial year's tax in two ways, with the charged part of the profits at its own
 * rate and the rest at the underlying rate, or with the whole profits at the underlying rate, and
 * compares the totals over a CTAP's years.
 */
#include "ncd/NCDFinancialYearData.h"

#include <algorithm>

#include "ncd/NCDAccountPeriod.h"

double CNCDFinancialYearData::GetTaxAtNCDRate() const { return charged_ * ncd_rate_ / 100.0; }

double CNCDFinancialYearData::GetTaxAtUnderlyingRate() const {
    return std::max(0.0, profits_ - charged_) * underlying_rate_ / 100.0;
}

double CNCDFinancialYearData::GetTax() const { return std::max(0.0, profits_) * underlying_rate_ / 100.0; }

bool IsNCDTaxHigher(const CNCDCTAPData* data, double* tax, double* ncdTax) {
    double ordinary = 0.0, underRules = 0.0;
    if (data != nullptr) {
        const CNCDFinancialYearDataCollection& years = data->GetPeriodsData();
        for (std::size_t i = 0; i < years.Size(); ++i) {
            const CNCDFinancialYearData* y = years.Item(i);
            ordinary += y->GetTax();
            underRules += y->GetTaxAtNCDRate() + y->GetTaxAtUnderlyingRate();
        }
    }
    if (tax != nullptr) *tax = ordinary;
    if (ncdTax != nullptr) *ncdTax = underRules;
    // The half-penny margin keeps floating-point residue between two equal totals from counting as
    // higher.
    return data != nullptr && underRules > ordinary + 0.005;
}
