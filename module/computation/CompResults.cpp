// The rows a driver run collects and the results object that keeps copies of what the run produced.
#include <cstdint>

#include "bustaxperiod/AccountPeriod.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/CompDriver.h"
#include "computation/LoanRelationshipDeficitsModel.h"
#include "records/ct600/CT600Helper.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "taxdata/CTAPEnumerationSupport.h"

// Rows are added to those already in rows_, since nothing here clears them; without an account
// period none is added.
void CTaxCompDriver::CollectResults() {
    G_CURRENCY& client = g_CTaxCurrency;
    if (client.account_period == nullptr) return;
    const std::int32_t savedCode = g_CurrentCTAPCode;
    const int count = client.account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    const std::uint32_t periodRecord = client.account_period->GetPeriodRecNo();
    for (int n = 1; n <= count && n <= CCTAPEnumerationSupport::MAX_NUMBER_OF_CTAPS; ++n) {
        const auto code =
            static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n)));
        g_CurrentCTAPCode = code;
        g_ComputeCTAPCode = code;
        const CLoanRelationshipDeficitsModel deficits(code);
        CT600Struct* record = GetCT600StructForCTAP(code);
        CompResultRow row;
        // A CTAP without a return record counts 0 here yet still gets its row, so the rows keep
        // CTAP order: CTAP 2 adds the second row.
        row.non_trading_income_and_gains = record != nullptr ? GetNonTradingIncomeAndGains(record, code) : 0;
        row.loan_relationship_deficits = deficits.GetTotalDeficits();
        // This lookup takes the CTAP number n, while the two figures above go by its code.
        row.non_trading_charges_and_balancing_charges =
            GetClaimsForCapitalAllowances(client.client_ref, periodRecord, n)
                .GetNonTradingChargesAndAllowancesBalancingCharges();
        rows_.push_back(row);
    }
    g_CurrentCTAPCode = savedCode;
}

// Only the rows come from the driver; the records are copied from the global client record, so
// build this while that record still holds the run. A null driver leaves the rows empty.
CompResults::CompResults(const CTaxCompDriver* driver) : driver_(driver) {
    CTAPsInitialisation init;
    for (const ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) {
        ctap_datastruct* copy = init.CopyCTAPData(r);
        if (copy != nullptr) result_records_.push_back(copy);
    }
    CopyCT600StructChain(return_records_);
    if (driver_ != nullptr) rows_ = driver_->GetRows();
}

// The copied records belong to this object and are freed here; the driver is only pointed to and
// is not deleted.
CompResults::~CompResults() {
    FreeCT600StructChain(return_records_);
    return_records_.clear();
    CTAPsInitialisation init;
    for (ctap_datastruct* r : result_records_) init.FreeCTAPData(r);
    result_records_.clear();
}
