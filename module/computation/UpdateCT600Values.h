#pragma once
// Figures of the computation and of the business objects combined into a CTAP's return record. Stateless; build it
// on the stack. Every operation that takes a CTAP code does nothing when the code has no return record.

#include "busobjects/CapitalAllowances.h"
#include "busobjects/ClaimsForCapitalAllowances.h"
#include "busobjects/CountedPtr.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/BusinessObjects.h"

// Brings the CTAP's deductions and tax reconciliation in the return record up to date with its computed tax and the
// business objects (the credits set against the tax among them), as the reports read them.
void RefreshCT600TaxReconciliation(int code);
// Once the CTAP has been computed, what its expenditure credit carries forward (the credit and the notional tax, as a
// bring forward of the next period reads them) is stored with the tax just worked out set against it: the tax
// chargeable and the reliefs in terms of tax are worked out afresh from the computed figures, as the return's tax
// lines are read. Nothing for a CTAP without a return record, one starting before 1 April 2015, one without an
// expenditure credit, or when nothing changed. False when the store refused (reported by the store).
[[nodiscard]] bool SettleExpenditureCreditCarriedForward(int code);
// What the CTAP's expenditure credit carries forward, as the store holds it, is what the next CTAP of the period
// brings forward (the credit, H, and the notional tax): called once the CTAP is settled and before the next one is
// computed, so that a credit step 1 set against this CTAP's tax does not come into the next one as well, whatever the
// credit's page stored there before the computation. Nothing when the next CTAP already holds those figures, or has
// no figures and nothing comes to it. False when the store refused (reported by the store).
[[nodiscard]] bool BringExpenditureCreditIntoNextCTAP(int code);

class UpdateCT600Values {
public:
    // The capital-allowance boxes (block 17) from the CTAP's result record; nothing without one.
    void UpdateCT600CapitalAllowances(int code) const;
    // Rereads the pages the reconciliation depends on, then works the reconciliation out again.
    void UpdateCT600Reconciliation(int code) const;
    // The tax reconciliation of the return from its tax payable, credits and deductions and the tax already paid
    // of the result record: the R&D credit payable, the income tax repayable, the tax outstanding or overpaid,
    // the land-remediation credit payable and the R&D and creative-industry credits payable. The losses given up
    // for the credits (the surrendered tax loss, the tax adjustment and the grossed-up land-remediation credits)
    // go to the result record as well. Nothing for a null record.
    void UpdateReconciliation(CT600Struct* returnRecord, ctap_datastruct* result,
                              double surrenderedTaxLoss) const;
    // The credits and reconciliation figures of the business objects (block 10), marked as taken from them.
    void UpdateCT600ReconciliationFromBusinessObject(int code, const counted_ptr<CReconciliation>& reconciliation) const;
    // The business premises renovation boxes.
    void UpdateCT600CapAllowancesClaimsFromBusinessObject(int code,
                                                          const counted_ptr<CClaimsForCapitalAllowances>& claims) const;
    // The enhanced-expenditure figures (block 18).
    void UpdateCT600CapAllowancesFromBusinessObject(int code, const counted_ptr<CCapitalAllowances>& allowances) const;
    // The exchange rate (1.0 when none above 0 is kept) and, for a client whose accounts are in another currency,
    // the functional-currency note.
    void UpdateCT600ExchangeRateFromBusinessObject(int code, const counted_ptr<CExchangeRate>& rate) const;

private:
    void UpdateLongLifeAssets(const ctap_datastruct* result, CT600Struct* returnRecord) const;
    double GetMachineryAndPlantOnLLA(const ctap_datastruct* result) const;
    double GetQualExpOnMachineryAndPlantOnOtherAssets(const ctap_datastruct* result) const;
    double GetAllAllowances(const RestrictedAllowances& values) const;
    void RefreshPostingCollectionWithConversionRate() const;
};
