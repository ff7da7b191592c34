/*
 * Copies one CTAP's totals and company list out of the companies' wrapper, then filters that list
 * into a second one. The collection is all or nothing: an exception from the wrapper is reported
 * and every figure goes back to empty. HasCFCsToReport reads the list, so it answers false until
 * CollectCFCTotals has filled it. The page function stands apart and takes its client and period
 * from g_CTaxCurrency.
 */
#include "outputs/computation_report/calculators/ControlledForeignCompaniesData.h"

#include <cctype>
#include <exception>

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/ClientRecord.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr const char* kSource = "ControlledForeignCompaniesData";
// The date from which a CTAP files the version-3 return.
constexpr int kVersion3ReturnDate = 117;

std::string Lower(std::string text) {
    // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
    // which an accented letter can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

void ReportWrapperFailure(const std::exception& e, int line) {
    _BusTaxError(0, (std::string("Controlled foreign companies could not be read: ") + e.what()).c_str(), 0, kSource,
                 line);
}

}  // namespace

void ControlledForeignCompaniesData::Reset() {
    cfc_list.clear();
    other_exemption_list.clear();
    tax_on_chargeable_profits_total = 0;
    creditable_tax_total = 0;
    reliefs_total = 0;
    act_total = 0;
    cfc_charge_total = 0;
}

bool ControlledForeignCompaniesData::CollectCFCTotals() {
    Reset();
    // No client or no CTAP is an empty result, not a failure, so the caller gets true with all
    // totals 0.
    if (client_record == nullptr || ctap == nullptr) return true;
    try {
        Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper wrapper(client_record->client_no,
                                                                       client_record->period_id, ctap->GetCTAPNo());
        tax_on_chargeable_profits_total = wrapper.GetTaxOnChargeableProfitsTotal();
        creditable_tax_total = wrapper.GetCreditableTaxTotal();
        reliefs_total = wrapper.GetReliefsTotal();
        act_total = wrapper.GetACTTotal();
        cfc_charge_total = wrapper.GetCFCChargeTotal();
        static_cast<void>(wrapper.GetControlledForeignCompaniesList(cfc_list, true));
        CollectCFCList(wrapper);
    } catch (const std::exception& e) {
        ReportWrapperFailure(e, __LINE__);
        // Drops whatever was read before the throw: if the list call fails, the five totals are
        // already filled in.
        Reset();
        return false;
    }
    return true;
}

void ControlledForeignCompaniesData::CollectCFCList(Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper& /*wrapper*/) {
    other_exemption_list.clear();
    if (cfc_list.empty()) return;
    // Both sides of the comparison are lowered, this one once before the loop. The matching
    // companies are copied, so the second list does not depend on the first afterwards.
    const std::string other = Lower(Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper::GetOtherExemptionDescription());
    for (const Company& company : cfc_list)
        if (Lower(company.texts[3]) == other && !company.exemption_description.empty())
            other_exemption_list.push_back(company);
}

bool ControlledForeignCompaniesData::HasCFCsToReport() const {
    if (ctap == nullptr || cfc_list.empty()) return false;
    return ctap->GetStartDate() >= CBusinessTaxLegislationDates::GetDate(kVersion3ReturnDate);
}

bool ShowControlledForeignCompaniesPage(CTAPNo ctap, int first, int second) {
    try {
        Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper wrapper(g_CTaxCurrency.client_no,
                                                                       g_CTaxCurrency.period_id, ctap);
        return wrapper.ShowControlledForeignCompanies(first, second);
    } catch (const std::exception& e) {
        ReportWrapperFailure(e, __LINE__);
        return false;
    }
}
