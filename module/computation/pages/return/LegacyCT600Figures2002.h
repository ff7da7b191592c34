#pragma once
// The five figures of the 2002 edition of the return that one data-entry screen keys for a CTAP. Each lives on its
// own page's block and is stored through that page: the intra-group income on the income section, the ACT on
// foreign dividends on the tax payable section, the repayment amount and whom to repay on the repayment claims,
// and the construction-industry deductions on the CTAP's reconciliation business object.

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "busobjects/Reconciliation.h"

struct LegacyCT600Figures2002 {
    double intra_group_income = 0.0;
    double cis_deductions = 0.0;            // income tax and construction-industry deductions
    double act_on_foreign_dividends = 0.0;  // deducted from the tax payable
    double repayment_amount = 0.0;
    std::uint32_t repay_to = 0;             // 1 the company, 2 the nominee, 0 not chosen
};

// Whether a CTAP starting on `ctapStart` (a day number) still keys the repayment amount, whom to repay and the
// construction-industry deductions: only one starting before 6 April 2002.
bool LegacyCT600RepaymentEntriesOpen(std::int32_t ctapStart);

// The self-assessment of tax payable once the ACT on foreign dividends is taken off: the tax chargeable less the
// income tax deducted less that ACT, never below 0.
double LegacySelfAssessmentOfTaxPayable(double taxChargeable, double incomeTaxDeducted, double actOnForeignDividends);

// Reads the CTAP's figures from its pages and its reconciliation business object (brought into the return
// record first). Answers the reconciliation the figures came from; null, with the figures left at 0, when the
// CTAP has no return record.
counted_ptr<CReconciliation> LoadLegacyCT600Figures2002(std::int32_t code, LegacyCT600Figures2002* figures);

// Stores the CTAP's figures through each owner: the reconciliation first (only when its figure changed), then the
// tax payable section with the self-assessment of tax payable worked out again and the CTAP recomputed, the
// income section and the repayment claims. False at the first store that failed (the stores report their own
// failures); a refused reconciliation stores nothing else and keeps its former figure.
[[nodiscard]] bool StoreLegacyCT600Figures2002(std::int32_t code, const LegacyCT600Figures2002& figures,
                                               CReconciliation* reconciliation);
