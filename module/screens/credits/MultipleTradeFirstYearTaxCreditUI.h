#pragma once
// The "Capital allowances first year tax credit" form of a client with several trades: each trade's first-year tax
// credit for one CTAP, keyed in two parts on a CTAP straddling the credit's change (1 April 2018), each held to
// the trade's own maximum, the CTAP's overall maximum and the legislated ceiling.

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kMultipleTradeFYTaxCreditDialog = 31089;
inline constexpr long kMTFYTaxCreditPre = 4880;
inline constexpr long kMTFYTaxCreditPost = 4881;
inline constexpr long kMTFYTaxCreditTotal = 4878;
inline constexpr long kMTFYTaxCreditPicker = 4879;

// Runs the form on `reconciliation` (the caller's copy of the CTAP's reconciliation); `overallMaximum` is the most
// the CTAP may claim over all its trades. OK stores every trade's figures and makes the copy's credit their total:
// true; the caller stores its copy. Cancel, a store refused without write access, and OK when no trade is carried
// on in the CTAP (nothing could be keyed) answer false, with nothing changed.
bool RunMultipleTradeFirstYearTaxCreditUI(CTAPNo ctap, counted_ptr<CReconciliation> reconciliation,
                                          double overallMaximum, const PMCO_INT_REF* client, long ctapStart,
                                          long ctapEnd, long periodId);
