#pragma once
// The "Insurance (CT600D)" screen of a CTAP: the overseas life assurance business declaration and, for CTAPs
// before the third edition of the return, the Schedule 19AB repayment boxes D1 to D16.

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kInsuranceDialog = 10602;
inline constexpr long kInsurancePicker = 10677;
inline constexpr long kInsuranceDeclaration = 10607;
// The money field of box Dn (n 1 to 16).
long InsuranceBoxField(int box);

// Runs the screen for the CTAP. OK stores the figures of the CTAP shown (a CTAP of the third edition or later only
// its tick); a store that fails is said and keeps the screen. Nothing is recomputed. True when confirmed.
bool EditInsurance(CTAPNo ctap);
