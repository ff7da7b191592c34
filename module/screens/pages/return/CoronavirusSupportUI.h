#pragma once
// The "Coronavirus Support Schemes and Overpayments" form of a CTAP: the job retention and job support scheme
// grants received and due, the overpayments already assessed, and the job retention bonus and other overpayments
// (return boxes 471 to 474), kept by the coronavirus support schemes business object.

#include <cstdint>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kCoronavirusSupportDialog = 51517;
inline constexpr long kCoronavirusPicker = 51532;
inline constexpr long kCoronavirusReceived = 20108;     // box 471
inline constexpr long kCoronavirusEntitlement = 20109;  // box 472
inline constexpr long kCoronavirusOverpayment = 20110;  // box 473
inline constexpr long kCoronavirusJRB = 20111;          // box 474

// Box 471 must be at least boxes 472 and 473 together (compared to the penny).
bool CoronavirusBoxesConsistent(double received, double entitlement, double overpayment);

// Runs the form for the CTAP of the client and period, starting at the field given (0: the first). OK stores the
// CTAP's four figures when box 471 is at least boxes 472 and 473 together and refreshes its tax payable; a store
// that fails is said and keeps the form. True when confirmed and stored.
bool RunCoronavirusSupportSchemeAndOverpaymentsForm(std::uint32_t clientNo, CTAPNo ctap, std::uint32_t periodId,
                                                    long startField);
