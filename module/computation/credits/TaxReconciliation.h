#pragma once
// The figures of the tax reconciliation of a CTAP (CT600 boxes 525 to 615): how the rows worked out from the others
// follow the keyed ones, and how a CTAP's rows are stored into its reconciliation, its result record and its return
// record.

#include <cstdint>

#include "busobjects/Reconciliation.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The rows of the reconciliation that take part in working it out, by CT600 box.
struct TaxReconciliationRows {
    double taxPayable = 0;                // 525 (T)
    double researchVaccinesFilms = 0;     // 545 (A)
    double landRemediation = 0;           // 550 (LR)
    double lifeAssurance = 0;             // 555 (L), keyed
    double landAndLifeTotal = 0;          // 560
    double capitalAllowancesCredit = 0;   // 565 (C), keyed
    double researchPayable = 0;           // 570
    double landOrLifePayable = 0;         // 575
    double firstYearPayable = 0;          // 580
    double taxAlreadyPaid = 0;            // 595 (P), keyed
    double taxOutstanding = 0;            // 600
    double taxOverpaid = 0;               // 605
    double groupRefunds = 0;              // 610, keyed
};

// Works out rows 560 (on the CT600 from April 2015 only: 550 + 555, which then counts as the land remediation
// figure), 570, 575, 580, 600 and 605 from the others.
void RecalculateTaxReconciliation(TaxReconciliationRows& rows, bool postApril2015CT600);

// Stores the rows of a CTAP: into its reconciliation (stored), the tax already paid into its result record (kept
// with the period's CTAP data) and the credits and payables into its return record (when loaded). False when a store
// was refused (reported by the store); the return record is then left as it was.
[[nodiscard]] bool SaveTaxReconciliation(CTAPNo ctap, CReconciliation& reconciliation,
                                         const TaxReconciliationRows& rows);

// Row 545, the R&D, vaccines and films tax credit of a CTAP starting on `start` (a CTAP from 1 April 2015 counts
// the credit its R&D report discharges), and row 530, the research and development tax credit.
double ReconciliationResearchVaccinesFilmsCredit(CT600Struct* record, const CReconciliation& reconciliation,
                                                 const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap,
                                                 std::int32_t start);
double ReconciliationResearchCredit(CT600Struct* record, const CReconciliation& reconciliation,
                                    const PMCO_INT_REF& client, std::uint32_t periodId, CTAPNo ctap,
                                    std::int32_t start);
