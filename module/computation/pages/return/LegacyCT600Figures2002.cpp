/*
 * Moves a few return figures between the CT600 record of a CTAP and a plain struct, one way to
 * load them and the other to store them. Loading runs the page readers first, copies from the
 * record they fill, and hands back the reconciliation object that storing takes for the
 * construction-industry deductions. Storing goes part by part and stops at the first failure,
 * leaving the parts already written in place.
 */
#include "computation/pages/return/LegacyCT600Figures2002.h"

#include "computation/UpdateCT600Values.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/LegislationDates.h"

// The end date itself is outside: a CTAP starting on that day gets false.
bool LegacyCT600RepaymentEntriesOpen(std::int32_t ctapStart) {
    return ctapStart < CDatesDEvu::CT600Edition2002EntriesEndDate;
}

// Never negative: 1000 less 300 and 200 gives 500, while 1000 less 900 and 200 gives 0.
double LegacySelfAssessmentOfTaxPayable(double taxChargeable, double incomeTaxDeducted, double actOnForeignDividends) {
    const double payable = taxChargeable - incomeTaxDeducted - actOnForeignDividends;
    return kqdoubcmp(payable, 0.0) > 0 ? payable : 0.0;
}

counted_ptr<CReconciliation> LoadLegacyCT600Figures2002(std::int32_t code, LegacyCT600Figures2002* figures) {
    *figures = LegacyCT600Figures2002{};
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return nullptr;
    // The status is dropped because ReadIncome also gives 1 when both parts were already loaded.
    static_cast<void>(ReadIncome(code));
    figures->intra_group_income = r->income.a.IntraGroupIncome;

    static_cast<void>(ReadRepaymentClaims(code));
    const CT600RepaymentClaimFigures claims = GetCT600RepaymentClaims(*r);
    figures->repayment_amount = claims.claim_amount;
    figures->repay_to = claims.claim_choice;

    const G_CURRENCY& client = g_CTaxCurrency;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    counted_ptr<CReconciliation> reconciliation =
        busobjects::GetReconciliation(client.client_ref, client.period_id, static_cast<int>(ctap),
                                      GetCTAPStartDate(code), GetCTAPEndDate(code), 0);
    const UpdateCT600Values update;
    update.UpdateCT600ReconciliationFromBusinessObject(code, reconciliation);
    update.UpdateCT600Reconciliation(code);
    figures->cis_deductions = r->reconciliation.CISDeductions;

    static_cast<void>(ReadDeductions(code));
    figures->act_on_foreign_dividends = r->deductions.LegacyDeduction;
    return reconciliation;
}

bool StoreLegacyCT600Figures2002(std::int32_t code, const LegacyCT600Figures2002& figures,
                                 CReconciliation* reconciliation) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;

    // 1. The construction-industry deductions, kept by the reconciliation business object.
    if (reconciliation != nullptr && kqdoubcmp(reconciliation->GetCISDed(), figures.cis_deductions) != 0) {
        // Put back if persisting fails; otherwise a second attempt with the same object would find
        // no difference and skip the store.
        const double former = reconciliation->GetCISDed();
        reconciliation->SetCISDed(figures.cis_deductions);
        if (!reconciliation->EnsurePersisted()) {
            reconciliation->SetCISDed(former);
            return false;
        }
        r->reconciliation.CISDeductions = figures.cis_deductions;
    }

    // 2. The ACT on foreign dividends and the self-assessment of tax payable it leaves.
    if (r->deductions.loaded == 0) static_cast<void>(ReadDeductions(code));
    CT600Deductions& d = r->deductions;
    d.LegacyDeduction = figures.act_on_foreign_dividends;
    r->reconciliation.TaxPayable =
        LegacySelfAssessmentOfTaxPayable(d.TaxChargeable, d.IncomeTaxDeducted, d.LegacyDeduction);
    if (WriteDeductions(code, true) == 0) return false;

    // 3. The intra-group income.
    if (r->income.a.loaded == 0) static_cast<void>(ReadIncome(code));
    // Must follow the read: ReadIncome ends in CalculateIncome, which sets this field back to the
    // stored amount. WriteIncome then takes both income parts from the record, so the second part
    // has to be loaded as well.
    r->income.a.IntraGroupIncome = figures.intra_group_income;
    if (!WriteIncome(code)) return false;

    // 4. The repayment amount and whom to repay.
    if (r->repayment_claims.loaded == 0) static_cast<void>(ReadRepaymentClaims(code));
    // The current claims are fetched whole and two fields replaced, so the others go back
    // unchanged.
    CT600RepaymentClaimFigures claims = GetCT600RepaymentClaims(*r);
    claims.claim_amount = figures.repayment_amount;
    claims.claim_choice = figures.repay_to;
    SetCT600RepaymentClaims(*r, claims);
    return WriteRepaymentClaims(code);
}
