#pragma once
// The form "Capital allowances first year tax credit" of one CTAP: the credit keyed in two parts, the days before
// 1 April 2018 and the days from it, each held to what its days allow, with their total.

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kFYTaxCreditDialog = 51509;
inline constexpr long kFYTaxCreditPre = 4883;
inline constexpr long kFYTaxCreditPost = 4884;
inline constexpr long kFYTaxCreditTotal = 4878;

// Runs the form on the reconciliation object (the caller passes a copy). On OK the three figures go into it and it
// is stored; true. Cancel, or a store refused (no write access, a failed write; said in a box), answers false and
// the caller keeps its own object as it was.
bool RunCapitalAllowancesFYTaxCreditUI(CTAPNo ctap, counted_ptr<CReconciliation> reconciliation, double calculatedCredit,
                                       const PMCO_INT_REF* clientKey, std::int32_t ctapStart, std::int32_t ctapEnd,
                                       std::int32_t periodId, double loss, double pooled, double nonPooled);
