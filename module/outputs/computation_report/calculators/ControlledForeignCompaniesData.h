#pragma once
// The controlled foreign companies of one CTAP as the tagged computation reports them: the companies' totals, the
// list, and the companies that claim the other exemption with a description of their own.

#include <string>
#include <vector>

#include "busobjects/ControlledForeignCompanies.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CCTAP;

class ControlledForeignCompaniesData {
public:
    using Company = Orba::Tax::Wrappers::ControlledForeignCompanyWrapper;

    // Stores the pointers (none owned); lists empty and totals 0.
    ControlledForeignCompaniesData(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord)
        : client_record(client), return_record(returnRecord), ctap(ctap) {}

    // Reads the totals and the list from the companies' store. False when the store failed part way: the failure
    // is reported and the record is left as constructed, so that nothing half read is reported as whole.
    [[nodiscard]] bool CollectCFCTotals();
    // Rebuilds the other-exemption list from the CFC list: the companies whose exemption is the other exemption
    // (compared without regard to case) and that give a description of their own.
    void CollectCFCList(Orba::Tax::Wrappers::ControlledForeignCompaniesWrapper& wrapper);
    // True for a CTAP that files the version-3 return (from legislation date 117) with companies to report.
    bool HasCFCsToReport() const;

    G_CURRENCY* client_record = nullptr;
    CT600Struct* return_record = nullptr;
    CCTAP* ctap = nullptr;
    std::vector<Company> cfc_list;
    std::vector<Company> other_exemption_list;
    double tax_on_chargeable_profits_total = 0;
    double creditable_tax_total = 0;
    double reliefs_total = 0;
    double act_total = 0;
    double cfc_charge_total = 0;

private:
    void Reset();
};

// Opens the companies' own page for a CTAP of the loaded client; the two numbers are handed to the page. False when
// the page could not be opened (the failure is reported).
[[nodiscard]] bool ShowControlledForeignCompaniesPage(CTAPNo ctap, int first, int second);
