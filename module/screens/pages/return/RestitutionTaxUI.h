#pragma once
// The "Restitution Tax (CT600K)" screen: per CTAP of the version-3 return, the restitution interest and the tax
// already withheld, with the interest apportioned over the CTAP's financial years and the tax worked out from it.

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kRestitutionTaxDialog = 31106;
inline constexpr long kRestitutionPicker = 20082;
inline constexpr long kRestitutionK5 = 20087;
inline constexpr long kRestitutionK10 = 20090;
inline constexpr long kRestitutionYear1 = 20113;
inline constexpr long kRestitutionInterest1 = 20116;
inline constexpr long kRestitutionRate1 = 20118;
inline constexpr long kRestitutionTax1 = 20120;
inline constexpr long kRestitutionYear2Label = 20121;
inline constexpr long kRestitutionYear2 = 20122;
inline constexpr long kRestitutionInterest2 = 20123;
inline constexpr long kRestitutionRate2 = 20124;
inline constexpr long kRestitutionTax2 = 20125;
inline constexpr long kRestitutionK20 = 20094;
inline constexpr long kRestitutionK25 = 20098;
inline constexpr long kRestitutionK30 = 20102;
inline constexpr long kRestitutionK35 = 20106;

// Runs the screen for the CTAP, starting at the field given (0: the CTAP picker). OK stores the two amounts of the
// CTAP shown (a CTAP before the version-3 return stores nothing); a store that fails is said and keeps the screen.
// True when confirmed.
bool RunRestitutionTaxDialog(CTAPNo ctap, long startField, long periodDate = 0);
