#pragma once
// Figures of the computation combined into a CTAP's return record. Stateless; build it on the stack.

#include "sharedtypes/sharedtypes.h"

class UpdateCT600Values {
public:
    // The tax reconciliation of the return from its tax payable, credits and deductions and the tax already paid
    // of the result record: the R&D credit payable, the income tax repayable, the tax outstanding or overpaid,
    // the land-remediation credit payable and the R&D and creative-industry credits payable. Nothing for a null
    // record.
    void UpdateReconciliation(CT600Struct* returnRecord, const ctap_datastruct* result,
                              double surrenderedTaxLoss) const;
};
