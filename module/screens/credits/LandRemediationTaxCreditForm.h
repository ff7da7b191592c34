#pragma once
// The "Land remediation tax credit" form of the tax reconciliation: the CTAP's land remediation tax credit keyed as
// its trade part and its property part, with their total; per trade for a client with several.

#include <cstdint>

#include "busobjects/CountedPtr.h"
#include "busobjects/Reconciliation.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kLandRemediationDialog = 31094;
inline constexpr long kLRTradeCredit = 4140;
inline constexpr long kLRPropertyCredit = 4141;
inline constexpr long kLRTotal = 4142;
inline constexpr long kLRTradePicker = 50102;
inline constexpr long kLRTradeGroup = 50098;

// Runs the form on `reconciliation` (the caller's copy of the CTAP's reconciliation) for the CTAP from `start` to
// `end`. A client with several trades keys each trade's figures into the trade's own reconciliation; OK stores them
// and makes the copy's figures their totals. OK copies the copy's three figures into the CTAP's return record and
// answers true; the caller stores its copy. Cancel, a store refused without write access, and OK on a client whose
// trades have none for the CTAP's dates (nothing could be keyed) answer false, with nothing changed.
bool RunLandRemediationTaxCreditForm(const PMCO_INT_REF* client, long periodId, CTAPNo ctap,
                                     counted_ptr<CReconciliation> reconciliation, long start, long end);
